/*
 * Drives one sonar head inside a pane. It owns the TConSonar client, sends its pings through road
 * (filter, interpolator, picture tool, acoustic zoom) into the plot, and turns head events, aux
 * sentences, keys and knobs into view calls. The constructor wires the head and the tools. Start
 * loads settings, activates the head and links its node to the plot, and the destructor undoes
 * these links. Popup menu items map to enable flags, each naming either a head popup or the tool
 * that owns the form.
 */
#include "sonar/sonar_pane.h"

#include "core/con_exchange.h"
#include "core/data_folder.h"
#include "core/program_image.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sensors/aux_processor.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_registry.h"
#include "widgets/son_cols.h"

#include <cmath>

namespace {

// Display mode and scan mode of the keys 0..4.
constexpr std::array<TBasicSonPlot::TDisplayModes, 5> KeyDisplayModes = {
    TBasicSonPlot::dmRight, TBasicSonPlot::dmDown, TBasicSonPlot::dmLeft, TBasicSonPlot::dmUp, TBasicSonPlot::dmCentre};
// Indexed by key, e.g. key 0 gives dmRight with scan mode 2, and key 4 gives dmCentre with scan
// mode 4.
constexpr std::array<uint8_t, 5> KeyScanModes = {2, 1, 0, 3, 4};

// The enable flag of each popup-menu item ("" for the markers sub-menu and App Setup).
constexpr std::array<const char*, TSonarPane::PopupItemCount> ItemFlags = {
    "CursorFormEnable", "", "AcoZoomFormEnable", "ZoomEnable", "ZoomFormEnable", "PositionFormEnable",
    "DisplayFormEnable", "SonarSetupFormEnable", "SonarFrequencyFormEnable", "FilterFormEnable",
    "InterpolateFormEnable", "SonarConfigFormEnable", "SonarCompassFormEnable", "ShipFormEnable",
    "ShipSetupFormEnable", "OverlayFormEnable", ""};

// The head's popups by their enable flag.
int headPopupOf(const QString& Flag)
{
    // A flag is a head popup's when it equals that popup's name plus "FormEnable"; -1 sends
    // callers on to the tools.
    for (int i = 0; i < TConSonar::PopupCount; ++i)
        if (Flag == QLatin1String(TConSonar::PopupNames[size_t(i)]) + QLatin1String("FormEnable"))
            return i;
    return -1;
}

QString flag(const char* Name)
{
    return QString::fromLatin1(Name);
}

} // namespace

// ship reads from Navigation when the parts supply one, else from Globals.
TSonarPane::TSonarPane(TSonPlot& Plot, TSonCols& Colours, TSonarPaneView& View, const TSonarPaneParts& Parts)
    : plot(Plot), colours(Colours), view(View), parts(Parts), ship(Parts.Navigation ? Parts.Navigation : Parts.Globals),
      sonClient(std::make_unique<TConSonar>()), road(*sonClient, Plot, this, true), filter(road.Filter()),
      interpolator(road.Interpolator()), pictureTool(road.PictureTool()), acoZoom(road.AcoZoom())
{
    vuskPanel.OnShow = [this](bool Show) { view.ShowVuskPanel(Show); };
    // Every menu item starts out visible until LoadSettings reads the stored list.
    LinkVisible.fill(true);
    TConSonar& s = *sonClient;
    s.setObjectName(QStringLiteral("SonClient"));
    s.Key = view.PaneHeadKey();
    AttachToPane(s, view, parts);
    wireHead();

    road.Ship = &ship;
    const TSonarToolFactories& tools = SonarToolFactories();
    // The hand tool exists only when a factory has been registered, so each use of hand checks it.
    if (tools.Hand)
        hand = tools.Hand(this, s.Node());
    if (filter)
        filter->OnDetect = [this](const TSonarDetectBox& b) { Detect(b); };
    if (hand) {
        hand->OnKnob = [this](uint8_t Knob, int Change) { VuskKnob(Knob, Change); };
        hand->OnKey = [this](uint8_t Key) { view.PaneKeyPressed(Key); };
    }

    plot.SetShip(&ship);
    plot.OnDirection = [this](QObject*) { PlotDirection(); };
    plot.OnCursorReport = [this](TBasicSonPlot*, const TCursorReport& Rpt) {
        view.PaneCursorReport(TAppCmdCursor{sonClient->Node(), Rpt});
    };
    KeepColourScheme(colours, this, view);
}

