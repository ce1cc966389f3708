/*
 * Drives a navigation pane. It keeps a local copy of every text, grid cell, visible part and
 * enabled control it shows, and pushes each change to the view. It owns a TConQuorNav node and a
 * responder, and turns the node's callbacks into fix, ping and status displays. It loads the
 * current job from the settings store and passes the job's geodetic, platform and VOS settings to
 * the calculation processor and the chart. Between Start and Stop it follows GPS, compass, depth,
 * altitude, VOS and service-mode notifications, and four timers handle lost replies, no-reply
 * blinking, job-setup polling and heading/attitude freshness. The call order is: construct (wires
 * the node), Start (settings, job, subscriptions, Activate), AfterFirstPaint (releases display
 * switching), then Stop (saves settings and unsubscribes).
 */
#include "positioning/quor_nav/quor_nav_pane.h"

#include "core/con_exchange.h"
#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/link_hooks.h"
#include "positioning/calc/nav_grid_ops.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/files/chart_registry.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/nav_panels.h"
#include "positioning/quor_nav/nav_texts.h"
#include "positioning/quor_nav/quor_nav_display.h"
#include "sensors/con_globals.h"
#include "shell/pane_logic_kit.h"
#include "sonar/con_responder.h"
#include "sonar/son_plot_settings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace QuorNavPane;
using QuorNavStatus::TStatusOut;

namespace {

// Formats through the C locale, so the decimal separator is always '.' whatever the system locale,
// in fixed notation with Decimals digits; for example 12.3456 with 3 decimals gives "12.346".
QString quorNavFixed(double V, int Decimals)
{
    return QLocale::c().toString(V, 'f', Decimals);
}

} // namespace

// Builds and owns the node and the responder. The calculation processor's ownership moves into the
// node, and calc keeps a non-owning pointer to it for the rest of the pane's code.
TQuorNavPane::TQuorNavPane(TQuorNavPaneView& View, TQuorNavDisplay& Display, const TConsoleParts& Parts,
                           const TQuorNavPaneOptions& Options)
    : view(View), display(Display), options(Options), parts(Parts), node(std::make_unique<TConQuorNav>()),
      responder(std::make_unique<TConResponder>())
{
    // Globals(), Environment() and Navigation() fall back on this object when the console parts
    // bring none of their own.
    if (!parts.Globals)
        ownGlobals = std::make_unique<TConGlobals>();   // a console of the pane's own
    parts_[ptPPI] = !options.WorldDisplay;   // the PPI shows until the display mode applies
    Settings.WorldWindow = options.WorldDisplay;

    TConQuorNav& n = *node;
    n.setObjectName(QStringLiteral("ConQuorNav1"));
    // These are the starting node settings; Start later overrides the bandwidth and the LSQ filter
    // from the stored Settings.
    n.SetNavMode(nm_SBL);
    n.AutoGetData = false;
    n.SetkHz4BandWidth(false);
    AttachToPane(n, view, parts);
    auto c = std::make_unique<TQUORNAVCalcProcessor>();
    calc = c.get();
    n.SetQuorNavCalcProc(std::move(c));

    responder->setObjectName(QStringLiteral("ConResponder1"));
    // Start replaces this node number with the stored SonarResponderNode, clamped to 0..255.
    responder->Node = 2;
    responder->Connection = parts.Connection;

    // lostTimer fires once per missing reply; its interval is set from the ping interval by
    // NodeParams or NavPingID. noReplyTimer repeats and drives the snail blinking.
    lostTimer.setSingleShot(true);
    noReplyTimer.setInterval(NoPingReplyMs);
    setupTimer.setInterval(SetupPollMs);
    connect(&lostTimer, &QTimer::timeout, this, [this] { LostReplyTick(); });
    connect(&noReplyTimer, &QTimer::timeout, this, [this] { NoPingReplyTick(); });
    connect(&setupTimer, &QTimer::timeout, this, [this] { SetupTick(); });
    // The heading/attitude freshness check runs on the shared timer list rather than on a QTimer
    // of its own.
    hdgAttTimer = new TTimerClient(this, [this](QObject*) { FreshnessTick(); });
    hdgAttTimer->SetTimerList(parts.Timers);
    hdgAttTimer->SetEnabled(true);

    // Wired last, because the callbacks use calc, the responder and the timers set up above.
    wireNode();
}

TQuorNavPane::~TQuorNavPane()
{
    // Stop saves settings and unsubscribes while the node still exists. The callbacks are then
    // cleared, so events the node raises while it is being destroyed no longer reach this pane.
    Stop();
    if (hdgAttTimer)
        hdgAttTimer->SetEnabled(false);
    TConQuorNav& n = *node;
    n.OnAlive = nullptr;
    n.OnTimeout = nullptr;
    n.OnParams = nullptr;
    n.OnMaster = nullptr;
    n.OnNavFix = nullptr;
    n.OnNavPingID = nullptr;
    n.OnRawHsData = nullptr;
}

TConGlobals& TQuorNavPane::Globals() const
{
    return parts.Globals ? *parts.Globals : *ownGlobals;
}

// Binding Globals() here requires TConGlobals to be a TEnvironmentValues; the same holds for
// TNavigationValues in Navigation().
TEnvironmentValues& TQuorNavPane::Environment() const
{
    return parts.Environment ? *parts.Environment : Globals();
}

TNavigationValues& TQuorNavPane::Navigation() const
{
    return parts.Navigation ? *parts.Navigation : Globals();
}

// Replaying is true when either the view or the connection reports replay. It blocks settings
// writes and the freshness and blink timers, and it changes how fixes are computed.
bool TQuorNavPane::Replaying() const
{
    return view.PaneReplaying() || (parts.Connection && parts.Connection->IsReplaying());
}

bool TQuorNavPane::ServiceMode() const
{
    return Globals().ServiceMode();
}

void TQuorNavPane::wireNode()
{
    TConQuorNav& n = *node;
    n.OnAlive = [this](TConHead*, TNodes, const TAliveRec& A) { NodeAlive(A.Flags()); };
    n.OnTimeout = [this](TConHead*, TNodes) { NodeTimeout(); };
    n.OnParams = [this](TConHead*, TNodes) { NodeParams(); };
    // OnMaster fires for any node on the connection; only this pane's own node updates the master
    // display.
    n.OnMaster = [this](TConHead*, TNodes nd) {
        if (nd == node->Node())
            NodeMaster();
    };
    n.OnNavFix = [this](TConQuorNav*, const TConMsgView& M, const TQuorNavFix& F) { NavData(M, F); };
    n.OnNavPingID = [this](TConQuorNav*, int ID) { NavPingID(ID); };
    n.OnRawHsData = [this](TConQuorNav*, const TQuorNavRawBlock& H, const uint8_t* D) { RawHsData(H, D); };
}

// --- shown state ---------------------------------------------------------------------------------

void TQuorNavPane::show(TText Which, const QString& Text)
{
    // Kept in texts so that code can read back what is shown; NavData appends to the current
    // txRawHsData text.
    texts[Which] = Text;
    view.ShowText(Which, Text);
}

void TQuorNavPane::cell(TGrid Grid, int Col, int Row, const QString& Text)
{
    // Out-of-range cells are ignored. The storage is flat, indexed
    // (Grid*GridRows+Row)*GridCols+Col; if GridCols were 3 and GridRows 4, grid 1, row 2, column 1
    // would be (1*4+2)*3+1 = 19.
    if (Col < 0 || Col >= GridCols || Row < 0 || Row >= GridRows)
        return;
    cells[size_t((Grid * GridRows + Row) * GridCols + Col)] = Text;
    view.ShowCell(Grid, Col, Row, Text);
}

QString TQuorNavPane::Cell(TGrid Grid, int Col, int Row) const
{
    // Returns an empty string outside the grid. updateTrackedPosType uses this to read back the
    // ship-position heading cell.
    if (Col < 0 || Col >= GridCols || Row < 0 || Row >= GridRows)
        return {};
    return cells[size_t((Grid * GridRows + Row) * GridCols + Col)];
}

