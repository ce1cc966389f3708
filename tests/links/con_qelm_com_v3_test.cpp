#include "core/byte_order.h"
#include "links/v3_protocol.h"
#include "qelm_link_fixture.h"
#include "support/head_request.h"
#include "support/log_capture.h"
#include "support/pty_head_peer.h"

using namespace QelmLink;
using TestSupport::headRequest;
using TestSupport::LogCapture;
using TestSupport::PtyV3HeadPeer;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;

namespace {

// A head command for node 5: sub-command at byte 15, then a counting run.
TConMsg headCommand(uint8_t sub, uint16_t len)
{
    TConMsg m = deviceMsg(len, NodeConsole, mtHeadCommand, NodeConsole, 5);
    m.setU8(ConMsgOffset::Payload, sub);
    return m;
}

TConMsg getData(uint8_t value)
{
    TConMsg m = deviceMsg(16, NodeConsole, mtSendData, 5, 5);
    m.setU8(ConMsgOffset::Payload, value);
    return m;
}

} // namespace

class QelmComV3 : public ::testing::Test, public QelmLink::Fixture
{
protected:
    QelmComV3() { ports.reg.WriteBool(LinkKey, QStringLiteral("ComV3Mode"), true); }

    // The head behind the link, and the console's object on node 5.
    void startHead()
    {
        peer = std::make_unique<PtyV3HeadPeer>(pty, 5);
        head = &node(5);
        start();
        ASSERT_TRUE(link->ComPort()->Connected());
        ASSERT_TRUE(link->V3Mode());
    }
    bool waitLines(size_t n) { return pumpUntil([&] { return peer->lines.size() >= n; }); }

    std::unique_ptr<PtyV3HeadPeer> peer;
    TRecordingNode* head = nullptr;
};

TEST_F(QelmComV3, HeadReceivesTheExactCommandLines)
{
    LogCapture log("velkor.links");
    startHead();
    command(*head, headRequest(mtSendVersion, 5));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtVersionData) == 1; }));
    EXPECT_EQ(peer->lines.at(0), "*060001000102\n");   // address 0 until a reboot names one
    const TConMsg& ver = *head->Last(mtVersionData);
    EXPECT_EQ(ver.Length(), 26);
    EXPECT_EQ(ver.Tx(), 5);
    EXPECT_EQ(ver.Node(), 5);
    EXPECT_EQ(ver.Rx(), 255);
    EXPECT_NE(ver.Time(), 0.0);

    command(*head, headRequest(mtReBoot, 5));
    ASSERT_TRUE(waitLines(2));
    EXPECT_EQ(peer->lines[1], "*060001050103\n");
    ASSERT_TRUE(pumpUntil([&] { return peer->head.Head().Reboots() == 1; }));

    ASSERT_TRUE(pumpUntil([&] { return log.has(QStringLiteral("AckRep, LC=3")); }));
    command(*head, getData(0));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtHeadData) == 1; }));
    EXPECT_EQ(peer->lines[2], "*0A000105010A00000000\n");
    const TConMsg& line = *head->Last(mtHeadData);
    EXPECT_EQ(line.Length(), ConMsgHeaderSize + line.u16(ConMsgOffset::Payload));
    EXPECT_EQ(line.u8(TSimHead::HeadDataHeaderSize), TSimHead::Sample(line.u16(42), 0));
    EXPECT_EQ(peer->badLines, 0);
}

TEST_F(QelmComV3, CommandsWaitTheirTurnInAFixedOrder)
{
    LogCapture log("velkor.links");
    startHead();
    // One command outstanding; everything after it waits.
    command(*head, headRequest(mtSendVersion, 5));
    command(*head, getData(7));
    command(*head, headCommand(32, 16));
    command(*head, headCommand(15, 16));
    TConMsg aux = deviceMsg(40, NodeConsole, mtAuxData, NodeConsole, 5);
    aux.setU16(ConMsgOffset::Payload, 5);
    aux.setBytes(17, "hello", 5);
    command(*head, aux);
    TConMsg gain = headCommand(12, 24);
    command(*head, gain);
    command(*head, headCommand(29, 83));

    ASSERT_TRUE(pumpUntil([&] { return log.has(QStringLiteral("AckRep, LC=32")); }));
    command(*head, headRequest(mtSendVersion, 5));   // nothing else is left to go before it
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtVersionData) == 2; }));
    // Parameters, gain (folded into the parameters), aux, get-data, 15, 32.
    EXPECT_EQ(peer->head.Codes(), (std::vector<uint8_t>{2, 1, 17, 10, 15, 32, 2}));
    const QByteArray& params = peer->head.Commands()[1];
    ASSERT_EQ(params.size(), 5 + V3::ParamsCommandSize);
    EXPECT_EQ(params.mid(5 + 28, 8), QByteArray(reinterpret_cast<const char*>(gain.data()) + 16, 8));
    const QByteArray& auxCmd = peer->head.Commands()[2];
    EXPECT_EQ(auxCmd.mid(5), QByteArray("\x11\x05\x00hello", 8));
    EXPECT_EQ(LE::get32(reinterpret_cast<const uint8_t*>(peer->head.Commands()[3].constData()) + 6), 7u);
    EXPECT_TRUE(link->V3Mode());   // no switch without the dynamic setting
    EXPECT_EQ(head->Count(mtAuxData), 1);
}

