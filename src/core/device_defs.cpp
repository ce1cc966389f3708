#include "core/device_defs.h"

#include "core/byte_order.h"

void SetVuskChecksum(TVuskRec& Rec)
{
    uint8_t sum = 0;
    for (int i = 0; i < VuskRecSize - 1; ++i)
        sum = uint8_t(sum + Rec[size_t(i)]);
    Rec[VuskRecSize - 1] = uint8_t(-sum);
}

void SelectChannelParams(uint8_t* block)
{
    if (!block)
        return;
    namespace O = HeadParamsOffset;
    uint8_t* const P = block;
    const int ch = TCtrlSet(LE::get16(P + O::Ctrl)).test(chan2) ? 1 : 0;
    LE::put32(P + O::SelLong, LE::get32(P + O::ChanLongs));
    switch (P[O::HeadType]) {
    case 5:
        for (int k = 0; k < 4; ++k)
            P[O::SelChan + k] = P[O::ChanPairs + 2 * k + ch];
        break;
    case 1: case 2: case 3: case 4: case 6: case 17:
        P[O::SelChan] = P[O::ChanPairs + ch];
        P[O::SelChan + 1] = P[O::ChanPairs + 2 + ch];
        LE::put16(P + O::SelWord, LE::get16(P + O::ChanPairs + 4));
        break;
    default:
        break;
    }
}
