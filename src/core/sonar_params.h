#pragma once

// The parameter block of a scanning head and the small records shared with the sonar side:
// head commands that carry the block, the cursor report, and the hand controller's codes.
//
// The block travels as raw bytes (little-endian fields at fixed offsets); it is kept as a byte
// array with one accessor per field so that what we send is exactly what we store. No defaults
// live here: the controllers that own a block fill it.

#include "core/byte_order.h"
#include "core/con_defs.h"
#include "core/device_defs.h"

#include <array>
#include <cstddef>
#include <cstdint>

class TConMsg;
class TConMsgView;

// Byte offsets inside the parameter block.
namespace SonarParamsOffset {
constexpr int HeadControls = 0;   // u16, set of THdCtrls
constexpr int HeadType = 2;
constexpr int TxDds = 3;          // u32[2], per channel
constexpr int MixDds = 11;        // u32[2], per channel
constexpr int TxPulse = 19;       // u16
constexpr int RangeWord = 21;     // u16: bits 0-13 tenths of the unit, 14-15 the unit
constexpr int LeftLimit = 23;     // u16, 1/6400 of a turn
constexpr int RightLimit = 25;    // u16
constexpr int AdSpan = 27;        // selected channel, filled before every send
constexpr int AdLow = 28;         // selected channel, filled before every send
constexpr int SelGain = 29;       // byte[2]: sonar: gains of both channels; profiler: gain, byte 57
constexpr int Slope = 31;         // u16[2], copy of ChanSlope filled before every send
constexpr int Byte35 = 35;
constexpr int Step = 36;
constexpr int AdInterval = 37;    // u16, ticks of 0.64 us
constexpr int Bins = 39;          // u16
constexpr int Word41 = 41;        // u16, profiler only
constexpr int Lockout = 43;       // u16, microseconds two-way
constexpr int Tilt = 45;          // u16, steps
constexpr int NoTilt = 47;
constexpr int Ctrls2 = 48;        // set of TCtrls2
constexpr int Byte49 = 49;
constexpr int Byte50 = 50;
constexpr int ChanAdSpan = 51;    // byte[2]
constexpr int ChanAdLow = 53;     // byte[2]
constexpr int ChanGain = 55;      // byte[2]
constexpr int ChanByte57 = 57;    // byte[2]
constexpr int ChanSlope = 59;     // u16[2]
constexpr int ChanWord = 63;      // u16[2]
} // namespace SonarParamsOffset

constexpr int SonarParamsSize = 67;        // 64-byte block and a 3-byte trailer
constexpr int SonarParamsBlockSize = 64;
// Bytes 51..66, the per-channel fields, are the gains part; bytes 0..50 are stored apart from it.
constexpr int SonarGainsOffset = SonarParamsOffset::ChanAdSpan;
constexpr int SonarGainsSize = SonarParamsSize - SonarGainsOffset;
constexpr int SonarParamsRegSize = SonarGainsOffset;

class TSonarParamsRec
{
public:
    using Bytes = std::array<uint8_t, SonarParamsSize>;

    TSonarParamsRec() { b.fill(0); }

    static constexpr int size() { return SonarParamsSize; }
    uint8_t* data() { return b.data(); }
    const uint8_t* data() const { return b.data(); }
    const Bytes& bytes() const { return b; }

    // Copies up to 67 bytes from src; bytes not given become 0.
    void assign(const uint8_t* src, size_t n);

    uint16_t HeadControls() const { return get<uint16_t>(SonarParamsOffset::HeadControls); }
    void SetHeadControls(uint16_t v) { put(SonarParamsOffset::HeadControls, v); }
    // Bit numbers are taken modulo the word's width.
    bool HeadControlBit(int bit) const { return TCtrlSet(HeadControls()).test(THdCtrls(bit & 15)); }
    void SetHeadControlBit(int bit, bool on)
    {
        SetHeadControls(TCtrlSet(HeadControls()).set(THdCtrls(bit & 15), on).word());
    }

    uint8_t HeadType() const { return get<uint8_t>(SonarParamsOffset::HeadType); }
    void SetHeadType(uint8_t v) { put(SonarParamsOffset::HeadType, v); }

    // Per-channel fields take channel 0 or 1; any other index is read as its low bit.
    uint32_t TxDds(int ch) const { return get<uint32_t>(SonarParamsOffset::TxDds, ch); }
    void SetTxDds(int ch, uint32_t v) { put(SonarParamsOffset::TxDds, ch, v); }
    uint32_t MixDds(int ch) const { return get<uint32_t>(SonarParamsOffset::MixDds, ch); }
    void SetMixDds(int ch, uint32_t v) { put(SonarParamsOffset::MixDds, ch, v); }

    uint16_t TxPulse() const { return get<uint16_t>(SonarParamsOffset::TxPulse); }
    void SetTxPulse(uint16_t v) { put(SonarParamsOffset::TxPulse, v); }

