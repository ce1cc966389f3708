// What one peer may cost the console on ports 4000 and 4001: the frames it sends are parsed
// however they fall in the reads, its unsent output is bounded, and the number of its
// connections, their silence and the descriptors they hold are limited, each refusal or close
// logged with a reason. The well-behaved clients are served throughout.

#include "sharing_fixture.h"

#include "core/byte_order.h"
#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "links/app_comms_server.h"
#include "platform/reg_tree.h"
#include "support/log_capture.h"
#include "support/tcp_frames.h"

#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using namespace Sharing;
using TestSupport::LogCapture;
using TestSupport::runUntil;

namespace {

// The command port's "get sound velocity", answered with op 2.
QByteArray limitsGetVOS()
{
    QByteArray get(3, 0);
    LE::put16(reinterpret_cast<uint8_t*>(get.data()), 3);
    get[2] = 3;
    return get;
}

// A peer that connects and writes but never reads: what the console sends it piles up. Its
// receive buffer is kept small so the console's side fills soon.
class LimitsStuckPeer
{
public:
    explicit LimitsStuckPeer(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~LimitsStuckPeer() { close(); }
    bool connected() const { return ok; }
    void send(const QByteArray& bytes) const
    {
        ASSERT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // From now on it reads: a wide window, so what waits comes in few turns.
    void startReading() const
    {
        const int wide = 1 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wide, sizeof wide);
    }
    // Reads what has come (without waiting) into the ring and the packet list; false once the
    // other end has closed.
    bool readSome()
    {
        char chunk[65536];
        for (;;) {
            const int room = std::min<int>(ring.Free(), sizeof chunk);
            const ssize_t n = ::recv(fd, chunk, size_t(room), 0);
            if (n == 0)
                return false;
            if (n < 0)
                return true;
            ring.Feed(chunk, int(n));
            while (const char s = ring.Peek())
                packets.push_back({s, ring.Take()});
        }
    }

    std::vector<TcpTestClient::Packet> packets;

private:
    int fd = -1;
    bool ok = false;
    PacketRing ring;
};

// Both ports of one console, limits set small, and on each a client that behaves: on the
// sharing port a peer attached to node 3, on the command port one whose gets are answered.
struct ServerLimits : BothPorts
{
    static constexpr qint64 Limit = 1 << 20;

    void configure() override
    {
        server()->OutputLimit = Limit;
        commands.OutputLimit = Limit;
    }

    // The most bytes any one connection of the server has waiting to go out.
    static qint64 mostQueued(const TBasicServerSocket& s)
    {
        qint64 most = 0;
        for (int i = 0; i < s.ActiveConnections(); ++i)
            if (const TSocketPacketProcessor* p = s.ProcessorOf(s.Connections(i)))
                most = std::max(most, p->QueuedBytes());
        return most;
    }

    void goodClientsServed()
    {
        ASSERT_FALSE(sharer->closed());
        const size_t before = sharer->messages().size();
        ex.Send(mine, 3, false, message(7, 255, 3));
        EXPECT_TRUE(sharer->waitPackets(before + 1, '@'));
        ASSERT_FALSE(asker->closed());
        const size_t asked = asker->received().size();
        asker->sendCommand(limitsGetVOS());
        ASSERT_TRUE(asker->waitPackets(asked + 1));
        EXPECT_EQ(uint8_t(asker->received().back().bytes[2]), 2);
    }
};

} // namespace

// A dropped frame that fills the ring leaves the next one partly in the socket: it is read and
// answered at once, whatever the dropped frame's length. ("@" is dropped on the command port;
// the sharing port takes it.)
TEST_F(ServerLimits, RequestBehindANearMaximumFrameIsAnswered)
{
    for (int n : {65531, 65532, 65533, 65535}) {
        for (bool sharing : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (sharing ? " on the sharing port" : " on the command port"));
            LogCapture log;
            TcpTestClient c(portOf(sharing));
            ASSERT_TRUE(c.waitConnected());
            const QByteArray request = sharing ? control(3, QueryNode) : limitsGetVOS();
            c.sendRaw(TestSupport::frame('@', TestSupport::packet(n, 0)) +
                      PacketRing::Frame(PacketRing::CommandSync, request));
            ASSERT_TRUE(c.waitPackets(1, '#')) << log.warnings().join(u'\n').toStdString();
            EXPECT_EQ(c.received().back().byte(sharing ? ControlOffset::Command : 2), sharing ? QueryNode : 2);
            EXPECT_FALSE(c.closed());
        }
    }
    goodClientsServed();
}

