#include "son_plot_fixture.h"

#include "core/device_defs.h"
#include "core/sonar_processor.h"
#include "core/sonar_units.h"
#include "sensors/con_globals.h"
#include "sensors/mercator.h"
#include "sonar/scan_utils.h"
#include "sonar/son_plot_widget.h"
#include "support/pump.h"
#include "widgets/col_bar.h"
#include "widgets/son_cols.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using namespace SonarTest;
using TestSupport::Bytes;

namespace {

int countIndex(const TBasicSonPlot& plot, uint8_t index)
{
    int n = 0;
    const TIndexRaster& r = plot.Raster();
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            n += r.Pixel(x, y) == index;
    return n;
}

QByteArray pixels(const TBasicSonPlot& plot)
{
    const TIndexRaster& r = plot.Raster();
    return QByteArray(reinterpret_cast<const char*>(r.Bits()), r.BytesPerLine() * r.Height());
}

// The ray rule walked the plain way, as the reference for the drawing's stretches: every pixel
// of the whole line from the centre, tested against the bitmap, its bin worked out by a division
// of its own, its detection mark looked up.
void plainRay(TIndexRaster& R, QPoint From, QPoint To, const TSonarPingRec& Rec, const TLevelTable& Levels, int Radius)
{
    const int64_t dx = std::abs(To.x() - From.x()), dy = std::abs(To.y() - From.y());
    const int sx = To.x() >= From.x() ? 1 : -1, sy = To.y() >= From.y() ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t dMajor = std::max(dx, dy), dMinor = std::min(dx, dy), l = dMajor + 1;
    const int64_t bins = !Rec.AcoZoom ? Rec.Samples : Rec.EightBit ? Rec.Count : 2 * Rec.Count;
    const int64_t skip = Rec.Start * l / (Rec.EightBit ? Rec.Count : 2 * Rec.Count);
    std::vector<int64_t> marks;
    for (int k = 0; k < Rec.EchoCount() && Rec.RangeM > 0; ++k) {
        const double pos = std::nearbyint(AdIntervalToBinSize(Rec.EchoTime(k)) / (Rec.RangeM / l));
        if (pos < Radius)
            marks.push_back(int64_t(pos));
    }
    auto index = [&](int64_t i) -> uint8_t {
        if (std::find(marks.begin(), marks.end(), i) != marks.end())
            return 127;
        const int64_t bin = i * bins / l - Rec.Start;
        const int64_t at = Rec.EightBit || Rec.Dual ? bin : bin / 2;   // 4-bit: bin -1 is byte 0
        if (at < 0 || at >= Rec.Capacity)
            return 5;
        const uint8_t v = Rec.Data[size_t(at)];
        if (Rec.EightBit)
            return Levels[v];
        if (Rec.Dual)
            return std::max(v >> 1, 6);
        return uint8_t(8 * (bin % 2 != 0 ? v & 0x0F : v >> 4) + 6);
    };
    int x = From.x(), y = From.y();
    int64_t err = 0;
    for (int64_t i = 0; i < l; ++i) {
        if (i >= skip && R.Contains(x, y))
            R.Row(y)[x] = RayPixel(R.Row(y)[x], index(i));
        err += 2 * dMinor;
        const bool minorStep = err > dMajor;
        if (minorStep)
            err -= 2 * dMajor;
        (xMajor ? x : y) += xMajor ? sx : sy;
        if (minorStep)
            (xMajor ? y : x) += xMajor ? sy : sx;
    }
}

} // namespace

TEST(SonarPicture, LayoutPlacesCentreAndRadiusByMode)
{
    using P = TBasicSonPlot;
    struct Case {
        P::TDisplayModes mode;
        bool max;
        QPoint centre;
        int radius;
    };
    const Case cases[] = {
        {P::dmCentre, false, {100, 50}, 48}, {P::dmCentre, true, {100, 50}, 48},  // the smaller half always
        {P::dmUp, true, {100, 100}, 98},     {P::dmUp, false, {100, 100}, 98},
        {P::dmDown, false, {100, 0}, 98},    {P::dmLeft, false, {0, 50}, 48},
        {P::dmLeft, true, {0, 50}, 198},     {P::dmRight, false, {200, 50}, 48},
    };
    for (const Case& c : cases) {
        TSonPlot plot;
        plot.SetClientSize(200, 100);
        plot.Loaded();
        plot.SetDisplayMax(c.max);
        plot.SetDisplayMode(c.mode);
        EXPECT_EQ(plot.Centre(), c.centre) << int(c.mode) << c.max;
        EXPECT_EQ(plot.RadiusPixels(), c.radius) << int(c.mode) << c.max;
        EXPECT_EQ(plot.RadiusPct(), c.radius) << int(c.mode);   // of the 100-pixel side
    }

    // Free placement keeps the percentages: the centre 10 % right and 20 % down, radius 30 %.
    TSonPlot plot;
    plot.SetClientSize(200, 100);
    plot.Loaded();
    plot.SetCentrePct({10, -20});
    plot.SetRadiusPct(30);
    plot.SetDisplayMode(P::dmFree);
    EXPECT_EQ(plot.Centre(), QPoint(120, 70));
    EXPECT_EQ(plot.RadiusPixels(), 30);
    plot.SetClientSize(400, 200);
    EXPECT_EQ(plot.Centre(), QPoint(240, 140));
    EXPECT_EQ(plot.RadiusPixels(), 60);

    // The client never goes below 10 x 10.
    plot.SetClientSize(3, -5);
    EXPECT_EQ(plot.Raster().Size(), QSize(10, 10));
}

