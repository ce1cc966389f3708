#pragma once

// Vector work on grid positions with attitude: the attitude rotation, sums, differences and
// lengths, and lever arms. X = easting (starboard), Y = northing (forward), Z = height; angles in
// degrees, heading clockwise from north. A NaN coordinate counts as 0 in every sum, difference
// and length, so one bad sensor value cannot poison a track.

#include "positioning/records/nav_records.h"

// v rotated by Rz(heading)·Ry(roll)·Rx(pitch), where
//   Rx(p): y' = cos p·y + sin p·z,  z' = −sin p·y + cos p·z
//   Ry(r): x' = cos r·x − sin r·z,  z' = sin r·x + cos r·z
//   Rz(h): x' = cos h·x + sin h·y,  y' = −sin h·x + cos h·y
// Band and zone pass through. (The USBL processor's mounting rotation runs in another order.)
TGridPosRec NavRotate(const TGridPosRec& V, double Roll, double Pitch, double Heading);

// Position sums and differences take band and zone from A and leave the angles 0.
TNAVGridAtt NavSum(const TNAVGridAtt& A, const TNAVGridAtt& B);
TNAVGridAtt NavDiff(const TNAVGridAtt& A, const TNAVGridAtt& B);
double NavDistance(const TNAVGridAtt& A, const TNAVGridAtt& B);   // 0 unless the square is positive
double NavLength(const TNAVGridAtt& A);

// Base ± the offset's position rotated by the base's angles; the result keeps the base's angles,
// band and zone.
TNAVGridAtt NavLeverArmAdd(const TNAVGridAtt& Base, const TNAVGridAtt& Offset);
TNAVGridAtt NavLeverArmSub(const TNAVGridAtt& Base, const TNAVGridAtt& Offset);
