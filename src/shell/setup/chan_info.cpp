/*
 * Holds the names and rules behind the channel setup grid: device and status texts, status cell
 * colours, port-kind names, and the status and port-kind calculations. RefreshStatus walks every
 * channel, decides which channel owns each port, and sets each status. PortKindOf classifies the
 * device on a channel's port from its description and the unit code in its device path. The hub
 * helpers find the COM numbers of the hub's adapters by the same unit codes.
 */
#include "shell/setup/chan_info.h"

#include <initializer_list>

const QString UsbSerialPortText = QStringLiteral("Usb Serial Port");
const QString CommunicationsPortText = QStringLiteral("Communications Port");

QString ComDeviceName(int Type)
{
    static const char* const names[ComDeviceTypeCount] = {
        "Null", "Qelm", "GPS", "Compass", "PipeTracker", "Aux Device", "Vehicle", "QuorNavScopeHS4",
        "QuorNavRuvelHS", "Barometer", "Attitude Sensor",
    };
    // Codes outside the table give an empty name instead of indexing past it.
    return Type >= 0 && Type < ComDeviceTypeCount ? QString::fromLatin1(names[Type]) : QString();
}

bool ComDeviceHasPort(int Type)
{
    // QuorNavScopeHS4 is the one known device without a serial port; cdNull and unknown codes have
    // none either.
    return Type >= cdQelm && Type <= cdAttitudeSensor && Type != cdQuorNavScopeHS4;
}

bool IsKnownComDevice(int Type)
{
    return Type >= cdQelm && Type <= cdAttitudeSensor;
}

QString ChanStatusText(int Status)
{
    switch (Status) {
    case csOK: return QStringLiteral("OK");
    case csAvailable: return QStringLiteral("Available");
    case csNotAvailable: return QStringLiteral("Not Available");
    case csConflict: return QStringLiteral("Conflict");
    default: return QStringLiteral("Unknown");
    }
}

bool ChanStatusColour(int Status, uint8_t& R, uint8_t& G, uint8_t& B)
{
    switch (Status) {
    case csOK: R = 0; G = 255; B = 0; return true;
    case csNotAvailable: R = 255; G = 255; B = 0; return true;
    case csConflict: R = 255; G = 0; B = 0; return true;
    default: return false;
    }
}

QString PortKindText(int Kind)
{
    static const char* const names[] = {
        "N/A", "Generic", "USB", "MorvelA", "MorvelB", "MorvelC", "MorvelD", "MorvelMain", "MorvelAux",
        "MorvelE", "MorvelHS", "ZruA", "ZruB", "ZruC", "ZruD", "ZruMain", "ZruAux",
    };
    // The table follows TPortKind order, so Kind indexes it directly up to pkZruAux.
    return Kind >= 0 && Kind <= pkZruAux ? QString::fromLatin1(names[Kind]) : QString();
}

bool IsLatencyPortKind(int Kind)
{
    // Only MorvelMain and ZruA..ZruMain qualify; MorvelA-D, MorvelAux, MorvelE, MorvelHS and
    // ZruAux do not.
    return Kind == pkMorvelMain || (Kind >= pkZruA && Kind <= pkZruMain);
}

QString UnitCode(const QString& DevicePath, const QString& Marker)
{
    const qsizetype at = DevicePath.indexOf(Marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const QString rest = DevicePath.mid(at + Marker.size());
    // Example: after "morvel" the rest is "02Xa#...". The first three characters are "02X", and
    // '#' sits at index 4, so the third becomes rest[3] = 'a', giving "02a". A rest shorter than
    // three characters is left as it is.
    QString code = rest.left(3);
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 3 && code.size() == 3)
        code[2] = rest[hash - 1];
    return code.toLower();
}

namespace {

// The first device with that COM number is the one used.
const TComDeviceInfo* deviceOn(int port, const std::vector<TComDeviceInfo>& devices)
{
    for (const TComDeviceInfo& d : devices)
        if (d.ComNumber == port)
            return &d;
    return nullptr;
}

int indexOfCode(const QString& code, std::initializer_list<const char*> codes)
{
    int i = 0;
    for (const char* c : codes) {
        if (code == QLatin1String(c))
            return i;
        ++i;
    }
    return -1;
}

// The unit code of a hub adapter: after "morvel", else after "zru".
QString hubCode(const TComDeviceInfo& d)
{
    // Only adapters described as the hub kind carry a unit code.
    if (d.Description.compare(UsbSerialPortText, Qt::CaseInsensitive) != 0)
        return QString();
    const QString m = UnitCode(d.DevicePath, QStringLiteral("morvel"));
    return m.isEmpty() ? UnitCode(d.DevicePath, QStringLiteral("zru")) : m;
}

int hubPort(const std::vector<TComDeviceInfo>& devices, const char* code)
{
    int port = 0;
    // No break here, so the last matching adapter wins.
    for (const TComDeviceInfo& d : devices)
        if (hubCode(d) == QLatin1String(code))
            port = d.ComNumber;
    return port;
}

} // namespace

