#pragma once

// Chart points and point sets: features, trail points and waypoint ends as the point files, the
// 2-D chart and the 3-D chart world hold them. A set carries the pen and brush it is drawn with.

#include "core/date_time.h"
#include "sensors/mercator.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Colours as the files and settings store them: 0x00BBGGRR. A value with the top byte set
// names a system colour (the button face and the like) rather than red, green and blue.
using TColor = int32_t;

namespace NavColours {
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;

// 0xRRGGBB of a plain colour (the system-colour byte is dropped).
constexpr uint32_t ToRgb(TColor c)
{
    const auto u = uint32_t(c);
    return ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}
constexpr bool IsSystemColour(TColor c) { return (uint32_t(c) & 0xFF000000u) != 0; }
} // namespace NavColours

// Pen and brush by the ordinals the point files write: modes black, white, nop, not, copy ...;
// styles solid, dash, dot, dash-dot, dash-dot-dot, clear, inside-frame. A file may hold any
// number here, so whoever draws checks them.
struct TPen
{
    static constexpr int pmCopy = 4;
    static constexpr int psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5,
                         psInsideFrame = 6;

    TColor Color = NavColours::clBlack;
    int Mode = pmCopy;
    int Style = psSolid;
    int Width = 1;

    bool operator==(const TPen&) const = default;
};

struct TBrush
{
    static constexpr int bsSolid = 0, bsClear = 1;

    TColor Color = NavColours::clWhite;
    int Style = bsSolid;

    bool operator==(const TBrush&) const = default;
};

// One chart point. Geog's height holds the depth in metres.
struct TNAVPoint
{
    int32_t IdCode = 0;    // marker index or identifier code
    TDateTime Time = 0;    // 0 when none
    QString Name;
    bool Line = false;     // joined to the point before it
    TLatLonRec Geog;
    TGridPosRec Grid;
};

using TNAVPointArray = std::vector<TNAVPoint>;

// One point set (a point file in memory).
struct TNAVPointRec
{
    QString FileName;
    TDateTime CreateTime = 0;
    QString Title;
    uint8_t RecType = 0;     // index into NavRecTypeNames
    uint8_t CoordType = 0;   // 0 geographic, 1 grid
    uint8_t Ellipsoid = 0;   // used to convert between the two
    int32_t DefaultId = 0;   // IdCode of points whose line has none
    bool Visible = false;
    std::optional<TPen> Pen;       // a set without a pen writes no pen line
    std::optional<TBrush> Brush;
    TNAVPointArray Points;
};

using TNavPointRecArray = std::vector<TNAVPointRec>;

// Names of the set kinds as the positioning windows show them. (A point file's own comment line
// numbers them differently.)
inline constexpr std::array<const char*, 6> NavRecTypeNames{"Null", "Snail", "Markers", "Xpdrs", "Vectors",
                                                            "Polygon"};
