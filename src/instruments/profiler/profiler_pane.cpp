/*
 * Implements the Profiler pane's logic behind TProfilerPaneView. The constructor creates the
 * primary and secondary TConProfiler and wires both to one set of handlers. It also hooks up the
 * hand controller and the picture's head-position callback. Start must run once the widgets exist:
 * it reads keys and settings, activates the pairs and maps the picture's four heads to their
 * nodes. Head events flow through the handlers into the picture and the view, while keys and knobs
 * go to the picture or the active pair. Popup-menu items resolve through their enable flags to a
 * pair popup, a picture popup, the zoom view or App Setup.
 */
#include "instruments/profiler/profiler_pane.h"

#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/profiler/prf_cols.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"

#include <algorithm>

namespace {

// The enable flag each popup-menu item is offered by ("" for App Setup, the pane's own).
constexpr std::array<const char*, TProfilerPane::PopupItemCount> ProfilerPaneItemFlags = {
    "CursorFormEnable", "MarkerFormEnable", "ZoomEnable", "ZoomFormEnable", "PositionFormEnable",
    "DisplayFormEnable", "ProfilerSetupFormEnable", "ProfilerAgcFormEnable", "ProfilerConfigFormEnable",
    "PipetrackerFormEnable", "PipeSetupFormEnable", "", "ProfilerRollCorFormEnable", "RollSetupFormEnable"};

// The picture's popup behind an enable flag, or -1.
int profilerPanePlotPopup(const QString& Flag)
{
    // A picture popup named N answers the flag NFormEnable, and the first match wins.
    for (int i = 0; i < TPrfPlot::PopupCount; ++i)
        if (Flag == QLatin1String(TPrfPlot::PopupNames[size_t(i)]) + QLatin1String("FormEnable"))
            return i;
    // The picture keeps the Markers popup's values as "Marker...".
    if (Flag == QLatin1String("MarkerFormEnable"))
        return TPrfPlot::ppMarkers;
    // Callers fall through on -1; FormEnabled and SetFormEnabled test "ZoomEnable" before calling
    // this.
    return -1;
}

// The pair's popup behind an enable flag, or -1.
int profilerPaneHeadPopup(const QString& Flag)
{
    // Uses the same naming rule as the picture lookup, applied to TConProfiler's popup names.
    for (int i = 0; i < TConProfiler::PopupCount; ++i)
        if (Flag == QLatin1String(TConProfiler::PopupNames[size_t(i)]) + QLatin1String("FormEnable"))
            return i;
    return -1;
}

// The pairs' popups, in the order a pair switch moves them.
constexpr std::array<TConProfiler::TProfilerPopup, TConProfiler::PopupCount> ProfilerPaneMovedPopups = {
    TConProfiler::ppSetup, TConProfiler::ppConfig, TConProfiler::ppAgc, TConProfiler::ppRollCor};

} // namespace

TProfilerPane::TMenuVisibility TProfilerPane::ParseMenuVisibility(const QString& Text)
{
    TMenuVisibility v;
    // Starts with every item shown, so items past the stored list stay visible.
    v.fill(true);
    const QStringList entries = SplitCommaText(Text);
    // Stops at the shorter of the entry list and the menu, so extra entries never index past the
    // array.
    for (int i = 0; i < std::min<int>(int(entries.size()), PopupItemCount); ++i) {
        bool ok = false;
        const int n = entries[i].trimmed().toInt(&ok);
        // For example, "1,0,abc" shows item 0, hides item 1, and shows item 2 because "abc" does
        // not parse.
        v[size_t(i)] = !ok || n != 0;
    }
    return v;
}

