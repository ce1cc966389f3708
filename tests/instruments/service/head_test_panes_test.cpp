// The Test and Spectrum panes: their logic through recording views, their forms offscreen, and
// a Test pane on the simulated card beside a head that sends data nobody asked for.

#include "head_test_fixture.h"
#include "support/pane_console_fixture.h"

#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "instruments/service/band_sweep_form.h"
#include "instruments/service/head_test_form.h"
#include "sim/sim_head.h"
#include "support/card_road.h"
#include "support/pump.h"
#include "support/widget_checks.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPaintEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QRegion>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSpinBox>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace HeadTestPanesTest {

using namespace HeadTestFixture;
using PaneConsoleFixture::LinkedPaneConsole;

// A Test pane view that records each call's arguments. ShowDb and ShowDetects also append their
// names to calls, so tests can check which of them a reply triggered and in what order.
struct TestView : THeadTestPaneView
{
    QStringList calls;
    std::vector<int> nodes;
    int selected = -1, kHz = 0, gainL = -1, gainR = -1;
    // The enabled flags start true so a call switching them off is visible.
    bool chan2Enabled = true, chan2Checked = false, gainREnabled = true;
    QVector<QPointF> db, detects;
    QString cursor;

    void AddNode(int Node) override { nodes.push_back(Node); }
    void SelectNode(int Index) override { selected = Index; }
    void ShowFrequency(int KHz) override { kHz = KHz; }
    void EnableChan2(bool Enabled, bool Checked) override { chan2Enabled = Enabled; chan2Checked = Checked; }
    void EnableGainR(bool Enabled) override { gainREnabled = Enabled; }
    void ShowGains(int L, int R) override { gainL = L; gainR = R; }
    void ShowDb(const QVector<QPointF>& P) override { db = P; calls << "ShowDb"; }
    void ShowDetects(const QVector<QPointF>& P) override { detects = P; calls << "ShowDetects"; }
    void ShowCursor(const QString& T) override { cursor = T; }
};

// The Spectrum form at 700 x 400 with head 20 come up to where it takes sweeps.
std::unique_ptr<TbaSpectrumForm> showBootedSpectrum(LinkedPaneConsole& console)
{
    // Shows the form at 700 x 400 and handles pending events before any head message arrives.
    auto form = console.showForm<TbaSpectrumForm>(QStringLiteral("Apps\\Spectrum\\Spectrum"),
                                                  QStringLiteral("Spectrum"), 700, 400);
    TestSupport::pumpPending();
    // Bring-up in order: two alives asking for parameters, the version, a 325 kHz configuration,
    // then an alive with SentCfg.
    console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    console.deliver(versionFrom(TestHeadNode));
    console.deliver(bbUserFrom(TestHeadNode, 325, 0));
    console.deliver(aliveFrom(TestHeadNode, SentCfg | NeedsParams));
    return form;
}

// A Test pane on a console of its own with head 20 coming up on it.
struct TestPaneRig
{
    // Members are constructed in declaration order, so console and view exist before pane is built
    // from them.
    LinkedPaneConsole console;
    TestView view;
    THeadTestPane pane{view, console.parts()};

    // Start runs in the constructor, so each test sees the view as the pane's start left it.
    TestPaneRig() { pane.Start(); }
    void deliver(const TConMsg& m) { console.deliver(m); }
    // Counts every mtHeadCommand the console's link has carried.
    int commandsSent() const { return console.link.Count(mtHeadCommand); }
};

// Right after Start the view holds 325 kHz, gains 210 and 192, and a 500-point line at -80. Alives
// add each node once, in arrival order, and the first becomes the test node.
TEST(HeadTestPanes, TestPaneTakesTheFirstHeadAliveAndListsTheRest)
{
    TestPaneRig r;
    EXPECT_EQ(r.view.kHz, 325);
    EXPECT_EQ(r.view.gainL, 210);
    EXPECT_EQ(r.view.gainR, 192);
    ASSERT_EQ(r.view.db.size(), 500);
    EXPECT_EQ(r.view.db[499], QPointF(499, -80));
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.deliver(aliveFrom(OtherHeadNode, NeedsParams));
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    EXPECT_EQ(r.view.nodes, (std::vector<int>{TestHeadNode, OtherHeadNode}));
    EXPECT_EQ(r.view.selected, 0);
    EXPECT_EQ(r.pane.TestClient().Node(), TestHeadNode);
    r.pane.NodeChosen(1);
    EXPECT_EQ(r.pane.TestClient().Node(), OtherHeadNode);
    // An index past the two listed nodes leaves the choice unchanged.
    r.pane.NodeChosen(7);   // no such item
    EXPECT_EQ(r.pane.TestClient().Node(), OtherHeadNode);
}

