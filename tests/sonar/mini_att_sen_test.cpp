/*
 * Checks the mini attitude sensor controller against a simulated head on an in-memory exchange.
 * Each test builds the fixture below, calls make() to create the controller with its settings key
 * and callbacks, activates it, then drives the simulation with tickUntil until readings or
 * configurations arrive. received() picks out what the simulated head was sent. The readings
 * vector and the data and configs counters are filled only by the callbacks make() installs, so
 * the expectations count events rather than poll the controller.
 */
#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "sim/sim_head_node.h"
#include "sonar/con_mini_att_sen.h"
#include "sonar/con_responder.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The node both the simulated head and the controller use; with nothing stored the controller
// comes up on this node, so no node value has to be written to the hive.
constexpr TNodes SensorNode = 75;
// Key under the hive's path where the controller reads and saves its block and Priority;
// SettingsOfTheSensorKey writes Priority here directly.
const QString SensorKey = QStringLiteral("Heads\\AttSen");

// The sensor node on an exchange with a simulated attitude sensor behind list 255 (answering
// at once, one reading per tick) and its settings in an in-memory hive.
struct MiniAttSensor : ::testing::Test
{
    Registry::RegHive hive;
    // Settings store over the hive; SetUp gives it its root path before any controller reads
    // through it.
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TestSupport::TRecordingLogger logger;
    TSimHeadNode sim{SensorNode};
    // Owned here so TearDown can destroy the controller before the simulation stops and make() can
    // replace it; destroying it saves its block.
    std::unique_ptr<TConMiniAttSen> sen;
    // Copies of each reading passed to OnMiniAttData, kept after the span handed to the callback
    // is gone.
    std::vector<std::vector<uint8_t>> readings;
    // Counts of OnData and OnBBUser calls so far; each test starts both at zero.
    int data = 0, configs = 0;

    void SetUp() override
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        // Logging is switched on so logger.Count can show that each data message was recorded.
        logger.logging = true;
        ex.SetLogger(&logger);
        sim.SetConnection(&ex);
        sim.Synchronous = true;
        // One line per tick lets each sim.tick() answer one request, which the tests that count
        // readings after a single tick rely on.
        sim.Head().SetLinesPerTick(1);
        sim.Head().SetMiniAttSensor(true);
        sim.SetActive(true);
    }
    void TearDown() override
    {
        // The controller goes first while the exchange and head it talks to are still up; the
        // logger pointer is cleared last because the exchange keeps it and the fixture's logger is
        // destroyed with the fixture.
        sen.reset();
        sim.SetActive(false);
        ex.SetLogger(nullptr);
    }

    // The store and key are set before the connection and activation is left to the test, so
    // SetActive is what loads the settings from SensorKey.
    TConMiniAttSen& make()
    {
        sen = std::make_unique<TConMiniAttSen>();
        sen->RegCtrl = &reg;
        sen->Key = SensorKey;
        sen->SetConnection(&ex);
        sen->OnMiniAttData = [this](TConMiniAttSen*, std::span<const uint8_t> d) {
            readings.emplace_back(d.begin(), d.end());
        };
        sen->OnData = [this](TConHead*, TNodes, const TConMsgView&) { ++data; };
        sen->OnBBUser = [this](TConHead*, TNodes, const TUserCfg&) { ++configs; };
        return *sen;
    }
    // Checks done before every tick and stops as soon as it holds. It returns true without ticking
    // if done already holds, and false if the ticks run out, e.g. all 20 default ticks with no
    // reading.
    bool tickUntil(const std::function<bool()>& done, int ticks = 20)
    {
        for (int i = 0; i < ticks && !done(); ++i)
            sim.tick();
        return done();
    }
    // Messages the simulated head received, in arrival order, keeping only those whose message
    // type is type.
    std::vector<TConMsg> received(uint8_t type) const
    {
        std::vector<TConMsg> r;
        for (const TConMsg& m : sim.Head().Received())
            if (m.MsgType() == type)
                r.push_back(m);
        return r;
    }
};

} // namespace

