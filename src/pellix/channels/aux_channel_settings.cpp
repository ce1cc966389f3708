/*
 * Reads and writes one aux channel's serial settings as values under its own registry key, and
 * takes the port number out of a port's settings text.
 */
#include "pellix/channels/aux_channel_settings.h"

#include "core/registry_ctrl.h"

namespace Pellix {

bool ValidAuxChannel(int Channel)
{
    // Channels are numbered from 1 to AuxChannelCount, not from 0.
    return Channel >= 1 && Channel <= AuxChannelCount;
}

QString AuxChannelKey(int Channel)
{
    // Channel 3 gives the key Channels\Channel 3.
    return QStringLiteral("Channels\\Channel %1").arg(Channel);
}

TAuxChannelSettings AuxChannelDefaults(int Channel)
{
    TAuxChannelSettings s;
    // The default COM port is the channel's own number, so channel 2 uses COM2 unless a different
    // port is stored.
    s.Port = Channel;
    return s;
}

TAuxChannelSettings LoadAuxChannel(TRegistryCtrl& Reg, int Channel)
{
    TAuxChannelSettings s = AuxChannelDefaults(Channel);
    // An invalid channel gets its defaults back without any read; Port still holds the invalid
    // number, for example 0 for channel 0.
    if (!ValidAuxChannel(Channel))
        return s;
    const QString key = AuxChannelKey(Channel);
    s.Enabled = Reg.ReadBool(key, QStringLiteral("Enabled"), s.Enabled);
    s.Port = Reg.ReadInteger(key, QStringLiteral("Port"), s.Port);
    s.Baud = Reg.ReadByte(key, QStringLiteral("Baud"), s.Baud);
    s.DataBits = Reg.ReadInteger(key, QStringLiteral("DataBits"), s.DataBits);
    s.Parity = Reg.ReadByte(key, QStringLiteral("Parity"), s.Parity);
    s.StopBits = Reg.ReadByte(key, QStringLiteral("StopBits"), s.StopBits);
    s.RtsFlow = Reg.ReadByte(key, QStringLiteral("RtsFlow"), s.RtsFlow);
    s.DtrFlow = Reg.ReadByte(key, QStringLiteral("DtrFlow"), s.DtrFlow);
    s.CtsFlow = Reg.ReadBool(key, QStringLiteral("CtsFlow"), s.CtsFlow);
    s.DsrFlow = Reg.ReadBool(key, QStringLiteral("DsrFlow"), s.DsrFlow);
    s.EventChar = Reg.ReadByte(key, QStringLiteral("EventChar"), s.EventChar);
    return s;
}

bool SaveAuxChannel(TRegistryCtrl& Reg, int Channel, const TAuxChannelSettings& S)
{
    if (!ValidAuxChannel(Channel))
        return false;
    const QString key = AuxChannelKey(Channel);
    // Every write runs even after one fails, because &= does not short-circuit; the result is true
    // only when all of them succeeded.
    bool ok = Reg.WriteBool(key, QStringLiteral("Enabled"), S.Enabled);
    ok &= Reg.WriteInteger(key, QStringLiteral("Port"), S.Port);
    ok &= Reg.WriteByte(key, QStringLiteral("Baud"), S.Baud);
    ok &= Reg.WriteInteger(key, QStringLiteral("DataBits"), S.DataBits);
    ok &= Reg.WriteByte(key, QStringLiteral("Parity"), S.Parity);
    ok &= Reg.WriteByte(key, QStringLiteral("StopBits"), S.StopBits);
    ok &= Reg.WriteByte(key, QStringLiteral("RtsFlow"), S.RtsFlow);
    ok &= Reg.WriteByte(key, QStringLiteral("DtrFlow"), S.DtrFlow);
    ok &= Reg.WriteBool(key, QStringLiteral("CtsFlow"), S.CtsFlow);
    ok &= Reg.WriteBool(key, QStringLiteral("DsrFlow"), S.DsrFlow);
    ok &= Reg.WriteByte(key, QStringLiteral("EventChar"), S.EventChar);
    return ok;
}

QString AuxPortFieldText(const QString& SettingsText)
{
    // The prefix matches in any letter case; text that does not start with it gives a null string.
    if (!SettingsText.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return QString();
    qsizetype end = 3;
    // Digits are taken from index 3 up to the first non-digit: "COM12:9600,..." gives "12", and
    // "COM:..." gives an empty string.
    while (end < SettingsText.size() && SettingsText[end].isDigit())
        ++end;
    return SettingsText.mid(3, end - 3);
}

} // namespace Pellix