TEST(SonarPicture, RangeAndRadiusOfZeroCountAsOne)
{
    TSonPlot plot;
    plainPicture(plot);
    plot.SetRange(0);
    EXPECT_EQ(plot.Range(), 1);
    plot.SetRadius(0);
    EXPECT_EQ(plot.RadiusPixels(), 1);
    plot.SetRange(250);
    plot.SetRadius(10);
    EXPECT_DOUBLE_EQ(plot.Scale(), 25.0);
}

TEST(SonarPicture, RaysKeepOverlaysAndTheMarkerBit)
{
    TSonPlot plot;
    plainPicture(plot);
    TIndexRaster& r = plot.Bitmap().Raster();
    const struct { int row; uint8_t before, after; } cases[] = {
        {11, 1, 1}, {12, 0, 0}, {13, 128 + 40, uint8_t(128 + level(200))}, {14, 2, 2}, {15, 3, 3}, {16, 4, level(200)},
        {17, 5, level(200)},
    };
    for (const auto& c : cases)
        r.SetPixel(10, c.row, c.before);
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    for (const auto& c : cases)
        EXPECT_EQ(pixel(plot, 10, c.row), c.after) << c.row;
}

TEST(SonarPicture, RayPixelsTakeTheirBinsLevel)
{
    // 8-bit: nine bins on nine pixels; the level table of low 0, span 255.
    TSonPlot eight;
    plainPicture(eight);
    const Bytes ramp = {0, 30, 60, 90, 120, 150, 180, 210, 255};
    eight.AddPing(ping(0, ramp).build(), false);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(eight, i), level(ramp[size_t(i)])) << i;

    // 4-bit: ten nibbles on nine pixels give bins 0..8; 0xA3 is 86 on even bins, 30 on odd ones.
    TSonPlot four;
    plainPicture(four);
    auto l = ping(0, Bytes(5, 0xA3));
    l.control = 0;
    four.AddPing(l.build(), false);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(four, i), i % 2 == 0 ? 86 : 30) << i;

    // A nibble of 0 is the weakest echo, never an overlay index.
    TSonPlot zero;
    plainPicture(zero);
    l.samples = Bytes(5, 0x00);
    zero.AddPing(l.build(), false);
    EXPECT_EQ(downRay(zero, 4), 6);
}

TEST(SonarPicture, OutermostRayPixelTakesTheData)
{
    // The ray to radius 8 walks nine pixels; the last one is data like the rest.
    TSonPlot plot;
    plainPicture(plot);
    auto l = ping(0, Bytes(9, 200));
    plot.AddPing(l.build(), false);
    EXPECT_EQ(downRay(plot, 8), level(200));

    // An echo on pixel 8 of a larger picture leaves no detection mark there once the radius
    // shrinks to 8.
    TSonPlot big;
    plainPicture(big, 37);
    ASSERT_EQ(big.RadiusPixels(), 16);
    l.records = echoRecord({echoTicks(30.0 * 8 / 17)});
    big.AddPing(l.build(), false);
    ASSERT_EQ(pixel(big, 18, 17 + 8), 127);
    big.SetClientSize(21, 21);
    ASSERT_EQ(big.RadiusPixels(), 8);
    EXPECT_EQ(downRay(big, 8), level(200));
    EXPECT_EQ(downRay(big, 4), 127);   // the same echo, 14.1 m of 30, at the new radius
}

TEST(SonarPicture, EchoTimesMarkDetections)
{
    struct Case {
        uint16_t range;
        int marked;   // -1: none
    };
    // 10 m of 30 on a ray of nine pixels is pixel 3; a range of 0 marks nothing.
    for (const Case c : {Case{300, 3}, Case{0, -1}}) {
        TSonPlot plot;
        plainPicture(plot);
        auto l = ping(0, Bytes(9, 200));
        l.range = c.range;
        l.records = echoRecord({echoTicks(10)});
        plot.AddPing(l.build(), false);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(downRay(plot, i), i == c.marked ? 127 : level(200)) << c.range << " " << i;
    }
}

