/*
 * Maps TDopplerCfg's fields to and from fixed byte offsets in a TUserCfg's Bytes, converting where
 * the stored form differs. The filter alpha is kept as a fraction but stored times dopAlphaScale,
 * and the five mode flags share one byte. The transmit frequency is written to four slots but read
 * back only from the transmit start. Load and Store touch only offsets 47 to 130, so Bytes must
 * hold at least 131 bytes, and Store leaves every other byte as it was.
 */
#include "links/dialogs/doppler_cfg.h"

#include "core/byte_order.h"
#include "links/dialogs/cfg_fields.h"

#include <algorithm>

namespace {

// A 32-bit value takes four bytes from its offset, so TxF at 76 ends at 79 and DopClock at 127
// ends at 130, the last byte either method touches.
enum : int {
    dopRxFStartAt = 47,
    dopRxFEndAt = 51,
    dopRxFiltLenAt = 55,
    dopRxFiltAlphaAt = 63,
    dopRxTvgSlopeAt = 65,
    dopRssiOffsetAt = 70,
    dopRxThresholdAt = 71,
    dopRxDetectWidthAt = 72,
    dopTxFStartAt = 76,
    dopTxFEndAt = 80,
    dopTxPulseLenAt = 84,
    dopTxDutyAt = 88,
    dopRxGainAt = 90,
    dopAzimuthAt = 91,
    dopDeclnAt = 99,
    dopLockoutAt = 107,
    dopDetectorBandwidthAt = 109,
    dopBottomDelayAt = 111,
    dopAcquisitionTimeAt = 113,
    dopPingIntervalAt = 115,
    dopScanTimeAt = 117,
    dopSampleTimeAt = 119,
    dopAuxOutputRateAt = 121,
    dopModeAt = 122,
    dopSoundSpeedAt = 123,
    dopClockAt = 127,
};

// Bits 0x20 to 0x80 belong to no flag, so SetModeBits drops them and ModeBits writes them clear.
enum : uint8_t {
    dopGroundTrackBit = 0x01,
    dopWaterTrackBit = 0x02,
    dopAutoRangeBit = 0x04,
    dopAuxPortBit = 0x08,
    dopAutoRunBit = 0x10,
};

constexpr double dopAlphaScale = 10000;

} // namespace

void TDopplerCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    RxFiltLen = LE::get32(b + dopRxFiltLenAt);
    RxFiltAlpha = LE::get16(b + dopRxFiltAlphaAt) / dopAlphaScale;
    RxTvgSlope = LE::get16(b + dopRxTvgSlopeAt);
    RssiOffset = b[dopRssiOffsetAt];
    RxThreshold = b[dopRxThresholdAt];
    RxDetectWidth = LE::get16(b + dopRxDetectWidthAt);
    TxF = LE::get32(b + dopTxFStartAt);
    TxPulseLen = LE::get32(b + dopTxPulseLenAt);
    TxDuty = b[dopTxDutyAt];
    RxGain = b[dopRxGainAt];
    // Transducer i's pair sits at 91 + 2i and 99 + 2i; for example i = 3 reads 97 and 105.
    for (int i = 0; i < Transducers; ++i) {
        Azimuth[size_t(i)] = LE::getI16(b + dopAzimuthAt + 2 * i);
        Decln[size_t(i)] = LE::getI16(b + dopDeclnAt + 2 * i);
    }
    Lockout = LE::get16(b + dopLockoutAt);
    DetectorBandwidth = LE::get16(b + dopDetectorBandwidthAt);
    BottomDelay = LE::get16(b + dopBottomDelayAt);
    AcquisitionTime = LE::get16(b + dopAcquisitionTimeAt);
    PingInterval = LE::get16(b + dopPingIntervalAt);
    ScanTime = LE::get16(b + dopScanTimeAt);
    SampleTime = LE::get16(b + dopSampleTimeAt);
    AuxOutputRate = b[dopAuxOutputRateAt];
    SetModeBits(b[dopModeAt]);
    SoundSpeed = LE::get32(b + dopSoundSpeedAt);
    DopClock = LE::get32(b + dopClockAt);
}

void TDopplerCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    // Receive start and end get the same value as the transmit frequency, and Load reads back none
    // of 47, 51 or 80.
    for (int at : {dopRxFStartAt, dopRxFEndAt, dopTxFStartAt, dopTxFEndAt})
        LE::put32(b + at, TxF);
    LE::put32(b + dopRxFiltLenAt, RxFiltLen);
    // Alpha 0.25 gives 2500. A value scaling past 65535, such as 7.0 giving 70000, is clamped to
    // 65535, and a negative one to 0, before the 16-bit write.
    LE::put16(b + dopRxFiltAlphaAt, uint16_t(std::clamp<int64_t>(CfgFields::Round(RxFiltAlpha * dopAlphaScale), 0, 0xFFFF)));
    LE::put16(b + dopRxTvgSlopeAt, RxTvgSlope);
    b[dopRssiOffsetAt] = RssiOffset;
    b[dopRxThresholdAt] = RxThreshold;
    LE::put16(b + dopRxDetectWidthAt, RxDetectWidth);
    LE::put32(b + dopTxPulseLenAt, TxPulseLen);
    b[dopTxDutyAt] = TxDuty;
    b[dopRxGainAt] = RxGain;
    for (int i = 0; i < Transducers; ++i) {
        // The cast keeps the int16 bit pattern, so an azimuth of -5 goes out as 0xFFFB.
        LE::put16(b + dopAzimuthAt + 2 * i, uint16_t(Azimuth[size_t(i)]));
        LE::put16(b + dopDeclnAt + 2 * i, uint16_t(Decln[size_t(i)]));
    }
    LE::put16(b + dopLockoutAt, Lockout);
    LE::put16(b + dopDetectorBandwidthAt, DetectorBandwidth);
    LE::put16(b + dopBottomDelayAt, BottomDelay);
    LE::put16(b + dopAcquisitionTimeAt, AcquisitionTime);
    LE::put16(b + dopPingIntervalAt, PingInterval);
    LE::put16(b + dopScanTimeAt, ScanTime);
    LE::put16(b + dopSampleTimeAt, SampleTime);
    b[dopAuxOutputRateAt] = AuxOutputRate;
    b[dopModeAt] = ModeBits();
    LE::put32(b + dopSoundSpeedAt, SoundSpeed);
    LE::put32(b + dopClockAt, DopClock);
}

uint8_t TDopplerCfg::ModeBits() const
{
    // GroundTrack and AutoRange set give 0x01 | 0x04 = 0x05.
    return uint8_t((GroundTrack ? dopGroundTrackBit : 0) | (WaterTrack ? dopWaterTrackBit : 0)
                   | (AutoRange ? dopAutoRangeBit : 0) | (AuxPortOP ? dopAuxPortBit : 0) | (AutoRun ? dopAutoRunBit : 0));
}

void TDopplerCfg::SetModeBits(uint8_t Bits)
{
    // Any set bit under a mask reads as true; 0x13 sets GroundTrack, WaterTrack and AutoRun.
    GroundTrack = Bits & dopGroundTrackBit;
    WaterTrack = Bits & dopWaterTrackBit;
    AutoRange = Bits & dopAutoRangeBit;
    AuxPortOP = Bits & dopAuxPortBit;
    AutoRun = Bits & dopAutoRunBit;
}
