#include "links/basic_server_socket.h"

#include "core/registry_ctrl.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Hands each accepted socket over at once, so a refused peer is closed before the event loop
// gets to read from it.
class TListener : public QTcpServer
{
public:
    std::function<void(qintptr)> OnIncoming;

protected:
    void incomingConnection(qintptr handle) override
    {
        if (OnIncoming)
            OnIncoming(handle);
    }
};

} // namespace

void TraceSocketError(QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent)
{
    static const char* const names[] = {"General", "Send", "Receive", "Connect", "Disconnect", "Accept", "Lookup"};
    qCDebug(lcTcp).noquote() << QStringLiteral("TBasicClientSocket Err EV=%1, EC=%2")
                                    .arg(QLatin1String(names[ErrorEvent]), Socket->errorString());
    if (ErrorEvent != eeGeneral && ErrorEvent != eeAccept)
        ErrorCode = 0;
}

TErrorEvent ErrorEventOf(int SocketError)
{
    switch (QAbstractSocket::SocketError(SocketError)) {
    case QAbstractSocket::HostNotFoundError:
        return eeLookup;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        return eeConnect;
    case QAbstractSocket::RemoteHostClosedError:
        return eeDisconnect;
    default:
        return eeGeneral;
    }
}

int FreeDescriptors()
{
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    DIR* d = ::opendir("/proc/self/fd");
    if (!d)
        return std::numeric_limits<int>::max();
    long open = -1;   // the listing's own descriptor
    while (const dirent* e = ::readdir(d))
        open += e->d_name[0] != '.';
    ::closedir(d);
    return int(std::clamp<long long>((long long)lim.rlim_cur - open, 0, std::numeric_limits<int>::max()));
}

void RaiseDescriptorLimit()
{
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return;
    const rlim_t want = std::min<rlim_t>(lim.rlim_max, rlim_t(1) << 20);
    if (lim.rlim_cur >= want)
        return;
    lim.rlim_cur = want;
    if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
        qCDebug(lcTcp) << "Open file limit not raised:" << strerror(errno);
}

void PrepareSocket(QTcpSocket* Socket)
{
    Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Socket->setReadBufferSize(SocketReadBufferSize);
}

TBasicServerSocket::TBasicServerSocket(QObject* owner) : QObject(owner)
{
    auto* l = new TListener;
    l->setParent(this);
    l->OnIncoming = [this](qintptr handle) {
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(handle)) {
            qCWarning(lcTcp) << "Accept failed:" << s->errorString();
            delete s;
            return;
        }
        QString refusal;
        if (!peers.Allows(s->peerAddress()))
            refusal = QStringLiteral("host not allowed");
        else if (connections.size() >= MaxConnections)
            refusal = QStringLiteral("%1 connections open, the most allowed").arg(connections.size());
        else if (const int left = FreeDescriptors(); left < DescriptorReserve)
            refusal = QStringLiteral("%1 file descriptors left, %2 kept for the console's files")
                          .arg(left)
                          .arg(DescriptorReserve);
        if (!refusal.isEmpty()) {
            qCWarning(lcTcp).noquote() << "Refused connection from" << s->peerAddress().toString() << "port"
                                       << s->peerPort() << "on port" << ListeningPort() << ":" << refusal;
            s->abort();
            delete s;
            return;
        }
        accept(s);
    };
    server = l;
}

TBasicServerSocket::~TBasicServerSocket()
{
    qCDebug(lcTcp).noquote() << QStringLiteral("%1 Destroy %2, Active Connections %3")
                                    .arg(QLatin1String(metaObject()->className()), objectName())
                                    .arg(connections.size());
    Close();
}

bool TBasicServerSocket::Open()
{
    if (server->isListening())
        return true;
    if (RegCtrl && !AllowedPeersName.isEmpty())
        SetAllowedPeers(RegCtrl->ReadString(QStringLiteral("System"), AllowedPeersName, QString()));
    if (RegCtrl && !MaxConnectionsName.isEmpty()) {
        const int most = RegCtrl->ReadInteger(QStringLiteral("System"), MaxConnectionsName, DefaultMaxConnections);
        MaxConnections = most > 0 ? most : DefaultMaxConnections;
        if (most <= 0)
            qCWarning(lcTcp).noquote() << MaxConnectionsName << most << "is not a number of connections; using"
                                       << MaxConnections;
    }
    if (!server->listen(QHostAddress::Any, port)) {
        qCWarning(lcTcp).noquote() << "Cannot listen on port" << port << ":" << server->errorString();
        return false;
    }
    qCDebug(lcTcp) << "TBasicServerSocket.Listen" << ListeningPort();
    return true;
}