TEST(HeadTestPanes, TestPaneFollowsTheHeadsConfiguration)
{
    // Each case gives the head's two frequencies and channel count, with the expected state of the
    // right-gain and channel 2 controls.
    struct Case { const char* what; uint16_t kHz1, kHz2; uint8_t channels; bool gainR, chan2; };
    const Case cases[] = {
        {"two channels, two gains", 200, 675, 2, true, true},
        {"one channel", 450, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        TestPaneRig r;
        r.deliver(aliveFrom(TestHeadNode, NeedsParams));
        r.deliver(aliveFrom(TestHeadNode, NeedsParams));
        r.deliver(versionFrom(TestHeadNode));
        r.deliver(bbUserFrom(TestHeadNode, c.kHz1, c.kHz2, c.channels));
        EXPECT_EQ(r.view.kHz, c.kHz1) << c.what;
        EXPECT_EQ(r.view.gainREnabled, c.gainR) << c.what;
        EXPECT_EQ(r.view.chan2Enabled, c.chan2) << c.what;
        // After the configuration, channel 2 is not ticked in either case.
        EXPECT_FALSE(r.view.chan2Checked) << c.what;
    }
    TestPaneRig r;
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.deliver(versionFrom(TestHeadNode, 2));   // not a scanning head: its configuration says nothing here
    r.deliver(bbUserFrom(TestHeadNode, 900, 0, 1));
    // Still the start's 325 kHz, and channel 2 stays enabled.
    EXPECT_EQ(r.view.kHz, 325);
    EXPECT_TRUE(r.view.chan2Enabled);
}

// Ticking channel 2 shows its 675 kHz. At the head's next SentCfg alive a single command goes out
// with Chan2 set and channel 1's word for 675000. The gain gestures then change the shown gains.
TEST(HeadTestPanes, SecondChannelSendsOnceWithItsFrequency)
{
    TestPaneRig r;
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.deliver(versionFrom(TestHeadNode));
    r.deliver(bbUserFrom(TestHeadNode, 200, 675));
    r.deliver(aliveFrom(TestHeadNode, SentCfg | NeedsParams));
    ASSERT_EQ(r.commandsSent(), 1);
    r.pane.Chan2Clicked(true);
    EXPECT_EQ(r.view.kHz, 675);
    r.deliver(aliveFrom(TestHeadNode, SentCfg));
    ASSERT_EQ(r.commandsSent(), 2) << "one command for the whole change";
    const TConMsg* cmd = r.console.link.Last(mtHeadCommand);
    // Chan2 and channel 1's transmit word are read from the last command only.
    EXPECT_EQ(cmd->view().u8(HeadTest::CmdAt::Chan2), 1);
    EXPECT_EQ(cmd->view().u32(HeadTest::CmdAt::TxWord + 4), FreqToDdsWord(675000, 1));
    // From 210 and 192 this double-click gives 250 and 232.
    r.pane.GainCaptionDoubleClick();
    EXPECT_EQ(std::pair(r.view.gainL, r.view.gainR), std::pair(250, 232));
    r.pane.GainsMoved(5, 55);
    // Only the right gain changes here, to 200; the left stays 250.
    EXPECT_EQ(std::pair(r.view.gainL, r.view.gainR), std::pair(250, 200));
    r.pane.GainPanelDoubleClick();
    // A double-click on the panel zeroes both gains, and the client's right gain follows.
    EXPECT_EQ(std::pair(r.view.gainL, r.view.gainR), std::pair(0, 0));
    EXPECT_EQ(r.pane.TestClient().GetGainR(), 0);
}

// Detection times map to samples at 781.25 per sample. 156250 is sample 200, 389844 is sample 499,
// and 406250 is sample 520, past the last. That one and the zero time give no point.
TEST(HeadTestPanes, TestRepliesBecomeTheDbLineAndDetections)
{
    TestPaneRig r;
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    // Sample 200 at 100 ms, sample 499 at the window's end, and one past it.
    r.deliver(testReplyFrom(TestHeadNode, {156250, 0, 389844, 406250}));
    ASSERT_EQ(r.view.db.size(), 500);
    // Sample 217 holds 217 under the fixture's i % 251 and maps to 0 dB.
    EXPECT_DOUBLE_EQ(r.view.db[217].y(), 0.0);
    EXPECT_DOUBLE_EQ(r.view.db[3].y(), SampleToDb(3));
    ASSERT_EQ(r.view.detects.size(), 2) << "none for a zero time or past the window";
    EXPECT_EQ(r.view.detects[0], QPointF(200, SampleToDb(200)));
    // A detection's y is the dB of the sample at its index, here 499 % 251 = 248.
    EXPECT_EQ(r.view.detects[1], QPointF(499, SampleToDb(499 % 251)));
}

// ShowDb and ShowDetects are called only when the line or the detections differ from what the view
// already holds.
TEST(HeadTestPanes, TestRepliesReachTheChartOnlyWhenTheyChangeIt)
{
    TestPaneRig r;
    r.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.view.calls.clear();
    r.deliver(testReplyFrom(TestHeadNode, {156250}));
    EXPECT_EQ(r.view.calls, (QStringList{"ShowDb", "ShowDetects"}));
    r.view.calls.clear();
    r.deliver(testReplyFrom(TestHeadNode, {156250}));
    EXPECT_TRUE(r.view.calls.isEmpty()) << "the same reply again: " << r.view.calls.join(',').toStdString();
    // Same samples; the detection moves to 100000 / 781.25 = 128.
    r.deliver(testReplyFrom(TestHeadNode, {100000}));
    EXPECT_EQ(r.view.calls, QStringList{"ShowDetects"}) << "the same line with a new detection";
    EXPECT_EQ(r.view.detects, (QVector<QPointF>{QPointF(128, SampleToDb(128))}));
    r.view.calls.clear();
    r.deliver(testReplyFrom(TestHeadNode, {}));
    EXPECT_EQ(r.view.calls, QStringList{"ShowDetects"}) << "the detection gone";
    EXPECT_TRUE(r.view.detects.isEmpty());
    r.view.calls.clear();
    // Every sample one step up: a new line, no detections as before.
    std::vector<uint8_t> p(size_t(HeadTest::ReplySize), 0);
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        p[size_t(HeadTest::SamplesAt + i)] = uint8_t(i % 251 + 1);
    r.deliver(fromHead(mtTestData, p, SeqSingle, TestHeadNode));
    EXPECT_EQ(r.view.calls, QStringList{"ShowDb"});
    // Sample 3 now holds 4.
    EXPECT_DOUBLE_EQ(r.view.db[3].y(), SampleToDb(4));
}

TEST(HeadTestPanes, AxisLabelsAndCursorTexts)
{
    // Every hundredth sample is labelled with half its index, and the fifties in between stay
    // blank.
    const std::pair<int, const char*> labels[] = {{0, "0"}, {50, ""}, {100, "50"}, {150, ""}, {200, "100"}, {500, "250"}};
    for (const auto& [n, text] : labels)
        EXPECT_EQ(HeadTestPane::AxisLabel(n).toStdString(), text) << n;
    // Both texts read 100 ms: 200.4 x 250000 / 500 and 100 x 500000 / 500 both come to about
    // 100000. The amplitudes -13.5 and 2.5 show as -14 and 2.
    EXPECT_EQ(HeadTestPane::CursorText(200.4, -13.5, 250000).toStdString(), "T=100 ms, A=-14 Db");
    EXPECT_EQ(HeadTestPane::CursorText(100, 2.5, 500000).toStdString(), "T=100 ms, A=2 Db");
    // 1234567.8 Hz shows as 1234 KHz, and -3.5 as -4.
    EXPECT_EQ(SpectrumPane::CursorText(1234567.8, -3.5).toStdString(), "F=1234 KHz, A=-4 Db");
    EXPECT_EQ(HeadTestPane::DetectIndex(156250), 200);
    // Together these give 781.25 per sample; 520 lies past the 500 samples.
    EXPECT_EQ(HeadTestPane::DetectIndex(406250), 520);
}

// --- spectrum --------------------------------------------------------------------------------

struct SpectView : TSpectrumPaneView
{
    // Records the Spectrum pane's view calls; clears and shows count how often the levels were
    // wiped and redrawn.
    std::vector<int> nodes;
    int selected = -1, gain = -1, startKHz = -1, clears = 0, shows = 0;
    QVector<SpectrumPane::TLevel> levels;
    QString cursor;

    void AddNode(int Node) override { nodes.push_back(Node); }
    void SelectNode(int Index) override { selected = Index; }
    void ShowGain(int P) override { gain = P; }
    void ShowStartKHz(int K) override { startKHz = K; }
    void ClearLevels() override { ++clears; levels.clear(); }
    void ShowLevels(const QVector<SpectrumPane::TLevel>& L) override { levels = L; ++shows; }
    void ShowCursor(const QString& T) override { cursor = T; }
};

struct SpectPaneRig
{
    LinkedPaneConsole console;
    SpectView view;
    // Declared after console and view, which it is constructed from.
    TSpectrumPane pane{view, console.parts()};

    SpectPaneRig() { pane.Start(); }
};

// A reply of two points with three levels each becomes coloured levels. They are blue, red and
// white by position in the point, at 455000 below the sent frequency, and the level of 255 is
// dropped above the axis.
TEST(HeadTestPanes, SweepsBecomeColouredLevelsInsideTheAxis)
{
    SpectPaneRig r;
    EXPECT_EQ(r.view.gain, 75);
    // 75 percent of 255 is 191.25, held as 191.
    EXPECT_EQ(r.pane.SpectClient().Gain(), 191);
    r.console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    ASSERT_EQ(r.pane.SpectClient().Node(), TestHeadNode);
    // The start word for 555000 Hz shows as 100 kHz after the 455000 offset; the step word is for
    // 1000 Hz.
    const uint32_t start = FreqToDdsWord(455000 + 100000, 1), step = FreqToDdsWord(1000, 1);
    std::vector<uint8_t> p(10 + 6, 0);
    LE::put32(p.data(), start);
    LE::put32(p.data() + 4, step);
    // A count of 2, so the six bytes after the ten-byte header are two points of three levels.
    LE::put16(p.data() + 8, 2);
    const uint8_t levels[] = {0, 255, 217, 100, 150, 120};   // 255 lies above the axis
    std::copy(std::begin(levels), std::end(levels), p.begin() + 10);
    r.console.deliver(fromHead(mtSpectData, p, SeqSingle, TestHeadNode));
    EXPECT_EQ(r.view.startKHz, 100);
    ASSERT_EQ(r.view.levels.size(), 5) << "13.6 dB lies above the axis";
    // Expected frequencies come from converting the same words back, minus 455000.
    const double f0 = double(DdsWordToFreq(start, 1)) - 455000, f1 = f0 + DdsWordToFreq(step, 1);
    const std::tuple<double, QColor, double> expected[] = {
        {f0, Qt::blue, SampleToDb(0)}, {f0, Qt::white, 0.0},
        {f1, Qt::blue, SampleToDb(100)}, {f1, Qt::red, SampleToDb(150)}, {f1, Qt::white, SampleToDb(120)}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.view.levels[i].Hz, std::get<0>(expected[i])) << i;
        EXPECT_EQ(r.view.levels[i].Colour, std::get<1>(expected[i])) << i;
        EXPECT_DOUBLE_EQ(r.view.levels[i].Db, std::get<2>(expected[i])) << i;
    }
    for (const SpectrumPane::TLevel& l : r.view.levels)
        EXPECT_GE(l.Db, SpectrumPane::AxisMinDb);   // level 0 is -77.5 dB: inside
}

