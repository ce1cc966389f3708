// The Doppler pane's logic on a recording view: a record's way into the grids, bars and strip
// chart, the plot options, the time steps it integrates, what unusable parameters and empty
// counts show, the acceptance filter's counts, the track, pausing and saving.

#include "doppler_fixture.h"
#include "doppler_pane_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DopplerPaneTest {

using namespace DopplerPane;
using namespace DopplerPaneFixture;

constexpr uint32_t Ten = 36000000;   // 10:00:00.000

// Reads Text as a number; text that doesn't parse fails the test there but returns 0 so the caller
// goes on.
double number(const QString& Text)
{
    bool ok = false;
    const double v = Text.toDouble(&ok);
    EXPECT_TRUE(ok) << Text.toStdString();
    return v;
}

TEST(DopplerPane, TextsOfTimesScaleAndTrack)
{
    struct Case { uint32_t Ms; const char* Text; };
    // Hours aren't taken modulo a day: 4294967295 ms is 1193 h, 2 min and 47.295 s.
    for (const Case& k : {Case{3723004, "01:02:03.004"}, Case{0, "00:00:00.000"}, Case{86399999, "23:59:59.999"},
                          Case{36000123, "10:00:00.123"}, Case{4294967295u, "1193:02:47.295"}})
        EXPECT_EQ(FormatMsOfDay(k.Ms), QLatin1String(k.Text)) << k.Ms;
    EXPECT_EQ(PositionScaleText(5), "Position Plot Scale = +/- 5metres");
    // The distance is the hypotenuse of east and north: 3 and -4 give 5.00 m.
    EXPECT_EQ(PositionText(3, -4), "3.00E  -4.00N Distance = 5.00m");
    EXPECT_EQ(BeamColour(0), QColor(255, 0, 0));
    EXPECT_EQ(BeamColour(1), QColor(0, 128, 0));
    EXPECT_EQ(BeamColour(2), QColor(0, 0, 255));
    EXPECT_EQ(BeamColour(3), QColor(0, 0, 0));
}

TEST(DopplerPane, StartGivesTheStoredRecordToTheProcessorAndSetsTheTrack)
{
    // Starting the pane sends the stored record to node 70 and gives the default record to the
    // processor, since none is stored.
    DopplerPaneRig r;
    EXPECT_TRUE(r.view.Messages.contains("Params To Head 70")) << r.view.Messages.join('|').toStdString();
    EXPECT_EQ(r.processor().Params(), TDopplerParams::Default());
    EXPECT_EQ(r.processor().N(), 400u);
    EXPECT_EQ(r.view.Scale, 5);
    EXPECT_EQ(r.view.ScaleLabel, "Position Plot Scale = +/- 5metres");
    // Start shows the master state at least once.
    EXPECT_GE(r.view.count("ShowMaster"), 1);

    // A record cut short in the store reads as zeros after what is there.
    const QByteArray shortParams = ParamsBytes([](TDopplerParams&) {}).left(10);
    // Only the first 10 bytes are stored: the nominal frequency lies within them, the clock and
    // reference frequencies after them and read 0.
    DopplerPaneRig s(&shortParams);
    EXPECT_EQ(s.processor().Params().NominalFrequency(), 1000000u);
    EXPECT_EQ(s.processor().Params().ClockFrequency(), 0u);
    EXPECT_EQ(s.processor().Params().RefFrequency(), 0u);
}

