/*
 * Tests the attitude head node, driving it through the exchange much as a head would. The fixture
 * attaches a TConAttitude to the globals rig and puts a recording node on the console node, so
 * everything the sensor sends can be read back from it. It also keeps every record the sensor
 * raises. bringUp replays the head's start-up exchange in a fixed order before parameters can
 * flow, and most tests run it first. Other tests deliver crafted records and check what was
 * raised, logged and requested. A passive client is checked to receive records without ever
 * sending.
 */
#include "support/globals_fixture.h"
#include "support/head_fixture.h"

#include "sensors/con_attitude.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GlobalsFixture;

namespace {

// The sensor's node when no "Node" setting overrides it; crafted messages come from here unless a
// test says otherwise.
constexpr TNodes SensorNode = TConAttitude::DefaultNode;

// Wraps a payload as one single-sequence message sent from head node nd, as the head itself would
// send it.
TConMsg fromSensor(uint8_t type, std::vector<uint8_t> payload, TNodes nd = SensorNode)
{
    return HeadFixture::fromHead(type, std::move(payload), SeqSingle, nd);
}

// Fills a full AttSize record with ms at offset 0, roll at 10 and pitch at 14, each little-endian.
// It then copies only the first payload bytes, so AttSize - 1 drops the last byte of pitch and
// makes a short record. A payload larger than AttSize is zero-padded.
TConMsg attitudeRecord(uint32_t ms, int32_t roll1000, int32_t pitch1000, int payload = HeadRec::AttSize,
                       TNodes nd = SensorNode)
{
    std::vector<uint8_t> p(size_t(payload), 0);
    std::vector<uint8_t> full(HeadRec::AttSize, 0);
    LE::put32(full.data(), ms);
    // Storing the signed value as uint32_t keeps its two's-complement bits, so -2500 reads back as
    // -2500.
    LE::put32(full.data() + 10, uint32_t(roll1000));
    LE::put32(full.data() + 14, uint32_t(pitch1000));
    std::copy_n(full.begin(), std::min<size_t>(p.size(), full.size()), p.begin());
    return fromSensor(mtAttitudeData, p, nd);
}

class AttitudeNode : public ::testing::Test, public GlobalsRig
{
protected:
    AttitudeNode()
    {
        // attach comes before the key and the handler, so the sensor is wired to the rig before
        // anything else is set on it.
        attach(sensor);
        sensor.Key = "Heads\\Attitude";
        listen(link, NodeConsole);
        // Each raised record is copied into records, so tests can count raises and check the
        // decoded fields.
        sensor.OnAttitudeData = [this](TConAttitude*, const TAttData& d) { records.push_back(d); };
    }

    // Sends through the exchange with the message's own Tx as sender, so it reaches whatever is
    // registered on its Rx.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }
    std::vector<uint8_t> types() const { return link.Types(); }

    // The head protocol up to the parameters: version, configuration, an alive that asks.
    void bringUp() { bringUp(sensor); }
    void bringUp(TConAttitude& s)
    {
        // Activating first registers the sensor as master of its node, so the messages that follow
        // reach it.
        s.SetActive(true);
        deliver(fromSensor(mtAlive, {0, 0, 0, 0, 0, 0, 0, 0}));
        deliver(fromSensor(mtAlive, {0, 0, 0, 0, 0, 0, 0, 0}));
        std::vector<uint8_t> version(11, 0);
        version[1] = 9;   // head type
        deliver(fromSensor(mtVersionData, version));
        deliver(fromSensor(mtBBUserData, std::vector<uint8_t>(250, 0)));
        deliver(fromSensor(mtAlive, {1, 0, 0, 0, 0, 0, 0, 0x80}));
    }

    TConAttitude sensor;
    // All the sensor's outgoing traffic to the console node lands here; tests clear it between
    // phases.
    TRecordingNode link{"link", NodeConsole, 128};
    std::vector<TAttData> records;
};

} // namespace

// Two passes: parameters stored under the key, and no stored parameters. Either way the head is
// rebooted first and then sent a 19-byte parameters message. Its last four bytes are the stored
// ones, or zeros when none are stored.
TEST_F(AttitudeNode, ActivationPlacesTheSensorAndSendsItsParameters)
{
    struct Case {
        const char* key;
        bool stored;
        std::vector<uint8_t> params;
    };
    for (const Case& c : std::vector<Case>{{"Heads\\Stored", true, {1, 2, 3, 4}}, {"Heads\\Missing", false, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.key);
        link.Clear();
        TConAttitude s;
        attach(s);
        s.Key = c.key;
        if (c.stored)
            reg.WriteBinary(s.Key, "Params", c.params.data(), 4);
        bringUp(s);
        EXPECT_TRUE(s.Active());
        EXPECT_EQ(s.Node(), SensorNode);
        EXPECT_EQ(s.Priority, 128);
        EXPECT_EQ(s.ConClass, atAttitude);
        EXPECT_EQ(ex.GetMaster(SensorNode), &s);
        ASSERT_FALSE(types().empty());
        EXPECT_EQ(types()[0], mtReBoot);   // the sensor restarts on activation
        const TConMsg* params = link.Last(mtAttitudeParams);
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->Length(), 19);
        EXPECT_EQ(params->Rx(), SensorNode);
        EXPECT_EQ(params->Seq(), SeqSingle);
        EXPECT_EQ(std::vector<uint8_t>(params->data() + 15, params->data() + 19), c.params);
    }
}

