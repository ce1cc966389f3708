/*
 * Tests drive a bathy head controller through a shared fixture: a master on the head's node, peers
 * made from a second key, and an observer that records what the master sends toward the peers.
 * Each test builds a fresh rig and changes the controller through setters, delivered messages, the
 * settings hive or scripted file prompts. It then compares message bytes, recorded events, logged
 * messages and stored values. The MasterRig constructor fixes the order the tests rely on: store
 * the head entry, make and record the master, activate it, attach the observer, then start the
 * head. Every test that makes a peer deactivates it at its end.
 */
#include "bathy_fixture.h"
#include "support/scripted_shell_prompts.h"


#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace BathyHeadTest {

using namespace BathyFixture;

// The whole message, header included, as hex.
QString hex(const TConMsg& m) { return hexOf(m.view()); }

// Master on node 40 with a head of image type 4 behind it, an observer in the peers' place.
struct MasterRig : Rig
{
    std::unique_ptr<TConBathy> master;
    TRecordingNode obs{"obs", HeadNode, 1};   // hears what goes to the peers

    // An imageType of 0 skips startHead, leaving the master active but unconfigured. A type of 2
    // pairs with cfgType2, and any other nonzero type with cfgType4, so a rig of type 5 gets the
    // type-4 configuration under a type the image test expects to take nothing.
    explicit MasterRig(int imageType = 4)
    {
        writeHead(MasterKey, 100);
        master = make(MasterKey, QStringLiteral("master"));
        record(*master);
        master->SetActive(true);
        // The observer joins the connection only after the master is active, so it records what
        // the master sends from then on, including anything sent once the head is started.
        obs.SetConnection(&ex);
        obs.SetActive(true);
        if (imageType)
            startHead(imageType, imageType == 2 ? cfgType2() : cfgType4());
    }
    // The observer is switched off in the destructor body, which runs before any member or the Rig
    // base is destroyed.
    ~MasterRig() { obs.SetActive(false); }

    // Returns copies of every message the observer recorded with the given type, in recording
    // order, or an empty vector when none was heard.
    std::vector<TConMsg> toPeers(uint8_t msgType) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : obs.Messages())
            if (m.MsgType() == msgType)
                out.push_back(m);
        return out;
    }
};

// A head entry with no stored Params gives the default block, node 0 and priority 0, even after
// activation.
TEST(BathyHead, DefaultBlockFromAnEmptyHive)
{
    Rig rig;
    auto b = rig.make(MasterKey);
    b->SetActive(true);
    EXPECT_TRUE(b->Active());
    EXPECT_EQ(b->Params(), TBathyParamsRec::Default());
    EXPECT_EQ(b->Node(), 0);
    EXPECT_EQ(b->Priority, 0);
    EXPECT_EQ(int(b->ConClass), int(atBathy));
    EXPECT_EQ(b->RemoteConnectType, 1);
    // Length 57, no time, console to node 0, type 31, sequence 128, node 0; the default block.
    EXPECT_EQ(hexOf(b->ParamsMsg()),
              QStringLiteral("39 00 00 00 00 00 00 00 00 00 FF 00 1F 80 00 "
                             "00 00 00 00 40 9C 00 00 10 27 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                             "19 04 86 3F E8 03 00 00 00 00 00 00 00 00 00 00"));
}

// The default block goes to the head when it asks for parameters; its configuration puts in
// the serials and the extra word.
TEST(BathyHead, ParamsGoToTheHeadWhenItAsks)
{
    // sent(31) counts parameter messages to the head and toPeers(31) counts those the observer
    // heard; construction alone must produce exactly one of each.
    MasterRig rig;
    const auto sent = rig.sent(31);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent.back()),
              QStringLiteral("39 00 00 00 00 00 00 00 00 00 FF 28 1F 80 28 "
                             "D2 04 00 00 40 9C 00 00 10 27 00 00 2E 16 00 00 11 11 11 11 00 00 00 00 00 00 "
                             "19 04 86 3F E8 03 00 00 00 00 00 00 00 00 00 00"));
    // The peers hear the same block.
    ASSERT_EQ(rig.toPeers(31).size(), 1u);
    EXPECT_EQ(hex(rig.toPeers(31).back()), hex(sent.back()));
}

