// The Sonar pane on the simulated head: the road of a ping through the tools, the hand
// controller's keys, the holds, the aux read-out, the popup menu's rules, settings, events.

#include "sensors/con_globals.h"
#include "shell/app_list.h"
#include "shell/main_window_host.h"
#include "sonar/aco_zoom.h"
#include "sonar/aco_zoom_dock_form.h"
#include "sonar/popup_sonar_aco_zoom.h"
#include "sonar/son_plot_registry.h"
#include "sonar/son_plot_settings.h"
#include "sonar/son_plot_widget.h"
#include "sonar/son_zoom.h"
#include "sonar/sonar_form.h"
#include "sonar/sonar_form_app_setup.h"
#include "sonar/sonar_plot_popups.h"
#include "sonar/sonar_tools.h"
#include "sonar_head_fixture.h"
#include "support/pump.h"
#include "support/recording_sonar_view.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"
#include "widgets/popup.h"
#include "widgets/son_cols.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace SonarHeadFixture;

namespace {

// What the fakes saw, by name.
struct ToolLog
{
    // Each fake appends one entry per call, so the order of entries is the order in which the pane
    // reached the tools; a name logged twice shows up twice.
    std::vector<QString> calls;
    // Counts exact matches only, so "lockout 2000" and "lockout 2001" are different entries.
    int count(const QString& what) const { return int(std::count(calls.begin(), calls.end(), what)); }
};

// Holds the popup flags that the FlagTool fakes read and write, shared with the test so that it
// can set a flag before a key or menu click and read back what the pane did.
struct FlagStore
{
    std::map<QString, bool> enabled, visible;
    // A flag that was never written reads as false, so a test needs to set only the flags it
    // relies on.
    bool enabledOf(const QString& f) const { auto it = enabled.find(f); return it != enabled.end() && it->second; }
    bool visibleOf(const QString& f) const { auto it = visible.find(f); return it != visible.end() && it->second; }
};

// Keeps references to the fixture's booleans rather than copies, so a test can switch filtering or
// detection between pings on the same pane without making new tools.
class FakeFilter : public TSonarFilterTool
{
public:
    FakeFilter(ToolLog& L, bool& F, bool& D, bool& R) : log(L), filterOn(F), detectOn(D), rect(R) {}
    bool FilterOn() const override { return filterOn; }
    bool DetectOn() const override { return detectOn; }
    bool RectOnDetect() const override { return rect; }
    // Logs the call and passes the ping straight on through OnFilter, so the picture still
    // receives it and the log shows whether the filter stood on the ping's road.
    void FilterPing(const TSonarPing& Msg) override
    {
        log.calls.push_back(QStringLiteral("filter"));
        OnFilter(Msg, true);
    }
    // The value is logged as given. With the speed of sound set to 1475 m/s, a lockout of 1475 mm
    // is 1.475 m × 2 / 1475 m/s = 0.002 s, so the test expects "lockout 2000".
    void SetLockout(int Value) override { log.calls.push_back(QStringLiteral("lockout %1").arg(Value)); }
    void SetTotalRotation(float) override {}
    ToolLog& log;
    bool &filterOn, &detectOn, &rect;
};

// Reads its on-switch through a reference for the same reason as FakeFilter, and forwards each
// ping unchanged through OnInterpolate.
class FakeInterpolator : public TSonarInterpolatorTool
{
public:
    FakeInterpolator(ToolLog& L, bool& On) : log(L), on(On) {}
    bool InterpolateOn() const override { return on; }
    void Interpolate(const TSonarPing& Msg) override
    {
        log.calls.push_back(QStringLiteral("interpolate"));
        OnInterpolate(Msg, true);
    }
    // Logged as "steps Fill Gap"; the steps test expects exactly one "steps 4 32" once a pane has
    // opened.
    void SetSteps(int Fill, int Gap) override { log.calls.push_back(QStringLiteral("steps %1 %2").arg(Fill).arg(Gap)); }
    ToolLog& log;
    bool& on;
};

// Popup flags kept in a store the test reads.
template <class Base>
class FlagTool : public Base
{
public:
    // The store is held by reference, so the picture and acoustic-zoom fakes share one set of
    // enabled and visible flags with the test.
    explicit FlagTool(FlagStore& S) : store(S) {}
    bool FormEnabled(const QString& Flag) const override { return store.enabledOf(Flag); }
    void SetFormEnabled(const QString& Flag, bool Value) override { store.enabled[Flag] = Value; }
    bool FormVisible(const QString& Flag) const override { return store.visibleOf(Flag); }
    // A flag that is absent reads as hidden, so the first toggle shows the form and the second
    // hides it.
    void ToggleForm(const QString& Flag) override { store.visible[Flag] = !store.visibleOf(Flag); }
    FlagStore& store;
};

// Keeps the magnifier's visibility under the "ZoomEnable" entry of the same map, so key 8, the
// Zoom menu item and the test all see one value.
class FakePicture : public FlagTool<TSonarPictureTool>
{
public:
    using FlagTool::FlagTool;
    bool MagnifierVisible() const override { return store.visibleOf(QStringLiteral("ZoomEnable")); }
    void SetMagnifierVisible(bool Value) override { store.visible[QStringLiteral("ZoomEnable")] = Value; }
    // A fixed factor; the acoustic zoom command carries it rounded to the nearest whole number, so
    // 2.4 is sent as 2.
    double MagnifierZoom() const override { return 2.4; }
};

// Keeps the bin count that the pane hands it, so a test can read it back.
class FakeAcoZoom : public FlagTool<TSonarAcoZoomTool>
{
public:
    using FlagTool::FlagTool;
    void ShowForm(bool Value) override { store.visible[QStringLiteral("AcoZoomFormEnable")] = Value; }
    // Returns a value-initialised request, so the zoom tests that use this fake do not depend on
    // any window geometry.
    TAcoZoomRequest ZoomRequest() const override { return TAcoZoomRequest{}; }
    int Bins() const override { return bins; }
    void SetBins(int Value) override { bins = Value; }
    void SetZoomOwner(QWidget*) override {}
    int bins = 0;
};

// A main window of another program: what reaches it of the panes it hosts.
class PlainWindowHost : public TMainWindowHost
{
public:
    // Installs itself as the process-wide host when built and removes itself when destroyed, so no
    // pointer to a destroyed host stays installed after the test.
    explicit PlainWindowHost(QMainWindow& W) : window(W) { InstallMainWindowHost(this); }
    ~PlainWindowHost() override { InstallMainWindowHost(nullptr); }
    QWidget* DialogParent() override { return &window; }
    // Records every key that reaches the window, in order, for comparison with the keys pressed.
    void HandleVuskKey(uint8_t Key) override { keys.push_back(Key); }
    void ShowAppMessage(const QString& Text) override { messages << Text; }
    QMainWindow& window;
    std::vector<uint8_t> keys;
    QStringList messages;
};

// A pane on the simulated head, with the fake tools when asked for.
class SonarPane : public ::testing::Test
{
protected:
    // The simulated head, exchange, clock and registry that every pane in these tests runs on.
    Rig rig;
    ToolLog log;
    FlagStore flags;
    // Read by the fake tools through references. rectOnDetect starts true so that a detection
    // draws a marker unless a test turns it off.
    bool filterOn = false, detectOn = false, rectOnDetect = true, interpolateOn = false;
    std::unique_ptr<TbaSonarForm> form;
    // The pane alone, on the recording view: its logic without the form's widgets.
    std::unique_ptr<TSonCols> logicColours;
    // The recording-view parts are declared in the order they are built; closeLogic frees them in
    // reverse because the pane keeps references to the plot, the colours and the view.
    std::unique_ptr<TSonPlot> logicPlot;
    std::unique_ptr<TestSupport::TRecordingSonarView> view;
    std::unique_ptr<TSonarPane> logicPane;

