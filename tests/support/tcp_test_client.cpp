#include "support/tcp_test_client.h"

#include "support/pump.h"

namespace TestSupport {

TcpTestClient::TcpTestClient(quint16 port, const QHostAddress& host, const QHostAddress& local)
{
    connect(&socket, &QTcpSocket::readyRead, this, &TcpTestClient::read);
    connect(&socket, &QTcpSocket::connected, this, [this] { socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(&socket, &QTcpSocket::disconnected, this, [this] { ended = true; });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket.state() != QAbstractSocket::ConnectedState)
            ended = true;
    });
    if (!local.isNull())
        socket.bind(local);
    socket.connectToHost(host, port);
}

bool TcpTestClient::waitConnected(int timeoutMs)
{
    return runUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || ended; }, timeoutMs) &&
           !ended;
}

bool TcpTestClient::waitClosed(int timeoutMs)
{
    return runUntil([this] { return ended; }, timeoutMs);
}

void TcpTestClient::sendRaw(const QByteArray& bytes)
{
    socket.write(bytes);
    socket.flush();
}

std::vector<TcpTestClient::Packet> TcpTestClient::of(char sync) const
{
    std::vector<Packet> v;
    for (const Packet& p : packets)
        if (p.sync == sync)
            v.push_back(p);
    return v;
}

size_t TcpTestClient::count(char sync) const
{
    size_t n = 0;
    for (const Packet& p : packets)
        n += sync == 0 || p.sync == sync;
    return n;
}

bool TcpTestClient::waitPackets(size_t n, char sync, int timeoutMs)
{
    return runUntil([&] { return count(sync) >= n; }, timeoutMs);
}

void TcpTestClient::read()
{
    while (socket.bytesAvailable() > 0 && ring.Free() > 0) {
        const QByteArray chunk = socket.read(ring.Free());
        ring.Feed(chunk.constData(), int(chunk.size()));
        while (const char s = ring.Peek())
            packets.push_back({s, ring.Take()});
    }
}

} // namespace TestSupport
