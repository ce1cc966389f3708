// The card link over the simulated card (and, where a record must be seen on the ISA bus or a
// driver must misbehave, over a small scripted driver): opening, the start record, delivery of
// what the card hears, routing of what the console writes, and bad input.

#include "links/crc_x25.h"
#include "support/link_hook_capture.h"
#include "wdm_link_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using TestSupport::countingMsg;
using TestSupport::LinkHookCapture;
using TestSupport::pumpPending;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;
using WdmTest::bytesOf;
using WdmTest::ScriptedBackend;

} // namespace

TEST_F(WdmLink, CrcOfTheCheckString)
{
    const QByteArray s("123456789");
    EXPECT_EQ(TCRC_X25::Of(std::span(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()))), 0x906E);
}

TEST_F(WdmLink, StartRecordFromTheDefaultBlock)
{
    ASSERT_TRUE(open());
    const QByteArray pci = card.StartRecord();
    ASSERT_EQ(pci.size(), 92);
    auto u8 = [&](const QByteArray& r, int at) { return uint8_t(r[at]); };
    auto u32 = [&](const QByteArray& r, int at) { return LE::get32(reinterpret_cast<const uint8_t*>(r.constData()) + at); };
    EXPECT_EQ(u8(pci, 0), 0xFF);
    EXPECT_EQ(u8(pci, 1), 4);
    EXPECT_EQ(u8(pci, 2), 3);
    EXPECT_EQ(u32(pci, 16), 9600u);
    EXPECT_EQ(u32(pci, 28), 0u);
    EXPECT_EQ(u32(pci, 32), 115200u);
    EXPECT_EQ(u32(pci, 48), 115200u);
    EXPECT_EQ(u32(pci, 64), 100000u);
    EXPECT_EQ(pci.mid(80, 12), QByteArray::fromHex("010101010021002100000000"));
    std::vector<uint32_t> handles;
    for (int at : {4, 8, 12, 20, 24, 36, 40, 44, 52, 56, 60, 68, 72, 76}) {
        EXPECT_NE(u32(pci, at), 0u) << "semaphore at " << at;
        handles.push_back(u32(pci, at));
    }
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end()) << "fourteen distinct semaphores";

    ScriptedBackend isaDriver;
    TConQelmWdm isa(false);
    isa.RegCtrl = &reg;
    isa.Key = QStringLiteral("System");
    isa.SetConnection(&ex);
    isa.SetDriverBackend(&isaDriver);
    isa.SetActive(true);
    EXPECT_EQ(isaDriver.opened, QelmIsaDevicePath);
    const QByteArray rec = isaDriver.start;
    ASSERT_EQ(rec.size(), 48);
    EXPECT_EQ(rec.left(3), pci.left(3));
    EXPECT_EQ(u32(rec, 16), 3u) << "ISA takes the speed codes";
    EXPECT_EQ(u32(rec, 32), 7u);
    isa.SetActive(false);
}

TEST_F(WdmLink, SpeedProfileBeyondTheBlockReadsAsZero)
{
    std::array<uint8_t, QelmBBUserSize> block = QelmBBUserDefault;
    block[52] = 250;   // would index far past the block
    reg.WriteBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), block.data(), int(block.size()));
    ASSERT_TRUE(open());
    const QByteArray rec = card.StartRecord();
    EXPECT_EQ(uint8_t(rec[1]), 0);
    EXPECT_EQ(LE::get32(reinterpret_cast<const uint8_t*>(rec.constData()) + 16), 1200u) << "speed code 0";
}

TEST_F(WdmLink, WithoutCardOrRegistryTheLinkStaysInactive)
{
    LinkHookCapture boxes;
    {
        link.SetDriverBackend(nullptr);   // the machine's own: no card
        link.SetActive(true);
        EXPECT_FALSE(link.Active());
        EXPECT_TRUE(boxes.messages.isEmpty()) << "a missing card is silent";
    }
    {
        reg.WriteBool(QStringLiteral("System"), QStringLiteral("LanEnabled"), false);
        link.SetDriverBackend(&card);
        link.SetActive(true);
        EXPECT_FALSE(link.Active());
        EXPECT_FALSE(card.Started());
        reg.DeleteValue(QStringLiteral("System"), QStringLiteral("LanEnabled"));
    }
    {
        reg.DeleteValue(QStringLiteral("System"), QStringLiteral("Irq"));
        link.SetActive(true);
        EXPECT_FALSE(link.Active());
        EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Missing Registry %1\\System, Run Setup").arg(reg.RegPath())});
    }
}

TEST_F(WdmLink, OldDriverIsShownAndClosed)
{
    LinkHookCapture boxes;
    card.SetVersions(1, 0x0100);
    EXPECT_FALSE(open());
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Driver \\\\.\\QelmV4PciDevice0 has incorrect Version, must be Version [2] or Higher")});
    EXPECT_FALSE(link.IsOpen());
    EXPECT_NE(card.Open(QelmPciDevicePath), nullptr) << "the device was closed";
}