// A sharing peer attached to a node that never reads: past the limit the oldest messages
// waiting for it are dropped and counted, never a control packet, so what it holds stays flat;
// the peer that reads gets every message; when the stuck one leaves its output goes with it.
TEST_F(ServerLimits, StuckSharingPeerHoldsBoundedOutput)
{
    LogCapture log;
    LimitsStuckPeer stuck(port());
    ASSERT_TRUE(stuck.connected());
    stuck.send(PacketRing::Frame(PacketRing::CommandSync, attach(3, 50)));
    ASSERT_TRUE(runUntil([&] { return clientObjects(ex, 3).size() == 2; }));

    constexpr int Count = 1600, Payload = 8000;   // 12.8 MB
    qint64 most = 0;
    size_t got = sharer->messages().size();
    for (int i = 1; i <= Count; ++i) {
        ex.Send(mine, 3, false, message(uint32_t(i), 255, 3, mtHeadData, Payload));
        if (i == Count / 2)
            stuck.send(PacketRing::Frame(PacketRing::CommandSync, control(3, QueryNode)));
        if (i % 50 == 0) {
            got += 50;
            ASSERT_TRUE(sharer->waitPackets(got, '@'));
        }
        most = std::max(most, mostQueued(*server()));
    }
    EXPECT_LE(most, Limit) << "most held " << most;
    std::printf("[ figures  ] stuck sharing peer: %lld bytes held at most for %d bytes sent\n", (long long)most,
                Count * (Payload + ConMsgHeaderSize));

    // Read now: the control answer came, the messages are the newest, in order.
    stuck.startReading();
    ASSERT_TRUE(runUntil([&] {
        stuck.readSome();
        return !stuck.packets.empty() && stuck.packets.back().sync == '@' &&
               LE::get32(reinterpret_cast<const uint8_t*>(stuck.packets.back().bytes.constData()) +
                         ConMsgOffset::Payload) == uint32_t(Count);
    }, 30000)) << stuck.packets.size() << " packets read";
    int answers = 0, messages = 0;
    uint32_t last = 0;
    for (const auto& p : stuck.packets) {
        if (p.sync == '#') {
            answers += p.byte(ControlOffset::Command) == QueryNode;
            continue;
        }
        const uint32_t id = LE::get32(reinterpret_cast<const uint8_t*>(p.bytes.constData()) + ConMsgOffset::Payload);
        EXPECT_GT(id, last);
        last = id;
        ++messages;
    }
    EXPECT_EQ(answers, 1);
    EXPECT_LT(messages, Count);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("dropping the oldest messages")).size(), 1)
        << log.warnings().join(u'\n').toStdString();

    goodClientsServed();
    stuck.close();
    EXPECT_TRUE(runUntil([&] { return server()->ActiveConnections() == 1; }));
    EXPECT_EQ(server()->QueuedBytes(), 0);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("messages dropped")).size(), 1)
        << log.warnings().join(u'\n').toStdString();
}

// The command port sends nothing that may be dropped: a client that never reads is closed
// once its output passes the limit, with the reason logged.
TEST_F(ServerLimits, StuckCommandClientIsClosedPastTheLimit)
{
    LogCapture log;
    LimitsStuckPeer stuck(commands.ListeningPort());
    ASSERT_TRUE(stuck.connected());
    ASSERT_TRUE(runUntil([&] { return commands.ActiveConnections() == 2; }));
    const QString info(4000, u'x');
    qint64 most = 0;
    for (int i = 0; i < 4000 && commands.ActiveConnections() == 2; ++i) {
        commands.NotifyLogInfo(info);
        most = std::max(most, mostQueued(commands));
        // The client that reads keeps up.
        if (i % 50 == 0) {
            ASSERT_TRUE(runUntil([&] {
                return asker->closed() || commands.ProcessorOf(commands.Connections(0))->QueuedBytes() == 0;
            }));
        }
    }
    EXPECT_TRUE(runUntil([&] { return commands.ActiveConnections() == 1; }));
    EXPECT_LE(most, Limit) << "most held " << most;
    std::printf("[ figures  ] stuck command client: %lld bytes held at most\n", (long long)most);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("output")).size(), 1) << log.warnings().join(u'\n').toStdString();
    asker->clear();
    goodClientsServed();
}

