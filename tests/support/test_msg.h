#pragma once

// Messages and byte runs for the link tests and benchmarks (header-only, so the benchmarks use
// them too).

#include "core/con_msg.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <initializer_list>

namespace TestSupport {

// A single-part message of len bytes whose payload byte i is the low byte of i * 7, so that
// the first 190 bytes hold no "@".
inline TConMsg countingMsg(uint16_t len, TNodes tx, TNodes rx, uint8_t type, TNodes node)
{
    TConMsg m(len);
    m.setTx(tx);
    m.setRx(rx);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(node);
    for (int i = ConMsgOffset::Payload; i < len; ++i)
        m.setU8(size_t(i), uint8_t(i * 7));
    return m;
}

inline QByteArray bytesOf(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// The bytes of a message as text ("39 00 ..."), for readable golden comparisons: n bytes from
// byte from (all to the end when n is negative).
inline QString hexOf(const TConMsgView& m, int from = 0, int n = -1)
{
    QStringList out;
    const int end = n < 0 ? m.Length() : std::min<int>(m.Length(), from + n);
    for (int i = from; i < end; ++i)
        out << QStringLiteral("%1").arg(m.data()[i], 2, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

} // namespace TestSupport
