/*
 * Tests how the sonar picture takes in head pings: the store slot a ping lands in, the turn
 * counter, sector limits, level statistics, refusal of bad messages, zoom pings, and how repaints
 * are batched with the frame timer. The same ping store is also checked for vessel position, the
 * bearing mark, marker dragging and the cursor report. Each test builds a fresh plain picture,
 * feeds built messages to AddPing or AddAcoZoomPing, and then reads store slots, raster pixels, or
 * the repaints a RecordingView recorded. The second AddPing argument decides whether a ping asks
 * for a repaint or waits for one that does.
 */
#include "son_plot_fixture.h"

#include "sensors/con_globals.h"
#include "sonar/scan_utils.h"
#include "support/log_capture.h"
#include "support/pump.h"

#include <gtest/gtest.h>

using namespace SonarTest;
using TestSupport::Bytes;

namespace {

// Copies every row of the raster, padding included, so comparing two snapshots catches a change to
// any pixel.
QByteArray intakePixels(const TBasicSonPlot& plot)
{
    const TIndexRaster& r = plot.Raster();
    return QByteArray(reinterpret_cast<const char*>(r.Bits()), r.BytesPerLine() * r.Height());
}

// End intakePixels of the rays of a step on a picture of radius R centred at C.
std::vector<QPoint> rayEnds(int Step, int R, QPoint C)
{
    // Offsets come from the circle tables that MakeCirclePoints fills for radius R; indexing by
    // Step picks that step's ray.
    auto circle = std::make_unique<TCirclePoints>();
    MakeCirclePoints(R, R, *circle);
    std::vector<QPoint> ends;
    // Each offset is moved to the centre C and one row up, giving picture coordinates the tests
    // can pass to contains().
    for (QPoint p : (*circle)[size_t(Step)])
        ends.push_back(QPoint(C.x() + p.x(), C.y() + p.y() - 1));
    return ends;
}

// A plain picture whose repaints are recorded.
struct ViewedPicture
{
    TSonPlot plot;
    RecordingView view;
    // The view is attached after the picture is set up, so tests count only the repaints their own
    // pings cause.
    ViewedPicture()
    {
        plainPicture(plot);
        plot.View = &view;
    }
};

} // namespace

// The slot is the bearing plus rotation and ship heading in steps of 6400 a turn. For example, 100
// with 90° (1600 steps) gives 1700; 6300 + 1600 = 7900 wraps to 1500; 0 with -90° gives 4800.
// Rotation 45 and heading 45 add to the same 1600, so that case also lands on 1700.
TEST(SonarPingIntake, StoreSlotIsTheHeadBearingTurnedByTheDisplay)
{
    struct Case {
        uint16_t bearing;
        float rotation, shipHeading;
        int slot;
    };
    const Case cases[] = {
        {100, 90, 0, 1700},   {6300, 90, 0, 1500},   {0, -90, 0, 4800},
        {100, 45, 45, 1700},  {6500, 0, 0, 6399},    // a bearing past the turn is held to its last step
        {3200, 0, 0, 3200},
    };
    for (const Case& c : cases) {
        TSonPlot plot;
        plainPicture(plot);
        plot.SetRotation(c.rotation);
        plot.SetShipHeading(c.shipHeading);
        plot.AddPing(ping(c.bearing, Bytes(9, 200)).build(), false);
        const TSonarPingRec* rec = plot.Ping(c.slot);
        // Without the slot's record, the checks below would read through a null pointer, so the
        // case stops here.
        ASSERT_NE(rec, nullptr) << c.bearing << " " << c.rotation;
        EXPECT_EQ(rec->Bearing, c.slot);
        EXPECT_EQ(rec->Steps, 1);
        EXPECT_DOUBLE_EQ(rec->RangeM, 30.0);
    }
}

// A turn is counted when the bearing moves by more than 3200 steps, in either direction. 6390→10
// and 3000→6300 (3300 steps) count one each, while 100→3300 moves exactly 3200 and counts none.
TEST(SonarPingIntake, TurnCounterCountsJumpsOfMoreThanHalfATurn)
{
    const struct { uint16_t from, to; int turns; } cases[] = {
        {6390, 10, 1}, {3000, 6300, 1}, {100, 3300, 0}, {100, 116, 0},
    };
    for (const auto& c : cases) {
        TSonPlot plot;
        plainPicture(plot);
        plot.AddPing(ping(c.from, Bytes(9, 1)).build(), false);
        const int before = plot.TurnCount();
        plot.AddPing(ping(c.to, Bytes(9, 1)).build(), false);
        EXPECT_EQ(plot.TurnCount() - before, c.turns) << c.from << " -> " << c.to;
    }
}