TEST(BathyHead, GoldenPeerMessages)
{
    MasterRig rig;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // profileText(40) builds a profile whose top, checked after loading, is 40.
    const QString file = dir.filePath(QStringLiteral("p.BP3"));
    ASSERT_TRUE(writeFile(file, profileText(40)));
    QString error;
    ASSERT_TRUE(rig.master->LoadProfile(file, &error)) << error.toStdString();
    ASSERT_EQ(rig.master->ProfileTop(), 40);

    std::vector<TConMsg> requests;
    // OnWrite fires for each message written into the master. Only type 45, the column requests,
    // is kept, copied out of the view.
    rig.master->OnWrite = [&](TConNode*, const TConMsgView& m) {
        if (m.MsgType() == 45)
            requests.push_back(TConMsg::copyOf(m));
    };
    // The peer is made only after the profile is loaded and the hook is installed, so every column
    // request the hook catches comes from its activation.
    rig.writeHead(PeerKey, 50);
    auto peer = rig.make(PeerKey, QStringLiteral("peer"));
    peer->SetActive(true);

    const auto notices = rig.toPeers(44);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(hex(notices.back()), QStringLiteral("10 00 00 00 00 00 00 00 00 00 FF 28 2C 80 28 FF"));
    const auto infos = rig.toPeers(43);
    ASSERT_FALSE(infos.empty());
    // Activation's modes: mean density, measured barometer, measured sound velocity.
    EXPECT_EQ(hex(infos.back()), QStringLiteral("12 00 00 00 00 00 00 00 00 00 FF 28 2B 80 28 02 03 03"));
    const auto params = rig.toPeers(31);
    ASSERT_FALSE(params.empty());
    EXPECT_EQ(hex(params.back()), hex(rig.sent(31).back()));

    // Pulled one after the other; each answer comes inside its request, so sort by column.
    const auto byColumn = [](const TConMsg& a, const TConMsg& b) { return a.u8(15) < b.u8(15); };
    // Byte 15 holds the column index. After sorting, request c must carry c there, as the "0%1"
    // suffix gives for 0 to 7.
    std::sort(requests.begin(), requests.end(), byColumn);
    ASSERT_EQ(requests.size(), 8u);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(hex(requests[size_t(c)]),
                  QStringLiteral("10 00 00 00 00 00 00 00 00 00 00 00 2D 80 28 0%1").arg(c));

    auto columns = rig.toPeers(46);
    std::sort(columns.begin(), columns.end(), byColumn);
    ASSERT_EQ(columns.size(), 8u);
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        // The expected column is built byte by byte: 15 header bytes, the column index at 15, the
        // fixed bytes 40 and 0 at 16 and 17, then rows 0 to 6400 as little-endian doubles from
        // offset 18. Since 18 + 8 × 6401 = 51226, the last of the 51227 bytes stays zero.
        QByteArray want(51227, 0);
        const QByteArray head = QByteArray::fromHex("1BC80000000000000000FF282E8028");
        std::memcpy(want.data(), head.constData(), size_t(head.size()));
        want[15] = char(c);
        want[16] = char(40);
        want[17] = 0;
        for (int r = 0; r <= 6400; ++r)
            LE::putF64(reinterpret_cast<uint8_t*>(want.data()) + 18 + 8 * r, rig.master->Profile().Value(c, r));
        const TConMsg& got = columns[size_t(c)];
        ASSERT_EQ(got.Length(), 51227);
        // On a mismatch only the first 40 bytes are printed as hex, enough to show the header and
        // the column index.
        EXPECT_TRUE(std::memcmp(got.data(), want.constData(), 51227) == 0) << hexOf(got.view(), 0, 40).toStdString();
    }
    peer->SetActive(false);
}

// Holds one setter call on the master, and how many parameter messages it should add toward the
// head and toward the peers.
struct OffsetCase
{
    const char* name;
    std::function<void(TConBathy&)> change;
    int toHead, toPeers;
};

