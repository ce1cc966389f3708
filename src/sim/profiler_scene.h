#pragma once

// What simulated profiler heads look at: one vertical cross-section with a flat seabed, a trench
// cut into it and a pipe lying on it. Millimetres, X to the right and Y downwards from the point
// the heads' offsets are measured from (the profile picture's own axes), so heads mounted at
// different X see one scene and a test can predict where each echo lands.
//
// Bearings are steps of 1/6400 turn and turn as the picture draws them: the ray at bearing b
// runs along (-sin a, -cos a) with a = b x 360 / 6400 degrees, so 0 points up, 1600 to -X,
// 3200 straight down and 4800 to +X.

#include <cstdint>

struct TProfilerScene
{
    // The seabed: level at this depth everywhere but in the trench.
    double BedDepth = 1500;
    // The trench: sloping walls from the bed down to a level floor, symmetric about its centre.
    double TrenchCentre = -600;
    double TrenchTopHalfWidth = 250;     // at the bed
    double TrenchFloorHalfWidth = 80;    // at the floor
    double TrenchDepth = 200;            // floor below the bed
    // The pipe: a circle lying on the bed, its centre PipeDiameter / 2 above it.
    double PipeX = 500;
    double PipeDiameter = 250;

    // The same seed gives the same scene; every seeded scene keeps the bed at 1500 mm (in reach
    // of the default profiler range) and the trench left and the pipe right of the centre line.
    static TProfilerScene Seeded(uint32_t Seed);

    // Slant range in millimetres from (X, Y) along Bearing to the first surface the ray meets
    // (bed, trench walls and floor, pipe); 0 when it meets none (level or upward rays).
    double RangeAt(double X, double Y, double Bearing) const;

    double PipeCentreY() const { return BedDepth - PipeDiameter / 2; }
    bool operator==(const TProfilerScene&) const = default;
};