// Past the most connections the settings allow on a port (64 as shipped), a new one is refused
// and logged; when one goes, the next is taken.
TEST_F(ServerLimits, ConnectionsPastTheSettingAreRefused)
{
    Registry::RegHive hive;
    ASSERT_TRUE(
        ImportRegEdit4({}, QStringLiteral(VELKOR_DEFAULTS_DIR "/30_sharing.reg"), HKEY_CURRENT_USER, true, &hive));
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\Software\\Brantel\\Velkor"));
    for (const char* name : {"ShareMaxConnections", "CommandMaxConnections"})
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("System"), QLatin1String(name), 0),
                  TBasicServerSocket::DefaultMaxConnections)
            << name;
    reg.WriteInteger(QStringLiteral("System"), QStringLiteral("ShareMaxConnections"), 3);
    reg.WriteInteger(QStringLiteral("System"), QStringLiteral("CommandMaxConnections"), 2);
    InstallNodeSharing({0, 0, &reg});
    TConExchange other;
    other.SetActive(true);
    auto* sharing = qobject_cast<TBasicServerSocket*>(other.Server());
    ASSERT_NE(sharing, nullptr);
    TAppCommsServerSocket cmd;
    cmd.RegCtrl = &reg;
    cmd.SetPort(0);
    ASSERT_TRUE(cmd.Open());

    for (TBasicServerSocket* s : {sharing, static_cast<TBasicServerSocket*>(&cmd)}) {
        const int most = s == sharing ? 3 : 2;
        SCOPED_TRACE(most);
        LogCapture log;
        std::vector<std::unique_ptr<TcpTestClient>> clients;
        for (int i = 0; i < most + 2; ++i) {
            clients.push_back(std::make_unique<TcpTestClient>(s->ListeningPort()));
            // One at a time, so which are refused is known.
            ASSERT_TRUE(runUntil([&] {
                return s->ActiveConnections() == std::min(i + 1, most) && (i < most || clients.back()->closed());
            }));
        }
        for (int i = 0; i < most; ++i)
            EXPECT_FALSE(clients[size_t(i)]->closed()) << i;
        EXPECT_EQ(log.warnings().filter(QStringLiteral("most allowed")).size(), 2)
            << log.warnings().join(u'\n').toStdString();

        clients.front().reset();
        ASSERT_TRUE(runUntil([&] { return s->ActiveConnections() == most - 1; }));
        TcpTestClient next(s->ListeningPort());
        ASSERT_TRUE(runUntil([&] { return s->ActiveConnections() == most; }));
        TestSupport::runPending();
        EXPECT_FALSE(next.closed());
    }
    cmd.Close();
    other.SetActive(false);
}

// A connection that sends no whole frame for the idle time is closed and logged; one that
// keeps sending stays, and so does a peer attached to a node, which may listen for ever.
TEST_F(ServerLimits, SilentConnectionsAreClosed)
{
    // Long beside the busy client's pace, so a loaded machine does not make it look silent.
    server()->IdleTimeoutMs = 2000;
    commands.IdleTimeoutMs = 2000;
    // Attached before the quiet ones connect: it has been silent longest.
    std::unique_ptr<TcpTestClient> viewer = attached(attach(3, 10));
    ASSERT_FALSE(viewer->closed());
    for (bool sharing : {true, false}) {
        SCOPED_TRACE(sharing ? "sharing port" : "command port");
        LogCapture log;
        TcpTestClient busy(portOf(sharing));
        ASSERT_TRUE(busy.waitConnected());
        const QByteArray request = sharing ? control(3, QueryNode) : limitsGetVOS();
        QTimer chatter;
        QObject::connect(&chatter, &QTimer::timeout, [&] { busy.sendCommand(request); });
        chatter.start(50);
        TcpTestClient quiet(portOf(sharing));
        ASSERT_TRUE(quiet.waitConnected());
        EXPECT_TRUE(quiet.waitClosed(10000));
        chatter.stop();
        EXPECT_FALSE(busy.closed()) << busy.received().size() << " answers";
        EXPECT_FALSE(viewer->closed());
        EXPECT_EQ(log.warnings().filter(QStringLiteral("no whole frame")).size(), 1)
            << log.warnings().join(u'\n').toStdString();
    }
    goodClientsServed();
}

// The console keeps descriptors for its own files: a connection that would leave fewer than
// the reserve is refused and logged. At start the soft limit is raised as far as allowed.
TEST_F(ServerLimits, DescriptorsAreKeptInReserve)
{
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    if (was.rlim_cur > 256) {
        rlimit lower = was;
        lower.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lower), 0);
    }
    RaiseDescriptorLimit();
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_GE(now.rlim_cur, std::min<rlim_t>(now.rlim_max, 1 << 20));

    const int free = FreeDescriptors();
    ASSERT_GT(free, 20);
    // Each loopback connection here takes two: ours and the console's.
    commands.DescriptorReserve = free - 8;
    LogCapture log;
    std::vector<std::unique_ptr<TcpTestClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<TcpTestClient>(commands.ListeningPort()));
        TcpTestClient& c = *clients.back();
        ASSERT_TRUE(runUntil([&] { return c.socket.state() == QAbstractSocket::ConnectedState || c.closed(); }));
    }
    EXPECT_TRUE(runUntil([&] { return !log.warnings().filter(QStringLiteral("descriptors")).isEmpty(); }))
        << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(runUntil([&] { return commands.ActiveConnections() < 9; }));
    EXPECT_GT(commands.ActiveConnections(), 1);
    clients.clear();
    commands.DescriptorReserve = TBasicServerSocket::DefaultDescriptorReserve;
    goodClientsServed();
    ::setrlimit(RLIMIT_NOFILE, &was);
}