TEST(BathyHead, OffsetsReachPeersOnlyCyclesTheHeadAndPeers)
{
    MasterRig rig;
    rig.writeHead(PeerKey, 50);
    // The peer's own head block: other cycles than the master's.
    TBathyParamsRec own = TBathyParamsRec::Default();
    // These cycle counts differ from the master's and are stored under the peer's key before the
    // peer is made. A peer that copied the whole block would fail the cycle checks in the loop.
    own.SetDQTempN(30000);
    own.SetDQPressN(20000);
    rig.reg.WriteBinary(PeerKey, QStringLiteral("Params"), own.Bytes.data(), TBathyParamsRec::Size);
    auto peer = rig.make(PeerKey, QStringLiteral("peer"));
    peer->SetActive(true);

    // Cases run in order on one master and build on each other. The fourth repeats the -35 of the
    // third, so it must add nothing, and the last leaves ParamDQOffset at 77, which is checked
    // after the loop. Offsets reach only the peers, while cycle counts reach both.
    const std::vector<OffsetCase> cases = {
        {"altimeter offset", [](TConBathy& b) { b.SetParamAltOffset(-250); }, 0, 1},
        {"quartz offset", [](TConBathy& b) { b.SetParamDQOffset(120); }, 0, 1},
        {"quartz zero", [](TConBathy& b) { b.SetParamDQZero(-35); }, 0, 1},
        {"an unchanged offset sends nothing", [](TConBathy& b) { b.SetParamDQZero(-35); }, 0, 0},
        {"pressure cycles", [](TConBathy& b) { b.SetParamDQPressN(12000); }, 1, 1},
        {"temperature cycles", [](TConBathy& b) { b.SetParamDQTempN(41000); }, 1, 1},
        {"by remote property", [](TConBathy& b) { b.SetRemoteProperty(QStringLiteral("ParamDQOffset"), QStringLiteral("77")); }, 0, 1},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken before each change, so only the messages that change causes are
        // compared.
        const size_t head = rig.sent(31).size(), peers = rig.toPeers(31).size();
        c.change(*rig.master);
        EXPECT_EQ(rig.sent(31).size() - head, size_t(c.toHead));
        EXPECT_EQ(rig.toPeers(31).size() - peers, size_t(c.toPeers));
        // The peer follows the offsets and keeps its own cycles.
        EXPECT_EQ(peer->ParamAltOffset(), rig.master->ParamAltOffset());
        EXPECT_EQ(peer->ParamDQOffset(), rig.master->ParamDQOffset());
        EXPECT_EQ(peer->ParamDQZero(), rig.master->ParamDQZero());
        EXPECT_EQ(peer->ParamDQTempN(), 30000u);
        EXPECT_EQ(peer->ParamDQPressN(), 20000u);
    }
    EXPECT_EQ(rig.master->ParamDQOffset(), 77);
    EXPECT_EQ(rig.master->GetRemoteProperty(QStringLiteral("DensityMode")), QStringLiteral("bmMean"));
    // A known mode name is accepted and applied, which LocVOSMode then shows.
    EXPECT_TRUE(rig.master->SetRemoteProperty(QStringLiteral("LocVOSMode"), QStringLiteral("bmManual")));
    EXPECT_EQ(rig.master->LocVOSMode(), bmManual);
    // A peer never sends to the head, whatever changes on it.
    const size_t head = rig.sent(31).size();
    peer->SetParamDQPressN(9999);
    peer->SetParamDQOffset(5);
    EXPECT_EQ(rig.sent(31).size(), head);
    peer->SetActive(false);
}

TEST(BathyHead, InfoRerunsAPeersSources)
{
    MasterRig rig;
    rig.writeHead(PeerKey, 50);
    auto peer = rig.make(PeerKey, QStringLiteral("peer"));
    rig.record(*peer);
    peer->SetActive(true);
    // Before the globals are set, the peer's barometer source is manual.
    EXPECT_EQ(peer->BarometerSource(), bmManual);
    rig.globals.SetDensity(1.031);
    rig.globals.SetBarometer(1005);   // fresh: a measured barometer may be used now
    // Setup events are cleared, so only those caused by the mode change are checked.
    rig.events.clear();

    rig.master->SetDensityMode(bmManual);   // the master's info: (1, 3, 3)
    // right(8) is the text of the last three bytes, the three modes.
    EXPECT_EQ(hex(rig.toPeers(43).back()).right(8), QStringLiteral("01 03 03"));
    EXPECT_EQ(peer->DensityMode(), bmManual);
    EXPECT_EQ(peer->BarometerMode(), bmMeasured);
    EXPECT_EQ(peer->LocVOSMode(), bmMeasured);
    // Each source was chosen again: barometer first, then density, then sound velocity.
    EXPECT_TRUE(rig.events.contains(QStringLiteral("peer Barometer 3"))) << rig.events.join(u',').toStdString();
    EXPECT_TRUE(rig.events.contains(QStringLiteral("peer Density 1"))) << rig.events.join(u',').toStdString();
    // With a fresh barometer, the measured mode takes the global value. Density follows the
    // master's manual mode and still equals the global density.
    EXPECT_EQ(peer->BarometerSource(), bmMeasured);
    EXPECT_DOUBLE_EQ(peer->BarometerInUse(), rig.globals.Barometer());
    EXPECT_EQ(peer->DensitySource(), bmManual);
    EXPECT_DOUBLE_EQ(peer->DensityInUse(), rig.globals.Density());
    // The sound-velocity source stays manual although its mode is measured.
    EXPECT_EQ(peer->VOSSource(), bmManual);
    peer->SetActive(false);
}

