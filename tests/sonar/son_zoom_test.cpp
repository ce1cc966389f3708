/*
 * Tests two zooms on the sonar display: a magnifier (TSonZoom) that draws an enlarged box round a
 * zoom point, and an acoustic zoom (TAcoZoom) whose frame on the display gives the sector and bin
 * span of a request sent out through OnAcoZoom. AcoRig ties a TAcoZoom to a 404-pixel display and
 * a params record that the zoom writes into, so tests move the frame and then read the record
 * directly. Later tests go through TSonPlotSettings, which supplies the magnifier and passes pings
 * and mouse actions on to both zooms. The last tests use a shown TSonPlotWidget to check what
 * reaches the screen and which areas are repainted.
 */
#include "core/byte_order.h"
#include "son_plot_fixture.h"
#include "sonar/aco_zoom.h"
#include "sonar/con_basic_sonar.h"
#include "sonar/scan_utils.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "sonar/son_plot_widget.h"
#include "sonar/son_zoom.h"
#include "support/head_line.h"
#include "support/pump.h"
#include "widgets/popup.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A loaded display of Size x Size pixels, centred, radius Size / 2 - 2, Range tenths.
void loadedPlot(TSonPlot& plot, int Size, int Range)
{
    // Size and range are set before Loaded, so the loaded plot's centre, radius and scale come
    // from them; 404 pixels give the radius of 200 that AcoRig relies on.
    plot.SetClientSize(Size, Size);
    plot.SetRange(Range);
    plot.Loaded();
}

// The acoustic zoom on a 404-pixel display: radius 200, 10 tenths a pixel, 500 bins.
struct AcoRig
{
    TSonPlot plot;
    // Passed to the zoom, which writes each frame's sector, bins, position and sizes back into it;
    // the tests read their results from here.
    TAcoZoomParamsRec params;
    int bins = 500;
    std::unique_ptr<TAcoZoom> zoom;
    // Counts OnAcoZoom calls, one for each request the zoom sends out.
    int requests = 0;

    AcoRig()
    {
        loadedPlot(plot, 404, 2000);
        // The zoom is made once the plot is loaded and is given the shared params and bin count.
        zoom = std::make_unique<TAcoZoom>(plot, params, bins);
        zoom->OnAcoZoom = [this] { ++requests; };
    }
    // A frame of half sizes Hx, Hy pixels whose centre lies Dx, Dy pixels from the picture centre
    // (Dy down the screen).
    void frame(int Dx, int Dy, int Hx, int Hy)
    {
        // Dy is negated because screen rows grow downwards while real positions grow upwards;
        // frame(0, 100, ...) puts the window 100 pixels below the centre.
        params.Pos = {Dx * plot.Scale(), -Dy * plot.Scale()};
        // The marker is moved first, then SizeChanged recomputes from it; the frame size goes in
        // as 2 * H * 10 (full pixel size times 10 tenths a pixel), 250 and 110 become Width and
        // Height, and the last 10 the size percentage.
        plot.Markers().SetMarkerPos(zoom->FrameMarker(), params.Pos);
        zoom->SizeChanged(250, 110, 2 * Hx * 10, 2 * Hy * 10, 10);
    }
    QRect rect() { return plot.Markers().MarkerRect(zoom->FrameMarker()); }
};

} // namespace

