/*
 * Loads, checks and saves the serial-port settings of three store keys, and drives the aux output
 * channel. TPortSetup holds the edited values: Show loads them and fills the view, CloseQuery
 * reads the controls back and refuses while the GPS and navigation ports conflict, and Accept
 * reads them again and writes them to the store. The aux handlers act on channel 1 right away and
 * touch no store value.
 */
#include "pellix/port_setup/port_setup.h"

#include "core/registry_ctrl.h"
#include "pellix/channels/aux_channel_settings.h"
#include "pellix/channels/channel_manager.h"
#include "pellix/port_setup/port_setup_view.h"

namespace Pellix {

const QString SonarPortKey = QStringLiteral("Comms\\Qelm_1");
const QString GpsPortKey = QStringLiteral("Comms\\GPS_1");
const QString NavPortKey = QStringLiteral("Comms\\Nav_1");
const QString ConflictMessage = QStringLiteral("Conflicting COM Ports!");

namespace {

// The aux output is always channel 1 of the channel manager.
constexpr int AuxOutputChannel = 1;

int readPort(TRegistryCtrl& R, const QString& Key, int Default)
{
    const int v = R.ReadInteger(Key, QStringLiteral("Port"), Default);
    // A stored port such as 0 or 100 falls back to the default.
    return v >= MinPortNumber && v <= MaxPortNumber ? v : Default;
}

uint8_t readBaud(TRegistryCtrl& R, const QString& Key, uint8_t Default)
{
    const uint8_t v = R.ReadByte(Key, QStringLiteral("Baud"), Default);
    // Baud indexes above 12 fall back to the default.
    return v <= LastBaudIndex ? v : Default;
}

} // namespace

TPortSetupValues LoadPortSetup(TRegistryCtrl& Store)
{
    // Each read uses the struct's default value as its fallback, so a missing key gives the
    // defaults.
    TPortSetupValues v;
    v.SonarPort = readPort(Store, SonarPortKey, v.SonarPort);
    v.SonarBaud = readBaud(Store, SonarPortKey, v.SonarBaud);
    v.SonarUseEventChar = Store.ReadBool(SonarPortKey, QStringLiteral("ComUseEventChar"), v.SonarUseEventChar);
    v.SonarEnabled = Store.ReadBool(SonarPortKey, QStringLiteral("Enabled"), v.SonarEnabled);
    v.SonarV3Mode = Store.ReadBool(SonarPortKey, QStringLiteral("ComV3Mode"), v.SonarV3Mode);
    v.SonarRxSleepTime = Store.ReadInteger(SonarPortKey, QStringLiteral("ComRxSleepTime"), v.SonarRxSleepTime);

    v.GpsEnabled = Store.ReadBool(GpsPortKey, QStringLiteral("Enabled"), v.GpsEnabled);
    v.GpsBaud = readBaud(Store, GpsPortKey, v.GpsBaud);
    v.GpsPort = readPort(Store, GpsPortKey, v.GpsPort);

    v.NavEnabled = Store.ReadBool(NavPortKey, QStringLiteral("Enabled"), v.NavEnabled);
    v.NavBaud = readBaud(Store, NavPortKey, v.NavBaud);
    v.NavPort = readPort(Store, NavPortKey, v.NavPort);
    return v;
}

bool SavePortSetup(TRegistryCtrl& Store, const TPortSetupValues& V)
{
    // With &=, every write is tried even after one fails; the result is false if any write failed.
    bool ok = Store.WriteInteger(SonarPortKey, QStringLiteral("Port"), V.SonarPort);
    ok &= Store.WriteByte(SonarPortKey, QStringLiteral("Baud"), V.SonarBaud);
    ok &= Store.WriteBool(SonarPortKey, QStringLiteral("ComUseEventChar"), V.SonarUseEventChar);
    ok &= Store.WriteBool(SonarPortKey, QStringLiteral("Enabled"), V.SonarEnabled);
    ok &= Store.WriteBool(SonarPortKey, QStringLiteral("ComV3Mode"), V.SonarV3Mode);
    ok &= Store.WriteInteger(SonarPortKey, QStringLiteral("ComRxSleepTime"), V.SonarRxSleepTime);
    // ComDevice always comes from the constants, never from the values.
    ok &= Store.WriteByte(SonarPortKey, QStringLiteral("ComDevice"), SonarComDevice);

    ok &= Store.WriteBool(GpsPortKey, QStringLiteral("Enabled"), V.GpsEnabled);
    ok &= Store.WriteByte(GpsPortKey, QStringLiteral("Baud"), V.GpsBaud);
    ok &= Store.WriteInteger(GpsPortKey, QStringLiteral("Port"), V.GpsPort);
    ok &= Store.WriteByte(GpsPortKey, QStringLiteral("ComDevice"), GpsComDevice);

    ok &= Store.WriteBool(NavPortKey, QStringLiteral("Enabled"), V.NavEnabled);
    ok &= Store.WriteByte(NavPortKey, QStringLiteral("Baud"), V.NavBaud);
    ok &= Store.WriteInteger(NavPortKey, QStringLiteral("Port"), V.NavPort);
    ok &= Store.WriteByte(NavPortKey, QStringLiteral("ComDevice"), NavComDevice);
    return ok;
}

bool PortsConflict(const TPortSetupValues& V)
{
    // The sonar port is not compared; for example, GPS and navigation both enabled on port 2
    // conflict.
    return V.GpsEnabled && V.NavEnabled && V.GpsPort == V.NavPort;
}

TPortSetup::TPortSetup(TPortSetupView& View, TChannelManager* Channels, TRegistryCtrl* Store)
    : view(View), channels(Channels), store(Store)
{
}

void TPortSetup::Show()
{
    // Without a store, OK stays disabled and the values keep what they last held, at first the
    // defaults.
    view.SetOkEnabled(store != nullptr);
    if (store)
        values = LoadPortSetup(*store);
    view.ShowPorts(values);
    if (channels)
        view.ShowAux(true, channels->IsOpen(AuxOutputChannel), AuxPortText(), channels->AuxType());
    else
        view.ShowAux(false, false, QString(), 0);
}

bool TPortSetup::CloseQuery()
{
    // The controls are read back before the check, so the conflict test sees the unsaved edits.
    view.ReadPorts(values);
    if (!PortsConflict(values))
        return true;
    view.ShowError(ConflictMessage);
    return false;
}

void TPortSetup::Accept()
{
    // The controls are read again here, so the saved values are exactly what the dialog shows.
    view.ReadPorts(values);
    if (store)
        SavePortSetup(*store, values);
}

void TPortSetup::AuxEnabledClicked(bool Checked)
{
    if (channels)
        channels->SetChannelEnabled(AuxOutputChannel, Checked);
}

void TPortSetup::AuxSetupClicked()
{
    if (!channels)
        return;
    channels->ChannelSetupDialog(AuxOutputChannel);
    // The channel's own dialog may change its port, so the text is read again afterwards and focus
    // returns to the aux group.
    view.ShowAuxPort(AuxPortText());
    view.FocusAux();
}

void TPortSetup::AuxTypeChanged(int Index)
{
    if (channels)
        channels->SetAuxType(Index);
}

QString TPortSetup::AuxPortText() const
{
    // Without channels this is an empty string.
    return channels ? AuxPortFieldText(channels->ChannelSettingsText(AuxOutputChannel)) : QString();
}

} // namespace Pellix
