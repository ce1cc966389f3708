#pragma once

// A listening TCP component: each accepted connection gets a packet processor; descendants
// decide what the packets mean. A connection from a host the peer filter does not allow, past
// the most connections, or that would leave the console short of file descriptors is closed at
// once, before any of its bytes is read, and logged with the reason.

#include "core/registry_ctrl.h"
#include "links/peer_filter.h"
#include "links/socket_processor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// Socket error events, for the trace text.
enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };
TErrorEvent ErrorEventOf(int SocketError);   // a QAbstractSocket::SocketError
// Traces a socket error. The code of all but general and accept errors is cleared: those the
// components ignore (a failed connect or a lost connection shows as a disconnection).
void TraceSocketError(QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent);

// Bytes a connection's socket may hold unread; a peer that sends faster than we take waits.
constexpr qint64 SocketReadBufferSize = 65536;
// No Nagle delay, a bounded read buffer.
void PrepareSocket(QTcpSocket* Socket);

// File descriptors this process may still open under its soft limit.
int FreeDescriptors();
// Raises the soft limit on open files to the hard one, so many peers cannot starve the files.
void RaiseDescriptorLimit();

class TBasicServerSocket : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint16 Port READ Port WRITE SetPort)

public:
    using TSocketEvent = std::function<void(TBasicServerSocket* Sender, QTcpSocket* Socket)>;
    using TSocketErrorEvent =
        std::function<void(TBasicServerSocket* Sender, QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent)>;

    explicit TBasicServerSocket(QObject* owner = nullptr);
    // Closes; descendants that override the connection hooks close in their own destructor.
    ~TBasicServerSocket() override;

    // Listens on Port (0: any free port, see ListeningPort). A port that cannot be had is
    // warned about and False returned; the console runs on without this listener.
    bool Open();
    // Every connection, last first, then the listener.
    void Close();
    bool Listening() const;

    quint16 Port() const { return port; }
    void SetPort(quint16 Value);            // ignored while listening
    quint16 ListeningPort() const;          // the port really bound, 0 when not listening

    int ActiveConnections() const { return int(connections.size()); }
    QTcpSocket* Connections(int Index) const;
    TSocketPacketProcessor* ProcessorOf(QTcpSocket* Socket) const { return processors.value(Socket); }

    // Hosts allowed besides loopback; Open reads them anew from RegCtrl ("System",
    // AllowedPeersName) when both are set.
    void SetAllowedPeers(const QString& CommaText);
    QPointer<TRegistryCtrl> RegCtrl;
    QString AllowedPeersName;
    // A frame left unfinished this long closes its connection (for connections accepted later).
    int FrameTimeoutMs = TSocketPacketProcessor::DefaultFrameTimeoutMs;
    // A connection that sends no whole frame this long is closed (0: never), and the most
    // bytes each may have waiting to go out; both for connections accepted later.
    int IdleTimeoutMs = TSocketPacketProcessor::DefaultIdleTimeoutMs;
    qint64 OutputLimit = TSocketPacketProcessor::DefaultOutputLimit;

    // Connections past MaxConnections are refused; Open reads it anew from RegCtrl ("System",
    // MaxConnectionsName) when both are set.
    static constexpr int DefaultMaxConnections = 64;
    int MaxConnections = DefaultMaxConnections;
    QString MaxConnectionsName;
    // File descriptors kept for the console's own files: a connection that would leave fewer
    // free is refused.
    static constexpr int DefaultDescriptorReserve = 64;
    int DescriptorReserve = DefaultDescriptorReserve;

    // Bytes waiting to go out on every connection.
    qint64 QueuedBytes() const;

    TSocketEvent OnClientConnect;
    TSocketEvent OnClientDisconnect;
    TSocketErrorEvent OnClientError;

protected:
    // Accepted connection: processor, then OnClientConnect.
    virtual void ClientConnect(QTcpSocket* Socket);
    // Ended connection: processor freed, then OnClientDisconnect; the socket goes later.
    virtual void ClientDisconnect(QTcpSocket* Socket);
    virtual void ClientError(QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent);
    // Base: a processor whose packets go to HandleCommandPacket and HandleMessagePacket.
    virtual TSocketPacketProcessor* CreateProcessor(QTcpSocket* Socket);
    virtual void FreeProcessor(QTcpSocket* Socket);
    virtual void HandleCommandPacket(TSocketPacketProcessor* Processor, const QByteArray& Packet);
    virtual void HandleMessagePacket(TSocketPacketProcessor* Processor, const QByteArray& Packet);

private:
    void accept(QTcpSocket* Socket);

    QTcpServer* server;
    TPeerFilter peers;
    QList<QTcpSocket*> connections;   // in order of acceptance
    QHash<QTcpSocket*, TSocketPacketProcessor*> processors;
    quint16 port = 0;
    bool closing = false;
};
