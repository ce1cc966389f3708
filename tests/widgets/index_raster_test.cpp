#include "widgets/index_canvas.h"
#include "widgets/index_raster.h"

#include "shell_fonts.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The set pixels (non-zero) of a raster, row by row.
Pixels setPixels(const TIndexRaster& r)
{
    Pixels out;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (r.Pixel(x, y))
                out.emplace_back(x, y);
    return out;
}

// Every pixel of the walk, unclipped, the obvious way.
Pixels plainWalk(QPoint a, QPoint b, bool withEnd)
{
    Pixels out;
    const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
    const int sx = b.x() >= a.x() ? 1 : -1, sy = b.y() >= a.y() ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int x = a.x(), y = a.y(), err = 0;
    for (int i = 0; i <= major; ++i) {
        if (i < major || withEnd)
            out.emplace_back(x, y);
        err += 2 * minor;
        const bool step = err > major;
        if (step)
            err -= 2 * major;
        if (xMajor) {
            x += sx;
            y += step ? sy : 0;
        } else {
            y += sy;
            x += step ? sx : 0;
        }
    }
    return out;
}

Pixels walked(QPoint a, QPoint b, QSize box, bool withEnd)
{
    Pixels out;
    WalkLine(a, b, box, withEnd, [&](int x, int y, int64_t) { out.emplace_back(x, y); });
    return out;
}

// A hand-made glyph: an "L" of 3 x 4 in a 4 x 5 cell.
QImage indexRasterLGlyph()
{
    QImage glyph(4, 5, QImage::Format_Grayscale8);
    glyph.fill(0);
    for (int y = 0; y < 4; ++y)
        glyph.setPixel(0, y, 0xFFFFFFFF);
    glyph.setPixel(1, 3, 0xFFFFFFFF);
    glyph.setPixel(2, 3, 0xFFFFFFFF);
    return glyph;
}

} // namespace