void TBasicServerSocket::Close()
{
    if (closing)
        return;
    closing = true;
    const QList<QTcpSocket*> open = connections;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        QTcpSocket* s = *it;
        if (!connections.contains(s))
            continue;
        if (TSocketPacketProcessor* p = processors.value(s))
            p->RequestClose();
        s->flush();
        s->abort();
        // abort reports the disconnection only for a socket that was connected.
        if (connections.contains(s))
            ClientDisconnect(s);
    }
    server->close();
    closing = false;
}

bool TBasicServerSocket::Listening() const
{
    return server->isListening();
}

void TBasicServerSocket::SetPort(quint16 Value)
{
    if (!server->isListening())
        port = Value;
}

quint16 TBasicServerSocket::ListeningPort() const
{
    return server->isListening() ? server->serverPort() : 0;
}

QTcpSocket* TBasicServerSocket::Connections(int Index) const
{
    return Index >= 0 && Index < connections.size() ? connections[Index] : nullptr;
}

qint64 TBasicServerSocket::QueuedBytes() const
{
    qint64 n = 0;
    for (TSocketPacketProcessor* p : processors)
        n += p->QueuedBytes();
    return n;
}

void TBasicServerSocket::SetAllowedPeers(const QString& CommaText)
{
    const QStringList bad = peers.SetAllowed(CommaText);
    if (!bad.isEmpty())
        qCWarning(lcTcp).noquote() << "Allowed peers: ignored" << bad.join(QStringLiteral(", "));
}

void TBasicServerSocket::accept(QTcpSocket* Socket)
{
    qCDebug(lcTcp).noquote() << "TBasicServerSocket.Accept" << Socket->peerAddress().toString();
    connections.append(Socket);
    connect(Socket, &QTcpSocket::disconnected, this, [this, Socket] {
        if (connections.contains(Socket))
            ClientDisconnect(Socket);
    });
    connect(Socket, &QTcpSocket::errorOccurred, this, [this, Socket](QAbstractSocket::SocketError e) {
        int code = int(e);
        ClientError(Socket, code, ErrorEventOf(code));
    });
    ClientConnect(Socket);
}

void TBasicServerSocket::ClientConnect(QTcpSocket* Socket)
{
    qCDebug(lcTcp) << "TBasicServerSocket.ClientConnect";
    PrepareSocket(Socket);
    TSocketPacketProcessor* p = CreateProcessor(Socket);
    p->FrameTimeoutMs = FrameTimeoutMs;
    p->OutputLimit = OutputLimit;
    p->SetIdleTimeout(IdleTimeoutMs);
    processors.insert(Socket, p);
    if (OnClientConnect)
        OnClientConnect(this, Socket);
    // Bytes that came with the connection are read like any later ones.
    if (processors.value(Socket) == p && Socket->bytesAvailable() > 0)
        p->Receive();
}

void TBasicServerSocket::ClientDisconnect(QTcpSocket* Socket)
{
    qCDebug(lcTcp) << "TBasicServerSocket.ClientDisconnect";
    connections.removeOne(Socket);
    FreeProcessor(Socket);
    if (OnClientDisconnect)
        OnClientDisconnect(this, Socket);
    disconnect(Socket, nullptr, this, nullptr);
    Socket->deleteLater();
}

void TBasicServerSocket::ClientError(QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent)
{
    TraceSocketError(Socket, ErrorCode, ErrorEvent);
    if (OnClientError)
        OnClientError(this, Socket, ErrorCode, ErrorEvent);
}

TSocketPacketProcessor* TBasicServerSocket::CreateProcessor(QTcpSocket* Socket)
{
    auto* p = new TSocketPacketProcessor(this, Socket);
    p->OnCommand = [this](TSocketPacketProcessor* s, const QByteArray& packet) { HandleCommandPacket(s, packet); };
    p->OnMessage = [this](TSocketPacketProcessor* s, const QByteArray& packet) { HandleMessagePacket(s, packet); };
    return p;
}

void TBasicServerSocket::FreeProcessor(QTcpSocket* Socket)
{
    if (TSocketPacketProcessor* p = processors.take(Socket)) {
        p->Release();
        p->deleteLater();
    }
}

void TBasicServerSocket::HandleCommandPacket(TSocketPacketProcessor*, const QByteArray&) {}

void TBasicServerSocket::HandleMessagePacket(TSocketPacketProcessor*, const QByteArray&) {}