void TQuorNavPane::part(TPart Which, bool Show)
{
    // parts_ is read back by ItemShown, PPICursor and FreshnessTick, so every visibility change
    // must go through here.
    parts_[Which] = Show;
    view.ShowPart(Which, Show);
}

void TQuorNavPane::enable(TControl Which, bool Enable)
{
    // controls is read back by northUp and updateTrackedPosType.
    controls[Which] = Enable;
    view.EnableControl(Which, Enable);
}

void TQuorNavPane::beep(unsigned Hz, unsigned Ms)
{
    LinkBeep(Hz, Ms);
}

// --- life ------------------------------------------------------------------------------------------

void TQuorNavPane::Start()
{
    // A second Start is a no-op; Stop clears started again.
    if (started)
        return;
    // loading stays true until AfterFirstPaint, so the display-mode switches made during loading
    // are deferred.
    loading = true;
    chartShown = false;
    vos = Environment().VOS();
    // vosGuard makes VOSEdited ignore the echo that ShowVOS may raise from the view's edit box.
    vosGuard = true;
    view.ShowVOS(vos);
    vosGuard = false;
    applyVOS();

    TConQuorNav& n = *node;
    n.Key = view.PaneHeadKey();
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    // Without a settings store or a pane key, Settings keep their defaults and the display loads
    // nothing.
    if (reg && !key.isEmpty()) {
        Settings.Load(*reg, key, Replaying());
        display.LoadSettings(reg, key);
    }
    view.ShowTrackedPosType(Settings.TrackedPosType);
    n.SetkHz4BandWidth(Settings.Khz4BW);
    n.LSQFilter = Settings.LSQFilterOn;
    // For example, a stored 300 becomes 255 and -1 becomes 0; node 0 means no responder is
    // present.
    responder->Node = TNodes(std::clamp(Settings.SonarResponderNode, 0, 255));
    n.ResponderPresent = responder->Node != 0;
    part(ptVOS, Settings.ShowVOS);
    part(ptRawData, Settings.ShowRawDataPlot);
    enable(ctNewFeatureDescr, Settings.PlotNewFeatures);
    part(ptChartStrip, Settings.ShowChartControl);
    // A world display reads its chart flag from the world settings, other displays from
    // ShowChartDisplay.
    displayChart = options.WorldDisplay ? Settings.World.ChartShowChart : Settings.ShowChartDisplay;
    view.ShowDisplayChart(displayChart);
    ServiceModeChanged();
    if (Hooks.LoadMarkers)
        Hooks.LoadMarkers();
    UpdatePanelColours();
    // The job loads before subscribing, so the first GPS and compass notifications already see the
    // job's datum and corrections.
    if (options.StartsJobAndNode)
        LoadJob();

    // Subscriptions come before started is set. Activate runs last, once the snail and the
    // calculation are configured.
    subscribe();
    started = true;
    if (options.StartsJobAndNode)
        Activate();
}

void TQuorNavPane::Activate()
{
    // The attitude sensor is the test panel's: one node on its key, so its data requests go once.
    TConQuorNav& n = *node;
    n.SetActive(true);
    // The snail is sized to the display's current number of snail points; during replay both
    // snails are switched on.
    setupSnail(display.SnailPoints());
    if (Replaying())
        display.SetSnailsOn(true, true);
    view.ShowMaster(n.CanSend(), n.Paused);
    updateNavStatus();
}

void TQuorNavPane::AfterFirstPaint()
{
    // Display switching was held while loading; the recorded mode applies now, with a settings
    // store or without one.
    loading = false;
    if (TRegistryCtrl* reg = view.PaneSettings(); reg && !view.PaneKey().isEmpty())
        display.RestorePopups(reg, view.PaneKey());
    // Runs even without a settings store, so the display mode always applies once painting has
    // happened.
    UpdateDisplayMode();
}

void TQuorNavPane::Stop()
{
    if (!started)
        return;
    started = false;
    // Timers stop first, so no tick runs against a node that is rebooting or inactive.
    lostTimer.stop();
    noReplyTimer.stop();
    setupTimer.stop();
    node->Reboot();
    if (Hooks.CloseDebugFile)
        Hooks.CloseDebugFile();
    node->SetActive(false);
    // Settings are saved before unsubscribing and before the snail markers are cleared, while the
    // job and display state are still whole.
    SaveSettings();
    unsubscribe();
    if (TMarkerManager* m = display.SnailMarkers())
        snail.Clear(*m);
}

void TQuorNavPane::SaveSettings()
{
    TRegistryCtrl* reg = view.PaneSettings();
    const QString key = view.PaneKey();
    // Nothing is written during replay, so a replayed session leaves the stored settings as they
    // are.
    if (!reg || key.isEmpty() || Replaying())
        return;
    node->SaveSettings();
    const bool appSetupVisible = Hooks.AppSetupVisible && Hooks.AppSetupVisible();
    Settings.Save(*reg, key, ServiceMode(), appSetupVisible);
    // LoadJob reads these two NavV4 values back to pick the job.
    reg->WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), job.JobPath);
    reg->WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), job.JobName);
    if (Hooks.StoreFeatureSelection)
        Hooks.StoreFeatureSelection();
    display.SaveSettings(reg, key);
    reg->WriteInteger(key, QStringLiteral("SonarResponderNode"), Settings.SonarResponderNode);
}

void TQuorNavPane::subscribe()
{
    TNavigationValues& nav = Navigation();
    TEnvironmentValues& env = Environment();
    // GPS position and GPS staleness both land in GPSChanged. Each handler is registered under
    // this pane, which is the key unsubscribe removes them by.
    nav.GPSNotify.Add(this, [this](QObject*) { GPSChanged(); });
    nav.GPSStaleNotify.Add(this, [this](QObject*) { GPSChanged(); });
    nav.ShipCompassNotify.Add(this, [this](QObject*) { ShipCompassChanged(); });
    nav.SubCompassNotify.Add(this, [this](QObject*) { SubCompassChanged(); });
    env.DepthNotify.Add(this, [this](QObject*) { DepthChanged(); });
    env.AltitudeNotify.Add(this, [this](QObject*) { AltitudeChanged(); });
    env.VOSNotify.Add(this, [this](QObject*) { GlobalVOSChanged(); });
    Globals().ServiceModeNotify.Add(this, [this](QObject*) { ServiceModeChanged(); });
}

void TQuorNavPane::unsubscribe()
{
    TNavigationValues& nav = Navigation();
    TEnvironmentValues& env = Environment();
    nav.GPSNotify.Remove(this);
    nav.GPSStaleNotify.Remove(this);
    nav.ShipCompassNotify.Remove(this);
    nav.SubCompassNotify.Remove(this);
    env.DepthNotify.Remove(this);
    env.AltitudeNotify.Remove(this);
    env.VOSNotify.Remove(this);
    Globals().ServiceModeNotify.Remove(this);
}

// --- operator --------------------------------------------------------------------------------------

void TQuorNavPane::ToggleMaster()
{
    TConQuorNav& n = *node;
    // Pausing only flips the node's Paused flag; setReferenceFix treats a paused node as having no
    // valid fix.
    n.Paused = !n.Paused;
    view.ShowMaster(n.CanSend(), n.Paused);
}

void TQuorNavPane::NodeMaster()
{
    const bool can = node->CanSend();
    view.ShowMaster(can, node->Paused);
    // The spin panels can be used only while the node is able to send.
    enable(ctSpinPanels, can);
}

void TQuorNavPane::SetDisplayChart(bool Checked)
{
    displayChart = Checked;
    // The setting is recorded even while loading, so SaveSettings keeps the operator's choice.
    Settings.ShowChartDisplay = Checked;
    // A world shows its chart whatever the box says; only a job load decides ChartShown there.
    if (loading || options.WorldDisplay)
        return;
    chartShown = Checked;
    UpdateDisplayMode();
}

