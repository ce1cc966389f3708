#pragma once

// The generic-data message that links build for what a device sent outside the node protocol
// (instrument text, SDLC frames): from node nd, stamped with the system clock, u16 data length
// at 15, u16 kind at 17, the data from 19. Data past what one message holds is left out.

#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/time_now.h"

#include <QByteArrayView>

#include <algorithm>

inline TConMsg MakeGenericDataMsg(TNodes nd, uint16_t kind, QByteArrayView data)
{
    constexpr int Head = 19;
    const qsizetype n = std::min<qsizetype>(data.size(), ConMsgMaxLength - Head);
    TConMsg m(uint16_t(Head + n));
    m.setTime(DateTimeToDouble(LocalNow()));
    m.setTx(nd);
    m.setRx(NodeConsole);
    SetMsgType(m, mtGenericData, nd);
    m.setU16(15, uint16_t(n));
    m.setU16(17, kind);
    m.setBytes(Head, data.data(), size_t(n));
    return m;
}