TEST(BathyHead, ImageTypes2And4FillTheSameRecord)
{
    // Type 2 and type 4 must fill identical records, and type 5 must leave them empty.
    MasterRig v3(2), v4(4), other(5);
    EXPECT_EQ(v3.master->Coeffs(), v4.master->Coeffs());
    EXPECT_EQ(v3.master->Params(), v4.master->Params());
    const TBathyCoeffsRec& c = v4.master->Coeffs();
    const Probe p;
    EXPECT_EQ(c.DQSN(), p.DqSerial);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(c.Dq(i), double(p.Dq[size_t(i)])) << i;   // widened exactly
    EXPECT_EQ(c.D1(), double(0.02f));
    EXPECT_EQ(c.Clock(), 20e6);
    EXPECT_EQ(c.CTSN(), p.CtSerial);
    EXPECT_EQ(c.Tl(), -2.0);
    EXPECT_EQ(c.CSpan(), 60.0);
    EXPECT_EQ(c.CountScale(), 0.001220703125);
    EXPECT_EQ(c.Extra(0), p.Extra[0]);
    EXPECT_EQ(c.Extra(2), p.Extra[2]);
    EXPECT_EQ(v4.master->Params().Extra(), p.Extra[0]);
    EXPECT_EQ(v4.master->Params().CTSN(), p.CtSerial);
    // Another image type takes nothing.
    EXPECT_EQ(other.master->Coeffs(), TBathyCoeffsRec());
    EXPECT_EQ(other.master->Params().DQSN(), 0u);

    // Both give the same reading.
    for (MasterRig* r : {&v3, &v4}) {
        // The same data message goes to both rigs. Identical coefficients must give identical last
        // data, near 1405.060 psi and 10 degrees.
        r->deliver(dataMsg(dataRecord()));
        EXPECT_NEAR(r->master->Chain().AbsolutePsi, 1405.060, 0.001);
        EXPECT_NEAR(r->master->Chain().DQTemperature, 10.0, 1e-9);
    }
    EXPECT_EQ(v3.master->LastData(), v4.master->LastData());
}

TEST(BathyHead, DataMessageRoad)
{
    MasterRig rig;
    // The offsets are nonzero and of both signs, so their copy into the outgoing data can be told
    // from zeros.
    rig.master->SetParamAltOffset(300);
    rig.master->SetParamDQOffset(-12);
    rig.master->SetParamDQZero(7);
    rig.events.clear();
    TBathyData got;
    // The hook appends its event after the master's own "master Data", so the filtered order
    // proves Data comes first.
    rig.master->OnBathyData = [&](TConBathy*, const TBathyData& d) {
        got = d;
        rig.events << QStringLiteral("master BathyData");
    };
    // Each delivered data message must add one request for the next.
    const size_t requests = rig.sent(mtSendData).size();
    rig.deliver(dataMsg(dataRecord()));

    EXPECT_EQ(rig.events.filter(QStringLiteral("Data")),
              QStringList({QStringLiteral("master Data"), QStringLiteral("master BathyData")}));
    EXPECT_EQ(rig.sent(mtSendData).size(), requests + 1) << "the next request";
    EXPECT_EQ(got, rig.master->LastData());
    // The controller's bytes: what it used, then the offsets; the head's time stays.
    EXPECT_EQ(got.Density(), float(rig.master->DensityInUse()));
    // The barometer goes into the record rounded to a whole millibar by lrint; for example, 1005.4
    // becomes 1005.
    EXPECT_EQ(got.Mbar(), uint32_t(std::lrint(rig.master->BarometerInUse())));
    EXPECT_EQ(got.AltOffset(), 300);
    EXPECT_EQ(got.DQOffset(), -12);
    EXPECT_EQ(got.DQZero(), 7);
    EXPECT_EQ(got.HeadTime(), 0xA1B2C3D4u);
    // Both pressure and CT bits must be set; other bits are not checked.
    EXPECT_EQ(rig.master->ValidMask() & (TBathyChain::vmPressure | TBathyChain::vmCT),
              int(TBathyChain::vmPressure | TBathyChain::vmCT));
    EXPECT_EQ(rig.logger.Count(mtBathyData), 1);
}

