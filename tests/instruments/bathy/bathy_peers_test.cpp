#include "bathy_fixture.h"

#include "links/con_exchange_server_socket.h"
#include "links/node_sharing.h"
#include "support/pump.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace BathyPeersTest {

using namespace BathyFixture;
using TestSupport::runUntil;

constexpr int PeersTop = 60;

// Console A: the master on node 40 with a loaded profile and a head of image type 4, and a
// passive observer on node 40 that counts what the master sends its peers.
struct PeersRig : Rig
{
    QTemporaryDir dir;
    std::unique_ptr<TConBathy> master;
    std::vector<std::unique_ptr<TConBathy>> peers;
    TRecordingNode obs{"obs", HeadNode, 1};

    PeersRig()
    {
        writeHead(MasterKey, 100);
        master = make(MasterKey, QStringLiteral("master"));
        master->SetActive(true);
        obs.SetConnection(&ex);
        obs.SetActive(true);
        startHead(4, cfgType4());
        const QString file = dir.filePath(QStringLiteral("p.BP3"));
        writeFile(file, profileText(PeersTop));
        QString error;
        EXPECT_TRUE(master->LoadProfile(file, &error)) << error.toStdString();
    }
    ~PeersRig()
    {
        for (auto& p : peers)
            p->SetActive(false);
        obs.SetActive(false);
    }

    TConBathy* localPeer(const QString& key, TPriority prio)
    {
        writeHead(key, prio);
        peers.push_back(make(key, key.section(u' ', -1)));
        peers.back()->SetActive(true);
        return peers.back().get();
    }

    // How often the master sent each column to its peers.
    std::array<int, 8> columnSends() const
    {
        std::array<int, 8> n{};
        for (const TConMsg& m : obs.Messages())
            if (m.MsgType() == mtSendBathyProfile && m.u8(15) < 8)
                ++n[m.u8(15)];
        return n;
    }
    // What of the profile exchange reached the links' place.
    int profileTrafficAtLink() const
    {
        int n = 0;
        for (const TConMsg& m : link.Messages())
            n += m.MsgType() == mtBathyProfile || m.MsgType() == mtSendBathyProfileReq ||
                 m.MsgType() == mtSendBathyProfile;
        return n;
    }
};

void expectSameProfile(const TConBathy& got, const TConBathy& master)
{
    ASSERT_EQ(got.ProfileTop(), master.ProfileTop());
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(std::memcmp(got.Profile().ColumnData(c), master.Profile().ColumnData(c), 6401 * sizeof(double)), 0)
            << "column " << c;
    EXPECT_EQ(got.AwaitedColumn(), -1);
}