TEST(DopplerPane, HeadEventsReachTheMessagesAndALogsConfigurationTheProcessor)
{
    using namespace HeadFixture;
    struct Case { uint8_t Subtype; bool Taken; };
    // Configurations of subtypes 8 and 7 are taken from the head; subtype 3 is not, and the stored
    // record stays.
    for (const Case k : {Case{8, true}, Case{7, true}, Case{3, false}}) {
        SCOPED_TRACE(int(k.Subtype));
        DopplerPaneRig r;
        r.view.Messages.clear();
        r.console.deliver(alive(0, 0, DopplerNode));
        r.console.deliver(alive(0, 0, DopplerNode));
        r.console.deliver(version(15, 5, DopplerNode));
        r.console.deliver(fromHead(mtBBUserData, DopplerFixture::cfgWith(k.Subtype, DopplerFixture::headRecord()), SeqSingle,
                                   DopplerNode));
        const QStringList& m = r.view.Messages;
        EXPECT_TRUE(m.contains("Alive From Head 70")) << m.join('|').toStdString();
        EXPECT_TRUE(m.contains("Version From Head 70"));
        EXPECT_EQ(m.contains("BBUser From Head 70"), k.Taken);
        // The head's own record (a 50 MHz clock, 200 cycles) runs the processor, or the stored one stays.
        TDopplerParams want = TDopplerParams::Default();
        if (k.Taken) {
            want = DopplerFixture::headRecord();
            // cfgWith writes the subtype over the record's first byte, so the record taken has it
            // there too.
            want.Bytes[0] = k.Subtype;
        }
        EXPECT_EQ(r.processor().Params(), want);
        EXPECT_EQ(r.processor().M(), k.Taken ? 10000u : 40000u);
    }
}

TEST(DopplerPane, RecordFillsGridsBarsSummaryAndChart)
{
    DopplerPaneRig r;
    // Beam 0 at F0, beam 1 1001 Hz up (past the bar's end), beam 2 999 Hz down, beam 3 at F0
    // with four extra check counts in set 1.
    TDopplerData d = Record(36000123, {40000, 39960, 40040, 40000});
    // Beam 3's set 1 gets 404 check counts while set 2 keeps 400, which row 3 of its raw column
    // shows.
    d.SetCheck1(3, 404);
    r.feed(d);
    const auto& v = r.view;

    // Beam 1's raw rows in order: set 1's ticks, cycles and check, set 2's the same, the echo
    // time, then the two aux values 100 + 1 and 200 + 1.
    const std::array<uint32_t, 9> raw1 = {39960, 400, 400, 39960, 400, 400, 18856, 101, 201};
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(v.cell(gdRaw, BeamColumn(1), row), QString::number(raw1[size_t(row - 1)])) << "raw row " << row;
    EXPECT_EQ(v.cell(gdRaw, BeamColumn(3), 3), "404");
    EXPECT_EQ(v.cell(gdTimes, 2, 1), "10:00:00.123");
    // Row 3 of the times grid is Time3, two ms after Time1.
    EXPECT_EQ(v.cell(gdTimes, 2, 3), "10:00:00.125");

    struct Calc { const char *Shift, *Vel; int Bar; };
    // The shift goes as 40000/ticks - 1 (0.001001 for 39960 ticks, 1001.0 Hz); the velocity is
    // three quarters of a unit per Hz: 1001 gives 750.8, -999 gives -749.3; the bar stops at 1000.
    const std::array<Calc, 4> calc = {{{"0.0", "0.0", 0}, {"1001.0", "750.8", 1000}, {"-999.0", "-749.3", -999}, {"0.0", "0.0", 0}}};
    for (int i = 0; i < 4; ++i) {
        const int c = BeamColumn(i);
        for (int row : {1, 3})
            EXPECT_EQ(v.cell(gdCalc, c, row), QLatin1String(calc[size_t(i)].Shift)) << "beam " << i << " row " << row;
        for (int row : {2, 4})
            EXPECT_EQ(v.cell(gdCalc, c, row), QLatin1String(calc[size_t(i)].Vel)) << "beam " << i << " row " << row;
        EXPECT_EQ(v.Bars[size_t(i)], calc[size_t(i)].Bar) << i;
        EXPECT_EQ(v.cell(gdFilt, c, 1), QLatin1String(calc[size_t(i)].Vel)) << "filtered row 1 repeats the shift's velocity";
    }

    // The summary: beam velocities in mm/s, unfiltered qualities, ranges in cm, the time byte.
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(1), 1), "751");
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(2), 1), "-749");
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(1), 2), "32767");
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(1), 4), "9");
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(3), 4), "3");
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(0), 5), "1414");
    EXPECT_EQ(v.cell(gdSummary, BeamColumn(0), 6), "0");
    EXPECT_EQ(v.Headings.at({gdSummary, 1}), "T= 123");

    // Filtered rows 2 and 3 show the velocity in m/s: 750.75 reads 0.751.
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(1), 2), "0.751");
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(1), 3), "0.751");
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(1), 4), "10000.000");
    // The altitude from the echo times at 45 degrees.
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(0), 6), "18856");
    // The echo time reads as a slant range of 14.142 m, which at 45 degrees (0.707) puts the
    // altitude at 10.000 m; the summary shows the range as 1414 cm.
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(0), 7), "14.142");
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(0), 8), "-0.707");
    EXPECT_EQ(v.cell(gdFilt, BeamColumn(0), 9), "10.000");
    EXPECT_EQ(v.cell(gdFilt, 2, 10), "10.000");

    // One point per beam at the new edge, in the beam's colour, then one step.
    ASSERT_EQ(v.FreqPoints.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.FreqPoints[size_t(i)].Colour, BeamColour(i));
        // Every point is drawn at x 0, the chart's new edge, before the single scroll.
        EXPECT_EQ(v.FreqPoints[size_t(i)].X, 0);
    }
    // Points take the shift unrounded and unclamped: 1001.001 here, while the bar stops at 1000.
    EXPECT_NEAR(v.FreqPoints[1].Y, 1001.001, 0.001);
    EXPECT_NEAR(v.FreqPoints[2].Y, -999.001, 0.001);
    EXPECT_EQ(v.Scrolls, 1);
    // 10:00 is far from the start's 0: remembered, not integrated.
    EXPECT_EQ(r.pane->LastTime(), 36000123u);
    EXPECT_TRUE(v.TrackPoints.empty());
}