    // Names the head key under the application key so that each pane, form or logic alone, finds
    // its head.
    SonarPane() { rig.reg.WriteString(AppKey, QStringLiteral("Head"), QStringLiteral("Sonar")); }
    // Frees the form and the logic pane before putting the default factories back, since the fake
    // factories capture this fixture and its log and flags.
    ~SonarPane() override
    {
        form.reset();
        closeLogic();
        SonarToolFactories() = TSonarToolFactories();
    }

    void closeLogic()
    {
        logicPane.reset();
        view.reset();
        logicPlot.reset();
        logicColours.reset();
    }

    // As the form makes its pane, on the recording view.
    TSonarPane& openLogic(bool replaying = false)
    {
        // Reopening starts from nothing, so a test may call openLogic again after changing
        // settings or the simulated head.
        closeLogic();
        logicColours = std::make_unique<TSonCols>();
        logicPlot = std::make_unique<TSonPlot>();
        logicPlot->Colours = logicColours.get();
        // The client size fixes the picture's radius in pixels, which the key handlers take
        // through radius().
        logicPlot->SetClientSize(300, 220);
        view = std::make_unique<TestSupport::TRecordingSonarView>();
        view->Settings = &rig.reg;
        view->Key = AppKey;
        view->HeadKey = HeadKey;
        view->Replaying = replaying;
        TSonarPaneParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        // Built on references to the plot, colours and view, which must outlive it; closeLogic
        // keeps that order.
        logicPane = std::make_unique<TSonarPane>(*logicPlot, *logicColours, *view, parts);
        // The colours are attached after the pane is made, using the scheme number stored under
        // the application key (0 if none is stored).
        logicColours->AttachRegistry(&rig.reg, rig.reg.ReadInteger(AppKey, QStringLiteral("ColourScheme"), 0));
        logicPlot->Loaded();
        // Each rebuild of the plot hands its new radius to the pane, so the pane's geometry
        // follows a resize of the picture.
        logicPlot->OnRebuild = [this](QObject*) { logicPane->PlotRebuild(logicPlot->RadiusPixels()); };
        // Start comes last, once the plot is loaded and the rebuild hook is in place.
        logicPane->Start();
        return *logicPane;
    }
    int radius() const { return logicPlot->RadiusPixels(); }

    // Points the global tool factories at the fakes; tests call it before opening a pane so that
    // the pane's tools are these fakes.
    void withTools()
    {
        TSonarToolFactories& f = SonarToolFactories();
        f.Filter = [this](QObject*) { return std::make_unique<FakeFilter>(log, filterOn, detectOn, rectOnDetect); };
        f.Interpolator = [this](QObject*) { return std::make_unique<FakeInterpolator>(log, interpolateOn); };
        f.Picture = [this](TSonPlot&) { return std::make_unique<FakePicture>(flags); };
        f.AcoZoom = [this](TSonPlot&) { return std::make_unique<FakeAcoZoom>(flags); };
    }

    // The owner widget is passed to the form, so a pane can be hosted under a window that a test
    // supplies.
    TbaSonarForm& open(bool replaying = false, QWidget* owner = nullptr)
    {
        TSonarPaneParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        form = std::make_unique<TbaSonarForm>(TAppFormArgs{owner, &rig.reg, AppKey, QStringLiteral("Sonar"), replaying},
                                              parts);
        form->resize(300, 260);
        form->show();
        // Clears messages left by an earlier form, so a test sees only what this form reports once
        // its handlers are set.
        messages.clear();
        form->OnAppMessage = [this](TBasicAppForm*, const QString& t) { messages << t; };
        form->OnAux = [this](TBasicAppForm*, const TAppCmdAuxString& a) { auxSent.push_back(a); };
        return *form;
    }
    // The logic pane takes precedence when both kinds are open.
    TSonarPane& pane() { return logicPane ? *logicPane : form->Pane(); }
    TSonPlot& plot() { return logicPlot ? *logicPlot : form->PlotWidget().Plot(); }

    // Ticks the head until the pane has drawn n more pings.
    bool pings(int n)
    {
        int drawn = 0;
        TConSonar& s = pane().SonClient();
        auto prev = s.OnPing;
        s.OnPing = [&](TConSonar* h, TNodes nd, const TSonarPing& m) {
            ++drawn;
            prev(h, nd, m);
        };
        // Allows 40 ticks plus one per ping asked for; false means the head did not produce that
        // many drawn pings in time.
        const bool ok = rig.tickUntil([&] { return drawn >= n; }, 40 + n);
        s.OnPing = prev;
        return ok;
    }

    // Scans all 6400 slots of the plot and counts those holding a ping.
    int storedPings()
    {
        int n = 0;
        for (int slot = 0; slot < 6400; ++slot)
            n += plot().Ping(slot) != nullptr;
        return n;
    }