TEST_F(WdmLink, LanTrafficIsStampedAndDeliveredFromItsSender)
{
    TRecordingNode& head = listen(2);
    int lanReports = 0;
    link.OnLanStatus = [&](TConQelmWdm*) { ++lanReports; };
    ASSERT_TRUE(open());
    EXPECT_EQ(link.LanStatus(), 1);
    EXPECT_EQ(lanReports, 1) << "up at activation; the card's own status 1 is not news";
    EXPECT_EQ(link.DriverVersion(), TSimQelmCard::DefaultDriverVersion);
    EXPECT_EQ(link.FpgaVersion(), TSimQelmCard::DefaultFpgaVersion);
    EXPECT_EQ(link.LanRevision(), TSimQelmCard::DefaultLanRevision);

    card.SetTickInterval(10);
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) > 0; }));
    const TConMsg* alive = head.Last(mtAlive);
    EXPECT_NE(alive->Time(), 0.0);
    EXPECT_EQ(alive->Tx(), 2);
    EXPECT_EQ(link.ChannelOf(2), TConQelmWdm::chLan);

    // The console asks the head over the LAN, and gets its answer.
    link.Write(countingMsg(15, 255, 2, mtSendVersion, 2));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtVersionData) > 0; }));
    EXPECT_EQ(lanReports, 1);
}

TEST_F(WdmLink, RelayedNodeIsAnsweredThroughItsRelay)
{
    TRecordingNode& far = listen(40);
    ASSERT_TRUE(open());
    card.InjectLan(countingMsg(23, 12, 255, mtAlive, 40));
    ASSERT_TRUE(pumpUntil([&] { return far.Count(mtAlive) > 0; }));
    EXPECT_EQ(far.Last(mtAlive)->Tx(), 40) << "delivered as from the node it speaks for";

    const TConMsg cmd = countingMsg(15, 255, 40, mtSendVersion, 40);
    const QByteArray before = bytesOf(cmd);
    link.Write(cmd);
    const auto sent = lanWritten();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(uint8_t(sent[0][ConMsgOffset::Rx]), 12) << "out through the relay";
    EXPECT_EQ(uint8_t(sent[0][ConMsgOffset::Node]), 40);
    EXPECT_EQ(bytesOf(cmd), before) << "the caller's message is left as it was";
}

TEST_F(WdmLink, LanStatusReportsAndReconfiguration)
{
    TRecordingNode& far = listen(40);
    std::vector<uint8_t> reports;
    link.OnLanStatus = [&](TConQelmWdm* l) { reports.push_back(l->LanStatus()); };
    ASSERT_TRUE(open());
    card.InjectLan(countingMsg(23, 40, 255, mtAlive, 40));
    ASSERT_TRUE(pumpUntil([&] { return far.Count(mtAlive) > 0; }));
    reports.clear();

    for (uint8_t s : {3, 3, 7, 7, 9})
        card.SetLanStatus(s, 0x55);
    ASSERT_TRUE(pumpUntil([&] { return reports.size() >= 4; }));
    pumpPending();
    EXPECT_EQ(reports, (std::vector<uint8_t>{3, 7, 7, 9})) << "a repeat is news only for 7";
    EXPECT_EQ(link.LanStatusExtra(), 0x55);
    EXPECT_EQ(far.invalidated, (std::vector<TNodes>{40})) << "7 forgets the LAN's nodes; the second finds none";
    EXPECT_EQ(link.ChannelOf(40), TConQelmWdm::chUnknown);

    link.Write(countingMsg(15, 255, 40, mtSendVersion, 40));
    EXPECT_TRUE(lanWritten().empty()) << "forgotten: not on the LAN until heard again";
    EXPECT_EQ(card.TakeAuxWritten(1).size(), 1u);
}

TEST_F(WdmLink, WritesGoWhereTheNodeWasHeardAndOnlyWhenTheyFit)
{
    TRecordingNode& head = listen(2);
    ASSERT_TRUE(open());
    card.InjectLan(countingMsg(23, 2, 255, mtAlive, 2));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) > 0; }));
    card.PushAux(1, bytesOf(countingMsg(23, 33, 255, mtAlive, 33)));
    ASSERT_TRUE(pumpUntil([&] { return link.ChannelOf(33) == TConQelmWdm::chAux1; }));
    EXPECT_EQ(link.LastAux1Node(), 33);
    card.TakeLanWritten();

    struct Case
    {
        uint16_t len;
        TNodes rx;
        size_t lan, aux1;
    };
    for (const Case& c : {Case{250, 2, 1, 0}, Case{251, 2, 0, 0}, Case{23, 33, 0, 1}, Case{15, 0, 1, 1},
                          Case{15, 42, 0, 1}, Case{15, 251, 0, 0}}) {
        link.Write(countingMsg(c.len, 255, c.rx, mtSendVersion, c.rx));
        EXPECT_EQ(lanWritten().size(), c.lan) << "length " << c.len << " to node " << int(c.rx);
        EXPECT_EQ(card.TakeAuxWritten(1).size(), c.aux1) << "length " << c.len << " to node " << int(c.rx);
    }
}