TEST(BathyPeers, ALocalPeerPullsEightColumns)
{
    PeersRig rig;
    ASSERT_EQ(rig.master->ProfileTop(), PeersTop);
    TConBathy* peer = rig.localPeer(PeerKey, 50);
    expectSameProfile(*peer, *rig.master);
    EXPECT_EQ(rig.columnSends(), (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(rig.profileTrafficAtLink(), 0);

    // A new profile at the master: cleared with notice, and the peer follows.
    rig.master->ClearProfile(true);
    EXPECT_EQ(peer->ProfileTop(), 0);
    EXPECT_EQ(peer->Profile().Value(0, 20), 0.0);
    EXPECT_EQ(rig.columnSends(), (std::array<int, 8>{2, 2, 2, 2, 2, 2, 2, 2}));
    // A peer never answers a request.
    const auto before = rig.columnSends();
    TConMsg req(16);
    req.setMsgType(mtSendBathyProfileReq);
    req.setSeq(SeqSingle);
    req.setNode(HeadNode);
    peer->Write(req);
    EXPECT_EQ(rig.columnSends(), before);
}

// Each non-master asks once per column; the master answers each request to all of them, and
// the columns a peer did not ask for are stored without asking again.
TEST(BathyPeers, TwoLocalNonMastersEachColumnGoesOutTwice)
{
    PeersRig rig;
    TConBathy* first = rig.localPeer(PeerKey, 50);
    TConBathy* second = rig.localPeer(Peer2Key, 40);
    expectSameProfile(*first, *rig.master);
    expectSameProfile(*second, *rig.master);
    // The first peer pulled once when it came and once more on the second's arrival; the
    // second pulled once.
    EXPECT_EQ(rig.columnSends(), (std::array<int, 8>{3, 3, 3, 3, 3, 3, 3, 3}));

    const auto before = rig.columnSends();
    rig.master->SendProfileNotice();
    const auto after = rig.columnSends();
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(after[size_t(c)] - before[size_t(c)], 2) << "column " << c;
    EXPECT_EQ(rig.profileTrafficAtLink(), 0);
}

// Console B holds a peer whose link is console A: its requests travel over TCP to list 255 there
// and on to A's master, never to a head.
TEST(BathyPeers, ATcpConsoleAndALocalPeerPullByteIdenticalColumns)
{
    PeersRig rig;
    InstallNodeSharing({0, 0, nullptr});
    rig.ex.AllowRemoteConnects = true;
    rig.ex.SetActive(true);
    auto* server = qobject_cast<TConExchangeServerSocket*>(rig.ex.Server());
    ASSERT_NE(server, nullptr);
    TConBathy* local = rig.localPeer(PeerKey, 50);
    expectSameProfile(*local, *rig.master);
    const auto beforeB = rig.columnSends();

    InstallNodeSharing({0, server->ListeningPort(), nullptr});
    auto consoleB = std::make_unique<TConExchange>();
    consoleB->AllowRemoteConnects = false;
    consoleB->TimeNow = &rig.clock;
    consoleB->TimerList = &rig.timers;
    consoleB->SetActive(true);
    const QString keyB = QStringLiteral("Heads\\Bathy 40 B");
    rig.writeHead(keyB, 30);
    rig.reg.WriteString(keyB, QStringLiteral("Location"), QStringLiteral("Top"));
    rig.reg.WriteString(QStringLiteral("Locations"), QStringLiteral("Top"), QStringLiteral("127.0.0.1"));
    TConGlobals globalsB;
    auto remote = std::make_unique<TConBathy>();
    remote->setObjectName(QStringLiteral("remote"));
    remote->RegCtrl = &rig.reg;
    remote->Key = keyB;
    remote->TimeNow = &rig.clock;
    remote->TimerList = &rig.timers;
    remote->Globals = &globalsB;
    remote->ForceRemote = true;
    remote->SetConnection(consoleB.get());
    remote->SetActive(true);
    ASSERT_TRUE(remote->Active());
    EXPECT_FALSE(remote->Connection()->IsLocal());

    // Console B may hear the local peer's pull before its own notice; its own pull is done when
    // column 7 went out for it and came back.
    EXPECT_TRUE(runUntil([&] { return rig.columnSends()[7] - beforeB[7] == 2 && remote->AwaitedColumn() == -1; }, 10000));
    expectSameProfile(*remote, *rig.master);
    expectSameProfile(*local, *rig.master);
    // The master's modes and offsets reached console B as well.
    EXPECT_TRUE(runUntil([&] { return remote->DensityMode() == rig.master->DensityMode(); }));
    rig.master->SetParamDQOffset(321);
    EXPECT_TRUE(runUntil([&] { return remote->ParamDQOffset() == 321; }));

    // With two non-masters on the node each column went out twice: once for the local peer's
    // pull when console B arrived, once for console B's.
    const auto after = rig.columnSends();
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(after[size_t(c)] - beforeB[size_t(c)], 2) << "column " << c;
    EXPECT_EQ(rig.profileTrafficAtLink(), 0);
    EXPECT_TRUE(remote->CanSend() == false);

    // Console B goes first, as the sharing tests take two consoles down.
    remote->SetActive(false);
    remote.reset();
    consoleB.reset();
    // Console A lets go of its side of the link before it goes down itself.
    const auto clientOnA = [&] {
        const TConNodeList* l = rig.ex.GetNodeList(HeadNode);
        for (int i = 0; l && i < l->Count(); ++i)
            if (l->Items(i)->IsClientSocket())
                return true;
        return false;
    };
    EXPECT_TRUE(runUntil([&] { return !clientOnA(); }));
    rig.ex.SetActive(false);
    InstallNodeSharing({0, 0, nullptr});
}

} // namespace BathyPeersTest