    QStringList messages;
    std::vector<TAppCmdAuxString> auxSent;
};

} // namespace

// The bare pane with no fake tools: every ping must land in the plot, and the head's alive,
// version and configuration messages must reach the view.
TEST_F(SonarPane, WithoutToolsEveryPingIsDrawn)
{
    openLogic();
    ASSERT_TRUE(pings(5));
    EXPECT_GE(storedPings(), 4) << "each ping stored under its bearing";
    EXPECT_TRUE(view->Messages.contains(QStringLiteral("Alive From Head 2")));
    EXPECT_TRUE(view->Messages.contains(QStringLiteral("Version From Head 2")));
    EXPECT_TRUE(view->Messages.contains(QStringLiteral("BBUser From Head 2")));
    EXPECT_TRUE(view->MasterCanSend) << "the LED shows the console may send";
    EXPECT_TRUE(view->HeadControlsOn);
}

// Each case sets the fakes' switches on the same pane and checks which tools one ping passed
// through, and in what order.
TEST_F(SonarPane, PingsTakeTheFilterThenTheInterpolator)
{
    withTools();
    struct Case
    {
        bool filter, detect, interpolate;
        std::vector<QString> road;   // per ping
    };
    const Case cases[] = {
        {false, false, false, {}},
        {true, false, false, {QStringLiteral("filter")}},
        {false, true, false, {QStringLiteral("filter")}},   // detection alone still draws through the filter
        {false, false, true, {QStringLiteral("interpolate")}},
        {true, false, true, {QStringLiteral("filter"), QStringLiteral("interpolate")}},
    };
    openLogic();
    for (const Case& c : cases) {
        filterOn = c.filter;
        detectOn = c.detect;
        interpolateOn = c.interpolate;
        log.calls.clear();
        const int before = storedPings();
        ASSERT_TRUE(pings(1));
        std::vector<QString> road;
        // Keeps only the filter and interpolate entries, dropping lockout and steps calls, which
        // the pane may make at any time.
        for (const QString& s : log.calls)
            if (s == QLatin1String("filter") || s == QLatin1String("interpolate"))
                road.push_back(s);
        EXPECT_EQ(road, c.road) << c.filter << c.detect << c.interpolate;
        EXPECT_GE(storedPings(), before) << "the ping reached the picture";
    }
    EXPECT_GT(storedPings(), 0);
}

TEST_F(SonarPane, RealToolsLagFillAndPassPingsAsSet)
{
    // Uses the real tools, so the counts show their effects: lag from the filter, filled gaps from
    // the interpolator.
    RegisterSonarTools();
    struct Case
    {
        bool filter, detect, interpolate;
        const char* what;
    };
    const Case cases[] = {
        {false, false, false, "no tool: each ping once"},
        {false, true, false, "detection alone: the raw ping at once"},
        {true, false, false, "filter: its output lags"},
        {false, false, true, "interpolator: the gaps filled"},
        {true, false, true, "filter, then interpolator"},
    };
    constexpr int N = 4;
    for (const Case& c : cases) {
        // Each case closes the pane and writes its settings before reopening, so that every case
        // starts on a new pane with those settings.
        closeLogic();
        rig.reg.WriteBool(AppKey, QStringLiteral("FilterOn"), c.filter);
        rig.reg.WriteBool(AppKey, QStringLiteral("DetectOn"), c.detect);
        // A filter size of 3 is fixed for every case.
        rig.reg.WriteInteger(AppKey, QStringLiteral("FilterDimensions"), 3);
        rig.reg.WriteBool(AppKey, QStringLiteral("InterpolateOn"), c.interpolate);
        openLogic();
        const int before = storedPings();
        ASSERT_TRUE(pings(N)) << c.what;
        const int added = storedPings() - before;
        // With N = 4 pings the interpolator must add more than 4 slots, the filter alone between 1
        // and 3 because its output lags, and otherwise exactly 4.
        if (c.interpolate)
            EXPECT_GT(added, N) << c.what;
        else if (c.filter)
            EXPECT_TRUE(added > 0 && added < N) << c.what << ": " << added;
        else
            EXPECT_EQ(added, N) << c.what;
    }
}

TEST_F(SonarPane, InterpolatorStepsComeFromTheHeadsStepTable)
{
    withTools();
    openLogic();
    // Exactly once: the pane sets the steps when it opens and no later ping sets them again.
    EXPECT_EQ(log.count(QStringLiteral("steps 4 32")), 1) << "finest step fills, coarsest is the largest gap";
}

TEST_F(SonarPane, TheFilterTakesTheHeadsLockoutAsTwoWayMicroseconds)
{
    withTools();
    openLogic();
    // The speed of sound is global; it is saved here and put back at the end so that other tests
    // keep their value.
    TConGlobals& g = TConGlobals::Current();
    const double vos = g.VOS();
    g.SetVOS(1475);
    log.calls.clear();
    pane().SonClient().Lockout()->SetValue(1475);   // millimetres: there and back at 1475 m/s
    // 1475 mm there and back at 1475 m/s takes 2 ms, logged as 2000 µs.
    EXPECT_GT(log.count(QStringLiteral("lockout 2000")), 0);
    g.SetVOS(vos);
}