TEST_F(WdmLink, HandControllerReachesItsMasterAndIsMissedWhenUnplugged)
{
    TRecordingNode& master = listen(253, 10);
    TRecordingNode& other = listen(253, 0);
    std::vector<uint8_t> states;
    link.OnVuskStatus = [&](TConQelmWdm* l) { states.push_back(l->VuskState()); };
    card.PressKey(5);
    ASSERT_TRUE(open());
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtVuskData) > 0; }));
    const TConMsg* data = master.Last(mtVuskData);
    EXPECT_EQ(data->Length(), 39);
    EXPECT_EQ(data->Tx(), 253);
    EXPECT_EQ(data->view().u16(15), 0x5678);
    EXPECT_EQ(data->view().u16(17), 1u << 5);
    EXPECT_EQ(other.Count(mtVuskData), 0) << "the master of the hand controller only";
    EXPECT_EQ(link.VuskState(), 2);

    // A request from the controller's master shapes the next output record.
    TConMsg req = countingMsg(37, 255, 253, mtVuskReq, 253);
    link.Write(req);
    const int writes = card.VuskWrites();
    ASSERT_TRUE(pumpUntil([&] { return card.VuskWrites() > writes; }));
    const auto rec = card.LastVuskRecord();
    EXPECT_EQ(rec[0], 22);
    EXPECT_EQ(rec[2], 24);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(rec[size_t(4 + i)], req.u8(size_t(15 + i)));
    int sum = 0;
    for (int i = 4; i < 26; ++i)
        sum += rec[size_t(i)];
    EXPECT_EQ(sum % 256, 0) << "checksum";

    unplugBetweenAnswers(master);
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtTimeout) > 0; }));
    EXPECT_EQ(link.VuskState(), 1);
    EXPECT_EQ(other.Count(mtTimeout), 0);
    card.PlugVusk();
    ASSERT_TRUE(pumpUntil([&] { return link.VuskState() == 2; }));
    EXPECT_EQ(states, (std::vector<uint8_t>{2, 1, 2}));
}

TEST_F(WdmLink, HandControllerTimeoutOnAuxIsDroppedWhileTheCardPortHasIt)
{
    TRecordingNode& master = listen(253, 10);
    ASSERT_TRUE(open());
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtVuskData) > 0; }));
    card.PushAux(1, bytesOf(countingMsg(19, 253, 255, mtTimeout, 253)));
    card.PushAux(1, bytesOf(countingMsg(23, 33, 255, mtAlive, 33)));
    ASSERT_TRUE(pumpUntil([&] { return link.LastAux1Node() == 33; }));
    EXPECT_EQ(master.Count(mtTimeout), 0);
    EXPECT_EQ(link.VuskState(), 2);

    unplugBetweenAnswers(master);
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtTimeout) == 1; }));
    card.PushAux(1, bytesOf(countingMsg(19, 253, 255, mtTimeout, 253)));
    ASSERT_TRUE(pumpUntil([&] { return master.Count(mtTimeout) == 2; })) << "now the serial channel's word counts";
}

TEST_F(WdmLink, SdlcFramesAreCheckedAndHandedOverOnly)
{
    TRecordingNode& generic = listen(230);
    std::vector<TConMsg> got;
    int statusReports = 0;
    link.OnSdlcData = [&](TConQelmWdm*, const TConMsgView& m) { got.push_back(TConMsg::copyOf(m)); };
    link.OnSdlcStatus = [&](TConQelmWdm*) { ++statusReports; };
    ASSERT_TRUE(open());

    QByteArray good("\x10\x20\x30\x40", 4);
    const uint16_t crc = TCRC_X25::Of(std::span(reinterpret_cast<const uint8_t*>(good.constData()), 4));
    good.append(char(crc & 0xFF)).append(char(crc >> 8));
    QByteArray bad = good;
    bad[5] = char(bad[5] ^ 1);
    card.PushSdlc(QByteArray("\x01\x02\x03", 3));
    card.PushSdlc(bad);
    card.PushSdlc(good);
    ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
    pumpPending();
    ASSERT_EQ(got.size(), 1u) << "three bytes or a wrong CRC make no message";
    EXPECT_EQ(statusReports, 1);
    EXPECT_EQ(link.SdlcStatus(), 7);
    const TConMsg& m = got[0];
    EXPECT_EQ(m.Length(), 6 + 19);
    EXPECT_EQ(m.Tx(), 230);
    EXPECT_EQ(m.Rx(), 255);
    EXPECT_EQ(m.MsgType(), mtGenericData);
    EXPECT_EQ(m.Seq(), 128);
    EXPECT_EQ(m.Node(), 230);
    EXPECT_EQ(m.u16(15), 6);
    EXPECT_EQ(m.u16(17), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.data()) + 19, 6), good);
    EXPECT_NE(m.Time(), 0.0);
    EXPECT_TRUE(generic.Messages().empty()) << "handed to the event only, not to the exchange";
}

