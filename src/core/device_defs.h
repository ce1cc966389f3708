#pragma once

// Shared definitions of the devices the console drives: head control flag words, the channel
// selection inside a head parameter block, the hand controller record, bathymetric modes,
// option names of the configuration dialogs and the positioning enumerations.

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// A set of flags kept as a word whose bit n is flag n, as it travels in head parameter blocks.
template <typename Flag, typename Word>
class TFlagWord
{
public:
    constexpr TFlagWord() = default;
    constexpr explicit TFlagWord(Word w) : bits(w) {}
    constexpr TFlagWord(std::initializer_list<Flag> flags)
    {
        for (Flag f : flags)
            set(f);
    }

    static constexpr Word mask(Flag f) { return Word(Word(1) << unsigned(f)); }

    constexpr Word word() const { return bits; }
    constexpr bool test(Flag f) const { return (bits & mask(f)) != 0; }
    constexpr TFlagWord& set(Flag f, bool on = true)
    {
        bits = on ? Word(bits | mask(f)) : Word(bits & Word(~mask(f)));
        return *this;
    }
    constexpr TFlagWord& reset(Flag f) { return set(f, false); }
    constexpr bool operator==(const TFlagWord&) const = default;

private:
    Word bits = 0;
};

namespace DeviceDefs {
Q_NAMESPACE

// Control word of a scanning head (bit numbers).
enum THdCtrls : uint8_t {
    adc8on, cont, scanright, invert, motoff, txoff, toggleadcmux, chan2, raw, hasmot, applyoffset,
    pingpong, stareLLim, ReplyASL, ReplyThr, IgnoreSensor
};
Q_ENUM_NS(THdCtrls)

// Control word of a profiler head (bit numbers).
enum TPrfHdCtrls : uint8_t {
    p_AGC, p_alt, p_right, p_invert, p_motoff, p_txoff, p_t10, p_chan2, p_first, p_hasmot,
    p_PingSync, p_ScanSync, p_stareLLim, p_Master, p_Mirror, p_IgnoreSensor
};
Q_ENUM_NS(TPrfHdCtrls)

// Second control byte of a scanning head (bit numbers).
enum TCtrls2 : uint8_t {
    CTL2_SendTime, CTL2_SendDetects, CTL2_ReplyV4, CTL2_OnParamsGLLim, CTL2_FastScanOn, CTL2_Spare1,
    CTL2_Flyback, CTL2_ForceCh2Detects
};
Q_ENUM_NS(TCtrls2)

// Second control word of a profiler head (bit numbers).
enum TPrfCtrls2 : uint8_t {
    PRF_MaxReturn, PRF_WaitMotorStop, PRF_PingTimes, PRF_SP3, PRF_SP4, PRF_SP5, PRF_SP6, PRF_SP7,
    PRF_SP8, PRF_SP9, PRF_SP10, PRF_SP11, PRF_SP12, PRF_SP13, PRF_SP14, PRF_SP15
};
Q_ENUM_NS(TPrfCtrls2)

// The control words as the meta-object sees them: flags whose enumerator lists the bit numbers
// (the element names) and which hold the word itself. Parameter objects publish their Value as
// these; they are no masks, so no flag operators are declared.
Q_DECLARE_FLAGS(TCtrlSetFlags, THdCtrls)
Q_FLAG_NS(TCtrlSetFlags)
Q_DECLARE_FLAGS(TPrfCtrlSetFlags, TPrfHdCtrls)
Q_FLAG_NS(TPrfCtrlSetFlags)
Q_DECLARE_FLAGS(TCtrl2SetFlags, TCtrls2)
Q_FLAG_NS(TCtrl2SetFlags)
Q_DECLARE_FLAGS(TPrfCtrl2SetFlags, TPrfCtrls2)
Q_FLAG_NS(TPrfCtrl2SetFlags)

enum TBathyMode : uint8_t { bmNull, bmManual, bmMean, bmMeasured };
Q_ENUM_NS(TBathyMode)

enum TPLTypes : uint8_t {
    plnull, plrange, pldeltarng, plcoordX, plcoordY, plcoordZ, plVelX, plVelY, plVelZ, plAccX,
    plAccY, plAccZ, plangleP, plangleQ, plangleR, plRateP, plRateQ, plRateR, plAccP, plAccQ, plAccR,
    plRngScl, plRngOfs, plAngCal, plAngOfP1, plAngOfP2, plAngOfP3
};
Q_ENUM_NS(TPLTypes)

enum TQuorNavModes : uint8_t { nm_SBL, nm_LBL, nmLBLCal, nmUSBL };
Q_ENUM_NS(TQuorNavModes)

} // namespace DeviceDefs

using DeviceDefs::THdCtrls;
using DeviceDefs::TPrfHdCtrls;
using DeviceDefs::TCtrls2;
using DeviceDefs::TPrfCtrls2;
using DeviceDefs::TBathyMode;
using DeviceDefs::TPLTypes;
using DeviceDefs::TQuorNavModes;
using enum DeviceDefs::THdCtrls;
using enum DeviceDefs::TPrfHdCtrls;
using enum DeviceDefs::TCtrls2;
using enum DeviceDefs::TPrfCtrls2;
using enum DeviceDefs::TBathyMode;
using enum DeviceDefs::TPLTypes;
using enum DeviceDefs::TQuorNavModes;