TEST(DopplerPane, SolvesTheSimulatedLogsVelocity)
{
    DopplerPaneRig r;
    TSimDopplerMotion m;
    m.Vx = 1.0;
    m.Vy = 0.5;
    m.Vz = 0.2;
    // Record 0 of the simulated log; the world velocity rows 1 to 3 should come back as x, y and z
    // within 0.02 m/s.
    r.feed(SimRecord(m, 0));
    const std::array<double, 3> want = {1.0, 0.5, 0.2};
    for (int row = 1; row <= 3; ++row)
        EXPECT_NEAR(number(r.view.cell(gdWorldVel, 2, row)), want[size_t(row - 1)], 0.02) << "axis " << row;
}

TEST(DopplerPane, PlotOptionsChooseThePointsAndTheChartStepsOncePerRecord)
{
    struct Case
    {
        const char* Name;
        bool PlotFilt, PlotAll;
        std::array<bool, 4> Beams;
        uint32_t Cycles;
        std::vector<int> Drawn;   // beams, in order
    };
    // With 399 cycles the shifts are left off the chart unless every point is asked for or
    // filtered points are plotted; an unticked beam is never drawn.
    const Case cases[] = {
        {"shifts", false, false, {true, true, true, true}, 400, {0, 1, 2, 3}},
        {"other cycle counts left out", false, false, {true, true, true, true}, 399, {}},
        {"every point asked for", false, true, {true, true, true, true}, 399, {0, 1, 2, 3}},
        {"unticked beam", false, false, {true, true, false, true}, 400, {0, 1, 3}},
        {"filtered", true, false, {true, true, true, true}, 399, {0, 1, 2, 3}},
        {"filtered, unticked beam", true, false, {false, true, true, true}, 400, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        DopplerPaneRig r;
        r.pane->PlotFilt = k.PlotFilt;
        r.pane->PlotAll = k.PlotAll;
        r.pane->PlotBeam = k.Beams;
        // Two records, so the chart must scroll twice; only the second record's points, those
        // after the first Drawn.size(), are checked.
        r.feed(Record(Ten, {40000, 39960, 40040, 40000}, k.Cycles));
        r.feed(Record(Ten + 200, {40000, 39960, 40040, 40000}, k.Cycles));
        EXPECT_EQ(r.view.Scrolls, 2);
        ASSERT_EQ(r.view.FreqPoints.size(), 2 * k.Drawn.size());
        for (size_t n = 0; n < k.Drawn.size(); ++n) {
            const int beam = k.Drawn[n];
            const TPoint& p = r.view.FreqPoints[k.Drawn.size() + n];
            EXPECT_EQ(p.Colour, BeamColour(beam));
            // Filtered: the beam's velocity for the solve (m/s); else the shift (Hz).
            const double want = k.PlotFilt ? r.processor().SolveInput()[size_t(beam)]
                                           : number(r.view.cell(gdCalc, BeamColumn(beam), 3));
            EXPECT_NEAR(p.Y, want, 0.05) << "beam " << beam;
        }
    }
}

// Time1 steps of up to 1000 ms either way are integrated; a larger gap, including one across
// midnight, only updates the last time.
TEST(DopplerPane, IntegratesStepsOfUpToASecondEitherWay)
{
    DopplerPaneRig r;
    TSimDopplerMotion m;
    m.Vx = 1.0;
    m.Vy = 0.5;
    m.Vz = 0.2;
    struct Step { uint32_t Time1; double Dt; };   // Dt 0: not integrated
    const Step steps[] = {
        {Ten, 0},              // far from the start's 0
        {Ten + 200, 0.2},
        {Ten + 1700, 0},       // a 1500 ms gap
        {Ten + 1900, 0.2},     // integrated again after it
        {Ten + 1600, -0.3},    // older than the last
        {Ten + 2600, 1.0},     // a whole second still counts
        {Ten + 3601, 0},
        {86399900, 0},
        {100, 0},              // the day's wrap
        {300, 0.2},
    };
    Eigen::Vector3d want = Eigen::Vector3d::Zero();
    double total = 0;
    size_t points = 0;
    int n = 0;
    for (const Step& s : steps) {
        TDopplerData d = SimRecord(m, n++);
        d.SetTime1(s.Time1);
        r.feed(d);
        SCOPED_TRACE(s.Time1);
        if (s.Dt != 0) {
            // Each step uses the velocity of the record just fed, times its Dt, and adds its
            // horizontal length to the expected total distance.
            const Eigen::Vector3d step = r.processor().Velocity * s.Dt;
            want += step;
            total += std::hypot(step.x(), step.y());
            ++points;
        }
        // The last time follows every record, integrated or not, so the next step is measured from
        // it.
        EXPECT_EQ(r.pane->LastTime(), s.Time1);
        EXPECT_NEAR((r.processor().Position - want).norm(), 0, 1e-12);
        EXPECT_NEAR(r.pane->TotalDistance(), total, 1e-12);
        ASSERT_EQ(r.view.TrackPoints.size(), points);
    }
    // The track point is (east, north) of the position, in black; the grid shows it too.
    const TPoint& last = r.view.TrackPoints.back();
    EXPECT_EQ(last.Colour, QColor(Qt::black));
    // The track's x is the position's y (east) and its y the position's x (north).
    EXPECT_DOUBLE_EQ(last.X, r.processor().Position.y());
    EXPECT_DOUBLE_EQ(last.Y, r.processor().Position.x());
    EXPECT_NEAR(number(r.view.cell(gdWorldVel, 3, 1)), want.x(), 0.0005);
    // The integrated steps add up to 1.3 s, so at 1 m/s the x position is near 1.3 m.
    EXPECT_NEAR(want.x(), 1.0 * (0.2 + 0.2 - 0.3 + 1.0 + 0.2), 0.03);
}

TEST(DopplerPane, UnusableParametersAndEmptyCountsShowEmptyCellsNotNumbersOfNothing)
{
    // A record cut to 10 bytes (no clock, no F0), a clock too slow to count, no F0.
    const QByteArray cut = ParamsBytes([](TDopplerParams&) {}).left(10);
    // A 50 Hz clock is too slow to count the cycles; a reference frequency of 0 leaves no F0 to
    // compare with.
    const QByteArray slow = ParamsBytes([](TDopplerParams& p) { p.SetClockFrequency(50); });
    const QByteArray noF0 = ParamsBytes([](TDopplerParams& p) { p.SetRefFrequency(0); });
    for (const QByteArray* params : {&cut, &slow, &noF0}) {
        SCOPED_TRACE(params->toHex().toStdString());
        DopplerPaneRig r(params);
        r.pane->PlotAll = true;
        // Filling the bars with 77 first shows that a 0 read afterwards was written by the pane.
        r.view.Bars.fill(77);
        r.feed(Record(Ten, {40000, 39960, 0, 40000}));
        r.feed(Record(Ten + 200, {40000, 39960, 0, 40000}));
        // No cell anywhere may show a NaN or an infinity, whatever the parameters.
        for (const auto& [at, text] : r.view.Cells) {
            EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive) || text.contains("inf", Qt::CaseInsensitive))
                << std::get<0>(at) << "," << std::get<1>(at) << "," << std::get<2>(at) << ": " << text.toStdString();
        }
        for (int i = 0; i < 4; ++i) {
            for (int row = 1; row <= 4; ++row)
                EXPECT_EQ(r.view.cell(gdCalc, BeamColumn(i), row), "") << "beam " << i << " row " << row;
            EXPECT_EQ(r.view.Bars[size_t(i)], 0);
            EXPECT_EQ(r.view.cell(gdSummary, BeamColumn(i), 1), "0");
        }
        // No points even with every point asked for, and the world velocity reads zero.
        EXPECT_TRUE(r.view.FreqPoints.empty());
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(r.view.cell(gdWorldVel, 2, row), "0.000");
    }

    // Usable parameters, a beam without ticks: its cells empty, its bar 0, no point of its colour.
    DopplerPaneRig r;
    r.view.Bars.fill(77);
    // Beam 2 has no ticks: its cells and bar are blanked while beam 1 still shows 1001.0 Hz, and
    // only three beams are drawn.
    r.feed(Record(Ten, {40000, 39960, 0, 40000}));
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(r.view.cell(gdCalc, BeamColumn(2), row), "") << row;
    EXPECT_EQ(r.view.Bars[2], 0);
    EXPECT_EQ(r.view.Bars[1], 1000);
    EXPECT_EQ(r.view.cell(gdCalc, BeamColumn(1), 3), "1001.0");
    ASSERT_EQ(r.view.FreqPoints.size(), 3u);
    for (const TPoint& p : r.view.FreqPoints)
        EXPECT_NE(p.Colour, BeamColour(2));
}

