#pragma once

// The navigation record of one raw block from what the USBL processor made of it. A run that
// found no fix (the empty result) gives FixType 0 with every processor field zero: only the
// block's PingID and PingTime say which ping it answers, so a reader never takes an earlier
// fix for a new one. The navigation's target position is the caller's to add.

#include "links/usbl_nav_rec.h"
#include "positioning/usbl/usbl_result.h"

#include <cstdint>

// The record's position error estimate, m: the arrival spread, a floor and a share of the range,
// plus the direction error, which grows as the direction cosines disagree (quality floored at 0.25).
float UsblErrEst(double Spread, double SlantRange, double Quality);

TUSBLNavRec NavRecFromResult(const TUSBLResult& Result, uint16_t PingID, double PingTime);
