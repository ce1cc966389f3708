#pragma once

// What the positioning node asks of the navigation calculation: the record of the fix and the
// observation sigmas go in, UpdateFix turns them into the raw and filtered target positions and
// the target relative to the ship's head; the lever arms and the antenna and transducer
// positions are what the debug recorder writes beside them. TQUORNAVCalcProcessor
// (positioning/calc) is the calculation.

#include "links/usbl_nav_rec.h"
#include "positioning/records/nav_records.h"

#include <array>

class TConMsgView;

class TQuorNavCalc
{
public:
    virtual ~TQuorNavCalc() = default;

    TUSBLNavRec InputRec;                // the record of the fix being (or last) computed
    std::array<double, 4> ObsSigma{};    // X, Y, Z and range observation sigmas of the next fix
    TNAVOffset AntennaOffset;            // lever arms from the ship's reference point
    TNAVGridAtt TransducerOffset;
    TNAVCoord AntennaCoord, TransducerCoord;
    TNAVCoord RawTargetCoord, FiltTargetCoord;
    TNAVCoord RawShipRelCoord, FiltShipRelCoord;   // grid: across (starboard +), along (ahead +), height

    // InputRec := the record an mtQuorNavData message carries; with UseMsgTime a ping time
    // below 1.0 takes the message's stamp. False, InputRec unchanged, for a message shorter
    // than a whole record.
    bool StoreNavMessage(const TConMsgView& Msg, bool UseMsgTime);

    virtual void UpdateFix(const TUSBLNavRec& Rec) = 0;
};