// Node and priority come from settings. An AppClass that names no known class leaves atAttitude in
// place, and the parameters message follows the new node.
TEST_F(AttitudeNode, SettingsPlaceTheSensor)
{
    reg.WriteInteger(sensor.Key, "Node", 71);
    reg.WriteInteger(sensor.Key, "Priority", 90);
    reg.WriteByte(sensor.Key, "AppClass", 200);   // no such class: the default stays
    sensor.SetActive(true);
    EXPECT_EQ(sensor.Node(), 71);
    EXPECT_EQ(sensor.Priority, 90);
    EXPECT_EQ(sensor.ConClass, atAttitude);
    EXPECT_EQ(sensor.ParamsMsg().Rx(), 71);
}

TEST_F(AttitudeNode, WithoutSettingsStoreNotReady)
{
    // Without a settings store activation fails: the sensor is not active, no node list exists for
    // it and nothing is sent.
    sensor.RegCtrl = nullptr;
    sensor.SetActive(true);
    EXPECT_FALSE(sensor.Active());
    EXPECT_EQ(ex.GetNodeList(SensorNode), nullptr);
    EXPECT_TRUE(link.Messages().empty());

    // Skipping the settings load lets activation succeed even with no store.
    sensor.StopLoadSettings = true;   // settings already placed by the owner
    sensor.SetActive(true);
    EXPECT_TRUE(sensor.Active());
}

// Each record is raised once and logged once, then the next is asked for.
TEST_F(AttitudeNode, RecordsAreRaisedAndLoggedOnce)
{
    // One full record gives one attitude callback, one OnData, one logged record and one
    // mtSendData asking for the next.
    bringUp();
    link.Clear();
    logger.logged.clear();
    int data = 0;
    // Installed after bringUp, so only the record below is counted.
    sensor.OnData = [&](TConHead*, TNodes, const TConMsgView&) { ++data; };
    deliver(attitudeRecord(45000000, -2500, 1250));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].MsOfDay, 45000000u);
    EXPECT_EQ(records[0].Roll1000, -2500);
    EXPECT_EQ(records[0].Pitch1000, 1250);
    EXPECT_EQ(sensor.AttData().Roll1000, -2500);
    EXPECT_EQ(data, 1);
    EXPECT_EQ(logger.Count(mtAttitudeData), 1);
    EXPECT_EQ(link.Count(mtSendData), 1);
}

TEST_F(AttitudeNode, ShortRecordIsTrafficOnly)
{
    bringUp();
    logger.logged.clear();
    // Two ticks with no traffic raise the timeout count to 2. A record one byte short is neither
    // raised nor logged, yet it still resets the count to 0.
    sensor.TimerTick(nullptr);
    sensor.TimerTick(nullptr);
    EXPECT_EQ(sensor.TimeoutCount(), 2);
    deliver(attitudeRecord(45000000, -2500, 1250, HeadRec::AttSize - 1));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(logger.Count(mtAttitudeData), 0);
    EXPECT_EQ(sensor.TimeoutCount(), 0);
}

// The observer sits on the sensor's node with priority 0. Activating it after configuration
// changes the node list, so the master sends it the parameters. The alive below makes the master
// send them once more.
TEST_F(AttitudeNode, ParametersGoToPeersOnceConfigured)
{
    TRecordingNode observer{"observer", SensorNode, 0};
    observer.SetConnection(&ex);
    bringUp();
    observer.SetActive(true);   // a list change: the master tells the newcomer
    EXPECT_EQ(observer.Count(mtAttitudeParams), 1);
    observer.Clear();
    deliver(fromSensor(mtAlive, {0, 0, 0, 0, 0, 0, 0, 0xC0}));   // wants parameters again
    EXPECT_EQ(observer.Count(mtAttitudeParams), 1);
}

// The client uses its own default node at priority 0 and cannot send. The three full records reach
// its callback in order, the 10-byte one is dropped, and the console link stays empty.
TEST_F(AttitudeNode, PassiveClientHearsEveryRecordAndNeverSends)
{
    TConAttitudeClient client;
    client.SetConnection(&ex);
    std::vector<int32_t> rolls;
    client.OnAttitudeData = [&](TConAttitudeClient*, const TAttData& d) { rolls.push_back(d.Roll1000); };
    client.SetActive(true);
    EXPECT_EQ(client.Node(), TConAttitudeClient::DefaultNode);
    EXPECT_EQ(client.Priority, 0);
    EXPECT_EQ(client.ConClass, atAttitude);
    EXPECT_FALSE(client.CanSend());

    for (int32_t r : {100, 200, 300})
        deliver(attitudeRecord(1000, r, 0, HeadRec::AttSize, TConAttitudeClient::DefaultNode));
    deliver(attitudeRecord(1000, 400, 0, 10, TConAttitudeClient::DefaultNode));   // short: not taken
    EXPECT_EQ(rolls, (std::vector<int32_t>{100, 200, 300}));
    EXPECT_TRUE(link.Messages().empty());
}