using TCtrlSet = TFlagWord<THdCtrls, uint16_t>;
using TPrfCtrlSet = TFlagWord<TPrfHdCtrls, uint16_t>;
using TCtrl2Set = TFlagWord<TCtrls2, uint8_t>;
using TPrfCtrl2Set = TFlagWord<TPrfCtrls2, uint16_t>;

using TChans = uint8_t;   // channel 0 or 1

constexpr int PLTypeCount = int(plAngOfP3) + 1;

// Per-channel sample rows of one ping (channels 0..3), a single channel of samples, and the
// ping schedule of the positioning node (21-byte entries as the ping command carries them).
using TChanReals = std::vector<std::array<double, 4>>;
using TChan0Reals = std::vector<double>;
using TQuor100PingEntry = std::array<uint8_t, 21>;
using TQuor100PingArray = std::vector<TQuor100PingEntry>;

// Option names of the configuration dialogs; the index is the stored value.
inline constexpr std::array<const char*, 3> LinkTypeNames = {"RS232", "RS485", "ARCNET"};
inline constexpr std::array<const char*, 5> ModemBandNamesShort = {"0408", "0812", "1620", "2024", "2428"};
inline constexpr std::array<const char*, 16> ModemBandNamesLong = {
    "0408", "0812", "1620", "2024", "2428", "0804", "1208", "2016",
    "2420", "2824", "0816", "1624", "2028", "1608", "2416", "2820"};
inline constexpr std::array<const char*, 9> IdMaskNamesShort = {
    "IdM0", "IdM 1", "IdM 1-3", "IdM 1-7", "IdM 1-15", "IdM 1-31", "IdM 1-63", "IdM 1-127", "IdM 1-255"};
inline constexpr std::array<const char*, 11> IdMaskNamesLong = {
    "IdM0", "IdM 1", "IdM 1-3", "IdM 1-7", "IdM 1-15", "IdM 1-31", "IdM 1-63", "IdM 1-127", "IdM 1-255",
    "IdM 1-511", "IdM 1-1023"};

// Hand controller record: 22 bytes, the last a checksum.
constexpr int VuskRecSize = 22;
using TVuskRec = std::array<uint8_t, VuskRecSize>;

// Byte 21 := two's complement of the 8-bit sum of bytes 0..20, so all 22 bytes sum to 0.
void SetVuskChecksum(TVuskRec& Rec);

// Hand controller codes: five knobs and twelve keys.
enum TPotCodes : uint8_t { Pot0, Pot1, Pot2, Pot3, Pot4 };
constexpr int PotCodeCount = 5;

enum TButCodes : uint8_t { But0, But1, But2, But3, But4, But5, But6, But7, But8, But9, But10, But11 };
constexpr int ButCodeCount = 12;

// A set of keys as the hand controller reports it: bit k = key k, keys 0..11 only.
class TButCodeSet
{
public:
    static constexpr uint16_t Mask = (1u << ButCodeCount) - 1;

    constexpr TButCodeSet() = default;
    static constexpr TButCodeSet fromWord(uint16_t w)
    {
        TButCodeSet s;
        s.bits = Bits(uint16_t(w & Mask));
        return s;
    }

    constexpr uint16_t word() const { return bits.word(); }
    constexpr bool contains(TButCodes k) const { return k < ButCodeCount && bits.test(k); }
    constexpr bool empty() const { return bits.word() == 0; }
    constexpr void insert(TButCodes k) { if (k < ButCodeCount) bits.set(k); }
    constexpr void erase(TButCodes k) { if (k < ButCodeCount) bits.reset(k); }

    friend constexpr bool operator==(TButCodeSet, TButCodeSet) = default;

private:
    using Bits = TFlagWord<TButCodes, uint16_t>;
    Bits bits;
};

// Events of the hand controller node.
class TConVusk;
using TVuskKnobEvent = std::function<void(TConVusk* Sender, TPotCodes Knob, int Change)>;
using TVuskKeyEvent = std::function<void(TConVusk* Sender, TButCodes Key)>;
using TVuskKeyStateEvent =
    std::function<void(TConVusk* Sender, TButCodeSet KeyStat, TButCodeSet KeyDn, TButCodeSet KeyUp)>;
using TVuskNotifyEvent = std::function<void(TConVusk* Sender)>;

// Head parameter block offsets used by the channel selection; the block must hold at least
// SelectChannelParamsSpan bytes.
namespace HeadParamsOffset {
constexpr int Ctrl = 0, HeadType = 2, SelChan = 27, SelWord = 29, SelLong = 31, ChanPairs = 51,
              ChanLongs = 59;
}
constexpr int SelectChannelParamsSpan = HeadParamsOffset::ChanLongs + 4;

// Copies the values of the channel chosen by chan2 (bit 7 of byte 0) into the selected-channel
// fields: u32@31 := u32@59; head type 5: bytes 27..30 := bytes 51/53/55/57 + ch; head types
// 1..4, 6, 17: bytes 27, 28 := bytes 51 + ch, 53 + ch and u16@29 := u16@55.
void SelectChannelParams(uint8_t* block);