TEST_F(MiniAttSensor, TakesItsBlockThenReadingsFollowOneByOne)
{
    TConMiniAttSen& s = make();
    s.SetActive(true);
    ASSERT_TRUE(s.IsRegistered());
    // Two readings show that the first reading led to a further request that was answered.
    ASSERT_TRUE(tickUntil([&] { return readings.size() >= 2; }));

    const auto blocks = received(mtMiniAtt_Cmd);
    // Exactly one block although several ticks ran: the readings that follow don't resend it.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Length(), 132);
    EXPECT_EQ(blocks[0].Rx(), SensorNode);
    EXPECT_EQ(blocks[0].Node(), SensorNode);
    EXPECT_EQ(sim.Head().MiniAttParams(), TConMiniAttSen::DefaultParams());
    // Byte 0 of the block is the mode that SetMode writes, 1 in the default block.
    EXPECT_EQ(TConMiniAttSen::DefaultParams()[0], 1);
    // 49 + 4 × 11 = 93: the little-endian float starting at byte 93 of the default block reads
    // 1.0.
    EXPECT_FLOAT_EQ(LE::getF32(TConMiniAttSen::DefaultParams().data() + 49 + 4 * 11), 1.0f);

    // Its calibration is the leading part of the configuration it reported.
    EXPECT_EQ(configs, 1);
    const auto& cfg = sim.Head().UserCfg().Bytes;
    EXPECT_TRUE(std::equal(s.Calibration().begin(), s.Calibration().end(), cfg.begin()));

    // Each reading: handed on, raised as data, logged, and the next one asked for.
    ASSERT_EQ(readings[0].size(), size_t(TSimHead::MiniAttDataSize));
    EXPECT_EQ(readings[0][TSimHead::MiniAttCommandAt], 1);   // the sensor reports in the mode it was given
    // Every full reading also raised OnData, so the two counts match.
    EXPECT_EQ(int(readings.size()), data);
    EXPECT_GE(logger.Count(mtMiniAtt_Data), 2);
    EXPECT_TRUE(std::equal(s.LastData().begin(), s.LastData().end(), readings.back().begin()));
    // The reading that just arrived asked for exactly one more, so one request is outstanding.
    EXPECT_EQ(sim.Head().LinesRequested(), 1);
}

TEST_F(MiniAttSensor, ShortReadingsAreLoggedButNotHandedOn)
{
    TConMiniAttSen& s = make();
    s.SetActive(true);
    ASSERT_TRUE(tickUntil([&] { return !readings.empty(); }));
    const auto kept = s.LastData();
    // TruncateNext cuts the next data message to the header plus 20 bytes, shorter than a full
    // reading.
    sim.Head().TruncateNext(ConMsgHeaderSize + 20, mtMiniAtt_Data);
    const int before = logger.Count(mtMiniAtt_Data);
    sim.tick();
    EXPECT_EQ(readings.size(), 1u);
    // The short message still raised OnData, though OnMiniAttData was not called and LastData kept
    // the earlier reading.
    EXPECT_EQ(data, 2);
    EXPECT_EQ(logger.Count(mtMiniAtt_Data), before + 1);
    EXPECT_EQ(s.LastData(), kept);
    EXPECT_EQ(sim.Head().LinesRequested(), 1);   // and the next is asked for
    // The request made on the short message is answered with a full reading.
    sim.tick();
    EXPECT_EQ(readings.size(), 2u);
}

TEST_F(MiniAttSensor, WithoutAutoGetDataNothingMoreIsAsked)
{
    TConMiniAttSen& s = make();
    s.SetActive(true);
    ASSERT_TRUE(tickUntil([&] { return !readings.empty(); }));
    // Switched off after the first reading, whose follow-up request is already out.
    s.AutoGetData = false;
    sim.tick();
    // That outstanding request is still answered, but no new one follows it.
    EXPECT_EQ(readings.size(), 2u);
    EXPECT_EQ(data, 2);
    EXPECT_EQ(sim.Head().LinesRequested(), 0);
}

TEST_F(MiniAttSensor, OnlyAnAttitudeSensorsConfigurationIsTaken)
{
    TConMiniAttSen& s = make();
    s.SetActive(true);
    ASSERT_TRUE(tickUntil([&] { return configs == 1; }));
    const auto calibration = s.Calibration();
    // A copy of the sensor's own configuration with the generic subtype set to 5 and byte 100
    // inverted, so taking it would show in the stored bytes.
    TUserCfg other = sim.Head().UserCfg();
    other.Bytes[TUserCfg::GenericSubtypeAt] = 5;
    other.Bytes[100] ^= 0xFF;
    TConMsg m(uint16_t(ConMsgHeaderSize + other.Bytes.size()));
    m.setTx(SensorNode);
    m.setRx(NodeConsole);
    SetMsgType(m, mtBBUserData, SensorNode);
    m.setBytes(ConMsgHeaderSize, other.Bytes.data(), other.Bytes.size());
    // Sent as if from the simulated head's node to the console, the path a real configuration
    // takes.
    ex.Send(&sim, SensorNode, false, m);
    EXPECT_EQ(configs, 1);
    EXPECT_EQ(s.Calibration(), calibration);
    EXPECT_EQ(s.UserCfg().Bytes[TUserCfg::GenericSubtypeAt], TSimHead::MiniAttSubtype);
}

