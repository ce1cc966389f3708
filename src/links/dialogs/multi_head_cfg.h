#pragma once

// The device part of a multi-head unit's user configuration (head type 15, subtypes 4, 11, 14
// and 24), without widgets. The unit answers for up to eight sub-heads; subtype 24 adds the
// aux comms rate and the main comms mode. Store writes only these fields' bytes.

#include "core/head_records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct TMultiHeadCfg {
    static constexpr int Entries = 8;
    static constexpr uint8_t CommsSubtype = 24;       // the subtype with the comms mode fields
    static constexpr uint8_t NoCommsMode = 255;       // a stored mode outside the list
    static constexpr int MinAuxRate = 10, MaxAuxRate = 10000;

    struct TEntry {
        uint8_t Class = 0;   // index into ClassNames()
        uint8_t Node = 0;
        bool Enabled = false;
    };

    uint8_t Subtype = 0;   // byte 46, read only
    std::array<TEntry, Entries> Heads{};
    bool ShowInfo = false;
    uint16_t AuxRate = 0;      // ms, subtype 24
    uint8_t CommsMode = 0;     // index into CommsModeNames(), subtype 24

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    bool HasCommsMode() const { return Subtype == CommsSubtype; }
    // The stored mode as the list shows it: its index, or NoCommsMode when outside the list.
    uint8_t CommsModeIndex() const { return CommsMode < CommsModeNames().size() ? CommsMode : NoCommsMode; }

    static const QStringList& ClassNames();       // "Null", "Sonar", "Doppler", "Transponder", "Echosounder"
    static const QStringList& CommsModeNames();   // "RS232", "RS485", "ARCNET"
    // The position of Text among the class names, 0 ("Null") when it is none of them.
    static uint8_t ClassIndex(const QString& Text);
    // The class name at Index, empty when there is none.
    static QString ClassText(int Index);

    static constexpr int EntryAt(int I) { return 47 + 3 * I; }
    static constexpr int CommsModeAt = 74;
};
