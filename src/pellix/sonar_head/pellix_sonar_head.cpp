/*
 * Drives one sonar head and its picture for the single-sonar window. It owns a TConSonar client
 * and the TSonarPingRoad that carries each ping into the plot, and it turns head events, tool-bar
 * clicks, keys and setup values into head properties and view calls. The constructor wires the
 * client's callbacks and the plot's direction hook, and the destructor unhooks them again. Stored
 * choices arrive through LoadSettings, then Start activates the head and reapplies them over its
 * block, and AfterFirstPaint finishes the setup once the picture has a radius. Every resolution
 * change ends by reapplying the sector mode, because the sector limits depend on the head's
 * resolution step.
 */
#include "pellix/sonar_head/pellix_sonar_head.h"

#include "core/device_defs.h"
#include "core/head_records.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "pellix/sector/sector_modes.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"
#include "sonar/basic_son_plot.h"
#include "sonar/son_plot.h"

#include <algorithm>
#include <numeric>

// The key trace in KeyDown is a debug message, so it stays silent unless this category is enabled
// below warnings.
Q_LOGGING_CATEGORY(lcPellixKeys, "velkor.pellix.keys", QtWarningMsg)

namespace Pellix {

namespace {

const QColor StatusRed = QColor(0xFF, 0x00, 0x00);
const QColor StatusLime = QColor(0x00, 0xFF, 0x00);
// Applied only for sector views whose Radius75 flag is set, in Resized and ApplySectorMode.
constexpr int RadiusOfSectors = 75;   // per cent

// False for an index outside the sector table, so SectorView is only consulted with a valid index.
bool radius75(int Idx)
{
    return ValidSectorIdx(Idx) && SectorView(Idx).Radius75;
}

}  // namespace

int BlankBandWidth(int WindowWidth, const std::array<int, 8>& Bands0To7, int Band9)
{
    // Example: bands 0 to 7 summing to 600 and band 9 of 100 give 725 used, so an 800 pixel window
    // leaves 75 and a 700 pixel one gives 0.
    const int used = std::accumulate(Bands0To7.begin(), Bands0To7.end(), 0) + Band9 + 25;
    return std::max(0, WindowWidth - used);
}

// Members initialise in declaration order, so sonClient exists before road binds to it. The ship
// follows the navigation values when the parts have them, otherwise the globals.
TPellixSonarHead::TPellixSonarHead(TSonPlot& Plot, TPellixSonarView& View, const TConsoleParts& Parts)
    : plot(Plot), view(View), parts(Parts), ship(Parts.Navigation ? Parts.Navigation : Parts.Globals),
      sonClient(std::make_unique<TConSonar>()), road(*sonClient, Plot, this, false)
{
    TConSonar& s = *sonClient;
    s.setObjectName(QStringLiteral("SonarClient1"));
    s.Key = SonarHeadKey;
    AttachToPane(s, view, parts);
    s.AutoGetData = true;
    s.StopLoadSettings = false;
    s.AlignToSteps = false;
    wireHead();
    road.Ship = &ship;

    plot.SetShip(&ship);
    // Turning the picture passes its total rotation on to the head.
    plot.OnDirection = [this](QObject*) { PlotDirection(); };
    UpdatePlotRange();
    // Registered under this object so the destructor can remove exactly this listener.
    Navigation().GPSNotify.Add(this, [this](QObject*) {
        if (OnGPSString)
            OnGPSString(Globals().GPSSentence());
    });
}

// The plot is only referenced, not owned. Its ship and direction hook are cleared, and the GPS
// listener removed, so that nothing calls into this object after it is gone.
TPellixSonarHead::~TPellixSonarHead()
{
    Navigation().GPSNotify.Remove(this);
    plot.SetShip(nullptr);
    plot.OnDirection = nullptr;
    sonClient->SetActive(false);
}

TConGlobals& TPellixSonarHead::Globals() const
{
    // Falls back to the process-wide globals when the console parts carry none.
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

TEnvironmentValues& TPellixSonarHead::Environment() const
{
    // Without separate environment values, the globals object serves as them; Navigation does the
    // same.
    return parts.Environment ? *parts.Environment : Globals();
}

TNavigationValues& TPellixSonarHead::Navigation() const
{
    return parts.Navigation ? *parts.Navigation : Globals();
}

void TPellixSonarHead::wireHead()
{
    TConSonar& s = *sonClient;
    s.OnPing = [this](TConSonar*, TNodes, const TSonarPing& p) { SonClientData(p); };
    s.OnAux = [this](TConHead*, TNodes, const QString& Aux) {
        if (OnAux)
            OnAux(Aux);
    };
    s.OnParams = [this](TConHead*, TNodes) { UpdatePlotRange(); };
    s.OnUnitChange = [this](TConHead*, TNodes) {
        // Only the low two bits are used, as the index into UnitNames and as the plot's range
        // unit.
        const uint8_t u = sonClient->Units() & 3;
        view.SetRangeFormat(QStringLiteral("%d") + QLatin1String(TConBasicSonar::UnitNames[u]));
        plot.SetRangeUnit(u);
    };
    // A live head re-enables the frequency deviation, unless it is paused, in which case the
    // paused state is shown again.
    s.OnAlive = [this](TConHead*, TNodes, const TAliveRec&) {
        view.EnableFreqDev(true);
        if (sonClient->Paused) {
            ShowStatus(QStringLiteral("Paused"), StatusRed);
            showPause(piPaused, true);
            view.EnableFreqDev(false);
        }
    };
    // During a replay a silent head is expected, so no time-out is shown.
    s.OnTimeout = [this](TConHead*, TNodes) {
        if (view.PaneReplaying())
            return;
        ShowStatus(QStringLiteral("Timeout"), StatusRed);
        // The time-out image has no hand cursor, and PauseClick ignores clicks while it shows.
        showPause(piTimeout, false);
        view.EnableFreqDev(false);
    };
    s.OnMotorErr = [this](TConHead*, TNodes) { ShowStatus(QStringLiteral("Centre Err"), StatusRed); };
    // Only this client's node counts. If the head cannot send, a visible acoustic zoom form is
    // hidden.
    s.OnMaster = [this](TConHead*, TNodes nd) {
        if (nd != sonClient->Node())
            return;
        showPause(piPlay, true);
        TSonarAcoZoomTool* zoom = road.AcoZoom();
        if (zoom && !sonClient->CanSend() && zoom->FormVisible(QStringLiteral("AcoZoomFormEnable")))
            zoom->ShowForm(false);
    };
}

// --- creation, settings, closing ---------------------------------------------------------------

void TPellixSonarHead::LoadSettings(const TSonarHeadSettings& Stored)
{
    // The client and each tool that exists get the same popup parent.
    sonClient->PopupParent = PopupParent;
    for (TSonarTool* t : {static_cast<TSonarTool*>(road.Interpolator()), static_cast<TSonarTool*>(road.PictureTool()),
                          static_cast<TSonarTool*>(road.AcoZoom())})
        if (t)
            t->PopupParent = PopupParent;
    // Without a settings store the interpolator keeps its defaults.
    if (hasStore() && road.Interpolator())
        road.Interpolator()->LoadSettings(view.PaneSettings(), view.PaneKey());
    SectorIdx = StoredSectorIdx(Stored.SectorIdx);
    SectorMode = StoredSectorMode(Stored.SectorMode);
    ApplySectorMode(SectorMode);
    // SetResMode goes through ApplyResMode, which applies the sector mode a second time with the
    // resolution in place.
    SetResMode(Stored.ResMode);
}

TSonarHeadSettings TPellixSonarHead::Settings() const
{
    return {SectorIdx, SectorMode, ResModeCode()};
}

void TPellixSonarHead::Start()
{
    sonClient->SetActive(true);
    // Activation loads the head's stored block: the window's choices go over it.
    ApplyResMode();
    road.ApplyInterpolatorSteps();
    // Lets Stop deactivate the head only once.
    started = true;
}

void TPellixSonarHead::AfterFirstPaint(int RadiusPixels)
{
    // Popups are restored before the screen bins are set; without a store, only the screen bins
    // are set from the radius.
    if (hasStore()) {
        TRegistryCtrl* reg = view.PaneSettings();
        const QString key = view.PaneKey();
        if (road.PictureTool())
            road.PictureTool()->RestorePopups(reg, key);
        if (road.AcoZoom())
            road.AcoZoom()->RestorePopups(reg, key);
        sonClient->RestorePopups(reg, key);
        sonClient->SetScreenBins(RadiusPixels);
        if (road.PictureTool())
            road.PictureTool()->LoadSettings(reg, key);
        if (road.AcoZoom())
            road.AcoZoom()->LoadSettings(reg, key);
        if (road.Interpolator())
            road.Interpolator()->RestorePopups(reg, key);
    } else {
        sonClient->SetScreenBins(RadiusPixels);
    }
}

void TPellixSonarHead::savePlotSettings()
{
    // Nothing is written while replaying, so a log's values do not overwrite the operator's.
    if (!hasStore() || view.PaneReplaying())
        return;
    if (road.PictureTool())
        road.PictureTool()->SaveSettings(view.PaneSettings(), view.PaneKey());
}

void TPellixSonarHead::SaveSettings()
{
    if (!hasStore() || view.PaneReplaying())
        return;
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    savePlotSettings();
    if (road.AcoZoom())
        road.AcoZoom()->SaveSettings(reg, key);
    if (road.Interpolator())
        road.Interpolator()->SaveSettings(reg, key);
    // The head's own block is saved last, after the picture and tool settings.
    sonClient->SaveToRegistry();
}

void TPellixSonarHead::Stop()
{
    if (!started)
        return;
    started = false;
    sonClient->SetActive(false);
}

// --- data path ---------------------------------------------------------------------------------

void TPellixSonarHead::SonClientData(const TSonarPing& Ping)
{
    road.Ping(Ping);
    // When paused, the current image (paused or time-out) is shown again; otherwise a ping
    // restores the play image, clearing a time-out.
    showPause(sonClient->Paused ? pauseImage : int(piPlay), true);

    const uint8_t subtype = sonClient->UserCfg().GenericSubtype();
    // Head type 1 or the switchable subtype can switch frequency, and either one also allows Very
    // Fast.
    FrequencySwitchable = sonClient->GetHeadType() == 1 || subtype == SwitchableSubtype;
    VeryFastAllowed = FrequencySwitchable || subtype == VeryFastSubtype;
    view.ShowFrequencyPanel(FrequencySwitchable);
    // A Very Fast-only head gets its deviation disabled and forced to 0, both on the bar and on
    // the head's property.
    if (subtype == VeryFastSubtype) {
        view.EnableFreqDev(false);
        view.SetFreqDevPosition(0);
        FreqDevChange(0);
    }
}

// --- status ------------------------------------------------------------------------------------

void TPellixSonarHead::ShowStatus(const QString& Text, const QColor& Colour)
{
    view.ShowStatus(Text, Colour);
    // While paused a text stays: an earlier text's hold must not take it away either.
    if (!Text.isEmpty())
        statusHold = sonClient->Paused ? 0 : StatusHoldTicks;
}

void TPellixSonarHead::Tick()
{
    // With the hold of 2, the first tick leaves 1 and the second reaches 0 and hides the text. A
    // paused text has hold 0 and is never hidden here.
    if (statusHold > 0 && --statusHold == 0)
        ShowStatus(QString(), StatusRed);
}

void TPellixSonarHead::showPause(int Image, bool HandCursor)
{
    // Recorded so PauseClick and SonClientData can see which image is up.
    pauseImage = Image;
    view.ShowPause(Image, HandCursor);
}

// --- tool bar ----------------------------------------------------------------------------------

void TPellixSonarHead::PauseClick()
{
    // A timed-out head cannot be toggled from the button.
    if (pauseImage == piTimeout)
        return;
    TConSonar& s = *sonClient;
    s.Paused = !s.Paused;
    if (s.Paused) {
        ShowStatus(QStringLiteral("Paused"), StatusRed);
        showPause(piPaused, true);
        view.EnableFreqDev(false);
    } else {
        ShowStatus(QStringLiteral("Go"), StatusLime);
        showPause(piPlay, true);
        view.EnableFreqDev(true);
    }
}

void TPellixSonarHead::FreqDevChange(int Position)
{
    // The property is written only when it differs, so repeated positions send nothing.
    if (sonClient->FreqDev()->GetValue() != Position)
        sonClient->FreqDev()->SetValue(Position);
}

void TPellixSonarHead::FrequencyClick()
{
    TBooProp* f = sonClient->Frequency();
    f->SetValue(!f->GetValue());
}

void TPellixSonarHead::RangeClick()
{
    // Resolution is reapplied first, because its plan depends on the new range scale.
    ApplyResMode();
    TConSonar& s = *sonClient;
    if (s.SingleFrequency)
        return;
    // Far ranges use channel 0 and near ones channel 1. Example: range scale 1500 on channel 1 is
    // far on the wrong channel, so the frequency toggles.
    const bool far = int(s.RangeScale()) >= ChannelZeroRangeScale;
    if ((far && s.GetChannel() == 1) || (!far && s.GetChannel() == 0))
        FrequencyClick();
}

void TPellixSonarHead::StepGain(int Change)
{
    TIntProp* g = sonClient->Gain();
    g->SetValue(g->GetValue() + Change);
}

void TPellixSonarHead::StepRange(int Change)
{
    TIntProp* r = sonClient->RangeIdx();
    r->SetValue(r->GetValue() + Change);
    // Reapplies resolution and channel for the new range.
    RangeClick();
}

// --- picture events ----------------------------------------------------------------------------

void TPellixSonarHead::UpdatePlotRange()
{
    road.ApplyRangeAndBins();
}

void TPellixSonarHead::PlotDblClick()
{
    plot.Rebuild(false);
    UpdatePlotRange();
    // A double click rebuilds the picture, refreshes range and bins, then reverses the scan.
    sonClient->ReverseScan();
}

void TPellixSonarHead::PlotDirection()
{
    sonClient->SetRotation(plot.GetTotalRotation());
}

void TPellixSonarHead::Resized()
{
    // The head's screen bins follow the new radius.
    sonClient->SetScreenBins(plot.RadiusPixels());
    if (radius75(SectorIdx))
        plot.SetRadiusPct(RadiusOfSectors);
}

// --- keys --------------------------------------------------------------------------------------

bool TPellixSonarHead::KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    qCDebug(lcPellixKeys, "Keys pressed are %d", Key);
    const Qt::KeyboardModifiers held =
        Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Reports the key as handled even when the window set no callback.
    const auto call = [](const std::function<void()>& F) {
        if (F)
            F();
        return true;
    };
    if (held == Qt::AltModifier) {
        switch (Key) {
        case Qt::Key_G: StepGain(-1); return true;
        case Qt::Key_R: StepRange(-1); return true;
        default: return false;
        }
    }
    if (held == Qt::ControlModifier) {
        switch (Key) {
        case Qt::Key_F: return call(OnToFile);
        case Qt::Key_G: StepGain(1); return true;
        case Qt::Key_L: return call(OnLogKey);
        case Qt::Key_O: return call(OnVideoPanel);
        case Qt::Key_P: ResClick(); return true;
        case Qt::Key_R: StepRange(1); return true;
        case Qt::Key_S: SectorClick(); return true;
        default: return false;
        }
    }
    return false;
}

// --- sector and resolution ---------------------------------------------------------------------

void TPellixSonarHead::SectorClick()
{
    // The stored index is normalised before stepping, so an out-of-table value still steps from a
    // valid one.
    SectorIdx = NextSectorIdx(StoredSectorIdx(SectorIdx));
    ApplySectorMode(SectorMode);
    sonClient->SetScreenBins(plot.RadiusPixels());
    savePlotSettings();
}

void TPellixSonarHead::ApplySectorMode(int Mode)
{
    TConSonar& s = *sonClient;
    // The mode is normalised for this call only; SectorMode itself is left unchanged.
    const int mode = StoredSectorMode(Mode);
    SectorIdx = StoredSectorIdx(SectorIdx);
    const TSectorPlan p = PlanSector(SectorIdx, mode);
    plot.SetDisplayMode(TBasicSonPlot::TDisplayModes(p.DisplayMode));
    s.SetScanMode(uint8_t(p.ScanMode));
    // The scan mode first: it limits the width the head then takes.
    s.ScanWidth()->SetValue(p.Width);
    if (p.SetDirection)
        s.ScanDir()->SetValue(p.Direction);
    view.ShowSectorCaption(p.Caption);
    if (p.SetLimits) {
        // The step comes from the head's step table, indexed by the low two bits of the
        // resolution, with only its low byte kept.
        const int step = s.Steps[size_t(s.GetResolution() & 3)] & 0xFF;
        const TSectorLimits l = SectorLimits(s.GetScanWidth(), mode, step);
        plot.SetSectorLL(l.Left);
        plot.SetSectorRL(l.Right);
    }
    plot.SetSectorOn(p.DrawSector);
    plot.SetDisplayMax(p.DisplayMax);
    // The 75 % radius is only set here, never reset to the full radius.
    if (p.Radius75)
        plot.SetRadiusPct(RadiusOfSectors);
    // Rebuilt last, so the picture takes every setting above at once.
    plot.Rebuild(false);
}

void TPellixSonarHead::SetSectorMode(int Mode)
{
    // Out-of-range modes are ignored and leave the current mode in place.
    if (!ValidSectorMode(Mode))
        return;
    SectorMode = Mode;
    ApplySectorMode(Mode);
}

void TPellixSonarHead::ResClick()
{
    ResIdx = NextResIdx(ResIdx);
    ApplyResMode();
    // Only the picture settings are saved, not the head's block.
    savePlotSettings();
}

void TPellixSonarHead::SetResMode(int Code)
{
    // The current index is passed along with the code.
    ResIdx = ResIdxOfCode(Code, ResIdx);
    ApplyResMode();
}

int TPellixSonarHead::ResModeCode() const
{
    return ResCodeOf(ResIdx);
}

void TPellixSonarHead::ApplyResMode()
{
    TConSonar& s = *sonClient;
    const TResPlan p = PlanResolution(ResIdx, int(s.RangeScale()), VeryFastAllowed);
    view.ShowResCaption(p.Caption);
    bool density = false;
    // Density is rewritten only when the plan asks for it and the value differs.
    if (p.SetBinsPerMetre && s.BinsPerMetre[0] != p.BinsPerMetre) {
        s.BinsPerMetre[0] = uint16_t(p.BinsPerMetre);
        density = true;
    }
    s.Resolution()->SetValue(p.Resolution);
    s.SetScreenLock(p.ScreenLock);
    // A new density with nothing else changed would leave the head's bins as they were.
    if (density && !s.ScreenLock())
        s.CalcBins();
    // Sector limits use the resolution's step, so they are recomputed after it changes.
    ApplySectorMode(SectorMode);
}

// --- Sonar Setup popup -------------------------------------------------------------------------

TSonarSetupValues TPellixSonarHead::SetupValues() const
{
    TSonarSetupValues v;
    v.VOS = Environment().VOS();
    v.SectorMode = SectorMode;
    // Read from the head's control word, the same bit SetInverted sets.
    v.Inverted = sonClient->ControlWord().test(invert);
    v.Rotation = plot.Rotation();
    return v;
}

void TPellixSonarHead::SetVOS(double Value)
{
    // Example: 1600 is stored as 1550 and 1400 as 1450.
    Environment().SetVOS(std::clamp(Value, MinVOS, MaxVOS));
}

void TPellixSonarHead::SetInverted(bool Value)
{
    sonClient->HeadControls()->SetBit(invert, Value);
}

void TPellixSonarHead::SectorDirectionClick()
{
    // Goes through SetSectorMode, so an invalid previous mode changes nothing.
    SetSectorMode(PreviousSectorMode(SectorMode));
}

void TPellixSonarHead::SetMountRotation(double Degrees)
{
    // Example: 200 degrees becomes 180.
    plot.SetRotation(float(std::clamp(Degrees, MinMountRotation, MaxMountRotation)));
}

}  // namespace Pellix