void TQuorNavPane::UpdateDisplayMode()
{
    // During loading nothing switches; AfterFirstPaint calls this again.
    if (loading)
        return;
    if (!options.WorldDisplay)
        chartShown = displayChart;
    // In world mode the chart part is always shown, and features follow only the marker images, as
    // there is no PPI reference to wait for.
    if (options.WorldDisplay) {
        part(ptChart, true);
        if (chartShown)
            part(ptFeatures, Hooks.MarkerImagesLoaded && Hooks.MarkerImagesLoaded());
        return;
    }
    // Outside world mode the PPI and the chart replace each other, and the feature group and panel
    // colours follow the chart state.
    part(ptPPI, !chartShown);
    part(ptChart, chartShown);
    updateFeatureGroup();
    part(ptChartControlItem, chartShown);
    UpdatePanelColours();
}

void TQuorNavPane::updateFeatureGroup()
{
    if (options.WorldDisplay)
        return;   // no PPI reference: the display mode decides
    const bool images = Hooks.MarkerImagesLoaded && Hooks.MarkerImagesLoaded();
    if (chartShown) {
        part(ptFeatures, images);
        return;
    }
    // On the PPI, features need loaded marker images, a valid reference position and a valid
    // heading. Any change to either validity therefore has to call this again, as GPSChanged and
    // ShipCompassChanged do.
    part(ptFeatures, images && display.ReferenceValid() && display.HeadingValid());
    part(ptPPIPos, false);
    // Leaving chart mode also hides the PPI position readout and turns the display's automatic
    // rubber band back on.
    display.SetAutoRubberBand(true);
}

void TQuorNavPane::UpdatePanelColours()
{
    // The chart group keeps the window's own face colours.
    const QuorNavPanels::TPanelColours c = QuorNavPanels::PanelColours(
        chartShown, qRgb(240, 240, 240), qRgb(0, 0, 0), display.PaletteColour(5), display.PaletteColour(4));
    // The colours are kept in panelBg and panelText, as well as being sent to the view.
    panelBg = c.Background;
    panelText = c.Text;
    view.ShowPanelColours(c.Background, c.Text);
}

void TQuorNavPane::SetTrackedPosType(int Index)
{
    Settings.TrackedPosType = Index;
    // While loading, only the setting is stored; the job load applies it later through
    // updateTrackedPosType.
    if (loading)
        return;
    updateTrackedPosType();
    // If the operator picks index 1 (world) and updateTrackedPosType still leaves worldPosition
    // false, the choice is undone: the setting and the box return to 0 and the unit labels are
    // worked out again.
    if (Index == 1 && !worldPosition) {
        // World positions need a heading source: the box goes back.
        Settings.TrackedPosType = 0;
        view.ShowTrackedPosType(0);
        updateTrackedPosType();
    }
}

void TQuorNavPane::SetTrackPosStab(int Index)
{
    Settings.TrackedPosStab = Index;
    updateShipHeading();
}

bool TQuorNavPane::northUp() const
{
    // North-up needs stabilisation index 1 and an enabled stabilisation control;
    // ShipCompassChanged enables that control only while the heading is valid.
    return Settings.TrackedPosStab == 1 && controls[ctTrackPosStab];
}

void TQuorNavPane::updateShipHeading()
{
    // In north-up the display is rotated by the processor's heading; otherwise the ship heading is
    // 0.
    display.SetShipHeading(northUp() ? calc->GetHeading() : 0.0);
    if (Hooks.HeadingUpdated)
        Hooks.HeadingUpdated();
}

void TQuorNavPane::SetShowPPIShip(bool Checked)
{
    Settings.ShowPPIShip = Checked;
    // The PPI ship outline shows only when the job's platform is a ship datum (PlatformType 1) and
    // the box is ticked.
    display.SetShipOn(shipIsDatum && Checked);
}

void TQuorNavPane::SetSnails(bool On, bool Sub, bool Ship)
{
    Settings.ShowSnails = On;
    Settings.ShowSnailSub = Sub;
    Settings.ShowSnailShip = Ship;
    // The chart's navigation points change only once a chart is loaded; the settings are stored
    // either way.
    if (TChartView* c = display.Chart(); c && c->Loaded)
        c->SetShowNavPoints(On);
}

void TQuorNavPane::SetShowVOS(bool Show)
{
    Settings.ShowVOS = Show;
    part(ptVOS, Show);
}

void TQuorNavPane::VOSEdited(double Value)
{
    // Ignores the change events raised while the pane itself writes into the VOS box.
    if (vosGuard)
        return;
    vos = Value;
    applyVOS();
}

void TQuorNavPane::applyVOS()
{
    // The node always takes the current VOS. With job VOS on, a value that differs from the job's
    // is also written into the job and saved under the job key, so the job keeps the edited value.
    node->SetVOS(vos);
    if (!jobVOS)
        return;
    node->SetVOS(vos);
    if (vos != job.AcoNav.AcoUseVOS) {
        job.AcoNav.AcoUseVOS = vos;
        if (view.PaneSettings() && !job.JobKey.isEmpty())
            SaveAcoVOS(job.AcoNav, view.PaneSettings(), job.JobKey);
    }
}

void TQuorNavPane::SetJobVOS(bool Checked)
{
    // ShownVOS chooses between the job's stored VOS and the global environment VOS according to
    // Checked; the guarded view update keeps VOSEdited from reacting to it.
    jobVOS = Checked;
    enable(ctVOSEdit, Checked);
    show(txVOSCaption, QuorNavPanels::VOSCaption(Checked));
    vos = QuorNavPanels::ShownVOS(Checked, job.AcoNav.AcoUseVOS, Environment().VOS());
    vosGuard = true;
    view.ShowJobVOS(Checked);
    view.ShowVOS(vos);
    vosGuard = false;
    applyVOS();
}

void TQuorNavPane::GlobalVOSChanged()
{
    // A job VOS takes priority, so global VOS changes are ignored while it is active.
    if (jobVOS)
        return;
    vos = Environment().VOS();
    vosGuard = true;
    view.ShowVOS(vos);
    vosGuard = false;
    applyVOS();
}

void TQuorNavPane::ServiceModeChanged()
{
    const bool on = ServiceMode();
    part(ptTestBox, on);
    // Leaving service mode also turns the raw-data plot off and clears its setting, so it is not
    // restored on the next load.
    if (!on) {
        Settings.ShowRawDataPlot = false;
        part(ptRawData, false);
    }
    if (on)
        Settings.AppSetupFormEnable = true;
    if (Hooks.ServiceModeChanged)
        Hooks.ServiceModeChanged(on);
}

void TQuorNavPane::RateChanged()
{
    const QString c = QuorNavStatus::RateCaption(node->GetRate());
    // An empty caption for the node's rate leaves the previous caption in place.
    if (!c.isEmpty())
        show(txRateCaption, c);
}

void TQuorNavPane::SnailChange()
{
    setupSnail(display.SnailPoints());
}

void TQuorNavPane::OpenJobSetup()
{
    if (Hooks.StoreFeatureSelection)
        Hooks.StoreFeatureSelection();
    // If the job setup is already open, nothing happens. Otherwise it is opened and setupTimer
    // polls until it closes, and then SetupTick reloads the job.
    if (Hooks.JobSetupOpen && Hooks.JobSetupOpen())
        return;
    if (Hooks.OpenJobSetup)
        Hooks.OpenJobSetup();
    setupTimer.start();
}

void TQuorNavPane::SetupTick()
{
    // The timer keeps running while the setup is still open; the job reloads only after it has
    // closed.
    if (Hooks.JobSetupOpen && Hooks.JobSetupOpen())
        return;
    setupTimer.stop();
    LoadJob();
}

void TQuorNavPane::ToggleAppSetup()
{
    if (Hooks.ToggleAppSetup)
        Hooks.ToggleAppSetup();
}

QString TQuorNavPane::chartKey() const
{
    TRegistryCtrl* reg = view.PaneSettings();
    // Returns empty without a settings store or a loaded job. For example, RegPath "R" with JobKey
    // "NavV4\NavJobs\Survey" gives "R\NavV4\NavJobs\Survey\Charts".
    if (!reg || job.JobKey.isEmpty())
        return {};
    return reg->RegPath() + QLatin1Char('\\') + job.JobKey + QStringLiteral("\\Charts");
}