    uint16_t RangeWord() const { return get<uint16_t>(SonarParamsOffset::RangeWord); }
    void SetRangeWord(uint16_t v) { put(SonarParamsOffset::RangeWord, v); }
    uint16_t RangeValue() const { return RangeWord() & 0x3FFF; }   // tenths of the unit
    uint8_t RangeUnit() const { return uint8_t(RangeWord() >> 14); } // 0 m, 1 ft, 2 fm, 3 yd
    // Value is kept to 14 bits and unit to 2 bits.
    void SetRange(uint16_t value, uint8_t unit)
    {
        SetRangeWord(uint16_t((value & 0x3FFF) | ((unit & 3u) << 14)));
    }

    uint16_t LeftLimit() const { return get<uint16_t>(SonarParamsOffset::LeftLimit); }
    void SetLeftLimit(uint16_t v) { put(SonarParamsOffset::LeftLimit, v); }
    uint16_t RightLimit() const { return get<uint16_t>(SonarParamsOffset::RightLimit); }
    void SetRightLimit(uint16_t v) { put(SonarParamsOffset::RightLimit, v); }

    uint8_t AdSpan() const { return get<uint8_t>(SonarParamsOffset::AdSpan); }
    void SetAdSpan(uint8_t v) { put(SonarParamsOffset::AdSpan, v); }
    uint8_t AdLow() const { return get<uint8_t>(SonarParamsOffset::AdLow); }
    void SetAdLow(uint8_t v) { put(SonarParamsOffset::AdLow, v); }
    uint8_t SelGain(int i) const { return get<uint8_t>(SonarParamsOffset::SelGain, i); }
    void SetSelGain(int i, uint8_t v) { put(SonarParamsOffset::SelGain, i, v); }
    uint16_t Slope(int ch) const { return get<uint16_t>(SonarParamsOffset::Slope, ch); }
    void SetSlope(int ch, uint16_t v) { put(SonarParamsOffset::Slope, ch, v); }

    uint8_t Byte35() const { return get<uint8_t>(SonarParamsOffset::Byte35); }
    void SetByte35(uint8_t v) { put(SonarParamsOffset::Byte35, v); }
    uint8_t Step() const { return get<uint8_t>(SonarParamsOffset::Step); }
    void SetStep(uint8_t v) { put(SonarParamsOffset::Step, v); }
    uint16_t AdInterval() const { return get<uint16_t>(SonarParamsOffset::AdInterval); }
    void SetAdInterval(uint16_t v) { put(SonarParamsOffset::AdInterval, v); }
    uint16_t Bins() const { return get<uint16_t>(SonarParamsOffset::Bins); }
    void SetBins(uint16_t v) { put(SonarParamsOffset::Bins, v); }
    uint16_t Word41() const { return get<uint16_t>(SonarParamsOffset::Word41); }
    void SetWord41(uint16_t v) { put(SonarParamsOffset::Word41, v); }
    uint16_t Lockout() const { return get<uint16_t>(SonarParamsOffset::Lockout); }
    void SetLockout(uint16_t v) { put(SonarParamsOffset::Lockout, v); }
    uint16_t Tilt() const { return get<uint16_t>(SonarParamsOffset::Tilt); }
    void SetTilt(uint16_t v) { put(SonarParamsOffset::Tilt, v); }
    uint8_t NoTilt() const { return get<uint8_t>(SonarParamsOffset::NoTilt); }
    void SetNoTilt(uint8_t v) { put(SonarParamsOffset::NoTilt, v); }
    uint8_t Ctrls2() const { return get<uint8_t>(SonarParamsOffset::Ctrls2); }
    void SetCtrls2(uint8_t v) { put(SonarParamsOffset::Ctrls2, v); }
    bool Ctrls2Bit(int bit) const { return TCtrl2Set(Ctrls2()).test(TCtrls2(bit & 7)); }
    void SetCtrls2Bit(int bit, bool on) { SetCtrls2(TCtrl2Set(Ctrls2()).set(TCtrls2(bit & 7), on).word()); }
    uint8_t Byte49() const { return get<uint8_t>(SonarParamsOffset::Byte49); }
    void SetByte49(uint8_t v) { put(SonarParamsOffset::Byte49, v); }
    uint8_t Byte50() const { return get<uint8_t>(SonarParamsOffset::Byte50); }
    void SetByte50(uint8_t v) { put(SonarParamsOffset::Byte50, v); }

