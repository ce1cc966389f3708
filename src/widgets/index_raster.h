#pragma once

// 8-bit palette-index pictures: every pixel is an index 0..255 into the colour table of the
// scheme shown. QPainter cannot draw on indexed images, so these buffers, the line walker and
// the canvas (index_canvas.h) are the one place every plot draws through.
//
// Memory row 0 is the top row, as a Format_Indexed8 image shows it. Where a picture counts rows
// from the bottom, RowFromBottom converts; no buffer is ever flipped.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Memory row of row r counted from the bottom of a picture h rows high.
constexpr int RowFromBottom(int h, int r)
{
    return h - 1 - r;
}

// The sonar ray rule: a ray writes only where the present pixel's low seven bits are 4 or more
// (range marks, outlines and overlays 0..3 stay on top), and keeps the present bit 7 (markers
// survive any redraw of the echoes under them).
constexpr bool RayWritable(uint8_t present)
{
    return (present & 0x7F) >= 4;
}
constexpr uint8_t RayPixel(uint8_t present, uint8_t index)
{
    return RayWritable(present) ? uint8_t((present & 0x80) | (index & 0x7F)) : present;
}

class TIndexRaster
{
public:
    TIndexRaster() = default;
    TIndexRaster(int width, int height) { SetSize(width, height); }

    // Negative sizes count as 0. A new size starts all pixels at 0; the same size keeps them.
    void SetSize(int width, int height);
    int Width() const { return w; }
    int Height() const { return h; }
    QSize Size() const { return {w, h}; }
    QRect Rect() const { return {0, 0, w, h}; }
    int BytesPerLine() const { return bpl; }   // width rounded up to a multiple of 4
    bool IsEmpty() const { return w == 0 || h == 0; }

    uint8_t* Bits() { return bits.empty() ? nullptr : bits.data(); }
    const uint8_t* Bits() const { return bits.empty() ? nullptr : bits.data(); }
    uint8_t* Row(int y) { return bits.data() + size_t(y) * size_t(bpl); }   // memory row, 0 <= y < Height
    const uint8_t* Row(int y) const { return bits.data() + size_t(y) * size_t(bpl); }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t Pixel(int x, int y) const { return Contains(x, y) ? Row(y)[x] : 0; }   // 0 outside
    void SetPixel(int x, int y, uint8_t index);   // nothing outside
    void Fill(uint8_t index);
    // The pixel at p (memory row p.y) becomes NewIndex where it holds OldIndex; nothing outside.
    void ReplacePixel(QPoint p, uint8_t NewIndex, uint8_t OldIndex);

    // The pixels, uncopied, as an indexed image with the given colour table (valid while the
    // buffer keeps its size). A null image for an empty buffer.
    QImage Image(const QVector<QRgb>& colours) const;

private:
    int w = 0, h = 0, bpl = 0;
    std::vector<uint8_t> bits;
};

// One Bresenham walk for every line: the axis with the larger distance (x on ties) steps every
// pixel; the error term starts at 0, gains twice the minor distance per pixel and, when it
// exceeds the major distance, loses twice the major distance while the minor coordinate steps.
// Pixel i = 0 is the start pixel. ClipLine finds the part of the walk inside a w x h box
// without walking the rest, so any coordinates (far out, near the integer limits) cost nothing
// and overflow nothing; the pixels inside are exactly those of the whole walk.
struct TLineWalk
{
    bool empty = true;
    bool xMajor = true;
    int x = 0, y = 0;            // the first pixel inside
    int sx = 0, sy = 0;
    int64_t err = 0;             // error term at that pixel
    int64_t dMajor = 0, dMinor = 0;
    int64_t first = 0, last = 0;   // i of the first and last pixel inside
};

// withEnd: whether the end pixel is part of the walk (LineTo leaves it out, rays keep it).
TLineWalk ClipLine(QPoint from, QPoint to, QSize box, bool withEnd);

