#pragma once

// The reference ellipsoids with the constants of their transverse Mercator grids, used by the
// projections, the GPS setup and the positioning charts.

#include <array>
#include <cstddef>
#include <cstdint>

struct TEllipsoidConstRec
{
    double SemiMajorAxis;     // a, metres
    double SemiMinorAxis;     // b, metres
    double ScaleFactor;       // k0
    const char* Areas;        // where it is used
    int32_t OriginLatitude;   // degrees; only for an ellipsoid without zones
    int32_t CentralMeridian;  // degrees; only for an ellipsoid without zones
    double FalseEasting;
    double FalseNorthing;
    double SouthFalseNorthing;
    uint8_t UseZones;         // 1: UTM zones
};

namespace MercDefs {

constexpr int EllipsoidCount = 10;
constexpr int DefaultEllipsoid = 9;   // "WGS-84"

extern const std::array<TEllipsoidConstRec, EllipsoidCount> Ellipsoids;
extern const std::array<const char*, EllipsoidCount> EllipsoidNames;

// The table entry for Index; an index outside the table gives the default.
const TEllipsoidConstRec& Ellipsoid(int Index);

} // namespace MercDefs