uint8_t PortKindOf(const TChanInfo& Chan, const std::vector<TComDeviceInfo>& Devices)
{
    const TComDeviceInfo* d = deviceOn(Chan.Port, Devices);
    // With no device on the port, the kind is N/A only when the status already says the port is
    // missing; otherwise it is generic.
    if (!d)
        return Chan.Status == csNotAvailable ? pkNA : pkGeneric;
    if (d->Description.compare(CommunicationsPortText, Qt::CaseInsensitive) == 0)
        return pkGeneric;
    // Any other description counts as USB when it mentions USB, else as generic.
    if (d->Description.compare(UsbSerialPortText, Qt::CaseInsensitive) != 0)
        return d->Description.contains(QLatin1String("USB"), Qt::CaseInsensitive) ? pkUSB : pkGeneric;
    const QString morvel = UnitCode(d->DevicePath, QStringLiteral("morvel"));
    if (!morvel.isEmpty()) {
        // The list position is the offset from pkMorvelA: "00a" gives MorvelA, "02a" (4) gives
        // MorvelMain and "03b" (7) gives MorvelHS. An unlisted code means a plain USB adapter.
        const int i = indexOfCode(morvel, {"00a", "00b", "01a", "01b", "02a", "02b", "03a", "03b"});
        return i < 0 ? uint8_t(pkUSB) : uint8_t(pkMorvelA + i);
    }
    const QString zru = UnitCode(d->DevicePath, QStringLiteral("zru"));
    // With no morvel code, the zru codes follow the same way from pkZruA, with "02a" giving
    // ZruMain. An adapter with neither code is plain USB.
    const int i = indexOfCode(zru, {"00a", "00b", "01a", "01b", "02a", "02b"});
    return i < 0 ? uint8_t(pkUSB) : uint8_t(pkZruA + i);
}

void RefreshStatus(std::vector<TChanInfo>& Chans, const QList<int>& ComPorts,
                   const std::vector<TComDeviceInfo>& Devices)
{
    const int n = int(Chans.size());
    for (int i = 0; i < n; ++i) {
        TChanInfo& c = Chans[size_t(i)];
        // A portless device never conflicts and is always OK.
        if (!ComDeviceHasPort(c.ComDevice)) {
            c.Status = csOK;
        } else {
            // The channel that owns the port: the first enabled one, else the last listed.
            int owner = -1;
            for (int j = 0; j < n && owner < 0; ++j) {
                const TChanInfo& o = Chans[size_t(j)];
                if (ComDeviceHasPort(o.ComDevice) && o.Port == c.Port && o.Enabled)
                    owner = j;
            }
            if (owner < 0) {
                for (int j = n - 1; j >= 0; --j) {
                    const TChanInfo& o = Chans[size_t(j)];
                    if (ComDeviceHasPort(o.ComDevice) && o.Port == c.Port) {
                        owner = j;
                        break;
                    }
                }
            }
            // A disabled channel only reports whether its port exists on this computer.
            c.Status = ComPorts.contains(c.Port) ? csAvailable : csNotAvailable;
            if (c.Enabled) {
                // The owner is never -1 here, because c itself matches. Example: channels 0 and 2
                // are both enabled on COM3, so the owner is 0; channel 2 becomes Conflict and
                // channel 0 becomes OK when COM3 exists.
                if (owner != i && Chans[size_t(owner)].Enabled)
                    c.Status = csConflict;
                else if (c.Status != csNotAvailable)
                    c.Status = csOK;
            }
        }
        // The port kind is set for every channel, portless ones included.
        c.PortKind = PortKindOf(c, Devices);
    }
}

int HubMainPort(const std::vector<TComDeviceInfo>& Devices)
{
    return hubPort(Devices, "02a");
}

int HubHsPort(const std::vector<TComDeviceInfo>& Devices)
{
    return hubPort(Devices, "03b");
}

// Portless channels are ignored even when their Port field equals Port.
bool EnabledChannelOn(const std::vector<TChanInfo>& Chans, int Port)
{
    for (const TChanInfo& c : Chans)
        if (c.Enabled && ComDeviceHasPort(c.ComDevice) && c.Port == Port)
            return true;
    return false;
}
