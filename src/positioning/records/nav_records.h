#pragma once

// Navigation records shared by the positioning chain, with their images in files: a grid
// position with attitude (56 bytes) and a position record (104 bytes); and a lever arm, which
// has no image. Angles in degrees, distances in metres, times as date-time values.
//
//   TNAVGridAtt: 0 easting, 8 northing, 16 height (f64) | 24 band (char), 3 zeros | 28 zone
//                (i32) | 32 roll, 40 pitch, 48 heading (f64)
//   TNAVCoord:   0 IdCode (i32), 4 zeros | 8 Time (f64) | 16 description: 8 zeros | 24 Lat,
//                32 Lon, 40 Height (f64) | 48 the grid part

#include "sensors/mercator.h"

#include <QString>

#include <array>
#include <cstdint>

struct TNAVGridAtt
{
    static constexpr int Size = 56;

    TGridPosRec Grid;
    double Roll = 0, Pitch = 0, Heading = 0;

    void encode(uint8_t* p) const;               // Size bytes
    std::array<uint8_t, Size> bytes() const;
    static TNAVGridAtt decode(const uint8_t* p);  // Size bytes
};

struct TNAVCoord
{
    static constexpr int Size = 104;

    int32_t IdCode = 0;
    double Time = 0;
    QString Descr;        // not in the file image
    TLatLonRec Geog;
    TNAVGridAtt Grid;

    void encode(uint8_t* p) const;               // Size bytes
    std::array<uint8_t, Size> bytes() const;
    static TNAVCoord decode(const uint8_t* p);    // Size bytes; Descr empty
};

// A lever arm or mounting: X, Y, Z of the offset from the reference point and the roll, pitch
// and heading (yaw) of the mounting.
struct TNAVOffset
{
    QString Descr;
    TNAVGridAtt Pos;
};
