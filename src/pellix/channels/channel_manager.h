#pragma once

// TChannelManager: the four aux serial channels of the single-sonar window, one serial port
// each, their settings under "Channels\Channel <n>", received lines cut and stripped of their
// framing, and sending that never waits for a port.
//
// Sending: SendAsync hands the text to the port's output queue on the main thread and returns
// at once. The port writes one queue in order, so texts leave whole, in call order and never
// interleaved, without a thread per write. A text the queue has no room for (a device that
// stopped reading) is dropped whole and traced once per stall; a text longer than the queue's
// whole bound is dropped the same way, so a stalled port holds at most that bound. Closing a
// channel, or destroying the manager, drops what the device has not taken.
//
// A channel whose port cannot open stays closed: the port says "Unable to open COM<n>:, ..."
// once and waits for its device (IsOpen stays true while it waits, so the channel is still
// saved as enabled), and OnStateChange reports Failed.
//
// Main thread only. The settings store must outlive the manager or be gone before it (then
// nothing is saved).

#include "pellix/channels/aux_channel_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TDcComPort;
class TRegistryCtrl;

namespace Pellix {

// What the window sends on channel 1.
enum TAuxType : uint8_t { atSonarAux = 0, atCursor = 1, atAuxCursor = 2 };

class TChannelManager : public QObject
{
    Q_OBJECT
public:
    using TRxEvent = std::function<void(TChannelManager* Sender, int Channel, const QString& Text)>;
    using TStateChangeEvent = std::function<void(TChannelManager* Sender, int Channel, bool Failed, bool Open)>;

    // The ports are created closed; nothing is read from Store until LoadAllChannels.
    explicit TChannelManager(TRegistryCtrl* Store = nullptr, QObject* Parent = nullptr);
    ~TChannelManager() override;   // every channel saved and closed

    TRegistryCtrl* RegCtrl() const;
    void SetRegCtrl(TRegistryCtrl* Store);

    QChar PrefixChar = QLatin1Char(':');   // start of a received line
    bool StripFraming = false;             // drop lines without PrefixChar, strip prefix and end character
    TRxEvent OnRx;                         // a received line
    TStateChangeEvent OnStateChange;       // after each enable request

    int AuxType() const { return auxType; }
    void SetAuxType(int Value);            // 0..2; anything else is "Sonar Aux"

    static bool ValidChannel(int Channel) { return ValidAuxChannel(Channel); }
    // The port of a channel (settings text, its own dialog, tests); none for an invalid channel.
    TDcComPort* Port(int Channel) const;
    bool Enabled(int Channel) const;       // the last requested or loaded state
    // The port is active: open, or waiting for its device.
    bool IsOpen(int Channel) const;
    void SetChannelEnabled(int Channel, bool Value);
    void CloseChannel(int Channel);        // saved, then closed

    // The port's write: the byte count once written or queued; 0 when the channel is not open
    // or the queue refused the text.
    int Write(int Channel, const QString& Text);
    // As Write, traced when the queue refuses the text; true when it went to the port.
    bool SendAsync(int Channel, const QString& Text);

    // The port's "Communication Settings" dialog; on OK the channel is opened again as it was.
    bool ChannelSetupDialog(int Channel);
    QString ChannelSettingsText(int Channel) const;   // "COM%d:%s,%d,%s,%s"

    void LoadAllChannels();
    void SaveAllChannels();
    bool LoadChannel(int Channel);         // settings into the port, then opened when "Enabled"
    bool SaveChannel(int Channel);         // the port's settings; "Enabled" := IsOpen

    // The most a channel's output queue holds.
    static qsizetype OutputBound(const TDcComPort& Port);

private:
    struct TChannel
    {
        bool Enabled = false;
        TDcComPort* Port = nullptr;
        qsizetype Dropped = 0;   // texts dropped since the queue last took one
    };
    TChannel* channel(int Channel) const;
    void rxMsg(int Channel, const QByteArray& Line);
    TAuxChannelSettings portSettings(int Channel) const;
    void applySettings(int Channel, const TAuxChannelSettings& S);

    QPointer<TRegistryCtrl> store;
    std::array<TChannel, AuxChannelCount> channels{};
    uint8_t auxType = atSonarAux;
};

} // namespace Pellix