// The 37 bytes are SectorStart at 0, SectorEnd at 2, FirstBin at 4, LastBin at 6, Factor at 8, X
// at 9, Y at 17, Width at 25, Height at 29 and ZoomSizePct at 33, all little endian.
TEST(SonarZoom, ZoomRequestIsThirtySevenLittleEndianBytes)
{
    static_assert(TAcoZoomParamsRec::Size == std::tuple_size_v<TAcoZoomRequest>);
    TAcoZoomParamsRec r;
    // Values with distinct bytes show the byte order: 0x0102 must come out as 02 then 01, and
    // 0x01020304 as 04 at byte 29 up to 01 at byte 32.
    r.SectorStart = 0x0102;
    r.SectorEnd = 6399;
    r.FirstBin = 100;
    r.LastBin = 201;
    r.Factor = 4;
    r.Pos = {-120.5, 33.25};
    r.Width = 250;
    r.Height = 0x01020304;
    r.ZoomSizePct = 10;
    const auto b = r.encode();
    EXPECT_EQ(b[0], 0x02);
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(LE::get16(b.data() + 2), 6399);
    EXPECT_EQ(LE::get16(b.data() + 6), 201);
    EXPECT_EQ(b[8], 4);
    EXPECT_EQ(LE::getF64(b.data() + 9), -120.5);
    EXPECT_EQ(LE::getF64(b.data() + 17), 33.25);
    EXPECT_EQ(b[29], 0x04);
    EXPECT_EQ(b[32], 0x01);
    EXPECT_EQ(LE::get32(b.data() + 33), 10u);
    // Decoding and re-encoding must give the same bytes, so every field survives the round trip.
    const TAcoZoomParamsRec d = TAcoZoomParamsRec::decode(b.data());
    EXPECT_EQ(d.encode(), b);
}