void TQuorNavPane::SetMapScaleIdx(int Index)
{
    // scaleGuard drops the echo raised when the pane itself sets the scale box. Out-of-range
    // indexes are ignored.
    if (scaleGuard || Index < 0 || Index >= int(ChartZoomScales.size()))
        return;
    // The text is the rounded zoom scale; a scale of 2500.4 shows as "2500".
    mapScaleText = QString::number(std::llround(ChartZoomScales[size_t(Index)]));
    if (TChartView* c = display.Chart())
        c->SetScale(ChartZoomScales[size_t(Index)]);
    TRegistryCtrl* reg = view.PaneSettings();
    const QString k = chartKey();
    // The index is kept per job under the chart key, except during replay; setupChart reads it
    // back.
    if (reg && !k.isEmpty() && !Replaying())
        reg->WriteInteger(k, QStringLiteral("MapScaleIdx"), Index);
}

void TQuorNavPane::ChartScrScale(double Scale, int Index)
{
    // A scale outside the zoom table is shown with index -1 and the chart's own rounded scale. A
    // table scale selects its entry under scaleGuard, so SetMapScaleIdx does not store it back.
    if (Index < 0 || Index >= int(ChartZoomScales.size())) {
        mapScaleText = QString::number(std::lround(Scale));
        view.ShowMapScale(-1, mapScaleText);
    } else {
        mapScaleText = QString::number(std::llround(ChartZoomScales[size_t(Index)]));
        scaleGuard = true;
        view.ShowMapScale(Index, mapScaleText);
        view.ShowChartZoom(Index);
        scaleGuard = false;
    }
    const TChartView* c = display.Chart();
    show(txChartCaption, QStringLiteral("Chart : \"") + (c ? c->CurrentChartName : QString()) +
                             QStringLiteral("\" Scale  1:") + mapScaleText);
}

void TQuorNavPane::ChartsChange(int Index)
{
    TChartView* c = display.Chart();
    if (!c || Index < 0 || Index >= chartNames.size())
        return;
    chartIndex = Index;
    chartZoneOf(chartNames[Index]);
    // barGuard keeps ChartCentreChange from re-centring the chart while the scroll bars are set
    // here.
    barGuard = true;
    if (c->LoadChart(chartNames[Index])) {
        c->SetScale(c->GetScale());
        job.Charts.ShowChart = c->ShowChart;
        job.Charts.ShowGrid = c->ShowGrid;
        view.ShowChartOptions(c->ShowChart, c->ShowGrid);
        const QPoint centre = c->GetCentre();
        eastBar = {c->OriginE, c->OriginE + c->ChartSizeX, centre.x()};
        // The north bar runs opposite to screen y. With Min 1000, Max 2000 and centre y 1200, the
        // bar position is 2000+1000-1200 = 1800; ChartCentreChange maps 1800 back to 1200 the same
        // way.
        northBar = {c->OriginN, c->OriginN + c->ChartSizeY, 0};
        northBar.Position = northBar.Max + northBar.Min - centre.y();
        view.ShowChartBars(eastBar, northBar);
    }
    barGuard = false;
}

void TQuorNavPane::chartZoneOf(const QString& Name)
{
    // The first chart record with a matching name gives the zone and band. Without a match,
    // ChartCursor falls back to the ship's grid zone.
    chartZoneKnown = false;
    for (const TRegChartRec& r : job.Charts.Charts)
        if (r.Name == Name) {
            chartPoint.Band = r.Origin.Band;
            chartPoint.Zone = r.Origin.Zone;
            chartZoneKnown = true;
            return;
        }
}

void TQuorNavPane::ChartCentreChange(int EastPosition, int NorthPosition)
{
    if (barGuard)
        return;
    if (TChartView* c = display.Chart())
        c->CentreOn(QPoint(EastPosition, northBar.Max + northBar.Min - NorthPosition));
}

void TQuorNavPane::ChartCursor(double E, double N)
{
    // chartPoint keeps the last cursor position, which ChartMouseDown passes on when a feature is
    // placed.
    chartPoint.Easting = E;
    chartPoint.Northing = N;
    chartPoint.Height = 0;
    if (!chartZoneKnown) {
        chartPoint.Band = calc->ShipCoord.Grid.Grid.Band;
        chartPoint.Zone = calc->ShipCoord.Grid.Grid.Zone;
    }
    // Geographic cursor mode converts the grid point through the processor, in DMS or decimal
    // form; otherwise the raw easting and northing are shown.
    if (Settings.CursorGeog) {
        TLatLonRec p;
        calc->GridToLatLon(p, chartPoint);
        show(txChCursor, QuorNavTexts::FormatLatLon(p, Settings.LL_DMS));
    } else {
        show(txChCursor, QuorNavTexts::FormatGridCursor(E, N));
    }
}

void TQuorNavPane::ChartMouseDown(Qt::MouseButton Button, QPoint At)
{
    if (Hooks.PlaceFeature)
        Hooks.PlaceFeature(Button, chartPoint, At);
}

void TQuorNavPane::PPICursor()
{
    TGridPosRec g;
    QString east, north;
    // Only updates while the PPI position readout is visible and the display can turn the cursor
    // into a grid position.
    if (parts_[ptPPIPos] && display.PPICursorGrid(g, east, north))
        show(txPPIPos, east + QStringLiteral("  ") + north);
}

void TQuorNavPane::PPIMouseDown(Qt::MouseButton Button, QPoint At)
{
    TGridPosRec g;
    QString east, north;
    const bool placed = display.PPICursorGrid(g, east, north);
    // Without a reference the PPI has no grid position: only an abandon goes through.
    if (!Hooks.PlaceFeature || (!placed && Button == Qt::LeftButton))
        return;
    // A left click reaches this point only with a valid grid position; other buttons pass even
    // without one.
    g.Height = 0;
    Hooks.PlaceFeature(Button, g, At);
}

void TQuorNavPane::SetCursorGeog(bool On)
{
    Settings.CursorGeog = On;
    if (TChartView* c = display.Chart())
        c->SetShowGeoGrid(On);
}

void TQuorNavPane::SetShowGrid(bool On)
{
    if (TChartView* c = display.Chart())
        c->SetShowGrid(On);
    job.Charts.ShowGrid = On;
}

void TQuorNavPane::SetShowChart(bool On)
{
    if (TChartView* c = display.Chart())
        c->SetShowChart(On);
    job.Charts.ShowChart = On;
}

void TQuorNavPane::SetDms(bool On)
{
    Settings.LL_DMS = On;
    // The ship position rows are formatted again in the new latitude/longitude style.
    showShipPosition();
}

// --- main popup menu --------------------------------------------------------------------------------

namespace {

TSonPlotSettings::TPlotPopup quorNavPPIPopup(TQuorNavPane::TPopupItem Item)
{
    // The marker pairs and the PPI display map to their plot popups; any other item maps to
    // ppCursor.
    switch (Item) {
    case TQuorNavPane::piMarkersAB: return TSonPlotSettings::ppMarkersAB;
    case TQuorNavPane::piMarkersCD: return TSonPlotSettings::ppMarkersCD;
    case TQuorNavPane::piMarkersEF: return TSonPlotSettings::ppMarkersEF;
    case TQuorNavPane::piMarkersGH: return TSonPlotSettings::ppMarkersGH;
    case TQuorNavPane::piPPIDisplay: return TSonPlotSettings::ppDisplay;
    default: return TSonPlotSettings::ppCursor;
    }
}

} // namespace

bool TQuorNavPane::ItemShown(TPopupItem Item) const
{
    // Chart items show only with the chart. PPI items are hidden while the chart is shown or when
    // the display has no PPI settings.
    if (Item == piChartDisplay || Item == piChartOverlays)
        return chartShown;
    if (chartShown)
        return false;
    TSonPlotSettings* s = display.PPISettings();
    if (!s)
        return false;
    switch (Item) {
    case piPPIDisplay:
        return parts_[ptPPI];
    case piMarkers:
        // The Markers entry shows when any of its four marker pairs is enabled.
        return s->PopupEnable[TSonPlotSettings::ppMarkersAB] || s->PopupEnable[TSonPlotSettings::ppMarkersCD] ||
               s->PopupEnable[TSonPlotSettings::ppMarkersEF] || s->PopupEnable[TSonPlotSettings::ppMarkersGH];
    default:
        return s->PopupEnable[quorNavPPIPopup(Item)];
    }
}