TProfilerPane::TProfilerPane(TPrfPlot& Plot, TPrfCols& Colours, TProfilerPaneView& View, const TConsoleParts& Parts)
    : plot(Plot), colours(Colours), view(View), parts(Parts), prfClient(std::make_unique<TConProfiler>()),
      prfClient2(std::make_unique<TConProfiler>())
{
    vuskPanel.OnShow = [this](bool Show) { view.ShowVuskPanel(Show); };
    KeepColourScheme(colours, this, view);
    // Every item stays offered until loadSettings reads the stored list.
    LinkVisible.fill(true);
    prfClient->setObjectName(QStringLiteral("PrfClient"));
    prfClient2->setObjectName(QStringLiteral("PrfClient2"));
    // Both pairs get the same pane attachment and the same handlers.
    for (TConProfiler* c : {prfClient.get(), prfClient2.get()}) {
        AttachToPane(*c, view, parts);
        wire(*c);
    }
    // Knob turns go through VuskKnob, which shows the panel and feeds the active pair; keys go
    // straight to the view.
    AttachVusk(vusk, parts, [this](uint8_t K, int C) { VuskKnob(K, C); }, [this](uint8_t K) { view.PaneKeyPressed(K); });
    // The picture reports a moved head by index, and plotHeadPos turns that into a node position
    // for the view.
    plot.OnHeadPos = [this](TBasicPrfPlot*, int Head) { plotHeadPos(TPlotHeads(Head)); };
}

TProfilerPane::~TProfilerPane()
{
    // Cleared first so the picture keeps no callback into this pane once the pane is gone.
    plot.OnHeadPos = nullptr;
    // Both pairs are deactivated before the unique_ptrs destroy them.
    prfClient->SetActive(false);
    prfClient2->SetActive(false);
}

TConGlobals& TProfilerPane::Globals() const
{
    // Uses parts.Globals when it is given, and otherwise the current global set.
    return parts.Globals ? *parts.Globals : TConGlobals::Current();
}

bool TProfilerPane::ServiceMode() const
{
    return Globals().ServiceMode();
}

// One set of handlers serves both pairs; the slave of each takes its master's at activation,
// so a head is told apart by its node.
void TProfilerPane::wire(TConProfiler& c)
{
    // Every profile line from either pair, master or slave, goes to the picture unfiltered.
    c.OnPrfData = [this](TConHead*, TNodes, const TConMsgView& Msg) { plot.AddProfile(Msg); };
    // Whichever head reports new parameters, the range scale is read from the primary pair and
    // multiplied by 100.
    c.OnParams = [this](TConHead*, TNodes) { plot.SetRangeScale(prfClient->RangeScale() * 100); };
    c.OnUnitChange = [this](TConHead*, TNodes) { unitChanged(); };
    c.OnMaster = [this](TConHead* Sender, TNodes nd) { master(Sender, nd); };
    c.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec& Alive) { alive(nd, Alive); };
    c.OnBBUser = [this](TConHead* Sender, TNodes nd, const TUserCfg&) {
        view.PaneMessage(QStringLiteral("BBUser From Head %1").arg(nd));
        view.ShowTilt(prfClient->HasTilt);
        const bool can = Sender && Sender->CanSend();
        // The frequency toggle is enabled only when the sender can send and is not
        // single-frequency. A null sender disables both.
        view.EnableHeadControls(can, can && !(Sender && Sender->SingleFrequency));
    };
    c.OnVersion = [this](TConHead*, TNodes nd, const TVersionInfo&) {
        view.PaneMessage(QStringLiteral("Version From Head %1").arg(nd));
    };
    c.OnTimeout = [this](TConHead*, TNodes nd) {
        // The secondary pair's timeouts are not reported.
        const TConSlaveProfiler* s = prfClient->Slave();
        // A timeout from a secondary pair's node is dropped, and only the primary master and its
        // slave are reported.
        if (nd == prfClient->Node() || (s && nd == s->Node()))
            view.PaneMessage(QStringLiteral("Timeout %1").arg(nd));
    };
    c.OnMotorErr = [this](TConHead*, TNodes nd) { view.PaneMessage(QStringLiteral("Centre Err %1").arg(nd)); };
    c.OnPingSyncErr = [this](TConHead*, TNodes nd) { view.PaneMessage(QStringLiteral("Ping Sync Err %1").arg(nd)); };
    c.OnSyncErr = [this](TConHead*, TNodes nd) { view.PaneMessage(QStringLiteral("Scan Sync Err %1").arg(nd)); };
    c.OnHeadEnable = [this](TConHead*, TNodes nd) { headEnable(nd); };
}

