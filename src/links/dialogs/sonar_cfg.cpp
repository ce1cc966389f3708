/*
 * Maps the head's user-configuration bytes to and from TSonarCfg's named fields. Load reads each
 * field from a fixed offset in Cfg.Bytes as a one-byte flag, a raw byte or a little-endian 16-bit
 * word. Store writes the same offsets back, so bytes at other offsets keep whatever the block
 * held. Store adds two rules that Load does not apply: axis gain is clamped to 0..SonMaxGain, and
 * the dual-synth flag is cleared unless the board revision carries one. The static helpers turn
 * list texts and edit text into the codes that are stored.
 */
#include "links/dialogs/sonar_cfg.h"

#include "core/byte_order.h"

#include <QLocale>

#include <algorithm>

namespace {

// Byte offsets into Cfg.Bytes. The flags sit two bytes apart, and only the byte at each offset is
// read or written.
constexpr int SonHasMotorAt = 46, SonHasAuxAt = 48, SonRollSensorAt = 50, SonPressureAt = 58;
// Sensor s has three consecutive 16-bit words, so word r sits at SonMdoAt[s] + 2r; for example,
// the temperature offset is at 66 + 4 = 70.
constexpr int SonMdoAt[3] = {52, 60, 66};   // roll, pressure, temperature: mul, div, offs
constexpr int SonFireBothAt = 72, SonEmuV18At = 74, SonBoardRevAt = 76, SonV18NodeAt = 78;
constexpr int SonAux1SecAt = 80, SonDualAxisAt = 82, SonStabilisedAt = 84, SonHalfDuplexAt = 86;
constexpr int SonTxFAt = 88, SonRxFAt = 92, SonSlopeAt = 96, SonPrfCalAt = 100, SonSonCalAt = 104;
// The pan record covers 110..117 and the tilt record 118..125, which leaves 126 for the first
// transducer word in XdcrAt; each axis's gain is not in its record but at SonGainAt + axis.
constexpr int SonAxisAt = 110;   // pan, then tilt, 8 bytes each
constexpr int SonElScanAt = 174, SonDualSynthAt = 176, SonAdLowAt = 178;
// The single-byte parametric fields occupy 180..183, and the pan and tilt gains occupy 184 and
// 185.
constexpr int SonCFStartAt = 180, SonCFEndAt = 181, SonCFOpCyclesAt = 182, SonTxVoltsAt = 183, SonGainAt = 184;
constexpr int SonMaxGain = 100;

// Any nonzero byte reads as true, and a write always stores exactly 0 or 1.
bool sonFlag(const TUserCfg& c, int At) { return c.Bytes[At] != 0; }
void sonPutFlag(TUserCfg& c, int At, bool v) { c.Bytes[At] = v ? 1 : 0; }
// sonI16 and sonU16 read the same two bytes and differ only in whether the result is signed.
int16_t sonI16(const TUserCfg& c, int At) { return LE::getI16(c.Bytes.data() + At); }
uint16_t sonU16(const TUserCfg& c, int At) { return LE::get16(c.Bytes.data() + At); }
// Only the low 16 bits of v are kept, so 70000 would be stored as 4464.
void sonPut16(TUserCfg& c, int At, int v) { LE::put16(c.Bytes.data() + At, uint16_t(v)); }

} // namespace

