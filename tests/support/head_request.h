#pragma once

// The header-only request a head object sends down to its head (mtSendVersion, mtSendData ...):
// 15 bytes, Tx 255, Rx and Node the head, single part. Header-only, so the benchmarks use it too.

#include "core/con_msg.h"

namespace TestSupport {

inline TConMsg headRequest(uint8_t msgType, TNodes head)
{
    TConMsg m(ConMsgHeaderSize);
    InitMsgHeader(m, ConMsgHeaderSize, head);
    SetMsgType(m, msgType, head);
    return m;
}

} // namespace TestSupport
