#pragma once

// A console's exchange serving on a loopback port of its own, recording node objects on it,
// and the control packets a peer sends.

#include "core/con_exchange.h"
#include "links/app_comms_server.h"
#include "links/con_exchange_server_socket.h"
#include "links/node_sharing.h"
#include "links/socket_processor.h"
#include "support/pump.h"
#include "support/recording_node.h"
#include "support/tcp_test_client.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Sharing {

using TestSupport::TcpTestClient;
using TestSupport::TRecordingNode;

inline QByteArray control(TNodes nd, uint8_t cmd, uint8_t value = 0)
{
    QByteArray p = TConSocketProcessor::MakeControl(nd, cmd);
    p[ControlOffset::Value] = char(value);
    return p;
}

inline QByteArray attach(TNodes nd, uint8_t prio, uint8_t cls = 0, uint8_t kind = 0, const QByteArray& key = {})
{
    QByteArray p = control(nd, AttachToNode, prio);
    p[ControlOffset::Class] = char(cls);
    p[ControlOffset::Kind] = char(kind);
    for (int i = 0; i < key.size() && i < ControlKeySize; ++i)
        p[ControlOffset::Key + i] = key[i];
    return p;
}

inline QByteArray textControl(TNodes nd, uint8_t cmd, const QByteArray& text)
{
    QByteArray p(4, 0);
    p[0] = char((4 + text.size()) & 0xFF);
    p[1] = char((4 + text.size()) >> 8);
    p[2] = char(nd);
    p[3] = char(cmd);
    return p + text;
}

// A node message whose first payload word is id.
inline TConMsg message(uint32_t id, TNodes tx, TNodes rx, uint8_t type = mtHeadData, int payload = 4)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    m.setTx(tx);
    m.setRx(rx);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(tx);
    m.setU32(ConMsgOffset::Payload, id);
    return m;
}

inline QByteArray bytesOf(const TConMsg& m)
{
    return QByteArray(reinterpret_cast<const char*>(m.data()), m.Length());
}

// The server-side objects on list nd.
inline std::vector<TConNode*> clientObjects(const TBasicConExchange& ex, TNodes nd)
{
    std::vector<TConNode*> v;
    if (const TConNodeList* l = ex.GetNodeList(nd))
        for (int i = 0; i < l->Count(); ++i)
            if (l->Items(i)->IsClientSocket())
                v.push_back(l->Items(i));
    return v;
}

// The last control packet of a command a peer received, or an empty one.
inline TcpTestClient::Packet lastControl(const TcpTestClient& c, uint8_t cmd)
{
    const auto all = c.commands();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->byte(ControlOffset::Command) == cmd)
            return *it;
    return {};
}

struct ServingConsole : ::testing::Test
{
    TConExchange ex;
    std::vector<std::unique_ptr<TRecordingNode>> nodes;

    void SetUp() override
    {
        InstallNodeSharing({0, 0, nullptr});
        ex.SetActive(true);
        ASSERT_NE(server(), nullptr);
    }
    void TearDown() override
    {
        ex.SetActive(false);
        for (auto& n : nodes)
            n->SetActive(false);
    }

    TConExchangeServerSocket* server() const { return qobject_cast<TConExchangeServerSocket*>(ex.Server()); }
    quint16 port() const { return server()->ListeningPort(); }

    TRecordingNode* local(const char* name, TNodes nd, TPriority prio, TAppClasses cls = atSonar)
    {
        nodes.push_back(std::make_unique<TRecordingNode>(QString::fromLatin1(name), nd, prio));
        TRecordingNode* n = nodes.back().get();
        n->ConClass = cls;
        n->SetConnection(&ex);
        n->SetActive(true);
        return n;
    }

    // A peer attached to nd; waits for its acknowledgement and first master state.
    std::unique_ptr<TcpTestClient> attached(const QByteArray& attachPacket)
    {
        auto c = std::make_unique<TcpTestClient>(port());
        EXPECT_TRUE(c->waitConnected());
        c->sendCommand(attachPacket);
        EXPECT_TRUE(TestSupport::runUntil([&] {
            return !lastControl(*c, MasterState).bytes.isEmpty() || c->closed();
        }));
        return c;
    }
};

// Both ports of one console, each with a client that behaves: on the sharing port a peer
// attached to node 3, on the command port one whose gets are answered. A fixture sets its
// limits on both servers in configure(), before the command port opens.
struct BothPorts : ServingConsole
{
    TAppCommsServerSocket commands;
    TRecordingNode* mine = nullptr;
    std::unique_ptr<TcpTestClient> sharer, asker;

    virtual void configure() {}

    void SetUp() override
    {
        ServingConsole::SetUp();
        commands.SetPort(0);
        configure();
        ASSERT_TRUE(commands.Open());
        commands.OnGetVOS = [](TAppCommsServerSocket*) { return 1500.0; };
        mine = local("mine", 3, 100);
        sharer = attached(attach(3, 200));
        ASSERT_EQ(lastControl(*sharer, MasterState).byte(ControlOffset::Value), 1);
        asker = std::make_unique<TcpTestClient>(commands.ListeningPort());
        ASSERT_TRUE(asker->waitConnected());
    }
    void TearDown() override
    {
        commands.Close();
        ServingConsole::TearDown();
    }

    quint16 portOf(bool sharing) const { return sharing ? port() : commands.ListeningPort(); }
};

} // namespace Sharing