// Each new plot geometry clears the levels and sets two points per pixel, with start and stop
// offset by 455000. A repeat does nothing. A width giving under 10 points still clears, but leaves
// count and step as they were.
TEST(HeadTestPanes, OnlyANewPlotOrADoubleClickChangesTheSweep)
{
    SpectPaneRig r;
    TConSpectrum& c = r.pane.SpectClient();
    r.pane.PlotGeometry(10, 2000000, 400);
    EXPECT_EQ(c.Points(), 800);
    EXPECT_EQ(c.StartWord(), FreqToDdsWord(455010, 1));
    EXPECT_EQ(c.StopWord(), FreqToDdsWord(2455000, 1));
    // 800 points over the span from start to stop.
    EXPECT_EQ(c.StepWord(), (c.StopWord() - c.StartWord()) / 800);
    EXPECT_EQ(r.view.clears, 1);
    r.pane.PlotGeometry(10, 2000000, 400);
    EXPECT_EQ(r.view.clears, 1) << "the same plot again: nothing";
    const uint32_t step = c.StepWord();
    r.pane.PlotGeometry(10, 1000000, 4);
    // 4 pixels give 8 points, under 10, so the client keeps 800.
    EXPECT_EQ(c.StepWord(), step) << "8 points: the step stays";
    EXPECT_EQ(c.Points(), 800);
    r.pane.PlotGeometry(10, 1000000, 300);
    EXPECT_EQ(c.Points(), 600);
    r.pane.DoubleClick();
    // Four clears: the first geometry, the 4-pixel one, the 300-pixel one and the double-click.
    EXPECT_EQ(r.view.clears, 4);
    EXPECT_EQ(c.Points(), 600);
}