TEST_F(WdmLink, ReadsOfABadSizeAreDroppedAndTrafficGoesOn)
{
    TRecordingNode& head = listen(2);
    ASSERT_TRUE(open());
    QByteArray lying = bytesOf(countingMsg(23, 2, 255, mtAlive, 2));
    lying[0] = 24;
    const QByteArray lan[] = {QByteArray(10, '\0'), bytesOf(countingMsg(300, 2, 255, mtAlive, 2)), lying};
    for (const QByteArray& b : lan)
        card.InjectLanRaw(b);
    card.InjectLan(countingMsg(23, 2, 255, mtAlive, 2));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 1; }));
    EXPECT_EQ(link.DroppedReads(), 3);

    card.PushAux(2, QByteArray(10, '\0'));
    card.PushAux(2, bytesOf(countingMsg(300, 2, 255, mtAlive, 2)));
    card.PushAux(2, bytesOf(countingMsg(23, 2, 255, mtAlive, 2)));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 2; }));
    EXPECT_EQ(link.DroppedReads(), 5);
    EXPECT_EQ(link.ChannelOf(2), TConQelmWdm::chAux2) << "heard last on Aux 2";
}

TEST_F(WdmLink, ClosingDropsEventsAlreadyPosted)
{
    TRecordingNode& head = listen(2);
    ASSERT_TRUE(open());
    for (int i = 0; i < 20; ++i)
        card.InjectLan(countingMsg(23, 2, 255, mtAlive, 2));
    link.SetActive(false);
    pumpPending();
    EXPECT_EQ(head.Count(mtAlive), 0);
    EXPECT_FALSE(card.Started());
}

// What the driver's thread hears in a burst reaches the exchange complete and in order, and wakes
// the main thread once for all of it, not once a message.
TEST_F(WdmLink, ABurstFromTheDriverThreadArrivesCompleteAndInOrderInFewWakes)
{
    constexpr TNodes Node = 77;
    constexpr int Burst = 50;
    struct WakeCounter : QObject
    {
        int wakes = 0;
        WakeCounter() { QCoreApplication::instance()->installEventFilter(this); }
        ~WakeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override
        {
            wakes += e->type() == TNodeWindow::WakeEvent();
            return false;
        }
    };
    TRecordingNode& head = listen(Node);
    card.SetTickInterval(3600 * 1000);   // no alives and no hand controller: the burst alone
    link.EnVusk = false;
    ASSERT_TRUE(open());
    const TNodeHandle window = link.GetHandle();
    pumpPending();

    for (int i = 0; i < Burst; ++i) {
        TConMsg m = countingMsg(23, Node, 255, mtAlive, Node);
        m.setU32(ConMsgOffset::Payload, uint32_t(i));
        card.InjectLan(m);
    }
    // The driver's thread posts each as it takes it from the card; the main thread runs nothing.
    // (The card's status at the start may still be among the posts.)
    QDeadlineTimer deadline(TestSupport::DefaultPatienceMs);
    while (window->Pending() < Burst && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_GE(window->Pending(), Burst);

    WakeCounter counter;
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == Burst; }));
    EXPECT_LE(counter.wakes, 2) << "for " << Burst << " messages";
    std::vector<uint32_t> order(Burst);
    for (int i = 0; i < Burst; ++i)
        order[size_t(i)] = uint32_t(i);
    EXPECT_EQ(head.Ids(), order);
    EXPECT_EQ(window->Pending(), 0);
}

TEST_F(WdmLink, AdcIsReadOnlyWhenTheBlockAsksForIt)
{
    ASSERT_TRUE(open());
    uint32_t adc = 0;
    EXPECT_FALSE(link.ReadAdc(adc)) << "block byte 50 is 0 by default";
    link.SetActive(false);
    std::array<uint8_t, QelmBBUserSize> block = QelmBBUserDefault;
    block[50] = 1;
    reg.WriteBinary(QStringLiteral("System"), QStringLiteral("QelmBBUser"), block.data(), int(block.size()));
    card.SetAdc(0xABCD0123);
    ASSERT_TRUE(open());
    ASSERT_TRUE(link.ReadAdc(adc));
    EXPECT_EQ(adc, 0xABCD0123u);
}