// --- creation and settings ---------------------------------------------------------------------

void TProfilerPane::Start()
{
    TConProfiler& p = *prfClient;
    TConProfiler& s = *prfClient2;
    // The primary key comes from the view. The secondary key comes only from a non-empty "Head2"
    // entry, so without a store or that entry the secondary pair stays unkeyed.
    p.Key = view.PaneHeadKey();
    if (hasStore()) {
        const QString head2 = view.PaneSettings()->ReadString(view.PaneKey(), QStringLiteral("Head2"), QString());
        if (!head2.isEmpty())
            s.Key = QStringLiteral("Heads\\") + head2;
    }
    // Runs before activation so both pairs already have their popup parent and app settings.
    loadSettings();

    p.SetActive(true);
    // The Primary/Secondary captions are set only when a secondary key exists.
    if (!s.Key.isEmpty()) {
        s.SetActive(true);
        p.SetPopupCaption(TConProfiler::ppSetup, QStringLiteral("Setup Primary"));
        p.SetPopupCaption(TConProfiler::ppConfig, QStringLiteral("Config Primary"));
        s.SetPopupCaption(TConProfiler::ppSetup, QStringLiteral("Setup Secondary"));
        s.SetPopupCaption(TConProfiler::ppConfig, QStringLiteral("Config Secondary"));
    }
    // Follows whether the secondary pair actually became active, not merely whether it had a key.
    secondaryOn = s.Active();
    view.ShowSecondaryPair(secondaryOn);
    if (secondaryOn) {
        // The button is clicked once: the primary pair becomes the active one.
        primaryActive = false;
        // SwitchPair also moves the Setup, Config, Agc and Roll Correction popups from the
        // secondary pair to the primary and updates the pair button.
        SwitchPair();
    } else {
        primaryActive = true;
        view.ShowActivePair(true, p);
    }
    plot.SecondaryPair = secondaryOn;

    vusk.SetActive(true);
    // A slot without a slave gets node 0, which HeadOf treats as no head.
    plot.SetHeadNode(phPriMaster, p.Node());
    plot.SetHeadNode(phPriSlave, p.Slave() ? p.Slave()->Node() : 0);
    plot.SetHeadNode(phSecMaster, s.Node());
    plot.SetHeadNode(phSecSlave, s.Slave() ? s.Slave()->Node() : 0);
    plot.SetRangeScale(p.RangeScale() * 100);
    started = true;
    // Run once here so the range format and head controls reflect the primary pair before any head
    // event arrives.
    unitChanged();
    master(&p, p.Node());
}

void TProfilerPane::loadSettings()
{
    // Set before the store check, so they are in place even when there is no store.
    prfClient->PopupParent = PopupParent;
    prfClient2->PopupParent = PopupParent;
    plot.PopupParent = PopupParent;
    if (!hasStore())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    const QString key = view.PaneKey();
    ShowHints = reg.ReadBool(key, QStringLiteral("ShowHints"), true);
    LinkVisible = ParseMenuVisibility(reg.ReadString(key, QStringLiteral("PopupMenuVisibility"), QString()));
    // In service mode the item is always offered, and its flag is left as it is stored.
    AppSetupFormEnable = ServiceMode() || reg.ReadBool(key, QStringLiteral("AppSetupFormEnable"), true);
    AppSetupFormPosn = reg.ReadPoint(key, QStringLiteral("AppSetupFormPosn"), QPoint());
    plot.LoadSettings(&reg, key);
    // Both pairs load their app settings from the same pane key.
    prfClient->LoadAppSettings(&reg, key);
    prfClient2->LoadAppSettings(&reg, key);
}

void TProfilerPane::AfterFirstPaint()
{
    if (!hasStore())
        return;
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    plot.RestorePopups(reg, key);
    prfClient->RestorePopups(reg, key);
    // Reopens App Setup only if it was stored visible, both callbacks exist and it is not already
    // open, so the toggle opens rather than closes it.
    if (reg->ReadBool(key, QStringLiteral("AppSetupFormVisible"), false) && OnToggleAppSetup && AppSetupVisible
        && !AppSetupVisible())
        OnToggleAppSetup();
}