// ShowLevels is called only when the levels to show differ from the last shown. A clear or a new
// dB range counts as a difference.
TEST(HeadTestPanes, ASweepReachesTheOverlayOnlyWhenItsLevelsChange)
{
    SpectPaneRig r;
    r.console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    r.pane.PlotGeometry(10, 2000000, 400);
    TConSpectrum& c = r.pane.SpectClient();
    // Builds a sweep of Count points on the client's current start and step, using the simulated
    // head's reply.
    const auto sweep = [&](int Count) {
        r.console.deliver(fromHead(mtSpectData, TSimHead::SpectReply(c.StartWord(), c.StepWord(), Count), SeqSingle,
                                   TestHeadNode));
    };
    sweep(40);
    ASSERT_EQ(r.view.shows, 1);
    ASSERT_FALSE(r.view.levels.isEmpty());
    sweep(40);
    EXPECT_EQ(r.view.shows, 1) << "the same sweep again";
    // Levels of the 40-point sweep, kept to compare with the shorter one.
    const qsizetype forty = r.view.levels.size();
    sweep(20);
    EXPECT_EQ(r.view.shows, 2) << "a shorter one";
    EXPECT_LT(r.view.levels.size(), forty);
    // Cleared, the same sweep shows again.
    r.pane.DoubleClick();
    ASSERT_TRUE(r.view.levels.isEmpty());
    sweep(20);
    EXPECT_EQ(r.view.shows, 3);
    EXPECT_FALSE(r.view.levels.isEmpty());
    // Inside a narrower axis fewer levels lie: a new picture of the same sweep.
    const qsizetype twenty = r.view.levels.size();
    // Narrowing the axis to -78 .. -30 dB drops the levels above -30, so even an unchanged sweep
    // is shown again.
    r.pane.SetDbRange(-78, -30);
    sweep(20);
    EXPECT_EQ(r.view.shows, 4);
    EXPECT_LT(r.view.levels.size(), twenty);
    for (const SpectrumPane::TLevel& l : r.view.levels)
        EXPECT_LE(l.Db, -30);
}

// --- forms -----------------------------------------------------------------------------------