TEST(SonarPingIntake, NarrowedSectorFreesAndPaintsOutWhatLiesOutside)
{
    // The same pings run once as sector scans and once as continuous scans. Only the sector run
    // frees, and paints out, the rays left outside the narrowed 2800–3600 limits.
    for (const bool continuous : {false, true}) {
        TSonPlot plot;
        plainPicture(plot, 41);
        auto l = ping(0, Bytes(18, 200));
        l.leftLimit = 2400;
        l.rightLimit = 4000;
        // Control bit 0x0002 is what makes Continuous() report true below.
        if (continuous)
            l.control |= 0x0002;
        for (uint16_t b : {2500, 3000, 3900}) {
            l.bearing = b;
            plot.AddPing(l.build(), false);
        }
        l.leftLimit = 2800;
        l.rightLimit = 3600;
        l.bearing = 3100;
        plot.AddPing(l.build(), false);
        EXPECT_EQ(plot.Continuous(), continuous);
        EXPECT_NE(plot.Ping(3000), nullptr);
        EXPECT_NE(plot.Ping(3100), nullptr);
        // 2500 and 3900 lie inside the first limits but outside the second. Every end pixel of
        // their rays must read 5 in sector mode, or keep its echo level in continuous mode.
        for (int gone : {2500, 3900}) {
            EXPECT_EQ(plot.Ping(gone) != nullptr, continuous) << gone;
            for (QPoint end : rayEnds(gone, 18, plot.Centre()))
                EXPECT_EQ(pixel(plot, end.x(), end.y()), continuous ? level(200) : 5) << gone;
        }
    }
}

// Peak and average are taken over the samples after the first five. With 4-bit data, each byte
// gives two nibbles, high first, scaled by 16. For 0x99,0x99,0x9A,0x12,0x30, the samples left are
// 160,16,32,48,0: peak 160, and the average 256/5 truncates to 51.
TEST(SonarPingIntake, LevelStatisticsSkipTheFirstFiveSamples)
{
    struct Case {
        uint16_t control;
        Bytes samples;
        int peak, average;
    };
    const Case cases[] = {
        {HeadData::CtlEightBit, {9, 9, 9, 9, 9, 10, 20, 30}, 30, 20},
        {HeadData::CtlEightBit, {9, 9, 9, 9, 200}, 0, 0},   // five samples: nothing to measure
        {0, {0x99, 0x99, 0x9A, 0x12, 0x30}, 160, 51},          // nibbles times 16: 160, 16, 32, 48, 0
    };
    for (const Case& c : cases) {
        ViewedPicture picture;
        TSonPlot& plot = picture.plot;
        RecordingView& view = picture.view;
        int peak = -1, average = -1;
        // The peak reaches three places: this callback, the plot's Peak(), and the attached view.
        // All three must agree for each case.
        plot.OnPeak = [&](TSonPlot*, int p, int a) {
            peak = p;
            average = a;
        };
        auto l = ping(0, c.samples);
        l.control = c.control;
        plot.AddPing(l.build(), false);
        EXPECT_EQ(peak, c.peak);
        EXPECT_EQ(average, c.average);
        EXPECT_EQ(plot.Peak(), c.peak);
        EXPECT_EQ(view.peak, c.peak);
        EXPECT_EQ(view.average, c.average);
    }
}

