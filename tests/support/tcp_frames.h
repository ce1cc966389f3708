#pragma once

// Builders for TCP frames and packets, header-only so the benchmarks use them too.

#include "core/byte_order.h"
#include "links/packet_ring.h"

#include <QByteArray>

#include <cstdint>

namespace TestSupport {

// A packet of n bytes: its length, then fill.
inline QByteArray packet(int n, uint8_t fill)
{
    QByteArray p(n, char(fill));
    if (n >= 1)
        p[0] = char(n & 0xFF);
    if (n >= 2)
        p[1] = char((n >> 8) & 0xFF);
    return p;
}

inline QByteArray frame(char sync, const QByteArray& packet) { return PacketRing::Frame(sync, packet); }

// A packet of the given bytes with its length in front.
inline QByteArray withLength(const QByteArray& body)
{
    QByteArray p(2, 0);
    LE::put16(reinterpret_cast<uint8_t*>(p.data()), uint16_t(body.size() + 2));
    return p + body;
}

} // namespace TestSupport
