#pragma once

// The HalvexMDT block (head type 15, subtype 20): three delays, the vibration gain, sensor
// thresholds and detects, the sensor enables and the detonation choices, bytes 47-64.

#include "core/head_records.h"

#include <QTime>

#include <cstdint>

struct THalvexMdtCfg {
    static constexpr int First = 47, Last = 64;
    static constexpr uint16_t LoadLength = 208;
    static constexpr int GainCount = 4;     // "1.5g", "2g", "4g", "6g"
    static constexpr int EnableCount = 7;   // bit 0 RemDet .. bit 6 Flood

    uint16_t ArmingDelay = 0;       // seconds
    uint16_t ShutdownDelay = 0;     // minutes
    uint16_t DetonationDelay = 0;   // minutes
    uint8_t AccelGain = 0;          // index into the gains
    uint8_t VibrationThreshold = 0, FloodThreshold = 0, LightThreshold = 0;
    uint8_t VibrationDetect = 0, FloodDetect = 0, LightDetect = 0;
    uint16_t SensorEnables = 0;
    uint8_t LedBrightness = 0;
    bool FloodDetonate = false;
    bool LightDetonate = false;

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    // The arming delay is a uint16 of seconds: its edit stops at 65,535 s.
    static QTime ArmingDelayMax() { return QTime(18, 12, 15); }
    // The delays are shown as a time of day: seconds / 86400 and minutes / 1440 of a day.
    // A time is stored as round(time x 86400) or round(time x 1440), never past 65,535.
    static QTime SecondsToTime(uint16_t Seconds);
    static QTime MinutesToTime(uint16_t Minutes);   // beyond a day: 23:59
    static uint16_t TimeToSeconds(const QTime& Time);
    static uint16_t TimeToMinutes(const QTime& Time);
};
