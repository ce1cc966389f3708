/*
 * Implements the raster's storage and the clipped line walk. SetSize keeps a zeroed buffer with
 * padded rows, and the pixel methods ignore any point outside it. ClipLine finds by search, not by
 * stepping, where a Bresenham walk enters and leaves a box, along with its error term there.
 * DrawStripRay feeds that walk to WalkClippedPixels to paint a strip of indexes under the ray
 * rule.
 */
#include "widgets/index_raster.h"

#include <algorithm>

void TIndexRaster::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A width with no height, or the reverse, holds no pixels, so both become 0 and every empty
    // request matches an empty buffer.
    if (width == 0 || height == 0)
        width = height = 0;
    if (width == w && height == h)
        return;   // a repeated resize keeps the picture
    w = width;
    h = height;
    // The width rounds up to a multiple of 4 (5 gives 8), summed in 64 bits so a width near the
    // int limit cannot overflow.
    bpl = int((int64_t(w) + 3) & ~int64_t(3));
    bits.assign(size_t(bpl) * size_t(h), 0);
}

void TIndexRaster::SetPixel(int x, int y, uint8_t index)
{
    if (Contains(x, y))
        Row(y)[x] = index;
}

void TIndexRaster::Fill(uint8_t index)
{
    std::fill(bits.begin(), bits.end(), index);
}

void TIndexRaster::ReplacePixel(QPoint p, uint8_t NewIndex, uint8_t OldIndex)
{
    if (!Contains(p.x(), p.y()))
        return;
    uint8_t& px = Row(p.y())[p.x()];
    if (px == OldIndex)
        px = NewIndex;
}

QImage TIndexRaster::Image(const QVector<QRgb>& colours) const
{
    if (IsEmpty())
        return {};
    QImage img(Bits(), w, h, bpl, QImage::Format_Indexed8);
    img.setColorTable(colours);
    return img;
}

// --- line walk -------------------------------------------------------------------------------

namespace {

using i128 = __int128;

// Minor steps taken after k major steps: the least m with 2*dMinor*k - 2*dMajor*m <= dMajor.
int64_t minorSteps(int64_t k, int64_t dMajor, int64_t dMinor)
{
    // 128-bit arithmetic is needed because dMinor and k can each approach 2^32, so 2*dMinor*k can
    // pass the int64 range. For example, dMajor 4, dMinor 2 and k 3 give num 8 and den 8, which is
    // one minor step.
    const i128 num = i128(2) * dMinor * k - dMajor;
    // This also covers dMajor 0, a one-pixel line, where dMinor is 0 too, so there is never a
    // division by zero.
    if (num <= 0)
        return 0;
    const i128 den = i128(2) * dMajor;
    return int64_t((num + den - 1) / den);
}

// Least k in [lo, hi] with minorSteps(k) >= m (hi + 1 when none): minorSteps never decreases.
int64_t firstWithSteps(int64_t m, int64_t lo, int64_t hi, int64_t dMajor, int64_t dMinor)
{
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (minorSteps(mid, dMajor, dMinor) >= m)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

TLineWalk ClipLine(QPoint from, QPoint to, QSize box, bool withEnd)
{
    TLineWalk l;
    if (box.width() <= 0 || box.height() <= 0)
        return l;
    const int64_t x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    l.sx = x1 >= x0 ? 1 : -1;
    l.sy = y1 >= y0 ? 1 : -1;
    l.xMajor = dx >= dy;
    l.dMajor = l.xMajor ? dx : dy;
    l.dMinor = l.xMajor ? dy : dx;
    // A one-pixel line without its end gives n = -1 and draws nothing.
    const int64_t n = withEnd ? l.dMajor : l.dMajor - 1;   // last i of the walk
    if (n < 0)
        return l;
    if (QRect(QPoint(0, 0), box).contains(from) && QRect(QPoint(0, 0), box).contains(to)) {
        // Nothing to clip: the common ray, spared the searches.
        l.x = from.x();
        l.y = from.y();
        l.last = n;
        l.empty = false;
        return l;
    }

    // The code now works in major (a) and minor (b) coordinates, so one set of bounds serves both
    // orientations.
    const int64_t a0 = l.xMajor ? x0 : y0, b0 = l.xMajor ? y0 : x0;
    const int64_t sa = l.xMajor ? l.sx : l.sy, sb = l.xMajor ? l.sy : l.sx;
    const int64_t la = l.xMajor ? box.width() : box.height(), lb = l.xMajor ? box.height() : box.width();

    // Major axis: a0 + sa * k in [0, la).
    int64_t lo = 0, hi = n;
    if (sa > 0) {
        lo = std::max(lo, -a0);
        hi = std::min(hi, la - 1 - a0);
    } else {
        lo = std::max(lo, a0 - (la - 1));
        hi = std::min(hi, a0);
    }
    if (lo > hi)
        return l;
    // Minor axis: b0 + sb * m(k) in [0, lb), m(k) non-decreasing.
    const int64_t mLo = sb > 0 ? -b0 : b0 - (lb - 1);
    const int64_t mHi = sb > 0 ? lb - 1 - b0 : b0;
    // The line starts beyond the minor axis's far edge and only moves away from the box.
    if (mHi < 0)
        return l;
    // The walk enters at the first k whose step count reaches mLo and leaves just before the first
    // reaching mHi + 1. For example, (-3,0) to (5,2) in a 4x4 box: k runs 3..6, and minorSteps(3)
    // is 1, so the walk enters at (0,1) with err -4.
    if (mLo > 0)
        lo = std::max(lo, firstWithSteps(mLo, lo, hi, l.dMajor, l.dMinor));
    hi = std::min(hi, firstWithSteps(mHi + 1, lo, hi, l.dMajor, l.dMinor) - 1);
    if (lo > hi)
        return l;

    const int64_t m = minorSteps(lo, l.dMajor, l.dMinor);
    const int64_t a = a0 + sa * lo, b = b0 + sb * m;
    l.x = int(l.xMajor ? a : b);
    l.y = int(l.xMajor ? b : a);
    l.err = int64_t(i128(2) * l.dMinor * lo - i128(2) * l.dMajor * m);   // within (-dMajor, dMajor]
    l.first = lo;
    l.last = hi;
    l.empty = false;
    return l;
}

void DrawStripRay(TIndexRaster& Raster, QPoint From, QPoint To, std::span<const uint8_t> Strip, int Skip)
{
    // i counts from From even when From is outside, so Strip[i] stays tied to the ray's own pixel
    // i.
    TLineWalk l = ClipLine(From, To, Raster.Size(), true);
    // Beyond the strip nothing is written: the walk ends there.
    l.last = std::min<int64_t>(l.last, int64_t(Strip.size()) - 1);
    // An empty strip makes last -1, which this test catches.
    if (l.empty || l.first > l.last)
        return;
    const uint8_t* strip = Strip.data();
    WalkClippedPixels(l, Raster, [&](uint8_t& p, int64_t i) {
        if (i >= Skip)
            p = RayPixel(p, strip[i]);
    });
}