// Calls visit(x, y, i) for every pixel of a clipped walk, in walking order.
template <class Visit>
void WalkClipped(const TLineWalk& l, Visit&& visit)
{
    if (l.empty)
        return;
    int x = l.x, y = l.y;
    int64_t err = l.err;
    const int64_t twoMajor = 2 * l.dMajor, twoMinor = 2 * l.dMinor;
    for (int64_t i = l.first;; ++i) {
        visit(x, y, i);
        if (i == l.last)
            break;
        err += twoMinor;
        const bool minorStep = err > l.dMajor;
        if (minorStep)
            err -= twoMajor;
        if (l.xMajor) {
            x += l.sx;
            if (minorStep)
                y += l.sy;
        } else {
            y += l.sy;
            if (minorStep)
                x += l.sx;
        }
    }
}

// The same walk through Raster's memory, taken a run of pixels at a time: a ray paints each
// stretch of its walk (untouched, one index, data) in a loop of its own, with no test per pixel
// and no co-ordinates kept.
class TPixelWalk
{
public:
    TPixelWalk(const TLineWalk& l, TIndexRaster& Raster)
    {
        if (l.empty)
            return;
        const ptrdiff_t bpl = Raster.BytesPerLine();
        bits = Raster.Bits();
        at = ptrdiff_t(l.y) * bpl + l.x;
        major = l.xMajor ? l.sx : l.sy * bpl;
        diagonal = major + (l.xMajor ? l.sy * bpl : l.sx);
        err = l.err - l.dMajor;
        twoMajor = 2 * l.dMajor;
        twoMinor = 2 * l.dMinor;
        i = l.first;
        last = l.last;
    }
    int64_t Index() const { return i; }   // walk index of the next pixel; Last() + 1 at the end
    int64_t Last() const { return last; }

    // Calls visit(pixel, i) for the pixels from Index() up to End - 1 (the walk's end at most)
    // and moves past them.
    template <class Visit>
    void Run(int64_t End, Visit&& visit)
    {
        End = std::min(End, last + 1);
        // Locals: the visitor's byte stores could alias the members, which would then be
        // reloaded every pixel.
        uint8_t* const b = bits;
        ptrdiff_t a = at;
        int64_t e = err;
        const ptrdiff_t straight = major, both = diagonal;
        const int64_t twoMaj = twoMajor, twoMin = twoMinor;
        for (int64_t k = i; k < End; ++k) {
            visit(b[a], k);
            e += twoMin;
            const bool minorStep = e > 0;
            e -= minorStep ? twoMaj : 0;
            a += minorStep ? both : straight;
        }
        at = a;
        err = e;
        i = std::max(i, End);
    }
    // Moves to End without touching a pixel.
    void Skip(int64_t End)
    {
        Run(End, [](uint8_t&, int64_t) {});
    }

private:
    uint8_t* bits = nullptr;
    ptrdiff_t at = 0, major = 0, diagonal = 0;   // at: offset of the next pixel from bits
    int64_t err = 0, twoMajor = 0, twoMinor = 0;   // err: the walk's error term less dMajor
    int64_t i = 0, last = -1;
};

// Calls visit(pixel, i) for every pixel of a clipped walk in Raster, in walking order.
template <class Visit>
void WalkClippedPixels(const TLineWalk& l, TIndexRaster& Raster, Visit&& visit)
{
    TPixelWalk(l, Raster).Run(l.last + 1, visit);
}

// Calls visit(x, y, i) for every pixel of the walk inside box, in walking order.
template <class Visit>
void WalkLine(QPoint from, QPoint to, QSize box, bool withEnd, Visit&& visit)
{
    WalkClipped(ClipLine(from, to, box, withEnd), visit);
}

// A ray from a strip of indexes: pixel i of the walk (end pixel included) gets Strip[i] under
// the ray rule, for i below the strip's length and not below Skip. Memory rows.
void DrawStripRay(TIndexRaster& Raster, QPoint From, QPoint To, std::span<const uint8_t> Strip, int Skip = 0);
