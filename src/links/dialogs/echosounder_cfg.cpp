/*
 * Copies TEchosounderCfg to and from fixed offsets of the user block: the channel record from
 * ChannelAt, then single bytes and words from 90 to 122. Flags read as true for any nonzero byte
 * and are written as 0 or 1. The static converters clamp to the dialog's limits in both
 * directions. The Has functions decide, by membership in a subtype list, which optional groups the
 * dialog shows or enables.
 */
#include "links/dialogs/echosounder_cfg.h"

#include "core/byte_order.h"
#include "links/dialogs/cfg_fields.h"

#include <algorithm>
#include <initializer_list>

namespace {

// A linear search of the listed subtypes; subtype 8, for example, is only in HasFpga's list.
bool echoSubtypeIn(uint8_t Subtype, std::initializer_list<int> Set)
{
    return std::find(Set.begin(), Set.end(), int(Subtype)) != Set.end();
}

} // namespace

void TEchosounderCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    Channel = TChannelRecord::Load(b + ChannelAt);
    HalfDuplex = b[90] != 0;
    CommsModeMain = b[91];
    CommsModeAux = b[92];
    OutputFormat = b[94];
    FishFilter = b[95] != 0;
    MaxNoEcho = b[96] != 0;
    RangeDm = LE::get16(b + 97);
    LockoutMm = LE::get16(b + 99);
    AgcSetpoint = b[101];
    AgcMin = b[102];
    AgcMax = b[103];
    AgcGain = b[104];
    AgcMinTxDuty = b[105];
    AgcOn = b[106] != 0;
    AgcTxDutyOn = b[107] != 0;
    TvgOn = b[108] != 0;
    Interrogate = b[109] != 0;
    RepeatRateMs = LE::get16(b + 110);
    VosMmPerS = LE::get32(b + 112);
    Networked = b[116] != 0;
    Address = b[117];
    AuxCommRateMs = LE::get16(b + 118);
    V4Mode = b[120] != 0;
    RxDetectTimeoutUs = LE::get16(b + 121);
}

void TEchosounderCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    Channel.Store(b + ChannelAt, false);
    b[90] = HalfDuplex;
    b[91] = CommsModeMain;
    b[92] = CommsModeAux;
    b[93] = 0;
    b[94] = OutputFormat;
    b[95] = FishFilter;
    b[96] = MaxNoEcho;
    LE::put16(b + 97, RangeDm);
    LE::put16(b + 99, LockoutMm);
    b[101] = AgcSetpoint;
    b[102] = AgcMin;
    b[103] = AgcMax;
    b[104] = AgcGain;
    b[105] = AgcMinTxDuty;
    b[106] = AgcOn;
    b[107] = AgcTxDutyOn;
    b[108] = TvgOn;
    b[109] = Interrogate;
    LE::put16(b + 110, RepeatRateMs);
    LE::put32(b + 112, VosMmPerS);
    b[116] = Networked;
    b[117] = Address;
    LE::put16(b + 118, AuxCommRateMs);
    b[120] = V4Mode;
    LE::put16(b + 121, RxDetectTimeoutUs);
}

uint16_t TEchosounderCfg::RangeToDm(int Metres)
{
    // Clamping happens before the scaling, so the largest result is 300 * 10 = 3000 and the
    // uint16_t cast does not wrap; 0 metres stores 10.
    return uint16_t(std::clamp(Metres, RangeMinM, RangeMaxM) * 10);
}

int TEchosounderCfg::RangeToMetres(uint16_t Dm)
{
    // 1234 decimetres gives 123.4, which rounds to 123; 5000 gives 500, clamped to 300.
    return int(std::clamp<int64_t>(CfgFields::Round(Dm / 10.0), RangeMinM, RangeMaxM));
}

uint32_t TEchosounderCfg::VosToMm(double MetresPerS)
{
    // 1500.5 m/s stores 1500500; 2000 m/s is clamped to 1700 and stores 1700000.
    return uint32_t(CfgFields::Round(std::clamp(MetresPerS, VosMin, VosMax) * 1000));
}

double TEchosounderCfg::VosToMetres(uint32_t MmPerS)
{
    return std::clamp(MmPerS / 1000.0, VosMin, VosMax);
}

bool TEchosounderCfg::HasFpga(uint8_t Subtype)
{
    return echoSubtypeIn(Subtype, {1, 2, 3, 4, 8, 10, 14, 25, 26, 30});
}

bool TEchosounderCfg::HasVoltage(uint8_t Subtype)
{
    return echoSubtypeIn(Subtype, {5, 6});
}

bool TEchosounderCfg::HasCommsMode(uint8_t Subtype)
{
    return echoSubtypeIn(Subtype, {1, 2, 3, 10, 24, 25, 30});
}