void TSonarCfg::Load(const TUserCfg& Cfg)
{
    HasMotor = sonFlag(Cfg, SonHasMotorAt);
    HasAux = sonFlag(Cfg, SonHasAuxAt);
    RollSensor = sonFlag(Cfg, SonRollSensorAt);
    PressureTemp = sonFlag(Cfg, SonPressureAt);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r)
            MDO[s][r] = sonI16(Cfg, SonMdoAt[s] + 2 * r);
    FireBothChans = sonFlag(Cfg, SonFireBothAt);
    EmulateV18 = sonFlag(Cfg, SonEmuV18At);
    // The raw byte is taken as is; it is not checked against the nine entries of BoardRevNames.
    BoardRev = Cfg.Bytes[SonBoardRevAt];
    V18Node = sonI16(Cfg, SonV18NodeAt);
    Aux1Sec = sonFlag(Cfg, SonAux1SecAt);
    DualAxis = sonFlag(Cfg, SonDualAxisAt);
    Stabilised = sonFlag(Cfg, SonStabilisedAt);
    HalfDuplex = sonFlag(Cfg, SonHalfDuplexAt);
    // The two channels' words sit side by side, with channel c at base + 2c; the AdLow bytes for
    // the two channels are 178 and 179.
    for (int c = 0; c < 2; ++c) {
        TxF[c] = sonU16(Cfg, SonTxFAt + 2 * c);
        RxF[c] = sonU16(Cfg, SonRxFAt + 2 * c);
        Slope[c] = sonU16(Cfg, SonSlopeAt + 2 * c);
        PrfCal[c] = sonI16(Cfg, SonPrfCalAt + 2 * c);
        SonCal[c] = sonI16(Cfg, SonSonCalAt + 2 * c);
        AdLow[c] = Cfg.Bytes[SonAdLowAt + c];
        // Each transducer record is six words from XdcrAt; for example, channel 1 transducer B
        // starts at 126 + 24 + 12 = 162 and ends at 173, just before the ElScan word at 174.
        for (int t = 0; t < 2; ++t)
            for (int w = 0; w < 6; ++w)
                Xdcr[c][t][w] = sonI16(Cfg, XdcrAt(c, t) + 2 * w);
    }
    for (int a = 0; a < 2; ++a) {
        const int at = SonAxisAt + 8 * a;
        Axis[a].SpR = sonU16(Cfg, at);
        Axis[a].Spd = sonU16(Cfg, at + 2);
        Axis[a].LL = sonU16(Cfg, at + 4);
        Axis[a].RL = sonU16(Cfg, at + 6);
        // A loaded gain can be 0..255 because it comes straight from a byte; only Store confines
        // it to 0..100.
        Axis[a].Gain = Cfg.Bytes[SonGainAt + a];
    }
    ElScanCode = sonI16(Cfg, SonElScanAt);
    DualSynth = sonFlag(Cfg, SonDualSynthAt);
    CFStart = Cfg.Bytes[SonCFStartAt];
    CFEnd = Cfg.Bytes[SonCFEndAt];
    CFOpCycles = Cfg.Bytes[SonCFOpCyclesAt];
    TxVolts = Cfg.Bytes[SonTxVoltsAt];
}