// Everything a message may change, to see that it changed nothing.
struct Snapshot
{
    TBathyParamsRec params;
    TBathyData data;
    int mask, top, awaited;
    std::array<uint8_t, 3> modes;
    double col0Sum;
    size_t toPeers, toHead, logged;

    // Captures what can be observed of one controller, plus the rig's three message counts. The
    // defaulted == then catches any change between two snapshots.
    static Snapshot of(const TConBathy& b, const MasterRig& rig)
    {
        Snapshot s;
        s.params = b.Params();
        s.data = b.LastData();
        s.mask = b.ValidMask();
        s.top = b.ProfileTop();
        s.awaited = b.AwaitedColumn();
        s.modes = {uint8_t(b.DensityMode()), uint8_t(b.BarometerMode()), uint8_t(b.LocVOSMode())};
        s.col0Sum = 0;
        // Column 0 is summed with row weights r + 1, so swapped or shifted rows change the sum as
        // well as changed values.
        for (int r = 0; r <= 6400; ++r)
            s.col0Sum += b.Profile().Value(0, r) * (r + 1);
        s.toPeers = rig.obs.Messages().size();
        s.toHead = rig.link.Messages().size();
        s.logged = rig.logger.logged.size();
        return s;
    }
    bool operator==(const Snapshot&) const = default;
};

// Builds a message to the head's node with the given type and length. Every byte from 15 on is set
// to 0x5A, and byte 15 is then overwritten with byte15. Lengths of 15 or less carry no payload at
// all.
TConMsg peerMsg(uint8_t type, int length, uint8_t byte15 = 0)
{
    TConMsg m{uint16_t(length)};
    m.setTx(NodeConsole);
    m.setRx(HeadNode);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(HeadNode);
    // Offsets, modes and values that would show if they were taken.
    for (int i = 15; i < length; ++i)
        m.setU8(size_t(i), uint8_t(0x5A));
    if (length > 15)
        m.setU8(15, byte15);
    return m;
}

struct QuietCase
{
    const char* name;
    bool toMaster;   // else to the peer
    TConMsg msg;
};