TEST_F(SonarPane, HandControllerKeys)
{
    withTools();
    openLogic();
    ASSERT_TRUE(pings(1));
    TConSonar& s = pane().SonClient();

    // Keys 0-4 need the Position popup's flag; without it they only show the on-screen panel.
    const auto modeBefore = plot().DisplayMode();
    // With the Position flag off, key 0 leaves the display mode alone and only brings up the
    // on-screen panel.
    pane().VuskKey(0, radius());
    EXPECT_EQ(plot().DisplayMode(), modeBefore);
    EXPECT_TRUE(pane().VuskPanelShown());
    EXPECT_TRUE(view->VuskPanelShown);

    // Once the flag is set, keys 0 to 4 choose the display mode together with the scan direction
    // and width.
    flags.enabled[QStringLiteral("PositionFormEnable")] = true;
    struct KeyCase
    {
        uint8_t key;
        TBasicSonPlot::TDisplayModes mode;
        int dir, width;
    };
    // Keys 0 to 3 give half-circle scans (width 180) aimed at 270, 180, 90 and 0; key 4 gives the
    // centred full circle (width 360).
    for (const KeyCase& k : {KeyCase{0, TBasicSonPlot::dmRight, 270, 180}, KeyCase{1, TBasicSonPlot::dmDown, 180, 180},
                             KeyCase{2, TBasicSonPlot::dmLeft, 90, 180}, KeyCase{3, TBasicSonPlot::dmUp, 0, 180},
                             KeyCase{4, TBasicSonPlot::dmCentre, 0, 360}}) {
        pane().VuskKey(k.key, radius());
        EXPECT_EQ(plot().DisplayMode(), k.mode) << int(k.key);
        EXPECT_EQ(s.GetScanDir(), k.dir) << int(k.key);
        EXPECT_EQ(s.GetScanWidth(), k.width) << int(k.key);
    }

    // Key 7 cycles the resolution 0, 1, 2, 3, 0.
    for (int from : {0, 1, 2, 3}) {
        s.Resolution()->SetValue(from);
        pane().VuskKey(7, radius());
        EXPECT_EQ(s.GetResolution(), from == 3 ? 0 : from + 1) << from;
    }

    // Key 8: the magnifier wins over the acoustic zoom; neither flag, nothing.
    pane().VuskKey(8, radius());
    EXPECT_FALSE(flags.visibleOf(QStringLiteral("ZoomEnable")));
    EXPECT_FALSE(flags.visibleOf(QStringLiteral("AcoZoomFormEnable")));
    flags.enabled[QStringLiteral("ZoomEnable")] = true;
    flags.enabled[QStringLiteral("AcoZoomFormEnable")] = true;
    pane().VuskKey(8, radius());
    EXPECT_TRUE(flags.visibleOf(QStringLiteral("ZoomEnable")));
    EXPECT_FALSE(flags.visibleOf(QStringLiteral("AcoZoomFormEnable")));

    // Key 5 reverses the scan: the command waits for the next data request.
    pane().VuskKey(5, radius());
    EXPECT_TRUE(s.ReversePending());
}

TEST_F(SonarPane, ReplayingKeysMoveOnlyThePicture)
{
    withTools();
    flags.enabled[QStringLiteral("PositionFormEnable")] = true;
    // A replaying pane still changes its own display mode, but keys 7 and 5 leave the head
    // controller's direction, width, resolution and reverse alone.
    openLogic(true);
    TConSonar& s = pane().SonClient();
    const int dir = s.GetScanDir(), width = s.GetScanWidth(), res = s.GetResolution();
    pane().VuskKey(0, radius());
    EXPECT_EQ(plot().DisplayMode(), TBasicSonPlot::dmRight);
    pane().VuskKey(7, radius());
    pane().VuskKey(5, radius());
    EXPECT_EQ(s.GetScanDir(), dir);
    EXPECT_EQ(s.GetScanWidth(), width);
    EXPECT_EQ(s.GetResolution(), res);
    EXPECT_FALSE(s.ReversePending());
}

TEST_F(SonarPane, HoldsOfPanelDetectionAndAuxCountDownByTicks)
{
    withTools();
    openLogic();
    // On-screen panel: three ticks away from the head's panels.
    pane().ShowVuskPanel();
    pane().Tick(false, true);
    EXPECT_TRUE(pane().VuskPanelShown()) << "the mouse in the panel holds it";
    pane().Tick(false, false);
    pane().Tick(false, false);
    EXPECT_TRUE(pane().VuskPanelShown());
    pane().Tick(false, false);
    EXPECT_FALSE(pane().VuskPanelShown());
    EXPECT_FALSE(view->VuskPanelShown);
    pane().Tick(true, false);
    EXPECT_TRUE(pane().VuskPanelShown()) << "over a head panel shows it";

    // Two detections move one rectangle; five ticks after the last it goes.
    pane().Detect({10, 20, 30, 60});
    const int marker = pane().DetectMarker;
    ASSERT_GE(marker, 0);
    pane().Tick(false, false);
    pane().Tick(false, false);
    pane().Detect({-10, -20, -30, -40});
    EXPECT_EQ(pane().DetectMarker, marker);
    TMarkerManager& m = plot().Markers();
    // The expected values place the marker at the middle of the two corners, (-10 + -30)/2 = -20
    // and (-20 + -40)/2 = -30, sized at half of each 20-unit span, which is 10.
    EXPECT_EQ(m.GetMarkerPos(marker), (TDblPair{-20, -30}));
    EXPECT_EQ(m.GetMarkerSize(marker), (TDblPair{10, 10}));
    EXPECT_EQ(m.GetMarkerShape(marker), msRectangle);
    EXPECT_TRUE(m.GetMarkerOn(marker));
    // Four ticks after the second detection the marker is still there; the fifth removes it and
    // sets DetectMarker to -1.
    for (int i = 0; i < 4; ++i)
        pane().Tick(false, false);
    EXPECT_EQ(pane().DetectMarker, marker);
    pane().Tick(false, false);
    EXPECT_EQ(pane().DetectMarker, -1);

    // Without the rectangle option the hold runs, no marker is made.
    rectOnDetect = false;
    pane().Detect({0, 0, 1, 1});
    EXPECT_EQ(pane().DetectMarker, -1);
    EXPECT_EQ(pane().DetectHold, TSonarPane::DetectHoldTicks);
}

TEST_F(SonarPane, AuxValuesShowAndTheirReadOutGoesAfterTenTicks)
{
    openLogic();
    ASSERT_TRUE(pings(1));
    // A range line "12.5M" shows as metres to three decimal places, and the raw text goes to the
    // aux list along with the head's node.
    rig.fromHead(auxLine("12.5M"));
    EXPECT_EQ(view->AuxText, QStringLiteral("12.500m"));
    EXPECT_TRUE(view->AuxShown);
    ASSERT_EQ(view->Aux.size(), 1u);
    EXPECT_EQ(view->Aux[0].Node, HeadNode);
    EXPECT_EQ(view->Aux[0].Text, QStringLiteral("12.5M"));

    // The course field of the RMC sentence, 123.4, both shows in degrees and turns the picture to
    // that heading.
    rig.fromHead(auxLine("$GPRMC,1,A,5000.0,N,00100.0,W,3.0,123.4,010124,,"));
    EXPECT_EQ(view->AuxText, QStringLiteral("123.4\u00B0"));
    EXPECT_DOUBLE_EQ(plot().Heading(), 123.4) << "the course turns the picture";

    rig.fromHead(auxLine("hello"));   // nothing to show: the hold runs on
    // The ten-tick hold began with the last line that showed something; after nine ticks the
    // read-out stays and the tenth hides it.
    for (int i = 0; i < 9; ++i)
        pane().Tick(false, false);
    EXPECT_TRUE(view->AuxShown);
    pane().Tick(false, false);
    EXPECT_FALSE(view->AuxShown);

    // A 300-character line is cut to TAppCmdAuxString::MaxChars before it is passed on.
    const QByteArray longText(300, 'x');
    rig.fromHead(auxLine(longText));
    EXPECT_EQ(view->Aux.back().Text.size(), TAppCmdAuxString::MaxChars);
}