// Each bad message must leave the earlier ping at slot 0 and its pixels unchanged, and add no
// record at 100. It must also log exactly one "Ping refused" line.
TEST(SonarPingIntake, RefusedMessagesLeaveStoreAndPictureAsTheyWere)
{
    auto good = ping(100, Bytes(9, 200));
    auto withType = [&](uint8_t type) {
        auto l = good;
        l.headType = type;
        return l.build();
    };
    auto badRecords = [&] {
        auto l = good;
        l.records = TestSupport::subRecord(1, 10);
        // A full status record followed by three bytes of another one, so the record list runs
        // past the message end.
        l.records.insert(l.records.end(), {1, 0, 0});   // a second status record cut short
        return l.build();
    };
    auto tooLong = [&] {
        auto l = good;
        l.samples = Bytes(4097, 1);
        return l.build();
    };
    auto notData = [&] {
        TConMsg m = good.build();
        m.setMsgType(mtAlive);
        return m;
    };
    auto empty = good;
    empty.samples.clear();
    // The names give each case's fault: one byte short of an empty ping, a profile head, an
    // unknown head type, one byte over 4096 data bytes, a cut record, and a message that is not
    // data.
    const struct { const char* name; TConMsg msg; } cases[] = {
        {"45 bytes", TestSupport::cutBy(empty.build(), 1)},
        {"profile line", withType(HeadData::ProfileHeadType)},
        {"head type 7", withType(7)},
        {"4097 data bytes", tooLong()},
        {"records past the end", badRecords()},
        {"alive", notData()},
    };
    for (const auto& c : cases) {
        ViewedPicture picture;
        TSonPlot& plot = picture.plot;
        RecordingView& view = picture.view;
        // This accepted ping's own frame gives the single repaint that view.areas must still hold
        // after the refused one.
        plot.AddPing(ping(0, Bytes(9, 100)).build(), true);
        const QByteArray before = intakePixels(plot);
        TestSupport::LogCapture log("velkor.sonar");
        plot.AddPing(c.msg, true);
        // A frame is forced so that anything the refused message had left waiting would show in
        // the pixels or the repaints.
        plot.DrawFrame();
        EXPECT_EQ(intakePixels(plot), before) << c.name;
        EXPECT_EQ(plot.Ping(100), nullptr) << c.name;
        EXPECT_NE(plot.Ping(0), nullptr) << c.name;
        EXPECT_EQ(view.areas.size(), 1u) << c.name;
        EXPECT_EQ(log.countStarting("Ping refused"), 1) << c.name;
    }

    // A zoom ping without its zoom record, and no message at all.
    TSonPlot plot;
    plainPicture(plot);
    TestSupport::LogCapture log("velkor.sonar");
    // A zoom intake needs a zoom record, and an empty message view has no message at all. Each of
    // the two calls adds its own refusal line.
    plot.AddAcoZoomPing(good.build(), true);
    plot.AddPing(TConMsgView(), true);
    EXPECT_EQ(plot.Ping(100), nullptr);
    EXPECT_EQ(log.countStarting("Ping refused"), 2);
}

// A ping with step count zero still fills its slot, but draws no pixel. Its log line shows the
// bearing and Steps=0.
TEST(SonarPingIntake, StepCountZeroIsStoredButNotDrawn)
{
    TSonPlot plot;
    plainPicture(plot);
    const QByteArray before = intakePixels(plot);
    auto l = ping(100, Bytes(9, 200));
    l.step = 0;
    TestSupport::LogCapture log("velkor.sonar");
    plot.AddPing(l.build(), true);
    ASSERT_NE(plot.Ping(100), nullptr);
    EXPECT_EQ(plot.Ping(100)->Steps, 0);
    EXPECT_EQ(intakePixels(plot), before);
    EXPECT_TRUE(log.has("Brg=100 Steps=0"));
}

// A ping spanning three steps from 100 covers 100, 101 and 102. The older records at 101 and 102
// are freed, while 103 lies past its last step and stays.
TEST(SonarPingIntake, APingFreesTheOlderRecordsUnderItsLaterSteps)
{
    TSonPlot plot;
    plainPicture(plot);
    for (uint16_t b : {100, 101, 102, 103})
        plot.AddPing(ping(b, Bytes(9, 50)).build(), false);
    auto l = ping(100, Bytes(9, 200));
    l.step = 3;
    plot.AddPing(l.build(), false);
    EXPECT_NE(plot.Ping(100), nullptr);
    EXPECT_EQ(plot.Ping(101), nullptr);
    EXPECT_EQ(plot.Ping(102), nullptr);
    EXPECT_NE(plot.Ping(103), nullptr);
}

