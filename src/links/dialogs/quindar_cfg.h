#pragma once

// The user configuration of the digital positioning transceiver (head type 15, subtype 12):
// one receive and transmit channel in the digital channel layout, bytes 47-88. The phase bytes
// (68-69) are carried through as loaded and the voltage byte (89) is not written.

#include "core/head_records.h"
#include "links/dialogs/channel_record.h"

struct TQuindarCfg {
    static constexpr int ChannelAt = 47, ChannelCount = 42;
    static constexpr int LoadLength = 90;

    TChannelRecord Channel;   // its sample rate is the one last generated from the filter

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;
};