TEST(HeadTestPanes, TestFormPlotsOnItsChart)
{
    // The Test form shows the pane's start state in its controls and chart and turns control
    // changes into client settings. The left gain bar reads 255 minus the gain, 45 for 210, so 0
    // sets 255.
    LinkedPaneConsole console;
    auto form = console.showForm<TbaTestForm>(QStringLiteral("Apps\\Test\\Test"), QStringLiteral("Test"), 800, 500);
    EXPECT_EQ(form->DbPoints().size(), 500);
    EXPECT_EQ(form->FrequencyBox()->value(), 325);
    EXPECT_EQ(form->FrequencyPanel()->text(), "325KHz");
    EXPECT_EQ(form->GainPanel()->text(), "210,192");
    EXPECT_EQ(form->GainLBar()->value(), 45);
    EXPECT_EQ(form->TimeAxis()->categoriesLabels(), (QStringList{"0", "50", "100", "150", "200", "250"}));
    int red = 0;
    // Counts the series named Calibration drawn in red.
    for (QAbstractSeries* s : form->Chart()->chart()->series())
        if (s->name() == "Calibration" && static_cast<QLineSeries*>(s)->color() == QColor(Qt::red))
            ++red;
    EXPECT_EQ(red, 2);
    console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    EXPECT_EQ(form->NodeBox()->currentText(), "20");
    console.deliver(testReplyFrom(TestHeadNode, {156250}));
    // Sample 217 lies at 0 dB.
    EXPECT_EQ(form->DbPoints().at(217).y(), 0.0);
    ASSERT_EQ(form->DetectPoints().size(), 1);
    form->FrequencyBox()->setValue(500);
    EXPECT_NEAR(double(form->Pane().TestClient().GetTxFrequency(0)), 500000.0, 8.0);
    form->GainLBar()->setValue(0);
    EXPECT_EQ(form->Pane().TestClient().GetGainL(), 255);
    const QRectF plot = form->Chart()->chart()->plotArea();
    // Moving to the centre of the plot fills the cursor panel.
    form->MouseAt(form->Chart()->mapFromScene(plot.center()));
    EXPECT_TRUE(form->CursorPanel()->text().startsWith("T=")) << form->CursorPanel()->text().toStdString();
}

TEST(HeadTestPanes, TestChartKeepsItsBackgroundAsAPictureThatLooksTheSame)
{
    // The chart's background item is cached. Grabbing with and without that cache after a new
    // reply gives identical images.
    LinkedPaneConsole console;
    auto form = console.showForm<TbaTestForm>(QStringLiteral("Apps\\Test\\Test"), QStringLiteral("Test"), 800, 500);
    console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    console.deliver(testReplyFrom(TestHeadNode, {156250}));
    ASSERT_EQ(form->DetectPoints().size(), 1);
    QChart* chart = form->Chart()->chart();
    QGraphicsItem* background = nullptr;
    // The background is the child whose cache mode is not NoCache; the last such child is kept.
    for (QGraphicsItem* item : chart->childItems())
        if (item->cacheMode() != QGraphicsItem::NoCache)
            background = item;
    ASSERT_NE(background, nullptr) << "the background is kept as a picture";
    auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(background);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->brush(), chart->backgroundBrush()) << "and it is the chart's own background";

    // Drawn again with a new line over it, the chart shows what it shows drawn afresh.
    form->Chart()->viewport()->repaint();
    console.deliver(testReplyFrom(TestHeadNode, {100000}));
    // Called, with the result ignored, before the grab.
    form->DbPoints();
    const QImage cached = form->Chart()->viewport()->grab().toImage();
    // With the cache off, the next grab draws the background afresh.
    background->setCacheMode(QGraphicsItem::NoCache);
    const QImage fresh = form->Chart()->viewport()->grab().toImage();
    EXPECT_EQ(cached, fresh);
}

using TestSupport::PaintRecorder;

TEST(HeadTestPanes, TestLineOverTheChartLooksAsTheChartDrawsIt)
{
    // The overlay drawing the dB line and detections must match, pixel for pixel, the chart
    // drawing the same points in its own series. A new line must repaint only thin strips across
    // the plot.
    LinkedPaneConsole console;
    auto form = console.showForm<TbaTestForm>(QStringLiteral("Apps\\Test\\Test"), QStringLiteral("Test"), 800, 500);
    console.deliver(aliveFrom(TestHeadNode, NeedsParams));
    // The overlay's picture beside the chart's own series drawing the same line and detections.
    const auto sameAsTheChart = [&](const std::string& what) {
        // Copies are taken before the overlay is hidden. The series are given them and grabbed,
        // then emptied so the overlay is back as before.
        const QVector<QPointF> line = form->DbPoints(), detects = form->DetectPoints();
        TestSupport::pumpPending();
        const QImage shown = form->Chart()->viewport()->grab().toImage();
        form->TraceOverlay()->hide();
        form->DbSeries()->replace(line);
        form->DetectSeries()->replace(detects);
        const QImage drawn = form->Chart()->viewport()->grab().toImage();
        form->DbSeries()->clear();
        form->DetectSeries()->clear();
        form->TraceOverlay()->show();
        ASSERT_EQ(shown.size(), drawn.size());
        EXPECT_EQ(TestSupport::DifferingPixels(shown, drawn), 0) << what;
    };
    sameAsTheChart("the empty line below the axis");
    // Samples from 0 to 255: the first 20 lie above the axis, where the plot clips them.
    std::vector<uint8_t> p(size_t(HeadTest::ReplySize), 0);
    // Writes the detection times into p, zero-padded to DetectCount, and delivers p as one whole
    // test reply.
    const auto reply = [&](const std::vector<uint32_t>& Detects) {
        for (size_t k = 0; k < size_t(HeadTest::DetectCount); ++k)
            LE::put32(p.data() + HeadTest::DetectsAt + 4 * k, k < Detects.size() ? Detects[k] : 0);
        console.deliver(fromHead(mtTestData, p, SeqSingle, TestHeadNode));
        form->DbPoints();
    };
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        p[size_t(HeadTest::SamplesAt + i)] = uint8_t(i < 20 ? 255 : (i * 37) % 256);
    // Detections at samples 200 and 10, the latter above the axis, where it shows no marker.
    const std::vector<uint32_t> detections[] = {{156250}, {7813, 156250}, {156250, 7813}};
    for (const std::vector<uint32_t>& d : detections) {
        reply(d);
        ASSERT_EQ(form->DetectPoints().size(), qsizetype(d.size()));
        sameAsTheChart("a line with " + std::to_string(d.size()) + " detections, " + std::to_string(d.back()) + " last");
    }

    // A new line repaints the strips of the old and new lines, not the whole plot.
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        p[size_t(HeadTest::SamplesAt + i)] = uint8_t(100 + i % 3);
    reply({156250});
    TestSupport::pumpPending();
    PaintRecorder recorder;
    // Installed only after the first flat line is painted, so the recorder sees the second line's
    // repaint alone.
    form->TraceOverlay()->installEventFilter(&recorder);
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        p[size_t(HeadTest::SamplesAt + i)] = uint8_t(104 + i % 3);
    reply({156250});
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !recorder.painted.isEmpty(); }));
    TestSupport::pumpPending();
    form->TraceOverlay()->removeEventFilter(&recorder);
    const QRectF plot = form->Chart()->mapFromScene(form->Chart()->chart()->plotArea()).boundingRect();
    // The painted region must be under a quarter of the plot's height, yet span over 90 percent of
    // its width.
    EXPECT_LT(recorder.painted.boundingRect().height(), plot.height() / 4) << "a flat line's strips";
    EXPECT_GT(recorder.painted.boundingRect().width(), plot.width() * 0.9) << "across the plot";
    sameAsTheChart("a flat line");
}