// The slot buffer grows to the largest ping seen and keeps that capacity. After 100 bytes, a
// 50-byte ping reuses capacity 100, and 200 bytes grows it to 200.
TEST(SonarPingIntake, SlotBufferGrowsAndIsReused)
{
    TSonPlot plot;
    plainPicture(plot);
    const struct { int bytes, capacity; } cases[] = {{100, 100}, {50, 100}, {200, 200}};
    for (const auto& c : cases) {
        plot.AddPing(ping(0, Bytes(size_t(c.bytes), 7)).build(), false);
        ASSERT_NE(plot.Ping(0), nullptr);
        EXPECT_EQ(plot.Ping(0)->Count, c.bytes);
        EXPECT_EQ(plot.Ping(0)->Capacity, c.capacity);
        EXPECT_EQ(plot.Ping(0)->Samples, uint32_t(c.bytes));
    }
}

TEST(SonarPingIntake, ZoomWindowPingDrawsItsBinsAndALaterPingDrawsWhole)
{
    TSonPlot plot;
    plainPicture(plot);
    // Factor 2 on nine data bytes: 18 bins, the window from bin 9, nine zoom samples.
    auto l = ping(0, Bytes(9, 30));
    // The record's fields are placed by byte offset; the two 16-bit values at offsets 6 and 8 are
    // the window start and the sample count that the comment above names.
    Bytes zoom(38, 0);
    zoom[0] = 8;
    zoom[1] = 2;
    LE::put16(zoom.data() + 6, 9);
    LE::put16(zoom.data() + 8, 9);
    // Zoom samples are 10, 30, … 170, so each bin of the window can be told apart on screen.
    for (int k = 0; k < 9; ++k)
        zoom.push_back(uint8_t(20 * k + 10));
    l.records = zoom;
    plot.AddAcoZoomPing(l.build(), false);
    const TSonarPingRec* rec = plot.Ping(0);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->AcoZoom);
    EXPECT_EQ(rec->Start, 9);
    // Count is the nine data bytes times the factor of 2.
    EXPECT_EQ(rec->Count, 18);
    // Pixels 0..3 lie before the window; pixel i shows bin 2i - 9 of the window.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(downRay(plot, i), 5) << i;
    // Pixel 5 shows window bin 1 (level of 30), and pixel 8 shows bin 7 (level of 150).
    for (int i = 5; i < 9; ++i)
        EXPECT_EQ(downRay(plot, i), level(20 * (2 * i - 9) + 10)) << i;

    // The record pointer taken above is read again, so the slot's record is reused in place. A
    // plain ping clears the zoom state and redraws the whole ray at one level.
    plot.AddPing(ping(0, Bytes(9, 30)).build(), false);
    EXPECT_FALSE(rec->AcoZoom);
    EXPECT_EQ(rec->Start, 0);
    EXPECT_EQ(rec->Count, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(plot, i), level(30)) << i;
}

// A painting ping waits for the frame before it repaints. Non-painting pings are only repainted
// together with a later painting ping, in one area.
TEST(SonarPingIntake, PaintedAreaCoversTheRaysOfThePingsItGathered)
{
    ViewedPicture picture;
    TSonPlot& plot = picture.plot;
    RecordingView& view = picture.view;
    plot.AddPing(ping(0, Bytes(9, 200)).build(), true);
    EXPECT_TRUE(view.areas.empty()) << "drawn with the frame";
    plot.DrawFrame();
    ASSERT_EQ(view.areas.size(), 1u);
    EXPECT_TRUE(view.areas[0].contains(QRect(10, 9, 1, 9)));

    // Bearing 1600 draws its ray left from the centre, and 4800 draws right.
    plot.AddPing(ping(1600, Bytes(9, 200)).build(), false);   // left: waits for a painting ping
    plot.DrawFrame();
    EXPECT_EQ(view.areas.size(), 1u);
    plot.AddPing(ping(4800, Bytes(9, 200)).build(), true);    // right
    plot.DrawFrame();
    ASSERT_EQ(view.areas.size(), 2u);
    EXPECT_TRUE(view.areas[1].contains(QPoint(2, 9)));
    EXPECT_TRUE(view.areas[1].contains(QPoint(18, 9)));
    // (10,17) is the end of the bearing-0 ray, already repainted in the first frame, so the second
    // area covers only the two new rays.
    EXPECT_FALSE(view.areas[1].contains(QPoint(10, 17)));
}