TEST(DopplerPane, AcceptanceFilterRewritesTheCountsShown)
{
    // 40000 ticks, then 40100 five times: the filter eases set 2 towards the jump and gives up
    // on the fifth; set 1 and an unfiltered pane show the counts as they came.
    const std::array<uint32_t, 6> ticks = {40000, 40100, 40100, 40100, 40100, 40100};
    const std::array<const char*, 6> filtered = {"40000", "40005", "40010", "40014", "40019", "40100"};
    DopplerPaneRig on, off;
    on.pane->AccFilt = true;
    for (size_t n = 0; n < ticks.size(); ++n) {
        const uint32_t t = ticks[n];
        // All four beams get the same count, so every column must show the same filtered value.
        const TDopplerData d = Record(Ten + uint32_t(200 * n), {t, t, t, t});
        on.feed(d);
        off.feed(d);
        for (int i = 0; i < 4; ++i) {
            // Only set 2's ticks (raw row 4) are filtered; set 1 (row 1) and the pane with the
            // filter off show each count as it came.
            EXPECT_EQ(on.view.cell(gdRaw, BeamColumn(i), 4), QLatin1String(filtered[n])) << "record " << n << " beam " << i;
            EXPECT_EQ(on.view.cell(gdRaw, BeamColumn(i), 1), QString::number(t));
            EXPECT_EQ(off.view.cell(gdRaw, BeamColumn(i), 4), QString::number(t));
        }
    }
    // The shift shown follows the filtered count: 40005 ticks for 400 cycles.
    DopplerPaneRig again;
    again.pane->AccFilt = true;
    again.feed(Record(Ten, {40000, 40000, 40000, 40000}));
    again.feed(Record(Ten + 200, {40100, 40100, 40100, 40100}));
    // 40000/40005 - 1 is about -0.000125, a shift of -125.0 Hz.
    EXPECT_EQ(again.view.cell(gdCalc, BeamColumn(0), 3), "-125.0");
}

