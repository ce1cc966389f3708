// The positioning hub's high-speed link: frames cut from the byte stream however it arrives,
// bad headers and stalled frames given up, blocks handed to the hub's node in parts.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "links/con_quor_nav_ruvel_hs_comms.h"
#include "links/hub_frame.h"
#include "platform/reg_tree.h"
#include "support/log_capture.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;
using TestSupport::TRecordingNode;

// "!", the length in eight upper-case digits, then the block: its length word and fill bytes.
QByteArray frame(uint32_t L, const char* digits = nullptr, uint32_t word = 0)
{
    QByteArray f = "!" + (digits ? QByteArray(digits) : QByteArray::number(L, 16).toUpper().rightJustified(8, '0'));
    QByteArray block(qsizetype(L < 4 ? 4 : L), '\0');
    LE::put32(reinterpret_cast<uint8_t*>(block.data()), word ? word : L);
    for (qsizetype i = 4; i < block.size(); ++i)
        block[i] = char('a' + i % 26);   // never a "!"
    return f + block;
}

struct ClockedCutter
{
    int64_t now = 1000;
    THubFrameCutter cut{[this] { return now; }};

    std::vector<qsizetype> blocks(const QByteArray& bytes)
    {
        cut.Append(bytes);
        std::vector<qsizetype> sizes;
        QByteArray b;
        while (cut.Next(b))
            sizes.push_back(b.size());
        return sizes;
    }
};

} // namespace