void TProfilerPane::SaveSettings()
{
    const auto [reg, key] = PaneSaveStore(view);
    // With no store to write to, nothing is saved.
    if (!reg)
        return;
    SaveAppSetupForm(*this, *reg, key, !ServiceMode());
    plot.SaveSettings(reg, key);
    // Pane-level app settings come from the primary pair only, while each pair saves its own head
    // settings through SaveToRegistry.
    prfClient->SaveAppSettings(reg, key);
    prfClient->SaveToRegistry();
    prfClient2->SaveToRegistry();
}

void TProfilerPane::Activated()
{
    vusk.TakeControl();
}

// --- head events -------------------------------------------------------------------------------

void TProfilerPane::master(TConHead* Sender, TNodes nd)
{
    // Counts only a master reporting its own node; an event naming another node is ignored.
    if (!Sender || nd != Sender->Node())
        return;
    const bool can = Sender->CanSend();
    // Shows the primary's pause flag, which TogglePause copies to every head.
    view.ShowMaster(can, prfClient->Paused);
    view.EnableHeadControls(can, can && !ActiveClient().SingleFrequency);
}

void TProfilerPane::alive(TNodes nd, const TAliveRec& Alive)
{
    const int position = Alive.Bearing();
    // The message appears only when WillSend() returns 0.
    if (Alive.WillSend() == 0)
        view.PaneMessage(QStringLiteral("Alive From Head %1 [%2]").arg(nd).arg(position));
    TPlotHeads head;
    // The mark is mirrored, so 90 degrees of steps shows as 270. A node with no picture head gets
    // no mark.
    if (HeadOf(nd, head))
        view.SetBearMark(head, 360 - StepsToDeg(position));
}

void TProfilerPane::headEnable(TNodes nd)
{
    // Heads before phSecMaster belong to the primary pair and the rest to the secondary; an
    // inactive pair's heads are skipped.
    for (int h = 0; h < PlotHeadCount; ++h) {
        const auto head = TPlotHeads(h);
        TConProfiler& c = h < phSecMaster ? *prfClient : *prfClient2;
        if (!c.Active())
            continue;
        const bool isMaster = h == phPriMaster || h == phSecMaster;
        const TNodes node = isMaster ? c.Node() : (c.Slave() ? c.Slave()->Node() : TNodes(0));
        // Node 0 marks an absent slave, so it never matches.
        if (node == 0 || node != nd)
            continue;
        const bool enabled = isMaster ? c.GetMasterEnable() : c.GetSlaveEnable();
        view.ShowHeadEnabled(head, enabled);
        plot.SetHeadVisible(h, enabled);
        // Only the first head on that node is updated.
        return;
    }
}

void TProfilerPane::unitChanged()
{
    // Only the low two bits pick the unit, keeping the index within 0..3.
    const uint8_t u = prfClient->Units() & 3;
    view.SetRangeFormat(QStringLiteral("%d") + QLatin1String(TConBasicSonar::UnitNames[u]));
    plot.SetUnits(u);
}

// --- node positions ----------------------------------------------------------------------------

bool TProfilerPane::HeadOf(TNodes nd, TPlotHeads& Head) const
{
    if (nd == 0)
        return false;
    // A negative result means the picture has no head on that node.
    const int h = plot.FindHead(nd);
    if (h < 0)
        return false;
    Head = TPlotHeads(h);
    return true;
}

bool TProfilerPane::GetNodePos(TAppCmdNodePos& Pos) const
{
    TPlotHeads head;
    if (!HeadOf(Pos.Node, head))
        return false;
    const TPrfHeadPos p = plot.GetHeadPos(head);
    Pos.Value1 = p.X;
    Pos.Value2 = p.Y;
    Pos.Value3 = float(p.Rotation);
    Pos.Value4 = p.TimeCoor;
    return true;
}