bool TQuorNavPane::ItemEnabled(TPopupItem Item) const
{
    // Chart overlays are enabled only when the hook reports reference features; every other item
    // is always enabled.
    if (Item == piChartOverlays)
        return Hooks.HasReferenceFeatures && Hooks.HasReferenceFeatures();
    return true;
}

bool TQuorNavPane::ItemDown(TPopupItem Item) const
{
    if (Item == piChartDisplay)
        return Hooks.ChartDisplayVisible && Hooks.ChartDisplayVisible();
    // Markers and chart overlays never show as pressed; the PPI display asks its own callback, and
    // the rest ask the plot settings.
    if (Item == piPPIDisplay)
        return PPIDisplayShown && PPIDisplayShown();
    if (Item == piMarkers || Item == piChartOverlays)
        return false;
    TSonPlotSettings* s = display.PPISettings();
    return s && s->PopupVisible(quorNavPPIPopup(Item));
}

void TQuorNavPane::PopupItemClick(TPopupItem Item)
{
    switch (Item) {
    case piChartDisplay:
        if (Hooks.ToggleChartDisplay)
            Hooks.ToggleChartDisplay();
        return;
    case piPPIDisplay:
        if (OnTogglePPIDisplay)
            OnTogglePPIDisplay();
        return;
    // Clicking these two items does nothing.
    case piMarkers:
    case piChartOverlays:
        return;
    default:
        if (TSonPlotSettings* s = display.PPISettings())
            s->TogglePopup(quorNavPPIPopup(Item));
        return;
    }
}

// --- node events ------------------------------------------------------------------------------------

void TQuorNavPane::NodeAlive(uint8_t StatusByte)
{
    TConQuorNav& n = *node;
    nodeAlive = true;
    usblConnected = (StatusByte & 0x02) != 0;
    if (n.GetPingTimerEnabled())
        updateNavStatus();
    // Pinging starts only when bit 0x40 is clear, a user configuration exists, the ping timer is
    // idle and no reply is awaited, so a running exchange is never restarted.
    if (!(StatusByte & 0x40) && n.HasUserCfg && !n.GetPingTimerEnabled() && !n.AwaitingReply())
        n.SetPingTimerEnabled(true);
}

void TQuorNavPane::NodeTimeout()
{
    // A timeout marks the reply lost and the node dead, and drops the USBL connection flag, before
    // the status is recomputed.
    replyLost = true;
    nodeAlive = false;
    usblConnected = false;
    updateNavStatus();
}

void TQuorNavPane::NodeParams()
{
    display.SetRange(node->GetRange());
    // A reply is counted as lost after one ping interval plus LostReplyMarginMs; with a 1000 ms
    // interval that is 1000 plus the margin.
    lostTimer.setInterval(node->GetPingInterval() + LostReplyMarginMs);
}

void TQuorNavPane::NavPingID(int ID)
{
    replyLost = false;
    // The fallback interval covers a ping that arrives before NodeParams has set one.
    if (lostTimer.interval() <= 0)
        lostTimer.setInterval(node->GetPingInterval() + LostReplyMarginMs);
    // Every ping restarts the one-shot timer; RawHsData stops it when data arrives, and otherwise
    // LostReplyTick fires.
    lostTimer.start();
    lastPingID = ID;
    // A non-zero ID goes to the PingSent hook; ID 0 pings the responder instead, but only when its
    // head is ready.
    if (ID != 0) {
        if (Hooks.PingSent)
            Hooks.PingSent(ID);
    } else if (responder->HeadReady()) {
        responder->Ping();
    }
    if (Settings.BeepOnPingOk)
        beep(PingBeepHz, BeepMs);
    updateNavStatus();
    show(txHS4, QStringLiteral("Ping ") + QuorNavStatus::PingName(lastPingID));
}

void TQuorNavPane::RawHsData(const TQuorNavRawBlock& Hdr, const uint8_t* Data)
{
    replyLost = false;
    // Raw data counts as the reply, so the lost-reply timer is stopped.
    lostTimer.stop();
    if (Hooks.RawHsData)
        Hooks.RawHsData(Hdr, Data);
}

void TQuorNavPane::NavData(const TConMsgView& Msg, const TQuorNavFix& Fix)
{
    TConQuorNav& n = *node;
    // Records shorter than TUSBLNavRec::MsgSize are logged and dropped; an invalid message is
    // logged with length 0.
    if (!Msg.valid() || Msg.Length() < TUSBLNavRec::MsgSize) {
        n.DebugOut("Short navigation record: %d bytes", Msg.valid() ? int(Msg.Length()) : 0);
        return;
    }
    // A recorded reply is computed again through this job's calculation.
    fix = n.FixToShow(Msg, Fix, Replaying());
    const int pingID = fix.Rec.PingID;

    // The sub snail gets the filtered target before the fix display redraws.
    updateSubSnail();
    if (fix.Valid) {
        n.DebugOut("Ping");
        if (Settings.BeepOnPingOk)
            beep(FixBeepHz + FixBeepStepHz * unsigned(pingID), BeepMs);
    } else {
        n.DebugOut("Ping TMO");
    }

    const TUSBLDetection& det = fix.Detection;
    // The SNR text changes only when there is a correlation peak; the signal bar is recomputed for
    // every record.
    if (det.CorrPeak != 0)
        show(txSignal, QuorNavStatus::SnrText(det.SNR));
    signalBar = QuorNavStatus::SignalBar(det.CorrPeak, SignalBarMin, SignalBarMax);
    view.ShowSignalBar(signalBar);

    updateFixDisplay(false, pingID);

    // In world mode the three position rows show the filtered target in world coordinates;
    // otherwise they show the relative position to 3 decimals.
    if (worldPosition) {
        const QuorNavTexts::TPosRows r = QuorNavTexts::WorldPosRows(fix.FiltTarget, job.GPS.LLtoEN, calc->ProjMode(),
                                                                   Settings.LL_DMS, job.GPS.Ellipsoid);
        for (int i = 0; i < 3; ++i)
            cell(grPosQuorNav, 1, i + 1, r.Values[size_t(i)]);
    } else {
        for (int i = 0; i < 3; ++i)
            cell(grPosQuorNav, 1, i + 1, quorNavFixed(fix.RelPos[size_t(i)], 3));
    }
    updateNavStatus();

    // PeakDetect above zero guards the division. The detection figures are appended to the
    // raw-data text currently shown.
    if (fix.PeakDetect > 0) {
        QString t = texts[txRawHsData] + QStringLiteral("  CalcThr ") + quorNavFixed(fix.CalcThreshold, 3) +
                    QStringLiteral("  CalcDet ") + quorNavFixed(det.FirstLevel, 3) + QStringLiteral(" PeakDet") +
                    quorNavFixed(det.FirstLevel / fix.PeakDetect, 3);
        if (!fix.Valid)
            t += QStringLiteral(" No Fix");
        show(txRawHsData, t);
    }
    // The summary line shows the error estimate to 1 decimal, and the spread and quality to 2
    // decimals.
    show(txRecSDv, QStringLiteral("RMS ") + quorNavFixed(fix.ErrEst, 1) + QStringLiteral(" Rq") +
                       quorNavFixed(fix.Rec.Spread, 2) + QStringLiteral(" Aq") + quorNavFixed(fix.Quality, 2));
    if (Hooks.NavData)
        Hooks.NavData();
}

