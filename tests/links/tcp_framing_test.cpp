#include "links/packet_ring.h"
#include "links/socket_processor.h"
#include "support/pump.h"
#include "support/tcp_frames.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QStringList>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <string>
#include <vector>

using TestSupport::packet;
using TestSupport::frame;
using Reason = PacketRing::TCloseReason;

namespace {

struct Out
{
    char sync;
    QByteArray bytes;
    bool operator==(const Out&) const = default;
};

struct Fed
{
    std::vector<Out> packets;
    QStringList traces;
    Reason reason = Reason::None;
    bool partial = false;
};

// Feeds each chunk whole (the ring is large enough for every case) and takes out whatever
// completes after each.
Fed feed(PacketRing& ring, const std::vector<QByteArray>& chunks)
{
    Fed r;
    ring.OnTrace = [&r](const QString& t) { r.traces << t; };
    for (const QByteArray& c : chunks) {
        EXPECT_EQ(ring.Feed(c.constData(), int(c.size())), c.size());
        while (const char s = ring.Peek())
            r.packets.push_back({s, ring.Take()});
    }
    r.reason = ring.Reason();
    r.partial = ring.HoldsPartial();
    ring.OnTrace = nullptr;
    return r;
}

QByteArray concat(std::initializer_list<QByteArray> parts)
{
    QByteArray all;
    for (const QByteArray& p : parts)
        all += p;
    return all;
}

std::vector<QByteArray> bytewise(const QByteArray& all)
{
    std::vector<QByteArray> v;
    for (char c : all)
        v.push_back(QByteArray(1, c));
    return v;
}

struct Case
{
    const char* name;
    std::vector<QByteArray> chunks;
    std::vector<Out> packets;
    std::vector<std::string> tracePrefixes;   // in order
    Reason reason = Reason::None;
    bool partial = false;
    bool acceptMessages = true;
};

} // namespace

TEST(TcpFraming, PacketRingTable)
{
    const QByteArray cmdA = packet(4, 0x11);
    const QByteArray cmdB = packet(23, 0x22);
    const QByteArray msgC = packet(40, 0x33);
    const QByteArray big = packet(PacketRing::MaxPacket, 0x44);
    const QByteArray garbage1024(1024, 'x');
    const QByteArray lower = QByteArray("#000a") + packet(10, 0x55).mid(0);

    const std::vector<Case> cases = {
        {"whole frame", {frame('#', cmdA)}, {{'#', cmdA}}, {}},
        {"split byte by byte", bytewise(frame('@', msgC)), {{'@', msgC}}, {}},
        {"split across three reads",
         {frame('#', cmdB).left(3), frame('#', cmdB).mid(3, 10), frame('#', cmdB).mid(13)},
         {{'#', cmdB}},
         {}},
        {"several per read, in order",
         {concat({frame('#', cmdA), frame('#', cmdB), frame('@', msgC), frame('#', cmdA)})},
         {{'#', cmdA}, {'#', cmdB}, {'@', msgC}, {'#', cmdA}},
         {}},
        {"lower-case digits resync", {concat({lower, frame('#', cmdA)})}, {{'#', cmdA}},
         {"Bad Hdr Hex=[000a]", "Junked"}},
        {"xx#0004 then a frame", {concat({"xx#0004", frame('#', cmdB)})}, {{'#', cmdB}},
         {"Junked 2 Chars", "Bad Hdr Hex=[0004]", "Junked 4 Chars"}},
        {"largest message intact", {frame('@', big)}, {{'@', big}}, {}},
        {"messages dropped where only commands go",
         {concat({frame('@', msgC), frame('#', cmdA)})},
         {{'#', cmdA}},
         {"Message packet dropped"},
         Reason::None,
         false,
         false},
        {"unfinished frame held", {frame('#', cmdB).left(12)}, {}, {}, Reason::None, true},
        {"1024 junk bytes tolerated", {concat({garbage1024, frame('#', cmdA)})}, {{'#', cmdA}}, {"Junked 1024"}},
        // Close rules: nothing comes out once one applies, not even a good frame behind it.
        {"garbage over 1024 bytes", {concat({garbage1024, "y", frame('#', cmdA)})}, {}, {"Junked 1025"},
         Reason::Garbage},
        {"garbage counted across reads", {garbage1024.left(600), garbage1024.left(600)}, {}, {"Junked 600", "Junked 600"},
         Reason::Garbage},
        {"bad headers count as garbage", {QByteArray(2000, '#')}, {}, {"Bad Hdr"}, Reason::Garbage},
        {"short packet", {concat({frame('#', packet(2, 0)), frame('#', cmdA)})}, {}, {}, Reason::ShortPacket},
        {"short message", {frame('@', packet(14, 1))}, {}, {}, Reason::ShortMessage},
        {"huge command closed at its header", {frame('#', packet(8193, 2)).left(7)}, {}, {}, Reason::HugeCommand},
        {"8192-byte command taken", {frame('#', packet(8192, 3))}, {{'#', packet(8192, 3)}}, {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketRing ring;
        ring.AcceptMessages = c.acceptMessages;
        const Fed r = feed(ring, c.chunks);
        EXPECT_EQ(r.packets, c.packets);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.reason != Reason::None, !ring.ReasonText().isEmpty());
        EXPECT_EQ(r.partial, c.partial);
        ASSERT_GE(r.traces.size(), qsizetype(c.tracePrefixes.size())) << r.traces.join(u'|').toStdString();
        for (size_t i = 0; i < c.tracePrefixes.size(); ++i)
            EXPECT_TRUE(r.traces[qsizetype(i)].startsWith(QString::fromStdString(c.tracePrefixes[i])))
                << r.traces.join(u'|').toStdString();
    }
}

// The ring takes only what fits and never gives up what it holds to make room.
TEST(TcpFraming, FullRingKeepsHeldFrames)
{
    PacketRing ring;
    const QByteArray small = frame('#', packet(10, 7));
    const QByteArray big = frame('@', packet(PacketRing::MaxPacket, 9));
    QByteArray stream = small + big + small;

    int fed = ring.Feed(stream.constData(), int(stream.size()));
    EXPECT_EQ(fed, PacketRing::Capacity);
    EXPECT_EQ(ring.Free(), 0);
    EXPECT_EQ(ring.Peek(), '#');
    EXPECT_EQ(ring.Take(), packet(10, 7));
    // The big frame is still short of its tail: nothing was lost, the rest goes in now.
    EXPECT_EQ(ring.Peek(), 0);
    stream.remove(0, fed);
    fed = ring.Feed(stream.constData(), int(stream.size()));
    EXPECT_EQ(fed, 15);
    EXPECT_EQ(ring.Peek(), '@');
    EXPECT_EQ(ring.Take(), packet(PacketRing::MaxPacket, 9));
    stream.remove(0, fed);
    EXPECT_EQ(ring.Feed(stream.constData(), int(stream.size())), stream.size());
    EXPECT_EQ(ring.Peek(), '#');
    EXPECT_EQ(ring.Take(), packet(10, 7));
    EXPECT_EQ(ring.Count(), 0);
}

// Frames that wrap round the end of the ring come out whole.
TEST(TcpFraming, WrapAround)
{
    PacketRing ring;
    const QByteArray f = frame('@', packet(1000, 5));
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(ring.Feed(f.constData(), int(f.size())), f.size());
        ASSERT_EQ(ring.Peek(), '@');
        ASSERT_EQ(ring.Take(), packet(1000, 5)) << i;
    }
}

