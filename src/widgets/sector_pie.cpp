/*
 * Computes the pie's angles and the bearing-mark angle, then paints the whole picture over a fill
 * of the background colour, so nothing from an earlier drawing survives.
 */
#include "widgets/sector_pie.h"

#include "core/sys_utils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

TPieAngles SectorPieAngles(int Width, int Direction, int DirOffset, bool Flipped)
{
    // Subtracting Direction turns a clockwise bearing into a counter-clockwise angle, and 450 (a
    // turn plus 90) puts up at 90. Direction 0, width 90 and no offset give 45 to 135.
    int a = PosMod(360, DirOffset - Direction + 450);
    if (Flipped)
        a = 360 - a;
    int start = a - Width / 2, end = a + Width / 2;
    if (start < 0)
        start += 360;
    if (end < 0)
        end += 360;
    return {start, end};
}

int BearingMarkAngle(int BearMark, int DirOffset)
{
    int c = WrapInt(0, 359, BearMark);
    if (DirOffset < 0)
        c = 359 - c;
    // A negative offset mirrors the mark and adds the offset's size: mark 10 with offset -30 gives
    // 30 + 349 = 379, which sin and cos treat as 19.
    return std::abs(DirOffset) + c;
}

void DrawSectorPie(QImage& Image, const TSectorPieLook& Look, int Width, int Direction, int Mark)
{
    const int w = Image.width(), h = Image.height();
    if (w <= 0 || h <= 0)
        return;
    Image.fill(Look.Color);
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Raised one-pixel frame.
    p.setPen(Qt::white);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(Qt::gray);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);

    p.setPen(Look.PieEdgeColor);
    p.setBrush(Look.PieFillColor);
    const QRect bounds(0, 0, w - 1, h - 1);
    if (Width >= 360) {
        p.drawEllipse(bounds);
    } else {
        const TPieAngles a = SectorPieAngles(Width, Direction, Look.DirOffset, Look.Flipped);
        // QPainter takes angles in sixteenths of a degree, and the span is End minus Start brought
        // into 0..359.
        p.drawPie(bounds, a.Start * 16, PosMod(360, a.End - a.Start) * 16);
    }
    if (Look.BearOn) {
        const int cx = w / 2, cy = h / 2, r = std::min(cx, cy);
        const double m = Mark * std::numbers::pi / 180;
        const int dx = int(std::lround(std::sin(m) * r)), dy = -int(std::lround(std::cos(m) * r));
        p.setPen(Look.BearColor);
        p.drawLine(cx, cy, cx + dx, cy + dy);
    }
}