TEST(HubLink, FramesAreFoundPastJunkAndBadHeaders)
{
    struct Case
    {
        const char* what;
        QByteArray stream;
        std::vector<qsizetype> blocks;
        int badMatches, mismatches, badLengths;
    };
    const Case cases[] = {
        {"junk first", "ab" + frame(13), {13}, 1, 0, 0},
        {"digits and word differ", frame(13, "0000000E") + frame(20), {20}, 1, 1, 0},
        {"lower-case digits", frame(0xAB, "000000ab") + frame(5), {5}, 1, 1, 0},
        {"two frames in one read", frame(8) + frame(4096), {8, 4096}, 0, 0, 0},
        {"shorter than its own length word", frame(2) + frame(9), {9}, 1, 0, 1},
        {"longer than a message can carry", frame(0x100000) + frame(9), {9}, 1, 0, 1},
        {"the largest block", frame(THubFrameCutter::MaxBlock), {qsizetype(THubFrameCutter::MaxBlock)}, 0, 0, 0},
        {"no frame at all", QByteArray("no bang here"), {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ClockedCutter k;
        EXPECT_EQ(k.blocks(c.stream), c.blocks) << c.what;
        EXPECT_EQ(k.cut.BadMatches(), c.badMatches) << c.what;
        EXPECT_EQ(k.cut.HeaderMismatches(), c.mismatches) << c.what;
        EXPECT_EQ(k.cut.BadLengths(), c.badLengths) << c.what;
        EXPECT_EQ(k.cut.Pending(), 0) << c.what;
    }
}

TEST(HubLink, JunkIsReportedWithWhereTheFrameStarts)
{
    LogCapture log("velkor.links");
    ClockedCutter k;
    EXPECT_EQ(k.blocks("xy" + frame(13)), std::vector<qsizetype>{13});
    EXPECT_TRUE(log.has(QStringLiteral("TConQuorNavRuvelHsComms : Bad Match, Match Found at 3")));
    EXPECT_TRUE(log.has(QStringLiteral("TConQuorNavRuvelHsComms : Goot Msg BL=13")));
}

TEST(HubLink, AnIncompleteFrameWaitsWhileBytesKeepComingThenIsGivenUp)
{
    ClockedCutter k;
    const QByteArray f = frame(100);
    EXPECT_TRUE(k.blocks(f.left(50)).empty());
    k.now += 9000;
    EXPECT_TRUE(k.blocks(f.mid(50, 20)).empty());
    k.now += 10000;   // ten seconds since the last attempt: still within bounds
    EXPECT_TRUE(k.blocks(f.mid(70, 10)).empty());
    EXPECT_EQ(k.cut.Timeouts(), 0);

    k.now += 10001;
    EXPECT_EQ(k.blocks(frame(6)).size(), 1u) << "given up, and the frame after it is found";
    EXPECT_EQ(k.cut.Timeouts(), 1);
}

TEST(HubLink, BlocksGoToTheHubNodeInParts)
{
    TBasicConExchange ex;
    TRecordingNode positioning(90);
    positioning.SetConnection(&ex);
    positioning.SetActive(true);
    TConQuorNavRuvelHsComms hub;
    hub.SetConnection(&ex);
    EXPECT_TRUE(hub.NoRoute);
    EXPECT_EQ(hub.Node(), 0);

    QByteArray block(10000, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i);
    hub.ForwardBlock(block);
    const auto& parts = positioning.Messages();
    ASSERT_EQ(parts.size(), 3u);
    const int sizes[] = {4096, 4096, 1808};
    const uint8_t seqs[] = {0, 1, 0x82};
    QByteArray joined;
    for (int i = 0; i < 3; ++i) {
        const TConMsg& m = parts[size_t(i)];
        EXPECT_EQ(m.Length(), 15 + sizes[i]);
        EXPECT_EQ(m.Seq(), seqs[i]);
        EXPECT_EQ(m.Tx(), 90);
        EXPECT_EQ(m.Rx(), 255);
        EXPECT_EQ(m.Node(), 90);
        EXPECT_EQ(m.MsgType(), mtQuorNavRuvelHsData);
        EXPECT_NE(m.Time(), 0.0);
        joined += QByteArray(reinterpret_cast<const char*>(m.data()) + 15, sizes[i]);
    }
    EXPECT_EQ(joined, block);

    positioning.Clear();
    hub.ForwardBlock(frame(13).mid(9));
    ASSERT_EQ(positioning.Messages().size(), 1u);
    EXPECT_EQ(positioning.Messages()[0].Seq(), 0x80) << "a small block is one part";
}

TEST(HubLink, StaysInactiveUnlessEnabledOnAPort)
{
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    TBasicConExchange ex;
    TConQuorNavRuvelHsComms hub;
    hub.SetConnection(&ex);
    hub.SetActive(true);
    EXPECT_FALSE(hub.Active()) << "no settings";

    hub.RegCtrl = &reg;
    hub.Key = QStringLiteral("Comms\\Hub");
    reg.WriteInteger(hub.Key, QStringLiteral("Port"), 7);
    hub.SetActive(true);
    EXPECT_FALSE(hub.Active()) << "not enabled";
    EXPECT_FALSE(hub.Port().Active());
    reg.WriteBool(hub.Key, QStringLiteral("Enabled"), true);
    reg.WriteInteger(hub.Key, QStringLiteral("Port"), 0);
    hub.SetActive(true);
    EXPECT_FALSE(hub.Active()) << "no port";
    EXPECT_EQ(hub.HubNode(), 90);
}

TEST(HubLink, FramesFromTheHubsPortReachThePositioningNode)
{
    TestSupport::PortTableScope ports;
    TestSupport::PtyPair pty(9);
    ASSERT_TRUE(pty.ok());
    const QString key = QStringLiteral("Comms\\Hub");
    ports.reg.WriteBool(key, QStringLiteral("Enabled"), true);
    ports.reg.WriteInteger(key, QStringLiteral("Port"), 9);
    ports.reg.WriteInteger(key, QStringLiteral("Node"), 93);
    TBasicConExchange ex;
    TRecordingNode positioning(93);
    positioning.SetConnection(&ex);
    positioning.SetActive(true);
    TConQuorNavRuvelHsComms hub;
    hub.RegCtrl = &ports.reg;
    hub.Key = key;
    hub.SetConnection(&ex);
    hub.SetActive(true);
    ASSERT_TRUE(hub.Active());
    EXPECT_EQ(hub.Port().ReadBufSize(), 32768u);
    EXPECT_EQ(hub.Port().EvTimeout(), 1500u);
    EXPECT_EQ(hub.Priority, 128);

    const QByteArray stream = "junk" + frame(5000) + frame(0x200000) + frame(13);
    for (qsizetype off = 0; off < stream.size(); off += 1000)
        ASSERT_TRUE(pty.write(stream.mid(off, 1000)));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return hub.BlocksForwarded() == 2; }));
    const auto& parts = positioning.Messages();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Seq(), 0);
    EXPECT_EQ(parts[1].Seq(), 0x81);
    EXPECT_EQ(parts[1].Length(), 15 + 5000 - 4096);
    EXPECT_EQ(parts[2].Seq(), 0x80);
    EXPECT_EQ(parts[2].view().u32(15), 13u);
    EXPECT_EQ(parts[0].Tx(), 93);
    EXPECT_EQ(hub.Frames().BadLengths(), 1) << "the oversized block's header is passed over";
    EXPECT_TRUE(pty.received.isEmpty()) << "nothing is sent to the hub";
    hub.SetActive(false);
    EXPECT_FALSE(hub.Port().Active());
}
