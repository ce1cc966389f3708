/*
 * Reads and writes the HalvexMDT fields at fixed offsets 47 to 64 of the user configuration. The
 * three delays and the sensor enables are 16-bit little-endian words, and the two detonate choices
 * are 0/1 bytes. The time helpers let the delays be edited as a time of day: seconds and minutes
 * map directly to a QTime. The reverse conversions scale the fraction of a day that the QTime
 * represents, round the result and clamp it to a uint16.
 */
#include "links/dialogs/halvex_mdt_cfg.h"

#include "core/byte_order.h"
#include "links/dialogs/cfg_fields.h"

#include <algorithm>

namespace {

// The delays take two bytes each (47, 49, 51), the thresholds and detects three bytes each (54 to
// 56, 57 to 59), and the enables bytes 60 and 61.
constexpr int HalvexArmingAt = 47, HalvexShutdownAt = 49, HalvexDetonationAt = 51, HalvexGainAt = 53;
constexpr int HalvexThresholdsAt = 54, HalvexDetectsAt = 57, HalvexEnablesAt = 60, HalvexLedAt = 62;
constexpr int HalvexFloodDetonateAt = 63, HalvexLightDetonateAt = 64;
constexpr int HalvexSecondsPerDay = 86400, HalvexMinutesPerDay = 1440;

// Out-of-range values are clamped before narrowing, so a negative value stores 0 and anything
// above 65,535 stores 0xFFFF instead of wrapping.
uint16_t halvexToWord(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF));
}

} // namespace

void THalvexMdtCfg::Load(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    ArmingDelay = LE::get16(b + HalvexArmingAt);
    ShutdownDelay = LE::get16(b + HalvexShutdownAt);
    DetonationDelay = LE::get16(b + HalvexDetonationAt);
    AccelGain = b[HalvexGainAt];
    VibrationThreshold = b[HalvexThresholdsAt];
    FloodThreshold = b[HalvexThresholdsAt + 1];
    LightThreshold = b[HalvexThresholdsAt + 2];
    VibrationDetect = b[HalvexDetectsAt];
    FloodDetect = b[HalvexDetectsAt + 1];
    LightDetect = b[HalvexDetectsAt + 2];
    SensorEnables = LE::get16(b + HalvexEnablesAt);
    LedBrightness = b[HalvexLedAt];
    FloodDetonate = b[HalvexFloodDetonateAt] != 0;
    LightDetonate = b[HalvexLightDetonateAt] != 0;
}

void THalvexMdtCfg::Store(TUserCfg& Cfg) const
{
    uint8_t* b = Cfg.Bytes.data();
    LE::put16(b + HalvexArmingAt, ArmingDelay);
    LE::put16(b + HalvexShutdownAt, ShutdownDelay);
    LE::put16(b + HalvexDetonationAt, DetonationDelay);
    b[HalvexGainAt] = AccelGain;
    b[HalvexThresholdsAt] = VibrationThreshold;
    b[HalvexThresholdsAt + 1] = FloodThreshold;
    b[HalvexThresholdsAt + 2] = LightThreshold;
    b[HalvexDetectsAt] = VibrationDetect;
    b[HalvexDetectsAt + 1] = FloodDetect;
    b[HalvexDetectsAt + 2] = LightDetect;
    LE::put16(b + HalvexEnablesAt, SensorEnables);
    b[HalvexLedAt] = LedBrightness;
    b[HalvexFloodDetonateAt] = FloodDetonate ? 1 : 0;
    b[HalvexLightDetonateAt] = LightDetonate ? 1 : 0;
}

QTime THalvexMdtCfg::SecondsToTime(uint16_t Seconds)
{
    // A uint16 never reaches 86,400 seconds, so the time cannot wrap past midnight. The largest
    // value, 65,535, shows 18:12:15.
    return QTime(0, 0).addSecs(Seconds);
}

QTime THalvexMdtCfg::MinutesToTime(uint16_t Minutes)
{
    // Minutes are capped at 1,439, so a stored 1,440 or more shows 23:59 rather than wrapping to
    // 00:00. A stored 90 shows 01:30.
    return QTime(0, 0).addSecs(60 * std::min<int>(Minutes, HalvexMinutesPerDay - 1));
}

uint16_t THalvexMdtCfg::TimeToSeconds(const QTime& Time)
{
    // For 01:00:30, the fraction is 3,630,000 / 86,400,000, which scales back to 3,630 seconds. A
    // time of 23:59:59 gives 86,399, which clamps to 65,535.
    const double day = Time.msecsSinceStartOfDay() / (1000.0 * HalvexSecondsPerDay);
    return halvexToWord(CfgFields::Round(day * HalvexSecondsPerDay));
}

uint16_t THalvexMdtCfg::TimeToMinutes(const QTime& Time)
{
    const double day = Time.msecsSinceStartOfDay() / (1000.0 * HalvexSecondsPerDay);
    // The same fraction is scaled by 1,440. For 01:30:40 this gives about 90.67 minutes before
    // rounding. Even 23:59:59 gives under 1,440, so the clamp does not come into play here.
    return halvexToWord(CfgFields::Round(day * HalvexMinutesPerDay));
}
