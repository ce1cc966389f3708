#include "sharing_fixture.h"

#include "core/logger_link.h"
#include "core/regedit4.h"
#include "links/app_comms_server.h"
#include "links/con_client_sockets.h"
#include "links/con_remote_client_socket.h"
#include "links/peer_filter.h"
#include "links/remote_con_exchange.h"
#include "platform/reg_tree.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/recording_logger.h"
#include "support/test_sonar_head.h"

#include <QNetworkInterface>

using namespace Sharing;
using TestSupport::LogCapture;
using TestSupport::runUntil;
using TestSupport::TRecordingLogger;

namespace {

// Console A serves; console B, made on first use, has node objects whose link is on A.
struct NodeSharing : ServingConsole
{
    std::unique_ptr<TConExchange> consoleB;
    std::vector<std::unique_ptr<TRecordingNode>> bNodes;

    void TearDown() override
    {
        for (auto& n : bNodes)
            n->SetActive(false);
        bNodes.clear();
        consoleB.reset();
        ServingConsole::TearDown();
    }

    TRecordingNode* remote(const char* name, TNodes nd, TPriority prio, TRemoteConnectTypes kind = rctHead)
    {
        if (!consoleB) {
            InstallNodeSharing({0, port(), nullptr});
            consoleB = std::make_unique<TConExchange>();
            consoleB->AllowRemoteConnects = false;
            consoleB->SetActive(true);
        }
        bNodes.push_back(std::make_unique<TRecordingNode>(QString::fromLatin1(name), nd, prio));
        TRecordingNode* n = bNodes.back().get();
        n->ForceRemote = true;
        n->SetIP_Addr(QStringLiteral("127.0.0.1"));
        n->RemoteConnectType = kind;
        n->SetConnection(consoleB.get());
        n->SetActive(true);
        return n;
    }
    TRemoteConExchange* remoteOf(TRecordingNode* n) { return qobject_cast<TRemoteConExchange*>(n->Connection()); }
};

struct AttachCase
{
    const char* name;
    uint8_t prio, cls, kind;
    bool attached;
    int masterState;             // what the peer is told
    const char* objectClass;
    int storedClass;
    bool forwards;               // a message from the peer reaches the local object
    bool localStaysMaster;
};

} // namespace

