#pragma once

// The messages and records the log tests write: deterministic, so a second process can write
// the very bytes a test expects.

#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/node_records.h"

#include <QByteArray>
#include <QDateTime>

namespace LogTest {

// 14 Mar 2026 09:26:53, plus seconds.
inline TDateTime timeAt(double seconds)
{
    return DateTimeToDouble(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53))) + seconds / 86400.0;
}

// A single-part message from tx to the console; its payload starts with id, then counts up.
inline TConMsg makeMsg(TNodes tx, uint8_t type, TDateTime time, int payload, uint32_t id)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    m.setTime(time);
    m.setTx(tx);
    m.setRx(NodeConsole);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(tx);
    for (int i = 0; i < payload; ++i)
        m.setU8(size_t(ConMsgHeaderSize + i), uint8_t(id + uint32_t(i)));
    if (payload >= 4)
        m.setU32(ConMsgHeaderSize, id);
    return m;
}

// Message i of the sequence the log tests write: from node 20, one second apart, sizes varying.
inline TConMsg sequenceMsg(int i, double start = 0, uint32_t firstId = 1)
{
    return makeMsg(20, mtHeadData, timeAt(start + i), 20 + (i * 37) % 300, firstId + uint32_t(i));
}

template <class Rec>
Rec makeRec(TNodes node, uint8_t type, uint8_t fill)
{
    TConMsg m = makeMsg(node, type, timeAt(0), int(Rec::Size) - ConMsgHeaderSize, fill);
    Rec r;
    r.Assign(m.view());
    return r;
}

inline QByteArray bytesOf(const TConMsgView& m)
{
    return QByteArray(reinterpret_cast<const char*>(m.data()), m.Length());
}

inline QByteArray bytesOf(const TConMsg& m)
{
    return bytesOf(m.view());
}

} // namespace LogTest