TEST(DopplerPane, ResetScaleAndMouseOnTheTrack)
{
    DopplerPaneRig r;
    TSimDopplerMotion m;
    m.Vx = 1.0;
    m.Vy = 0.5;
    for (int n = 0; n < 3; ++n) {
        TDopplerData d = SimRecord(m, n);
        d.SetTime1(Ten + uint32_t(200 * n));
        r.feed(d);
    }
    ASSERT_GT(r.pane->TotalDistance(), 0.4);
    ASSERT_GT(r.processor().Position.norm(), 0.4);
    const int clears = r.view.TrackClears;
    // The reset clears the track once more and zeroes both the distance and the processor's
    // position.
    r.pane->ResetPosition();
    EXPECT_EQ(r.view.TrackClears, clears + 1);
    EXPECT_EQ(r.pane->TotalDistance(), 0);
    EXPECT_EQ(r.processor().Position, Eigen::Vector3d::Zero());
    TDopplerData d = SimRecord(m, 3);
    d.SetTime1(Ten + 600);
    r.feed(d);
    // Straight on from the reset: the whole way is the distance made good.
    EXPECT_TRUE(r.view.FiltAcc.startsWith("Dist 0.22m TotalDist 0.22m DistError 100.0%  Time ")) << r.view.FiltAcc.toStdString();

    r.pane->SetPositionScale(12);
    EXPECT_EQ(r.view.Scale, 12);
    EXPECT_EQ(r.view.ScaleLabel, "Position Plot Scale = +/- 12metres");
    // A scale of 0 is raised to 1.
    r.pane->SetPositionScale(0);
    EXPECT_EQ(r.view.Scale, 1);
    r.pane->TrackMouseMove(1.5, 2);
    // 1.5 east and 2 north put the mouse 2.50 m from the origin.
    EXPECT_EQ(r.view.FiltPos, "1.50E  2.00N Distance = 2.50m");
}