TEST_F(SonarPane, PopupMenuFollowsEnableFlagsAndTheVisibilityList)
{
    withTools();
    for (const char* f : {"CursorFormEnable", "MarkerFormEnable", "MarkerFormEnable3", "ZoomEnable", "DisplayFormEnable"})
        flags.enabled[QLatin1String(f)] = true;
    // The list is read by position: cursor "1" shows, markers "0" hides, and the acoustic zoom's
    // "x" counts as visible but stays hidden because its flag is off.
    rig.reg.WriteString(AppKey, QStringLiteral("PopupMenuVisibility"), QStringLiteral("1,0,x"));
    // Turning the configuration popup off in settings hides its item, as pmConfig shows below.
    rig.reg.WriteBool(AppKey, QStringLiteral("SonarConfigFormEnable"), false);
    open();
    form->UpdatePopupMenu();
    const auto shown = [&](TSonarPane::TPopupItem i) { return form->PopupItem(i)->isVisible(); };
    EXPECT_TRUE(shown(TSonarPane::pmCursor));
    EXPECT_FALSE(shown(TSonarPane::pmMarkers)) << "hidden by the list though its flags are set";
    EXPECT_FALSE(shown(TSonarPane::pmAcoZoom)) << "a non-number counts as visible; its flag is off";
    EXPECT_TRUE(shown(TSonarPane::pmZoom));
    EXPECT_TRUE(shown(TSonarPane::pmDisplay));
    EXPECT_FALSE(shown(TSonarPane::pmPosition));
    EXPECT_TRUE(shown(TSonarPane::pmSetup)) << "the head's popup flags default to on";
    EXPECT_FALSE(shown(TSonarPane::pmConfig));
    EXPECT_TRUE(shown(TSonarPane::pmAppSetup));
    // Only MarkerFormEnable and MarkerFormEnable3 are set, and marker items 0 and 2 show while
    // item 1 does not.
    EXPECT_TRUE(form->MarkerItem(0)->isVisible());
    EXPECT_FALSE(form->MarkerItem(1)->isVisible());
    EXPECT_TRUE(form->MarkerItem(2)->isVisible());

    // Down states follow what is open; a click toggles the tool's popup.
    form->PopupItem(TSonarPane::pmDisplay)->trigger();
    form->UpdatePopupMenu();
    EXPECT_TRUE(form->PopupItem(TSonarPane::pmDisplay)->isChecked());
    form->PopupItem(TSonarPane::pmZoom)->trigger();
    EXPECT_TRUE(flags.visibleOf(QStringLiteral("ZoomEnable")));

    // The acoustic zoom item is usable only while the console may send.
    flags.enabled[QStringLiteral("AcoZoomFormEnable")] = true;
    form->UpdatePopupMenu();
    // The item's enabled state must match CanSend, whichever value CanSend has on this head.
    EXPECT_EQ(form->PopupItem(TSonarPane::pmAcoZoom)->isEnabled(), pane().SonClient().CanSend());
}

TEST_F(SonarPane, AppSetupPopupEditsFlagsAndWritesThemBackOnClose)
{
    withTools();
    open();
    form->PopupItem(TSonarPane::pmAppSetup)->trigger();
    TfrmPopupSonarAppSetup* setup = form->AppSetupForm();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(form->AppSetupFormVisible());
    // Outside service mode the menu-visibility controls are disabled.
    EXPECT_FALSE(setup->MenuVisibility()->isEnabled()) << "menu flags only in service mode";
    EXPECT_TRUE(setup->Box(QStringLiteral("chkSetupFormEnable"))->isChecked());

    // The global CTD choice takes effect on the click, while the compass choice and the other
    // boxes are written back only when the popup closes.
    setup->Box(QStringLiteral("chkIsGlobalCTD"))->setChecked(true);
    EXPECT_TRUE(pane().CTDIsGlobal) << "at once";
    setup->Box(QStringLiteral("chkIsGlobalCompass"))->setChecked(true);
    EXPECT_FALSE(pane().SubCompassIsGlobal) << "on close";
    setup->Box(QStringLiteral("chkSetupFormEnable"))->setChecked(false);
    setup->Box(QStringLiteral("chkDisplayFormEnable"))->setChecked(true);
    // The zero button ticks the attitude depth offset box, which on close becomes
    // AuxMiniAttSenApplyOfs.
    setup->ZeroButton()->click();
    EXPECT_TRUE(setup->Box(QStringLiteral("chkAttitudeDepthOffset"))->isChecked());

    form->ToggleAppSetupForm();
    EXPECT_FALSE(form->AppSetupFormVisible());
    // Delivers the deferred delete so that the closed popup is really gone before AppSetupForm is
    // checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form->AppSetupForm(), nullptr);
    EXPECT_TRUE(pane().SubCompassIsGlobal);
    // Unticking chkSetupFormEnable turns off the head's setup popup slot, and the Display box
    // reaches the tools' enabled flags.
    EXPECT_FALSE(pane().SonClient().PopupSlot(TConSonar::spSetup).Enable);
    EXPECT_TRUE(flags.enabledOf(QStringLiteral("DisplayFormEnable")));
    EXPECT_TRUE(pane().AuxMiniAttSenApplyOfs);
}

