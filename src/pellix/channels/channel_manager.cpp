/*
 * Owns one serial port per aux channel and ties each port to its stored settings, its open state
 * and the window's callbacks. LoadChannel turns the stored bytes into port values through
 * storedIndex and then opens the port; SaveChannel reads the port's settings back out. Received
 * lines go from each port's OnRxMsg through rxMsg, which strips the framing and hands them to
 * OnRx. SendAsync checks the size against the queue's bound and counts refused texts in the
 * channel's Dropped.
 */
#include "pellix/channels/channel_manager.h"

#include "core/registry_ctrl.h"
#include "links/dc_com_port.h"
#include "pellix/channels/aux_channel_lines.h"
#include "pellix/channels/channels_log.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace Pellix {

namespace {

// Stored indexes outside their lists take the channel default (brUser is left out: no user
// rate is stored, so it would open at rate 0).
template <class E>
E storedIndex(uint8_t Value, E Last, E Default)
{
    // Example: a stored Parity past prSpace's index comes back as prNone; any value up to that
    // index is cast straight to the enum.
    return Value <= uint8_t(Last) ? E(Value) : Default;
}

} // namespace

TChannelManager::TChannelManager(TRegistryCtrl* Store, QObject* Parent) : QObject(Parent), store(Store)
{
    // Each port gets its channel number as Tag, and its receive callback captures n, so rxMsg
    // knows which channel a line came from.
    for (int n = 1; n <= AuxChannelCount; ++n) {
        auto* port = new TDcComPort(this);
        port->Tag = n;
        port->SetEvents(evRxFlag | evError | evRx80Full);
        // A failed write on an aux line must not throw into the window's handlers.
        port->RaiseErrors = false;
        port->OnRxMsg = [this, n](QObject*, const QByteArray& Line) { rxMsg(n, Line); };
        channels[size_t(n - 1)].Port = port;
    }
}

TChannelManager::~TChannelManager()
{
    for (int n = 1; n <= AuxChannelCount; ++n) {
        CloseChannel(n);
        TChannel& c = channels[size_t(n - 1)];
        // CloseChannel has already saved and closed the port. The callback is cleared before the
        // delete so the port no longer holds a call into this manager.
        c.Port->OnRxMsg = nullptr;
        delete c.Port;
        c.Port = nullptr;
    }
}

TRegistryCtrl* TChannelManager::RegCtrl() const
{
    return store;
}

void TChannelManager::SetRegCtrl(TRegistryCtrl* Store)
{
    store = Store;
}

void TChannelManager::SetAuxType(int Value)
{
    auxType = Value >= atSonarAux && Value <= atAuxCursor ? uint8_t(Value) : uint8_t(atSonarAux);
}

TChannelManager::TChannel* TChannelManager::channel(int Channel) const
{
    if (!ValidChannel(Channel))
        return nullptr;
    // const_cast lets const queries share this lookup. A channel whose port is gone, as after
    // destruction, counts as absent.
    auto* c = const_cast<TChannel*>(&channels[size_t(Channel - 1)]);
    return c->Port ? c : nullptr;
}

TDcComPort* TChannelManager::Port(int Channel) const
{
    const TChannel* c = channel(Channel);
    return c ? c->Port : nullptr;
}

bool TChannelManager::Enabled(int Channel) const
{
    const TChannel* c = channel(Channel);
    return c && c->Enabled;
}

bool TChannelManager::IsOpen(int Channel) const
{
    const TChannel* c = channel(Channel);
    return c && c->Port->Active();
}

