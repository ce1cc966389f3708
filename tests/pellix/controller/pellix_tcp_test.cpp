// The single-sonar program on its ports, with real peers: a command client on the command port,
// a GPS receiver on a pseudo-terminal the "Comms" settings name, and a ghost of another console
// on the sharing port watching the sonar head the program drives.

#include "pellix_controller_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/sonar_params.h"
#include "core/sonar_processor.h"
#include "core/time_now.h"
#include "links/app_comms_server.h"
#include "links/basic_server_socket.h"
#include "links/node_sharing.h"
#include "links/socket_processor.h"
#include "sensors/con_globals.h"
#include "sim/sim_head_node.h"
#include "sim/sim_nmea_instrument.h"
#include "sonar/con_sonar.h"
#include "support/head_request.h"
#include "support/pty_pair.h"
#include "support/pump.h"
#include "support/tcp_test_client.h"

#include <algorithm>
#include <memory>

using namespace PellixTest;
using TestSupport::runUntil;
using TestSupport::TcpTestClient;

namespace {

constexpr TNodes SonarNode = 2;
constexpr int GpsCom = 5;
const QString HeadKey = QStringLiteral("Heads\\Sonar 2");

// [u16 length][op][payload], as a command client sends it.
QByteArray command(int op, const QByteArray& payload = {})
{
    QByteArray p(3, 0);
    LE::put16(reinterpret_cast<uint8_t*>(p.data()), uint16_t(3 + payload.size()));
    p[2] = char(op);
    return p + payload;
}

// The text of a string answer (op then a NUL-ended string).
QString textOf(const TcpTestClient::Packet& p)
{
    const QByteArray body = p.bytes.mid(3);
    return QString::fromLatin1(body.left(body.indexOf('\0')));
}

QByteArray bytesOf(const TConMsg& m)
{
    return QByteArray(reinterpret_cast<const char*>(m.data()), m.Length());
}

// The first packet of op at or after index from, or none.
const TcpTestClient::Packet* findOp(const TcpTestClient& c, uint8_t op, size_t from = 0)
{
    const auto& all = c.received();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].byte(2) == op)
            return &all[i];
    return nullptr;
}

class PellixTcp : public ControllerFixture
{
protected:
    // Settings as the shipped sample has them: no card, a GPS receiver on a serial port, the
    // head's key, and the application keys a Velkor replaying Pellix's logs reads.
    PellixTcp()
    {
        TRegistryCtrl reg(nullptr, &hive);
        reg.SetRegPath(QLatin1Char('\\') + PellixRoot);
        reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QStringLiteral("None"));
        reg.WriteByte(QStringLiteral("Comms\\GPS_1"), QStringLiteral("ComDevice"), 2);
        reg.WriteBool(QStringLiteral("Comms\\GPS_1"), QStringLiteral("Enabled"), true);
        reg.WriteInteger(QStringLiteral("Comms\\GPS_1"), QStringLiteral("Port"), GpsCom);
        reg.WriteString(QStringLiteral("Apps"), QStringLiteral("CurrentApp"), QStringLiteral("Single Sonar"));
        reg.WriteString(QStringLiteral("Apps\\Single Sonar"), QStringLiteral("AppConfig"), QStringLiteral("1,2,Sonar,"));
        reg.WriteByte(QStringLiteral("Apps\\Single Sonar\\Sonar"), QStringLiteral("AppClass"), 1);
        reg.WriteString(QStringLiteral("Apps\\Single Sonar\\Sonar"), QStringLiteral("Head"), QStringLiteral("Sonar 2"));
        reg.WriteInteger(HeadKey, QStringLiteral("Node"), SonarNode);
        reg.WriteInteger(HeadKey, QStringLiteral("Priority"), 128);
        reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,3000"));
        reg.WriteString(HeadKey, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
        reg.WriteString(HeadKey, QStringLiteral("TxPulse"), QStringLiteral("40,400,10,30"));
        reg.WriteString(HeadKey, QStringLiteral("BinsPerMetre"), QStringLiteral("10,20,40,80"));
        reg.WriteInteger(HeadKey, QStringLiteral("MaxBins"), 800);
    }
    // The window and its head controller go before the parts they run on.
    ~PellixTcp() override
    {
        sonar.reset();
        sim.reset();
        controller.reset();
    }

    // The program as it starts: its head controller handed in, every part up.
    Pellix::TPellixController& start()
    {
        Pellix::TPellixController& c = make();
        // The receiver's port, mapped in the program's own settings.
        gps = std::make_unique<TestSupport::PtyPair>(GpsCom);
        sonar = std::make_unique<TConSonar>();
        sonar->setObjectName(QStringLiteral("SonarClient1"));
        sonar->RegCtrl = c.Store();
        sonar->Key = HeadKey;
        sonar->TimeNow = c.Clock();
        sonar->TimerList = c.Ticks();
        sonar->AutoGetData = true;
        sonar->StopLoadSettings = false;
        sonar->SetConnection(c.MainConn());
        c.SetHead(sonar.get());
        c.Start();
        return c;
    }