TEST(SonarPicture, RaysMatchThePlainWalk)
{
    struct Case {
        const char* name;
        int size;                    // client width and height
        QPoint centre;               // (-1, -1): the layout's
        int radius;                  // 0: the layout's
        uint16_t control;
        int bytes;
        int zoomFactor, zoomStart;   // an acoustic zoom window when the factor is not 0
        bool echoes;
    };
    const Case cases[] = {
        {"8-bit, fewer bins than pixels", 41, {-1, -1}, 0, HeadData::CtlEightBit, 11, 0, 0, false},
        {"8-bit, more bins than pixels", 41, {-1, -1}, 0, HeadData::CtlEightBit, 57, 0, 0, false},
        {"4-bit", 41, {-1, -1}, 0, 0, 13, 0, 0, false},
        {"two channels", 41, {-1, -1}, 0, HeadData::CtlTwoChannels, 30, 0, 0, false},
        {"detections", 41, {-1, -1}, 0, HeadData::CtlEightBit, 40, 0, 0, true},
        {"8-bit zoom window", 41, {-1, -1}, 0, HeadData::CtlEightBit, 23, 3, 17, false},
        {"4-bit zoom window", 41, {-1, -1}, 0, 0, 9, 2, 5, false},
        {"centre off the bitmap", 30, {-25, 12}, 45, HeadData::CtlEightBit, 64, 0, 0, true},
        {"centre past a corner", 30, {40, -9}, 35, 0, 21, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSonPlot plot;
        plainPicture(plot, c.size);
        if (c.centre != QPoint(-1, -1))
            plot.SetCentre(c.centre);
        if (c.radius > 0)
            plot.SetRadius(c.radius);
        TIndexRaster& raster = plot.Bitmap().Raster();
        // Overlays and markers the rays must keep.
        for (int k = 0; k < c.size; ++k) {
            raster.SetPixel(k, (3 * k) % c.size, uint8_t(k % 4));
            raster.SetPixel((7 * k) % c.size, k, uint8_t(128 + 40));
        }
        TIndexRaster reference = raster;
        auto circle = std::make_unique<TCirclePoints>();
        MakeCirclePoints(plot.RadiusPixels(), plot.RadiusPixels(), *circle);
        const QPoint from(plot.Centre().x(), plot.Centre().y() - 1);

        const int steps[] = {1, 3, 16, 5, 2};
        int n = 0;
        for (int bearing = 0; bearing < ScanSteps; bearing += steps[n++ % 5]) {
            auto l = ping(uint16_t(bearing), {});
            l.control = c.control;
            l.step = uint8_t(steps[n % 5]);
            l.adLow = uint8_t(n % 40);
            l.adSpan = uint8_t(90 + n % 100);
            for (int k = 0; k < c.bytes; ++k)
                l.samples.push_back(uint8_t((k * 37 + n * 11) % 256));
            if (c.zoomFactor != 0) {
                Bytes zoom(HeadData::Type8Size, 0);
                zoom[0] = 8;
                zoom[HeadData::Type8Mode] = uint8_t(c.zoomFactor);
                LE::put16(zoom.data() + HeadData::Type8Offset, uint16_t(c.zoomStart));
                LE::put16(zoom.data() + HeadData::Type8Length, uint16_t(c.bytes));
                zoom.insert(zoom.end(), l.samples.rbegin(), l.samples.rend());
                l.records = zoom;
                plot.AddAcoZoomPing(l.build(), false);
            } else {
                if (c.echoes)
                    l.records = echoRecord({echoTicks(1.5 * (n % 20)), echoTicks(29.0 - n % 7), echoTicks(29.0 - n % 7),
                                            echoTicks(40)});
                plot.AddPing(l.build(), false);
            }
            const TSonarPingRec* rec = plot.Ping(bearing);
            ASSERT_NE(rec, nullptr);
            TLevelTable levels;
            MakeLevelTable(l.adLow, l.adSpan, levels);
            std::optional<QPoint> lastEnd;   // a ray ending where the last one did is left out
            for (int s = 0; s < rec->Steps; ++s)
                for (const QPoint pt : (*circle)[size_t((bearing + s) % ScanSteps)]) {
                    const QPoint to = from + pt;
                    if (to != lastEnd)
                        plainRay(reference, from, to, *rec, levels, plot.RadiusPixels());
                    lastEnd = to;
                }
        }
        plot.FlushPings();   // the last ping waits for its frame
        ASSERT_EQ(raster.Size(), reference.Size());
        int wrong = 0;
        for (int y = 0; y < raster.Height(); ++y)
            for (int x = 0; x < raster.Width(); ++x)
                if (raster.Row(y)[x] != reference.Row(y)[x] && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << int(raster.Row(y)[x]) << ", plain "
                                  << int(reference.Row(y)[x]);
        EXPECT_EQ(wrong, 0);
    }
}

// Pings drawn at frames must leave the very bitmap that drawing each ping as it comes leaves:
// scans forwards and back, bearings drawn again before their frame, steps that shrink or grow,
// pings freeing slots that wait, level and limit changes, pings without data, the bearing mark
// on its shared end pixels, and the bitmap read at random moments.
TEST(SonarPicture, PingsDrawnAtFramesLeaveTheBitmapOfPingsDrawnAtOnce)
{
    struct Case
    {
        const char* name;
        int size;
        unsigned seed;
    };
    for (const Case c : {Case{"radius 8", 21, 1u}, Case{"radius 8, other pings", 21, 7u}, Case{"radius 28", 61, 3u},
                         Case{"radius 58", 121, 5u}}) {
        SCOPED_TRACE(c.name);
        TSonPlot atOnce, atFrames;
        atOnce.DrawAtFrames = false;
        for (TSonPlot* p : {&atOnce, &atFrames}) {
            plainPicture(*p, c.size);
            p->BearMarkOn = true;
        }
        std::mt19937 rng(c.seed);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        const int stepsTable[] = {1, 1, 2, 3, 8, 16, 16, 16, 0};
        int bearing = 0, dir = 1, steps = 16, low = 10, span = 120;
        uint16_t left = 0, right = 0;
        bool continuous = true;
        int compared = 0, waited = 0;
        for (int n = 0; n < 3000; ++n) {
            switch (pick(40)) {
            case 0: steps = stepsTable[pick(9)]; break;
            case 1: low = pick(60); span = 40 + pick(150); break;
            case 2: dir = -dir; break;   // the head turns back
            case 3: bearing = pick(ScanSteps); break;
            case 4:
                continuous = !continuous;
                left = uint16_t(pick(ScanSteps));
                right = uint16_t(pick(ScanSteps));
                break;
            case 5:
                atOnce.BearMarkOn = atFrames.BearMarkOn = !atOnce.BearMarkOn;
                break;
            default: break;
            }
            auto l = ping(uint16_t(bearing), {});
            l.step = uint8_t(steps);
            l.adLow = uint8_t(low);
            l.adSpan = uint8_t(span);
            l.control = uint16_t((continuous ? 1u << cont : 0u) | (n % 7 == 3 ? 0 : HeadData::CtlEightBit));
            l.leftLimit = left;
            l.rightLimit = right;
            const int bytes = pick(30) == 0 ? 0 : 5 + pick(60);
            for (int k = 0; k < bytes; ++k)
                l.samples.push_back(uint8_t(rng()));
            if (pick(10) == 0)
                l.records = echoRecord({echoTicks(pick(30)), echoTicks(pick(30))});
            const TConMsg m = l.build();
            atOnce.AddPing(m, true);
            atFrames.AddPing(m, true);
            waited += atFrames.PingsWaiting();
            // Scan on by the step, now and then by one step less or more.
            bearing = PosMod(ScanSteps, bearing + dir * std::max(steps + (pick(8) == 0 ? pick(3) - 1 : 0), 1));
            if (pick(60) == 0)
                atFrames.DrawFrame();
            if (pick(90) == 0 || n == 2999) {
                ++compared;
                ASSERT_EQ(pixels(atFrames), pixels(atOnce)) << "after ping " << n;
                ASSERT_EQ(atFrames.MarkShown(), atOnce.MarkShown()) << "after ping " << n;
            }
        }
        EXPECT_GT(compared, 10);
        EXPECT_GT(waited, 1000) << "the pings did wait for their frames";
    }
}

TEST(SonarPicture, PingCoveringThreeStepsWrapsThroughZero)
{
    TSonPlot plot;
    plainPicture(plot);
    for (uint16_t b : {0, 1})
        plot.AddPing(ping(b, Bytes(9, 50)).build(), false);
    auto l = ping(6399, Bytes(9, 200));
    l.step = 3;
    plot.AddPing(l.build(), false);
    EXPECT_EQ(downRay(plot, 5), level(200));
    ASSERT_NE(plot.Ping(6399), nullptr);
    EXPECT_EQ(plot.Ping(6399)->Steps, 3);
    EXPECT_EQ(plot.Ping(0), nullptr);
    EXPECT_EQ(plot.Ping(1), nullptr);
}

TEST(SonarPicture, ClearSectorFreesTheSlotsFromItsStartUpToItsEnd)
{
    const std::vector<uint16_t> stored = {5999, 6000, 6399, 0, 399, 400};
    struct Case {
        float rotation;
        int from, to;
        std::vector<uint16_t> kept;
    };
    const Case cases[] = {
        {0, 6000, 400, {5999, 400}},
        {90, 4400, 5200, {5999, 400}},   // limits are head steps: the rotation moves them
        {0, 300, 300, {}},               // equal limits: the whole turn
    };
    for (const Case& c : cases) {
        TSonPlot plot;
        plainPicture(plot);
        for (uint16_t s : stored)
            plot.AddPing(ping(s, Bytes(9, 200)).build(), false);
        plot.SetRotation(c.rotation);
        plot.ClearSector(c.from, c.to, false);
        for (uint16_t s : stored) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), s) != c.kept.end();
            EXPECT_EQ(plot.Ping(s) != nullptr, kept) << c.from << " " << s;
        }
    }

    // Erasing paints the freed rays out.
    TSonPlot plot;
    plainPicture(plot);
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    plot.ClearPings(true);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(downRay(plot, i), 5) << i;
}