    uint8_t ChanAdSpan(int ch) const { return get<uint8_t>(SonarParamsOffset::ChanAdSpan, ch); }
    void SetChanAdSpan(int ch, uint8_t v) { put(SonarParamsOffset::ChanAdSpan, ch, v); }
    uint8_t ChanAdLow(int ch) const { return get<uint8_t>(SonarParamsOffset::ChanAdLow, ch); }
    void SetChanAdLow(int ch, uint8_t v) { put(SonarParamsOffset::ChanAdLow, ch, v); }
    uint8_t ChanGain(int ch) const { return get<uint8_t>(SonarParamsOffset::ChanGain, ch); }
    void SetChanGain(int ch, uint8_t v) { put(SonarParamsOffset::ChanGain, ch, v); }
    uint8_t ChanByte57(int ch) const { return get<uint8_t>(SonarParamsOffset::ChanByte57, ch); }
    void SetChanByte57(int ch, uint8_t v) { put(SonarParamsOffset::ChanByte57, ch, v); }
    uint16_t ChanSlope(int ch) const { return get<uint16_t>(SonarParamsOffset::ChanSlope, ch); }
    void SetChanSlope(int ch, uint16_t v) { put(SonarParamsOffset::ChanSlope, ch, v); }
    uint16_t ChanWord(int ch) const { return get<uint16_t>(SonarParamsOffset::ChanWord, ch); }
    void SetChanWord(int ch, uint16_t v) { put(SonarParamsOffset::ChanWord, ch, v); }

    // The gains part (bytes 51..66), as head command 30 and the "Gain" value carry it.
    const uint8_t* Gains() const { return b.data() + SonarGainsOffset; }
    void SetGains(const uint8_t* src);   // 16 bytes

    friend bool operator==(const TSonarParamsRec& a, const TSonarParamsRec& c) { return a.b == c.b; }

private:
    // One little-endian field of type T at off; with a channel, the channel's (its low bit) of
    // two such fields side by side from off.
    template <typename T>
    T get(int off) const
    {
        const uint8_t* p = b.data() + off;
        if constexpr (sizeof(T) == 1)
            return *p;
        else if constexpr (sizeof(T) == 2)
            return LE::get16(p);
        else {
            static_assert(sizeof(T) == 4);
            return LE::get32(p);
        }
    }
    template <typename T>
    void put(int off, T v)
    {
        uint8_t* p = b.data() + off;
        if constexpr (sizeof(T) == 1)
            *p = v;
        else if constexpr (sizeof(T) == 2)
            LE::put16(p, v);
        else {
            static_assert(sizeof(T) == 4);
            LE::put32(p, v);
        }
    }
    template <typename T>
    T get(int off, int ch) const { return get<T>(off + int(sizeof(T)) * (ch & 1)); }
    template <typename T>
    void put(int off, int ch, T v) { put(off + int(sizeof(T)) * (ch & 1), v); }

    Bytes b;
};

// Head command messages (type mtHeadCommand): sub-command at byte 15, payload from byte 16.
namespace HeadCommand {
constexpr int SubCommandOffset = 15;
constexpr int PayloadOffset = 16;

enum TSubCommand : uint8_t {
    ReverseScan = 15,
    AcoZoom = 27,
    AcoZoomOff = 28,
    Params = 29,
    Gains = 30,
};

constexpr uint16_t ParamsLength = PayloadOffset + SonarParamsSize;   // 83
constexpr uint16_t GainsLength = PayloadOffset + SonarGainsSize;     // 32
constexpr uint16_t AcoZoomLength = PayloadOffset + 37;               // the 37-byte zoom request
constexpr uint16_t ReverseScanLength = PayloadOffset;                // no payload
constexpr uint16_t AcoZoomOffLength = PayloadOffset;                 // no payload
} // namespace HeadCommand

// Writes the header of a head command to node: Length, Time 0, Tx 255, Rx node, type 19,
// Seq 128, Node node, and the sub-command byte.
void InitHeadCommand(TConMsg& msg, HeadCommand::TSubCommand sub, uint16_t length, TNodes node);
// Head command 29 with the whole block, and head command 30 with its gains part.
TConMsg MakeParamsCommand(const TSonarParamsRec& params, TNodes node);
TConMsg MakeGainsCommand(const TSonarParamsRec& params, TNodes node);
// The receiving side: a head command of type 19 whose sub-command is 29 (30) and whose Length
// holds the whole payload is copied into params (for 30, bytes 51..66 only). Anything else
// leaves params untouched and returns false.
bool ReadParamsCommand(const TConMsgView& msg, TSonarParamsRec& params);
bool ReadGainsCommand(const TConMsgView& msg, TSonarParamsRec& params);

// What the sonar picture reports for its cursor: four little-endian doubles.
struct TCursorReport
{
    static constexpr int Size = 32;

    double CursorRange = 0;    // tenths of a metre
    double CursorBearing = 0;  // degrees clockwise from screen up
    double BandLength = 0;     // tenths of a metre; the cursor range when no band was drawn
    double BandBearing = 0;    // degrees; the cursor bearing when no band was drawn

    void toBytes(uint8_t* out) const;                   // writes Size bytes
    static TCursorReport fromBytes(const uint8_t* in);  // reads Size bytes

    friend bool operator==(const TCursorReport&, const TCursorReport&) = default;
};