// Builds one snail entry from the current ship position and heading, and fills the slot that
// TNavSnail::SlotOf picks for the ping ID. The entry is then shifted into the snail and drawn with
// the blink on.
void TQuorNavPane::updateFixDisplay(bool FromGPS, int ID)
{
    TNavMarkEntry e;
    e.Valid = true;
    TNAVCoord ship;
    calc->GetShipCoord(ship);
    e.ShipX = ship.Grid.Grid.Easting;
    e.ShipY = ship.Grid.Grid.Northing;
    e.Heading = ship.Grid.Heading;
    const int slot = TNavSnail::SlotOf(ID);
    TNavMarkSlot& s = e.Slots[size_t(slot)];
    s.Valid = fix.Valid;
    // A valid fix fills the range, bearing, depth and distance texts and the slot's target
    // position. An invalid hub fix clears those texts, while a GPS-driven update (FromGPS) leaves
    // them as they are.
    if (s.Valid) {
        const std::array<double, 3>& local = fix.Rec.PosLocal;
        const QuorNavStatus::TFixGeometry g = QuorNavStatus::FixGeometry(local[0], local[1], local[2], e.Heading);
        // IDs below 1 give label 0 and the others pass through unchanged; for example 0 gives 0, 2
        // gives 2 and 5 gives 5.
        show(txRange, QuorNavStatus::RangeLabel(std::min(ID, 3) < 1 ? 0 : ID));
        show(txUSBLRng, QuorNavStatus::MetresText(g.Horizontal));
        // The relative bearing comes in radians and is shown in degrees; for example pi/2 shows as
        // 90.
        show(txUSBLRelBrg, QuorNavStatus::BearingText(g.RelBearing * 180.0 / std::numbers::pi));
        // The vertical component is negated for display, so a RelPos[2] of -12.5 shows as 12.5 m.
        show(txUSBLDepth, QuorNavStatus::MetresText(-fix.RelPos[2]));
        show(txUSBLDist, QuorNavStatus::DistText(g.Slant, fix.ErrEst));
        s.X = fix.TargetPos[0];
        s.Y = fix.TargetPos[1];
    } else if (!FromGPS) {
        show(txUSBLRng, QString());
        show(txUSBLRelBrg, QString());
        show(txUSBLDepth, QString());
    }
    snail.Shift(e, ID);
    blinkOn = true;
    drawSnail(false, ID, true);
    display.Rebuild();
    if (Hooks.FixShown)
        Hooks.FixShown(e, FromGPS, ID);
}

void TQuorNavPane::setupSnail(int N)
{
    // Without a marker manager the snail stays as it is.
    if (TMarkerManager* m = display.SnailMarkers())
        snail.Setup(N, *m);
}

void TQuorNavPane::drawSnail(bool Restore, int ID, bool Blink)
{
    TMarkerManager* m = display.SnailMarkers();
    if (!m)
        return;
    TNavSnail::TDrawOptions o;
    // Drawing follows the current north-up state and the display's ship and sub snail switches,
    // offset by the transducer position that setupShipOutline stored.
    o.NorthUp = northUp();
    o.ShipSnail = display.ShipSnailOn();
    o.SubSnail = display.SubSnailOn();
    o.XdcrX = xdcrX;
    o.XdcrY = xdcrY;
    snail.Draw(*m, Restore, ID, Blink, o);
}

void TQuorNavPane::updateSubSnail()
{
    TChartView* c = display.Chart();
    if (!c || !Settings.ShowSnailSub)
        return;
    TNAVSnailPt pt;
    // Snail 1 is the sub's track, and it auto-centres when AutoCentreChartIdx is 2;
    // setReferenceFix uses snail 0 and index 1 for the ship.
    pt.SnailIndex = 1;
    pt.AutoCentre = Settings.AutoCentreChartIdx == 2;
    NavCoordToNavPoint(fix.FiltTarget, pt.Point);
    c->AddSnailPoint(pt);
}

void TQuorNavPane::updateNavStatus()
{
    // Gathers every input the status logic uses; the result sets the hub and HS4 texts, the ping
    // LED and the blink timer.
    QuorNavStatus::TStatusIn in;
    in.Replaying = Replaying();
    in.NodeAlive = nodeAlive;
    in.UsblConnected = usblConnected;
    in.ResponderPresent = node->ResponderPresent;
    in.ResponderReady = responder->HeadReady();
    in.TransponderMode = node->GetTransponderMode();
    // lostTicking makes the status treat the lost timer as running during LostReplyTick, even
    // though a one-shot timer is already inactive at that point.
    in.LostTimerRunning = lostTimer.isActive() || lostTicking;
    in.ReplyLost = replyLost;
    in.FixValid = fix.Valid;
    in.AwaitingReply = node->AwaitingReply();
    in.LastPingID = lastPingID;
    const TStatusOut o = QuorNavStatus::UpdateNavStatus(in);
    show(txNavHub, o.NavHub);
    show(txHS4, o.HS4);
    // lcNone leaves the LED's previous colour in place.
    if (o.FalseColour != QuorNavStatus::lcNone)
        led.FalseColour = o.FalseColour;
    if (o.BlinkColour != QuorNavStatus::lcNone)
        led.BlinkColour = o.BlinkColour;
    // The blinking flag changes only when the status starts or stops the blink timer, or during
    // replay.
    if (o.BlinkTimer == TStatusOut::tmStart || o.BlinkTimer == TStatusOut::tmStop || in.Replaying)
        led.Blinking = o.Blinking;
    led.LedOn = o.LedOn;
    view.ShowPingLed(led);
    // The blink timer is started only if it is not already running, so repeated start requests do
    // not reset its phase.
    if (o.BlinkTimer == TStatusOut::tmStart && !noReplyTimer.isActive())
        noReplyTimer.start();
    else if (o.BlinkTimer == TStatusOut::tmStop)
        noReplyTimer.stop();
}

// --- timers -----------------------------------------------------------------------------------------

void TQuorNavPane::LostReplyTick()
{
    // Runs when no raw data followed a ping within its interval: the node stops waiting and the
    // reply is marked lost.
    node->ClearAwaitingReply();
    replyLost = true;
    // The status still counts the timer as running, as on its own tick.
    lostTicking = true;
    updateNavStatus();
    lostTicking = false;
    lostTimer.stop();
}

void TQuorNavPane::NoPingReplyTick()
{
    if (Replaying())
        return;
    // Each tick flips the blink state and redraws the last ping's snail in restore mode.
    blinkOn = !blinkOn;
    drawSnail(true, lastPingID, blinkOn);
}

void TQuorNavPane::FreshnessTick()
{
    if (Replaying())
        return;
    // Expired records are published back to the navigation values through the callback;
    // ShipCompassChanged recognises that publication and skips it.
    const TNavFreshness::TExpired e = freshness.Tick(calc->ShipCompass, [this](const TCompassRec& R) {
        shipCompassRec = R;
        Navigation().SetShipCompass(R);
    });
    // A stale heading hides the compass and SBL2 panels, and stale attitude hides the attitude
    // panel. SBL1 stays visible while either compass or attitude is still shown.
    if (e.Heading) {
        part(ptCompass, false);
        part(ptSBL2, false);
    }
    if (e.Attitude)
        part(ptAttitude, false);
    if (e.Heading || e.Attitude)
        part(ptSBL1, parts_[ptCompass] || parts_[ptAttitude]);
}

// --- job, datum, heading ----------------------------------------------------------------------------