TEST(SonarPicture, RebuildWaitsForLoadedAndRedrawsStoredPings)
{
    TSonPlot plot;
    int rebuilds = 0;
    plot.OnRebuild = [&](QObject*) { ++rebuilds; };
    plot.SetClientSize(21, 21);
    plot.Rebuild(true);
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(plot.Raster().IsEmpty());

    plainPicture(plot);
    EXPECT_GT(rebuilds, 0);
    EXPECT_EQ(downRay(plot, 3), level(200));   // stored before Loaded, drawn at the first rebuild
    plot.Bitmap().Raster().Fill(5);
    rebuilds = 0;
    plot.Rebuild(false);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(downRay(plot, 3), level(200));
}

TEST(SonarPicture, DrawToBitmapPaintsTheStoredPingsInThePalettesColours)
{
    TSonPlot plot;
    plainPicture(plot);
    const Bytes ramp = {0, 30, 60, 90, 120, 150, 180, 210, 255};
    plot.AddPing(ping(0, ramp).build(), false);

    QImage other(21, 21, QImage::Format_RGB32);
    other.fill(Qt::white);
    plot.DrawToBitmap(other);
    EXPECT_EQ(other.pixel(10, 15), qRgb(255, 255, 255));

    // Radius 10 here: the ray down from (10, 10) is eleven pixels over nine bins.
    QImage rgb(21, 21, QImage::Format_RGB888);
    rgb.fill(Qt::white);
    plot.DrawToBitmap(rgb);
    for (int i = 0; i < 11; ++i) {
        const uint8_t index = level(ramp[size_t(i * 9 / 11)]);
        EXPECT_EQ(rgb.pixel(10, 10 + i), PaletteRgb(plot.Palette()[index])) << i;
    }
    EXPECT_EQ(rgb.pixel(3, 3), qRgb(255, 255, 255));   // nothing stored there
}