// Every text the console takes (up to 101 characters) reaches the head whole; a text longer
// than the command block holds is refused, never cut.
TEST_F(QelmComV3, AuxTextsReachTheHeadWholeOrAreRefused)
{
    LogCapture log("velkor.links");
    startHead();
    const auto auxOf = [](int chars) {
        TConMsg m = deviceMsg(uint16_t(17 + chars), NodeConsole, mtAuxData, NodeConsole, 5);
        m.setU16(ConMsgOffset::Payload, uint16_t(chars));
        for (int i = 0; i < chars; ++i)
            m.setU8(size_t(17 + i), uint8_t('A' + i % 26));
        return m;
    };
    const auto auxCommands = [&] {
        std::vector<QByteArray> out;
        for (const QByteArray& c : peer->head.Commands())
            if (c.size() > 5 && uint8_t(c[5]) == V3::cmAux)
                out.push_back(c.mid(5));
        return out;
    };
    size_t sent = 0;
    for (int chars : {1, 98, 99, 100, 101, 102}) {
        SCOPED_TRACE(chars);
        const TConMsg m = auxOf(chars);
        command(*head, m);
        ++sent;
        ASSERT_TRUE(pumpUntil([&] { return auxCommands().size() == sent; }));
        const QByteArray expected = QByteArray(1, char(V3::cmAux))
            + QByteArray(reinterpret_cast<const char*>(m.data()) + 15, 2 + chars);
        EXPECT_EQ(auxCommands().back(), expected);
    }
    EXPECT_EQ(link->RefusedAuxCount(), 0);

    // Longer than the block: refused with a count and a log line; the link goes on.
    command(*head, auxOf(103));
    EXPECT_EQ(link->RefusedAuxCount(), 1);
    EXPECT_EQ(log.countStarting(QStringLiteral("ConQelmCom: aux text of 103 characters refused")), 1);
    const TConMsg after = auxOf(5);
    command(*head, after);
    ASSERT_TRUE(pumpUntil([&] { return auxCommands().size() == sent + 1; }));
    EXPECT_EQ(auxCommands().back(), QByteArray(1, char(V3::cmAux)) + QByteArray(reinterpret_cast<const char*>(after.data()) + 15, 7));
}

TEST_F(QelmComV3, ABusyHeadGetsTheGetDataAgain)
{
    startHead();
    peer->head.BusyNext();
    command(*head, getData(0));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtHeadData) == 1; }));
    EXPECT_EQ(peer->head.Codes(), (std::vector<uint8_t>{10, 10}));
}

TEST_F(QelmComV3, AnUnansweredCommandIsGivenUpAndTheHeadPolled)
{
    LogCapture log("velkor.links");
    startHead();
    peer->head.SilentNext();
    command(*head, headRequest(mtSendVersion, 5));
    link->TimerTick(nullptr);   // first tick: no poll while the command is outstanding
    ASSERT_TRUE(pumpUntil([&] { return log.has(QStringLiteral("V3 TMO, No Reply to cmd 2")); }, 3000));
    link->TimerTick(nullptr);   // nothing heard since the last tick: poll
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtAlive) == 1; }));
    EXPECT_EQ(peer->lines.back(), "*060001000100\n");
    EXPECT_EQ(head->Last(mtAlive)->Length(), 23);
    EXPECT_EQ(head->Last(mtAlive)->u8(ConMsgOffset::Payload + 7), 0x40);
    EXPECT_TRUE(log.has(QStringLiteral("NakRep, LC=0")));

    // A reply since the last tick: no poll on the next one.
    link->TimerTick(nullptr);
    command(*head, headRequest(mtSendVersion, 5));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtVersionData) == 1; }));
    ASSERT_EQ(peer->lines.size(), 3u);
    EXPECT_EQ(peer->lines[2], "*060001000102\n");
}