// The local object: priority 100, class atSonar (1), on its own node per case.
TEST_F(NodeSharing, AttachTable)
{
    const std::vector<AttachCase> cases = {
        {"class 0 attaches to any node", 50, 0, rctBasic, true, 0, "TConBasicClientSocket", 0, false, true},
        {"the node's own class attaches", 50, atSonar, rctBasic, true, 0, "TConBasicClientSocket", 1, false, true},
        {"another class is refused", 50, atProfiler, rctBasic, false, 0, nullptr, 0, false, true},
        {"a class above 35 counts as 0, kept as sent", 50, 200, rctBasic, true, 0, "TConBasicClientSocket", 200,
         false, true},
        {"a kind above 7 is basic", 50, 0, 9, true, 0, "TConBasicClientSocket", 0, false, true},
        {"head", 50, 0, rctHead, true, 0, "TConHeadClientSocket", 0, false, true},
        {"stream forwards without being master", 50, 0, rctStream, true, 0, "TConStreamClientSocket", 0, true, true},
        {"log", 50, 0, rctLog, true, 0, "TConLogClientSocket", 0, false, true},
        {"qelm", 50, 0, rctQelm, true, 0, "TConQelmClientSocket", 0, true, true},
        {"quornav", 50, 0, rctQuorNav, true, 0, "TConQuorNavClientSocket", 0, false, true},
        {"priority 0 is never master", 0, 0, rctBasic, true, 0, "TConBasicClientSocket", 0, false, true},
        {"a higher priority takes master", 200, 0, rctBasic, true, 1, "TConBasicClientSocket", 0, true, false},
        {"a ghost may send but leaves master alone", 200, 0, rctSonarGhost, true, 1, "TConSonarGhostClientSocket", 0,
         false, true},
        {"sidescan ghost", 200, 0, rctSidescanGhost, true, 1, "TConSidescanGhostClientSocket", 0, false, true},
    };

    TNodes nd = 10;
    for (const AttachCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++nd;
        TRecordingNode* mine = local("mine", nd, 100);
        LogCapture log;
        auto peer = attached(attach(nd, c.prio, c.cls, c.kind));
        const auto objects = clientObjects(ex, nd);
        if (!c.attached) {
            EXPECT_TRUE(peer->waitClosed());
            EXPECT_TRUE(objects.empty());
            EXPECT_EQ(log.warnings().filter(QStringLiteral("refused")).size(), 1) << log.warnings().join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(objects.size(), 1u);
        TConNode* obj = objects[0];
        EXPECT_EQ(lastControl(*peer, AttachAck).byte(ControlOffset::Value), atSonar);
        EXPECT_EQ(lastControl(*peer, MasterState).byte(ControlOffset::Value), c.masterState);
        if (c.objectClass) {
            EXPECT_STREQ(obj->metaObject()->className(), c.objectClass);
        }
        EXPECT_EQ(int(obj->ConClass), c.storedClass);
        EXPECT_EQ(obj->RemoteConnectType, c.kind);
        EXPECT_EQ(mine->CanSend(), c.localStaysMaster);
        if (c.kind == rctSonarGhost || c.kind == rctSidescanGhost) {
            EXPECT_EQ(obj->Priority, 0);
        }

        const TConMsg m = message(0xC0FFEE00u + nd, nd, 0);
        peer->sendMessage(bytesOf(m));
        if (c.forwards)
            EXPECT_TRUE(runUntil([&] { return mine->Count(mtHeadData) == 1; }));
        else
            TestSupport::runPending();
        EXPECT_EQ(mine->Count(mtHeadData), c.forwards ? 1 : 0);
        peer.reset();
        EXPECT_TRUE(runUntil([&] { return clientObjects(ex, nd).empty(); }));
        EXPECT_TRUE(mine->CanSend());
    }
}

TEST_F(NodeSharing, ControlCommandsAfterAttach)
{
    TRecordingNode* mine = local("mine", 5, 100, atSonar);
    local("setup", 5, 50, atSetup);

    // Before the attach the node's class (first classed object), after it the master's.
    TcpTestClient early(port());
    ASSERT_TRUE(early.waitConnected());
    early.sendCommand(control(5, QueryNode));
    ASSERT_TRUE(early.waitPackets(1));
    EXPECT_EQ(lastControl(early, QueryNode).byte(ControlOffset::Value), atSonar);

    auto peer = attached(attach(5, 60, 0, rctBasic));
    TConNode* obj = clientObjects(ex, 5).at(0);
    EXPECT_EQ(lastControl(*peer, MasterState).byte(ControlOffset::Value), 0);

    // A second attach and an unknown command are traced only.
    peer->sendCommand(attach(5, 250));
    peer->sendCommand(control(5, 6));
    // Priority above the local master: the peer is told it may send, the local object not.
    peer->clear();
    peer->sendCommand(control(5, SetPriority, 150));
    ASSERT_TRUE(runUntil([&] { return lastControl(*peer, MasterState).byte(ControlOffset::Value) == 1; }));
    EXPECT_EQ(obj->Priority, 150);
    EXPECT_FALSE(mine->CanSend());
    EXPECT_EQ(clientObjects(ex, 5).size(), 1u);

    peer->sendCommand(control(5, QueryNode));
    ASSERT_TRUE(runUntil([&] { return !lastControl(*peer, QueryNode).bytes.isEmpty(); }));
    EXPECT_EQ(lastControl(*peer, QueryNode).byte(ControlOffset::Value), atNull);   // the peer is master now

    // Messages from the local master's list reach the peer as whole messages.
    const TConMsg down = message(77, 255, 5);
    ex.Send(mine, 5, false, down);
    ASSERT_TRUE(peer->waitPackets(1, '@'));
    EXPECT_EQ(peer->messages().back().bytes, bytesOf(down));

    peer->sendCommand(control(5, Detach));
    EXPECT_TRUE(peer->waitClosed());
    EXPECT_TRUE(runUntil([&] { return clientObjects(ex, 5).empty(); }));
    EXPECT_TRUE(mine->CanSend());
}

TEST_F(NodeSharing, HeadClientRoutesToTransmitterAndReceiver)
{
    TRecordingNode* head = local("head", 6, 100);
    TRecordingNode* link = local("link", 255, 100);
    auto peer = attached(attach(6, 200, 0, rctHead));
    ASSERT_EQ(lastControl(*peer, MasterState).byte(ControlOffset::Value), 1);

    peer->sendMessage(bytesOf(message(1, 255, 6, mtHeadCommand)));
    ASSERT_TRUE(runUntil([&] { return head->Count(mtHeadCommand) == 1 && link->Count(mtHeadCommand) == 1; }));

    // Not master: only an unaddressed message goes, and only to the node's first object.
    peer->sendCommand(control(6, SetPriority, 10));
    ASSERT_TRUE(runUntil([&] { return lastControl(*peer, MasterState).byte(ControlOffset::Value) == 0; }));
    peer->sendMessage(bytesOf(message(2, 255, 6, mtHeadCommand)));
    peer->sendMessage(bytesOf(message(3, 0, 0, mtHeadCommand)));
    ASSERT_TRUE(runUntil([&] { return head->Count(mtHeadCommand) == 2; }));
    EXPECT_EQ(head->Ids().back(), 3u);
    EXPECT_EQ(link->Count(mtHeadCommand), 1);
}

TEST_F(NodeSharing, LogClientTakesOnlyItsKeyAndLogs)
{
    TRecordingNode* mine = local("mine", 7, 100);
    TRecordingLogger logger;
    logger.logging = true;
    ex.SetLogger(&logger);
    const QByteArray key("ABCDEFGHIJKLMNOP");
    auto peer = attached(attach(7, 50, 0, rctLog, key));
    ASSERT_EQ(clientObjects(ex, 7).size(), 1u);

    TConMsg keyed = message(0, 255, 7, mtHeadData, 20);
    keyed.setBytes(ConMsgOffset::Payload, key.constData(), 16);
    TConMsg other = keyed;
    other.setU8(ConMsgOffset::Payload + 15, 'Q');
    ex.Send(mine, 7, false, other);
    ex.Send(mine, 7, false, message(9, 255, 7));   // too short to hold a key
    ex.Send(mine, 7, false, keyed);
    ASSERT_TRUE(peer->waitPackets(1, '@'));
    TestSupport::runPending();
    ASSERT_EQ(peer->messages().size(), 1u);
    EXPECT_EQ(peer->messages()[0].bytes, bytesOf(keyed));

    peer->sendMessage(bytesOf(message(5, 7, 0)));
    ASSERT_TRUE(runUntil([&] { return logger.logged.size() == 1; }));
    EXPECT_EQ(mine->Count(mtHeadData), 0);

    TNodeVersionRec ver;
    TNodeParamsRec params;
    clientObjects(ex, 7)[0]->GetVersionRec(ver);
    clientObjects(ex, 7)[0]->GetParamsRec(params);
    EXPECT_EQ(ver.Length(), 26);
    EXPECT_EQ(ver.MsgType(), mtVersionData);
    EXPECT_EQ(ver.Tx(), 7);
    EXPECT_EQ(params.Length(), 265);
    EXPECT_EQ(params.MsgType(), mtBBUserData);
    ex.SetLogger(nullptr);
}

// Wire writes may not touch what names settings or orders the lists.
TEST_F(NodeSharing, SetPropertyRefusesIdentity)
{
    TRecordingNode* mine = local("mine", 8, 100);
    mine->Key = QStringLiteral("Heads\\Sonar1");
    mine->Tag = 3;
    auto peer = attached(attach(8, 50));
    struct Write
    {
        const char* text;
        bool changes;
    };
    const Write writes[] = {
        {"Key,Evil", false}, {"key,Evil", false}, {"Tag,9", false}, {"Node,9", false}, {"Priority,255", false},
        {"objectName,x", false}, {"Name,x", false}, {"ForceRemote", false}, {"ForceRemote,True", true},
    };
    for (const Write& w : writes)
        peer->sendCommand(textControl(8, SetProperty, w.text));
    ASSERT_TRUE(runUntil([&] { return mine->ForceRemote; }));
    EXPECT_EQ(mine->Key, QStringLiteral("Heads\\Sonar1"));
    EXPECT_EQ(mine->Tag, 3);
    EXPECT_EQ(mine->Node(), 8);
    EXPECT_EQ(mine->Priority, 100);
    EXPECT_EQ(mine->objectName(), QStringLiteral("mine"));
    EXPECT_FALSE(peer->closed());
}

TEST_F(NodeSharing, RefusingRemoteConnectsOpensNoListener)
{
    InstallNodeSharing({0, 0, nullptr});
    TConExchange ex;
    ex.AllowRemoteConnects = false;
    ex.SetActive(true);
    EXPECT_EQ(ex.Server(), nullptr);
    ex.Shutdown();
    ex.SetActive(false);
    ex.SetActive(true);
    EXPECT_EQ(ex.Server(), nullptr);
    ex.SetActive(false);

    ex.AllowRemoteConnects = true;
    ex.SetActive(true);
    ASSERT_NE(ex.Server(), nullptr);
    ex.Shutdown();
    EXPECT_EQ(ex.Server(), nullptr);
}

TEST_F(NodeSharing, ListenerPortInUseWarnsAndRunsOn)
{
    InstallNodeSharing({port(), 0, nullptr});
    LogCapture log;
    TConExchange second;
    second.SetActive(true);
    EXPECT_TRUE(second.Active());
    EXPECT_EQ(second.Server(), nullptr);
    EXPECT_EQ(log.warnings().filter(QStringLiteral("Cannot listen")).size(), 1);
}

TEST_F(NodeSharing, AllowedPeerTable)
{
    struct Case
    {
        const char* allowed;
        const char* peer;
        bool ok;
    };
    const Case cases[] = {
        {"", "127.0.0.1", true},
        {"", "127.5.6.7", true},
        {"", "::1", true},
        {"", "::ffff:127.0.0.1", true},
        {"", "10.0.0.5", false},
        {"10.0.0.5", "10.0.0.5", true},
        {"10.0.0.5", "::ffff:10.0.0.5", true},
        {"10.0.0.5", "10.0.0.6", false},
        {"10.0.0.0/8, 192.168.1.0/24", "10.200.1.2", true},
        {"10.0.0.0/8, 192.168.1.0/24", "192.168.2.1", false},
        {"::ffff:10.0.0.0/104", "10.9.9.9", true},
        {"fd00::/8", "fd00::1", true},
        {"fd00::/8", "fe80::1", false},
        {"junk, 10.0.0.7", "10.0.0.7", true},
        {"junk", "10.0.0.7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allowed) + " / " + c.peer);
        TPeerFilter f;
        f.SetAllowed(QString::fromLatin1(c.allowed));
        EXPECT_EQ(f.Allows(QHostAddress(QString::fromLatin1(c.peer))), c.ok);
    }
    TPeerFilter f;
    EXPECT_EQ(f.SetAllowed(QStringLiteral("junk,10.0.0.1/99,1.2.3.4")), (QStringList{"junk", "10.0.0.1/99"}));
}

TEST_F(NodeSharing, NonLoopbackPeerRefusedUnlessListed)
{
    QHostAddress mine;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            mine = a;
            break;
        }
    if (mine.isNull())
        GTEST_SKIP() << "this machine has no non-loopback IPv4 address to connect from";

    {
        LogCapture log;
        TcpTestClient c(port(), mine, mine);
        EXPECT_TRUE(c.waitClosed());
        EXPECT_TRUE(runUntil([&] { return log.warnings().filter(mine.toString()).size() == 1; }));
        EXPECT_EQ(server()->ActiveConnections(), 0);
    }
    server()->SetAllowedPeers(mine.toString());
    TcpTestClient c(port(), mine, mine);
    ASSERT_TRUE(c.waitConnected());
    c.sendCommand(control(1, QueryNode));
    EXPECT_TRUE(c.waitPackets(1));
}


TEST_F(NodeSharing, RemoteNodeObjectTakesMasterAndTalksThrough)
{
    TRecordingNode* a = local("A", 4, 100);
    TRecordingNode* link = local("link", 255, 100);
    TRecordingNode* b = remote("B", 4, 200);
    TRemoteConExchange* rex = remoteOf(b);
    ASSERT_NE(rex, nullptr);
    EXPECT_EQ(consoleB->RemoteCount(), 1);

    ASSERT_TRUE(runUntil([&] { return b->CanSend(); }));
    EXPECT_FALSE(a->CanSend());
    EXPECT_EQ(b->connectedCalls.back(), true);

    // B to its device: through A's exchange to A's link list and node list.
    const TConMsg cmd = message(11, 255, 4, mtHeadCommand);
    rex->Send(b, 255, false, cmd);
    ASSERT_TRUE(runUntil([&] { return link->Count(mtHeadCommand) == 1 && a->Count(mtHeadCommand) == 1; }));
    // A's node list to B, time stamp and all.
    TConMsg reply = message(12, 4, 255);
    reply.setTime(45000.25);
    ex.Send(link, 4, false, reply);
    ASSERT_TRUE(runUntil([&] { return b->Count(mtHeadData) == 1; }));
    EXPECT_EQ(bytesOf(b->Messages().back()), bytesOf(reply));

    // B leaves: its private exchange goes, A's object is master again.
    b->SetActive(false);
    EXPECT_EQ(b->Connection(), consoleB.get());
    ASSERT_TRUE(runUntil([&] { return a->CanSend() && consoleB->RemoteCount() == 0; }));
    EXPECT_TRUE(clientObjects(ex, 4).empty());
}

TEST_F(NodeSharing, MasterOnlyAgainWhenTheServerSaysSo)
{
    local("A", 4, 100);
    TRecordingNode* b = remote("B", 4, 200);
    TRemoteConExchange* rex = remoteOf(b);
    rex->AttachClient()->Socket().RetryInterval = 20;
    ASSERT_TRUE(runUntil([&] { return b->CanSend(); }));

    const quint16 was = port();
    ex.SetActive(false);
    ASSERT_TRUE(runUntil([&] { return !b->CanSend(); }));
    EXPECT_EQ(b->connectedCalls.back(), false);

    // Back, with a master of higher priority than B: B stays a listener.
    InstallNodeSharing({was, was, nullptr});
    ex.SetActive(true);
    ASSERT_NE(server(), nullptr);
    local("A2", 4, 250);
    const size_t changes = b->listChanges.size();
    ASSERT_TRUE(runUntil([&] { return b->connectedCalls.back() && b->listChanges.size() > changes; }));
    EXPECT_FALSE(b->CanSend());
    nodes.back()->SetActive(false);
    EXPECT_TRUE(runUntil([&] { return b->CanSend(); }));
}

TEST_F(NodeSharing, HigherOfTwoRemotesIsMasterUntilItLeaves)
{
    local("A", 4, 0);
    TRecordingNode* low = remote("low", 4, 120);
    TRecordingNode* high = remote("high", 4, 220);
    EXPECT_TRUE(runUntil([&] { return high->CanSend() && !low->CanSend() && clientObjects(ex, 4).size() == 2; }));
    high->SetActive(false);
    EXPECT_TRUE(runUntil([&] { return low->CanSend(); }));
}

TEST_F(NodeSharing, QueryAnswersReachTheHook)
{
    local("A", 4, 100, atProfiler);
    TRecordingNode* b = remote("B", 4, 50);
    TConBasicRemoteClientSocket* client = remoteOf(b)->AttachClient();
    int answered = -1;
    client->OnQueryAnswer = [&](TConBasicRemoteClientSocket*, TSocketPacketProcessor*, uint8_t cls, TNodes nd) {
        answered = nd == 4 ? cls : -2;
    };
    ASSERT_TRUE(runUntil([&] { return client->Processor() && clientObjects(ex, 4).size() == 1; }));
    QByteArray q = control(4, QueryNode);
    client->Processor()->SendControl(q);
    ASSERT_TRUE(runUntil([&] { return answered != -1; }));
    EXPECT_EQ(answered, atProfiler);
}

TEST_F(NodeSharing, PropertyCommands)
{
    TestSupport::TestSonarHead head(QStringLiteral("sonar"), 100, 9);
    head.SetConnection(&ex);
    head.SetActive(true);
    auto peer = attached(attach(9, 50));
    const auto answer = [&](uint8_t cmd, const QByteArray& text) {
        peer->clear();
        peer->sendCommand(text.isEmpty() ? control(9, cmd) : textControl(9, cmd, text));
        EXPECT_TRUE(peer->waitPackets(1, '#'));
        const auto p = peer->commands().at(0);
        EXPECT_EQ(p.byte(ControlOffset::Node), 9);
        return TConSocketProcessor::ControlText(p.bytes);
    };

    const QStringList names = answer(GetPropertyNames, {}).split(u',');
    ASSERT_GE(names.size(), 10);
    EXPECT_EQ(names[0], QStringLiteral("TestSupport::TestSonarHead"));
    QStringList sorted = names.mid(1);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names.mid(1), sorted);
    EXPECT_TRUE(names.contains(QStringLiteral("Gain")));
    EXPECT_TRUE(names.contains(QStringLiteral("Name")));
    EXPECT_FALSE(names.contains(QStringLiteral("objectName")));

    struct Info
    {
        const char* ask;
        const char* answer;
    };
    const Info infos[] = {
        {"Gain", "Gain,50,tkClass,TIntProp"},
        {"gAIN", "gAIN,50,tkClass,TIntProp"},
        {"Frequency", "Frequency,0,tkClass,TBooProp"},
        {"ForceRemote", "ForceRemote,False,tkEnumeration"},
        {"Priority", "Priority,100,tkInteger"},
        {"Unpublished", "Unpublished,,tkUnknown"},
    };
    for (const Info& i : infos)
        EXPECT_EQ(answer(GetPropertyInfo, i.ask), QLatin1String(i.answer)) << i.ask;

    // Writes go through the parameter's setter; text that is no number changes nothing.
    peer->sendCommand(textControl(9, SetProperty, "Gain,abc"));
    peer->sendCommand(textControl(9, SetProperty, "Gain"));
    peer->sendCommand(textControl(9, SetProperty, "gain,70"));
    ASSERT_TRUE(runUntil([&] { return head.Gain()->GetValue() == 70; }));
    EXPECT_EQ(head.SetCalls.value(QStringLiteral("Gain")), 1);

    // Names and infos from the peer reach the target's events.
    QStringList heard;
    head.OnRemotePropertyNames = [&](TConNode*, TNodes nd, const QString& s) { heard << QStringLiteral("names %1 %2").arg(nd).arg(s); };
    head.OnRemotePropertyInfo = [&](TConNode*, TNodes nd, const QString& s) { heard << QStringLiteral("info %1 %2").arg(nd).arg(s); };
    peer->sendCommand(textControl(9, PropertyNames, "X,a,b"));
    peer->sendCommand(textControl(9, PropertyInfo, "a,1,tkInteger"));
    ASSERT_TRUE(runUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (QStringList{"names 9 X,a,b", "info 9 a,1,tkInteger"}));
    head.OnRemotePropertyNames = nullptr;
    head.OnRemotePropertyInfo = nullptr;
    head.SetActive(false);
}

