/*
 * Builds the hub's default parameter block and the 21-byte ping and modem text entries, each field
 * written little-endian at its fixed offset.
 */
#include "positioning/node/quor_nav_params.h"

#include <algorithm>

TQuorNavParams TQuorNavParams::Default()
{
    TQuorNavParams p;
    uint8_t* b = p.Bytes.data();
    p.SetVOS(1475.0f);
    p.SetRange(200.0f);
    p.setU32(At::ReplyTimeout, 320);
    b[13] = 1;
    b[14] = 30;
    p.setU32(At::BandF1, 28000);
    p.setU32(At::BandF2, 20000);
    p.setU32(At::PulseLen, 50000);
    p.setU32(At::SampleRate, 100000);
    p.setU32(At::WindowLen, 10000);
    p.setU32(At::PostTrigLen, 2500);
    LE::put16(b + At::HubThreshold, 620);
    b[44] = 3;
    p.setU32(45, 50000);
    LE::putF32(b + 49, 1.5f);
    LE::putF32(b + 53, 1.5f);
    b[58] = 1;
    // The responder, ID 0, starts in the ID set as bit 0 of the set's first byte.
    p.SetInIDSet(0, true);
    return p;
}

void TQuorNavParams::SetInIDSet(int k, bool On)
{
    if (k < 0 || k > 255)
        return;
    // ID 19 lands in byte 59 + 2 = 61, bit 3; an ID outside 0..255 has already returned without
    // touching the block.
    uint8_t& b = Bytes[size_t(At::IDSet + k / 8)];
    const uint8_t bit = uint8_t(1u << (k % 8));
    b = On ? uint8_t(b | bit) : uint8_t(b & ~bit);
}

TQuor100PingEntry QuorNav::PingEntry(int Id, uint8_t IDCodeIdx)
{
    TQuor100PingEntry e{};
    // An ID of zero or below leaves the entry all zero, the responder's entry.
    if (Id <= 0)
        return e;
    LE::put16(e.data(), uint16_t(Id));
    e[2] = 1;
    LE::put16(e.data() + 3, IDCodeIdx);
    e[5] = uint8_t(Id);
    return e;
}

std::array<uint8_t, QuorNav::PingEntrySize> QuorNav::ModemTextArgument(const QString& Text)
{
    std::array<uint8_t, PingEntrySize> a{};
    // The text is cut to MaxModemChars before conversion, so "ABCDE" sends four bytes after the
    // five-byte head, with a bit count of 32.
    const QByteArray text = Text.left(MaxModemChars).toLatin1();
    LE::put16(a.data(), 2);
    a[2] = 1;
    LE::put16(a.data() + 3, uint16_t(8 * text.size()));
    std::copy(text.begin(), text.end(), a.begin() + 5);
    return a;
}