TEST(SonarPicture, PaletteKeepsPureBlackForTheMarkerLayer)
{
    TSonPlot plot;
    plainPicture(plot);
    const TPaletteEntries& p = plot.Palette();
    EXPECT_EQ(PaletteRgb(p[128]), qRgb(0, 0, 0));
    EXPECT_EQ(PaletteRgb(p[0]), qRgb(1, 1, 1));
    EXPECT_EQ(PaletteRgb(p[1]), qRgb(255, 255, 0));
    EXPECT_EQ(PaletteRgb(p[4]), qRgb(255, 0, 255));
    EXPECT_EQ(PaletteRgb(p[5]), qRgb(0, 0, 64));
    EXPECT_EQ(PaletteRgb(p[60]), qRgb(120, 120, 120));
    EXPECT_EQ(PaletteRgb(p[127]), qRgb(0, 0, 64));
    EXPECT_EQ(PaletteRgb(p[200]), qRgb(255, 0, 0));

    // A scheme's colours replace them, and follow its changes.
    TSonCols cols;
    TSonPlot schemed;
    schemed.Colours = &cols;
    plainPicture(schemed);
    EXPECT_EQ(schemed.Palette(), cols.Table());
    cols.SetVBeam(true);
    EXPECT_EQ(schemed.Palette(), cols.Table());
    EXPECT_EQ(schemed.Bitmap().ColorTable()[16], PaletteRgb(cols.Table()[16]));
}

TEST(SonarPicture, SectorLimitsFoldIntoTheTurnsSteps)
{
    const struct { int given, kept; } cases[] = {{6400, 0}, {-1, 6399}, {6401, 1}, {2400, 2400}, {12800, 0}};
    TSonPlot plot;
    for (const auto& c : cases) {
        plot.SetSectorLL(c.given);
        EXPECT_EQ(plot.SectorLL(), c.kept) << c.given;
        plot.SetSectorRL(c.given);
        EXPECT_EQ(plot.SectorRL(), c.kept) << c.given;
    }
    plot.SetSectorLL(100);
    plot.SetSectorRL(100);
    plot.SetSectorOn(true);
    EXPECT_FALSE(plot.SectorOn());   // no sector between equal limits
    plot.SetSectorRL(200);
    plot.SetSectorOn(true);
    EXPECT_TRUE(plot.SectorOn());
}

TEST(SonarPicture, RingLabelsAreWholeOrHalfUnits)
{
    const struct { int range; const char* labels[4]; } cases[] = {
        {100, {"2.5", "5", "7.5", "10"}},
        {150, {"4", "7.5", "11", "15"}},   // 3.8 and 11.2 to the nearest half
        {3000, {"75", "150", "225", "300"}},
    };
    for (const auto& c : cases)
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(TBasicSonPlot::RingLabel(c.range, k, 4), c.labels[k - 1]) << c.range << " " << k;
}

