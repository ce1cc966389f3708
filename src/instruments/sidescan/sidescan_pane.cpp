/*
 * Runs a Sidescan pane without widgets. The constructor wires the head client's events, the hand
 * controller and the plot's scroll to pane methods, and Start then loads settings and activates
 * them. Head lines flow through SidescanClientData, the splitter and into the plot, and each plot
 * scroll sends one line to the recorder. Aux values stay shown until Tick counts AuxHold down to
 * zero. Popup-menu items resolve through slotOf to popup slots on the plot, the client or the
 * printer. App Setup is the exception and uses the pane's own callbacks.
 */
#include "instruments/sidescan/sidescan_pane.h"

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sensors/aux_processor.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"
#include "widgets/son_cols.h"

#include <algorithm>

TSidescanPane::TSidescanPane(TSidePlot& Plot, TSonCols& Colours, TSidescanPaneView& View, const TConsoleParts& Parts)
    : plot(Plot), colours(Colours), view(View), parts(Parts), sidescanClient(std::make_unique<TConSidescan>()),
      printer(std::make_unique<TSidescanPrinter>())
{
    vuskPanel.OnShow = [this](bool Show) { view.ShowVuskPanel(Show); };
    KeepColourScheme(colours, this, view);
    printer->setObjectName(QStringLiteral("SidescanPrinter"));
    printer->Plot = &plot;
    TConSidescan& s = *sidescanClient;
    s.setObjectName(QStringLiteral("SidescanClient"));
    AttachToPane(s, view, parts);
    s.AppendRelPosition = true;
    wireHead();
    // A line sampled through the toggled multiplexer comes apart into a left and a right line.
    splitter.FixedBearings = true;

    AttachVusk(vusk, parts, [this](uint8_t K, int C) { VuskKnob(K, C); }, [this](uint8_t K) { view.PaneKeyPressed(K); });
    // The plot is the form's and outlives the pane, so the destructor clears this callback.
    plot.OnScroll = [this](TSidePlot*) { PlotScrolled(); };
}

TSidescanPane::~TSidescanPane()
{
    plot.OnScroll = nullptr;
    sidescanClient->SetActive(false);
}

