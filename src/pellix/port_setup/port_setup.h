#pragma once

// The Port Setup dialog's logic: the card group's three serial keys (the sonar link, the GPS
// and the navigation input) edited and written on OK only, and the aux output port (channel 1),
// which acts at once. OK and Cancel alike stay blocked while GPS and navigation are both
// enabled on one port.

#include <QString>

#include <cstdint>

class TRegistryCtrl;

namespace Pellix {

class TChannelManager;
class TPortSetupView;

// The keys, relative to the store's root, and what each tells the card group it carries.
extern const QString SonarPortKey;   // "Comms\Qelm_1"
extern const QString GpsPortKey;     // "Comms\GPS_1"
extern const QString NavPortKey;     // "Comms\Nav_1"
constexpr uint8_t SonarComDevice = 1, GpsComDevice = 2, NavComDevice = 5;
constexpr int MinPortNumber = 1, MaxPortNumber = 99;   // what the port fields take
constexpr uint8_t LastBaudIndex = 12;                  // 115200

struct TPortSetupValues {
    // "Comms\Qelm_1"
    int SonarPort = 1;
    uint8_t SonarBaud = 12;         // 115200
    bool SonarUseEventChar = false; // not shown: kept as stored
    bool SonarEnabled = true;       // not shown
    bool SonarV3Mode = false;       // not shown
    int SonarRxSleepTime = 1;       // not shown
    // "Comms\GPS_1"
    bool GpsEnabled = false;
    uint8_t GpsBaud = 6;            // 9600
    int GpsPort = 2;
    // "Comms\Nav_1"
    bool NavEnabled = false;
    uint8_t NavBaud = 6;
    int NavPort = 2;

    bool operator==(const TPortSetupValues&) const = default;
};

// Missing values and values outside the fields' ranges read as the defaults.
TPortSetupValues LoadPortSetup(TRegistryCtrl& Store);
// Every value, with each key's "ComDevice".
bool SavePortSetup(TRegistryCtrl& Store, const TPortSetupValues& Values);
// GPS and navigation enabled on the same port.
bool PortsConflict(const TPortSetupValues& Values);

extern const QString ConflictMessage;   // "Conflicting COM Ports!"

class TPortSetup
{
public:
    // Either may be absent: without a store OK stays disabled, without channels the aux group.
    TPortSetup(TPortSetupView& View, TChannelManager* Channels, TRegistryCtrl* Store);

    void Show();                  // the dialog shows: controls loaded, OK enabled with a store
    // OK or Cancel: false while the ports conflict (the error is shown, the dialog stays).
    bool CloseQuery();
    void Accept();                // OK: the keys written

    // The aux output port.
    void AuxEnabledClicked(bool Checked);
    void AuxSetupClicked();
    void AuxTypeChanged(int Index);
    QString AuxPortText() const;

    const TPortSetupValues& Values() const { return values; }

private:
    TPortSetupView& view;
    TChannelManager* channels;
    TRegistryCtrl* store;
    TPortSetupValues values;
};

} // namespace Pellix
