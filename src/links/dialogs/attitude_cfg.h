#pragma once

// The attitude heads' fields of the board-user block, without widgets: the attitude head of
// board type 5 (update rate, pass-through, broadcast) and the mini attitude sensor (generic
// subtype 23: output settings, the calibration of its twelve sensor channels and the compass
// limits).

#include "core/head_records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct TAttitudeCfg {
    uint16_t UpdateRate = 0;   // ms
    bool PassThrough = false;
    bool AllowBroadcast = false;

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;
};

struct TAttSensCfg {
    static constexpr int LoadLength = 178;   // what a loaded file's length word becomes
    static constexpr int Channels = 12;

    bool V4Mode = false;
    bool ForceDefaults = false;
    bool AutoRun = false;
    bool Inverted = false;
    uint8_t OpFormat = 0;        // index into OpFormats(); other values are kept as stored
    uint32_t SerialNumber = 0;
    uint16_t IntervalTime = 0;   // ms
    std::array<int16_t, Channels> Min{};   // the offset of a rate sensor
    std::array<int16_t, Channels> Max{};
    std::array<float, Channels> Scale{};
    std::array<uint8_t, Channels> TCorr{};
    int16_t CompassXmin = 0, CompassYmin = 0, CompassXmax = 0, CompassYmax = 0;

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    static QStringList OpFormats();   // "Debug" ... "CalcCSV"

    // The sensor groups the calibration grid shows one at a time.
    struct TGroup {
        QString Name;
        int First;                   // first channel
        QStringList Columns;         // one heading per channel
        QStringList Rows;            // Min, Max, Scale, T_Corr headings
        bool Compass;                // the compass limits belong to it
    };
    static const std::array<TGroup, 5>& Groups();
    static QString FormatScale(float Scale);   // "%1.7f"
};