void TChannelManager::SetChannelEnabled(int Channel, bool Value)
{
    TChannel* c = channel(Channel);
    if (!c)
        return;
    bool failed = false;
    // Nothing opens or closes when the port is already in the requested state; failed then stays
    // false and Dropped keeps its count.
    if (Value != c->Port->Active()) {
        c->Dropped = 0;
        if (Value)
            c->Port->Open();
        else
            c->Port->Close();
        // A port waiting for its device is active but did not open.
        failed = Value != c->Port->Connected();
    }
    // Enabled follows the port's state after the attempt, not the request, so an open that left
    // the port inactive leaves the channel disabled.
    c->Enabled = c->Port->Active();
    if (failed)
        qCDebug(lcPellixChannels, "Aux channel %d: COM%u did not %s", Channel, c->Port->Port(), Value ? "open" : "close");
    if (OnStateChange)
        OnStateChange(this, Channel, failed, IsOpen(Channel));
}

void TChannelManager::CloseChannel(int Channel)
{
    TChannel* c = channel(Channel);
    if (!c)
        return;
    // Saved before closing, so the stored "Enabled" still records the channel as open.
    SaveChannel(Channel);
    if (c->Port->Active()) {
        qCDebug(lcPellixChannels, "Aux channel %d: closed with %u bytes unsent", Channel, c->Port->OutQueCount());
        c->Port->Close();
    }
    c->Dropped = 0;
}

qsizetype TChannelManager::OutputBound(const TDcComPort& Port)
{
    return qsizetype(std::max(Port.WriteBufSize(), TDcComPort::MinOutQueue));
}

int TChannelManager::Write(int Channel, const QString& Text)
{
    TChannel* c = channel(Channel);
    if (!c || !c->Port->Connected())
        return 0;
    // Sent as Latin-1 bytes; the byte count is what gets checked against the bound.
    const QByteArray bytes = Text.toLatin1();
    if (bytes.size() > OutputBound(*c->Port))
        return 0;   // could never fit the queue: refused whole, as a full queue does
    return c->Port->WriteStr(bytes);
}

bool TChannelManager::SendAsync(int Channel, const QString& Text)
{
    TChannel* c = channel(Channel);
    if (!c || !c->Port->Connected())
        return false;   // nothing is sent on a closed channel
    // An empty text counts as sent without reaching the port.
    if (Text.isEmpty())
        return true;
    const qsizetype size = Text.size();
    if (size > OutputBound(*c->Port)) {
        qCWarning(lcPellixChannels, "Aux channel %d (COM%u): a text of %lld bytes is longer than the output queue; dropped",
                  Channel, c->Port->Port(), qlonglong(size));
        return false;
    }
    // Only a count equal to the whole text is a success; a partial or zero count is a refusal.
    if (Write(Channel, Text) == size) {
        // Example: three refused texts log one "queue full" line. The next accepted text logs "3
        // texts dropped" and resets the count.
        if (c->Dropped > 0) {
            qCWarning(lcPellixChannels, "Aux channel %d (COM%u): sending again, %lld texts dropped", Channel,
                      c->Port->Port(), qlonglong(c->Dropped));
            c->Dropped = 0;
        }
        return true;
    }
    // One line per stall: a device that stopped reading would otherwise log every ping.
    if (c->Dropped++ == 0)
        qCWarning(lcPellixChannels, "Aux channel %d (COM%u): output queue full (%u bytes waiting); texts dropped whole",
                  Channel, c->Port->Port(), c->Port->OutQueCount());
    return false;
}

bool TChannelManager::ChannelSetupDialog(int Channel)
{
    TChannel* c = channel(Channel);
    if (!c || !c->Port->ShowSetupDialog())
        return false;
    // After OK the port keeps its active state, so this call opens and closes nothing. It only
    // sets Enabled from the port and fires OnStateChange.
    SetChannelEnabled(Channel, IsOpen(Channel));
    return true;
}

QString TChannelManager::ChannelSettingsText(int Channel) const
{
    const TChannel* c = channel(Channel);
    return c ? ComPortSettingsStr(c->Port) : QString();
}

