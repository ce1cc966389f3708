/*
 * Geometry and palette helpers for the scan display. It converts between screen pixels and real
 * units around an origin, with an optional flipped y axis. It builds, for each of the ScanSteps
 * bearings, the rim pixels of an ellipse as offsets from its centre. It also finds a point's
 * bearing, maps byte values to display levels, and marks chosen palette entries as the only ones
 * with colour zero.
 */
#include "sonar/scan_utils.h"

#include "core/sys_utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// The step a pixel offset files under: straight down 0, left 1600, up 3200, right 4800.
int stepOf(int64_t x, int64_t y)
{
    // Adding 3200 turns atan2's range of minus pi to pi into step counts, and PosMod wraps the
    // result into the table. For example, the offset (0, -5), straight up, has angle 0 and files
    // under 3200.
    const double a = std::atan2(double(x), double(-y));
    return PosMod(ScanSteps, RoundInt(a * 3200 / std::numbers::pi) + 3200);
}

void addPoint(TCirclePoints& Table, int64_t x, int64_t y)
{
    Table[size_t(stepOf(x, y))].push_back(QPoint(int(x), int(y)));
}

void addMirrors(TCirclePoints& Table, int64_t x, int64_t y)
{
    addPoint(Table, x, y);
    addPoint(Table, -x, y);
    addPoint(Table, x, -y);
    addPoint(Table, -x, -y);
}

// Every step gets a point: taken from a neighbour that can spare one, else copied.
void fillEmptyBearings(TCirclePoints& Table)
{
    for (int i = 0; i < ScanSteps; ++i) {
        std::vector<QPoint>& list = Table[size_t(i)];
        if (!list.empty())
            continue;
        std::vector<QPoint>& prev = Table[size_t((i + ScanSteps - 1) % ScanSteps)];
        std::vector<QPoint>& next = Table[size_t((i + 1) % ScanSteps)];
        // Points are taken only from lists of two or more, so a step that is already filled is
        // never emptied.
        if (prev.size() >= 2) {
            list.push_back(prev.back());
            prev.pop_back();
        } else if (next.size() < 2) {
            if (!prev.empty())   // only with a zero radius
                list.push_back(prev.back());
        } else {
            list.push_back(next.back());
            next.pop_back();
        }
    }
}

void reserveBlack(TPaletteEntries& Pal, std::initializer_list<int> Black)
{
    // Every entry whose colour is zero is first lifted off zero, so the listed indexes are the
    // only zero colours left. Each listed entry keeps its top byte.
    for (uint32_t& e : Pal)
        if (PalEntryColor(e) == 0)
            e |= 0x010101u;
    for (int i : Black)
        Pal[size_t(i)] &= 0xFF000000u;
}

} // namespace

void ScreenToReal(QPoint P, QPoint Origin, bool InvertY, double Scale, TDblPair& R)
{
    // For example, P (110, 50) with origin (100, 100) and scale 0.5 gives (5, -25), or (5, 25)
    // with InvertY.
    R[0] = (P.x() - Origin.x()) * Scale;
    R[1] = (P.y() - Origin.y()) * Scale;
    if (InvertY)
        R[1] = -R[1];
}

void RealToScreen(const TDblPair& R, QPoint Origin, bool InvertY, double Scale, QPoint& P)
{
    const double y = InvertY ? -R[1] : R[1];
    // A point far off the picture (a shape read from a file) stays at the edge of int.
    const auto add = [](int O, double V) {
        // The sum is taken in 64 bits and clamped before narrowing, so a huge offset cannot wrap
        // around.
        return int(std::clamp<int64_t>(int64_t(O) + RoundInt(V), INT_MIN, INT_MAX));
    };
    P = QPoint(add(Origin.x(), R[0] / Scale), add(Origin.y(), y / Scale));
}

void IntPointToScreen(QPoint R, QPoint Origin, bool InvertY, double Scale, QPoint& P)
{
    RealToScreen(TDblPair{double(R.x()), double(R.y())}, Origin, InvertY, Scale, P);
}

void ClearCirclePoints(TCirclePoints& Table)
{
    for (std::vector<QPoint>& l : Table)
        l.clear();
}

// Midpoint ellipse in 64-bit integers, with the corner pixel of every diagonal step added, so
// the outline is 4-connected and a ray reaches every pixel of the rim.
void MakeCirclePoints(int Rx, int Ry, TCirclePoints& Table)
{
    ClearCirclePoints(Table);
    // A negative radius is treated as zero.
    const int64_t a = std::max(Rx, 0), b = std::max(Ry, 0);
    const int64_t rx2 = a * a, ry2 = b * b;
    const int64_t twoRx2 = 2 * rx2, twoRy2 = 2 * ry2;
    int64_t x = 0, y = b;
    int64_t px = 0, py = twoRx2 * b;
    int64_t p = ry2 - rx2 * b + rx2 / 4;

    // The first region runs while the rim's slope is shallower than 45 degrees. Each downward step
    // also adds the corner pixel (x, y-1).
    while (px < py) {
        addMirrors(Table, x, y);
        if (p > 0) {
            addMirrors(Table, x, y - 1);
            --y;
            py -= twoRx2;
            p -= py;
        }
        ++x;
        px += twoRy2;
        p += ry2 + px;
    }

    // Re-seeds the decision value for the steep region, where y falls by one every pass and x
    // grows only when p < 0.
    p += ((3 * (rx2 - ry2)) / 2 - (px + py)) / 2;
    while (y >= 0) {
        addMirrors(Table, x, y);
        if (p < 0) {
            addMirrors(Table, x, y - 1);
            ++x;
            px += twoRy2;
            p += px;
        }
        --y;
        py -= twoRx2;
        p += rx2 - py;
    }

    fillEmptyBearings(Table);
}

int BearingOfPoint(QPoint Centre, QPoint P)
{
    TDblPair polar{};
    VectorToPolar(Centre, P, polar);
    return ScanSteps - DegToSteps(RoundInt(polar[1]));
}

void MakeLevelTable(int Low, int Span, TLevelTable& Table)
{
    // A Span of zero counts as 1 so the division below is defined. The top end is capped at 255.
    const int64_t low = Low, span = Span == 0 ? 1 : Span;
    const int64_t high = std::min<int64_t>(low + span, 255);
    // For example, with Low 50 and Span 100, a value of 100 gives 50 * 121 / 100 + 6 = 66. Values
    // up to 50 give 6, and values from 150 up give 126.
    for (int v = 0; v < 256; ++v) {
        int64_t level;
        if (v <= low)
            level = 6;
        else if (v >= high)
            level = 126;
        else
            level = (v - low) * 121 / span + 6;
        Table[size_t(v)] = uint8_t(level);
    }
    // Entry 255 is always 126, even when Low is 255 or more.
    Table[255] = 126;
}

void ReservePaletteBlack128(TPaletteEntries& Pal)
{
    reserveBlack(Pal, {128});
}

void ReservePaletteBlack8And16(TPaletteEntries& Pal)
{
    reserveBlack(Pal, {8, 16});
}