bool TProfilerPane::SetNodePos(const TAppCmdNodePos& Pos)
{
    TPlotHeads head;
    if (!HeadOf(Pos.Node, head))
        return false;
    // Taken as given: the picture's pixel conversion saturates.
    plot.SetHeadPos(head, TPrfHeadPos{Pos.Value1, Pos.Value2, double(Pos.Value3), Pos.Value4});
    return true;
}

void TProfilerPane::plotHeadPos(TPlotHeads Head)
{
    TAppCmdNodePos pos;
    pos.Node = plot.GetHeadNode(Head);
    // Nothing is reported when the moved head's node is unknown to the picture or is 0.
    if (GetNodePos(pos))
        view.PaneNodePos(pos);
}

// --- keys, knobs, holds ------------------------------------------------------------------------

void TProfilerPane::VuskKey(uint8_t Key)
{
    // Any key shows the panel, even one with no action below.
    ShowVuskPanel();
    const QPoint c = plot.PlotCentre();
    // Keys 0 to 3 nudge the centre by one unit left, up, right and down, and key 4 recentres at
    // 0,0. Key 6 flips the frequency if the view allows it, key 7 steps the resolution and key 8
    // toggles zoom.
    switch (Key) {
    case 0:
        plot.SetPlotCentre(c + QPoint(-1, 0));
        break;
    case 1:
        plot.SetPlotCentre(c + QPoint(0, -1));
        break;
    case 2:
        plot.SetPlotCentre(c + QPoint(1, 0));
        break;
    case 3:
        plot.SetPlotCentre(c + QPoint(0, 1));
        break;
    case 4:
        plot.SetPlotCentre(QPoint(0, 0));
        break;
    case 6:
        if (view.FrequencyEnabled())
            ActiveClient().Frequency()->SetValue(!ActiveClient().Frequency()->GetValue());
        break;
    case 7: {
        TIntProp* r = ActiveClient().Resolution();
        // Cycles 0, 1, 2, 3 and back to 0. For example, 1 becomes 2 and 3 becomes 0, and any value
        // above 3 also returns to 0.
        r->SetValue(r->GetValue() >= 3 ? 0 : r->GetValue() + 1);
        break;
    }
    case 8:
        // Goes through ItemClick, so the key acts exactly like the Zoom menu item.
        ItemClick(pmZoom);
        break;
    default:
        break;
    }
}

void TProfilerPane::VuskKnob(uint8_t Knob, int Change)
{
    ShowVuskPanel();
    ActiveClient().KnobChange(Knob, Change);
}

void TProfilerPane::ShowVuskPanel()
{
    if (!vuskPanel.Shown())   // a key while shown keeps the hold as it runs
        vuskPanel.Show();
}

void TProfilerPane::Tick(bool Over, bool InPanel)
{
    vuskPanel.Tick(Over, InPanel);
}

// --- pairs -------------------------------------------------------------------------------------

void TProfilerPane::SwitchPair()
{
    // Without an active secondary pair, the button does nothing.
    if (!secondaryOn)
        return;
    primaryActive = !primaryActive;
    TConProfiler& now = primaryActive ? *prfClient : *prfClient2;
    TConProfiler& old = primaryActive ? *prfClient2 : *prfClient;
    // Each moved popup takes the old pair's position and visibility, and the old pair's copy
    // closes. For example, an Agc popup open on the primary reopens at the same spot on the
    // secondary.
    for (TConProfiler::TProfilerPopup which : ProfilerPaneMovedPopups) {
        now.SetPopupPosn(which, old.PopupSlot(which).Posn);
        now.ShowPopup(which, old.PopupVisible(which));
        old.ShowPopup(which, false);
    }
    view.ShowActivePair(primaryActive, now);
}

void TProfilerPane::TogglePause()
{
    // The new state is the primary master's flag inverted, and it is written to all four heads
    // whatever each held.
    const bool paused = !prfClient->Paused;
    for (TConHead* h : std::initializer_list<TConHead*>{prfClient.get(), prfClient->Slave(), prfClient2.get(),
                                                         prfClient2->Slave()})
        if (h)
            h->Paused = paused;
    view.ShowMaster(prfClient->CanSend(), paused);
}

