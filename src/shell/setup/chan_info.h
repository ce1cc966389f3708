#pragma once

// The communication channels under "Comms": one record per sub-key, the status of each
// against the computer's ports and the other channels, and the kind of port it uses.

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// "ComDevice" codes.
enum TComDeviceType : uint8_t {
    cdNull, cdQelm, cdGPS, cdCompass, cdPipeTracker, cdAuxDevice, cdVehicle, cdQuorNavScopeHS4,
    cdQuorNavRuvelHS, cdBarometer, cdAttitudeSensor
};
constexpr int ComDeviceTypeCount = int(cdAttitudeSensor) + 1;

QString ComDeviceName(int Type);   // "Qelm", "GPS" ...; empty outside 0..10
bool ComDeviceHasPort(int Type);
bool IsKnownComDevice(int Type);   // 1..10: a channel the card group makes something of

enum TChanStatus : uint8_t { csUnknown, csOK, csAvailable, csNotAvailable, csConflict };
QString ChanStatusText(int Status);
// Cell colour as red, green, blue; false when the status keeps the grid's own colour.
bool ChanStatusColour(int Status, uint8_t& R, uint8_t& G, uint8_t& B);

enum TPortKind : uint8_t {
    pkNA, pkGeneric, pkUSB, pkMorvelA, pkMorvelB, pkMorvelC, pkMorvelD, pkMorvelMain, pkMorvelAux,
    pkMorvelE, pkMorvelHS, pkZruA, pkZruB, pkZruC, pkZruD, pkZruMain, pkZruAux
};
QString PortKindText(int Kind);
// The hub's and the surface unit's adapters whose latency the setup lowers.
bool IsLatencyPortKind(int Kind);

struct TChanInfo
{
    QString Key;            // "Comms\" + sub-key name
    uint8_t ComDevice = 0;
    int Port = 1;
    uint8_t Baud = 12;
    int BaudRate = 115200;
    bool Enabled = false;
    uint8_t Status = csUnknown;
    uint8_t PortKind = pkNA;
};

// A serial port device of this computer, as the port kinds need it.
struct TComDeviceInfo
{
    int ComNumber = 0;
    // "Communications Port" for a built-in UART, "Usb Serial Port" for an adapter of the hub's
    // kind, another text (containing "USB") for other USB adapters.
    QString Description;
    // For USB adapters: the adapter's serial text, its interface letter and "#", so the unit
    // code rule finds the code; empty otherwise.
    QString DevicePath;
};

extern const QString UsbSerialPortText;      // "Usb Serial Port"
extern const QString CommunicationsPortText; // "Communications Port"

// The unit code that follows Marker ("morvel", "zru") in a device path: its first three
// characters with the third replaced by the character just before the next "#" when that "#"
// is at the fourth place or later. Lower case; empty when the marker is absent.
QString UnitCode(const QString& DevicePath, const QString& Marker);

uint8_t PortKindOf(const TChanInfo& Chan, const std::vector<TComDeviceInfo>& Devices);

// Statuses and port kinds of every channel against the computer's COM ports.
void RefreshStatus(std::vector<TChanInfo>& Chans, const QList<int>& ComPorts,
                   const std::vector<TComDeviceInfo>& Devices);

// The hub's main ("02a") and HS ("03b") ports: 0 when none; the last listed wins.
int HubMainPort(const std::vector<TComDeviceInfo>& Devices);
int HubHsPort(const std::vector<TComDeviceInfo>& Devices);

// Whether an enabled channel with a port uses Port.
bool EnabledChannelOn(const std::vector<TChanInfo>& Chans, int Port);