// Commands are handed on inside the read event, node messages one turn of the loop later; a
// command that came behind a message follows it then rather than waiting for more bytes.
TEST(TcpFraming, CommandsAtOnceMessagesNextTurn)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(listener.waitForNewConnection(5000));
    QTcpSocket* served = listener.nextPendingConnection();
    ASSERT_NE(served, nullptr);

    const QByteArray a = packet(4, 1), b = packet(5, 2), c = packet(20, 3), d = packet(6, 4);
    const QByteArray all = frame('#', a) + frame('#', b) + frame('@', c) + frame('#', d);
    client.write(all);
    ASSERT_TRUE(client.waitForBytesWritten(5000));
    while (served->bytesAvailable() < all.size())
        ASSERT_TRUE(served->waitForReadyRead(5000));

    TSocketPacketProcessor p(nullptr, served);
    std::vector<Out> got;
    p.OnCommand = [&](TSocketPacketProcessor*, const QByteArray& x) { got.push_back({'#', x}); };
    p.OnMessage = [&](TSocketPacketProcessor*, const QByteArray& x) { got.push_back({'@', x}); };
    p.Receive();
    EXPECT_EQ(got, (std::vector<Out>{{'#', a}, {'#', b}}));
    TestSupport::runPending();
    EXPECT_EQ(got, (std::vector<Out>{{'#', a}, {'#', b}, {'@', c}, {'#', d}}));
}

// A peer that resets the connection while frames still wait for it: the close then writes into
// the reset, which ends the connection (and releases the processor) inside the close itself.
TEST(TcpFraming, CloseAfterPeerResetWithFramesWaiting)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(listener.waitForNewConnection(5000));
    QTcpSocket* served = listener.nextPendingConnection();
    ASSERT_NE(served, nullptr);

    TSocketPacketProcessor p(nullptr, served);
    int destroyed = 0;
    p.OnDestroy = [&](TSocketPacketProcessor*, QTcpSocket* s) {
        ++destroyed;
        EXPECT_EQ(s, served);
    };
    // As the sockets' owners do: the end of the connection releases the processor.
    QObject::connect(served, &QTcpSocket::disconnected, &p, [&p] { p.Release(); });
    // More than the socket is handed at once, so frames wait in the processor as well.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(p.SendMessage(packet(8000, uint8_t(i))));

    const linger hard{1, 0};
    ASSERT_EQ(::setsockopt(int(client.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    client.abort();
    // The reset has reached this side's kernel; Qt has not looked yet.
    pollfd w{int(served->socketDescriptor()), POLLIN, 0};
    ASSERT_EQ(::poll(&w, 1, 5000), 1);
    ASSERT_TRUE(p.Connected());

    p.RequestClose();
    EXPECT_TRUE(TestSupport::runUntil([&] { return destroyed > 0; }));
    TestSupport::runPending();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(p.Socket(), nullptr);
    EXPECT_FALSE(p.Connected());
}