bool TProfilerPane::Paused() const
{
    return prfClient->Paused;
}

// --- popup menu --------------------------------------------------------------------------------

bool TProfilerPane::FormEnabled(const QString& Flag) const
{
    if (Flag == QLatin1String("ZoomEnable"))
        return plot.ZoomEnable;
    const int head = profilerPaneHeadPopup(Flag);
    // Pair flags are read from the primary pair's slot, whichever pair is active.
    if (head >= 0)
        return prfClient->PopupSlot(TConProfiler::TProfilerPopup(head)).Enable;
    const int pic = profilerPanePlotPopup(Flag);
    // An unknown flag reads as false.
    return pic >= 0 && plot.PopupSlot(TPrfPlot::TPrfPopup(pic)).Enable;
}

void TProfilerPane::SetFormEnabled(const QString& Flag, bool Value)
{
    if (Flag == QLatin1String("ZoomEnable")) {
        plot.ZoomEnable = Value;
        return;
    }
    const int head = profilerPaneHeadPopup(Flag);
    if (head >= 0) {
        // Only the primary pair's slot is written.
        prfClient->PopupSlot(TConProfiler::TProfilerPopup(head)).Enable = Value;
        return;
    }
    const int pic = profilerPanePlotPopup(Flag);
    // An unknown flag is ignored.
    if (pic >= 0)
        plot.PopupEnable(TPrfPlot::TPrfPopup(pic)) = Value;
}

bool TProfilerPane::ItemShown(TPopupItem Item) const
{
    // The stored visibility list overrides everything: a hidden item stays hidden whatever its
    // flag says.
    if (!LinkVisible[Item])
        return false;
    // App Setup uses the pane's own flag, which loadSettings forces true in service mode.
    if (Item == pmAppSetup)
        return AppSetupFormEnable;
    const QString flag = QLatin1String(ProfilerPaneItemFlags[Item]);
    // The pair's items follow the active pair's flags.
    const int head = profilerPaneHeadPopup(flag);
    // Unlike FormEnabled, pair items here follow whichever pair is active.
    if (head >= 0)
        return (primaryActive ? *prfClient : *prfClient2).PopupSlot(TConProfiler::TProfilerPopup(head)).Enable;
    return FormEnabled(flag);
}

bool TProfilerPane::ItemDown(TPopupItem Item) const
{
    if (Item == pmAppSetup)
        return AppSetupVisible && AppSetupVisible();
    // For Zoom, the item reports whether the zoom view is visible, not its enable flag.
    if (Item == pmZoom)
        return plot.ZoomVisible();
    const QString flag = QLatin1String(ProfilerPaneItemFlags[Item]);
    const int head = profilerPaneHeadPopup(flag);
    if (head >= 0)
        return (primaryActive ? *prfClient : *prfClient2).PopupVisible(TConProfiler::TProfilerPopup(head));
    const int pic = profilerPanePlotPopup(flag);
    return pic >= 0 && plot.PopupVisible(TPrfPlot::TPrfPopup(pic));
}

void TProfilerPane::ItemClick(TPopupItem Item)
{
    if (Item == pmAppSetup) {
        if (OnToggleAppSetup)
            OnToggleAppSetup();
        return;
    }
    if (Item == pmZoom) {
        plot.SetZoomVisible(!plot.ZoomVisible());
        return;
    }
    const QString flag = QLatin1String(ProfilerPaneItemFlags[Item]);
    const int head = profilerPaneHeadPopup(flag);
    if (head >= 0) {
        // Pair popups toggle on the active pair only.
        ActiveClient().TogglePopup(TConProfiler::TProfilerPopup(head));
        return;
    }
    const int pic = profilerPanePlotPopup(flag);
    if (pic >= 0)
        plot.TogglePopup(TPrfPlot::TPrfPopup(pic));
}

void TProfilerPane::SelectScheme(int Index)
{
    colours.SelectScheme(Index);
}
