#include "links/basic_client_socket.h"

#include "core/con_exchange.h"

TBasicClientSocket::TBasicClientSocket(QObject* owner) : QObject(owner), socket(this), retryTimer(this)
{
    connect(&socket, &QTcpSocket::connected, this, [this] { Connect(&socket); });
    connect(&socket, &QTcpSocket::disconnected, this, [this] {
        if (!destroying)
            Disconnect(&socket);
    });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (destroying)
            return;
        int code = int(e);
        Error(&socket, code, ErrorEventOf(code));
    });
    connect(&retryTimer, &QTimer::timeout, this, &TBasicClientSocket::retryTick);
}

// Nothing reaches descendants or handlers from here on: they may be gone already.
TBasicClientSocket::~TBasicClientSocket()
{
    destroying = true;
    wanted = false;
    retryTimer.stop();
    if (processor) {
        processor->Release();
        delete processor;
        processor = nullptr;
    }
    socket.flush();
    socket.abort();
}

void TBasicClientSocket::SetActive(bool Value)
{
    if (Value) {
        if (wanted)
            return;
        if (Host.isEmpty())
            Host = TConExchange::SystemHostInfo().HostName;
        if (Host.isEmpty())
            return;
        wanted = true;
        open();
        return;
    }
    if (!wanted)
        return;
    wanted = false;
    retryTimer.stop();
    if (processor)
        processor->RequestClose();
    socket.flush();
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
}

void TBasicClientSocket::open()
{
    if (socket.state() != QAbstractSocket::UnconnectedState)
        return;
    qCDebug(lcTcp) << "TSockCon:Connecting" << Host << Port;
    socket.connectToHost(Host, Port);
}

void TBasicClientSocket::Connect(QTcpSocket* Socket)
{
    qCDebug(lcTcp) << "TBasicClientSocket.Connect";
    PrepareSocket(Socket);
    FreeProcessor(Socket);
    processor = CreateProcessor(Socket);
    if (OnConnect)
        OnConnect(this, Socket);
}

void TBasicClientSocket::Disconnect(QTcpSocket* Socket)
{
    qCDebug(lcTcp) << "TSockCon:Disconnected";
    FreeProcessor(Socket);
    if (OnDisconnect)
        OnDisconnect(this, Socket);
    retryDelay();
}

void TBasicClientSocket::Error(QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent)
{
    TraceSocketError(Socket, ErrorCode, ErrorEvent);
    if (OnError)
        OnError(this, Socket, ErrorCode, ErrorEvent);
    // A connection that never came up reports no disconnection: wait and try again.
    if (!processor && Socket->state() != QAbstractSocket::ConnectedState) {
        Socket->abort();
        retryDelay();
    }
}

TSocketPacketProcessor* TBasicClientSocket::CreateProcessor(QTcpSocket* Socket)
{
    auto* p = new TSocketPacketProcessor(this, Socket);
    p->OnCommand = [this](TSocketPacketProcessor* s, const QByteArray& packet) { HandleCommandPacket(s, packet); };
    p->OnMessage = [this](TSocketPacketProcessor* s, const QByteArray& packet) { HandleMessagePacket(s, packet); };
    return p;
}

void TBasicClientSocket::FreeProcessor(QTcpSocket*)
{
    if (TSocketPacketProcessor* p = std::exchange(processor, nullptr)) {
        p->Release();
        p->deleteLater();
    }
}

void TBasicClientSocket::HandleCommandPacket(TSocketPacketProcessor*, const QByteArray&) {}

void TBasicClientSocket::HandleMessagePacket(TSocketPacketProcessor*, const QByteArray&) {}

void TBasicClientSocket::retryDelay()
{
    if (!wanted || retryTimer.isActive())
        return;
    qCDebug(lcTcp) << "TSockCon:RetryDelay";
    retryCount = RetryTicks;
    retryTimer.start(RetryInterval);
}

void TBasicClientSocket::retryTick()
{
    if (--retryCount > 0)
        return;
    retryTimer.stop();
    if (wanted)
        open();
}