void TQuorNavPane::LoadJob()
{
    if (Hooks.CloseDebugFile)
        Hooks.CloseDebugFile();   // the debug record file follows the job
    TRegistryCtrl* reg = view.PaneSettings();
    TNavJobRec j;
    ClearNavJob(j);
    // Without a settings store, or with an empty path, no job name is read, so the job key stays
    // empty and the load fails below.
    if (reg) {
        j.JobPath = reg->ReadString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), QString());
        if (!j.JobPath.isEmpty())
            j.JobName = reg->ReadString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), QString());
    }
    // For example, job name "A" gives the key "NavV4\NavJobs\A".
    if (!j.JobName.isEmpty())
        j.JobKey = QStringLiteral("NavV4\\NavJobs\\") + j.JobName;
    part(ptShowChartItem, false);
    // The chart display is kept only if it was on before and the new job has a chart picture.
    const bool wasDisplayChart = displayChart;
    shipIsDatum = false;
    if (j.JobKey.isEmpty() || !LoadNavJob(j, reg, j.JobKey)) {
        // A job that does not load leaves the calculation, chart and features as they were.
        job.JobName.clear();
        job.JobKey.clear();
        job.Valid = false;
        show(txChartCaption, QString());
        updateTrackedPosType();
        return;
    }
    job = j;
    show(txChartCaption, QStringLiteral("Chart Display -  Job : ") + job.JobName);

    // A job VOS within range switches the pane to job VOS and pushes the value to the node.
    if (QuorNavPanels::VOSInRange(job.AcoNav.AcoUseVOS)) {
        enable(ctVOSEdit, true);
        vos = job.AcoNav.AcoUseVOS;
        jobVOS = true;
        vosGuard = true;
        view.ShowJobVOS(true);
        view.ShowVOS(vos);
        vosGuard = false;
        show(txVOSCaption, QuorNavPanels::VOSCaption(true));
        node->SetVOS(vos);
    }
    TQUORNAVCalcProcessor& p = *calc;
    p.Ellipsoid = job.GPS.Ellipsoid;
    p.VertDatum = job.GPS.VertDatum;
    p.SetLLtoEN(job.GPS.LLtoEN);
    p.SetIsUTM(job.GPS.IsUTM);
    // The chart gets the same ellipsoid, vertical datum and projection settings as the processor,
    // so chart and fix coordinates use one grid.
    if (TChartView* c = display.Chart()) {
        c->SetEllipsoid(job.GPS.Ellipsoid);
        c->VertDatum = job.GPS.VertDatum;
        c->SetLLtoEN(job.GPS.LLtoEN);
        c->SetIsUTM(job.GPS.IsUTM);
    }
    p.SetShipCoord(job.Platform.Datum);
    p.AntennaOffset = job.Platform.Antenna;
    const TNAVGridAtt& co = job.Platform.CompassOffset.Pos;
    p.SetCompassCorrection(co.Roll, co.Pitch, co.Heading);
    p.SetTransducerOffset(job.AcoNav.XdcrOffset.Pos);

    // The reference stays invalid until GPSChanged or useFixedDatum sets a position.
    display.SetReference(false, TLatLonRec(), job.GPS.Ellipsoid, job.GPS.LLtoEN);
    bool worldChart = false;
    // Non-world displays list the job's charts themselves; a world display leaves that to the
    // LoadCharts hook and learns from its result whether a chart exists.
    if (!options.WorldDisplay)
        setupChart();
    else if (Hooks.LoadCharts)
        worldChart = Hooks.LoadCharts();
    if (Hooks.JobLoaded)
        Hooks.JobLoaded();
    updateTrackedPosType();
    setupShipOutline();
    showNorthReference();
    // Platform type 0 uses the job's fixed datum immediately and labels the ship-position heading.
    if (job.Platform.PlatformType == 0) {
        useFixedDatum();
        cell(grShipPos, 1, 0, QStringLiteral("Fixed Datum"));
    }

    const TChartView* c = display.Chart();
    const bool hasPicture = options.WorldDisplay ? worldChart : c && c->HasChart();
    part(ptShowChartItem, options.WorldDisplay || hasPicture);
    displayChart = wasDisplayChart && hasPicture;
    view.ShowDisplayChart(displayChart);
    chartShown = displayChart;
    UpdateDisplayMode();

    part(ptShipPos, job.PlatformLoaded);
    part(ptShipOutlineBox, job.PlatformLoaded && job.Platform.HasPlatform);
    // Run again after the ship-position cells are written, because the tracked position type reads
    // the ship-position heading cell.
    updateTrackedPosType();
    display.SetShipOn(shipIsDatum && Settings.ShowPPIShip);
}

void TQuorNavPane::setupChart()
{
    TChartView* c = display.Chart();
    TRegistryCtrl* reg = view.PaneSettings();
    // Without a chart view, settings store or complete job, the view gets an empty chart list with
    // no selection.
    chartNames.clear();
    chartIndex = -1;
    chartZoneKnown = false;
    if (!c || !reg || job.JobPath.isEmpty() || job.JobName.isEmpty()) {
        view.ShowCharts(chartNames, chartIndex);
        return;
    }
    c->ChartRoot = reg;
    c->ChartKey = chartKey();
    // A stored scale index outside the zoom table is ignored, and the box keeps its previous
    // value.
    const int idx = reg->ReadInteger(c->ChartKey, QStringLiteral("MapScaleIdx"), DefaultMapScaleIdx);
    if (idx >= 0 && idx < int(ChartZoomScales.size())) {
        mapScaleText = QString::number(std::llround(ChartZoomScales[size_t(idx)]));
        scaleGuard = true;
        view.ShowMapScale(idx, mapScaleText);
        scaleGuard = false;
    }
    chartNames = c->ListCharts();
    QStringList listed;
    ReadChartRegistry(reg->RootKey(), c->ChartKey, job.Charts, listed, nullptr, &reg->Hive());
    // If the current chart is not among the listed charts, chartIndex is -1 and no chart is
    // loaded.
    chartIndex = chartNames.indexOf(c->GetCurrentChart());
    view.ShowCharts(chartNames, chartIndex);
    if (chartIndex >= 0)
        ChartsChange(chartIndex);
}

void TQuorNavPane::updateTrackedPosType()
{
    QuorNavTexts::TTrackedPosIn in;
    in.AcoAttSensor = job.AcoNav.AcoAttSensor != 0;
    // Any compass counts as a heading source where the option says so.
    in.Compass = options.WorldPositionAnyCompass && job.Platform.Compass != 0 ? std::max(int(job.Platform.Compass), 2)
                                                                              : int(job.Platform.Compass);
    in.BoxEnabled = controls[ctTrackedPosType];
    in.WorldSelected = Settings.TrackedPosType == 1;
    in.HeadingValid = (Navigation().ShipCompass().Flags & TCompassRec::HeadingBit) != 0;
    in.GPSValid = Navigation().GPSPositionItem().Valid;
    in.ShipPosHeading = Cell(grShipPos, 1, 0);
    const QuorNavTexts::TTrackedPosOut o = QuorNavTexts::TrackedPosType(in);
    worldPosition = o.WorldPosition;
    cell(grPosQuorNav, 1, 0, o.Heading);
    cell(grPosQuorNav, 2, 1, o.UnitX);
    cell(grPosQuorNav, 2, 2, o.UnitY);
}

void TQuorNavPane::setupShipOutline()
{
    // Only platform type 1 draws a ship outline around the transducer offset; every other type
    // shows a datum position.
    shipIsDatum = job.Platform.PlatformType == 1;
    enable(ctShipOutline, shipIsDatum);
    if (shipIsDatum) {
        show(txShipPosCaption, QStringLiteral("Ships Position"));
        const TShipParamRec& s = job.Platform.Ship;
        const TNAVGridAtt& x = job.AcoNav.XdcrOffset.Pos;
        display.SetShipOutline(
            QuorNavTexts::ShipOutline(s.VesselLength, s.VesselBeam, s.VesselBowAngle, x.Grid.Easting, x.Grid.Northing));
    } else {
        show(txShipPosCaption, QStringLiteral("Datum Position"));
    }
    // The transducer offset is kept for drawing the snail, whatever the platform type.
    xdcrX = job.AcoNav.XdcrOffset.Pos.Grid.Easting;
    xdcrY = job.AcoNav.XdcrOffset.Pos.Grid.Northing;
}

void TQuorNavPane::showNorthReference()
{
    // When the north selection gives no text, the previous north-reference text stays.
    if (const std::optional<QString> t = QuorNavTexts::NorthReference(job.Platform.NorthSelect))
        show(txNorthRef, *t);
}