TEST(SonarZoom, MagnifierTakesItsSizeScaleAndDoubledRadius)
{
    TSonPlot plot;
    loadedPlot(plot, 400, 1000);
    TSonZoom zoom(&plot);
    // Ten percent of a 400-pixel display gives the 40 x 40 box, and factor 2 doubles the plot's
    // radius.
    zoom.SetZoomSizePct(10);
    zoom.SetZoomFactor(2);
    EXPECT_EQ(zoom.Bounds().size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(zoom.ZoomScale(), 20.0);
    EXPECT_EQ(zoom.RadiusPixels(), 2 * plot.RadiusPixels());

    // Out-of-range settings are clamped: percent 0 becomes 1 and factor 50 becomes 10.
    zoom.SetZoomSizePct(0);
    EXPECT_EQ(zoom.ZoomSizePct(), 1) << "limited to 1..100";
    zoom.SetZoomFactor(50);
    EXPECT_EQ(zoom.ZoomFactor(), 10);
}

TEST(SonarZoom, MagnifierRedrawsForPingsInItsAreaOnly)
{
    TSonPlot plot;
    loadedPlot(plot, 400, 1000);
    TSonZoom zoom(&plot);
    zoom.Loaded();
    zoom.ResizeZoom();
    const QPoint c = plot.Centre();

    plot.MouseMove(c.x(), c.y());
    zoom.SetZoomVisible(true);
    EXPECT_TRUE(zoom.ContainsCentre());
    // QRect's bottomRight is inclusive, so adding (1, 1) gives the exclusive corner; the box sits
    // up and left of the zoom point.
    EXPECT_EQ(zoom.Bounds().bottomRight() + QPoint(1, 1), c) << "its corner sits on the zoom point";
    for (int b : {0, 1600, 3200, 6399})
        EXPECT_TRUE(zoom.PingAdded(b, 1)) << "over the centre every ping counts: " << b;

    plot.MouseMove(c.x() + 150, c.y());
    zoom.SetZoomVisible(true);
    ASSERT_FALSE(zoom.ContainsCentre());
    // The bearing from the centre to the zoom point is inside the magnified sector; adding 3200
    // steps (half of 6400) points the opposite way.
    const int inside = BearingOfPoint(c, QPoint(c.x() + 150, c.y()));
    EXPECT_TRUE(zoom.PingAdded(inside, 1));
    EXPECT_FALSE(zoom.PingAdded(inside + 3200, 1));
    // A 16-step ping starting 10 steps before the sector start overlaps the sector, so it still
    // needs a redraw.
    EXPECT_TRUE(zoom.PingAdded(zoom.ZoomSectorStart() - 10, 16)) << "a wide ping reaching into the sector";

    plot.MouseMove(c.x(), c.y() + 150);   // straight down the screen: step 0
    zoom.SetZoomVisible(true);
    EXPECT_TRUE(zoom.Below());
    EXPECT_GT(zoom.ZoomSectorStart(), zoom.ZoomSectorEnd()) << "the sector runs through step 0";
    EXPECT_TRUE(zoom.PingAdded(0, 1));
    EXPECT_FALSE(zoom.PingAdded(3200, 1));

    zoom.SetZoomVisible(false);
    EXPECT_FALSE(zoom.PingAdded(inside, 1)) << "hidden: nothing to redraw";
}

TEST(SonarZoom, FrameGivesBinsAndSectorOfItsWindow)
{
    AcoRig r;
    ASSERT_EQ(r.plot.RadiusPixels(), 200);

    // The nearest edge is 52 - 12 = 40 px out and the farthest corner (64, 48) is 80 px out; with
    // 500 bins over 200 px that gives bin 100 and about bin 200, and LastBin reads 201.
    r.frame(52, 0, 12, 48);   // nearest 40 px, farthest (64, 48) = 80 px
    EXPECT_EQ(r.params.FirstBin, 100);
    EXPECT_EQ(r.params.LastBin, 201);
    EXPECT_EQ(r.params.Width, 250u);
    EXPECT_EQ(r.params.ZoomSizePct, 10u);
    EXPECT_LT(r.params.SectorStart, r.params.SectorEnd);

    // A frame over the centre needs every bearing (0 to 6399) and starts at bin 0.
    r.frame(0, 0, 10, 10);
    EXPECT_TRUE(r.zoom->ContainsCentre());
    EXPECT_EQ(r.params.SectorStart, 0);
    EXPECT_EQ(r.params.SectorEnd, 6399);
    EXPECT_EQ(r.params.FirstBin, 0);

    // The nearest edge is 100 - 20 = 80 px out, so 80 of 200 px times 500 bins gives FirstBin 200.
    r.frame(0, 100, 20, 20);   // straight below the centre on the screen
    EXPECT_GT(r.params.SectorStart, r.params.SectorEnd) << "the sector runs through step 0";
    EXPECT_EQ(r.params.FirstBin, 200) << "80 px of 200";

    // The far corner is beyond the 200-pixel radius, so LastBin is capped at 499.
    r.frame(190, 0, 12, 12);
    EXPECT_EQ(r.params.LastBin, 499) << "at most Bins - 1";

    const uint16_t start = r.params.SectorStart;
    // A 90 degree rotation is 1600 of the 6400 steps; PosMod keeps start - 1600 within 0..6399
    // when start is below 1600.
    r.plot.SetRotation(90);
    r.zoom->UpdateZoom();
    EXPECT_EQ(r.params.SectorStart, PosMod(6400, start - 1600)) << "head steps: the rotation taken off";
}

TEST(SonarZoom, FrameIsKeptInsideTheRangeSquareInOneStep)
{
    AcoRig r;
    const QPoint c = r.plot.Centre();
    struct Case
    {
        int dx, dy, hx, hy;
        const char* what;
    };
    // Each case puts the frame partly or wholly outside the square of side 2R round the centre, or
    // makes it larger than that square.
    const Case cases[] = {
        {300, 0, 20, 20, "off to the right"},
        {-260, -260, 20, 30, "off up and left"},
        {0, 400, 10, 10, "far below"},
        {150, 150, 250, 20, "wider than the square"},
        {150, 150, 250, 260, "larger than the square both ways"},
    };
    for (const Case& k : cases) {
        r.frame(k.dx, k.dy, k.hx, k.hy);
        const QRect f = r.rect();
        const int R = r.plot.RadiusPixels();
        // A frame that fits must lie inside the square, with right() + 1 as the exclusive edge;
        // one that is too wide is centred instead.
        if (2 * k.hx <= 2 * R) {
            EXPECT_GE(f.left(), c.x() - R) << k.what;
            EXPECT_LE(f.right() + 1, c.x() + R) << k.what;
        } else {
            // With left = c - h and right = c + h - 1, QRect::center gives (2c - 1) / 2 = c - 1,
            // hence the + 1.
            EXPECT_EQ(f.center().x() + 1, c.x()) << k.what << ": centred across";
        }
        if (2 * k.hy <= 2 * R) {
            EXPECT_GE(f.top(), c.y() - R) << k.what;
            EXPECT_LE(f.bottom() + 1, c.y() + R) << k.what;
        } else {
            EXPECT_EQ(f.center().y() + 1, c.y()) << k.what << ": centred down";
        }
        TDblPair pos;
        // The real position of the clamped frame's middle must equal params.Pos, so the clamp
        // moves the window centre as well.
        ScreenToReal(QPoint(f.left() + k.hx, f.top() + k.hy), c, true, r.plot.Scale(), pos);
        EXPECT_EQ(pos, r.params.Pos) << k.what << ": the window centre moved with the frame";
    }
}

TEST(SonarZoom, RequestsGoOutUnlessReplayingAndBinsRecompute)
{
    AcoRig r;
    r.frame(52, 0, 12, 48);
    const int sent = r.requests;
    EXPECT_GT(sent, 0);
    // Setting the same bin count still sends a request.
    r.zoom->SetBins(500);
    EXPECT_EQ(r.requests, sent + 1) << "unchanged bins ask again";
    // With 1000 bins the nearest 40 px of 200 becomes FirstBin 200.
    r.zoom->SetBins(1000);
    EXPECT_EQ(r.params.FirstBin, 200);
    // While Replaying, neither new bins nor UpdateZoom send requests.
    r.zoom->Replaying = true;
    const int before = r.requests;
    r.zoom->SetBins(1000);
    r.zoom->UpdateZoom();
    EXPECT_EQ(r.requests, before);
    // Destroying the zoom sends one last request and removes its frame marker, which is BandMarker
    // + 1.
    r.zoom.reset();
    EXPECT_EQ(r.requests, before + 1) << "closing ends the zoom";
    EXPECT_FALSE(r.plot.Markers().GetMarkerOn(TSonPlot::BandMarker + 1)) << "the frame is gone";
}

TEST(SonarZoom, ReplayFollowsTheLoggedWindow)
{
    AcoRig r;
    r.frame(52, 0, 12, 48);
    r.zoom->Replaying = true;
    std::pair<int, int> sized{0, 0};
    // OnLoggedSize reports a logged window size that differs from the current one.
    r.zoom->OnLoggedSize = [&](int w, int h) { sized = {w, h}; };

    TestSupport::SonarLine l;
    l.samples.assign(20, 9);
    // A type-8 record of HeadData::Type8Size bytes, with the type in byte 0 and the logged X, Y,
    // width and height at the zoom's offsets.
    l.records = TestSupport::Bytes(size_t(HeadData::Type8Size), 0);
    l.records[0] = 8;
    LE::putF64(l.records.data() + TAcoZoom::LoggedX, 700.0);
    LE::putF64(l.records.data() + TAcoZoom::LoggedY, r.params.Pos[1]);
    LE::put32(l.records.data() + TAcoZoom::LoggedWidth, 250);
    LE::put32(l.records.data() + TAcoZoom::LoggedHeight, 110);
    // Only X differs from the current window, so the frame moves but no size is reported.
    r.zoom->AcoZoomPing(l.build());
    EXPECT_EQ(r.params.Pos[0], 700.0) << "X alone changed: the frame still moves";
    EXPECT_EQ(r.plot.Markers().GetMarkerPos(r.zoom->FrameMarker())[0], 700.0);
    EXPECT_EQ(sized, std::make_pair(0, 0)) << "same size";

    // A width of 320 instead of 250 is a new size, so OnLoggedSize gets (320, 110).
    LE::put32(l.records.data() + TAcoZoom::LoggedWidth, 320);
    r.zoom->AcoZoomPing(l.build());
    EXPECT_EQ(sized, std::make_pair(320, 110));
}

TEST(SonarZoom, MagnifierPassesThePointerOnAndDragsItsPoint)
{
    TSonPlot plot;
    loadedPlot(plot, 400, 1000);
    TSonZoom zoom(&plot);
    zoom.Loaded();
    zoom.ResizeZoom();
    const QPoint c = plot.Centre();
    plot.MouseMove(c.x() + 100, c.y() + 60);
    zoom.SetZoomVisible(true);
    const QPoint corner = zoom.Bounds().topLeft();

    // A press at (5, 7) inside the magnifier reaches the plot at the box's top-left plus (5, 7),
    // and starts a drag.
    zoom.MouseDown(Qt::LeftButton, 5, 7);
    EXPECT_EQ(plot.CursorPixel(), corner + QPoint(5, 7)) << "shifted by the magnifier's place";
    EXPECT_TRUE(plot.LeftDown());
    EXPECT_TRUE(zoom.Dragging);
    plot.MouseMove(c.x() + 40, c.y() - 30);
    // The plot does not tell the zoom here, so OwnerCursorMoved is called by hand after each move.
    zoom.OwnerCursorMoved();
    EXPECT_EQ(zoom.ZoomCentre, plot.CursorXY()) << "the zoom point follows while dragging";
    EXPECT_EQ(zoom.Bounds().bottomRight() + QPoint(1, 1), QPoint(c.x() + 40, c.y() - 30));
    zoom.MouseUp(Qt::LeftButton, 0, 0);
    EXPECT_FALSE(zoom.Dragging);
    EXPECT_FALSE(plot.LeftDown());
    // After the release the zoom point stays put when the cursor moves.
    const TDblPair kept = zoom.ZoomCentre;
    plot.MouseMove(c.x(), c.y());
    zoom.OwnerCursorMoved();
    EXPECT_EQ(zoom.ZoomCentre, kept);
}

TEST(SonarZoom, ZoomPictureLooksAtTheWindowAndSharesRangeMarks)
{
    AcoRig r;
    TSonPlot picture;
    loadedPlot(picture, 250, 100);
    r.zoom->ZoomPlot = &picture;
    r.plot.SetRange(300);
    // With the main set switched off, the picture takes the acoustic zoom's own ring interval and
    // grid switch.
    r.plot.SetAcoUseMainPlotSet(false);
    r.plot.SetAcoRangeRingInterval(1.5f);
    r.plot.SetAcoRangeGridOn(true);
    r.plot.SetShipOn(true);
    r.zoom->ApplySettings();
    r.zoom->ApplyRangeMarks();
    EXPECT_EQ(picture.Range(), 300);
    // A range of 300 tenths is 30 m, which gives 30 / 1.5 = 20 rings.
    EXPECT_EQ(picture.NRangeRings(), 20u) << "30 m in rings of 1.5 m";
    EXPECT_TRUE(picture.RangeGridOn()) << "the acoustic zoom's own switches";
    EXPECT_FALSE(picture.ShipOn());
    EXPECT_FALSE(picture.BearMarkOn);

    picture.SetNRangeRings(10);
    picture.SetRangeGridOn(false);
    // Storing writes the picture's marks back: 10 rings over 30 m is an interval of 3.0 m.
    r.zoom->StoreRangeMarks();
    EXPECT_FLOAT_EQ(r.plot.AcoRangeRingInterval(), 3.0f);
    EXPECT_FALSE(r.plot.AcoRangeGridOn());
    // The picture's main-set switch is stored back, and applying then copies the main display's
    // rings.
    picture.SetAcoUseMainPlotSet(true);
    r.zoom->StoreRangeMarks();
    EXPECT_TRUE(r.plot.AcoUseMainPlotSet());
    r.zoom->ApplyRangeMarks();
    EXPECT_EQ(picture.NRangeRings(), r.plot.NRangeRings()) << "the main picture's marks";

    r.plot.SetRange(2000);
    r.frame(52, 0, 12, 48);   // the frame is a tenth of the picture: 250 x 110 -> 25 x 11
    // 250 x 110 tenths at 10 tenths a pixel make a 25 x 11 pixel frame on a 250-pixel picture, so
    // the picture is ten times larger: 125 / 12.5 times radius 200.
    r.zoom->SizeChanged(250, 110, 250, 110, 10);
    EXPECT_EQ(picture.RadiusPixels(), 2000) << "125 / 12.5 times the display's 200";
    EXPECT_EQ(picture.CentrePct(), QPoint(-208, 0)) << "the window centre in the middle";
}

// The display with its settings drives both zooms: pings redraw the magnifier where it looks and
// feed an open zoom picture, and the cursor drags the magnifier's point and the zoom frame.
TEST(SonarZoom, DisplayDrivesItsMagnifierAndAcousticZoom)
{
    SonarTest::RecordingView view;   // the display's window, where the magnifier is drawn
    TSonPlot plot;
    // The settings supply the magnifier, already sized to the 400-pixel display.
    TSonPlotSettings settings(plot);
    loadedPlot(plot, 400, 1000);
    // The recording view collects each area the plot or magnifier asks to repaint.
    plot.View = &view;
    TSonZoom& mag = settings.Magnifier();
    EXPECT_EQ(mag.Bounds().size(), QSize(40, 40)) << "sized with the display";
    const QPoint c = plot.Centre();
    // True when exactly that rectangle was asked for at least once.
    const auto repainted = [&](const QRect& r) { return std::count(view.areas.begin(), view.areas.end(), r) > 0; };

    plot.MouseMove(c.x() + 150, c.y());
    view.areas.clear();
    mag.SetZoomVisible(true);
    EXPECT_TRUE(repainted(mag.Bounds())) << "shown: its place is repainted";
    ASSERT_FALSE(mag.ContainsCentre());
    const int inside = BearingOfPoint(c, QPoint(c.x() + 150, c.y()));
    // A ping towards the magnifier repaints its box; one pointing the opposite way does not.
    for (const auto& [bearing, redraws] : {std::pair{inside, true}, std::pair{(inside + 3200) % 6400, false}}) {
        view.areas.clear();
        plot.AddPing(SonarTest::ping(uint16_t(bearing), TestSupport::Bytes(9, 200)).build(), false);
        EXPECT_EQ(repainted(mag.Bounds()), redraws) << bearing;
    }

    // A left press in the magnifier drags its point, not a rubber band; where it was and where it
    // goes are both repainted.
    mag.MouseDown(Qt::LeftButton, 5, 5);
    const QRect was = mag.Bounds();
    view.areas.clear();
    // No OwnerCursorMoved call here: through the settings, the plot's move reaches the magnifier
    // by itself.
    plot.MouseMove(c.x() + 40, c.y() - 30);
    EXPECT_EQ(mag.ZoomCentre, plot.CursorXY());
    EXPECT_FALSE(plot.BandActive());
    EXPECT_TRUE(repainted(was) && repainted(mag.Bounds()));
    mag.MouseUp(Qt::LeftButton, 5, 5);
    const QRect last = mag.Bounds();
    view.areas.clear();
    mag.SetZoomVisible(false);
    // Hiding asks for exactly one repaint, of the box where it last was.
    EXPECT_EQ(view.areas, std::vector<QRect>{last}) << "hidden: the picture comes back where it was";
    view.areas.clear();
    plot.AddPing(SonarTest::ping(uint16_t(inside), TestSupport::Bytes(9, 200)).build(), false);
    EXPECT_FALSE(repainted(last));

    // The acoustic zoom's frame, 40 pixels wide round the centre, follows a press on it.
    TAcoZoom zoom(plot, settings.AcoZoomParams, settings.Bins);
    settings.AcoZoom = &zoom;
    TSonPlot zoomPlot;
    loadedPlot(zoomPlot, 100, 1000);
    zoom.ZoomPlot = &zoomPlot;
    // 400 x 400 tenths make the frame round the centre, so a press 5 px from the centre lands on
    // it.
    zoom.SizeChanged(250, 110, 400, 400, 10);
    plot.MouseDown(Qt::LeftButton, c.x() + 5, c.y() + 5);
    EXPECT_TRUE(zoom.Dragging());
    EXPECT_FALSE(plot.BandActive());
    plot.MouseMove(c.x() + 20, c.y() + 10);   // still on the frame, which follows each move
    EXPECT_EQ(settings.AcoZoomParams.Pos, plot.CursorXY());
    plot.MouseUp(Qt::LeftButton, c.x() + 20, c.y() + 10);

    TestSupport::SonarLine l = SonarTest::ping(100, TestSupport::Bytes(9, 50));
    // Type-8 record with mode 2 and length 4, followed by four sample bytes of 200, which are the
    // zoom samples.
    l.records = TestSupport::Bytes(size_t(HeadData::Type8Size + 4), 200);
    std::fill(l.records.begin(), l.records.begin() + HeadData::Type8Size, 0);
    l.records[0] = 8;
    l.records[HeadData::Type8Mode] = 2;
    l.records[HeadData::Type8Length] = 4;
    plot.AddPing(l.build(), false);
    EXPECT_NE(plot.Ping(100), nullptr);
    ASSERT_NE(zoomPlot.Ping(100), nullptr) << "the zoom samples reach the zoom picture";
    EXPECT_TRUE(zoomPlot.Ping(100)->AcoZoom);
    // Cleared so the settings hold no pointer to the zoom, which is destroyed before them.
    settings.AcoZoom = nullptr;
    plot.View = nullptr;
}

namespace {

// A display window 400 pixels square, shown, its plot at 300 m and loaded.
void showLoaded(TSonPlotWidget& w)
{
    // Sized and shown before Loaded, so the plot loads with the window's 400 pixels.
    w.resize(400, 400);
    w.show();
    w.Plot().SetRange(300);
    w.Plot().Loaded();
}

} // namespace

// On screen: the display's window draws the magnifier's own picture over its place, framed in
// the range-mark colour, hands it a press on it, and shows the picture again when it goes.
TEST(SonarZoom, DisplayWindowShowsTheMagnifierFramedOverThePicture)
{
    TSonPlotWidget w;
    TSonPlotSettings settings(w.Plot());
    TSonPlot& plot = w.Plot();
    showLoaded(w);
    TSonZoom& mag = settings.Magnifier();
    const QPoint c = plot.Centre();
    const QPoint point(c.x() + 120, c.y() + 20);
    plot.MouseMove(point.x(), point.y());
    mag.SetZoomVisible(true);
    const QRect at = mag.Bounds();
    ASSERT_EQ(at.size(), QSize(40, 40));
    // Rays of strong echoes across the magnified area, round the zoom point.
    const int towards = BearingOfPoint(c, point);
    // Rays every 2 steps within 60 steps either side of the zoom point's bearing, wrapped by
    // PosMod, with 300 strong samples each.
    for (int b = towards - 60; b <= towards + 60; b += 2)
        plot.AddPing(SonarTest::ping(uint16_t(PosMod(6400, b)), TestSupport::Bytes(300, 200)).build(), true);

    const QImage shown = w.grab().toImage();
    const QImage magnified = mag.Bitmap().Image();
    // Palette entry 1 is the colour the magnifier's edge is drawn in.
    const QRgb frame = PaletteRgb(plot.Palette()[1]);
    const QRgb echo = PaletteRgb(plot.Palette()[SonarTest::level(200)]);
    int echoes = 0, differ = 0;
    for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x) {
            const QPoint p(x, y);
            // Inside the box the screen must show the magnifier's own bitmap, pixel for pixel.
            ASSERT_EQ(shown.pixel(p), magnified.pixel(p - at.topLeft())) << x << "," << y;
            echoes += shown.pixel(p) == echo;
            // Counts pixels that differ from the raster underneath, which shows the box is
            // enlarged and not a copy of the picture.
            differ += shown.pixel(p) != PaletteRgb(plot.Palette()[plot.Raster().Pixel(x, y)]);
            if (x == at.left() || x == at.right() || y == at.top() || y == at.bottom()) {
                EXPECT_EQ(shown.pixel(p), frame) << "frame at " << x << "," << y;
            }
        }
    EXPECT_GT(echoes, 40) << "the pings reached the magnifier";
    EXPECT_GT(differ, 0) << "enlarged, not the picture underneath";
    // A pixel 3 px up and left of the box still shows the raster.
    const QPoint outside = at.topLeft() - QPoint(3, 3);
    EXPECT_EQ(shown.pixel(outside), PaletteRgb(plot.Palette()[plot.Raster().Pixel(outside.x(), outside.y())]));

    // A press on the magnifier drags its point; the release ends the drag wherever it is.
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // Local and global positions are both given; sendEvent delivers the event at once, so the
        // checks after it see its effect.
        QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, at.center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(mag.Dragging);
    EXPECT_FALSE(plot.BandActive());
    const QPoint to(c.x() - 60, c.y() - 90);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(mag.Bounds().bottomRight() + QPoint(1, 1), to);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(mag.Dragging);
    EXPECT_FALSE(plot.LeftDown());

    const QRect last = mag.Bounds();
    mag.SetZoomVisible(false);
    const QImage after = w.grab().toImage();
    for (const QPoint& p : {last.topLeft(), last.center(), last.bottomRight()})
        EXPECT_EQ(after.pixel(p), PaletteRgb(plot.Palette()[plot.Raster().Pixel(p.x(), p.y())]));
}

