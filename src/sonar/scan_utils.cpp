#include "sonar/scan_utils.h"

#include "core/sys_utils.h"

#include <cmath>
#include <limits>
#include <numbers>

int RoundInt(double V)
{
    if (std::isnan(V))
        return 0;
    const double r = std::nearbyint(V);
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

void ScreenToReal(QPoint P, QPoint Origin, bool InvertY, double Scale, TDblPair& R)
{
    const double y = (double(P.y()) - Origin.y()) * Scale;
    R = {(double(P.x()) - Origin.x()) * Scale, InvertY ? -y : y};
}

void RealToScreen(const TDblPair& R, QPoint Origin, bool InvertY, double Scale, QPoint& P)
{
    const double y = InvertY ? -R[1] : R[1];
    P = QPoint(Origin.x() + RoundInt(R[0] / Scale), Origin.y() + RoundInt(y / Scale));
}

void IntPointToScreen(QPoint R, QPoint Origin, bool InvertY, double Scale, QPoint& P)
{
    RealToScreen({double(R.x()), double(R.y())}, Origin, InvertY, Scale, P);
}

void ClearCirclePoints(TCirclePoints& Table)
{
    for (auto& list : Table)
        list.clear();
}

namespace {

int stepOf(int64_t x, int64_t y)
{
    const double a = std::atan2(double(x), double(-y));
    const int s = RoundInt(a * (ScanSteps / 2) / std::numbers::pi) + ScanSteps / 2;
    return ((s % ScanSteps) + ScanSteps) % ScanSteps;
}

void addMirrored(TCirclePoints& t, int64_t x, int64_t y)
{
    for (const auto& [px, py] : {std::pair{x, y}, {-x, y}, {x, -y}, {-x, -y}})
        t[size_t(stepOf(px, py))].emplace_back(int(px), int(py));
}

// A step without points borrows one from a neighbour, so every step has a ray to draw.
void fillEmptyBearings(TCirclePoints& t)
{
    for (int i = 0; i < ScanSteps; ++i) {
        auto& list = t[size_t(i)];
        if (!list.empty())
            continue;
        auto& prev = t[size_t((i + ScanSteps - 1) % ScanSteps)];
        auto& next = t[size_t((i + 1) % ScanSteps)];
        if (prev.size() >= 2) {
            list.push_back(prev.back());
            prev.pop_back();
        } else if (next.size() < 2) {
            if (!prev.empty())
                list.push_back(prev.back());
        } else {
            list.push_back(next.back());
            next.pop_back();
        }
    }
}

} // namespace

// Midpoint ellipse, with the corner pixels that keep the outline 4-connected.
void MakeCirclePoints(int Rx, int Ry, TCirclePoints& Table)
{
    ClearCirclePoints(Table);
    const int64_t rx2 = int64_t(Rx) * Rx, ry2 = int64_t(Ry) * Ry;
    const int64_t twoRx2 = 2 * rx2, twoRy2 = 2 * ry2;
    int64_t x = 0, y = Ry, px = 0, py = twoRx2 * Ry;
    int64_t p = ry2 - rx2 * Ry + rx2 / 4;
    while (px < py) {
        addMirrored(Table, x, y);
        if (p > 0) {
            addMirrored(Table, x, y - 1);
            --y;
            py -= twoRx2;
            p -= py;
        }
        ++x;
        px += twoRy2;
        p += ry2 + px;
    }
    p += ((3 * (rx2 - ry2)) / 2 - (px + py)) / 2;
    while (y >= 0) {
        addMirrored(Table, x, y);
        if (p < 0) {
            addMirrored(Table, x, y - 1);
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
    TDblPair polar;
    VectorToPolar(Centre, P, polar);
    return ScanSteps - DegToSteps(RoundInt(polar[1]));
}

void MakeLevelTable(int Low, int Span, TLevelTable& Table)
{
    if (Span == 0)
        Span = 1;
    const int high = std::min(Low + Span, 255);
    for (int v = 0; v < 256; ++v) {
        if (v <= Low)
            Table[size_t(v)] = 6;
        else if (v >= high)
            Table[size_t(v)] = 126;
        else
            Table[size_t(v)] = uint8_t((v - Low) * 121 / Span + 6);
    }
    Table[255] = 126;
}

namespace {

void reserveBlack(TPaletteEntries& Pal, std::initializer_list<int> Black)
{
    for (uint32_t& e : Pal)
        if (PalEntryColor(e) == 0)
            e |= 0x010101u;
    for (int i : Black)
        Pal[size_t(i)] &= ~0x00FFFFFFu;
}

} // namespace

void ReservePaletteBlack128(TPaletteEntries& Pal)
{
    reserveBlack(Pal, {128});
}

void ReservePaletteBlack8And16(TPaletteEntries& Pal)
{
    reserveBlack(Pal, {8, 16});
}