TEST(SonarPicture, DecorationsStayOnTopOfTheEchoes)
{
    // 41 x 41: centre (20, 20), radius 18.
    TSonPlot plot;
    plainPicture(plot, 41);
    EXPECT_EQ(countIndex(plot, 1), 0);

    plot.SetRangeCrossOn(true);
    EXPECT_EQ(pixel(plot, 23, 20), 1);
    EXPECT_EQ(pixel(plot, 20, 35), 1);
    const int crossOnly = countIndex(plot, 1);

    plot.SetNRangeRings(4);
    plot.SetRangeRingsOn(true);
    EXPECT_GT(countIndex(plot, 1), crossOnly);
    int offAxis = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (pixel(plot, x, y) == 1 && std::abs(x - 20) > 1 && std::abs(y - 20) > 1) {
                ++offAxis;
                const double r = std::hypot(x - 20.5, y - 20.5);
                EXPECT_TRUE(r > 3 && r < 19.5) << x << "," << y;   // on one of the rings
            }
    EXPECT_GT(offAxis, 40);
    plot.SetNRangeRings(0);
    EXPECT_EQ(countIndex(plot, 1), crossOnly);   // no rings, the cross as before
    plot.SetNRangeRings(4);

    plot.SetSectorLL(1600);   // straight left
    plot.SetSectorRL(4800);
    plot.SetRangeCrossOn(false);
    plot.SetSectorOn(true);
    EXPECT_EQ(pixel(plot, 17, 20), 1);
    plot.SetRangeGridOn(true);
    EXPECT_EQ(pixel(plot, 0, 20), 1);
    EXPECT_EQ(pixel(plot, 20, 0), 1);

    // A whole turn of strong echoes leaves every mark where it was.
    const QByteArray marks = pixels(plot);
    auto l = ping(0, Bytes(18, 200));
    l.step = 255;
    for (int b = 0; b < 6400; b += 255) {
        l.bearing = uint16_t(b);
        plot.AddPing(l.build(), false);
    }
    const QByteArray after = pixels(plot);
    int echoes = 0;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (marks[i] == 1) {
            EXPECT_EQ(after[i], 1) << i;
        }
        echoes += after[i] == char(level(200));
    }
    EXPECT_GT(echoes, 500);
}

TEST(SonarPicture, ShipOutlineTurnsWithTheShipHeading)
{
    TSonPlot plot;
    plainPicture(plot, 41);
    plot.SetRange(18);   // one tenth per pixel
    plot.SetShipLength(20);
    plot.SetShipWidth(10);
    plot.SetShipBow(4);
    plot.SetShipOn(true);
    EXPECT_EQ(pixel(plot, 20, 10), 0);   // bow straight up
    EXPECT_NE(pixel(plot, 30, 20), 0);
    int directions = 0;
    plot.OnDirection = [&](QObject*) { ++directions; };
    plot.SetShipHeading(90);
    EXPECT_EQ(directions, 1);
    EXPECT_EQ(pixel(plot, 30, 20), 0);   // bow to the right
    EXPECT_NE(pixel(plot, 20, 10), 0);
    EXPECT_FLOAT_EQ(plot.GetTotalRotation(), 90);
}

TEST(SonarPicture, CursorReadsRangeAndBearingClockwiseFromUp)
{
    TSonPlot plot;
    plainPicture(plot, 41);
    plot.SetRange(180);   // ten tenths a pixel
    const struct { QPoint at; double range, bearing; } cases[] = {
        {{20, 10}, 100, 0}, {{30, 20}, 100, 90}, {{20, 30}, 100, 180}, {{15, 20}, 50, 270}, {{23, 16}, 50, 36.8699},
    };
    double reported = -1;
    plot.OnCursor = [&](TBasicSonPlot*, double r, double) { reported = r; };
    for (const auto& c : cases) {
        plot.MouseMove(c.at.x(), c.at.y());
        EXPECT_NEAR(plot.CursorRange(), c.range, 1e-9);
        EXPECT_NEAR(plot.CursorBearing(), c.bearing, 1e-4);
        EXPECT_EQ(reported, plot.CursorRange());
    }

    // The bearing read-out adds the platform heading, within 0..360.
    const struct { QPoint at; double heading; const char* text; } texts[] = {
        {{20, 10}, 20, "20.0°"}, {{20, 10}, -10, "350.0°"}, {{30, 20}, 300, "30.0°"},
    };
    for (const auto& t : texts) {
        plot.SetHeading(t.heading);
        plot.MouseMove(t.at.x(), t.at.y());
        QString range, bearing;
        plot.GetCursorRangeBearingText(range, bearing);
        EXPECT_EQ(bearing, QString::fromUtf8(t.text));
        EXPECT_EQ(range, "10.00");
    }
    QString x, y;
    plot.MouseMove(15, 10);
    plot.GetCursorXYText(x, y);
    EXPECT_EQ(x, "-5.00");
    EXPECT_EQ(y, "10.00");
}