// The window repaints only what a frame's rays or an area touched, but the magnifier changes
// the screen without touching the picture: where it comes, and where it was, are repainted whole.
TEST(SonarZoom, DisplayWindowRepaintsWhereTheMagnifierIsAndWas)
{
    SonarTest::PaintRecordingDisplay w;
    TSonPlotSettings settings(w.Plot());
    TSonPlot& plot = w.Plot();
    showLoaded(w);
    // Waits for the first paint, then flushes what is pending so later clears start with no paints
    // queued.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !w.painted.empty(); }));
    TestSupport::pumpPending();
    TSonZoom& mag = settings.Magnifier();
    const QPoint c = plot.Centre();
    plot.MouseMove(c.x() + 120, c.y() + 20);
    // An area is covered when nothing of it is left after taking away every region painted since
    // the last clear.
    const auto covered = [&](const QRect& r) { return (QRegion(r) - w.All()).isEmpty(); };

    w.painted.clear();
    mag.SetZoomVisible(true);
    const QRect at = mag.Bounds();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return covered(at); })) << "shown";

    w.painted.clear();
    mag.MouseDown(Qt::LeftButton, 5, 5);
    plot.MouseMove(c.x() - 100, c.y() - 50);
    mag.MouseUp(Qt::LeftButton, 5, 5);
    ASSERT_NE(mag.Bounds(), at);
    // After a drag both the old box and the new one must be repainted.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return covered(at) && covered(mag.Bounds()); })) << "moved";

    const QRect last = mag.Bounds();
    w.painted.clear();
    mag.SetZoomVisible(false);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return covered(last); })) << "hidden";
}
