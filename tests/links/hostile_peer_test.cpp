#include "sharing_fixture.h"

#include "core/byte_order.h"
#include "links/app_comms_server.h"
#include "support/log_capture.h"
#include "support/tcp_frames.h"

using namespace Sharing;
using TestSupport::LogCapture;
using TestSupport::runUntil;
using TestSupport::withLength;

namespace {

// Both ports of one console, each with a well-behaved client: on the sharing port an attached
// master, on the command port a client whose gets are answered.
struct HostilePeer : BothPorts
{
    void configure() override
    {
        server()->FrameTimeoutMs = 100;
        commands.FrameTimeoutMs = 100;
    }

    // The good clients still have everything they had.
    void goodClientsUnharmed()
    {
        ASSERT_FALSE(sharer->closed());
        ASSERT_EQ(clientObjects(ex, 3).size(), 1u);
        EXPECT_TRUE(clientObjects(ex, 3)[0]->CanSend());
        EXPECT_FALSE(mine->CanSend());
        const size_t before = sharer->messages().size();
        ex.Send(mine, 3, false, message(5, 255, 3));
        EXPECT_TRUE(sharer->waitPackets(before + 1, '@'));

        ASSERT_FALSE(asker->closed());
        const size_t asked = asker->received().size();
        QByteArray get(3, 0);
        LE::put16(reinterpret_cast<uint8_t*>(get.data()), 3);
        get[2] = 3;
        asker->sendCommand(get);
        ASSERT_TRUE(asker->waitPackets(asked + 1));
        EXPECT_EQ(uint8_t(asker->received().back().bytes[2]), 2);
    }
};

QByteArray header(char sync, int n)
{
    return QByteArray(1, sync) + PacketRing::HeaderDigits(uint16_t(n)) + char(n & 0xFF) + char(n >> 8);
}

// A "#" frame around the given packet body.
QByteArray framed(const QByteArray& body)
{
    return PacketRing::Frame(PacketRing::CommandSync, withLength(body));
}

struct Hostile
{
    const char* name;
    QByteArray sharingBytes;
    QByteArray commandBytes;
    const char* reason;   // in the warning
};

} // namespace

TEST_F(HostilePeer, EachRuleClosesOnlyTheOffender)
{
    const QByteArray garbage(1100, 'z');
    const std::vector<Hostile> cases = {
        {"garbage", garbage, garbage, "garbage"},
        {"frame left unfinished", header('#', 23) + "abc", header('#', 11) + "ab", "frame unfinished"},
        {"huge command length", header('#', 9000), header('#', 9000), "command length 9000"},
        {"packet too short for anything", header('#', 2), header('#', 2), "short packet"},
        {"short message", header('@', 10) + QByteArray(8, 1), header('@', 10) + QByteArray(8, 1), "short message"},
        {"short control packet", framed(QByteArray("\x03\x01", 2) + QByteArray(6, 0)), QByteArray(),
         "command 1 needs 23"},
        {"control packet without a command", framed(QByteArray("\x03", 1)), QByteArray(), "needs 4"},
        {"short command payload", QByteArray(), framed(QByteArray("\x04\x01\x02", 3)), "its payload needs 11"},
    };
    for (const Hostile& c : cases) {
        for (bool sharing : {true, false}) {
            const QByteArray& bytes = sharing ? c.sharingBytes : c.commandBytes;
            if (bytes.isEmpty())
                continue;
            SCOPED_TRACE(std::string(c.name) + (sharing ? " on the sharing port" : " on the command port"));
            LogCapture log;
            TcpTestClient bad(portOf(sharing));
            ASSERT_TRUE(bad.waitConnected());
            bad.sendRaw(bytes);
            EXPECT_TRUE(bad.waitClosed());
            const QStringList warned = log.warnings().filter(QLatin1String(c.reason));
            EXPECT_EQ(warned.size(), 1) << log.warnings().join(u'\n').toStdString();
            if (!warned.isEmpty()) {
                EXPECT_TRUE(warned[0].contains(QStringLiteral("127.0.0.1"))) << warned[0].toStdString();
            }
            goodClientsUnharmed();
        }
    }
}

// A peer that goes away in the middle of a frame: what it sent of the frame is reported lost.
TEST_F(HostilePeer, EndingMidFrameIsLogged)
{
    for (bool sharing : {true, false}) {
        LogCapture log;
        {
            TcpTestClient bad(portOf(sharing));
            ASSERT_TRUE(bad.waitConnected());
            bad.sendRaw(header('#', 23) + "abcdef");
            // Both good clients and this one.
            ASSERT_TRUE(runUntil([&] { return server()->ActiveConnections() + commands.ActiveConnections() == 3; }));
        }
        EXPECT_TRUE(runUntil([&] { return !log.warnings().filter(QStringLiteral("13 bytes not handed on")).isEmpty(); }))
            << log.warnings().join(u'\n').toStdString();
        goodClientsUnharmed();
    }
}