TEST(BathyHead, ShortMessagesAndColumn8ChangeNothing)
{
    MasterRig rig;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("p.BP3"));
    ASSERT_TRUE(writeFile(file, profileText(20)));
    ASSERT_TRUE(rig.master->LoadProfile(file));
    rig.writeHead(PeerKey, 50);
    auto peer = rig.make(PeerKey, QStringLiteral("peer"));
    rig.record(*peer);
    peer->SetActive(true);
    // The peer pulled the master's profile on activation, so both hold a top of 20.
    ASSERT_EQ(peer->ProfileTop(), 20);
    // A reading is delivered first, so LastData and the valid mask are set and a stray overwrite
    // would show.
    rig.deliver(dataMsg(dataRecord()));

    // Each short message is one byte under the minimum its name gives, and columns 8, 200 and 255
    // lie past columns 0 to 7. Requests go to the master; everything else goes to the peer.
    const std::vector<QuietCase> cases = {
        {"params under 57", false, peerMsg(31, 56)},
        {"info under 18", false, peerMsg(43, 17, 1)},
        {"notice under 16", false, peerMsg(44, 15)},
        {"request under 16", true, peerMsg(45, 15)},
        {"column under 51226", false, peerMsg(46, 51225, 0)},
        {"column 8", false, peerMsg(46, 51227, 8)},
        {"column 255", false, peerMsg(46, 51227, 255)},
        {"request for column 8", true, peerMsg(45, 16, 8)},
        {"request for column 200", true, peerMsg(45, 16, 200)},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConBathy& target = c.toMaster ? *rig.master : *peer;
        // Both controllers are snapshotted, since a message to one may reach the other through the
        // shared connection.
        const Snapshot m0 = Snapshot::of(*rig.master, rig), p0 = Snapshot::of(*peer, rig);
        rig.events.clear();
        target.Write(c.msg);
        EXPECT_TRUE(Snapshot::of(*rig.master, rig) == m0);
        EXPECT_TRUE(Snapshot::of(*peer, rig) == p0);
        EXPECT_TRUE(rig.events.isEmpty()) << rig.events.join(u',').toStdString();
    }

    // Data under 85 bytes: logged, not read, no event, and the head is asked for the next.
    const Snapshot m0 = Snapshot::of(*rig.master, rig);
    const size_t requests = rig.sent(mtSendData).size();
    rig.events.clear();
    // dataRecord(6000000) differs from the earlier record, so reading it would change LastData.
    // Its 84 bytes are one under the 85 required.
    rig.deliver(dataMsg(dataRecord(6000000), 84));
    EXPECT_TRUE(rig.events.isEmpty()) << rig.events.join(u',').toStdString();
    EXPECT_EQ(rig.sent(mtSendData).size(), requests + 1);
    EXPECT_EQ(rig.logger.logged.size(), m0.logged + 1);
    EXPECT_EQ(rig.master->LastData(), m0.data);
    EXPECT_EQ(rig.master->ValidMask(), m0.mask);
    peer->SetActive(false);
}

TEST(BathyHead, DataBeforeTheConfigurationChangesNothing)
{
    MasterRig rig(0);   // no configuration yet
    const TBathyData before = rig.master->LastData();
    rig.events.clear();
    // The head-message count shows that unconfigured data does not ask for the next reading,
    // unlike short data.
    const size_t sent = rig.link.Messages().size();
    rig.deliver(dataMsg(dataRecord()));
    EXPECT_TRUE(rig.events.isEmpty()) << rig.events.join(u',').toStdString();
    EXPECT_EQ(rig.master->LastData(), before);
    EXPECT_EQ(rig.master->ValidMask(), 0);
    EXPECT_EQ(rig.link.Messages().size(), sent);
    EXPECT_EQ(rig.logger.Count(mtBathyData), 0);
}

struct ParamsCase
{
    const char* name;
    QByteArray stored;   // empty: no value
    TBathyParamsRec want;
};

TEST(BathyHead, StoredParamsAreReadZeroFilledAndChecked)
{
    // custom differs from the default in DQSN, DQTempN and DQOffset. partial holds only the first
    // two on a zero block, which is what 8 stored bytes yield, so those two fields fit in the
    // first 8 bytes and DQOffset does not.
    TBathyParamsRec custom = TBathyParamsRec::Default();
    custom.SetDQSN(99);
    custom.SetDQTempN(30000);
    custom.SetDQOffset(-40);
    const QByteArray full(reinterpret_cast<const char*>(custom.Bytes.data()), TBathyParamsRec::Size);
    TBathyParamsRec partial;
    partial.SetDQSN(99);
    partial.SetDQTempN(30000);

    const std::vector<ParamsCase> cases = {
        {"none: the default block", {}, TBathyParamsRec::Default()},
        {"three bytes: no temperature cycles, the default block", full.left(3), TBathyParamsRec::Default()},
        {"eight bytes: zero-filled and kept", full.left(8), partial},
        {"whole", full, custom},
        {"longer: the first 42 bytes", full + QByteArray(8, '\x7F'), custom},
    };
    for (const ParamsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.writeHead(MasterKey, 100);
        if (!c.stored.isEmpty())
            rig.reg.WriteBinary(MasterKey, QStringLiteral("Params"), c.stored.constData(), int(c.stored.size()));
        auto b = rig.make(MasterKey);
        b->SetActive(true);
        EXPECT_EQ(b->Params(), c.want);
        // Destroying the controller writes its block back. Reading 42 bytes must return 42, equal
        // to the expected block, whether 3 or 50 bytes were stored.
        b.reset();   // written back whole
        std::array<uint8_t, 42> back{};
        EXPECT_EQ(rig.reg.ReadBinary(MasterKey, QStringLiteral("Params"), back.data(), 42), 42);
        EXPECT_EQ(back, c.want.Bytes);
    }
}