TEST(DopplerPane, PauseHoldsRequestsAndSavingKeepsTheRecordUnlessReplaying)
{
    DopplerPaneRig r;
    // Pausing stops the client asking for data by itself and shows the master as paused; resuming
    // turns both back.
    r.pane->SetPaused(true);
    EXPECT_TRUE(r.pane->DopplerClient().Paused);
    EXPECT_FALSE(r.pane->DopplerClient().AutoGetData);
    EXPECT_TRUE(r.view.MasterPaused);
    r.pane->SetPaused(false);
    EXPECT_TRUE(r.pane->DopplerClient().AutoGetData);
    EXPECT_FALSE(r.view.MasterPaused);

    const QByteArray cut = ParamsBytes([](TDopplerParams&) {}).left(10);
    for (bool replaying : {false, true}) {
        DopplerPaneRig s(&cut, replaying);
        // Not replaying, saving writes the processor's whole record (85 bytes) over the 10 stored;
        // replaying leaves the stored bytes as they were.
        s.pane->SaveSettings();
        QByteArray stored(100, '\0');
        const int n = s.console.reg.ReadBinary(DopplerHeadKey, QStringLiteral("Params"), stored.data(), int(stored.size()));
        EXPECT_EQ(n, replaying ? 10 : 85) << "replaying " << replaying;
    }
}

} // namespace DopplerPaneTest
