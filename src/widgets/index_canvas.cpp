/*
 * Draws on a raster of one-byte palette indices, combining each written byte through the pen mode:
 * copy, OR, or clearing bits. Shapes are decided by pixel-centre tests: rectangles, ellipses,
 * pies, chords and polygons say which pixels are inside, and drawRegion turns such a test into an
 * outline band of the pen width plus a filled interior. Thin lines go through WalkLine and wide
 * ones through a round-capped distance test around the segment. Text is rendered unantialiased
 * into a grey mask by QPainter and stamped upright or turned a quarter turn. Every method returns
 * at once when there is no raster, and box clipping is done by clipBox in 64 bits, so far-off
 * co-ordinates cannot overflow.
 */
#include "widgets/index_canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// pmMaskNotPen clears the index's bits: p 0x0F with index 0x05 gives 0x0A, where pmMerge would
// give 0x0F.
void apply(uint8_t& p, uint8_t index, TPenMode mode)
{
    switch (mode) {
    case pmCopy: p = index; break;
    case pmMerge: p = uint8_t(p | index); break;
    case pmMaskNotPen: p = uint8_t(p & ~index); break;
    }
}

// The part of [x1, x2) x [y1, y2) (64-bit, any order) on a raster of size s.
QRect clipBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, QSize s)
{
    // The box is half-open: clipBox(-5, 2, 3, 4) on a 10x10 raster gives columns 0–2 and rows 2–3.
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const int64_t l = std::max<int64_t>(x1, 0), t = std::max<int64_t>(y1, 0);
    const int64_t r = std::min<int64_t>(x2, s.width()), b = std::min<int64_t>(y2, s.height());
    // A box that is empty or entirely outside gives a null QRect, which every caller tests with
    // isEmpty or its loop bounds.
    if (l >= r || t >= b)
        return {};
    // r and b are already within the raster, so narrowing them to int cannot overflow.
    return QRect(QPoint(int(l), int(t)), QPoint(int(r - 1), int(b - 1)));
}

// An ellipse's box in corner co-ordinates: centre and radii, the box normalised.
struct EllipseBox
{
    double cx, cy, rx, ry;
    int64_t x1, y1, x2, y2;

    EllipseBox(int X1, int Y1, int X2, int Y2)
        : x1(std::min(X1, X2)), y1(std::min(Y1, Y2)), x2(std::max(X1, X2)), y2(std::max(Y1, Y2))
    {
        // Doubles allow half-pixel centres: box 0..10 has centre 5 and radius 5, box 0..9 has
        // centre 4.5.
        cx = (double(x1) + double(x2)) / 2;
        cy = (double(y1) + double(y2)) / 2;
        rx = (double(x2) - double(x1)) / 2;
        ry = (double(y2) - double(y1)) / 2;
    }
    bool empty() const { return rx <= 0 || ry <= 0; }
    bool inside(int x, int y) const
    {
        // Tests the pixel's centre: in box 0,0,4,4 pixel 0,0 has u = v = -0.75, sum 1.125, and is
        // outside.
        const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1;
    }
};

// Counter-clockwise (on the screen, y down) from the radial through s to the one through e.
struct Sector
{
    double start = 0, span = 0;   // radians; span 0 = the whole turn
    double cx, cy;

    Sector(const EllipseBox& b, int X3, int Y3, int X4, int Y4) : cx(b.cx), cy(b.cy)
    {
        // y is negated so angles grow counter-clockwise on screen: a point straight above the
        // centre is at pi/2.
        start = std::atan2(-(Y3 - cy), X3 - cx);
        // Equal start and end radials give a span of 0, read as the whole turn; this is how
        // Ellipse gets a full outline.
        span = turn(std::atan2(-(Y4 - cy), X4 - cx) - start);
    }
    static double turn(double a)
    {
        // fmod keeps the sign of a, so a negative angle is lifted by one turn: -pi/2 becomes
        // 3pi/2.
        a = std::fmod(a, 2 * std::numbers::pi);
        return a < 0 ? a + 2 * std::numbers::pi : a;
    }
    bool contains(int x, int y) const
    {
        if (span == 0)
            return true;
        // With start 0 and span pi/2, only pixels from the right-hand radial up to the top one are
        // kept.
        return turn(std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - start) <= span;
    }
    // The ends of the arc on the ellipse.
    void ends(const EllipseBox& b, double& sx, double& sy, double& ex, double& ey) const
    {
        sx = cx + b.rx * std::cos(start);
        // sin is subtracted because screen y grows downwards.
        sy = cy - b.ry * std::sin(start);
        ex = cx + b.rx * std::cos(start + span);
        ey = cy - b.ry * std::sin(start + span);
    }
};

