/*
 * Builds the default parameter block and copies raw byte buffers into the fixed-size records,
 * zero-filling any bytes that are not supplied.
 */
#include "instruments/bathy/bathy_records.h"

#include <algorithm>

TBathyParamsRec TBathyParamsRec::Default()
{
    TBathyParamsRec p;
    p.SetDQTempN(40000);
    p.SetDQPressN(10000);
    p.SetDensity(1.047f);
    p.SetMbar(1000);
    return p;
}

TBathyParamsRec TBathyParamsRec::fromBytes(const uint8_t* p, int n)
{
    TBathyParamsRec r;
    // A null pointer or a non-positive length gives an all-zero record; longer input is cut at
    // Size.
    if (p && n > 0)
        std::copy_n(p, std::min(n, Size), r.Bytes.begin());
    return r;
}

TBathyData TBathyData::fromBytes(const uint8_t* p, int n)
{
    TBathyData r;
    if (p && n > 0)
        std::copy_n(p, std::min(n, Size), r.Bytes.begin());
    return r;
}