TEST_F(QelmComV3, BoardUserWithoutTransducerSettingsIsFilledIn)
{
    startHead();
    command(*head, headRequest(mtSendBBUser, 5));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtBBUserData) == 1; }));
    const TConMsg& cfg = *head->Last(mtBBUserData);
    ASSERT_EQ(cfg.Length(), 265);
    const auto at = [&](int off) { return size_t(ConMsgOffset::Payload + off); };
    EXPECT_EQ(cfg.u8(at(6)), peer->head.Head().HeadType());
    for (int w : {88, 90, 92, 94})
        EXPECT_EQ(cfg.u16(at(w)), 585) << w;
    for (int w : {96, 98})
        EXPECT_EQ(cfg.u16(at(w)), 140) << w;

    // The alive now says the board-user block was sent.
    link->TimerTick(nullptr);
    link->TimerTick(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtAlive) == 1; }));
    EXPECT_EQ(head->Last(mtAlive)->u8(ConMsgOffset::Payload + 7), 0xC0);

    // A block that has its settings comes through as it is.
    TUserCfg own = peer->head.Head().UserCfg();
    own.Bytes[88] = 0x34;
    own.Bytes[84] = 0x77;
    own.Bytes[150] = 0x55;
    peer->head.Head().SetUserCfg(own);
    command(*head, headRequest(mtSendBBUser, 5));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtBBUserData) == 2; }));
    const TConMsg& kept = *head->Last(mtBBUserData);
    EXPECT_EQ(kept.u16(at(88)), 0x34);
    EXPECT_EQ(kept.u8(at(84)), 0x77);
    EXPECT_EQ(kept.u8(at(150)), 0x55);
    EXPECT_EQ(kept.u16(at(96)), 0);
}

TEST_F(QelmComV3, Command32SwitchesOnlyADynamicLinkToFrames)
{
    LogCapture log("velkor.links");
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        ports.reg.WriteBool(LinkKey, QStringLiteral("DynamicV3V4Mode"), dynamic);
        startHead();
        log.clear();
        command(*head, headCommand(32, 16));
        ASSERT_TRUE(pumpUntil([&] { return peer->head.SwitchedToFrames(); }));
        EXPECT_EQ(peer->lines.back(), "*060001000120\n");
        if (dynamic)
            ASSERT_TRUE(pumpUntil([&] { return !link->V3Mode() && link->ComPort()->Connected(); }));
        else
            ASSERT_TRUE(pumpUntil([&] { return log.has(QStringLiteral("AckRep, LC=32")); }));
        EXPECT_EQ(link->V3Mode(), !dynamic);
        pty.received.clear();
        command(*head, headRequest(mtSendVersion, 5));
        ASSERT_TRUE(pty.waitForReceived(dynamic ? 13 : 14));
        EXPECT_EQ(pty.received.left(1), dynamic ? "@" : "*");
        link.reset();
        nodes.clear();
    }
}

TEST_F(QelmComV3, BadRepliesAreRefusedAndTheLinkGoesOn)
{
    startHead();
    // Longer than the protocol allows.
    QByteArray big(1634, '\0');
    big[0] = char(1634 & 0xFF);
    big[1] = char(1634 >> 8);
    big[3] = 5;
    big[5] = 1;
    ASSERT_TRUE(pty.write("%0662" + big));
    // A data reply whose word claims more than it carries: the rest reads as zero.
    const QByteArray overclaim = bytesOf({12, 0, 1, 5, 1, 1, 40, 0, 9, 9, 9, 9});
    ASSERT_TRUE(pty.write("%000C" + overclaim));
    ASSERT_TRUE(pumpUntil([&] { return head->Count(mtHeadData) == 1; }));
    EXPECT_EQ(link->RefusedV3Count(), 1);
    const TConMsg& m = *head->Last(mtHeadData);
    ASSERT_EQ(m.Length(), 15 + 40);
    EXPECT_EQ(m.u8(15), 40);
    EXPECT_EQ(m.u8(19), 9);
    EXPECT_EQ(m.u8(21), 0);
    EXPECT_EQ(m.u8(54), 0);

    // An unknown reply type beeps.
    ASSERT_TRUE(pty.write("%0006" + bytesOf({6, 0, 1, 5, 1, 77})));
    ASSERT_TRUE(pumpUntil([&] { return hooks.beeps.size() == 1; }));

    command(*head, headRequest(mtSendVersion, 5));
    EXPECT_TRUE(pumpUntil([&] { return head->Count(mtVersionData) == 1; }));
}

