#include "links/socket_processor.h"

#include "core/byte_order.h"

#include <QMetaObject>
#include <QTcpSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTcp, "velkor.links", QtWarningMsg)

TSocketPacketProcessor::TSocketPacketProcessor(QObject* Owner, QTcpSocket* Socket) : QObject(Owner), socket(Socket)
{
    qCDebug(lcTcp) << "TSocketPacketProcessor Create";
    ring.OnTrace = [this](const QString& t) { qCDebug(lcTcp).noquote() << peer << t; };
    frameTimer.setSingleShot(true);
    connect(&frameTimer, &QTimer::timeout, this, [this] {
        CloseWithReason(QStringLiteral("frame unfinished after %1 ms, %2 bytes dropped")
                            .arg(FrameTimeoutMs)
                            .arg(ring.Count()));
    });
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this,
            [this] { CloseWithReason(QStringLiteral("no whole frame in %1 ms").arg(idleMs)); });
    if (socket) {
        peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        connect(socket, &QTcpSocket::readyRead, this, &TSocketPacketProcessor::Receive);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { feedSocket(false); });
    }
}

TSocketPacketProcessor::~TSocketPacketProcessor()
{
    Release();
    qCDebug(lcTcp) << "TSocketPacketProcessor Destroy";
}

bool TSocketPacketProcessor::Connected() const
{
    return socket && !released && socket->state() == QAbstractSocket::ConnectedState;
}

QString TSocketPacketProcessor::PeerText() const
{
    return peer;
}

bool TSocketPacketProcessor::SendPacket(const QByteArray& Packet, char Sync)
{
    if (!Connected())
        return false;
    const int len = Packet.size() >= 2 ? LE::get16(reinterpret_cast<const uint8_t*>(Packet.constData())) : 0;
    if (len < 2 || len > Packet.size()) {
        qCDebug(lcTcp) << "TSockProcessor.SendBuffer SendBuf Failed Sent 0, wanted" << len + PacketRing::HeaderSize;
        return false;
    }
    QByteArray f;
    f.reserve(PacketRing::HeaderSize + len);
    f.append(Sync).append(PacketRing::HeaderDigits(uint16_t(len))).append(Packet.constData(), len);
    return queueFrame(std::move(f), Sync == PacketRing::MessageSync);
}

namespace {
// What the socket itself may hold before frames wait in the processor's queue, where the
// oldest messages can still be dropped whole.
constexpr qint64 SocketFeedBytes = 256 * 1024;
} // namespace

bool TSocketPacketProcessor::queueFrame(QByteArray Frame, bool Message)
{
    if (out.empty() && socket->bytesToWrite() < SocketFeedBytes) {
        const qint64 sent = socket->write(Frame);
        if (sent != Frame.size()) {
            qCDebug(lcTcp) << "TSockProcessor.SendBuffer SendBuf Failed Sent" << sent << ", wanted" << Frame.size();
            return false;
        }
        return true;
    }
    // A peer that does not read: the oldest messages make room; commands are never dropped.
    const qint64 before = droppedMessages;
    auto oldest = out.begin();
    while (QueuedBytes() + Frame.size() > OutputLimit) {
        oldest = std::find_if(oldest, out.end(), [](const TOutFrame& f) { return f.message; });
        if (oldest == out.end())
            break;
        outBytes -= oldest->bytes.size();
        oldest = out.erase(oldest);
        ++droppedMessages;
    }
    const bool over = QueuedBytes() + Frame.size() > OutputLimit;
    if (over && Message)
        ++droppedMessages;
    if (before == 0 && droppedMessages > 0)
        qCWarning(lcTcp).noquote() << "Output to" << peer << "over" << OutputLimit
                                   << "bytes, the peer is not reading: dropping the oldest messages";
    if (over) {
        if (Message)
            return true;
        CloseWithReason(QStringLiteral("output over %1 bytes waiting, the peer is not reading").arg(OutputLimit));
        return false;
    }
    outBytes += Frame.size();
    out.push_back({std::move(Frame), Message});
    return true;
}

void TSocketPacketProcessor::feedSocket(bool all)
{
    while (!out.empty() && socket && (all || socket->bytesToWrite() < SocketFeedBytes)) {
        TOutFrame f = std::move(out.front());
        out.pop_front();
        outBytes -= f.bytes.size();
        socket->write(f.bytes);
    }
}

qint64 TSocketPacketProcessor::QueuedBytes() const
{
    return outBytes + (socket ? socket->bytesToWrite() : 0);
}

void TSocketPacketProcessor::SetIdleTimeout(int Ms)
{
    idleMs = Ms;
    if (idleMs > 0 && !closing && !released && socket)
        idleTimer.start(idleMs);
    else
        idleTimer.stop();
}

void TSocketPacketProcessor::noteFrames()
{
    if (ring.Frames() == framesSeen)
        return;
    framesSeen = ring.Frames();
    if (idleTimer.isActive())
        idleTimer.start(idleMs);
}

void TSocketPacketProcessor::Receive()
{
    drain(false);
}