TEST(HeadTestPanes, SpectrumFormSendsOneSweepPerNewSizeAndNoneOnRepaint)
{
    // After bring-up one sweep goes out at two points per pixel of plot width. A resize sends one
    // new sweep at the next SentCfg alive, and a bare repaint sends none and keeps the levels. A
    // new axis range clears the levels and moves the start.
    LinkedPaneConsole console;
    auto form = showBootedSpectrum(console);
    ASSERT_EQ(console.link.Count(mtHeadCommand), 1);
    TConSpectrum& c = form->Pane().SpectClient();
    const int width = int(form->Chart()->chart()->plotArea().width());
    EXPECT_EQ(c.Points(), 2 * width);

    form->resize(900, 400);
    // Waits until the plot's width differs, then handles what is still queued.
    TestSupport::pumpUntil([&] { return int(form->Chart()->chart()->plotArea().width()) != width; });
    TestSupport::pumpPending();
    const int wider = int(form->Chart()->chart()->plotArea().width());
    ASSERT_GT(wider, width);
    console.deliver(aliveFrom(TestHeadNode, SentCfg));
    ASSERT_EQ(console.link.Count(mtHeadCommand), 2) << "one sweep for the new size";
    const TConMsg* sweep = console.link.Last(mtHeadCommand);
    // The step in the sent command is the span divided by the new point count.
    EXPECT_EQ(sweep->view().u32(HeadSpectrum::CmdAt::Step), (c.StopWord() - c.StartWord()) / uint32_t(2 * wider));

    std::vector<uint8_t> p = TSimHead::SpectReply(c.StartWord(), c.StepWord(), 50);
    console.deliver(fromHead(mtSpectData, p, SeqSingle, TestHeadNode));
    EXPECT_FALSE(form->ShownLevels().isEmpty());
    const QPointF first = form->LevelPosition(form->ShownLevels().front());
    const QRectF plot = form->Chart()->mapFromScene(form->Chart()->chart()->plotArea()).boundingRect();
    // One pixel of slack around the plot for the first level's position.
    EXPECT_TRUE(plot.adjusted(-1, -1, 1, 1).contains(first));
    form->repaint();
    form->Chart()->viewport()->repaint();
    TestSupport::pumpPending();
    console.deliver(aliveFrom(TestHeadNode, SentCfg));
    EXPECT_EQ(console.link.Count(mtHeadCommand), 2) << "a bare repaint sends nothing";
    EXPECT_FALSE(form->ShownLevels().isEmpty()) << "and keeps the levels";

    form->FrequencyAxis()->setRange(100000, 500000);
    EXPECT_TRUE(form->ShownLevels().isEmpty()) << "a new range clears them";
    // 100000 on the axis is 555000 for the head.
    EXPECT_EQ(c.StartWord(), FreqToDdsWord(555000, 1));
    console.deliver(aliveFrom(TestHeadNode, SentCfg));
    EXPECT_EQ(console.link.Count(mtHeadCommand), 3);
}