void TChannelManager::LoadAllChannels()
{
    // Without a store nothing is loaded, and the ports keep the settings they have.
    if (!store)
        return;
    for (int n = 1; n <= AuxChannelCount; ++n)
        LoadChannel(n);
}

void TChannelManager::SaveAllChannels()
{
    if (!store)
        return;
    for (int n = 1; n <= AuxChannelCount; ++n)
        SaveChannel(n);
}

bool TChannelManager::LoadChannel(int Channel)
{
    if (!channel(Channel) || !store)
        return false;
    const TAuxChannelSettings s = LoadAuxChannel(*store, Channel);
    // Settings go into the port before SetChannelEnabled, so a channel stored as enabled opens
    // with its stored port and rate.
    applySettings(Channel, s);
    SetChannelEnabled(Channel, s.Enabled);
    return true;
}

bool TChannelManager::SaveChannel(int Channel)
{
    if (!channel(Channel) || !store)
        return false;
    // What gets saved is read back from the port, not from what was last loaded, so changes made
    // in the port's own dialog are kept.
    return SaveAuxChannel(*store, Channel, portSettings(Channel));
}

void TChannelManager::applySettings(int Channel, const TAuxChannelSettings& S)
{
    TDcComPort& p = *channel(Channel)->Port;
    // A negative stored port becomes 0, and data bits are clamped into a byte's range.
    p.SetPort(uint32_t(std::max(S.Port, 0)));
    p.SetBaudRate(storedIndex(S.Baud, br115200, br9600));
    p.SetDataBits(uint8_t(std::clamp(S.DataBits, 0, 255)));
    p.SetParity(storedIndex(S.Parity, prSpace, prNone));
    p.SetStopBits(storedIndex(S.StopBits, sbTwoStopBits, sbOneStopBit));
    p.FlowControl.ControlRts = storedIndex(S.RtsFlow, rtsToggle, rtsEnable);
    p.FlowControl.ControlDtr = storedIndex(S.DtrFlow, dtrHandshake, dtrEnable);
    p.FlowControl.OutCtsFlow = S.CtsFlow;
    p.FlowControl.OutDsrFlow = S.DsrFlow;
    p.SetEventChar(S.EventChar);
}

TAuxChannelSettings TChannelManager::portSettings(int Channel) const
{
    const TDcComPort& p = *channel(Channel)->Port;
    TAuxChannelSettings s;
    s.Enabled = IsOpen(Channel);
    // Port numbers above INT_MAX are stored as INT_MAX.
    s.Port = int(std::min<uint32_t>(p.Port(), uint32_t(INT_MAX)));
    s.Baud = uint8_t(p.BaudRate());
    s.DataBits = p.DataBits();
    s.Parity = uint8_t(p.Parity());
    s.StopBits = uint8_t(p.StopBits());
    s.RtsFlow = uint8_t(p.FlowControl.ControlRts);
    s.DtrFlow = uint8_t(p.FlowControl.ControlDtr);
    s.CtsFlow = p.FlowControl.OutCtsFlow;
    s.DsrFlow = p.FlowControl.OutDsrFlow;
    s.EventChar = p.EventChar();
    return s;
}

void TChannelManager::rxMsg(int Channel, const QByteArray& Line)
{
    const TChannel* c = channel(Channel);
    if (!c)
        return;
    // The line is decoded as Latin-1, and the port's end character is passed on so stripping can
    // remove it. With StripFraming off, the line goes to OnRx whole, end character included.
    const std::optional<QString> text =
        AuxChannelLine(QString::fromLatin1(Line), PrefixChar, QChar(char16_t(c->Port->EventChar())), StripFraming);
    if (!text) {
        // Reached only with StripFraming on, for a line that does not start with PrefixChar.
        qCDebug(lcPellixChannels, "Aux channel %d: a line without '%c' dropped", Channel, char(PrefixChar.toLatin1()));
        return;
    }
    if (OnRx)
        OnRx(this, Channel, *text);
}

} // namespace Pellix