void TSocketPacketProcessor::drain(bool messages)
{
    QPointer<TSocketPacketProcessor> self(this);
    bool took = false;
    while (!closing && !released && socket) {
        readSocket();
        const char sync = ring.Peek();
        if (ring.Reason() != PacketRing::TCloseReason::None) {
            CloseWithReason(ring.ReasonText());
            return;
        }
        if (!sync) {
            // A frame dropped in Peek makes room: what the socket still holds is read now, as
            // no read event may come for it.
            if (ring.Free() > 0 && socket->bytesAvailable() > 0)
                continue;
            // Never happens while a whole frame fits the ring; a stall otherwise.
            if (ring.Free() == 0) {
                CloseWithReason(QStringLiteral("frame larger than the %1-byte buffer").arg(PacketRing::Capacity));
                return;
            }
            break;
        }
        if (sync == PacketRing::MessageSync && !messages) {
            postMessages();
            break;
        }
        const QByteArray packet = ring.Take();
        took = true;
        // A copy: the handler may replace the handlers (an attach does).
        const TPacketEvent handler = sync == PacketRing::CommandSync ? OnCommand : OnMessage;
        if (handler)
            handler(this, packet);
        if (!self)
            return;
    }
    noteFrames();
    watchPartial(took);
}

void TSocketPacketProcessor::readSocket()
{
    char chunk[16384];
    while (ring.Free() > 0 && socket && socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(chunk, qMin<qint64>(ring.Free(), sizeof chunk));
        if (n <= 0)
            break;
        ring.Feed(chunk, int(n));
    }
}

void TSocketPacketProcessor::postMessages()
{
    if (posted)
        return;
    posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            posted = false;
            drain(true);
        },
        Qt::QueuedConnection);
}

void TSocketPacketProcessor::watchPartial(bool tookAny)
{
    if (closing || released || posted || !ring.HoldsPartial()) {
        frameTimer.stop();
        return;
    }
    // A new frame began when a packet was taken; otherwise the same frame keeps its clock.
    if (tookAny || !frameTimer.isActive())
        frameTimer.start(FrameTimeoutMs);
}

void TSocketPacketProcessor::RequestClose()
{
    if (closing || released)
        return;
    closing = true;
    frameTimer.stop();
    idleTimer.stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A write that fails (peer gone) ends the connection at once and the owner releases
            // us: each step that writes is followed by a check.
            if (!socket || released)
                return;
            feedSocket(true);
            if (!socket || released)
                return;
            socket->flush();
            if (!socket || released)
                return;
            socket->disconnectFromHost();
        },
        Qt::QueuedConnection);
}

void TSocketPacketProcessor::CloseWithReason(const QString& Reason)
{
    if (closing || released)
        return;
    qCWarning(lcTcp).noquote() << "Closing connection of" << peer << ":" << Reason;
    closing = true;
    frameTimer.stop();
    idleTimer.stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (socket && !released)
                socket->abort();
        },
        Qt::QueuedConnection);
}

void TSocketPacketProcessor::Release()
{
    if (released)
        return;
    released = true;
    frameTimer.stop();
    idleTimer.stop();
    if (droppedMessages > 0)
        qCWarning(lcTcp).noquote() << "Connection of" << peer << "ended;" << droppedMessages
                                   << "messages dropped for a peer not reading";
    out.clear();
    out.shrink_to_fit();
    outBytes = 0;
    // Bytes still coming when we close are no loss; a peer that stops mid-frame is.
    const qint64 unread = socket ? socket->bytesAvailable() : 0;
    if (!closing && (ring.Count() > 0 || unread > 0))
        qCWarning(lcTcp).noquote() << "Connection of" << peer << "ended with" << ring.Count() + unread
                                   << "bytes not handed on";
    OnMessage = nullptr;
    OnCommand = nullptr;
    const TDestroyEvent ev = std::move(OnDestroy);
    OnDestroy = nullptr;
    QTcpSocket* s = socket.data();
    if (s)
        disconnect(s, nullptr, this, nullptr);
    socket = nullptr;
    if (ev)
        ev(this, s);
}

TConSocketProcessor::TConSocketProcessor(QObject* Owner, QTcpSocket* Socket) : TSocketPacketProcessor(Owner, Socket)
{
    OnCommand = [this](TSocketPacketProcessor*, const QByteArray& Packet) {
        if (const TPacketEvent h = OnConCommand)
            h(this, Packet);
    };
}

QByteArray TConSocketProcessor::MakeControl(uint8_t Node, uint8_t Command)
{
    QByteArray p(ControlSize, 0);
    p[0] = char(ControlSize);
    p[2] = char(Node);
    p[3] = char(Command);
    return p;
}

bool TConSocketProcessor::SendControl(QByteArray& Packet)
{
    if (Packet.size() < ControlSize)
        Packet.resize(ControlSize, 0);
    LE::put16(reinterpret_cast<uint8_t*>(Packet.data()), ControlSize);
    return SendCommand(Packet);
}

bool TConSocketProcessor::SendControlText(uint8_t Node, uint8_t Command, const QString& Text)
{
    if (Text.isEmpty())
        return false;
    const QByteArray body = Text.toUtf8();
    if (body.size() > PacketRing::MaxPacket - TextOffset)
        return false;
    QByteArray p(TextOffset, 0);
    LE::put16(reinterpret_cast<uint8_t*>(p.data()), uint16_t(TextOffset + body.size()));
    p[2] = char(Node);
    p[3] = char(Command);
    return SendCommand(p + body);
}

QString TConSocketProcessor::ControlText(const QByteArray& Packet)
{
    return Packet.size() > TextOffset ? QString::fromUtf8(Packet.constData() + TextOffset, Packet.size() - TextOffset)
                                      : QString();
}
