#pragma once

// The stored settings of aux serial channels 1..4 ("Channels\Channel <n>"), and the port
// number text the Port Setup dialog shows.

#include <QString>

#include <cstdint>

class TRegistryCtrl;

namespace Pellix {

constexpr int AuxChannelCount = 4;

// Bytes and integers as stored.
struct TAuxChannelSettings {
    bool Enabled = false;   // opened at load
    int Port = 1;           // COM port number; the channel's own number by default
    uint8_t Baud = 6;           // baud rate index (6: 9600)
    int DataBits = 8;
    uint8_t Parity = 0;         // none
    uint8_t StopBits = 0;       // one
    uint8_t RtsFlow = 1;        // enabled
    uint8_t DtrFlow = 1;        // enabled
    bool CtsFlow = false;
    bool DsrFlow = false;
    uint8_t EventChar = 10;     // end of a received line
};

bool ValidAuxChannel(int Channel);
QString AuxChannelKey(int Channel);                       // "Channels\Channel <n>"
TAuxChannelSettings AuxChannelDefaults(int Channel);
// Missing values take the defaults; an invalid channel reads its defaults and writes nothing.
TAuxChannelSettings LoadAuxChannel(TRegistryCtrl& Reg, int Channel);
bool SaveAuxChannel(TRegistryCtrl& Reg, int Channel, const TAuxChannelSettings& S);

// The whole port number of a port's settings text "COM<n>:<baud>,..." ("12" for COM12); empty
// when the text names no port.
QString AuxPortFieldText(const QString& SettingsText);

} // namespace Pellix