// Without anyone asking, the frame timer draws the waiting pings and repaints them; a reader
// of the bitmap gets them drawn at once, and the repaint follows on the next pass.
TEST(SonarPingIntake, WaitingPingsReachTheScreenWithTheNextFrame)
{
    ViewedPicture picture;
    TSonPlot& plot = picture.plot;
    RecordingView& view = picture.view;
    plot.AddPing(ping(0, Bytes(9, 200)).build(), true);
    EXPECT_TRUE(plot.PingsWaiting());
    // The event loop is pumped until the frame timer has drawn the waiting ping and repainted it.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !view.areas.empty(); }));
    EXPECT_FALSE(plot.PingsWaiting());
    EXPECT_EQ(downRay(plot, 8), level(200));

    plot.AddPing(ping(1600, Bytes(9, 100)).build(), true);
    // Reading a pixel draws the waiting ping at once, but its repaint still comes only from the
    // next frame.
    EXPECT_EQ(pixel(plot, 2, 9), level(100)) << "reading the bitmap draws what waits";
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return view.areas.size() == 2; }));
    EXPECT_TRUE(view.areas[1].contains(QPoint(2, 9)));
}

// A head pinging faster than the frames, its bearing mark on (so some pings are drawn as they
// come rather than waiting): the window repaints once per frame, never once per ping, and that
// repaint covers every ray drawn since the last.
TEST(SonarPingIntake, PingsDrawnAtOnceStillRepaintOnlyWithTheFrame)
{
    ViewedPicture picture;
    TSonPlot& plot = picture.plot;
    RecordingView& view = picture.view;
    plot.BearMarkOn = true;
    // With 64 pings at one step apart, the rays of steps 0 and 63 bound what the single repaint
    // has to cover.
    const std::vector<QPoint> first = rayEnds(0, 10, QPoint(10, 10)), last = rayEnds(63, 10, QPoint(10, 10));
    for (int b = 0; b < 64; ++b)
        plot.AddPing(ping(uint16_t(b), Bytes(9, 200)).build(), true);
    EXPECT_TRUE(view.areas.empty()) << view.areas.size() << " repaints before the frame";
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !view.areas.empty(); }));
    // Pending events are drained so that a second repaint, if any were queued, would be counted
    // too.
    TestSupport::pumpPending();
    ASSERT_EQ(view.areas.size(), 1u);
    for (const QPoint& p : first)
        EXPECT_TRUE(view.areas[0].contains(p));
    for (const QPoint& p : last)
        EXPECT_TRUE(view.areas[0].contains(p));
}

TEST(SonarPingIntake, PingsCarryTheVesselPositionWhileTheFixIsFresh)
{
    {
        // The sentence carries a fix and a course but no heading. The assert guards the course
        // fallback checked below.
        TConGlobals globals;
        globals.ProcessGPS("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
        ASSERT_FALSE(globals.GPSHeadingItem().Valid);
        TSonPlot plot;
        plainPicture(plot);
        plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
        const TSonarPingRec* rec = plot.Ping(0);
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->PosValid);
        EXPECT_DOUBLE_EQ(rec->Position.Lat, globals.GPSLatitude());
        EXPECT_DOUBLE_EQ(rec->Position.Lon, globals.GPSLongitude());
        // This pointer is read again after the second ping, which is stored in the same record.
        EXPECT_DOUBLE_EQ(rec->Heading, 84.4);   // the course, without a heading
        plot.SetHeading(12);
        plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
        EXPECT_DOUBLE_EQ(rec->Heading, 12);   // the platform's own heading first
    }
    // A fresh globals object with no fix leaves the ping's position invalid.
    TConGlobals quiet;
    TSonPlot plot;
    plainPicture(plot);
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    EXPECT_FALSE(plot.Ping(0)->PosValid);
}

// With the bearing mark on, the newest ping's ray is drawn with value 4. When a newer ping
// arrives, the mark moves to it and the old ray gets back its echoes.
TEST(SonarPingIntake, BearingMarkShowsTheNewestPingsLastRay)
{
    TSonPlot plot;
    plainPicture(plot);
    plot.BearMarkOn = true;
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    EXPECT_TRUE(plot.MarkShown());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(plot, i), 4) << i;
    plot.AddPing(ping(1600, Bytes(9, 200)).build(), false);
    for (int i = 1; i < 9; ++i)   // pixel 0 is the new mark's first
        EXPECT_EQ(downRay(plot, i), level(200)) << i;   // back to its echoes
    // (4,9) lies on the bearing-1600 ray, left of the centre.
    EXPECT_EQ(pixel(plot, 4, 9), 4);                     // the mark moved left
}