TConGlobals& TSidescanPane::Globals() const
{
    // Parts without globals fall back to the current console globals. The same fallback applies to
    // Environment below.
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

TEnvironmentValues& TSidescanPane::Environment() const
{
    return parts.Environment ? *parts.Environment : Globals();
}

bool TSidescanPane::ServiceMode() const
{
    return Globals().ServiceMode();
}

void TSidescanPane::wireHead()
{
    TConSidescan& s = *sidescanClient;
    s.OnData = [this](TConHead*, TNodes, const TConMsgView& m) { SidescanClientData(m); };
    s.OnGain = [this](TConHead*, TNodes) { ApplyChannelLevels(); };
    ShowHeadReplies(s, view);
    s.OnAux = [this](TConHead*, TNodes nd, const QString& Aux) { SidescanClientAux(nd, Aux); };
    s.OnUnitChange = [this](TConHead*, TNodes) { unitChanged(); };
    s.OnMaster = [this](TConHead*, TNodes nd) {
        // OnMaster can arrive for other nodes; only this client's node refreshes the LED and
        // controls.
        if (nd == sidescanClient->Node())
            SidescanClientMaster();
    };
}

// --- creation and settings ---------------------------------------------------------------------

void TSidescanPane::Start()
{
    TConSidescan& s = *sidescanClient;
    // The key is set before loadSettings and before activation. The last three calls then bring
    // the splitter, the range format and the controls in line with what was loaded.
    s.Key = view.PaneHeadKey();
    loadSettings();
    s.SetActive(true);
    vusk.SetActive(true);
    started = true;
    ApplyChannelLevels();
    unitChanged();
    SidescanClientMaster();
}

void TSidescanPane::loadSettings()
{
    TConSidescan& s = *sidescanClient;
    // Popup parents are handed on even when there is no settings store, so popups can still open.
    s.PopupParent = PopupParent;
    plot.PopupParent = PopupParent;
    printer->PopupParent = PopupParent;
    if (!hasStore())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    const QString key = view.PaneKey();
    ShowHints = reg.ReadBool(key, QStringLiteral("ShowHints"), true);
    s.RemoteGhost = reg.ReadBool(key, QStringLiteral("RemoteGhost"), false);
    AppSetupFormPosn = reg.ReadPoint(key, QStringLiteral("AppSetupFormPosn"), QPoint());
    view.SetColBarWidth(reg.ReadInteger(key, QStringLiteral("ColBarWidth"), DefaultColBarWidth));
    // In service mode the item is always offered, and its flag is left as it is stored.
    AppSetupFormEnable = ServiceMode() || reg.ReadBool(key, QStringLiteral("AppSetupFormEnable"), true);
    s.LoadAppSettings(&reg, key);
    plot.LoadSettings(&reg, key);
    printer->LoadSettings(&reg, key);
    printer->LoadRecorderSettings(&reg);
}

void TSidescanPane::AfterFirstPaint()
{
    if (!hasStore())
        return;
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    // App Setup reopens only when both callbacks exist and it is not already open. Toggling
    // therefore always opens it.
    if (reg->ReadBool(key, QStringLiteral("AppSetupFormVisible"), false) && OnToggleAppSetup && AppSetupVisible
        && !AppSetupVisible())
        OnToggleAppSetup();
    sidescanClient->RestorePopups(reg, key);
    plot.RestorePopups(reg, key);
    printer->RestorePopups(reg, key);
}

void TSidescanPane::SaveSettings()
{
    const auto [reg, key] = PaneSaveStore(view);
    if (!reg)
        return;
    SaveAppSetupForm(*this, *reg, key, !ServiceMode());
    reg->WriteInteger(key, QStringLiteral("ColBarWidth"), view.ColBarWidth());
    plot.SaveSettings(reg, key);
    printer->SaveSettings(reg, key);
    printer->SaveRecorderSettings(reg);
    sidescanClient->SaveAppSettings(reg, key);
    sidescanClient->SaveToRegistry();
}

void TSidescanPane::Activated()
{
    vusk.TakeControl();
}

void TSidescanPane::Resized(int PlotWidth)
{
    // For example, a width of 800 asks the head for 400 bins per side.
    sidescanClient->SetScreenBins(PlotWidth / 2);
}

// --- data path ---------------------------------------------------------------------------------

void TSidescanPane::SidescanClientData(const TConMsgView& Msg)
{
    // The event's line is the controller's: the splitter works on a copy the pane reuses.
    if (!Msg.valid())
        return;
    lineCopy.reserve(Msg.Length());
    std::copy_n(Msg.data(), Msg.Length(), lineCopy.data());
    // When Split succeeds, both channels are plotted, channel 0 first. Otherwise the original
    // message is plotted only if the splitter's processor reports valid, and is dropped if not.
    if (splitter.Split(lineCopy)) {
        plot.AddLine(splitter.GetChannel(0));
        plot.AddLine(splitter.GetChannel(1));
    } else if (splitter.Processor().Valid()) {
        plot.AddLine(Msg);
    }
}

void TSidescanPane::PlotScrolled()
{
    if (!printer->Enabled())
        return;
    // The buffer's real size bounds what the plot writes, whatever the recorder's line width.
    plot.GetPrinterLine(printer->LineBuffer(), printer->LineBufferSize(), 0, TSidescanPrinter::LineWidth, true);
    printer->SendLine();
}

void TSidescanPane::ApplyChannelLevels()
{
    const TSonarParamsRec& p = sidescanClient->Params();
    for (int c = 0; c < 2; ++c) {
        // Each channel's level is narrowed to uint8_t, so a value above 255 wraps; for example,
        // 300 becomes 44.
        splitter.AdLow[size_t(c)] = uint8_t(p.ChanAdLow(c));
        splitter.AdSpan[size_t(c)] = uint8_t(p.ChanAdSpan(c));
    }
}

// --- keys, knobs, holds ------------------------------------------------------------------------

void TSidescanPane::VuskKey(uint8_t Key)
{
    ShowVuskPanel();
    TConSidescan& s = *sidescanClient;
    switch (Key) {
    case 0:
        s.ScanDir()->SetValue(90);
        break;
    case 2:
        s.ScanDir()->SetValue(270);
        break;
    case 1:
    case 3:
    case 4:
        s.ScanDir()->SetValue(0);
        break;
    case 7:
        // Resolution cycles 0, 1, 2, 3 and back to 0. Any value of 3 or more wraps to 0.
        s.Resolution()->SetValue(s.Resolution()->GetValue() >= 3 ? 0 : s.Resolution()->GetValue() + 1);
        break;
    default:
        break;
    }
}

void TSidescanPane::VuskKnob(uint8_t Knob, int Change)
{
    ShowVuskPanel();
    sidescanClient->KnobChange(Knob, Change);
}

void TSidescanPane::ShowVuskPanel()
{
    vuskPanel.Show();
}

void TSidescanPane::Tick(bool Over, bool InPanel)
{
    vuskPanel.Tick(Over, InPanel);
    // A zero AuxHold does nothing. When it is set to 10, the read-out hides on the tenth tick
    // after.
    if (AuxHold > 0 && --AuxHold == 0) {
        auxShown = false;
        view.ShowAuxData(false, auxText);
    }
}

// --- aux ---------------------------------------------------------------------------------------

void TSidescanPane::SidescanClientAux(TNodes Node, const QString& Aux)
{
    // The command clients get the raw aux text, cut to MaxChars, whether or not it yields a
    // read-out.
    view.PaneAux(TAppCmdAuxString{Node, Aux.left(TAppCmdAuxString::MaxChars)});
    const QString readout = AuxReadout(sidescanClient->AuxProcessor().Rec,
                                       [this](double Psi) { return Environment().PressureToDepth(Psi); });
    // An empty read-out leaves the previous text and its remaining hold as they were.
    if (!readout.isEmpty()) {
        auxText = readout;
        auxShown = true;
        AuxHold = AuxHoldTicks;
        view.ShowAuxData(true, auxText);
    }
}

// --- master ------------------------------------------------------------------------------------

void TSidescanPane::SidescanClientMaster()
{
    // CanSend decides both the LED and whether the head controls can be used.
    const bool can = sidescanClient->CanSend();
    view.ShowMaster(can, sidescanClient->Paused);
    view.EnableHeadControls(can);
}

void TSidescanPane::TogglePause()
{
    sidescanClient->Paused = !sidescanClient->Paused;
    // Pausing updates only the LED; the controls keep their state.
    view.ShowMaster(sidescanClient->CanSend(), sidescanClient->Paused);
}

void TSidescanPane::unitChanged()
{
    // Masking with 3 keeps the index within UnitNames' four entries. For example, unit 1 gives
    // "%d" followed by UnitNames[1].
    const uint8_t u = sidescanClient->Units() & 3;
    view.SetRangeFormat(QStringLiteral("%d") + QLatin1String(TConBasicSonar::UnitNames[u]));
}

void TSidescanPane::SelectScheme(int Index)
{
    colours.SelectScheme(Index);
}

// --- popup menu --------------------------------------------------------------------------------

TPopupSlot* TSidescanPane::slotOf(TPopupItem Item) const
{
    TConSidescan& s = *sidescanClient;
    // pmAppSetup and any other value fall to nullptr, which ItemShown, ItemDown and ItemClick
    // treat as "no popup".
    switch (Item) {
    case pmCursor:
        return &plot.PopupSlot(TSidePlot::spCursor);
    case pmDisplay:
        return &plot.PopupSlot(TSidePlot::spDisplay);
    case pmPosition:
        return &s.PopupSlot(TConSidescan::ssPosition);
    case pmSetup:
        return &s.PopupSlot(TConSonar::spSetup);
    case pmPlotter:
        return &printer->PopupSlot(TSidescanPrinter::ppPrinter);
    case pmSidescan:
        return &s.PopupSlot(TConSidescan::ssSetup);
    case pmConfig:
        return &s.PopupSlot(TConSonar::spConfig);
    default:
        return nullptr;
    }
}

bool TSidescanPane::ItemShown(TPopupItem Item) const
{
    if (Item == pmAppSetup)
        return AppSetupFormEnable;
    const TPopupSlot* p = slotOf(Item);
    return p && p->Enable;
}

bool TSidescanPane::ItemDown(TPopupItem Item) const
{
    if (Item == pmAppSetup)
        return AppSetupVisible && AppSetupVisible();
    const TPopupSlot* p = slotOf(Item);
    return p && p->Visible();
}

void TSidescanPane::ItemClick(TPopupItem Item)
{
    if (Item == pmAppSetup) {
        if (OnToggleAppSetup)
            OnToggleAppSetup();
        return;
    }
    if (TPopupSlot* p = slotOf(Item))
        p->Toggle(PopupParent);
}

bool TSidescanPane::FormEnabled(const QString& Flag) const
{
    // The loop stops before pmAppSetup, whose flag is "", so an empty Flag never matches. For
    // example, "PrinterFormEnable" is at index 4, pmPlotter, which is the printer's slot.
    for (int i = 0; i < pmAppSetup; ++i)
        if (Flag == QLatin1String(PopupFlags[size_t(i)])) {
            const TPopupSlot* p = slotOf(TPopupItem(i));
            return p && p->Enable;
        }
    return false;
}

void TSidescanPane::SetFormEnabled(const QString& Flag, bool Value)
{
    // An unknown flag, or a slot that is absent, leaves everything unchanged.
    for (int i = 0; i < pmAppSetup; ++i)
        if (Flag == QLatin1String(PopupFlags[size_t(i)]))
            if (TPopupSlot* p = slotOf(TPopupItem(i)))
                p->Enable = Value;
}