// Each ping reports the cursor where it rests; a new range or layout moves what it reads
// without the pointer moving.
TEST(SonarPicture, PingsReportTheCursorAsTheRangeAndLayoutNowPlaceIt)
{
    TSonPlot plot;
    plainPicture(plot, 41);
    plot.SetRange(180);
    std::vector<double> reported;
    plot.OnCursor = [&](TBasicSonPlot*, double r, double) { reported.push_back(r); };
    plot.MouseMove(20, 10);
    plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
    EXPECT_EQ(reported, (std::vector<double>{100, 100}));

    // Read afresh at the same pixel, as a pointer move would.
    auto fresh = [](int Range, int Size) {
        TSonPlot p;
        plainPicture(p, Size);
        p.SetRange(Range);
        p.MouseMove(20, 10);
        return std::pair{p.CursorRange(), p.CursorBearing()};
    };
    const struct { int range, size; } changes[] = {{360, 41}, {360, 61}, {90, 61}};
    for (const auto& c : changes) {
        plot.SetRange(c.range);
        plot.SetClientSize(c.size, c.size);
        reported.clear();
        plot.AddPing(ping(16, Bytes(9, 200)).build(), false);
        const auto [range, bearing] = fresh(c.range, c.size);
        EXPECT_EQ(plot.CursorRange(), range) << c.range << " " << c.size;
        EXPECT_EQ(plot.CursorBearing(), bearing) << c.range << " " << c.size;
        EXPECT_EQ(reported, std::vector<double>{range});
    }
}

TEST(SonarPicture, MetresTakeThePrecisionTheRangeCallsFor)
{
    const struct { int range; const char* text; } cases[] = {{99, "12.346"}, {100, "12.35"}, {999, "12.35"}, {1000, "12.3"}};
    for (const auto& c : cases) {
        TSonPlot plot;
        plot.SetRange(c.range);
        EXPECT_EQ(plot.MetresText(123.456), c.text) << c.range;
    }
}

TEST(SonarPicture, GeographicCursorTakesThePingUnderItInMetres)
{
    TConGlobals globals;
    globals.GPS.IsUTM = true;
    globals.GPS.LLtoEN = true;
    globals.ProcessGPS("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    ASSERT_TRUE(globals.GPSPositionItem().Valid);
    TGridPosRec origin;
    LatLonToUtm(origin, TLatLonRec{globals.GPSLatitude(), globals.GPSLongitude(), globals.GPSHeight()},
                uint8_t(globals.GPS.Ellipsoid));

    // Each unit: 10 units straight left on the screen, under a display turned by 90 degrees and
    // a ping taken on heading 30, lie on bearing 270 + 30 - 90 = 210.
    for (int unit = 0; unit < 4; ++unit) {
        TSonPlot plot;
        plainPicture(plot, 41);
        plot.SetRange(180);
        plot.SetRangeUnit(unit);
        plot.SetRotation(90);
        plot.SetHeading(30);
        plot.AddPing(ping(0, Bytes(9, 200)).build(), false);
        ASSERT_NE(plot.Ping(1600), nullptr);   // head step 0 turned a quarter: left
        plot.MouseMove(10, 20);

        QString e, n;
        plot.GetCursorGeoText(e, n);
        const double metres = 10 / TBasicSonarProcessor::RangeUnitFactor(unit);
        const double a = 210 * std::numbers::pi / 180;
        EXPECT_EQ(e, FormatEasting(origin.Easting + metres * std::sin(a))) << unit;
        EXPECT_EQ(n, FormatNorthing(origin.Northing + metres * std::cos(a))) << unit;

        // From the reference position, unrounded and with its own heading.
        plot.ReferencePos = TReferencePos{true, true, TLatLonRec{globals.GPSLatitude(), globals.GPSLongitude(), 0},
                                          45, uint8_t(globals.GPS.Ellipsoid), 0};
        double easting = 0, northing = 0;
        plot.GetCursorPosition(e, n, true, easting, northing);
        const double b = (270 + 45 - 90) * std::numbers::pi / 180;
        EXPECT_NEAR(easting, origin.Easting + metres * std::sin(b), 1e-6) << unit;
        EXPECT_NEAR(northing, origin.Northing + metres * std::cos(b), 1e-6) << unit;
    }

    // Nothing stored under the cursor: the texts stay.
    TSonPlot plot;
    plainPicture(plot, 41);
    plot.MouseMove(10, 20);
    QString e = "keep", n = "these";
    plot.GetCursorGeoText(e, n);
    EXPECT_EQ(e, "keep");
    EXPECT_EQ(n, "these");
}

TEST(SonarPicture, WindowShowsTheBitmapAndHandsTheMouseIn)
{
    TSonPlotWidget w;
    w.resize(41, 41);
    w.show();
    TSonPlot& plot = w.Plot();
    plainPicture(plot, 41);
    ASSERT_EQ(plot.Raster().Size(), QSize(41, 41));
    plot.AddPing(ping(0, Bytes(18, 200)).build(), true);
    const QImage shown = w.grab().toImage();
    EXPECT_EQ(shown.pixel(20, 25), PaletteRgb(plot.Palette()[level(200)]));
    EXPECT_EQ(shown.pixel(3, 3), PaletteRgb(plot.Palette()[5]));

    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(plot.CursorPixel(), QPoint(30, 20));
    EXPECT_TRUE(QToolTip::text().startsWith("Dx=")) << QToolTip::text().toStdString();
    send(QEvent::MouseButtonRelease, {30, 20}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(plot.LeftDown());
    EXPECT_TRUE(TestSupport::pumpUntil([] { return !QToolTip::isVisible(); }));
}

// A ray across the window goes to the screen as the bands of rows it crossed, not as the box
// round it; the screen then shows the bitmap everywhere.
TEST(SonarPicture, WindowRepaintsTheRaysNotTheBoxRoundThem)
{
    PaintRecordingDisplay w;
    w.resize(201, 201);
    TSonPlot& plot = w.Plot();
    plainPicture(plot, 201);
    w.show();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !w.painted.empty(); }));
    TestSupport::pumpPending();

    for (const int bearing : {800, 2400, 4000}) {   // three diagonals
        w.painted.clear();
        plot.AddPing(ping(uint16_t(bearing), Bytes(120, 200)).build(), true);
        plot.DrawFrame();
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !w.painted.empty(); })) << bearing;
        TestSupport::pumpPending();
        const QRegion all = w.All();
        int64_t area = 0;
        for (const QRect& r : all)
            area += int64_t(r.width()) * r.height();
        const QRect box = all.boundingRect();
        EXPECT_GT(box.width(), 60) << bearing;
        EXPECT_LT(area, int64_t(box.width()) * box.height() / 2) << bearing;

        const QImage& screen = plot.Bitmap().ScreenImage(QRect());
        const QVector<QRgb>& table = plot.Bitmap().ColorTable();
        int wrong = 0;
        for (int y = 0; y < 201; ++y)
            for (int x = 0; x < 201; ++x)
                wrong += screen.pixel(x, y) != table[plot.Raster().Pixel(x, y)];
        EXPECT_EQ(wrong, 0) << bearing;
    }
}