void TQuorNavPane::showShipPosition()
{
    TNAVCoord ship;
    calc->GetShipCoord(ship);
    const QuorNavTexts::TPosRows r =
        QuorNavTexts::ShipPositionRows(ship, job.GPS.LLtoEN, calc->ProjMode(), Settings.LL_DMS, job.GPS.Ellipsoid);
    // A fixed-datum platform without GPS keeps its "Fixed Datum" label instead of the calculated
    // heading.
    if (job.Platform.PlatformType != 0 || job.Platform.HaveGPS)
        cell(grShipPos, 1, 0, r.Heading);
    for (int i = 0; i < 3; ++i) {
        cell(grShipPos, 1, i + 1, r.Values[size_t(i)]);
        cell(grShipPos, 2, i + 1, r.Units[size_t(i)]);
    }
}

void TQuorNavPane::GPSChanged()
{
    // Nothing happens without a loaded job, or for a fixed datum that has no GPS.
    if (!job.Valid || (job.Platform.PlatformType == 0 && !job.Platform.HaveGPS))
        return;
    const bool wasValid = display.ReferenceValid();
    if (job.Platform.HaveGPS) {
        const bool valid = Navigation().GPSPositionItem().Valid;
        if (valid)
            useGPSFix();
        else
            cell(grShipPos, 1, 0,
                 job.Platform.PlatformType != 0 || options.WorldDisplay ? QStringLiteral("No GPS")
                                                                        : QStringLiteral("Fixed Datum(NoGPS)"));
        // When GPS becomes invalid, the reference is marked invalid at the last ship position.
        if (!valid)
            display.SetReference(false, calc->ShipCoord.Geog, job.GPS.Ellipsoid, job.GPS.LLtoEN);
        enable(ctTrackedPosType, true);
    } else {
        cell(grShipPos, 1, 0, QStringLiteral("Fixed Datum"));
        useFixedDatum();
    }
    // The feature group depends on reference validity, so it is updated only when that validity
    // changes.
    if (display.ReferenceValid() != wasValid)
        updateFeatureGroup();
}

void TQuorNavPane::useFixedDatum()
{
    // The ship coordinate becomes the job's datum and the reference is set from its geographic
    // position, without a GPS time.
    calc->SetShipCoord(job.Platform.Datum);
    setReferenceFix(false, job.Platform.Datum.Geog);
    updateFeatureGroup();
}

void TQuorNavPane::useGPSFix()
{
    const TNavigationValues& nav = Navigation();
    TLatLonRec p;
    p.Lat = nav.GPSLatitude();
    p.Lon = nav.GPSLongitude();
    p.Height = nav.GPSHeight();
    // The reference is set from the current GPS latitude, longitude and height, with the GPS
    // record's time.
    setReferenceFix(true, p);
}

void TQuorNavPane::setReferenceFix(bool FromGPS, const TLatLonRec& Pos)
{
    TQUORNAVCalcProcessor& p = *calc;
    TConQuorNav& n = *node;
    p.SetAntennaPos(Pos);
    // GPS positions carry the GPS record's time. Otherwise the console clock is used, or local
    // time when no clock is available.
    if (FromGPS)
        p.SetShipTime(Navigation().GPSRecord().Time);
    else
        p.SetShipTime(parts.Clock ? parts.Clock->Now() : LocalMsToDateTime(LocalNowMs()));

    // The reference shown on the display is the transducer position, found by adding the
    // transducer lever arm to the ship grid position.
    const TNAVGridAtt xdcr = NavLeverArmAdd(p.ShipCoord.Grid, p.TransducerOffset);
    TLatLonRec ref;
    p.GridToLatLon(ref, xdcr.Grid);
    display.SetReference(true, ref, job.GPS.Ellipsoid, job.GPS.LLtoEN);

    // The tracked position box is enabled on the first reference only.
    if (!refSeen) {
        refSeen = true;
        enable(ctTrackedPosType, true);
    }
    if (TChartView* c = display.Chart(); c && Settings.ShowSnailShip) {
        TNAVSnailPt pt;
        pt.SnailIndex = 0;
        pt.AutoCentre = Settings.AutoCentreChartIdx == 1;
        TNAVCoord ship;
        p.GetShipCoord(ship);
        NavCoordToNavPoint(ship, pt.Point);
        c->AddSnailPoint(pt);
    }
    showShipPosition();
    // A paused node or a lost reply invalidates the fix. A GPS update with no valid fix still
    // redraws the display as ID 0, moving the ship without a target.
    if (n.Paused || replyLost) {
        // Nothing fresh from the hub: the last fix no longer counts.
        fix.Valid = false;
    }
    if (FromGPS && !fix.Valid)
        updateFixDisplay(true, 0);
}

void TQuorNavPane::ShipCompassChanged()
{
    // The pane's own publication of an expired record comes back here: it is already applied.
    if (freshness.Publishing())
        return;
    TQUORNAVCalcProcessor& p = *calc;
    const double previous = shipCompassRec.Heading;
    shipCompassRec = Navigation().ShipCompass();
    // An invalid heading keeps the previous heading, and keeps its validity from the processor's
    // last compass record.
    bool headingValid = (shipCompassRec.Flags & TCompassRec::HeadingBit) != 0;
    if (headingValid) {
        freshness.HeadingSeen();
        part(ptCompass, true);
        part(ptSBL2, true);
    } else {
        shipCompassRec.Heading = previous;
        headingValid = (p.ShipCompass.Flags & TCompassRec::HeadingBit) != 0;
        if (headingValid)
            shipCompassRec.Flags |= TCompassRec::HeadingBit;
    }
    constexpr uint8_t attBits = TCompassRec::RollBit | TCompassRec::PitchBit;
    // Attitude counts only when both roll and pitch bits are set. Otherwise the processor's
    // previous roll, pitch and their bits are kept, and the other flag bits come from the new
    // record.
    if ((shipCompassRec.Flags & attBits) == attBits) {
        freshness.AttitudeSeen();
        part(ptAttitude, true);
        part(ptSBL1, true);
    } else {
        shipCompassRec.Roll = p.ShipCompass.Roll;
        shipCompassRec.Pitch = p.ShipCompass.Pitch;
        shipCompassRec.Flags = uint8_t((shipCompassRec.Flags & ~attBits) | (p.ShipCompass.Flags & attBits));
    }
    const bool wasValid = display.HeadingValid();
    p.SetShipCompass(shipCompassRec);
    QuorNavTexts::THeadingCorrection c;
    c.NorthSelect = job.Platform.NorthSelect;
    c.TrueToGridAngle = job.Platform.TrueToGridAngle;
    c.MagneticVariation = job.Platform.MagneticVariation;
    c.AcoAttSensor = job.AcoNav.AcoAttSensor != 0;
    c.CompassYaw = job.Platform.CompassOffset.Pos.Heading;
    // The raw heading is replaced by the heading corrected for the job's north selection, grid
    // angle, magnetic variation and compass yaw.
    p.SetHeading(QuorNavTexts::CorrectHeading(p.GetHeading(), c));

    // The node, the reference display, the compass and attitude views and the stabilisation
    // control all use the corrected processor values.
    node->SetAttitude(p.ShipCompass);
    display.SetReferenceHeading(p.GetHeading(), headingValid);
    view.ShowCompass(p.GetHeading());
    view.ShowAttitude(p.ShipCompass.Pitch, p.ShipCompass.Roll);
    enable(ctTrackPosStab, headingValid);
    updateShipHeading();
    // Like GPSChanged, the feature group is refreshed only when heading validity changes.
    if (display.HeadingValid() != wasValid)
        updateFeatureGroup();
}

void TQuorNavPane::SubCompassChanged()
{
    calc->SetSubCompass(Navigation().SubCompass());
}

void TQuorNavPane::DepthChanged()
{
    const TEnvironmentValues& env = Environment();
    // A depth that is not fresh leaves the last text; a fresh 12.346 shows as "12.35m".
    if (env.DepthFresh())
        show(txVehDepth, quorNavFixed(env.Depth(), 2) + QLatin1Char('m'));
}

void TQuorNavPane::AltitudeChanged()
{
    const TEnvironmentValues& env = Environment();
    if (!env.AltitudeFresh())
        return;
    // The first fresh altitude makes the altitude part visible; 3.27 shows as "3.3m".
    part(ptAltitude, true);
    show(txGlobalAltitude, quorNavFixed(env.Altitude(), 1) + QLatin1Char('m'));
}