TEST_F(SonarPane, SettingsAreReadAndWrittenUnderTheApplicationKey)
{
    rig.reg.WriteBool(AppKey, QStringLiteral("CTDIsGlobal"), true);
    rig.reg.WritePoint(AppKey, QStringLiteral("AppSetupFormPosn"), QPoint(30, 40));
    rig.reg.WriteBool(AppKey, QStringLiteral("AppSetupFormEnable"), false);
    // The hint stored under Hints/SonPause becomes the master LED's tooltip.
    rig.reg.WriteString(QStringLiteral("Hints"), QStringLiteral("SonPause"), QStringLiteral("Hold the head"));
    // StartPaused under the head key starts the pane paused, with its LED blinking.
    rig.reg.WriteBool(HeadKey, QStringLiteral("StartPaused"), true);
    open();
    EXPECT_TRUE(pane().CTDIsGlobal);
    EXPECT_EQ(pane().AppSetupFormPosn, QPoint(30, 40));
    EXPECT_FALSE(pane().AppSetupFormEnable);
    EXPECT_FALSE(pane().ItemShown(TSonarPane::pmAppSetup));
    EXPECT_EQ(form->MasterLed()->toolTip(), QStringLiteral("Hold the head"));
    EXPECT_TRUE(pane().SonClient().Paused);
    EXPECT_TRUE(form->MasterLed()->Blinking());

    pane().SubCompassIsGlobal = true;
    pane().AppSetupFormPosn = QPoint(5, 6);
    // Saving writes the pane's fields under the application key and the head's Params block under
    // the head key.
    form->SaveSettings();
    EXPECT_TRUE(rig.reg.ReadBool(AppKey, QStringLiteral("SubCompassIsGlobal"), false));
    EXPECT_EQ(rig.reg.ReadPoint(AppKey, QStringLiteral("AppSetupFormPosn"), QPoint()), QPoint(5, 6));
    EXPECT_TRUE(rig.reg.ValueExists(AppKey, QStringLiteral("ShowHints")));
    EXPECT_TRUE(rig.reg.ValueExists(HeadKey, QStringLiteral("Params"))) << "the head's block last";

    // The LED's click lets the head run again.
    form->MasterLed()->OnClick(form->MasterLed());
    EXPECT_FALSE(pane().SonClient().Paused);
    EXPECT_FALSE(form->MasterLed()->Blinking());
}

TEST_F(SonarPane, AReplayingPaneSavesNothing)
{
    // The replaying pane's SaveSettings leaves the registry untouched, even after a field has
    // changed.
    openLogic(true);
    pane().SubCompassIsGlobal = true;
    pane().SaveSettings();
    EXPECT_FALSE(rig.reg.ValueExists(AppKey, QStringLiteral("SubCompassIsGlobal")));
    EXPECT_FALSE(rig.reg.ValueExists(AppKey, QStringLiteral("ShowHints")));
}

TEST_F(SonarPane, WithoutAStoreThePaneReadsAndWritesNothing)
{
    TSonarPaneParts parts;
    parts.Connection = &rig.ex;
    // No registry at all: without a head key the head controller stays inactive, and saving or the
    // first paint must not write anywhere.
    form = std::make_unique<TbaSonarForm>(TAppFormArgs{nullptr, nullptr, AppKey, QStringLiteral("Sonar"), false}, parts);
    EXPECT_FALSE(form->HasRegistry());
    EXPECT_FALSE(pane().SonClient().Active()) << "no key, no head";
    form->SaveSettings();
    form->AfterFirstPaint();
    EXPECT_FALSE(rig.reg.ValueExists(AppKey, QStringLiteral("ShowHints")));
}

TEST_F(SonarPane, UnitsNameTheRangeAndTheGlobalPictureIsKnown)
{
    openLogic();
    ASSERT_TRUE(pings(1));
    // In metres the range format is "%dM"; after SetUnits(1) it is "%dFt", and the plot's range
    // unit follows.
    EXPECT_EQ(view->RangeFormat, QStringLiteral("%dM"));
    // The plot is registered globally under its head's node while the pane lives and removed when
    // it closes.
    EXPECT_EQ(NodeSonPlot(HeadNode), &plot());
    pane().SonClient().SetUnits(1);
    EXPECT_EQ(view->RangeFormat, QStringLiteral("%dFt"));
    EXPECT_EQ(plot().RangeUnit(), 1);
    closeLogic();
    EXPECT_EQ(NodeSonPlot(HeadNode), nullptr) << "a closed pane leaves the global picture";
}

TEST_F(SonarPane, RegisteredAsTheSonarApplicationsForm)
{
    // Registration puts a factory for the Sonar form in the class table; the last line leaves a
    // placeholder factory there so that other tests do not build full Sonar forms.
    TbaSonarForm::Register();
    const TAppFormClass& make = AppFormClasses()[atSonar];
    ASSERT_TRUE(make);
    std::unique_ptr<TBasicAppForm> f(make(TAppFormArgs{nullptr, &rig.reg, AppKey, QStringLiteral("Sonar"), false}));
    EXPECT_NE(qobject_cast<TbaSonarForm*>(f.get()), nullptr);
    f.reset();
    SetAppFormClass(atSonar, [](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, atSonar); });
}

TEST_F(SonarPane, ThreeDModeNeedsAGenericBoardOfSubtypeFiveOrFifteenOrByte76)
{
    struct Case
    {
        int board, subtype, byte76;
        bool capable;
    };
    // As the cases show, a nonzero byte 76 makes either board capable, while subtype 5 or 15 is
    // enough only on board 15.
    const Case cases[] = {
        {15, 5, 0, true}, {15, 15, 0, true}, {15, 40, 0, false}, {15, 40, 3, true}, {2, 5, 0, false}, {2, 0, 3, true},
    };
    for (const Case& c : cases) {
        closeLogic();
        // The board number sits above the low byte, so board 15 gives the version word 15 × 256 +
        // 3 = 3843.
        rig.sim.Head().SetVersionWord(uint32_t(c.board) << 8 | 3);
        TUserCfg cfg = rig.sim.Head().UserCfg();
        cfg.Bytes[TUserCfg::GenericSubtypeAt] = uint8_t(c.subtype);
        cfg.Bytes[76] = uint8_t(c.byte76);
        rig.sim.Head().SetUserCfg(cfg);
        openLogic();
        // The check waits for the head's configuration to arrive, since the result is asserted
        // only after that.
        ASSERT_TRUE(rig.tickUntil([&] { return view->Messages.contains(QStringLiteral("BBUser From Head 2")); }));
        EXPECT_EQ(pane().Is3D, c.capable) << c.board << " " << c.subtype << " " << c.byte76;
        EXPECT_EQ(view->Phase3DShown, c.capable);
    }
}