TEST(BathyHead, NoUsableKeyLeavesItNotReadyAndTheStoreUntouched)
{
    // The keys tried are empty, a bare prefix, and blank.
    for (const QString& key : {QString(), QStringLiteral("Heads\\"), QStringLiteral("  ")}) {
        SCOPED_TRACE(key.toStdString());
        Rig rig;
        rig.writeHead(MasterKey, 100);
        rig.reg.WriteString(MasterKey, QStringLiteral("Name"), QStringLiteral("last used"));
        (void)rig.reg.ReadString(MasterKey, QStringLiteral("Name"), QString());   // the last key used
        // The change count is taken after this write and read, so only writes made by the keyless
        // controller would move it.
        const quint64 changes = rig.hive.changeCount();
        {
            auto b = rig.make(key);
            b->SetActive(true);
            EXPECT_FALSE(b->Active());
            EXPECT_FALSE(b->IsRegistered());
            EXPECT_EQ(b->Node(), 0);
            EXPECT_TRUE(b->Name.isEmpty());
        }
        EXPECT_EQ(rig.hive.changeCount(), changes);
        EXPECT_FALSE(rig.reg.ValueExists(MasterKey, QStringLiteral("Params")));
    }
}

struct ModeCase
{
    int stored;
    TBathyMode want;
};

TEST(BathyHead, AppSettingsModesAndRoundTrip)
{
    // Stored 0 to 3 map one to one onto the modes. The out-of-range values 4, -1 and 255 read as
    // bmMeasured.
    const std::vector<ModeCase> cases = {{0, bmNull}, {1, bmManual}, {2, bmMean}, {3, bmMeasured},
                                         {4, bmMeasured}, {-1, bmMeasured}, {255, bmMeasured}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.stored);
        MasterRig rig;
        rig.reg.WriteInteger(AppKey, QStringLiteral("DensityMode"), c.stored);
        rig.reg.WriteInteger(AppKey, QStringLiteral("BarometerMode"), c.stored);
        // In the store the name is spelled "LocVosMode", while the accessor is LocVOSMode.
        rig.reg.WriteInteger(AppKey, QStringLiteral("LocVosMode"), c.stored);
        rig.master->LoadAppSettings(&rig.reg, AppKey);
        EXPECT_EQ(rig.master->DensityMode(), c.want);
        EXPECT_EQ(rig.master->BarometerMode(), c.want);
        EXPECT_EQ(rig.master->LocVOSMode(), c.want);
    }

    MasterRig rig;
    // With nothing stored, the defaults are a minimum of 2, a maximum of 10, the alarm off, and
    // density measured.
    rig.master->LoadAppSettings(&rig.reg, AppKey);   // nothing stored: the defaults
    EXPECT_EQ(rig.master->DepthAlarmMin, 2.0);
    EXPECT_EQ(rig.master->DepthAlarmMax, 10.0);
    EXPECT_FALSE(rig.master->DepthAlarmEnable);
    EXPECT_EQ(rig.master->DensityMode(), bmMeasured);
    rig.master->DepthAlarmMin = 3.5;
    rig.master->DepthAlarmMax = 12.25;
    rig.master->DepthAlarmEnable = true;
    rig.master->SetDisplayConductivity(true);
    rig.master->SetBarometerMode(bmManual);
    // PopupSlot gives a writable slot, saved under names such as DiagFormPosn and CTFormEnable.
    rig.master->PopupSlot(TConBathy::bpDiag).Posn = QPoint(40, 50);
    rig.master->PopupSlot(TConBathy::bpCoeffsCT).Enable = false;
    rig.master->SaveAppSettings(&rig.reg, AppKey);
    // The untouched sound-velocity mode is still measured and is stored as 3.
    EXPECT_EQ(rig.reg.ReadInteger(AppKey, QStringLiteral("LocVosMode"), -1), 3);
    EXPECT_EQ(rig.reg.ReadPoint(AppKey, QStringLiteral("DiagFormPosn"), {}), QPoint(40, 50));
    EXPECT_FALSE(rig.reg.ReadBool(AppKey, QStringLiteral("CTFormEnable"), true));
    EXPECT_FALSE(rig.reg.ReadBool(AppKey, QStringLiteral("SetupFormVisible"), true));

    // A second controller on the same store reads back what the first one saved.
    auto again = rig.make(MasterKey, QStringLiteral("again"));
    int toggles = 0;
    again->OnDisplayToggle = [&](TConBathy*) { ++toggles; };
    again->LoadAppSettings(&rig.reg, AppKey);
    EXPECT_EQ(again->DepthAlarmMin, 3.5);
    EXPECT_EQ(again->DepthAlarmMax, 12.25);
    EXPECT_TRUE(again->DepthAlarmEnable);
    EXPECT_TRUE(again->DisplayConductivity());
    // Loading the conductivity display flag fires OnDisplayToggle exactly once.
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(again->BarometerMode(), bmManual);
    EXPECT_EQ(again->DensityMode(), bmMeasured);
    EXPECT_EQ(again->PopupSlot(TConBathy::bpDiag).Posn, QPoint(40, 50));
    EXPECT_FALSE(again->PopupSlot(TConBathy::bpCoeffsCT).Enable);
}

} // namespace BathyHeadTest

