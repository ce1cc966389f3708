#include "shell/split_geometry.h"

#include <algorithm>
#include <cmath>

void TSplitBar::PlaceFromPercent()
{
    Position = PosPercent * Size / 100;
    if (Position < Min)
        Position = Min;
    if (Position > Size - Max)
        Position = Size - Max;
}

void TSplitBar::SetPosition(int Value)
{
    Position = Value;
    PosPercent = Size > 0 ? int(std::lround(double(Value) * 100.0 / Size)) : 0;
}

TQXSplitterOrientation ArrangedOrientation(TQXSplitterOrientation Orientation, int Count)
{
    return Orientation == spCross && Count < MaxSplitterPanes ? spVertRight : Orientation;
}

namespace {

QRect box(int x, int y, int w, int h)
{
    return QRect(x, y, std::max(w, 0), std::max(h, 0));
}

// Sizes a bar across a span of extent pixels and places it.
int place(TSplitBar& b, int extent, bool horizontal, bool fromPercent)
{
    b.Horizontal = horizontal;
    b.Size = extent - b.Width;
    if (fromPercent || b.Position < 0)
        b.PlaceFromPercent();
    else
        b.Position = std::min(std::max(b.Position, b.Min), b.Size - b.Max);
    return b.Position;
}

} // namespace

TSplitArrangement ArrangePanes(const QSize& Inner, TQXSplitterOrientation Orientation, int Count,
                               TSplitBar* Bars, bool FromPercent)
{
    const auto place = [FromPercent](TSplitBar& b, int extent, bool horizontal) {
        return ::place(b, extent, horizontal, FromPercent);
    };
    TSplitArrangement a;
    const int W = Inner.width();
    const int H = Inner.height();
    Count = std::clamp(Count, 0, MaxSplitterPanes);
    a.BarCount = std::max(Count - 1, 0);
    const TQXSplitterOrientation o = ArrangedOrientation(Orientation, Count);
    const bool horz = o == spHorzDown || o == spHorzUp;

    if (Count == 1) {
        a.Panes[0] = box(0, 0, W, H);
    } else if (Count == 2) {
        TSplitBar& b = Bars[0];
        const int p = place(b, horz ? H : W, horz);
        if (horz) {
            a.Panes[0] = box(0, 0, W, p);
            a.Bars[0] = box(0, p, W, b.Width);
            a.Panes[1] = box(0, p + b.Width, W, H - p - b.Width);
        } else {
            a.Panes[0] = box(0, 0, p, H);
            a.Bars[0] = box(p, 0, b.Width, H);
            a.Panes[1] = box(p + b.Width, 0, W - p - b.Width, H);
        }
    } else if (Count == 3) {
        TSplitBar& b0 = Bars[0];
        TSplitBar& b1 = Bars[1];
        // Bar 0 runs across; bar 1 divides one side of it and spans the other dimension whole.
        const int p0 = place(b0, horz ? H : W, horz);
        const int p1 = place(b1, horz ? W : H, !horz);
        const int w0 = b0.Width;
        const int w1 = b1.Width;
        switch (o) {
        case spHorzDown:
            a.Panes[0] = box(0, 0, W, p0);
            a.Bars[0] = box(0, p0, W, w0);
            a.Panes[2] = box(0, p0 + w0, p1, H - p0 - w0);
            a.Bars[1] = box(p1, p0 + w0, w1, H - p0 - w0);
            a.Panes[1] = box(p1 + w1, p0 + w0, W - p1 - w1, H - p0 - w0);
            break;
        case spHorzUp:
            a.Panes[0] = box(0, 0, p1, p0);
            a.Bars[1] = box(p1, 0, w1, p0);
            a.Panes[1] = box(p1 + w1, 0, W - p1 - w1, p0);
            a.Bars[0] = box(0, p0, W, w0);
            a.Panes[2] = box(0, p0 + w0, W, H - p0 - w0);
            break;
        case spVertLeft:
            a.Panes[0] = box(0, 0, p0, p1);
            a.Bars[1] = box(0, p1, p0, w1);
            a.Panes[2] = box(0, p1 + w1, p0, H - p1 - w1);
            a.Bars[0] = box(p0, 0, w0, H);
            a.Panes[1] = box(p0 + w0, 0, W - p0 - w0, H);
            break;
        default:   // spVertRight
            a.Panes[0] = box(0, 0, p0, H);
            a.Bars[0] = box(p0, 0, w0, H);
            a.Panes[1] = box(p0 + w0, 0, W - p0 - w0, p1);
            a.Bars[1] = box(p0 + w0, p1, W - p0 - w0, w1);
            a.Panes[2] = box(p0 + w0, p1 + w1, W - p0 - w0, H - p1 - w1);
            break;
        }
    } else if (Count == 4) {
        TSplitBar& b0 = Bars[0];
        TSplitBar& b1 = Bars[1];
        TSplitBar& b2 = Bars[2];
        const int w0 = b0.Width;
        const int w1 = b1.Width;
        const int w2 = b2.Width;
        // Panes: 0 upper left, 1 upper right, 2 lower right, 3 lower left.
        if (o == spCross) {
            const int x = place(b0, W, false);
            const int y = place(b1, H, true);
            b2.Size = 0;
            a.BarCount = 2;
            a.Bars[0] = box(x, 0, w0, H);
            a.Bars[1] = box(0, y, W, w1);
            a.Panes[0] = box(0, 0, x, y);
            a.Panes[1] = box(x + w0, 0, W - x - w0, y);
            a.Panes[2] = box(x + w0, y + w1, W - x - w0, H - y - w1);
            a.Panes[3] = box(0, y + w1, x, H - y - w1);
        } else if (horz) {
            const int y = place(b0, H, true);
            const int xu = place(b1, W, false);
            const int xl = place(b2, W, false);
            a.Bars[0] = box(0, y, W, w0);
            a.Bars[1] = box(xu, 0, w1, y);
            a.Bars[2] = box(xl, y + w0, w2, H - y - w0);
            a.Panes[0] = box(0, 0, xu, y);
            a.Panes[1] = box(xu + w1, 0, W - xu - w1, y);
            a.Panes[2] = box(xl + w2, y + w0, W - xl - w2, H - y - w0);
            a.Panes[3] = box(0, y + w0, xl, H - y - w0);
        } else {
            const int x = place(b0, W, false);
            const int yl = place(b1, H, true);
            const int yr = place(b2, H, true);
            a.Bars[0] = box(x, 0, w0, H);
            a.Bars[1] = box(0, yl, x, w1);
            a.Bars[2] = box(x + w0, yr, W - x - w0, w2);
            a.Panes[0] = box(0, 0, x, yl);
            a.Panes[1] = box(x + w0, 0, W - x - w0, yr);
            a.Panes[2] = box(x + w0, yr + w2, W - x - w0, H - yr - w2);
            a.Panes[3] = box(0, yl + w1, x, H - yl - w1);
        }
    }
    return a;
}
