#pragma once

// One per TCP connection: cuts the byte stream into packets (PacketRing) and writes framed
// packets. "#" packets are handed on at once; "@" packets one turn of the event loop later,
// so a burst of node messages never runs inside the socket's read event. Everything runs on
// the main thread.
//
// The processor never owns its socket. It lets go of it in Release (the socket's owner calls
// it when the connection ends), firing OnDestroy first so that whoever used the connection can
// let go too. A handler must not free the processor or the socket: it asks for a close with
// RequestClose or CloseWithReason, which run after the handler returns.

#include "links/packet_ring.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>

// Socket traces. Off by default; enable with QT_LOGGING_RULES="velkor.links.debug=true".
// Refusals and closes for cause go out as warnings.
Q_DECLARE_LOGGING_CATEGORY(lcTcp)

class TSocketPacketProcessor : public QObject
{
    Q_OBJECT
public:
    using TPacketEvent = std::function<void(TSocketPacketProcessor* Sender, const QByteArray& Packet)>;
    using TDestroyEvent = std::function<void(TSocketPacketProcessor* Sender, QTcpSocket* Socket)>;

    static constexpr int DefaultFrameTimeoutMs = 10000;
    static constexpr int DefaultIdleTimeoutMs = 60000;
    static constexpr qint64 DefaultOutputLimit = 4 * 1024 * 1024;

    TSocketPacketProcessor(QObject* Owner, QTcpSocket* Socket);
    ~TSocketPacketProcessor() override;

    QTcpSocket* Socket() const { return socket.data(); }
    bool Connected() const;
    QString PeerText() const;   // "address:port" of the other end

    // Frames and writes one packet; its first two bytes are its length N and exactly N bytes
    // go out. False (traced) when not connected or when the packet is shorter than it says.
    bool SendPacket(const QByteArray& Packet, char Sync);
    bool SendMessage(const QByteArray& Packet) { return SendPacket(Packet, PacketRing::MessageSync); }
    bool SendCommand(const QByteArray& Packet) { return SendPacket(Packet, PacketRing::CommandSync); }

    void Receive();   // the socket's read event
    // Closes the connection once the running handler has returned; nothing more is handed on.
    void RequestClose();
    // The same for a peer that broke the protocol: logged as a warning with the peer.
    void CloseWithReason(const QString& Reason);
    bool Closing() const { return closing; }
    // Fires OnDestroy once and lets go of the socket; packets not yet handed on are dropped
    // (and logged, unless the close was ours).
    void Release();

    PacketRing& Ring() { return ring; }
    // A frame left unfinished this long closes the connection.
    int FrameTimeoutMs = DefaultFrameTimeoutMs;
    // A peer that sends no whole frame this long is closed; 0: never.
    void SetIdleTimeout(int Ms);
    int IdleTimeout() const { return idleMs; }

    // Bytes written and not yet taken by the peer's end (ours and the socket's).
    qint64 QueuedBytes() const;
    // Past OutputLimit the oldest "@" packets waiting are dropped; commands are never dropped,
    // so a peer whose commands alone pass the limit is closed.
    qint64 OutputLimit = DefaultOutputLimit;
    qint64 DroppedMessages() const { return droppedMessages; }

    TPacketEvent OnMessage;
    TPacketEvent OnCommand;
    TDestroyEvent OnDestroy;

private:
    struct TOutFrame
    {
        QByteArray bytes;
        bool message;
    };

    void drain(bool messages);   // hands on complete packets; "@" only when messages is set
    void readSocket();           // as much as the ring has room for
    void postMessages();
    void watchPartial(bool tookAny);
    void noteFrames();           // a whole frame came: the idle clock starts again
    bool queueFrame(QByteArray Frame, bool Message);
    void feedSocket(bool all);   // hands waiting frames to the socket while it holds little

    QPointer<QTcpSocket> socket;
    PacketRing ring;
    QTimer frameTimer;
    QTimer idleTimer;
    int idleMs = 0;
    int framesSeen = 0;
    std::deque<TOutFrame> out;   // whole frames not yet given to the socket
    qint64 outBytes = 0;
    qint64 droppedMessages = 0;
    QString peer;
    bool posted = false;
    bool closing = false;
    bool released = false;
};

// The node-sharing variant: every "#" packet is a control packet ([u16 len][node][cmd]...).
class TConSocketProcessor : public TSocketPacketProcessor
{
    Q_OBJECT
public:
    static constexpr int ControlSize = 23;
    static constexpr int TextOffset = 4;

    TConSocketProcessor(QObject* Owner, QTcpSocket* Socket);

    // A fixed-size control packet, zero-filled, with its length, node and command set.
    static QByteArray MakeControl(uint8_t Node, uint8_t Command);
    // Sets the length field to 23 and sends the packet as "#".
    bool SendControl(QByteArray& Packet);
    // [len = 4 + text][node][command][text]; nothing for empty text.
    bool SendControlText(uint8_t Node, uint8_t Command, const QString& Text);
    static QString ControlText(const QByteArray& Packet);   // bytes 4.. as text

    TPacketEvent OnConCommand;
};