namespace BathyHeadTest {

TEST(BathyHead, ProfileDialogs)
{
    MasterRig rig;
    TestSupport::TScriptedShellPrompts prompts;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The error starts as "stale", so each call is seen to clear it.
    QString error = QStringLiteral("stale");

    // An empty profile asks nothing and writes nothing.
    EXPECT_FALSE(rig.master->SaveProfileDialog(&error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(prompts.fileQuestions.isEmpty());

    const QString source = dir.filePath(QStringLiteral("in.BP3"));
    ASSERT_TRUE(writeFile(source, profileText(12)));
    prompts.fileNames = {source};
    rig.master->ProfileFolder = dir.path();
    EXPECT_TRUE(rig.master->LoadProfileDialog(&error)) << error.toStdString();
    // Each prompt is recorded as kind, title, filter, extension and folder joined by "|", and the
    // open dialog starts in ProfileFolder.
    EXPECT_EQ(prompts.fileQuestions.last(), QStringLiteral("open|Select Profile|Profiles (*.BP3)|BP3|") + dir.path());
    EXPECT_EQ(rig.master->ProfileFileName, source);
    EXPECT_EQ(rig.master->ProfileTop(), 12);
    EXPECT_EQ(rig.events.filter(QStringLiteral("ProfileLoaded")).size(), 1);

    // The proposed name comes from the console's clock (Friday 1 March 2024, 10:00).
    const QString target = dir.filePath(QStringLiteral("out.BP3"));
    prompts.fileNames = {target};
    EXPECT_TRUE(rig.master->SaveProfileDialog(&error)) << error.toStdString();
    EXPECT_EQ(prompts.fileQuestions.last(),
              QStringLiteral("save|Save Profile|Profiles (*.BP3)|BP3|") + dir.path() + QStringLiteral("/Fri_1_Mar_10_00"));
    EXPECT_EQ(rig.master->ProfileFileName, target);
    EXPECT_TRUE(QFileInfo::exists(target));

    // Cancelled: no error, nothing written, the load dialog forgets the last file.
    prompts.fileNames.clear();
    QFile::remove(target);
    EXPECT_FALSE(rig.master->SaveProfileDialog(&error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(rig.master->LoadProfileDialog(&error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(rig.master->ProfileFileName.isEmpty());
    // The cancelled load clears ProfileFileName but keeps the profile, whose top is still 12.
    EXPECT_EQ(rig.master->ProfileTop(), 12);

    // A file that does not parse: the error names it, the profile stays.
    const QString bad = dir.filePath(QStringLiteral("bad.BP3"));
    // One figure in the text is made non-numeric, so parsing fails.
    ASSERT_TRUE(writeFile(bad, profileText(3).replace("1.020300", "1.02x300")));
    prompts.fileNames = {bad};
    EXPECT_FALSE(rig.master->LoadProfileDialog(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("bad.BP3"))) << error.toStdString();
    EXPECT_EQ(rig.master->ProfileTop(), 12);
}

} // namespace BathyHeadTest