TEST_F(MiniAttSensor, ModeAndCalibrationGoOutAtOnceFromTheMasterOnly)
{
    TConMiniAttSen& s = make();
    s.SetActive(true);
    ASSERT_TRUE(tickUntil([&] { return !readings.empty(); }));
    // A recording node joining on the sensor's node while the controller is already running.
    TestSupport::TRecordingNode peer(QStringLiteral("peer"), SensorNode, 10);
    peer.SetConnection(&ex);
    peer.SetActive(true);
    EXPECT_EQ(peer.Count(mtMiniAtt_Cmd), 1);   // a newcomer is given the block

    // The change goes to the head and to the peer without a tick.
    s.SetMode(9);
    EXPECT_EQ(sim.Head().MiniAttParams()[0], 9);
    ASSERT_EQ(peer.Count(mtMiniAtt_Cmd), 2);
    EXPECT_EQ(peer.Last(mtMiniAtt_Cmd)->u8(ConMsgHeaderSize), 9);
    std::array<uint8_t, TConMiniAttSen::CalibrationSize> cal;
    for (size_t i = 0; i < cal.size(); ++i)
        cal[i] = uint8_t(i + 1);
    // With cal[i] = i + 1, cal[115] is 116, so finding 116 at byte 116 of the block places the
    // calibration one byte in, just after the mode.
    s.SetCalibration(cal);
    EXPECT_EQ(sim.Head().MiniAttParams()[116], 116);
    // The initial block, the mode change and the calibration change: three blocks at the head.
    EXPECT_EQ(received(mtMiniAtt_Cmd).size(), 3u);

    // Another console takes the sensor: a change here stays here.
    TestSupport::TRecordingNode other(QStringLiteral("other"), SensorNode, 200);
    other.SetConnection(&ex);
    other.SetActive(true);
    ASSERT_FALSE(s.CanSend());
    s.SetMode(3);
    EXPECT_EQ(s.Params()[0], 3);
    EXPECT_EQ(received(mtMiniAtt_Cmd).size(), 3u);
    EXPECT_EQ(other.Count(mtMiniAtt_Cmd), 0);

    // A block from a peer is taken and left alone.
    TConMsg fromPeer = TConMsg::copyOf(s.ParamsMsg());
    fromPeer.setU8(ConMsgHeaderSize, 77);
    ex.Send(&other, SensorNode, false, fromPeer);
    EXPECT_EQ(s.Params()[0], 3);
}

TEST_F(MiniAttSensor, SettingsOfTheSensorKey)
{
    TConMiniAttSen loose;   // no settings store: never registered
    loose.SetConnection(&ex);
    loose.SetActive(true);
    EXPECT_FALSE(loose.IsRegistered());
    loose.StopLoadSettings = true;   // unless told to read nothing
    loose.SetActive(true);
    EXPECT_TRUE(loose.IsRegistered());
    loose.SetActive(false);

    {
        // Nothing stored: the default block (not zeros), node 75, priority 128.
        TConMiniAttSen& s = make();
        s.SetActive(true);
        EXPECT_EQ(s.Params(), TConMiniAttSen::DefaultParams());
        EXPECT_EQ(s.Node(), SensorNode);
        EXPECT_EQ(s.Priority, 128);
        EXPECT_EQ(s.ConClass, atMiniAttSen);
        s.SetMode(4);
        sen.reset();   // saves the block
    }
    // Priority is written straight into the hive before the second controller loads.
    reg.WriteInteger(SensorKey, QStringLiteral("Priority"), 90);
    TConMiniAttSen& s = make();
    s.SetActive(true);
    // Mode 4 comes back from the block the first controller saved when destroyed.
    EXPECT_EQ(s.Params()[0], 4);
    // A byte the test never changed still holds its default, so the whole block was saved and
    // loaded, not the mode alone.
    EXPECT_EQ(s.Params()[49 + 3], TConMiniAttSen::DefaultParams()[49 + 3]);
    EXPECT_EQ(s.Priority, 90);
    // The block is stored as a binary value of exactly ParamsSize bytes.
    EXPECT_EQ(reg.BinarySize(SensorKey, QStringLiteral("Params")), TConMiniAttSen::ParamsSize);
}

TEST_F(MiniAttSensor, ResponderPingsAHeadThatHoldsItsConfiguration)
{
    // Responder aimed at the sensor's node; HeadReady and Ping go through Connection.
    TConResponder r;
    r.Node = SensorNode;
    r.Ping();   // no connection
    EXPECT_FALSE(r.HeadReady());
    r.Connection = &ex;
    EXPECT_FALSE(r.HeadReady());   // nothing on the node that is a head

    TConMiniAttSen& s = make();
    s.SetActive(true);
    // The controller is on the node but holds no configuration until the head reports one.
    EXPECT_FALSE(r.HeadReady());   // no configuration yet
    r.Ping();
    // A ping asked for while the head is not ready is not queued on the controller.
    EXPECT_FALSE(s.PingPending);
    ASSERT_TRUE(tickUntil([&] { return !readings.empty(); }));
    // The first reading comes after the configuration, so by now the head is ready.
    EXPECT_TRUE(r.HeadReady());
    r.Ping();
    sim.tick();   // the next request sends what waits first
    // The ping asked for after HeadReady reached the head once.
    EXPECT_EQ(received(mtResponderPing).size(), 1u);
}