// Store uses exactly the offsets that Load uses, so a Load followed by Store leaves the block
// unchanged except where Store's clamping and dual-synth rules apply.
void TSonarCfg::Store(TUserCfg& Cfg) const
{
    sonPutFlag(Cfg, SonHasMotorAt, HasMotor);
    sonPutFlag(Cfg, SonHasAuxAt, HasAux);
    sonPutFlag(Cfg, SonRollSensorAt, RollSensor);
    sonPutFlag(Cfg, SonPressureAt, PressureTemp);
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 3; ++r)
            sonPut16(Cfg, SonMdoAt[s] + 2 * r, MDO[s][r]);
    sonPutFlag(Cfg, SonFireBothAt, FireBothChans);
    sonPutFlag(Cfg, SonEmuV18At, EmulateV18);
    Cfg.Bytes[SonBoardRevAt] = BoardRev;
    sonPut16(Cfg, SonV18NodeAt, V18Node);
    sonPutFlag(Cfg, SonAux1SecAt, Aux1Sec);
    sonPutFlag(Cfg, SonDualAxisAt, DualAxis);
    sonPutFlag(Cfg, SonStabilisedAt, Stabilised);
    sonPutFlag(Cfg, SonHalfDuplexAt, HalfDuplex);
    for (int c = 0; c < 2; ++c) {
        sonPut16(Cfg, SonTxFAt + 2 * c, TxF[c]);
        sonPut16(Cfg, SonRxFAt + 2 * c, RxF[c]);
        sonPut16(Cfg, SonSlopeAt + 2 * c, Slope[c]);
        sonPut16(Cfg, SonPrfCalAt + 2 * c, PrfCal[c]);
        sonPut16(Cfg, SonSonCalAt + 2 * c, SonCal[c]);
        Cfg.Bytes[SonAdLowAt + c] = AdLow[c];
        for (int t = 0; t < 2; ++t)
            for (int w = 0; w < 6; ++w)
                sonPut16(Cfg, XdcrAt(c, t) + 2 * w, Xdcr[c][t][w]);
    }
    for (int a = 0; a < 2; ++a) {
        const int at = SonAxisAt + 8 * a;
        sonPut16(Cfg, at, Axis[a].SpR);
        sonPut16(Cfg, at + 2, Axis[a].Spd);
        sonPut16(Cfg, at + 4, Axis[a].LL);
        sonPut16(Cfg, at + 6, Axis[a].RL);
        // Out-of-range gains are pulled to the nearest bound before narrowing, so 150 is stored as
        // 100 and -5 as 0.
        Cfg.Bytes[SonGainAt + a] = uint8_t(std::clamp(Axis[a].Gain, 0, SonMaxGain));
    }
    sonPut16(Cfg, SonElScanAt, ElScanCode);
    // The stored flag requires a board revision of 5..7. Revision 4 with DualSynth set stores 0,
    // while the struct's DualSynth stays true.
    sonPutFlag(Cfg, SonDualSynthAt, DualSynth && BoardHasDualSynth(BoardRev));
    Cfg.Bytes[SonCFStartAt] = CFStart;
    Cfg.Bytes[SonCFEndAt] = CFEnd;
    Cfg.Bytes[SonCFOpCyclesAt] = CFOpCycles;
    Cfg.Bytes[SonTxVoltsAt] = TxVolts;
}

const QStringList& TSonarCfg::BoardRevNames()
{
    // The list is built once on first use; its position i is the text for BoardRev i.
    static const QStringList names = {QStringLiteral("Rev 0"), QStringLiteral("Rev 1"), QStringLiteral("Rev 2"),
                                      QStringLiteral("Rev 3"), QStringLiteral("Rev 4"), QStringLiteral("Rev 5"),
                                      QStringLiteral("Rev 6"), QStringLiteral("Rev 7"), QStringLiteral("Rev 8")};
    return names;
}

const QStringList& TSonarCfg::TxVoltsNames()
{
    static const QStringList names = {QStringLiteral("48V"), QStringLiteral("12V"), QStringLiteral("18V"),
                                      QStringLiteral("24V"), QStringLiteral("36V")};
    return names;
}

uint8_t TSonarCfg::TxVoltsIndex(const QString& Text)
{
    // indexOf needs an exact, case-sensitive match, so "24V" gives 3, while "24 V" or any unknown
    // text gives 0, the index of "48V".
    const qsizetype i = TxVoltsNames().indexOf(Text);
    return i < 0 ? 0 : uint8_t(i);
}

QString TSonarCfg::TxVoltsText(int Index)
{
    // A negative or too-large index yields an empty string; for example, a stored TxVolts byte of
    // 7 shows as a blank cell.
    return Index >= 0 && Index < TxVoltsNames().size() ? TxVoltsNames().at(Index) : QString();
}

int16_t TSonarCfg::ElScanCodeOf(const QString& Text)
{
    bool ok = false;
    // The text is trimmed and parsed in the C locale, so " -12 " gives -12, while text outside the
    // short range, such as "40000", fails and gives 0.
    const short v = QLocale::c().toShort(Text.trimmed(), &ok);
    return ok ? v : 0;
}