// A mask is read one byte a pixel.
QImage indexCanvasByteMask(const QImage& Mask)
{
    // Grey and alpha images are used as they are; any other format is converted so each pixel is
    // one byte, non-zero where there is ink.
    return Mask.format() == QImage::Format_Grayscale8 || Mask.format() == QImage::Format_Alpha8
               ? Mask
               : Mask.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

void TIndexCanvas::put(int X, int Y, uint8_t Index)
{
    // No bounds check here: X and Y must lie inside the raster.
    apply(raster->Row(Y)[X], Index, PenMode);
}

void TIndexCanvas::Pixel(int X, int Y)
{
    if (raster && raster->Contains(X, Y))
        put(X, Y, PenIndex);
}

// --- regions ---------------------------------------------------------------------------------

namespace {

// Draws the region of pixels for which inside(x, y) holds, within box: the outline (pixels
// within penWidth 4-steps of one outside) where onOutline(x, y) allows, in the pen index; the
// rest in the brush index when fill is set.
template <class Inside, class OnOutline>
void drawRegion(TIndexRaster& r, const QRect& box, int width, Inside inside, OnOutline onOutline, bool outline,
                bool fill, uint8_t pen, uint8_t brush, TPenMode mode)
{
    if (box.isEmpty())
        return;
    // Each pixel's 4-step distance to the nearest outside one, capped at width + 1, over the box
    // grown by width (no nearer outside pixel lies beyond): two passes, so the work does not grow
    // with the square of the pen.
    const int cw = box.width() + 2 * width, ch = box.height() + 2 * width;
    const int x0 = box.left() - width, y0 = box.top() - width;
    // far marks an inside pixel that is not yet reached; after both passes a value of width or
    // less means outline and width + 1 means interior.
    const uint16_t far = uint16_t(width + 1);
    std::vector<uint16_t> d(size_t(cw) * size_t(ch));
    auto at = [&](int i, int j) -> uint16_t& { return d[size_t(j) * size_t(cw) + size_t(i)]; };
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
            // The forward pass takes the nearest outside pixel above or to the left, plus one
            // step.
            uint16_t v = inside(x0 + i, y0 + j) ? far : 0;
            if (v > 0 && i > 0)
                v = std::min<uint16_t>(v, uint16_t(at(i - 1, j) + 1));
            if (v > 0 && j > 0)
                v = std::min<uint16_t>(v, uint16_t(at(i, j - 1) + 1));
            at(i, j) = v;
        }
    // The backward pass adds below and right, giving the full 4-step distance: with width 2, a
    // pixel two steps in is outline and one three steps in is fill.
    for (int j = ch - 1; j >= 0; --j)
        for (int i = cw - 1; i >= 0; --i) {
            uint16_t& v = at(i, j);
            if (v > 0 && i + 1 < cw)
                v = std::min<uint16_t>(v, uint16_t(at(i + 1, j) + 1));
            if (v > 0 && j + 1 < ch)
                v = std::min<uint16_t>(v, uint16_t(at(i, j + 1) + 1));
        }
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uint8_t* row = r.Row(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const uint16_t v = at(x - x0, y - y0);
            if (v == 0)
                continue;   // outside
            const bool border = v <= width;
            // An outline pixel that onOutline rejects gets nothing, neither pen nor brush.
            if (border && outline && onOutline(x, y))
                apply(row[x], pen, mode);
            else if (!border && fill)
                apply(row[x], brush, mode);
        }
    }
}

// This outline filter accepts every pixel, for shapes without a sector.
constexpr auto everywhere = [](int, int) { return true; };