// The window compares and repaints along a frame's rays: every pixel a ray's walk draws lies in
// its bands, steep or shallow, either way, and where the ray starts or ends off the window.
TEST(SonarPicture, RayBandsHoldEveryPixelTheirRaysDraw)
{
    const QRect box(0, 0, 201, 151);
    const std::vector<QLine> rays = {
        {100, 75, 100, 0},   {100, 75, 200, 75},  {100, 75, 0, 74},    {100, 75, 180, 2},
        {100, 75, 3, 140},   {100, 75, 199, 148}, {100, 75, 101, 150}, {100, 75, 8, 73},
        {-40, 200, 260, -30}, {100, 75, 400, 90}, {100, 75, 100, 75},
    };
    for (int band : {1, 16, 40}) {
        const QRegion bands = RayBands(box, rays, band);
        int outside = 0;
        for (const QLine& l : rays)
            WalkLine(l.p1(), l.p2(), box.size(), true, [&](int x, int y, int64_t) { outside += !bands.contains(QPoint(x, y)); });
        EXPECT_EQ(outside, 0) << band;
        EXPECT_TRUE((bands - box).isEmpty()) << band;
    }
    // A diagonal ray's bands are a small part of the box round it.
    const std::vector<QLine> diagonal = {{100, 75, 180, 2}};
    int64_t area = 0;
    for (const QRect& r : RayBands(box, diagonal, 16))
        area += int64_t(r.width()) * r.height();
    EXPECT_LT(area, 81 * 74 / 2);
    EXPECT_TRUE(RayBands(box, {}, 16).isEmpty());
}

// Pings come faster than frames: the colour bar's meter moves with the frame that shows the
// ping, so the window is not repainted once more between frames; a frame that draws nothing
// still shows the last ping's levels. A plot drawing each ping as it comes moves it at once.
TEST(SonarPicture, ColourBarMeterMovesWithThePicturesFrame)
{
    TSonPlotWidget w;
    TColBar bar;
    w.ColBar = &bar;
    TSonPlot& plot = w.Plot();
    plainPicture(plot);

    plot.AddPing(ping(0, Bytes(18, 200)).build(), true);
    plot.AddPing(ping(1600, Bytes(18, 120)).build(), true);
    EXPECT_EQ(bar.Peak(), 0) << "not before the frame";
    plot.DrawFrame();
    EXPECT_EQ(bar.Peak(), 120);
    EXPECT_EQ(bar.Average(), 120);

    plot.AddPing(ping(0, Bytes()).build(), true);   // no samples: nothing drawn, levels 0
    EXPECT_EQ(bar.Peak(), 120);
    plot.DrawFrame();
    EXPECT_EQ(bar.Peak(), 0);
    EXPECT_EQ(bar.Average(), 0);

    plot.DrawAtFrames = false;
    plot.AddPing(ping(0, Bytes(18, 90)).build(), true);
    EXPECT_EQ(bar.Peak(), 90);
}