TEST(SonarPingIntake, PressOnAMarkerDragsItWithItsLineAndNoBand)
{
    // D is odd: it carries the end of line C-D, C its start.
    for (const int marker : {2, 3}) {
        TSonPlot plot;
        plainPicture(plot, 41);
        plot.SetRange(180);   // ten tenths a pixel
        TMarkerManager& m = plot.Markers();
        // Marker units are tenths of a metre. At 180 m range on the 41-pixel picture, {50,50} is 5
        // pixels right of and above the centre (20,20), which is pixel (25,15).
        m.SetMarkerPos(marker, {50, 50});
        m.SetMarkerOn(marker, true);
        EXPECT_TRUE(pixel(plot, 25, 15) & 0x80);

        // A press on a drawn marker grabs it instead of starting a band, and Grabbed() returns to
        // -1 on release.
        plot.MouseDown(Qt::LeftButton, 25, 15);
        EXPECT_EQ(plot.Grabbed(), marker);
        EXPECT_FALSE(plot.BandActive());
        plot.MouseMove(30, 10);
        EXPECT_EQ(m.GetMarkerPos(marker), (TDblPair{100, 100}));
        const TDblPair lineEnd = marker % 2 == 0 ? m.GetMarkerPos(9) : m.GetMarkerSize(9);
        EXPECT_EQ(lineEnd, (TDblPair{100, 100}));
        EXPECT_TRUE(pixel(plot, 30, 10) & 0x80);
        EXPECT_FALSE(pixel(plot, 25, 15) & 0x80);
        EXPECT_FALSE(m.GetMarkerOn(TSonPlot::BandMarker));
        plot.MouseUp(Qt::LeftButton, 30, 10);
        EXPECT_EQ(plot.Grabbed(), -1);
    }
}

TEST(SonarPingIntake, CursorReportGivesTheBandOrTheCursorTwice)
{
    TSonPlot plot;
    plainPicture(plot, 41);
    plot.SetRange(180);
    RecordingView view;
    plot.View = &view;
    TCursorReport last;
    int reports = 0;
    plot.OnCursorReport = [&](TBasicSonPlot*, const TCursorReport& r) {
        last = r;
        ++reports;
    };

    // A click: no band, the cursor in both halves.
    plot.MouseDown(Qt::LeftButton, 23, 16);
    plot.MouseUp(Qt::LeftButton, 23, 16);
    ASSERT_EQ(reports, 1);
    EXPECT_DOUBLE_EQ(last.CursorRange, 50);
    EXPECT_DOUBLE_EQ(last.BandLength, last.CursorRange);
    EXPECT_DOUBLE_EQ(last.BandBearing, last.CursorBearing);

    // A drag from 10 m up to 10 m up and 10 m right: the band, 10 m on bearing 90.
    plot.MouseDown(Qt::LeftButton, 20, 10);
    EXPECT_TRUE(plot.BandActive());
    plot.MouseMove(30, 10);
    EXPECT_TRUE(plot.Markers().GetMarkerOn(TSonPlot::BandMarker));
    EXPECT_TRUE(pixel(plot, 25, 10) & 0x80);
    EXPECT_TRUE(view.hintShown);
    EXPECT_EQ(view.hint, QString::fromUtf8("Dx=10.00, Dy=10.00, Rng=10.00, Brg=90.0°"));
    plot.MouseUp(Qt::LeftButton, 30, 10);
    ASSERT_EQ(reports, 2);
    // The band runs 10 pixels right: 100 tenths on bearing 90. The cursor, 10 right and 10 up of
    // the centre, is on bearing 45. Release hides the band marker, its line and the hint.
    EXPECT_DOUBLE_EQ(last.BandLength, 100);
    EXPECT_DOUBLE_EQ(last.BandBearing, 90);
    EXPECT_NEAR(last.CursorBearing, 45, 1e-9);
    EXPECT_FALSE(plot.Markers().GetMarkerOn(TSonPlot::BandMarker));
    EXPECT_FALSE(pixel(plot, 25, 10) & 0x80);
    EXPECT_FALSE(view.hintShown);
}