TSonarPane::~TSonarPane()
{
    // Taking the compass notify off first means no notification reaches this pane while it goes.
    Navigation().ShipCompassNotify.Remove(this);
    // Only a started pane has linked its node to the plot.
    if (started)
        SetNodeSonPlot(sonClient->Node(), nullptr);
    // These callbacks capture this, so they are cleared before the pane goes.
    plot.SetShip(nullptr);
    plot.OnDirection = nullptr;
    plot.OnCursorReport = nullptr;
    if (hand)
        hand->SetActive(false);
    sonClient->SetActive(false);
}

TConGlobals& TSonarPane::Globals() const
{
    // Missing parts fall back: Globals to TConGlobals::Current, and Environment and Navigation to
    // Globals.
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

TEnvironmentValues& TSonarPane::Environment() const
{
    return parts.Environment ? *parts.Environment : Globals();
}

TNavigationValues& TSonarPane::Navigation() const
{
    return parts.Navigation ? *parts.Navigation : Globals();
}

bool TSonarPane::ServiceMode() const
{
    return Globals().ServiceMode();
}

void TSonarPane::wireHead()
{
    TConSonar& s = *sonClient;
    s.OnPing = [this](TConSonar*, TNodes, const TSonarPing& p) { SonClientData(p); };
    s.OnParams = [this](TConHead*, TNodes) {
        // A params reply resets the filter's lockout and reapplies range and bins.
        if (filter)
            filter->SetLockout(sonClient->Params().Lockout());   // two-way microseconds, as the head takes it
        ApplyRangeAndBins();
    };
    ShowHeadReplies(s, view);
    s.OnMotorErr = [this](TConHead*, TNodes nd) { view.PaneMessage(QStringLiteral("Centre Err %1").arg(nd)); };
    s.OnTimeout = [this](TConHead*, TNodes nd) {
        // Timeouts are reported only for this pane's own node.
        if (nd == sonClient->Node())
            view.PaneMessage(QStringLiteral("Timeout %1").arg(nd));
    };
    s.OnBBUser = [this](TConHead*, TNodes nd, const TUserCfg& Cfg) {
        view.PaneMessage(QStringLiteral("BBUser From Head %1").arg(nd));
        bbUser(Cfg);
    };
    s.OnAux = [this](TConHead*, TNodes nd, const QString& Aux) { SonClientAux(nd, Aux); };
    s.OnUnitChange = [this](TConHead*, TNodes) { unitChanged(); };
    s.OnMaster = [this](TConHead*, TNodes nd) {
        if (nd == sonClient->Node())
            SonClientMaster();
    };
}

// --- creation and settings ---------------------------------------------------------------------

void TSonarPane::Activated()
{
    takeZoomDock();
    if (hand)
        hand->TakeControl();
}

void TSonarPane::takeZoomDock()
{
    // Needs both acoZoom and a FindZoomDock callback; a null dock leaves the zoom owner unchanged.
    if (!acoZoom || !FindZoomDock)
        return;
    if (QWidget* dock = FindZoomDock())
        acoZoom->SetZoomOwner(dock);
}

void TSonarPane::Start()
{
    TConSonar& s = *sonClient;
    // Settings load before the head is activated, so pause, popup parents and tool settings are
    // already in place.
    LoadSettings();
    if (!AuxMiniAttSenCfg.isEmpty()) {
        // The stored calibration name is resolved under UserBB in the data folder and replaces the
        // name in AuxMiniAttSenCfg.
        AuxMiniAttSenCfg = DataFolder::Resolve(QStringLiteral("UserBB/") + AuxMiniAttSenCfg);
        subCompass.LoadMiniAttCalibration(AuxMiniAttSenCfg);
        subCompass.SetMiniAttDepthOffset(AuxMiniAttSenOfs);
    }
    s.SetCompassCalFile(AuxMiniAttSenCfg);
    plot.Replaying = view.PaneReplaying();

    s.SetActive(true);
    if (hand)
        hand->SetActive(true);
    ApplyRangeAndBins();
    // This link is what started records, so the destructor can undo it.
    SetNodeSonPlot(s.Node(), &plot);
    started = true;
    view.RefreshFrequency();
    if (s.Params().HeadType() == 1)
        view.ShowVBeamItem();
    road.ApplyInterpolatorSteps();
    PlotDirection();
    // The matching Remove is in the destructor.
    Navigation().ShipCompassNotify.Add(this, [this](QObject*) { shipCompassChanged(); });
    unitChanged();
    SonClientMaster();
}

void TSonarPane::AfterFirstPaint()
{
    AfterFirstPaint(plot.RadiusPixels());
}

void TSonarPane::AfterFirstPaint(int RadiusPixels)
{
    // With a store, each tool reopens its stored popups; App Setup is toggled only when stored
    // visible and not already shown, because OnToggleAppSetup flips it.
    if (view.PaneSettings()) {
        TRegistryCtrl* reg = view.PaneSettings();
        const QString key = view.PaneKey();
        if (pictureTool)
            pictureTool->RestorePopups(reg, key);
        if (acoZoom)
            acoZoom->RestorePopups(reg, key);
        if (filter)
            filter->RestorePopups(reg, key);
        sonClient->RestorePopups(reg, key);
        if (interpolator)
            interpolator->RestorePopups(reg, key);
        if (reg->ReadBool(key, QStringLiteral("AppSetupFormVisible"), false) && OnToggleAppSetup && AppSetupVisible
            && !AppSetupVisible())
            OnToggleAppSetup();
    }
    // Screen bins follow the radius even when there is no store.
    sonClient->SetScreenBins(RadiusPixels);
}

void TSonarPane::LoadSettings()
{
    // Popup parents reach the head and the tools even when there is no store.
    sonClient->PopupParent = PopupParent;
    for (TSonarTool* t : {static_cast<TSonarTool*>(filter), static_cast<TSonarTool*>(interpolator),
                          static_cast<TSonarTool*>(acoZoom)})
        if (t)
            t->PopupParent = PopupParent;
    if (!hasStore())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    const QString key = view.PaneKey();
    SubCompassIsGlobal = reg.ReadBool(key, QStringLiteral("SubCompassIsGlobal"), false);
    AttitudeIsGlobal = reg.ReadBool(key, QStringLiteral("AttitudeIsGlobal"), false);
    CTDIsGlobal = reg.ReadBool(key, QStringLiteral("CTDIsGlobal"), false);
    AuxMiniAttSenCfg = reg.ReadString(key, QStringLiteral("AuxMiniAttSenCfg"), QString());
    ShowHints = reg.ReadBool(key, QStringLiteral("ShowHints"), true);

    LinkVisible.fill(true);
    // One comma-separated entry per item in menu order; a missing, non-numeric or nonzero entry
    // shows the item, e.g. "1,0,x" hides only the second item.
    const QStringList vis = SplitCommaText(reg.ReadString(key, QStringLiteral("PopupMenuVisibility"), QString()));
    for (int i = 0; i < std::min<int>(int(vis.size()), PopupItemCount); ++i) {
        bool ok = false;
        const int v = vis[i].trimmed().toInt(&ok);
        LinkVisible[size_t(i)] = !ok || v != 0;
    }

    // The pause hint comes from the shared "Hints" key, not the pane's own.
    PauseHint = reg.ReadString(QStringLiteral("Hints"), QStringLiteral("SonPause"), QStringLiteral("Pause"));
    // StartPaused is read under the head's key and can only set pause, never clear it.
    if (!view.PaneHeadKey().isEmpty() && reg.ReadBool(view.PaneHeadKey(), QStringLiteral("StartPaused"), false))
        SetPaused(true);

    AppSetupFormPosn = reg.ReadPoint(key, QStringLiteral("AppSetupFormPosn"), QPoint());
    // In service mode App Setup is enabled whatever the stored value.
    AppSetupFormEnable = ServiceMode() || reg.ReadBool(key, QStringLiteral("AppSetupFormEnable"), true);
    AuxMiniAttSenOfs = reg.ReadFloat(key, QStringLiteral("AuxMiniAttSenOfs"), 0.0);
    AuxMiniAttSenApplyOfs = reg.ReadBool(key, QStringLiteral("AuxMiniAttSenApplyOfs"), false);
    AppSetupFormVisible = reg.ReadBool(key, QStringLiteral("AppSetupFormVisible"), false);

    // The head's app settings load inside road's tool loading, at the point road chooses.
    road.LoadToolSettings(reg, key, [&] { sonClient->LoadAppSettings(&reg, key); });
}

void TSonarPane::SaveSettings()
{
    // A null reg means there is nothing to save to.
    const auto [reg, key] = PaneSaveStore(view);
    if (!reg)
        return;
    SaveAppSetupForm(*this, *reg, key, !ServiceMode());
    reg->WriteBool(key, QStringLiteral("SubCompassIsGlobal"), SubCompassIsGlobal);
    reg->WriteBool(key, QStringLiteral("AttitudeIsGlobal"), AttitudeIsGlobal);
    reg->WriteBool(key, QStringLiteral("CTDIsGlobal"), CTDIsGlobal);
    // The depth offset is taken from subCompass, which ZeroMiniAttDepth may have changed, rather
    // than from AuxMiniAttSenOfs.
    reg->WriteFloat(key, QStringLiteral("AuxMiniAttSenOfs"), subCompass.GetMiniAttDepthOffset());
    reg->WriteBool(key, QStringLiteral("AuxMiniAttSenApplyOfs"), AuxMiniAttSenApplyOfs);
    road.SaveToolSettings(*reg, key, [&, reg = reg, &key = key] { sonClient->SaveAppSettings(reg, key); });
    sonClient->SaveToRegistry();
}

// --- data path ---------------------------------------------------------------------------------

// Every ping takes the one road: filter (when filtering or detecting), then interpolator (when
// on), then the picture, each ping with the ship's fix from the pane's parts.
void TSonarPane::SonClientData(const TSonarPing& Ping)
{
    // On a 3D head, VBeam follows each ping's multiplexer bit before the ping is drawn.
    if (Is3D)
        setVBeamFromPing(Ping);
    road.Ping(Ping);
    view.RefreshFrequency();
}

void TSonarPane::setVBeamFromPing(const TConMsgView& Msg)
{
    // The echoed control byte of the ping header: bit 6 is the toggled multiplexer.
    const int at = HeadData::Control;
    // A message too short for the control byte leaves VBeam as it is.
    if (Msg.Length() <= at)
        return;
    const bool on = (Msg.u8(at) & 0x40) != 0;
    if (colours.VBeam() != on)
        colours.SetVBeam(on);
}

// --- keys, knobs, holds ------------------------------------------------------------------------

void TSonarPane::VuskKey(uint8_t Key)
{
    VuskKey(Key, plot.RadiusPixels());
}

void TSonarPane::VuskKey(uint8_t Key, int RadiusPixels)
{
    ShowVuskPanel();
    TConSonar& s = *sonClient;
    // Keys 0..4 need PositionFormEnable; while replaying only the picture turns, and the head is
    // sent neither screen bins nor a scan mode.
    if (Key <= 4) {
        if (!FormEnabled(QStringLiteral("PositionFormEnable")))
            return;
        plot.SetDisplayMode(KeyDisplayModes[Key]);
        if (!view.PaneReplaying()) {
            s.SetScreenBins(RadiusPixels);
            s.SetScanMode(KeyScanModes[Key]);
        }
        return;
    }
    // Every other key commands the head, so replaying ignores them.
    if (view.PaneReplaying())
        return;
    switch (Key) {
    case 5:
        s.ReverseScan();
        break;
    case 6:
        if (view.FrequencyEnabled())
            s.Frequency()->SetValue(!s.Frequency()->GetValue());
        break;
    case 7:
        // Resolution cycles 0, 1, 2, 3 and back to 0; any value of 3 or more wraps to 0.
        s.Resolution()->SetValue(s.Resolution()->GetValue() >= 3 ? 0 : s.Resolution()->GetValue() + 1);
        break;
    case 8:
        // Key 8 prefers the magnifier and falls back to acoustic zoom.
        if (FormEnabled(QStringLiteral("ZoomEnable")))
            ItemClick(pmZoom);
        else if (FormEnabled(QStringLiteral("AcoZoomFormEnable")))
            ItemClick(pmAcoZoom);
        break;
    default:
        break;
    }
}

void TSonarPane::VuskKnob(uint8_t Knob, int Change)
{
    ShowVuskPanel();
    sonClient->KnobChange(Knob, Change);
}

void TSonarPane::ShowVuskPanel()
{
    vuskPanel.Show();
}

void TSonarPane::UpdateVuskPanel(bool Over, bool InPanel)
{
    vuskPanel.Tick(Over, InPanel);
}

void TSonarPane::Tick(bool Over, bool InPanel)
{
    UpdateVuskPanel(Over, InPanel);
    // The marker goes DetectHoldTicks ticks after the last detection; each Detect restarts the
    // count.
    if (DetectHold > 0 && --DetectHold == 0 && DetectMarker != -1) {
        plot.Markers().DeleteMarker(DetectMarker);
        DetectMarker = -1;
    }
    // The aux readout hides AuxHoldTicks ticks after the last non-empty readout.
    if (AuxHold > 0 && --AuxHold == 0) {
        auxShown = false;
        view.ShowAuxData(false, auxText);
    }
}

void TSonarPane::Detect(const TSonarDetectBox& Box)
{
    // The hold restarts on each detection, even when no rectangle is drawn.
    DetectHold = DetectHoldTicks;
    if (!filter || !filter->RectOnDetect())
        return;
    TMarkerManager& m = plot.Markers();
    if (DetectMarker == -1) {
        // One rectangle marker is reused for all detections; a negative index from AddMarker
        // leaves none.
        DetectMarker = m.AddMarker(msRectangle, false, 0, 0, false);
        if (DetectMarker < 0) {
            DetectMarker = -1;
            return;
        }
    }
    // The centre is the box midpoint and the size its half extents, e.g. X1=10 and X2=30 give
    // centre 20 and half width 10.
    m.SetMarkerPos(DetectMarker, TDblPair{(Box.X1 + Box.X2) / 2, (Box.Y1 + Box.Y2) / 2});
    m.SetMarkerSize(DetectMarker, TDblPair{std::abs(Box.X2 - Box.X1) / 2, std::abs(Box.Y2 - Box.Y1) / 2});
    m.SetMarkerOn(DetectMarker, true);
}

// --- aux ---------------------------------------------------------------------------------------

void TSonarPane::SonClientAux(TNodes Node, const QString& Aux)
{
    view.PaneAux(TAppCmdAuxString{Node, Aux.left(TAppCmdAuxString::MaxChars)});
    const TAuxDataRec& rec = sonClient->AuxProcessor().Rec;
    if (rec.HeadingValid)
        plot.SetHeading(rec.Heading);
    // Pressure is turned into depth through Environment.
    const QString readout = AuxReadout(rec, [this](double Psi) { return Environment().PressureToDepth(Psi); });
    if (!readout.isEmpty()) {
        auxText = readout;
        auxShown = true;
        AuxHold = AuxHoldTicks;
        view.ShowAuxData(true, auxText);
    }

    // Without a TimeNow source the stamp is a default TDateTime.
    const TDateTime stamp = sonClient->TimeNow ? sonClient->TimeNow->Now() : TDateTime();
    // Compass and attitude both feed subCompass, so with both on, each sentence is processed
    // twice.
    if (SubCompassIsGlobal) {
        subCompass.ProcessSentence(Aux, stamp);
        Navigation().SetSubCompass(subCompass.Rec);
    }
    if (AttitudeIsGlobal) {
        subCompass.ProcessSentence(Aux, stamp);
        Navigation().SetAttitudeFromCompass(subCompass.Rec);
        // The offset is subtracted only when AuxMiniAttSenApplyOfs is on, e.g. depth 12.5 and
        // offset 0.5 give 12.0.
        if (subCompass.HasMiniAttDepth())
            Environment().SetDepth(subCompass.MiniAttDepth()
                               - (AuxMiniAttSenApplyOfs ? subCompass.GetMiniAttDepthOffset() : 0.0));
        if (plot.ShipOn())
            plot.SetShipHeading(float(subCompass.Rec.Heading));
    }
    const TAuxCTDProcessor& ctd = sonClient->AuxProcessor().CTD();
    // CTD values reach Environment only when CTDIsGlobal is set and the processor reports an
    // update; the CTD depth then replaces any attitude depth set just above.
    if (CTDIsGlobal && ctd.Updated) {
        TEnvironmentValues& g = Environment();
        g.SetDepth(ctd.Depth);
        g.SetSalinity(ctd.Salinity);
        g.SetTemperature(ctd.Temperature);
        g.SetLocalVOS(ctd.SoundVelocity);
        g.SetLocalDensity(ctd.Density);
        g.SetMeanDensity(ctd.MeanDensity);
        g.SetConductivity(ctd.Conductivity);
    }
}

void TSonarPane::ZeroMiniAttDepth()
{
    // Applying the offset is switched on, so the zeroed depth shows from the next sentence.
    AuxMiniAttSenApplyOfs = true;
    subCompass.ZeroMiniAttDepth(true);
}

// --- head and picture events -------------------------------------------------------------------

void TSonarPane::ApplyRangeAndBins()
{
    road.ApplyRangeAndBins();
}

void TSonarPane::PlotDirection()
{
    // The head and the filter share the plot's total rotation.
    const float r = plot.GetTotalRotation();
    sonClient->SetRotation(r);
    if (filter)
        filter->SetTotalRotation(r);
}

void TSonarPane::PlotRebuild(int RadiusPixels)
{
    sonClient->SetScreenBins(RadiusPixels);
}

void TSonarPane::PlotAcoZoom()
{
    road.PlotAcoZoom();
}

void TSonarPane::SonClientMaster()
{
    // CanSend gates every head control; the frequency toggle also needs a head that is not
    // SingleFrequency.
    const bool can = sonClient->CanSend();
    view.ShowMaster(can, sonClient->Paused);
    view.EnableHeadControls(can, can && !sonClient->SingleFrequency);
    // The acoustic zoom form closes when the head cannot be sent to, matching ItemEnabled.
    if (acoZoom && !can && acoZoom->FormVisible(QStringLiteral("AcoZoomFormEnable")))
        acoZoom->ShowForm(false);
}

void TSonarPane::SetPaused(bool Value)
{
    sonClient->Paused = Value;
    view.ShowMaster(sonClient->CanSend(), Value);
}

void TSonarPane::unitChanged()
{
    // The low two bits index UnitNames, e.g. units 6 gives index 2.
    const uint8_t u = sonClient->Units() & 3;
    view.SetRangeFormat(QStringLiteral("%d") + QLatin1String(TConBasicSonar::UnitNames[u]));
    plot.SetRangeUnit(u);
}

void TSonarPane::shipCompassChanged()
{
    plot.SetHeading(Globals().ShipCompass().Heading);
}

// --- 3D and colours ----------------------------------------------------------------------------

bool TSonarPane::Is3DCapable() const
{
    const TUserCfg cfg = sonClient->UserCfg();
    const uint8_t subtype = cfg.GenericSubtype();
    if (ImageTypeOf(sonClient->VersionInfo().Version) == 15 && subtype <= 31 && (subtype == 5 || subtype == 15))
        return true;
    return cfg.Bytes[76] == 3;
}

void TSonarPane::bbUser(const TUserCfg&)
{
    TConSonar& s = *sonClient;
    view.ShowTilt(s.HasTilt);
    view.EnableHeadControls(s.CanSend(), s.CanSend() && !s.SingleFrequency);
    // Is3D is worked out again on each user configuration; a 3D head then applies the phase state
    // from toggleadcmux.
    Is3D = Is3DCapable();
    view.ShowPhase3D(Is3D);
    if (Is3D)
        Phase3DChanged(s.ControlWord().test(toggleadcmux));
}

void TSonarPane::Phase3DChanged(bool Ticked)
{
    // The 3D mode runs with 4-bit samples.
    if (Is3D && Ticked && sonClient->ControlWord().test(adc8on))
        sonClient->SetControlWord(sonClient->ControlWord().reset(adc8on));
}

void TSonarPane::SetVBeam(bool On)
{
    colours.SetVBeam(On);
    // The head's multiplexer bit follows colours.VBeam() after the set, not On itself.
    sonClient->SetControlWord(sonClient->ControlWord().set(toggleadcmux, colours.VBeam()));
}

void TSonarPane::SelectScheme(int Index)
{
    colours.SelectScheme(Index);
}

// --- popup menu --------------------------------------------------------------------------------

TSonarTool* TSonarPane::toolOf(const QString& Flag) const
{
    if (Flag == QLatin1String("FilterFormEnable"))
        return filter;
    if (Flag == QLatin1String("InterpolateFormEnable"))
        return interpolator;
    if (Flag == QLatin1String("AcoZoomFormEnable"))
        return acoZoom;
    // Any other flag falls to pictureTool, which then answers for it.
    return pictureTool;
}

bool TSonarPane::FormEnabled(const QString& Flag) const
{
    const int head = headPopupOf(Flag);
    if (head >= 0)
        return sonClient->PopupSlot(TConSonar::TSonarPopup(head)).Enable;
    TSonarTool* t = toolOf(Flag);
    return t && t->FormEnabled(Flag);
}

void TSonarPane::SetFormEnabled(const QString& Flag, bool Value)
{
    const int head = headPopupOf(Flag);
    if (head >= 0)
        sonClient->PopupSlot(TConSonar::TSonarPopup(head)).Enable = Value;
    else if (TSonarTool* t = toolOf(Flag))
        t->SetFormEnabled(Flag, Value);
}

bool TSonarPane::MarkerItemShown(int Index) const
{
    // The index check keeps MarkerFlags in range.
    return Index >= 0 && Index < MarkerMenus && FormEnabled(flag(MarkerFlags[size_t(Index)]));
}

bool TSonarPane::MarkerItemDown(int Index) const
{
    return pictureTool && Index >= 0 && Index < MarkerMenus
           && pictureTool->FormVisible(flag(MarkerFlags[size_t(Index)]));
}

void TSonarPane::MarkerItemClick(int Index)
{
    if (pictureTool && Index >= 0 && Index < MarkerMenus)
        pictureTool->ToggleForm(flag(MarkerFlags[size_t(Index)]));
}

bool TSonarPane::ItemShown(TPopupItem Item) const
{
    // A hidden item stays hidden whatever its enable flag.
    if (!LinkVisible[Item])
        return false;
    switch (Item) {
    case pmMarkers:
        // The markers item shows when at least one marker sub-item is enabled.
        for (int i = 0; i < MarkerMenus; ++i)
            if (MarkerItemShown(i))
                return true;
        return false;
    case pmAppSetup:
        return AppSetupFormEnable;
    default:
        return FormEnabled(flag(ItemFlags[Item]));
    }
}

bool TSonarPane::ItemEnabled(TPopupItem Item) const
{
    // Only acoustic zoom depends on the head accepting commands.
    return Item != pmAcoZoom || sonClient->CanSend();
}

bool TSonarPane::ItemDown(TPopupItem Item) const
{
    // The markers and App Setup items have empty flags, which give -1 here.
    const QString f = flag(ItemFlags[Item]);
    const int head = headPopupOf(f);
    switch (Item) {
    case pmMarkers:
        return false;
    case pmAppSetup:
        return AppSetupVisible && AppSetupVisible();
    // Zoom's state is the magnifier's visibility, not a form's.
    case pmZoom:
        return pictureTool && pictureTool->MagnifierVisible();
    default:
        if (head >= 0)
            return sonClient->PopupSlot(TConSonar::TSonarPopup(head)).Visible();
        if (TSonarTool* t = toolOf(f))
            return t->FormVisible(f);
        return false;
    }
}

void TSonarPane::ItemClick(TPopupItem Item)
{
    const QString f = flag(ItemFlags[Item]);
    const int head = headPopupOf(f);
    switch (Item) {
    case pmMarkers:
        return;
    case pmAppSetup:
        if (OnToggleAppSetup)
            OnToggleAppSetup();
        return;
    case pmZoom:
        if (pictureTool)
            pictureTool->SetMagnifierVisible(!pictureTool->MagnifierVisible());
        return;
    case pmAcoZoom:
        // The dock is claimed before toggling, so the form opens in it.
        takeZoomDock();
        if (acoZoom)
            acoZoom->ToggleForm(f);
        return;
    default:
        if (head >= 0)
            sonClient->PopupSlot(TConSonar::TSonarPopup(head)).Toggle();
        else if (TSonarTool* t = toolOf(f))
            t->ToggleForm(f);
    }
}

TSonarToolFactories& SonarToolFactories()
{
    // One table is shared by every pane; the constructor reads Hand from it, so a factory must be
    // set before panes are made.
    static TSonarToolFactories f;
    return f;
}
