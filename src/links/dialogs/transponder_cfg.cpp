/*
 * Converts the V4 transponder block to and from TTransponderCfg. The block holds five 22-byte
 * receiver records from byte 46, five 12-byte timing records from 156, and transmitter fields at
 * fixed offsets from 216 up to byte 248. Each receiver's bandwidth is kept in the block as a
 * filter length in microseconds and converted each way by FilterLength and BandwidthOf. Store also
 * recomputes each receiver's sample rate from its bandwidth through SampleRateDivider and does not
 * use the SampleRate field. TransponderRxDisplay runs the same divider to produce the receive
 * page's texts.
 */
#include "links/dialogs/transponder_cfg.h"

#include "core/byte_order.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/sample_rate_divider.h"

#include <cmath>

uint32_t TTransponderCfg::FilterLength(double Bandwidth)
{
    // The negated test also catches negative and NaN bandwidths, which all give 0, meaning no
    // filter.
    if (!(Bandwidth > 0))
        return 0;
    // The length is 1e6 divided by the bandwidth; for example, 2500 Hz gives 400 us.
    const double len = 1000000.0 / Bandwidth;
    // Very small bandwidths, below about 0.000233 Hz, would overflow 32 bits, so they saturate at
    // UINT32_MAX.
    return len >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(CfgFields::Round(len));
}

double TTransponderCfg::BandwidthOf(uint32_t FilterLength)
{
    // A zeroed record has no filter: no bandwidth rather than a division by zero.
    return FilterLength == 0 ? 0.0 : 1000000.0 / FilterLength;
}

TTransponderTiming TTransponderTiming::Load(const uint8_t* At)
{
    // Three consecutive little-endian words, in the order turnaround, lockout and timeout.
    return {LE::get32(At), LE::get32(At + 4), LE::get32(At + 8)};
}

void TTransponderTiming::Store(uint8_t* At) const
{
    LE::put32(At, TurnAroundTime);
    LE::put32(At + 4, LockoutTime);
    LE::put32(At + 8, ResponderTMOTime);
}

void TTransponderCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    for (int k = 0; k < Receivers; ++k) {
        // Receiver k's record starts at 46 + 22k and its timing at 156 + 12k; for example, LUT 3
        // (k = 4) has its record at 134 and its timing at 204.
        const uint8_t* p = b + RxRecordAt + k * RxRecordSize;
        TTransponderRxCfg& r = Rx[size_t(k)];
        r.RxFStart = LE::get32(p);
        r.RxFEnd = LE::get32(p + 4);
        r.Bandwidth = BandwidthOf(LE::get32(p + 8));
        r.SampleRate = LE::get32(p + 12);
        r.RxFiltAlpha = LE::get16(p + 16);
        r.RxThreshold = LE::get16(p + 18);
        r.RxDetectWidth = LE::get16(p + 20);
        Timing[size_t(k)] = TTransponderTiming::Load(b + TimingAt + k * TimingSize);
    }
    TxFStart = LE::get32(b + 216);
    TxFEnd = LE::get32(b + 220);
    TxPulseLen = LE::get32(b + 224);
    TxPulseInterval = LE::get32(b + 228);
    NTxPulses = b[232];
    TxVoltage = b[233];
    TxDuty = b[234];
    // Any nonzero byte loads as true.
    RxGain1 = b[235] != 0;
    RxGain2 = b[236] != 0;
    // The signed offset spans bytes 237..238, which is not 16-bit aligned; the LE helpers read it
    // byte by byte from the pointer.
    RxADCOffset = LE::getI16(b + 237);
    TxMode = b[239];
    InhibitMk1 = b[240] != 0;
    Mk1OverWrite = b[241] != 0;
    SendStatusOnPing = b[242] != 0;
    InhibitRx = b[243] != 0;
    HalfDuplex = b[244] != 0;
    DebugTestMode = b[245] != 0;
    DebugShowInfo = b[246] != 0;
    StartupDelay = LE::get16(b + 247);
}

void TTransponderCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    for (int k = 0; k < Receivers; ++k) {
        uint8_t* p = b + RxRecordAt + k * RxRecordSize;
        const TTransponderRxCfg& r = Rx[size_t(k)];
        uint32_t taps = 0, divider = 0;
        // The rate is 0 when there is no bandwidth. The divider's taps and divider outputs are
        // discarded, and only the rate is written.
        const uint32_t rate = r.Bandwidth > 0 ? SampleRateDivider(1.0 / r.Bandwidth, taps, divider) : 0;
        LE::put32(p, r.RxFStart);
        LE::put32(p + 4, r.RxFEnd);
        LE::put32(p + 8, FilterLength(r.Bandwidth));
        LE::put32(p + 12, rate);
        LE::put16(p + 16, r.RxFiltAlpha);
        LE::put16(p + 18, r.RxThreshold);
        LE::put16(p + 20, r.RxDetectWidth);
        Timing[size_t(k)].Store(b + TimingAt + k * TimingSize);
    }
    LE::put32(b + 216, TxFStart);
    LE::put32(b + 220, TxFEnd);
    LE::put32(b + 224, TxPulseLen);
    LE::put32(b + 228, TxPulseInterval);
    b[232] = NTxPulses;
    b[233] = TxVoltage;
    b[234] = TxDuty;
    // Each bool is written as 0 or 1.
    b[235] = RxGain1;
    b[236] = RxGain2;
    // The cast keeps the two's-complement bits, so -1 is stored as 0xFFFF.
    LE::put16(b + 237, uint16_t(RxADCOffset));
    b[239] = TxMode;
    b[240] = InhibitMk1;
    b[241] = Mk1OverWrite;
    b[242] = SendStatusOnPing;
    b[243] = InhibitRx;
    b[244] = HalfDuplex;
    b[245] = DebugTestMode;
    b[246] = DebugShowInfo;
    LE::put16(b + 247, StartupDelay);
}

TTransponderRxDisplay TransponderRxDisplay(double Bandwidth)
{
    TTransponderRxDisplay d;
    if (!(Bandwidth > 0))
        return d;
    uint32_t divider = 0;
    d.Rate = SampleRateDivider(1.0 / Bandwidth, d.Taps, divider);
    // A divider that finds no rate gives the same empty, invalid display as having no bandwidth.
    if (d.Rate == 0)
        return d;
    d.Valid = true;
    d.RateText = CfgFields::FormatHz(d.Rate);
    d.TapsText = QString::number(d.Taps);
    // The time is taps divided by rate, converted to microseconds; for example, 64 taps at 16000
    // Hz give 4000 us.
    d.TimeText = CfgFields::FormatMicros(double(d.Taps) / d.Rate * 1000000.0);
    return d;
}