TEST(IndexRaster, OneWalkInEveryOctantStepsTheMinorAxisOnlyPastTies)
{
    // (0,0)->(4,2): the error reaches the major distance at the first pixel and does not step.
    const Pixels base = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (bool swap : {false, true}) {
                auto map = [&](int x, int y) {
                    return swap ? std::make_pair(50 + sy * y, 50 + sx * x) : std::make_pair(50 + sx * x, 50 + sy * y);
                };
                Pixels expected;
                for (auto [x, y] : base)
                    expected.push_back(map(x, y));
                const auto [ex, ey] = map(4, 2);
                EXPECT_EQ(walked({50, 50}, {ex, ey}, {100, 100}, true), expected) << sx << sy << swap;
            }
    // Equal distances: x is the major axis, a pure diagonal.
    EXPECT_EQ(walked({0, 0}, {3, 3}, {10, 10}, true), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(walked({2, 2}, {2, 2}, {10, 10}, true), (Pixels{{2, 2}}));
    EXPECT_EQ(walked({2, 2}, {2, 2}, {10, 10}, false), Pixels{});
}

TEST(IndexRaster, ClippedWalkHasExactlyThePixelsOfTheWholeWalkInside)
{
    const QSize box(13, 9);
    int lines = 0;
    for (int x0 = -20; x0 <= 30; x0 += 7)
        for (int y0 = -15; y0 <= 25; y0 += 5)
            for (int x1 = -25; x1 <= 35; x1 += 9)
                for (int y1 = -20; y1 <= 30; y1 += 11)
                    for (bool withEnd : {true, false}) {
                        Pixels expected;
                        for (auto p : plainWalk({x0, y0}, {x1, y1}, withEnd))
                            if (p.first >= 0 && p.second >= 0 && p.first < box.width() && p.second < box.height())
                                expected.push_back(p);
                        ASSERT_EQ(walked({x0, y0}, {x1, y1}, box, withEnd), expected)
                            << x0 << "," << y0 << " -> " << x1 << "," << y1;
                        ++lines;
                    }
    EXPECT_GT(lines, 1000);

    // Near the integer limits: no overflow, no walk of the outside.
    EXPECT_EQ(walked({INT_MIN, 5}, {INT_MAX, 5}, {10, 10}, true).size(), 10u);
    Pixels diagonal;
    for (int i = 0; i < 10; ++i)
        diagonal.emplace_back(i, i);
    EXPECT_EQ(walked({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {10, 10}, true), diagonal);
    EXPECT_EQ(walked({INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {10, 10}, true).size(), 0u);   // misses the box's corner
    EXPECT_TRUE(walked({5, 5}, {6, 6}, {0, 0}, true).empty());
}

TEST(IndexRaster, LineToLeavesItsEndPixelTheRayKeepsIt)
{
    TIndexRaster r(8, 8);
    TIndexCanvas c(&r);
    c.PenIndex = 9;
    c.MoveTo(1, 1);
    c.LineTo(5, 1);
    EXPECT_EQ(setPixels(r), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(c.PenPos(), QPoint(5, 1));
    c.LineTo(5, 3);   // a polyline joins without a gap
    EXPECT_EQ(r.Pixel(5, 1), 9);
    EXPECT_EQ(r.Pixel(5, 3), 0);

    TIndexRaster ray(8, 8);
    ray.Fill(5);
    const uint8_t strip[] = {10, 11, 12, 13, 14, 15, 16, 17};
    DrawStripRay(ray, {1, 6}, {5, 6}, strip);
    EXPECT_EQ(ray.Pixel(5, 6), 14);   // end kept
    EXPECT_EQ(ray.Pixel(1, 6), 10);
    DrawStripRay(ray, {0, 0}, {7, 0}, std::span(strip, 3), 1);   // skip 1, strip of 3
    EXPECT_EQ(ray.Pixel(0, 0), 5);
    EXPECT_EQ(ray.Pixel(1, 0), 11);
    EXPECT_EQ(ray.Pixel(2, 0), 12);
    EXPECT_EQ(ray.Pixel(3, 0), 5);
}

TEST(IndexRaster, RayRuleSparesOverlaysAndKeepsTheMarkerBit)
{
    struct Case { uint8_t present, index, expected; };
    const Case cases[] = {
        {0, 50, 0}, {1, 50, 1}, {2, 50, 2}, {3, 50, 3},   // overlays stay on top
        {4, 50, 50}, {5, 50, 50}, {126, 7, 7},
        {128 + 40, 50, 128 + 50},                          // a marker survives the redraw
        {128 + 1, 50, 128 + 1}, {128, 50, 128},            // marker over an overlay: untouched
        {5, 128 + 9, 9},                                   // the ray's own bit 7 is not taken
    };
    for (const Case& c : cases) {
        TIndexRaster r(1, 1);
        r.SetPixel(0, 0, c.present);
        const uint8_t strip[] = {c.index};
        DrawStripRay(r, {0, 0}, {0, 0}, strip);
        EXPECT_EQ(r.Pixel(0, 0), c.expected) << int(c.present) << " " << int(c.index);
        EXPECT_EQ(RayPixel(c.present, c.index), c.expected);
    }
}

TEST(IndexRaster, PenModesMergeAndClearTheMarkerBit)
{
    TIndexRaster r(6, 1);
    r.Fill(40);
    TIndexCanvas c(&r);
    c.PenIndex = 128;
    c.PenMode = pmMerge;
    c.MoveTo(0, 0);
    c.LineTo(4, 0);
    EXPECT_EQ(r.Pixel(0, 0), 168);
    EXPECT_EQ(r.Pixel(4, 0), 40);
    c.PenMode = pmMaskNotPen;
    c.MoveTo(0, 0);
    c.LineTo(4, 0);
    EXPECT_EQ(r.Pixel(0, 0), 40);
    // Drawing twice in merge mode changes nothing more.
    c.PenMode = pmMerge;
    c.Pixel(5, 0);
    c.Pixel(5, 0);
    EXPECT_EQ(r.Pixel(5, 0), 168);
}

TEST(IndexRaster, WidePensStrokeRoundEndedAndNarrowOnesActAsOne)
{
    for (int w : {0, -3, 1}) {
        TIndexRaster r(10, 10);
        TIndexCanvas c(&r);
        c.PenIndex = 1;
        c.PenWidth = w;
        c.MoveTo(2, 5);
        c.LineTo(7, 5);
        EXPECT_EQ(setPixels(r).size(), 5u) << w;
    }
    TIndexRaster r(20, 20);
    TIndexCanvas c(&r);
    c.PenIndex = 1;
    c.PenWidth = 5;
    c.MoveTo(5, 10);
    c.LineTo(12, 10);
    for (int x = 5; x <= 12; ++x)
        for (int dy = -2; dy <= 2; ++dy)
            EXPECT_EQ(r.Pixel(x, 10 + dy), 1) << x << " " << dy;
    EXPECT_EQ(r.Pixel(8, 7), 0);
    EXPECT_EQ(r.Pixel(8, 13), 0);
    // Round ends: the end pixel and past it on the axis, not the square's corners.
    EXPECT_EQ(r.Pixel(14, 10), 1);
    EXPECT_EQ(r.Pixel(14, 12), 0);
    EXPECT_EQ(r.Pixel(3, 8), 0);
    EXPECT_EQ(r.Pixel(15, 10), 0);

    TIndexRaster even(10, 10);
    TIndexCanvas e(&even);
    e.PenIndex = 1;
    e.PenWidth = 2;
    e.MoveTo(2, 5);
    e.LineTo(7, 5);
    EXPECT_EQ(even.Pixel(4, 4), 1);
    EXPECT_EQ(even.Pixel(4, 5), 1);
    EXPECT_EQ(even.Pixel(4, 3), 0);
    EXPECT_EQ(even.Pixel(4, 6), 0);
}

TEST(IndexRaster, ShapeBoxesLeaveOutTheirRightAndBottomEdges)
{
    TIndexRaster r(12, 12);
    TIndexCanvas c(&r);
    c.PenIndex = 1;
    c.BrushIndex = 2;
    c.Rectangle(2, 3, 7, 6);
    const char* expected[] = {
        "............",
        "............",
        "............",
        "..11111.....",
        "..12221.....",
        "..11111.....",
        "............",
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            const char e = expected[y][x];
            EXPECT_EQ(r.Pixel(x, y), e == '.' ? 0 : e - '0') << x << "," << y;
        }

    TIndexRaster circle(12, 12);
    TIndexCanvas cc(&circle);
    cc.PenIndex = 1;
    cc.BrushIndex = 2;
    cc.Ellipse(0, 0, 10, 10);
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (auto [x, y] : setPixels(circle)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        EXPECT_EQ(circle.Pixel(9 - x, y), circle.Pixel(x, y));   // symmetric about the box's middle
        EXPECT_EQ(circle.Pixel(y, x), circle.Pixel(x, y));
    }
    EXPECT_EQ(std::make_pair(minX, maxX), std::make_pair(0, 9));
    EXPECT_EQ(std::make_pair(minY, maxY), std::make_pair(0, 9));
    EXPECT_EQ(circle.Pixel(0, 4), 1);     // outline on the box's edge
    EXPECT_EQ(circle.Pixel(0, 0), 0);     // corner outside
    EXPECT_EQ(circle.Pixel(5, 5), 2);     // filled inside
    EXPECT_EQ(circle.Pixel(10, 4), 0);    // right edge excluded

    // Circle is the ellipse of the box centred on the given point.
    TIndexRaster same(12, 12);
    TIndexCanvas sc(&same);
    sc.PenIndex = 1;
    sc.BrushIndex = 2;
    sc.Circle(5, 5, 5);
    EXPECT_EQ(setPixels(same), setPixels(circle));

    // Outline only with a clear brush; nothing for an empty box.
    TIndexRaster ring(12, 12);
    TIndexCanvas rc(&ring);
    rc.PenIndex = 1;
    rc.BrushClear = true;
    rc.Ellipse(0, 0, 10, 10);
    rc.Ellipse(3, 3, 3, 8);
    EXPECT_EQ(ring.Pixel(5, 5), 0);
    EXPECT_EQ(ring.Pixel(0, 4), 1);
}

// A shape's outline is every inside pixel within the pen's width of 4-steps of an outside one,
// whatever the pen; the inside is what the same shape fills with a one-pixel pen in one colour.
TEST(IndexRaster, WidePenOutlinesTakeThePixelsWithinTheirWidthOfTheOutside)
{
    using Draw = std::function<void(TIndexCanvas&)>;
    const std::pair<const char*, Draw> shapes[] = {
        {"rectangle", [](TIndexCanvas& c) { c.Rectangle(12, 14, 40, 33); }},
        {"ellipse", [](TIndexCanvas& c) { c.Ellipse(11, 13, 45, 37); }},
        {"pie", [](TIndexCanvas& c) { c.Pie(11, 11, 41, 41, 41, 26, 20, 11); }},
        {"chord", [](TIndexCanvas& c) { c.Chord(11, 11, 41, 41, 41, 20, 11, 26); }},
    };
    for (const auto& [name, draw] : shapes) {
        TIndexRaster inside(52, 52);
        TIndexCanvas ic(&inside);
        ic.PenIndex = ic.BrushIndex = 1;
        draw(ic);
        for (int w : {1, 2, 3, 6, 10}) {
            TIndexRaster r(52, 52);
            TIndexCanvas c(&r);
            c.PenIndex = 1;
            c.BrushIndex = 2;
            c.PenWidth = w;
            draw(c);
            for (int y = 0; y < 52; ++y)
                for (int x = 0; x < 52; ++x) {
                    int expected = 0;
                    if (inside.Pixel(x, y)) {
                        expected = 2;
                        for (int dy = -w; dy <= w && expected == 2; ++dy)
                            for (int dx = std::abs(dy) - w; dx <= w - std::abs(dy); ++dx)
                                if (!inside.Pixel(x + dx, y + dy))
                                    expected = 1;
                    }
                    ASSERT_EQ(r.Pixel(x, y), expected) << name << " width " << w << " at " << x << "," << y;
                }
        }
    }
    // A pen as wide as a number can say still draws: as the widest pen there is.
    TIndexRaster huge(20, 20), widest(20, 20);
    TIndexCanvas hc(&huge), wc(&widest);
    for (TIndexCanvas* c : {&hc, &wc}) {
        c->PenIndex = 1;
        c->BrushIndex = 2;
        c->PenWidth = c == &hc ? INT_MAX : TIndexCanvas::MaxPenWidth;
        c->Rectangle(-3000, -3000, 3000, 3000);
        c->Ellipse(-2000, -2000, 2010, 2010);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(huge.Pixel(x, y), widest.Pixel(x, y)) << x << "," << y;
}

TEST(IndexRaster, ArcsPiesAndChordsRunCounterClockwiseBetweenTheirRadials)
{
    // Box (0,0)-(20,20), centre (10,10); from the right radial round to the top one.
    const auto draw = [](auto shape) {
        TIndexRaster r(20, 20);
        TIndexCanvas c(&r);
        c.PenIndex = 1;
        c.BrushIndex = 2;
        (c.*shape)(0, 0, 20, 20, 20, 10, 10, 0);
        return r;
    };
    const TIndexRaster arc = draw(&TIndexCanvas::Arc);
    const TIndexRaster pie = draw(&TIndexCanvas::Pie);
    const TIndexRaster chord = draw(&TIndexCanvas::Chord);
    for (auto [x, y] : setPixels(arc)) {
        EXPECT_GE(x, 10);
        EXPECT_LE(y, 9);
        EXPECT_EQ(arc.Pixel(x, y), 1);
    }
    EXPECT_EQ(arc.Pixel(19, 9), 1);
    EXPECT_EQ(arc.Pixel(10, 0), 1);
    EXPECT_EQ(arc.Pixel(15, 5), 0);   // not filled

    EXPECT_EQ(pie.Pixel(14, 6), 2);   // inside the quarter
    EXPECT_EQ(pie.Pixel(10, 5), 1);   // on the upward radius
    EXPECT_EQ(pie.Pixel(15, 9), 1);   // on the rightward radius
    EXPECT_EQ(pie.Pixel(5, 5), 0);
    EXPECT_EQ(pie.Pixel(15, 14), 0);

    EXPECT_EQ(chord.Pixel(16, 4), 2);   // between the arc and the chord
    EXPECT_EQ(chord.Pixel(12, 8), 0);   // on the centre's side of the chord
    EXPECT_EQ(chord.Pixel(12, 7), 0);

    // Equal radials: the whole ellipse.
    TIndexRaster full(20, 20), whole(20, 20);
    TIndexCanvas f(&full), w(&whole);
    f.PenIndex = w.PenIndex = 1;
    f.BrushIndex = w.BrushIndex = 2;
    f.Pie(0, 0, 20, 20, 20, 10, 20, 10);
    w.Ellipse(0, 0, 20, 20);
    EXPECT_EQ(setPixels(full), setPixels(whole));
}

TEST(IndexRaster, PolygonsFillPixelCentresEvenOdd)
{
    TIndexRaster r(10, 10);
    TIndexCanvas c(&r);
    c.BrushIndex = 2;
    c.PenIndex = 0;
    c.PenMode = pmMerge;   // an outline that changes nothing, to see the fill alone
    const QPoint square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    c.Polygon(square);
    Pixels expected;
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x)
            expected.emplace_back(x, y);
    EXPECT_EQ(setPixels(r), expected);

    // A square walked twice covers nothing by the even-odd rule.
    TIndexRaster twice(10, 10);
    TIndexCanvas t(&twice);
    t.BrushIndex = 2;
    t.PenIndex = 0;
    t.PenMode = pmMerge;
    const QPoint loop[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}, {5, 1}, {5, 4}, {1, 4}};
    t.Polygon(loop);
    EXPECT_TRUE(setPixels(twice).empty());

    // A five-pointed star leaves its centre open.
    TIndexRaster star(40, 40);
    TIndexCanvas s(&star);
    s.BrushIndex = 2;
    s.PenIndex = 1;
    const QPoint points[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    s.Polygon(points);
    EXPECT_EQ(star.Pixel(20, 21), 0);
    EXPECT_EQ(star.Pixel(20, 8), 2);
    EXPECT_EQ(star.Pixel(20, 2), 1);   // the outline passes the vertices
    EXPECT_EQ(star.Pixel(31, 36), 1);

    // Under two points: nothing.
    TIndexRaster none(5, 5);
    TIndexCanvas n(&none);
    n.PenIndex = 1;
    n.Polygon(std::span<const QPoint>(points, 1));
    n.Polyline(std::span<const QPoint>(points, 1));
    EXPECT_TRUE(setPixels(none).empty());
}

TEST(IndexRaster, EveryShapeClipsAtEveryEdgeAsIfDrawnOnALargerPicture)
{
    using Draw = std::function<void(TIndexCanvas&, int dx, int dy)>;
    const std::vector<std::pair<const char*, Draw>> shapes = {
        {"line", [](TIndexCanvas& c, int dx, int dy) { c.MoveTo(dx - 5, dy + 3); c.LineTo(dx + 25, dy + 9); }},
        {"wide line", [](TIndexCanvas& c, int dx, int dy) { c.PenWidth = 4; c.MoveTo(dx - 3, dy - 2); c.LineTo(dx + 14, dy + 19); }},
        {"rectangle", [](TIndexCanvas& c, int dx, int dy) { c.Rectangle(dx - 4, dy - 4, dx + 8, dy + 25); }},
        {"ellipse", [](TIndexCanvas& c, int dx, int dy) { c.Ellipse(dx - 6, dy + 2, dx + 22, dy + 14); }},
        {"pie", [](TIndexCanvas& c, int dx, int dy) { c.Pie(dx - 8, dy - 8, dx + 20, dy + 20, dx + 20, dy, dx - 8, dy + 3); }},
        {"polygon", [](TIndexCanvas& c, int dx, int dy) {
             const QPoint p[] = {{dx - 5, dy - 5}, {dx + 22, dy + 4}, {dx + 3, dy + 21}};
             c.Polygon(p);
         }},
    };
    // The small picture sits at (20, 20) of the large one; shapes are shifted to stick out of
    // each edge in turn.
    const QPoint shifts[] = {{0, 0}, {-10, 0}, {10, 0}, {0, -10}, {0, 10}, {-12, -12}, {12, 12}};
    for (const auto& [name, draw] : shapes)
        for (const QPoint s : shifts) {
            TIndexRaster small(16, 16), large(56, 56);
            TIndexCanvas a(&small), b(&large);
            for (TIndexCanvas* c : {&a, &b}) {
                c->PenIndex = 1;
                c->BrushIndex = 2;
            }
            draw(a, s.x(), s.y());
            draw(b, 20 + s.x(), 20 + s.y());
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(small.Pixel(x, y), large.Pixel(x + 20, y + 20))
                        << name << " shifted " << s.x() << "," << s.y() << " at " << x << "," << y;
        }
}

TEST(IndexRaster, FarCoordinatesAndEmptyPicturesDrawSafely)
{
    TIndexRaster r(8, 8);
    TIndexCanvas c(&r);
    c.PenIndex = 1;
    c.BrushIndex = 2;
    c.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(r.Pixel(4, 4), 2);
    c.PenWidth = 3;
    c.MoveTo(INT_MIN, INT_MAX);
    c.LineTo(INT_MAX, INT_MIN);
    c.Rectangle(INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX);
    const QPoint far[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}};
    c.Polygon(far);
    c.TextOut(INT_MAX - 1, INT_MIN, QStringLiteral("x"));

    TIndexRaster empty(0, 5);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Bits(), nullptr);
    TIndexCanvas e(&empty);
    e.PenIndex = 1;
    e.Rectangle(0, 0, 5, 5);
    e.Ellipse(0, 0, 5, 5);
    e.MoveTo(0, 0);
    e.LineTo(5, 5);
    e.TextOut(0, 0, QStringLiteral("x"));
    const uint8_t strip[] = {9};
    DrawStripRay(empty, {0, 0}, {3, 3}, strip);
    EXPECT_TRUE(empty.Image({}).isNull());
    TIndexCanvas none;
    none.LineTo(3, 3);
    none.Ellipse(0, 0, 3, 3);
}

TEST(IndexRaster, TextDownIsTheCellTurnedAQuarterClockwise)
{
    // The "L" glyph: pixel (u, v) lands on (X - v, Y + u).
    const QImage glyph = indexRasterLGlyph();

    TIndexRaster r(8, 8);
    r.Fill(40);
    TIndexCanvas c(&r);
    c.FontIndex = 7;
    c.StampMaskDown(5, 1, glyph);
    // The stem runs leftward along row 1, the foot down column 2.
    for (int x = 2; x <= 5; ++x)
        EXPECT_EQ(r.Pixel(x, 1), 7) << x;
    EXPECT_EQ(r.Pixel(2, 2), 7);
    EXPECT_EQ(r.Pixel(2, 3), 7);
    EXPECT_EQ(r.Pixel(5, 2), 40);   // unset mask pixel
    EXPECT_EQ(r.Pixel(1, 1), 40);   // row 4 of the glyph is empty
    EXPECT_EQ(r.Pixel(6, 1), 40);   // right of the cell
    EXPECT_EQ(r.Pixel(2, 4), 40);   // u = 3 is unset in every row but the stem's
    c.TextBackground = 5;
    c.StampMaskDown(5, 1, glyph);
    EXPECT_EQ(r.Pixel(5, 2), 5);
    EXPECT_EQ(r.Pixel(1, 4), 5);    // cell corner (3, 4)
    EXPECT_EQ(r.Pixel(0, 1), 40);

    // Clipped on every side and far out: no write outside.
    TIndexRaster s(3, 3);
    s.Fill(40);
    TIndexCanvas sc(&s);
    sc.FontIndex = 9;
    sc.StampMaskDown(4, -1, glyph);   // only glyph u 1..3, v 2..4 falls inside
    int set = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            set += s.Pixel(x, y) == 9;
    EXPECT_EQ(set, 2);
    EXPECT_EQ(s.Pixel(1, 0), 9);      // glyph (1, 3)
    EXPECT_EQ(s.Pixel(1, 1), 9);      // glyph (2, 3)
    sc.StampMaskDown(INT_MIN, INT_MAX, glyph);
    sc.TextOutDown(INT_MAX, INT_MIN, QStringLiteral("x"));

    // A real font: the turned text is as tall as the plain one is wide.
    ASSERT_TRUE(ShellTest::haveDejaVu());
    TIndexRaster t(30, 60);
    TIndexCanvas tc(&t);
    tc.Font = ShellTest::dejaVu(14);
    tc.FontIndex = 9;
    tc.TextOutDown(25, 2, QStringLiteral("N8"));
    const QSize cell = tc.TextExtent(QStringLiteral("N8"));
    int top = 60, bottom = -1, left = 30, right = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            if (t.Pixel(x, y) == 9) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 2 + cell.width() - 1);
    EXPECT_GE(left, 25 - cell.height() + 1);
    EXPECT_LE(right, 25);
    EXPECT_GT(bottom - top, right - left);   // longer down than across
}

TEST(IndexRaster, TextIsStampedAsAnIndexThroughThePenMode)
{
    const QImage glyph = indexRasterLGlyph();

    TIndexRaster r(6, 6);
    r.Fill(40);
    TIndexCanvas c(&r);
    c.FontIndex = 7;
    c.StampMask(1, 1, glyph);
    EXPECT_EQ(r.Pixel(1, 1), 7);
    EXPECT_EQ(r.Pixel(3, 4), 7);
    EXPECT_EQ(r.Pixel(2, 1), 40);   // unset mask pixels keep what was there
    c.TextBackground = 5;
    c.StampMask(1, 1, glyph);
    EXPECT_EQ(r.Pixel(2, 1), 5);
    EXPECT_EQ(r.Pixel(0, 0), 40);   // outside the cell

    TIndexRaster m(6, 6);
    m.Fill(40);
    TIndexCanvas mc(&m);
    mc.FontIndex = 128;
    mc.PenMode = pmMerge;
    mc.StampMask(-1, -1, glyph);   // clipped at the top-left corner
    EXPECT_EQ(m.Pixel(0, 0), 40);   // glyph (1,1) is unset
    EXPECT_EQ(m.Pixel(0, 2), 168);  // glyph (1,3)
    EXPECT_EQ(m.Pixel(1, 2), 168);

    // Text of a real font: only the two indexes, nothing blended.
    ASSERT_TRUE(ShellTest::haveDejaVu());
    TIndexRaster t(40, 20);
    TIndexCanvas tc(&t);
    tc.Font = ShellTest::dejaVu(14);
    tc.FontIndex = 9;
    tc.TextBackground = 3;
    tc.TextOut(2, 2, QStringLiteral("N8"));
    const QSize cell = tc.TextExtent(QStringLiteral("N8"));
    std::set<int> seen;
    for (int y = 2; y < 2 + cell.height(); ++y)
        for (int x = 2; x < 2 + cell.width(); ++x)
            seen.insert(t.Pixel(x, y));
    EXPECT_EQ(seen, (std::set<int>{3, 9}));
    EXPECT_EQ(t.Pixel(1, 1), 0);
    tc.TextOut(0, 0, QString());
    EXPECT_EQ(t.Pixel(1, 1), 0);
}
