#pragma once

// The hub's records as the positioning node sends them: the 95-byte parameter block (the
// registry value "Params", the payload of mtQuorNavParams, echoed in every raw block), the
// 21-byte ping entry, and the 21-byte argument of a modem text command.

#include "core/byte_order.h"
#include "core/device_defs.h"

#include <QString>

#include <array>
#include <cstdint>

struct TQuorNavParams
{
    static constexpr int Size = 95;
    struct At
    {
        static constexpr int VOS = 0, Range = 4, ReplyTimeout = 8, TransponderPing = 12, BandF1 = 15, BandF2 = 19,
                             PulseLen = 23, SampleRate = 27, WindowLen = 31, PostTrigLen = 35, HubThreshold = 39,
                             PingID = 41, TransponderMode = 43, IDCodeIdx = 57, IDSet = 59, DataPostTrigLen = 91;
    };

    std::array<uint8_t, Size> Bytes{};

    // 1475 m/s, 200 m, 320 ms, 28 to 20 kHz over 50 ms at 100 kHz, a window of 10000 samples with
    // 2500 after the trigger, threshold 620, the hub's own bytes, the responder in the ID set.
    static TQuorNavParams Default();

    float VOS() const { return LE::getF32(Bytes.data() + At::VOS); }
    void SetVOS(float V) { LE::putF32(Bytes.data() + At::VOS, V); }
    float Range() const { return LE::getF32(Bytes.data() + At::Range); }
    void SetRange(float R) { LE::putF32(Bytes.data() + At::Range, R); }
    uint32_t u32(int At) const { return LE::get32(Bytes.data() + At); }
    void setU32(int At, uint32_t V) { LE::put32(Bytes.data() + At, V); }
    uint32_t ReplyTimeout() const { return u32(At::ReplyTimeout); }
    uint8_t TransponderPing() const { return Bytes[At::TransponderPing]; }
    uint32_t BandF1() const { return u32(At::BandF1); }
    uint32_t BandF2() const { return u32(At::BandF2); }
    uint32_t PulseLen() const { return u32(At::PulseLen); }   // microseconds
    uint32_t SampleRate() const { return u32(At::SampleRate); }
    uint32_t WindowLen() const { return u32(At::WindowLen); }
    uint32_t PostTrigLen() const { return u32(At::PostTrigLen); }
    int16_t HubThreshold() const { return LE::getI16(Bytes.data() + At::HubThreshold); }
    uint16_t PingID() const { return LE::get16(Bytes.data() + At::PingID); }
    uint8_t TransponderMode() const { return Bytes[At::TransponderMode]; }
    uint8_t IDCodeIdx() const { return Bytes[At::IDCodeIdx]; }
    // ID k (0..255) of the ID set: bit k % 8 of byte k / 8.
    bool InIDSet(int k) const { return k >= 0 && k < 256 && (Bytes[size_t(At::IDSet + k / 8)] >> (k % 8) & 1) != 0; }
    void SetInIDSet(int k, bool On);
    uint32_t DataPostTrigLen() const { return u32(At::DataPostTrigLen); }

    friend bool operator==(const TQuorNavParams&, const TQuorNavParams&) = default;
};

namespace QuorNav {

constexpr int PingEntrySize = 21;
constexpr int CommandMsgSize = 37;   // header, command byte, 21-byte argument
constexpr int CommandAt = 15, ArgumentAt = 16;
constexpr uint8_t CmdPing = 2, CmdModemAck = 3, CmdModemText = 4;
constexpr int MaxModemChars = 4;

// The schedule's entry for an ID: 0 the responder (all zero), 1..15 a transponder addressed
// with the ID code index the schedule was built with.
TQuor100PingEntry PingEntry(int Id, uint8_t IDCodeIdx);
// u16 2, byte 1, u16 bits (8 per character), then the text cut to four characters.
std::array<uint8_t, PingEntrySize> ModemTextArgument(const QString& Text);

// The ID-addressing table: names and the size of the ID space of each index.
struct TIdCode
{
    const char* Name;
    int Ids;
};
inline constexpr std::array<TIdCode, 5> IdCodes = {{{"IdM0", 0}, {"IdM 1", 2}, {"IdM 1-3", 4}, {"IdM 1-7", 8},
                                                    {"IdM 1-15", 16}}};

} // namespace QuorNav
