#pragma once

// TQuorNavFix: one navigation record with the fix the positioning node made of it, as the
// windows draw it. A value: it holds nothing of the node, so a window that draws it neither
// reads the node's state nor writes into it.

#include "links/usbl_nav_rec.h"
#include "positioning/records/nav_records.h"
#include "positioning/usbl/usbl_result.h"

#include <array>

struct TQuorNavFix
{
    // The record the fix was made from (its ping ID, spread and local position).
    TUSBLNavRec Rec;
    // A USBL fix the calculation took: the positions below are this record's.
    bool Valid = false;
    std::array<double, 3> RelPos{};      // the target across, along and below the ship's head
    std::array<double, 3> TargetPos{};   // the target's easting, northing and height
    TNAVCoord FiltTarget;                // the filtered target, grid and geographic
    double ErrEst = 0;                   // of the record the calculation took, m
    // The USBL processor's last ping: its detection and quality, its reference level and the
    // threshold it detects at.
    TUSBLDetection Detection;
    double Quality = 0;
    double PeakDetect = 0;
    double CalcThreshold = 0;
    // The node had computed this record afresh from the raw data of a replayed log.
    bool ReplayFresh = false;
};