TEST_F(QelmComV3, MessagesWithoutAnOlderCommandBeep)
{
    LogCapture log("velkor.links");
    startHead();
    command(*head, headCommand(99, 16));
    command(*head, deviceMsg(20, NodeConsole, mtGlobal, NodeConsole, 5));
    EXPECT_EQ(hooks.beeps.size(), 2u);
    EXPECT_TRUE(log.has(QStringLiteral("Unexpected Head Command")));
    command(*head, headRequest(mtSendVersion, 5));   // the first thing that goes out
    ASSERT_TRUE(waitLines(1));
    EXPECT_EQ(peer->lines[0], "*060001000102\n");
}

TEST_F(QelmComV3, RecordsKeptFromTheConsolesMessagesStayInsideThem)
{
    // Command 29 is 83 bytes: the stored record keeps them and zeros past the end.
    const TConMsg params = headCommand(29, 83);
    const QByteArray rec = V3::ParamsRecord(params);
    ASSERT_EQ(rec.size(), V3::ParamsRecordSize);
    EXPECT_EQ(rec[0], 1);   // stored as command 1
    EXPECT_EQ(rec.mid(1, 67), QByteArray(reinterpret_cast<const char*>(params.data()) + 16, 67));
    EXPECT_EQ(rec.mid(68), QByteArray(V3::ParamsRecordSize - 68, '\0'));

    // Command 30 carries channel block bytes 51.. from byte 16.
    TConMsg sel = headCommand(30, 32);
    for (int i = 0; i < 16; ++i)
        sel.setU8(size_t(16 + i), uint8_t(0xA0 + i));   // block byte 51 + i
    struct Case
    {
        const char* name;
        uint8_t ctrlLow, headType;
        QByteArray gain;
    };
    const std::vector<Case> cases = {
        {"channel 1", 0x00, 1, bytesOf({12, 0xA0, 0xA2, 0xA4, 0xA5, 0xA8, 0xA9, 0xAA, 0xAB})},
        {"channel 2", 0x80, 1, bytesOf({12, 0xA1, 0xA3, 0xA4, 0xA5, 0xA8, 0xA9, 0xAA, 0xAB})},
        {"type 5, channel 1", 0x00, 5, bytesOf({12, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xA9, 0xAA, 0xAB})},
        {"type 5, channel 2", 0x80, 5, bytesOf({12, 0xA1, 0xA3, 0xA5, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray stored(V3::ParamsRecordSize, '\0');
        stored[1] = char(c.ctrlLow);
        stored[3] = char(c.headType);
        EXPECT_EQ(V3::GainFromChannelBlock(sel, stored), c.gain);
    }
    // Shorter than its fields: zeros, never bytes from beyond the message.
    EXPECT_EQ(V3::GainFromChannelBlock(headCommand(30, 18), QByteArray()),
              bytesOf({12, 16 * 7, 0, 0, 0, 0, 0, 0, 0}));

    // Aux text: the command carries no more than the message holds.
    struct Aux
    {
        const char* name;
        uint16_t len;
        uint16_t claimed;
        int size;
    };
    for (const Aux& a : {Aux{"as claimed", 40, 5, 8}, Aux{"claims more than present", 30, 100, 16},
                         Aux{"the largest message", 118, 200, 104}, Aux{"a claim over 255", 118, 300, 104}}) {
        SCOPED_TRACE(a.name);
        TConMsg m = deviceMsg(a.len, NodeConsole, mtAuxData, NodeConsole, 5);
        m.setU16(ConMsgOffset::Payload, a.claimed);
        EXPECT_EQ(V3::AuxCommandSize(m), a.size);
        const QByteArray block = V3::AuxBlock(m);
        ASSERT_EQ(block.size(), V3::AuxBlockSize);
        EXPECT_EQ(LE::get16(reinterpret_cast<const uint8_t*>(block.constData()) + 1), a.size - 3);
        // The word at 117 of a 118-byte message: its low byte is there, the high byte is not.
        EXPECT_EQ(uint8_t(block[103]), a.len == 118 ? uint8_t(117 * 7) : 0);
        EXPECT_EQ(uint8_t(block[104]), 0);
    }
}