    // The simulated head, as its link delivers it to the program's exchange.
    void powerHead()
    {
        sim = std::make_unique<TSimHeadNode>(SonarNode);
        sim->Head().SetLinesPerTick(1);
        sim->Synchronous = true;
        sim->SetConnection(controller->MainConn());
        sim->SetActive(true);
    }
    // One second of the program and of the head.
    void second()
    {
        if (sim)
            sim->tick();
        controller->Ticks()->Tick();
    }

    std::unique_ptr<TestSupport::PtyPair> gps;
    std::unique_ptr<TConSonar> sonar;
    std::unique_ptr<TSimHeadNode> sim;
};

} // namespace

TEST_F(PellixTcp, CommandClientGetsTheApplicationTheProgramAndGpsLines)
{
    Pellix::TPellixController& c = start();
    ASSERT_TRUE(gps->ok());
    ASSERT_TRUE(c.CommandServer()->Listening());
    TcpTestClient client(c.CommandServer()->ListeningPort());
    ASSERT_TRUE(client.waitConnected());

    client.sendCommand(command(9));    // get application
    client.sendCommand(command(49));   // get program file
    ASSERT_TRUE(client.waitPackets(2));
    ASSERT_NE(findOp(client, 8), nullptr);
    EXPECT_EQ(textOf(*findOp(client, 8)), QStringLiteral("Single Sonar"));
    ASSERT_NE(findOp(client, 48), nullptr);
    EXPECT_EQ(textOf(*findOp(client, 48)), QCoreApplication::applicationFilePath());

    // A fix from the receiver reaches the global values and every command client.
    TSimNmeaInstrument receiver;
    const QByteArray sentence = receiver.NextSentence();
    const size_t before = client.received().size();
    ASSERT_TRUE(gps->write(sentence));
    ASSERT_TRUE(runUntil([&] { return findOp(client, 84, before) != nullptr; }));
    EXPECT_EQ(textOf(*findOp(client, 84, before)).trimmed(), QString::fromLatin1(sentence).trimmed());
    EXPECT_EQ(c.Globals()->GPSSentence().trimmed(), QString::fromLatin1(sentence).trimmed());
}

TEST_F(PellixTcp, GhostReceivesLinesWhilePellixStaysMaster)
{
    Pellix::TPellixController& c = start();
    auto* server = qobject_cast<TBasicServerSocket*>(c.MainConn()->Server());
    ASSERT_NE(server, nullptr);

    // Another console watches the sonar as a ghost (priority 0, its own range and bins).
    TcpTestClient ghost(server->ListeningPort());
    ASSERT_TRUE(ghost.waitConnected());
    QByteArray attach = TConSocketProcessor::MakeControl(SonarNode, AttachToNode);
    attach[ControlOffset::Value] = char(200);
    attach[ControlOffset::Class] = char(atSonar);
    attach[ControlOffset::Kind] = char(rctSonarGhost);
    ghost.sendCommand(attach);
    ASSERT_TRUE(ghost.waitPackets(1, '#', TestSupport::DefaultPatienceMs));
    TSonarParamsRec wanted;
    wanted.SetRangeWord(250);
    wanted.SetBins(40);
    ghost.sendMessage(bytesOf(MakeParamsCommand(wanted, SonarNode)));

    // The head comes up: the program's controller talks to it and pings. The ghost answers once
    // the head's board-user message has passed; the client asks as a head controller does, on
    // each alive.
    powerHead();
    const auto ofType = [&](uint8_t type) {
        size_t n = 0;
        for (const auto& m : ghost.messages())
            if (m.byte(ConMsgOffset::MsgType) == type)
                ++n;
        return n;
    };
    const auto ask = [&](uint8_t type) { ghost.sendMessage(bytesOf(TestSupport::headRequest(type, SonarNode))); };
    ASSERT_TRUE(runUntil([&] {
        ask(mtSendBBUser);
        second();
        return ofType(mtBBUserData) > 0;
    }));
    for (int i = 0; i < 3; ++i) {
        const size_t had = ofType(mtHeadData);
        ask(mtSendData);
        ASSERT_TRUE(runUntil([&] {
            second();
            return ofType(mtHeadData) > had;
        })) << "line " << i;
    }
    const auto lines = ghost.messages();
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const TcpTestClient::Packet& m) {
        return m.byte(ConMsgOffset::MsgType) == mtHeadData;
    });
    ASSERT_NE(last, lines.rend());
    EXPECT_EQ(last->bytes.size(), HeadData::Samples + 40) << "the ghost's own bins";
    EXPECT_EQ(c.MainConn()->GetMaster(SonarNode), sonar.get());
    EXPECT_TRUE(sonar->CanSend());
    EXPECT_TRUE(sonar->Active());
}