TEST_F(SonarPane, TheActivePaneHighlightsItsHeadControls)
{
    open();
    // Activating lights both the gain and range panels, and deactivating switches the highlight
    // off again.
    form->Activate();
    EXPECT_TRUE(form->GainPanel()->Highlight());
    EXPECT_TRUE(form->RangePanel()->Highlight());
    form->Deactivate();
    EXPECT_FALSE(form->GainPanel()->Highlight());
}

TEST_F(SonarPane, ZoomFrameAsksTheHeadForAZoomedScanWhileThePopupIsOpen)
{
    withTools();
    open();
    ASSERT_TRUE(pings(1));
    TConSonar& s = pane().SonClient();
    // With the popup hidden, a zoom request ends any zoom; once its flag is visible the same call
    // queues a zoom, sent with the magnifier factor 2.4 rounded to 2.
    pane().AcoZoom()->OnAcoZoom();
    EXPECT_TRUE(s.ZoomOffPending()) << "no popup: zoom off";
    flags.visible[QStringLiteral("AcoZoomFormEnable")] = true;
    pane().AcoZoom()->OnAcoZoom();
    EXPECT_TRUE(s.ZoomPending());
    ASSERT_TRUE(rig.tickUntil([&] { return !rig.commands(HeadCommand::AcoZoom).empty(); }));
    EXPECT_EQ(rig.commands(HeadCommand::AcoZoom).back().u8(HeadCommand::PayloadOffset + 8), 2)
        << "the magnifier's factor to the nearest whole number";
}

TEST_F(SonarPane, AcoZoomPopupAsksTheHeadForItsWindowAndEndsTheZoomWhenItCloses)
{
    RegisterSonarTools();
    RegisterSonarPlotPopups();
    open();
    ASSERT_TRUE(pings(1));
    TConSonar& s = pane().SonClient();
    TSonarAcoZoomTool* zoom = pane().AcoZoom();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->Bins(), s.Params().Bins()) << "the head's bins reach the zoom";
    ASSERT_GT(zoom->Bins(), 1);

    const auto requests = [&] { return rig.commands(HeadCommand::AcoZoom).size(); };
    const auto offs = [&] { return rig.commands(HeadCommand::AcoZoomOff).size(); };
    // The first paint restores the popups as they were saved.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return form->Painted(); }));
    const size_t offsBefore = offs();
    pane().ItemClick(TSonarPane::pmAcoZoom);
    ASSERT_TRUE(zoom->FormVisible(QStringLiteral("AcoZoomFormEnable")));
    TestSupport::pumpPending();
    // Two extra ticks after the first request show that opening the popup sends only one request.
    ASSERT_TRUE(rig.tickUntil([&] { return requests() > 0; }));
    rig.tick();
    rig.tick();
    EXPECT_EQ(requests(), 1u) << "opening asks once";
    EXPECT_EQ(offs(), offsBefore) << "and never ends the zoom first";
    const TConMsg sent = rig.commands(HeadCommand::AcoZoom).back();
    // The command is the header followed by exactly one zoom record, which is decoded and compared
    // field by field with the tool's own request.
    ASSERT_EQ(sent.Length(), HeadCommand::PayloadOffset + TAcoZoomParamsRec::Size);
    const TAcoZoomParamsRec rec = TAcoZoomParamsRec::decode(sent.data() + HeadCommand::PayloadOffset);
    const TAcoZoomParamsRec asked = TAcoZoomParamsRec::decode(zoom->ZoomRequest().data());
    EXPECT_EQ(rec.SectorStart, asked.SectorStart);
    EXPECT_EQ(rec.SectorEnd, asked.SectorEnd);
    EXPECT_EQ(rec.FirstBin, asked.FirstBin);
    EXPECT_EQ(rec.LastBin, asked.LastBin);
    EXPECT_EQ(rec.Pos, asked.Pos);
    EXPECT_GT(rec.Width, 0u) << "the popup's size goes with the window";
    EXPECT_LT(rec.FirstBin, rec.LastBin);
    EXPECT_LE(rec.LastBin, s.Params().Bins() - 1);
    EXPECT_EQ(rec.Factor, uint8_t(std::nearbyint(pane().PictureTool()->MagnifierZoom())));

    // The same bin count again asks for the same window once more; a new count too.
    const size_t before = requests();
    // Setting the same bin count again still sends a new request.
    zoom->SetBins(zoom->Bins());
    TestSupport::pumpPending();
    ASSERT_TRUE(rig.tickUntil([&] { return requests() > before; }));

    // The display sized in steps, as a drag does: the frame follows each step, the head is asked
    // once the sizing has settled.
    TSonPlotSettings& settings = *plot().Settings();
    ASSERT_NE(settings.AcoZoom, nullptr);
    TSonPlotWidget& display = form->PlotWidget();
    const size_t before27 = requests();
    const QSize was = display.size();
    const int pct = settings.Magnifier().ZoomSizePct();
    // For each step the frame's half-width follows the display, width × pct / 100 / 2; a width of
    // 320 with pct 50 would give 80.
    for (int k = 1; k <= 5; ++k) {
        display.resize(was + QSize(8 * k, 6 * k));
        rig.tick();
        EXPECT_DOUBLE_EQ(plot().Markers().GetMarkerSize(settings.AcoZoom->FrameMarker())[0],
                         display.width() * pct / 100.0 / 2);
    }
    EXPECT_EQ(requests(), before27) << "not at every step";
    // Sizing is settled when the tool stops reporting Settling, or when the acoustic zoom is gone
    // from the settings.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !settings.AcoZoom || !settings.AcoZoom->Settling(); }));
    ASSERT_TRUE(zoom->FormVisible(QStringLiteral("AcoZoomFormEnable")));
    TestSupport::pumpPending();
    ASSERT_TRUE(rig.tickUntil([&] { return requests() > before27; }));
    rig.tick();
    rig.tick();
    EXPECT_EQ(requests(), before27 + 1);
    TAcoZoomRequest resized{};
    std::copy_n(rig.commands(HeadCommand::AcoZoom).back().data() + HeadCommand::PayloadOffset, resized.size(),
                resized.begin());
    TAcoZoomRequest now = zoom->ZoomRequest();
    // Byte 8 holds the factor, which the pane fills in; it is copied over so that the rest of the
    // window is compared byte for byte.
    now[8] = resized[8];   // the factor, filled by the pane
    EXPECT_EQ(resized, now) << "the window as it stands after the sizing";

    const size_t offsOpen = offs(), asking = requests();
    // Closing the popup sends one zoom-off, makes no new request, and the zoom-off is the last
    // command the head receives.
    pane().ItemClick(TSonarPane::pmAcoZoom);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(zoom->FormVisible(QStringLiteral("AcoZoomFormEnable")));
    ASSERT_TRUE(rig.tickUntil([&] { return offs() > offsOpen; }));
    rig.tick();
    EXPECT_EQ(offs(), offsOpen + 1) << "closing ends the zoom once";
    EXPECT_EQ(requests(), asking);
    EXPECT_EQ(rig.commandOrder().back(), HeadCommand::AcoZoomOff) << "the zoom ends last";
    EXPECT_EQ(rig.commands(HeadCommand::AcoZoomOff).back().Length(), HeadCommand::AcoZoomOffLength);
}