TEST(HeadTestPanes, SpectrumSweepRepaintsOnlyTheBoxOfItsDotsAndTheLastSweeps)
{
    // A shorter sweep after a longer one repaints nothing outside the bounding box of both sweeps'
    // dots. Each dot then shows its level's colour.
    LinkedPaneConsole console;
    auto form = showBootedSpectrum(console);
    TConSpectrum& c = form->Pane().SpectClient();
    // Bounding rectangle of the pixels the given levels are drawn on.
    const auto box = [&](const QVector<SpectrumPane::TLevel>& Levels) {
        QRect r;
        for (const QPoint& p : form->LevelPositions(Levels))
            r |= QRect(p, QSize(1, 1));
        return r;
    };

    console.deliver(fromHead(mtSpectData, TSimHead::SpectReply(c.StartWord(), c.StepWord(), 40), SeqSingle,
                             TestHeadNode));
    const QVector<SpectrumPane::TLevel> first = form->ShownLevels();
    ASSERT_FALSE(first.isEmpty());
    TestSupport::pumpPending();

    PaintRecorder recorder;
    form->Overlay()->installEventFilter(&recorder);
    console.deliver(fromHead(mtSpectData, TSimHead::SpectReply(c.StartWord(), c.StepWord(), 20), SeqSingle,
                             TestHeadNode));
    const QVector<SpectrumPane::TLevel> second = form->ShownLevels();
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !recorder.painted.isEmpty(); }));
    TestSupport::pumpPending();
    const QRect dots = box(first) | box(second);
    EXPECT_TRUE(QRegion(dots).contains(recorder.painted.boundingRect()))
        << "painted " << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();
    EXPECT_LT(dots.width(), form->Overlay()->width() / 2) << "a short sweep leaves most of the chart alone";
    form->Overlay()->removeEventFilter(&recorder);

    // Each dot in its level's colour, the later of two on one pixel on top.
    const QImage shown = form->Overlay()->grab().toImage();
    const QVector<QPoint> at = form->LevelPositions(second);
    // Keyed by x in the upper and y in the lower 32 bits. A later level on the same pixel
    // overwrites an earlier one, matching the dot drawn on top.
    QHash<quint64, QRgb> expected;
    for (qsizetype i = 0; i < at.size(); ++i)
        expected[(quint64(uint32_t(at[i].x())) << 32) | uint32_t(at[i].y())] = second[i].Colour.rgb();
    for (qsizetype i = 0; i < at.size(); ++i) {
        EXPECT_EQ(at[i], form->LevelPosition(second[i]).toPoint());
        EXPECT_EQ(shown.pixel(at[i]), expected[(quint64(uint32_t(at[i].x())) << 32) | uint32_t(at[i].y())]) << i;
    }
}

TEST(HeadTestPanes, SpectrumSweepRepaintsStripsAndPutsTheChartBackUnderTheLastDots)
{
    // After a full sweep, half a sweep must repaint less than half of the full sweep's dot box.
    // The overlay must then show the chart's own pixels everywhere except under the remaining
    // dots.
    LinkedPaneConsole console;
    auto form = showBootedSpectrum(console);
    TConSpectrum& c = form->Pane().SpectClient();
    const auto sweep = [&](int Count) {
        console.deliver(fromHead(mtSpectData, TSimHead::SpectReply(c.StartWord(), c.StepWord(), Count), SeqSingle,
                                 TestHeadNode));
        return form->ShownLevels();
    };
    const QVector<SpectrumPane::TLevel> whole = sweep(c.Points());
    ASSERT_GT(whole.size(), 1000);
    TestSupport::pumpPending();

    // Half the sweep: the other half's dots go, in strips that leave most of their box alone.
    PaintRecorder recorder;
    form->Overlay()->installEventFilter(&recorder);
    const QVector<SpectrumPane::TLevel> half = sweep(c.Points() / 2);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !recorder.painted.isEmpty(); }));
    TestSupport::pumpPending();
    form->Overlay()->removeEventFilter(&recorder);
    QRect box;
    for (const QPoint& p : form->LevelPositions(whole))
        box |= QRect(p, QSize(1, 1));
    qint64 painted = 0;
    for (const QRect& r : recorder.painted)
        painted += qint64(r.width()) * r.height();
    EXPECT_LT(painted, qint64(box.width()) * box.height() / 2);

    // The chart's own pixels everywhere but under the dots shown, each in its level's colour.
    const QImage shown = form->Overlay()->grab().toImage();
    form->Overlay()->hide();
    // The chart alone, grabbed with the overlay hidden and converted to the overlay grab's format
    // so pixels compare.
    QImage expected = form->Chart()->viewport()->grab().toImage().convertToFormat(shown.format());
    form->Overlay()->show();
    ASSERT_EQ(expected.size(), shown.size());
    const QVector<QPoint> at = form->LevelPositions(half);
    for (qsizetype i = 0; i < at.size(); ++i)
        if (expected.rect().contains(at[i]))
            expected.setPixel(at[i], half[i].Colour.rgb());
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differ += shown.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// --- on the simulated card ----------------------------------------------------------------------

