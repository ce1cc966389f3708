#pragma once

// A raw TCP peer for tests: connects to a port on this machine, writes whatever bytes a test
// gives it and keeps every packet it receives, cut with the same ring the links use.

#include "links/packet_ring.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <vector>

namespace TestSupport {

class TcpTestClient : public QObject
{
public:
    struct Packet
    {
        char sync;
        QByteArray bytes;
        uint8_t byte(int i) const { return i < bytes.size() ? uint8_t(bytes[i]) : 0; }
    };

    // local: the address to connect from (any when null).
    explicit TcpTestClient(quint16 port, const QHostAddress& host = QHostAddress::LocalHost,
                           const QHostAddress& local = QHostAddress());

    bool waitConnected(int timeoutMs = 5000);
    // The other end closed the connection (or it never came up).
    bool waitClosed(int timeoutMs = 5000);
    bool closed() const { return ended; }

    void sendRaw(const QByteArray& bytes);
    void sendCommand(const QByteArray& packet) { sendRaw(PacketRing::Frame(PacketRing::CommandSync, packet)); }
    void sendMessage(const QByteArray& packet) { sendRaw(PacketRing::Frame(PacketRing::MessageSync, packet)); }

    const std::vector<Packet>& received() const { return packets; }
    std::vector<Packet> of(char sync) const;   // the packets of one sync, oldest first
    std::vector<Packet> commands() const { return of(PacketRing::CommandSync); }
    std::vector<Packet> messages() const { return of(PacketRing::MessageSync); }
    // Waits until n packets of the sync ('#', '@' or 0 for any) have come.
    bool waitPackets(size_t n, char sync = 0, int timeoutMs = 5000);
    size_t count(char sync) const;
    void clear() { packets.clear(); }

    QTcpSocket socket;

private:
    void read();

    PacketRing ring;
    std::vector<Packet> packets;
    bool ended = false;
};

} // namespace TestSupport