TEST_F(SonarPane, AcoZoomPopupFillsTheLastDockPaneOfTheApplication)
{
    RegisterSonarTools();
    RegisterSonarPlotPopups();
    open();
    ASSERT_TRUE(pings(1));
    const TAppFormArgs args{nullptr, &rig.reg, QStringLiteral("Apps\\Sonar\\Dock"), QStringLiteral("AcoZoomDock"), false};
    TbaAcoZoomDockForm first(args), last(args);
    TAppList apps;
    apps.Add(form.get());
    apps.Add(&first);
    apps.Add(&last);
    // The last dock form in the list is chosen, and a list holding no dock gives nullptr.
    ASSERT_EQ(LastAcoZoomDock(apps), &last);
    TAppList none;
    none.Add(form.get());
    EXPECT_EQ(LastAcoZoomDock(none), nullptr);

    last.resize(320, 200);
    last.show();
    // The first paint restores the popups as they were saved, closing one opened before it.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return form->Painted(); }));
    // The hook captures the local list and is cleared at the end of the test so that it never
    // outlives that list.
    pane().FindZoomDock = [&]() -> QWidget* { return LastAcoZoomDock(apps); };
    pane().ItemClick(TSonarPane::pmAcoZoom);
    // The pane owns the popup and may free it: held so that its going is a failure, not a crash.
    QPointer<TfrmPopupSonarAcoZoom> popup = last.findChild<TfrmPopupSonarAcoZoom*>();
    ASSERT_FALSE(popup.isNull()) << "opened in the dock pane";
    EXPECT_FALSE(popup->CaptionShown());
    EXPECT_FALSE(popup->Sizable()) << "the pane sizes it";
    // Waits until the popup has taken the dock's size or has gone; the next assertion tells the
    // two apart.
    TestSupport::pumpUntil([&] { return !popup || popup->size() == last.size(); });
    ASSERT_FALSE(popup.isNull()) << "nothing closes it while it is shown";
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), last.size()) << "and fills it";
    pane().ItemClick(TSonarPane::pmAcoZoom);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pane().FindZoomDock = nullptr;
}

TEST_F(SonarPane, HostedUnderAPlainMainWindow)
{
    QMainWindow window;
    PlainWindowHost host(window);
    // The guard is declared after the window and the host, so it runs first and frees the form
    // while both still exist.
    const auto release = qScopeGuard([this] { form.reset(); });   // before the window that holds it
    withTools();
    flags.enabled[QStringLiteral("PositionFormEnable")] = true;
    TbaSonarForm& f = open(false, &window);
    window.setCentralWidget(&f);
    window.resize(320, 300);
    window.show();
    ASSERT_EQ(f.window(), &window);

    // Pings reach the picture.
    ASSERT_TRUE(pings(5));
    EXPECT_GE(storedPings(), 4);
    EXPECT_TRUE(messages.contains(QStringLiteral("Alive From Head 2")));

    // The controls reach the head controller.
    TConSonar& s = pane().SonClient();
    const uint16_t range = s.Params().RangeWord();
    f.RangePanel()->Spin(1);
    EXPECT_NE(s.Params().RangeWord(), range);
    f.MasterLed()->OnClick(f.MasterLed());
    EXPECT_TRUE(s.Paused);
    f.MasterLed()->OnClick(f.MasterLed());
    EXPECT_FALSE(s.Paused);

    // Each key moves the pane and reaches the window too, which keeps cycle and zoom for itself.
    f.VuskKey(nullptr, 1);
    EXPECT_EQ(plot().DisplayMode(), TBasicSonPlot::dmDown);
    f.VuskKey(nullptr, 10);
    f.VuskKey(nullptr, 9);
    EXPECT_EQ(host.keys, (std::vector<uint8_t>{1, 10, 9}));

    // No list of panes under this window: the acoustic zoom finds no dock and stays in its popup.
    ASSERT_TRUE(pane().FindZoomDock);
    EXPECT_EQ(pane().FindZoomDock(), nullptr);
}

// The sonar pane's colour schemes live under the console's own path; only the positioning window
// keeps its schemes under a root of its own.
TEST_F(SonarPane, ColourSchemesStayUnderTheConsolesPath)
{
    open();
    TSonCols& colours = form->Colours();
    // An empty root path and the registry's own path mean that a saved scheme lands under
    // TSonCols::Key in the console's store.
    EXPECT_TRUE(colours.RootPath().isEmpty());
    EXPECT_EQ(colours.RegPath(), rig.reg.RegPath());
    colours.SaveSchemeAs(QStringLiteral("Mine"));
    EXPECT_TRUE(rig.reg.ValueExists(QString::fromLatin1(TSonCols::Key), QStringLiteral("Mine")));
    // The same name must not appear under the separate root path checked here.
    EXPECT_FALSE(rig.reg.ValueExists(QStringLiteral("\\SOFTWARE\\Brantel\\QuorNav\\Colours\\Sonar"), QStringLiteral("Mine")));
}