// The shipped settings allow no host beyond this machine on either port; both listeners read
// their lists from the settings each time they open.
TEST_F(NodeSharing, AllowedPeersComeFromTheSettings)
{
    Registry::RegHive hive;
    ASSERT_TRUE(ImportRegEdit4({}, QStringLiteral(VELKOR_DEFAULTS_DIR "/30_sharing.reg"), HKEY_CURRENT_USER, true, &hive));
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\Software\\Brantel\\Velkor"));
    for (const char* name : {"ShareAllowedPeers", "CommandAllowedPeers"}) {
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("System"), QLatin1String(name))) << name;
        EXPECT_EQ(reg.ReadString(QStringLiteral("System"), QLatin1String(name), QStringLiteral("x")), QString()) << name;
    }

    reg.WriteString(QStringLiteral("System"), QStringLiteral("ShareAllowedPeers"), QStringLiteral("10.0.0.1, sharejunk"));
    reg.WriteString(QStringLiteral("System"), QStringLiteral("CommandAllowedPeers"), QStringLiteral("cmdjunk"));
    InstallNodeSharing({0, 0, &reg});
    LogCapture log;
    TConExchange other;
    other.SetActive(true);
    ASSERT_NE(other.Server(), nullptr);
    TAppCommsServerSocket commands;
    commands.RegCtrl = &reg;
    commands.SetPort(0);
    ASSERT_TRUE(commands.Open());
    EXPECT_EQ(log.warnings().filter(QStringLiteral("ignored sharejunk")).size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_EQ(log.warnings().filter(QStringLiteral("ignored cmdjunk")).size(), 1);
    other.SetActive(false);
}