// drawRegion's outline of an unfilled ellipse, found row by row: each row of an ellipse is one
// run of pixels, so only the pixels near the ends of the runs are tested, not the whole box.
template <class OnOutline>
void drawEllipseOutline(TIndexRaster& r, const QRect& box, int width, const EllipseBox& e, OnOutline onOutline,
                        uint8_t pen, TPenMode mode)
{
    if (box.isEmpty())
        return;
    // Ends outside this window never decide a pixel of the box.
    const int lo = box.left() - width - 1, hi = box.right() + width + 1;
    struct Run
    {
        // l greater than r marks a row that misses the ellipse.
        int l = 1, r = 0;   // empty
    };
    auto runOf = [&](int y) {
        Run run;
        const double v = (y + 0.5 - e.cy) / e.ry;
        if (v * v > 1)
            return run;
        // The analytic half-width gives a guess one pixel too wide on each side; the loops then
        // shrink it to pixels whose centres pass EllipseBox::inside, the test that drawRegion
        // uses.
        const double half = e.rx * std::sqrt(1 - v * v);
        run.l = int(std::clamp<double>(std::floor(e.cx - 0.5 - half) - 1, lo, hi));
        run.r = int(std::clamp<double>(std::ceil(e.cx - 0.5 + half) + 1, lo, hi));
        while (run.l <= run.r && !e.inside(run.l, y))
            ++run.l;
        while (run.r >= run.l && !e.inside(run.r, y))
            --run.r;
        return run;
    };
    const int top = box.top() - width;
    // Runs are kept for width rows beyond the box on each side, since a border pixel's diamond
    // reaches them.
    std::vector<Run> runs(size_t(box.height() + 2 * width));
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = runOf(top + int(i));
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const Run run = runs[size_t(y - top)];
        // The pixels whose whole diamond of neighbours is inside.
        int coreL = run.l, coreR = run.r;
        // Row dy needs its run to cover x ± (width − |dy|); with width 1 and runs 10–20 on this
        // row and its neighbours, the core is 11–19 and the outline is 10 and 20.
        for (int dy = -width; dy <= width; ++dy) {
            const Run& n = runs[size_t(y + dy - top)];
            const int reach = width - std::abs(dy);
            coreL = std::max(coreL, n.l + reach);
            coreR = std::min(coreR, n.r - reach);
        }
        uint8_t* row = r.Row(y);
        for (int x = std::max(run.l, box.left()); x <= std::min(run.r, box.right()); ++x) {
            if (x >= coreL && x <= coreR) {
                // The loop's ++x then resumes at coreR + 1, just past the interior.
                x = coreR;   // the run's inside, skipped whole
                continue;
            }
            if (onOutline(x, y))
                apply(row[x], pen, mode);
        }
    }
}

} // namespace

void TIndexCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (!raster)
        return;
    // Corners may come in any order; the right and bottom edges are exclusive, as in clipBox.
    const int64_t l = std::min(X1, X2), r = std::max(X1, X2), t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    auto inside = [&](int x, int y) { return x >= l && x < r && y >= t && y < b; };
    // The outline is always drawn in the pen; BrushClear only drops the fill.
    drawRegion(*raster, clipBox(l, t, r, b, raster->Size()), penWidth(), inside, everywhere, true, !BrushClear,
               PenIndex, BrushIndex, PenMode);
}

void TIndexCanvas::FillRect(int X1, int Y1, int X2, int Y2)
{
    if (!raster)
        return;
    const QRect box = clipBox(X1, Y1, X2, Y2, raster->Size());
    if (box.isEmpty())
        return;
    // BrushIndex is written directly, without PenMode or an outline.
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::fill_n(raster->Row(y) + box.left(), box.width(), BrushIndex);
}

void TIndexCanvas::curve(Curve Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (!raster)
        return;
    const EllipseBox e(X1, Y1, X2, Y2);
    if (e.empty())
        return;
    const Sector s(e, X3, Y3, X4, Y4);
    double sx, sy, ex, ey;
    s.ends(e, sx, sy, ex, ey);
    // The arc lies to the right of the chord walked from its start to its end (y up).
    auto arcSide = [&](int x, int y) {
        // A full-turn sector has no chord, so the chord shape is then the whole ellipse.
        if (s.span == 0)
            return true;
        const double px = x + 0.5 - sx, py = -(y + 0.5 - sy);
        // Both vectors have y flipped up, so a cross product of zero or less puts the pixel on the
        // arc's side.
        return (ex - sx) * py - (-(ey - sy)) * px <= 0;
    };
    auto inside = [&](int x, int y) {
        // Pie clips the ellipse to the sector and Chord clips it to the arc's side of the chord;
        // Ellipse and Arc keep the whole ellipse.
        return e.inside(x, y) && (Kind != Curve::Pie || s.contains(x, y)) && (Kind != Curve::Chord || arcSide(x, y));
    };
    // An arc is the ellipse's outline within the sector, unfilled.
    auto onOutline = [&](int x, int y) { return Kind != Curve::Arc || s.contains(x, y); };
    // Outlines lie inside the shape, so nothing is drawn outside the ellipse's own box.
    const QRect box = clipBox(e.x1, e.y1, e.x2, e.y2, raster->Size());
    const bool fill = Kind != Curve::Arc && !BrushClear;
    // Unfilled ellipses and arcs take the run path, which tests only pixels near each row's ends;
    // filled shapes and unfilled pies and chords need the full distance grid.
    if (!fill && (Kind == Curve::Ellipse || Kind == Curve::Arc)) {
        drawEllipseOutline(*raster, box, penWidth(), e, onOutline, PenIndex, PenMode);
        return;
    }
    drawRegion(*raster, box, penWidth(), inside, onOutline, true, fill, PenIndex, BrushIndex, PenMode);
}

void TIndexCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    curve(Curve::Ellipse, X1, Y1, X2, Y2, X2, Y1, X2, Y1);
}

void TIndexCanvas::Circle(int CX, int CY, int R)
{
    // R 3 around 10,10 gives the box 7..13, six pixels across with centre 10 and radius 3.
    Ellipse(CX - R, CY - R, CX + R, CY + R);
}

void TIndexCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    curve(Curve::Arc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TIndexCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    curve(Curve::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TIndexCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    curve(Curve::Chord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

// --- lines -----------------------------------------------------------------------------------

void TIndexCanvas::stroke(QPoint From, QPoint To)
{
    // Odd widths centre on pixel centres, even ones on corners, so either covers width pixels.
    const int w = penWidth();
    // Width 3 gives offset 0.5 and radius 1.5 about pixel centres; width 2 gives offset 0 and
    // radius 1 about pixel corners.
    const double off = (w % 2) ? 0.5 : 0.0, r = w / 2.0;
    const double ax = From.x() + off, ay = From.y() + off, bx = To.x() + off, by = To.y() + off;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    auto inside = [&](int x, int y) {
        const double px = x + 0.5 - ax, py = y + 0.5 - ay;
        // The pixel centre is projected onto the segment and clamped to its ends, which gives
        // round caps; a zero-length segment draws a disc.
        double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double qx = px - t * dx, qy = py - t * dy;
        return qx * qx + qy * qy <= r * r;
    };
    // The box reaches the half width plus one pixel around both end points.
    const int64_t m = w / 2 + 1;
    const QRect box = clipBox(std::min<int64_t>(From.x(), To.x()) - m, std::min<int64_t>(From.y(), To.y()) - m,
                              std::max<int64_t>(From.x(), To.x()) + m + 1,
                              std::max<int64_t>(From.y(), To.y()) + m + 1, raster->Size());
    for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (inside(x, y))
                put(x, y, PenIndex);
}

void TIndexCanvas::LineTo(int X, int Y)
{
    const QPoint from = penPos;
    // The pen moves even without a raster, so a later LineTo continues from here.
    penPos = QPoint(X, Y);
    if (!raster)
        return;
    if (penWidth() > 1) {
        stroke(from, penPos);
        return;
    }
    WalkLine(from, penPos, raster->Size(), false, [&](int x, int y, int64_t) { put(x, y, PenIndex); });
}

void TIndexCanvas::Polyline(std::span<const QPoint> Points)
{
    // Fewer than two points draws nothing and leaves the pen where it was.
    if (Points.size() < 2)
        return;
    MoveTo(Points[0].x(), Points[0].y());
    for (size_t i = 1; i < Points.size(); ++i)
        LineTo(Points[i].x(), Points[i].y());
}

void TIndexCanvas::Polygon(std::span<const QPoint> Points)
{
    if (!raster || Points.size() < 2)
        return;
    if (!BrushClear) {
        int64_t top = Points[0].y(), bottom = top;
        for (const QPoint& p : Points) {
            top = std::min<int64_t>(top, p.y());
            bottom = std::max<int64_t>(bottom, p.y());
        }
        // Only the rows the polygon spans are scanned, clipped to the raster.
        const QRect rows = clipBox(0, top, raster->Width(), bottom + 1, raster->Size());
        std::vector<double> xs;
        for (int y = rows.top(); y <= rows.bottom() && !rows.isEmpty(); ++y) {
            // Crossings of the row's centre line, each edge half-open in y.
            const double yc = y + 0.5;
            xs.clear();
            for (size_t i = 0; i < Points.size(); ++i) {
                const QPoint a = Points[i], b = Points[(i + 1) % Points.size()];
                const double ya = a.y(), yb = b.y();
                // Half-open edges count a shared vertex once and horizontal edges never, so each
                // row has an even count of crossings.
                if ((ya <= yc && yc < yb) || (yb <= yc && yc < ya))
                    xs.push_back(a.x() + (yc - ya) * (double(b.x()) - a.x()) / (yb - ya));
            }
            std::sort(xs.begin(), xs.end());
            uint8_t* row = raster->Row(y);
            // Crossings pair up even-odd: first with second, third with fourth.
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Pixels whose centre x + 0.5 lies in [xs[i], xs[i + 1]).
                const double l = std::max(std::ceil(xs[i] - 0.5), 0.0);
                const double r = std::min(std::ceil(xs[i + 1] - 0.5), double(raster->Width()));
                for (int x = int(l); x < int(r); ++x)
                    apply(row[x], BrushIndex, PenMode);
            }
        }
    }
    // The outline is drawn over the fill and closes back to the first point, where the pen ends.
    MoveTo(Points[0].x(), Points[0].y());
    for (size_t i = 1; i <= Points.size(); ++i)
        LineTo(Points[i % Points.size()].x(), Points[i % Points.size()].y());
}

// --- text ------------------------------------------------------------------------------------

QSize TIndexCanvas::TextExtent(const QString& Text) const
{
    const QFontMetrics fm(Font);
    // The height is the font's full line height, not just its ink.
    return QSize(fm.horizontalAdvance(Text), fm.height());
}

QImage TIndexCanvas::TextMask(const QString& Text) const
{
    const QSize s = TextExtent(Text);
    if (Text.isEmpty() || s.isEmpty())
        return {};
    QImage mask(s, QImage::Format_Grayscale8);
    mask.fill(0);
    QFont f = Font;
    // Antialiasing is off in both font and painter, so each mask pixel is plainly ink or not.
    f.setStyleStrategy(QFont::NoAntialias);
    QPainter p(&mask);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(f);
    p.setPen(Qt::white);
    // The baseline sits at the ascent, so the top of the text cell is the mask's top row.
    p.drawText(0, QFontMetrics(f).ascent(), Text);
    return mask;
}

void TIndexCanvas::TextOut(int X, int Y, const QString& Text)
{
    if (!raster || Text.isEmpty())
        return;
    // X and Y are the top-left of the text cell.
    StampMask(X, Y, TextMask(Text));
}

void TIndexCanvas::StampMask(int X, int Y, const QImage& Mask)
{
    if (!raster || Mask.isNull())
        return;
    const QImage m = indexCanvasByteMask(Mask);
    // The mask cell is clipped to the raster; mask pixels are then read from the cell origin X, Y.
    const QRect box = clipBox(X, Y, int64_t(X) + m.width(), int64_t(Y) + m.height(), raster->Size());
    for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
        const uchar* src = m.constScanLine(y - Y);
        uint8_t* row = raster->Row(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            // A negative TextBackground leaves empty cell pixels untouched; a value of 0 or more
            // paints them.
            if (src[x - X] != 0)
                apply(row[x], FontIndex, PenMode);
            else if (TextBackground >= 0)
                apply(row[x], uint8_t(TextBackground), PenMode);
        }
    }
}

void TIndexCanvas::TextOutDown(int X, int Y, const QString& Text)
{
    if (!raster || Text.isEmpty())
        return;
    StampMaskDown(X, Y, TextMask(Text));
}

void TIndexCanvas::StampMaskDown(int X, int Y, const QImage& Mask)
{
    if (!raster || Mask.isNull())
        return;
    const QImage m = indexCanvasByteMask(Mask);
    // The turned cell, clipped; mask row v is screen column X - v, mask column u screen row Y + u.
    const QRect box = clipBox(int64_t(X) - m.height() + 1, Y, int64_t(X) + 1, int64_t(Y) + m.width(), raster->Size());
    for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
        const int u = y - Y;
        uint8_t* row = raster->Row(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const int v = X - x;
            if (m.constScanLine(v)[u] != 0)
                apply(row[x], FontIndex, PenMode);
            else if (TextBackground >= 0)
                apply(row[x], uint8_t(TextBackground), PenMode);
        }
    }
}