TEST(HeadTestPanes, OnTheCardOnlyTheHeadSendingDataIsRebooted)
{
    // On the simulated card the Test pane takes node 2 and gets replies. A head added on node 3
    // that sends unasked lines is rebooted by its own address. Node 2 stays in test mode, and
    // nothing is addressed to node 0.
    TestSupport::CardRoad road;
    road.start(20);
    TConGlobals globals;
    auto form = std::make_unique<TbaTestForm>(
        TAppFormArgs{nullptr, &road.reg, QStringLiteral("Apps\\Test\\Test"), QStringLiteral("Test"), false},
        road.parts(road.main, globals));
    int replies = 0;
    TConTest& con = form->Pane().TestClient();
    // The form's own handler is kept and called after counting, so the pane still sees every
    // reply.
    auto prev = con.OnTest;
    con.OnTest = [&](TConTest* s, TNodes nd, const TTestReplyRec& rec) {
        ++replies;
        prev(s, nd, rec);
    };
    auto engMode = [&](TNodes nd) {
        TSimHead::TEngMode m = TSimHead::TEngMode::None;
        road.card().WithHead(nd, [&](TSimHead& h) { m = h.EngMode(); });
        return m;
    };
    // Waits for node 2 to be chosen and two replies to reach the pane.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return con.Node() == 2 && replies >= 2; }, 20000));
    EXPECT_EQ(engMode(2), TSimHead::TEngMode::Test);

    auto chatty = TSimQelmCard::MakeSonarHead(3);
    chatty->SetUnaskedLines(true);
    ASSERT_TRUE(road.card().AddHead(std::move(chatty)));
    // Head 2's log is emptied, so the counts below cover only traffic after head 3 joins.
    road.card().WithHead(2, [](TSimHead& h) { h.ClearReceived(); });
    int reboots3 = 0;
    ASSERT_TRUE(TestSupport::pumpUntil([&] {
        road.card().WithHead(3, [&](TSimHead& h) { reboots3 = h.Reboots(); });
        return reboots3 >= 1;
    }, 20000));
    const int before = replies;
    // Three more replies show the test keeps running after the reboot.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return replies >= before + 3; }, 20000));

    int rx0 = 0, rebootsTo2 = 0, rebootsTo3 = 0;
    bool unasked = true;
    road.card().WithHead(3, [&](TSimHead& h) {
        unasked = h.UnaskedLines();
        for (const TConMsg& m : h.Received())
            rx0 += m.Rx() == 0;
    });
    road.card().WithHead(2, [&](TSimHead& h) {
        for (const TConMsg& m : h.Received()) {   // every head hears the whole LAN
            rx0 += m.Rx() == 0;
            rebootsTo2 += m.MsgType() == mtReBoot && m.Rx() == 2;
            rebootsTo3 += m.MsgType() == mtReBoot && m.Rx() == 3;
        }
    });
    // What the card wrote to the LAN is also checked for node 0.
    for (const TConMsg& m : road.card().TakeLanWritten())
        rx0 += m.Rx() == 0;
    EXPECT_FALSE(unasked) << "the reboot stopped it";
    EXPECT_EQ(rx0, 0) << "nothing for every head left the card group";
    EXPECT_EQ(rebootsTo2, 0);
    EXPECT_GE(rebootsTo3, 1);
    EXPECT_EQ(engMode(2), TSimHead::TEngMode::Test) << "the chosen head stays in test mode";
    EXPECT_EQ(form->NodeBox()->itemText(0), "2");
    form.reset();
}

TEST(HeadTestPanes, SpectrumPaneOnTheCardPaintsTheHeadsSweep)
{
    // The registry gives both service apps access level 4 and their app classes. On the card the
    // Spectrum form takes node 2 and paints a sweep joined from parts.
    TestSupport::CardRoad road;
    EXPECT_EQ(road.reg.ReadByte(QStringLiteral("Apps\\Spectrum"), QStringLiteral("Access"), 0), 4) << "service only";
    EXPECT_EQ(road.reg.ReadByte(QStringLiteral("Apps\\Test"), QStringLiteral("Access"), 0), 4);
    EXPECT_EQ(road.reg.ReadByte(QStringLiteral("Apps\\Spectrum\\Spectrum"), QStringLiteral("AppClass"), 0), atSpectrum);
    EXPECT_EQ(road.reg.ReadByte(QStringLiteral("Apps\\Test\\Test"), QStringLiteral("AppClass"), 0), atTestSonar);
    road.start(20);
    TConGlobals globals;
    auto form = std::make_unique<TbaSpectrumForm>(
        TAppFormArgs{nullptr, &road.reg, QStringLiteral("Apps\\Spectrum\\Spectrum"), QStringLiteral("Spectrum"), false},
        road.parts(road.main, globals));
    form->resize(600, 400);
    form->show();
    int sweeps = 0, points = 0;
    TConSpectrum& con = form->Pane().SpectClient();
    // The form's handler is kept and called after recording the count and points.
    auto prev = con.OnSpectrum;
    con.OnSpectrum = [&](TConSpectrum* s, TNodes nd, const TSpectReplyRec& rec) {
        ++sweeps;
        points = rec.Points();
        prev(s, nd, rec);
    };
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return sweeps >= 2; }, 20000));
    EXPECT_EQ(con.Node(), 2);
    EXPECT_EQ(points, con.Points()) << "the whole sweep, joined from its parts";
    EXPECT_GT(points, 250) << "two points a pixel";
    EXPECT_FALSE(form->ShownLevels().isEmpty());
    EXPECT_EQ(form->FrequencyBar()->value(), 10);
    form.reset();
}

TEST(HeadTestPanes, RegisteredForTheirApplicationClasses)
{
    // RegisterHeadTestApps fills a factory for each class. The form each factory builds reports
    // the class name AppFormClassName gives.
    RegisterHeadTestApps();
    for (const TAppClasses c : {atTestSonar, atSpectrum}) {
        ASSERT_TRUE(AppFormClasses()[c]) << int(c);
        std::unique_ptr<TBasicAppForm> form(AppFormClasses()[c](TAppFormArgs{}));
        EXPECT_EQ(form->metaObject()->className(), AppFormClassName(c));
    }
}

} // namespace HeadTestPanesTest
