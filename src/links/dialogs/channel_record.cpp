#include "links/dialogs/channel_record.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"

namespace {

// Byte offsets within the record.
enum : int {
    crRxFStart = 0, crRxFEnd = 4, crRxFiltLen = 8, crSampleRate = 12, crAlpha = 16, crTvgSlope = 18,
    crMacBlocks = 20, crPhaseLimit = 21, crPhaseScaler = 22, crRssiOffset = 23, crThreshold = 24,
    crDetectWidth = 25, crDetectOffset = 27, crTxFStart = 29, crTxFEnd = 33, crTxPulseLen = 37, crTxDuty = 41,
    crTxVoltage = 42
};

bool channelFits(int At, int Width, int Count)
{
    return At + Width <= Count;
}

} // namespace

TChannelRecord TChannelRecord::Load(const uint8_t* p, int Count)
{
    TChannelRecord r;
    auto u32 = [&](int at, uint32_t& v) { if (channelFits(at, 4, Count)) v = LE::get32(p + at); };
    auto u16 = [&](int at, uint16_t& v) { if (channelFits(at, 2, Count)) v = LE::get16(p + at); };
    auto u8 = [&](int at, uint8_t& v) { if (channelFits(at, 1, Count)) v = p[at]; };
    u32(crRxFStart, r.RxFStart);
    u32(crRxFEnd, r.RxFEnd);
    u32(crRxFiltLen, r.RxFiltLen);
    u32(crSampleRate, r.SampleRate);
    u16(crAlpha, r.RxFiltAlpha);
    u16(crTvgSlope, r.TvgSlope);
    u8(crMacBlocks, r.MacBlocks);
    u8(crPhaseLimit, r.PhaseLimit);
    u8(crPhaseScaler, r.PhaseScaler);
    u8(crRssiOffset, r.RssiOffset);
    u8(crThreshold, r.RxThreshold);
    u16(crDetectWidth, r.RxDetectWidth);
    if (channelFits(crDetectOffset, 2, Count))
        r.RxDetectOffset = LE::getI16(p + crDetectOffset);
    u32(crTxFStart, r.TxFStart);
    u32(crTxFEnd, r.TxFEnd);
    u8(crTxFEnd, r.PsbpLFStart);
    u8(crTxFEnd + 1, r.PsbpLFEnd);
    u8(crTxFEnd + 2, r.PsbpLFInc);
    u8(crTxFEnd + 3, r.PsbpLFLen);
    u32(crTxPulseLen, r.TxPulseLen);
    u8(crTxDuty, r.TxDuty);
    u8(crTxVoltage, r.TxVoltage);
    return r;
}

void TChannelRecord::Store(uint8_t* p, bool Psbp, int Count) const
{
    auto u32 = [&](int at, uint32_t v) { if (channelFits(at, 4, Count)) LE::put32(p + at, v); };
    auto u16 = [&](int at, uint16_t v) { if (channelFits(at, 2, Count)) LE::put16(p + at, v); };
    auto u8 = [&](int at, uint8_t v) { if (channelFits(at, 1, Count)) p[at] = v; };
    u32(crRxFStart, RxFStart);
    u32(crRxFEnd, RxFEnd);
    u32(crRxFiltLen, RxFiltLen);
    u32(crSampleRate, SampleRate);
    u16(crAlpha, RxFiltAlpha);
    u16(crTvgSlope, TvgSlope);
    u8(crMacBlocks, MacBlocks);
    u8(crPhaseLimit, PhaseLimit);
    u8(crPhaseScaler, PhaseScaler);
    u8(crRssiOffset, RssiOffset);
    u8(crThreshold, RxThreshold);
    u16(crDetectWidth, RxDetectWidth);
    u16(crDetectOffset, uint16_t(RxDetectOffset));
    u32(crTxFStart, TxFStart);
    if (Psbp) {
        u8(crTxFEnd, PsbpLFStart);
        u8(crTxFEnd + 1, PsbpLFEnd);
        u8(crTxFEnd + 2, PsbpLFInc);
        u8(crTxFEnd + 3, PsbpLFLen);
    } else {
        u32(crTxFEnd, TxFEnd);
    }
    u32(crTxPulseLen, TxPulseLen);
    u8(crTxDuty, TxDuty);
    u8(crTxVoltage, TxVoltage);
}

TPsbpReceive PsbpReceive(uint32_t HighFreq, uint8_t StartDiv, uint8_t EndDiv, uint8_t Inc, uint8_t Len)
{
    TPsbpReceive r;
    if (HighFreq == 0 || StartDiv == 0 || EndDiv == 0)
        return r;
    const int inc = Inc == 0 ? 1 : Inc;
    const int len = Len == 0 ? 1 : Len;
    double sum = 0;
    for (int d = StartDiv; d <= EndDiv; d += inc)
        sum += d;
    r.Valid = true;
    r.RxFStart = uint32_t(CfgFields::Round(double(HighFreq) / StartDiv / 2));
    r.RxFEnd = uint32_t(CfgFields::Round(double(HighFreq) / EndDiv / 2));
    r.RxFiltLen = uint32_t(CfgFields::Round(sum * 2 * len / HighFreq * 1000000.0));
    return r;
}

TRxFilterResult RxFilter(const TConHead& Head, uint8_t Blocks, uint32_t FiltLenUs)
{
    TRxFilterResult r;
    r.Rate = Head.CalcRxFilter(Blocks, FiltLenUs / 1000000.0, r.Taps, r.Divider);
    if (r.Rate == 0) {
        r.RateText = QStringLiteral("Invalid");
        return r;
    }
    r.Valid = true;
    r.RateText = CfgFields::FormatHz(r.Rate);
    r.TapsText = QString::number(r.Taps);
    r.MacTimeText = CfgFields::FormatMicros(double(r.Taps) / r.Rate * 1000000.0);
    return r;
}
