#pragma once

// What the positioning node asks of the navigation calculation: the record of the fix and the
// observation sigmas go in, UpdateFix turns them into the raw and filtered target positions and
// the target relative to the ship's head; the lever arms and the antenna and transducer
// positions are what the debug recorder writes beside them.
//
// TQuorNavPassCalc stands in until the calculation is built: every position is the record's
// PosLocal as it is stored (easting, northing, height in that order), the filtered ones equal
// the raw ones, and the geographic values are 0.

#include "links/usbl_nav_rec.h"
#include "positioning/records/nav_records.h"

#include <array>

class TQuorNavCalc
{
public:
    virtual ~TQuorNavCalc() = default;

    TUSBLNavRec InputRec;                // the record of the fix being (or last) computed
    std::array<double, 4> ObsSigma{};    // X, Y, Z and range observation sigmas of the next fix
    TNAVGridAtt AntennaOffset;           // lever arms from the ship's reference point
    TNAVGridAtt TransducerOffset;
    TNAVCoord AntennaCoord, TransducerCoord;
    TNAVCoord RawTargetCoord, FiltTargetCoord;
    TNAVCoord RawShipRelCoord, FiltShipRelCoord;   // grid: across (starboard +), along (ahead +), height

    virtual void UpdateFix(const TUSBLNavRec& Rec) = 0;
};

class TQuorNavPassCalc : public TQuorNavCalc
{
public:
    void UpdateFix(const TUSBLNavRec& Rec) override;
};
