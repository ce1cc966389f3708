/*
 * Tests TConGlobals, the node that holds shared environment values (sound speed, latitude,
 * density, barometer, GPS, attitude history and sidebar settings). It stores them, clamps them,
 * notifies their lists and tells peers about them. The fixture attaches one instance to the rig
 * and records clock-set requests instead of changing the clock. A peer listens on NodeGlobals so
 * every mtGlobal sent can be read back as subtype and value. Tests call setters, Write received
 * messages, tick the timer, apply GPS records and load or save settings, then check stored values,
 * notification counts, and sent and logged messages. ReplayClock checks when GPS time may set the
 * clock around log replay.
 */
#include "support/globals_fixture.h"

#include "core/regedit4.h"
#include "core/service_mode.h"
#include "core/sonar_environment.h"
#include "sensors/aux_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/con_globals.h"
#include "support/hive_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace GlobalsFixture;

namespace {

// Milliseconds in a day, used to build attitude times just before midnight.
constexpr uint32_t GlobalsDayMs = 86400000u;

// One mtGlobal as a peer or a replayed log delivers it.
TConMsg globalMsg(int subType, double value, int length = GlobalMsg::Size)
{
    // A length below the full size builds a truncated message, such as 23, one byte short of the
    // 24 a sent mtGlobal carries. The subtype byte is written only when the length reaches past
    // it.
    TConMsg m{uint16_t(length)};
    m.setTx(NodeGlobals);
    m.setMsgType(mtGlobal);
    m.setSeq(SeqSingle);
    if (length > GlobalMsg::SubTypeAt)
        m.setU8(GlobalMsg::SubTypeAt, uint8_t(subType));
    m.setF64(GlobalMsg::ValueAt, value);
    m.setLength(uint16_t(length));
    return m;
}

TConMsg auxMsg(const QByteArray& text, int countField)
{
    // The 16-bit count at 15 is set apart from the text at 17, so a test can claim more characters
    // than are present.
    TConMsg m(uint16_t(17 + text.size()));
    m.setTx(NodeAux);
    m.setMsgType(mtAuxData);
    m.setSeq(SeqSingle);
    m.setU16(15, uint16_t(countField));
    m.setBytes(17, text.constData(), size_t(text.size()));
    return m;
}

TAttData att(uint32_t ms, double rollDeg)
{
    TAttData a;
    a.MsOfDay = ms;
    // Roll in degrees becomes rounded thousandths, for example 1.0 gives 1000; pitch is left at
    // its default.
    a.Roll1000 = int32_t(std::lround(rollDeg * 1000));
    return a;
}

struct Sent {
    int subType;
    double value;
};

class GlobalValues : public ::testing::Test, public GlobalsRig
{
protected:
    GlobalValues()
    {
        attach(g);
        // Records the requested UTC milliseconds and reports success, so tests see each clock set
        // without touching the system clock.
        g.ClockSetter = [this](qint64 utcMs, QString&) {
            clockSets.push_back(utcMs);
            return true;
        };
        listen(peer, NodeGlobals);
    }

    // What reached the peer on node 244, as (subtype, value).
    std::vector<Sent> sent() const
    {
        // One entry per message the peer received, in arrival order: the subtype byte and the
        // little-endian double value.
        std::vector<Sent> out;
        for (const TConMsg& m : peer.Messages())
            out.push_back({m.u8(GlobalMsg::SubTypeAt), LE::getF64(m.data() + GlobalMsg::ValueAt)});
        return out;
    }
    std::vector<int> sentTypes() const
    {
        std::vector<int> out;
        for (const Sent& s : sent())
            out.push_back(s.subType);
        return out;
    }
    std::vector<int> loggedTypes() const
    {
        std::vector<int> out;
        for (const TConMsg& m : logger.logged)
            out.push_back(m.u8(GlobalMsg::SubTypeAt));
        return out;
    }
    void clear()
    {
        peer.Clear();
        logger.logged.clear();
    }
    // Each count lives in its own heap int, so the pointer captured by the notify lambda stays
    // valid as the vector grows. The returned index is what count() takes.
    int counter(TNotifyList& list)
    {
        counters.push_back(std::make_unique<int>(0));
        int* c = counters.back().get();
        list.Add(&owner, [c](QObject*) { ++*c; });
        return int(counters.size() - 1);
    }
    int count(int id) const { return *counters[size_t(id)]; }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            g.TimerTick(nullptr);
    }

    // Owning the instance through a pointer lets a test destroy it mid-test with own.reset(); g
    // refers to it and must not be used after that.
    std::unique_ptr<TConGlobals> own = std::make_unique<TConGlobals>();
    TConGlobals& g = *own;
    TRecordingNode peer{"peer"};
    QObject owner;
    std::vector<std::unique_ptr<int>> counters;
    std::vector<qint64> clockSets;
};

} // namespace

// The first instance built stays current while it lives, and a second does not take over. Once
// none exists, Current() returns a built-in instance with VOS 1475. That one yields at once to any
// new instance and comes back when the new one is destroyed.
TEST_F(GlobalValues, CurrentInstance)
{
    EXPECT_EQ(&TConGlobals::Current(), &g);
    EXPECT_FALSE(g.IsDefaultInstance());
    {
        TConGlobals second;   // the first stays current
        EXPECT_EQ(&TConGlobals::Current(), &g);
    }
    EXPECT_EQ(&TConGlobals::Current(), &g);
    own.reset();
    TConGlobals& builtIn = TConGlobals::Current();
    EXPECT_TRUE(builtIn.IsDefaultInstance());
    EXPECT_DOUBLE_EQ(builtIn.VOS(), 1475);
    {
        TConGlobals next;   // the built-in one gives way at once
        EXPECT_EQ(&TConGlobals::Current(), &next);
    }
    EXPECT_EQ(&TConGlobals::Current(), &builtIn);
}

// Core's sonar units, line readers and heads read the current instance through core's hooks.
TEST_F(GlobalValues, CoreHooksFollowTheCurrentInstance)
{
    g.SetVOS(1500);
    g.SetServiceMode(true);
    // Addresses are compared through the base types, since a base subobject may sit at an offset
    // inside g.
    EXPECT_EQ(&SoundSpeedSource(), static_cast<const TSoundSpeedSource*>(&g));
    EXPECT_EQ(&RollHistory(), static_cast<const TRollHistory*>(&g));
    EXPECT_DOUBLE_EQ(SoundSpeedSource().VOS(), 1500);
    EXPECT_TRUE(ServiceModeOn());
    {
        TConGlobals second;   // not current: core keeps reading the first
        second.SetVOS(1450);
        EXPECT_DOUBLE_EQ(SoundSpeedSource().VOS(), 1500);
    }
    EXPECT_DOUBLE_EQ(SoundSpeedSource().VOS(), 1500);
    // With the instance gone, the hooks fall back to the built-in instance: service mode reads
    // false and VOS reads 1475.
    own.reset();
    EXPECT_FALSE(ServiceModeOn());
    EXPECT_DOUBLE_EQ(SoundSpeedSource().VOS(), 1475) << "the built-in value once none is current";
    TConGlobals& builtIn = TConGlobals::Current();
    EXPECT_EQ(&SoundSpeedSource(), static_cast<const TSoundSpeedSource*>(&builtIn));
    EXPECT_FALSE(RollHistory().AttitudeFresh());
}

TEST_F(GlobalValues, BuiltInValues)
{
    EXPECT_DOUBLE_EQ(g.VOS(), 1475);
    EXPECT_DOUBLE_EQ(g.Latitude(), 43.2);
    EXPECT_DOUBLE_EQ(g.Gravity(), TConGlobals::GravityAt(43.2));
    EXPECT_DOUBLE_EQ(g.Density(), 1.047);
    EXPECT_DOUBLE_EQ(g.ManualBarometer(), 1000);
    EXPECT_DOUBLE_EQ(g.Barometer(), 1000);
    EXPECT_DOUBLE_EQ(g.CorrectedBarometer(), 1000);
    EXPECT_EQ(g.Key, "System");
    EXPECT_FALSE(g.GPSPositionItem().Valid);
    EXPECT_EQ(g.GPS.Ellipsoid, 9);
    EXPECT_TRUE(g.GPS.IsUTM);
}

// Each setter clamps, stores, notifies its own list once and sends its subtype; 0-5 are logged.
TEST_F(GlobalValues, SettersClampNotifyAndSend)
{
    struct Case {
        const char* name;
        std::function<void(TConGlobals&, double)> set;
        std::function<double(const TConGlobals&)> get;
        TNotifyList TConGlobals::*list;
        double in, stored;
        int subType;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"VOS", &TConGlobals::SetVOS, &TConGlobals::VOS, &TConGlobals::VOSNotify, 1700, 1600, 0, true},
        {"Latitude", &TConGlobals::SetLatitude, &TConGlobals::Latitude, &TConGlobals::LatitudeNotify, -95, -90, 1, true},
        {"Density", &TConGlobals::SetDensity, &TConGlobals::Density, &TConGlobals::DensityNotify, 0.5, 0.9, 2, true},
        {"ManualBarometer", &TConGlobals::SetManualBarometer, &TConGlobals::ManualBarometer,
         &TConGlobals::ManualBarometerNotify, 1013, 1013, 3, true},
        {"Altitude", &TConGlobals::SetAltitude, &TConGlobals::Altitude, &TConGlobals::AltitudeNotify, 20000, 10000, 6,
         false},
        {"Depth", &TConGlobals::SetDepth, &TConGlobals::Depth, &TConGlobals::DepthNotify, -3, 0, 7, false},
        {"Conductivity", &TConGlobals::SetConductivity, &TConGlobals::Conductivity, &TConGlobals::ConductivityNotify,
         42.9, 42.9, 8, false},
        {"Salinity", &TConGlobals::SetSalinity, &TConGlobals::Salinity, &TConGlobals::SalinityNotify, 120, 100, 9,
         false},
        {"Temperature", &TConGlobals::SetTemperature, &TConGlobals::Temperature, &TConGlobals::TemperatureNotify, -20,
         -10, 10, false},
        {"LocalVOS", &TConGlobals::SetLocalVOS, &TConGlobals::LocalVOS, &TConGlobals::LocalVOSNotify, 1300, 1400, 11,
         false},
        {"LocalDensity", &TConGlobals::SetLocalDensity, &TConGlobals::LocalDensity, &TConGlobals::LocalDensityNotify,
         1.2, 1.15, 12, false},
        {"MeanDensity", &TConGlobals::SetMeanDensity, &TConGlobals::MeanDensity, &TConGlobals::MeanDensityNotify,
         1.03, 1.03, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // A new counter is added on each pass; the ones from earlier passes stay on their lists
        // but are never read again.
        const int notified = counter(g.*c.list);
        c.set(g, c.in);
        EXPECT_DOUBLE_EQ(c.get(g), c.stored);
        EXPECT_EQ(count(notified), 1);
        ASSERT_EQ(sentTypes(), std::vector<int>{c.subType});
        EXPECT_DOUBLE_EQ(sent()[0].value, c.stored);
        EXPECT_EQ(loggedTypes(), c.logged ? std::vector<int>{c.subType} : std::vector<int>{});

        // A value that is no number changes nothing.
        clear();
        // The stored value, the count of 1 and the peer's empty inbox all show that NaN is
        // rejected before storing, notifying or sending.
        c.set(g, std::numeric_limits<double>::quiet_NaN());
        EXPECT_DOUBLE_EQ(c.get(g), c.stored);
        EXPECT_EQ(count(notified), 1);
        EXPECT_TRUE(peer.Messages().empty());
    }
}

// A sent value is 24 bytes: sender NodeGlobals, receiver 0, node 0, subtype byte at 15, double at
// 16, stamped with the rig clock's current time.
TEST_F(GlobalValues, MessageLayout)
{
    tick = 2500;
    g.SetVOS(1500);
    ASSERT_EQ(peer.Messages().size(), 1u);
    const TConMsg& m = peer.Messages()[0];
    EXPECT_EQ(m.Length(), 24);
    EXPECT_EQ(m.Tx(), NodeGlobals);
    EXPECT_EQ(m.Rx(), 0);
    EXPECT_EQ(m.MsgType(), mtGlobal);
    EXPECT_EQ(m.Seq(), SeqSingle);
    EXPECT_EQ(m.Node(), 0);
    EXPECT_EQ(m.u8(15), 0);
    EXPECT_DOUBLE_EQ(LE::getF64(m.data() + 16), 1500);
    EXPECT_DOUBLE_EQ(m.Time(), clock.Now());

    // Not attached to the rig, so this instance has no exchange: setters still store, and the
    // peer's count stays at 1.
    TConGlobals alone;   // no exchange: values change, nothing is sent
    alone.SetVOS(1450);
    EXPECT_DOUBLE_EQ(alone.VOS(), 1450);
    EXPECT_EQ(peer.Messages().size(), 1u);
}

// Gravity is recomputed on each latitude change and notified each time, three here. It is
// 9.7803184 at the equator and that times 1.0053024 at either pole.
TEST_F(GlobalValues, GravityFollowsLatitude)
{
    const int notified = counter(g.GravityNotify);
    g.SetLatitude(0);
    EXPECT_DOUBLE_EQ(g.Gravity(), 9.7803184);
    g.SetLatitude(90);
    EXPECT_NEAR(g.Gravity(), 9.7803184 * 1.0053024, 1e-12);
    g.SetLatitude(-90);
    EXPECT_NEAR(g.Gravity(), 9.7803184 * 1.0053024, 1e-12);
    EXPECT_EQ(count(notified), 3);
}

// The pressure is the manual barometer's 1000 mbar at 0.0145037681 psi per mbar, plus one bar. One
// bar is 10.19734607 m of water of density 1, so this gives that depth divided by 1.025 and scaled
// by standard gravity over local gravity. A pressure equal to the barometer alone gives depth 0.
TEST_F(GlobalValues, PressureToDepth)
{
    g.SetLatitude(45);
    g.SetManualBarometer(1000);
    g.SetDensity(1.025);
    // 1000 mbar of air plus one bar of water
    const double psi = 1000 * 0.0145037681 + 14.5037681;
    EXPECT_NEAR(g.PressureToDepth(psi), 10.19734607 / 1.025 * 9.80665 / g.Gravity(), 1e-12);
    EXPECT_NEAR(g.PressureToDepth(1000 * 0.0145037681), 0, 1e-12);
}

// Cases run in order and share g. Subtypes 0 to 4, 6 and 7 are applied. For subtype 5 the
// corrected barometer stays 1010, the value derived from the barometer received in case 4, so a
// received correction is not taken. Subtypes 8 and 13 leave their values at 0.
TEST_F(GlobalValues, ReceivedValuesApplyOnlyTheirOwnSubtypes)
{
    struct Case {
        int subType;
        double value;
        std::function<double(const TConGlobals&)> get;
        double after;
    };
    const std::vector<Case> cases = {
        {0, 1500, &TConGlobals::VOS, 1500},
        {1, 10, &TConGlobals::Latitude, 10},
        {2, 1.02, &TConGlobals::Density, 1.02},
        {3, 990, &TConGlobals::ManualBarometer, 990},
        {4, 1010, &TConGlobals::Barometer, 1010},
        {5, 950, &TConGlobals::CorrectedBarometer, 1010},   // derived here, not taken
        {6, 12, &TConGlobals::Altitude, 12},
        {7, 30, &TConGlobals::Depth, 30},
        {8, 40, &TConGlobals::Conductivity, 0},
        {13, 1.03, &TConGlobals::MeanDensity, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subType);
        g.Write(globalMsg(c.subType, c.value));
        EXPECT_DOUBLE_EQ(c.get(g), c.after);
    }
    EXPECT_FALSE(g.BarometerFresh());   // a received barometer is not fresh
    EXPECT_TRUE(g.AltitudeFresh());

    // Short or not a number: ignored.
    g.Write(globalMsg(0, 1550, 23));
    g.Write(globalMsg(0, std::numeric_limits<double>::infinity()));
    g.Write(globalMsg(0, std::nan("")));
    EXPECT_DOUBLE_EQ(g.VOS(), 1500);
}

// The offset adds directly, 1000 + 5 = 1005. A height of 100 adds 11.8 more. Each change sends
// subtype 5 only. With offset -100 and height -1000 the result is 900, that is 1000 - 100, so the
// negative height adds nothing.
TEST_F(GlobalValues, CorrectedBarometer)
{
    g.SetBarometer(1000);
    clear();
    g.SetBarometerOffset(5);
    EXPECT_DOUBLE_EQ(g.CorrectedBarometer(), 1005);
    g.SetBarometerHeight(100);
    EXPECT_DOUBLE_EQ(g.CorrectedBarometer(), 1005 + 11.8);
    EXPECT_EQ(sentTypes(), (std::vector<int>{5, 5}));   // only through the corrected value
    g.SetBarometerOffset(-100);
    g.SetBarometerHeight(-1000);
    EXPECT_DOUBLE_EQ(g.CorrectedBarometer(), 900);
}

// A reading in mbar is counts * 300 / 4096 + 800, so 4096 counts give 1100. Counts below 10 are
// ignored. The first valid reading only seeds the barometer: no notification and no message. Each
// later reading moves it a tenth of the way toward the new value and sends subtype 5, then 4.
TEST_F(GlobalValues, BarometerChannelSeedsThenBlends)
{
    const int notified = counter(g.BarometerNotify);
    g.SetBarometerAdc(9);   // below 10: ignored
    EXPECT_DOUBLE_EQ(g.LastBaroReading(), 0);

    g.SetBarometerAdc(4096);   // seeds only
    EXPECT_DOUBLE_EQ(g.LastBaroReading(), 1100);
    EXPECT_DOUBLE_EQ(g.Barometer(), 1100);
    EXPECT_EQ(count(notified), 0);
    EXPECT_TRUE(peer.Messages().empty());

    const uint32_t counts = 4096 - 100;   // 7.3 mbar lower
    const double reading = counts * 300.0 / 4096 + 800;
    g.SetBarometerAdc(counts);
    // 3996 counts read about 1092.68, so the barometer moves about 0.73 below 1100.
    EXPECT_DOUBLE_EQ(g.Barometer(), 1100 + (reading - 1100) * 0.1);
    EXPECT_TRUE(g.BarometerFresh());
    EXPECT_EQ(count(notified), 1);
    EXPECT_EQ(sentTypes(), (std::vector<int>{5, 4}));

    clear();
    // 1000 counts is about 73 mbar, well past the 10 mbar limit, so the barometer keeps its value
    // and nothing is sent.
    g.SetBarometerAdc(counts - 1000);   // a jump of 10 mbar or more is not blended
    EXPECT_DOUBLE_EQ(g.Barometer(), 1100 + (reading - 1100) * 0.1);
    EXPECT_TRUE(peer.Messages().empty());
}

// Each value runs out on its own tick count. The RMC position goes invalid on tick 4. Altitude is
// zeroed and notified on tick 5. Salinity stops being fresh on tick 5 but keeps 35. The barometer
// goes stale on tick 10, clearing the last reading. From then on BaroSensorNotify fires on every
// tick, three times by tick 12, while altitude is not notified again.
TEST_F(GlobalValues, FreshnessRunsOutOnItsTick)
{
    const int baroSensor = counter(g.BaroSensorNotify);
    const int altitude = counter(g.AltitudeNotify);
    const int salinity = counter(g.SalinityNotify);
    const int stale = counter(g.GPSStaleNotify);
    // Two readings are needed: the first only seeds, and the second blends and marks the barometer
    // fresh.
    g.SetBarometerAdc(2000);
    g.SetBarometerAdc(2001);
    g.SetAltitude(12);
    g.SetSalinity(35);
    TGPSRec rmc;
    rmc.PosSource = TGPSRec::PosRMC;
    rmc.Flags = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit;
    g.ApplyGPSRecord("$GPRMC", rmc);
    EXPECT_EQ(count(altitude), 1);

    ticks(3);
    EXPECT_TRUE(g.GPSPositionItem().Valid);
    ticks(1);   // tick 4: the GPS position (age 3) goes
    EXPECT_FALSE(g.GPSPositionItem().Valid);
    EXPECT_TRUE(g.AltitudeFresh());
    EXPECT_EQ(count(stale), 4);   // course, speed and heading were never valid
    ticks(1);   // tick 5: altitude becomes 0, salinity stays
    EXPECT_FALSE(g.AltitudeFresh());
    EXPECT_DOUBLE_EQ(g.Altitude(), 0);
    EXPECT_EQ(count(altitude), 2);
    EXPECT_FALSE(g.SalinityFresh());
    EXPECT_DOUBLE_EQ(g.Salinity(), 35);
    EXPECT_EQ(count(salinity), 2);

    EXPECT_EQ(count(baroSensor), 0);
    ticks(4);
    EXPECT_TRUE(g.BarometerFresh());
    EXPECT_NE(g.LastBaroReading(), 0);
    ticks(1);   // tick 10: the barometer goes stale and the sensor counts as missing
    EXPECT_FALSE(g.BarometerFresh());
    EXPECT_DOUBLE_EQ(g.LastBaroReading(), 0);
    EXPECT_EQ(count(baroSensor), 1);
    ticks(2);
    EXPECT_EQ(count(baroSensor), 3);
    EXPECT_EQ(count(altitude), 2);
}

// With SubCompassAttitudeIsGlobal set, a sub-compass record feeds the attitude only when both the
// pitch and roll bits are set. A pitch-only record still notifies the compass list. Ship-compass
// records are ignored for attitude while their own switch is off. An accepted record stores
// degrees as thousandths, stamped with the clock's ms of day.
TEST_F(GlobalValues, CompassFeedsAttitudeOnlyWithPitchAndRoll)
{
    const int attitude = counter(g.AttitudeNotify);
    const int compass = counter(g.SubCompassNotify);
    g.SubCompassAttitudeIsGlobal = true;
    TCompassRec rec;
    rec.Pitch = 2.5;
    rec.Roll = -1.25;
    rec.Flags = TCompassRec::PitchBit;
    g.SetSubCompass(rec);
    EXPECT_EQ(count(compass), 1);
    EXPECT_EQ(count(attitude), 0);
    EXPECT_EQ(g.AttHistoryCount(), 0);

    rec.Flags = TCompassRec::PitchBit | TCompassRec::RollBit;
    g.SetShipCompass(rec);   // that switch is off
    EXPECT_EQ(count(attitude), 0);
    g.SetSubCompass(rec);
    EXPECT_EQ(count(attitude), 1);
    EXPECT_EQ(g.Attitude().Roll1000, -1250);
    EXPECT_EQ(g.Attitude().Pitch1000, 2500);
    EXPECT_EQ(g.Attitude().MsOfDay, clock.MsOfDay());
    EXPECT_TRUE(g.AttitudeFresh());

    // The compass notify count of 3 is the two records plus one clearing on the countdown, after
    // which the attitude is no longer fresh.
    ticks(5);   // the compass countdown clears the flags
    EXPECT_EQ(g.SubCompass().Flags, 0);
    EXPECT_EQ(count(compass), 3);
    EXPECT_FALSE(g.AttitudeFresh());
}

TEST_F(GlobalValues, AttitudeHistoryLookups)
{
    uint32_t t = 99;
    float roll = 99;
    // An empty history writes 0 to both outputs, overwriting the 99s.
    g.GetAttitudeAt(5000, t, roll);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(roll, 0);

    // Lookups interpolate linearly in time. 1500 lies halfway between 1° and 3°, giving 2°. 3000
    // lies halfway between 3° and -1°, giving 1°. A time before the oldest entry gives 0, and one
    // after the newest gives the newest entry's time and roll.
    g.SetAttitude(att(1000, 1.0));
    g.SetAttitude(att(2000, 3.0));
    g.SetAttitude(att(4000, -1.0));
    struct Case {
        uint32_t at, time;
        float roll;
    };
    const std::vector<Case> cases = {
        {500, 0, 0},          // before the oldest
        {1000, 1000, 1.0f},   // on an entry
        {2000, 2000, 3.0f},
        {1500, 1500, 2.0f},   // between two
        {3000, 3000, 1.0f},
        {9000, 4000, -1.0f},  // after the newest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        g.GetAttitudeAt(c.at, t, roll);
        EXPECT_EQ(t, c.time);
        EXPECT_FLOAT_EQ(roll, c.roll);
    }
}

// Times are ms of the day: a history that runs across midnight still answers after it.
TEST_F(GlobalValues, AttitudeHistoryAcrossMidnight)
{
    // 100 lies 300 ms into the 500 ms gap from 200 ms before midnight (2°) to 300 (4°), giving
    // 3.2°. 800 lies halfway between 300 and 1300, giving 5°. 600 ms before midnight lies halfway
    // between 1° and 2°, giving 1.5°.
    g.SetAttitude(att(GlobalsDayMs - 1000, 1.0));
    g.SetAttitude(att(GlobalsDayMs - 200, 2.0));
    g.SetAttitude(att(300, 4.0));
    g.SetAttitude(att(1300, 6.0));
    uint32_t t = 0;
    float roll = 0;
    g.GetAttitudeAt(800, t, roll);
    EXPECT_EQ(t, 800u);
    EXPECT_FLOAT_EQ(roll, 5.0f);
    g.GetAttitudeAt(100, t, roll);   // between 23:59:59.800 and 00:00:00.300
    EXPECT_EQ(t, 100u);
    EXPECT_FLOAT_EQ(roll, 3.2f);
    g.GetAttitudeAt(GlobalsDayMs - 600, t, roll);
    EXPECT_EQ(t, GlobalsDayMs - 600);
    EXPECT_FLOAT_EQ(roll, 1.5f);
    g.GetAttitudeAt(GlobalsDayMs - 5000, t, roll);   // before the oldest, the evening before
    EXPECT_EQ(t, 0u);
    g.GetAttitudeAt(5000, t, roll);            // after the newest
    EXPECT_EQ(t, 1300u);
}

TEST_F(GlobalValues, AttitudeHistoryKeepsTheLatestEntries)
{
    // AttHistorySize + 10 entries at i * 10 ms overwrite the ten oldest. The one at 100 ms is
    // gone, and 115 still lies between 110 (11°) and 120 (12°), giving 11.5°.
    for (uint32_t i = 1; i <= uint32_t(TConGlobals::AttHistorySize) + 10; ++i)
        g.SetAttitude(att(i * 10, double(i)));
    EXPECT_EQ(g.AttHistoryCount(), TConGlobals::AttHistorySize);
    uint32_t t = 0;
    float roll = 0;
    g.GetAttitudeAt(100, t, roll);   // entry 10 has been overwritten
    EXPECT_EQ(t, 0u);
    g.GetAttitudeAt(115, t, roll);   // entries 11 and 12 remain
    EXPECT_EQ(t, 115u);
    EXPECT_FLOAT_EQ(roll, 11.5f);
}

TEST_F(GlobalValues, GpsSentenceChoices)
{
    const int notified = counter(g.GPSNotify);
    TGPSRec none;
    // A record with no flags set changes nothing and sends no notification.
    g.ApplyGPSRecord("$GPXXX", none);   // nothing found: nothing changes
    EXPECT_EQ(count(notified), 0);
    EXPECT_TRUE(g.GPSSentence().isEmpty());

    TGPSRec rmc;
    rmc.PosSource = TGPSRec::PosRMC;
    rmc.CourseSource = TGPSRec::CourseRMC;
    rmc.TimeSource = TGPSRec::TimeRMC;
    rmc.Latitude = 50.5;
    rmc.Longitude = -1.25;
    rmc.Course = 90;
    rmc.Speed = 4;
    rmc.Time = 45000.5;
    rmc.Flags = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit | TGPSRec::CourseBit | TGPSRec::SpeedBit | TGPSRec::TimeBit;
    // The sources in the RMC record become the chosen position and course messages. The heading
    // and time choices stay 0, so no clock is set.
    g.ApplyGPSRecord("$GPRMC,rmc", rmc);
    EXPECT_EQ(g.GPS.LatLonMsg, TGPSRec::PosRMC);
    EXPECT_EQ(g.GPS.CogSogMsg, TGPSRec::CourseRMC);
    EXPECT_EQ(g.GPS.HeadingMsg, 0);
    EXPECT_EQ(g.GPS.SetTimeMsg, 0);   // never taken from a sentence
    EXPECT_TRUE(clockSets.empty());
    EXPECT_TRUE(g.GPSPositionItem().Valid);
    EXPECT_DOUBLE_EQ(g.GPSLatitude(), 50.5);
    EXPECT_DOUBLE_EQ(g.GPSCourse(), 90);
    EXPECT_DOUBLE_EQ(g.GPSSpeed(), 4);

    TGPSRec gga;
    gga.PosSource = TGPSRec::PosGGA;
    gga.Latitude = 10;
    gga.Longitude = 10;
    gga.Flags = TGPSRec::LatitudeBit | TGPSRec::LongitudeBit;
    // The latest sentence and record are always kept. The position still follows the chosen RMC,
    // so GPSLatitude stays 50.5 while the record shows 10.
    g.ApplyGPSRecord("$GPGGA,gga", gga);
    EXPECT_EQ(g.GPSSentence(), "$GPGGA,gga");
    EXPECT_DOUBLE_EQ(g.GPSRecord().Latitude, 10);
    EXPECT_DOUBLE_EQ(g.GPSLatitude(), 50.5);   // the position stays with RMC
    EXPECT_EQ(count(notified), 2);
}

TEST_F(GlobalValues, GpsSentencesThroughTheProcessor)
{
    // 4807.038 N is 48° plus 7.038 minutes; the course field is 84.4.
    g.ProcessGPS("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    EXPECT_EQ(g.GPS.LatLonMsg, TGPSRec::PosRMC);
    EXPECT_NEAR(g.GPSLatitude(), 48 + 7.038 / 60, 1e-9);
    EXPECT_NEAR(g.GPSCourse(), 84.4, 1e-9);
    g.ProcessGPS("$GPGGA,123520,4900.000,N,01200.000,E,1,08,0.9,545.4,M,46.9,M,,*41");
    EXPECT_NEAR(g.GPSRecord().Latitude, 49, 1e-9);
    EXPECT_NEAR(g.GPSLatitude(), 48 + 7.038 / 60, 1e-9);   // the position stays with RMC
    // Text that is not a sentence leaves the last sentence in place.
    g.ProcessGPS("not a sentence");
    EXPECT_TRUE(g.GPSSentence().startsWith("$GPGGA"));
    EXPECT_TRUE(clockSets.empty());
}

// GPS time sets the clock only when SetTimeMsg matches the record's time source. The request is
// the record's time as UTC milliseconds, and the rig clock is resynchronised to it. A setter that
// fails leaves its reason in ClockStatus after a fixed prefix.
TEST_F(GlobalValues, GpsTimeSetsTheClockOnlyWhenChosen)
{
    TGPSRec zda;
    zda.TimeSource = TGPSRec::TimeZDA;
    zda.Time = EncodeDate(QDate(2024, 5, 6)) + (13 * 3600 + 14 * 60 + 15.25) / 86400.0;
    zda.Flags = TGPSRec::TimeBit;
    g.ApplyGPSRecord("$GPZDA", zda);
    EXPECT_TRUE(clockSets.empty());

    g.GPS.SetTimeMsg = TGPSRec::TimeZDA;
    local = QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15, 250));
    g.ApplyGPSRecord("$GPZDA", zda);
    ASSERT_EQ(clockSets.size(), 1u);
    EXPECT_EQ(clockSets[0], QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15, 250), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(clock.MsOfDay(), uint32_t(QTime(13, 14, 15, 250).msecsSinceStartOfDay()));   // resynchronised
    EXPECT_TRUE(g.ClockStatus().isEmpty());

    g.ClockSetter = [](qint64, QString& why) {
        why = "Operation not permitted";
        return false;
    };
    g.ApplyGPSRecord("$GPZDA", zda);
    EXPECT_EQ(g.ClockStatus(), "System clock not set: Operation not permitted");
}

TEST_F(GlobalValues, ReplayingNeverSetsTheClock)
{
    // SetTimeMsg is written at the normal path and at the log's settings-copy path. Loading from
    // the copy marks the node as replaying and leaves SetTimeMsg at 0.
    reg.WriteInteger("GPS", "SetTimeMsg", TGPSRec::TimeRMC);
    reg.SetRegPath("\\v4log\\Software\\Brantel\\Velkor\\");   // the log's settings copy
    reg.WriteInteger("GPS", "SetTimeMsg", TGPSRec::TimeRMC);
    g.SetActive(true);
    EXPECT_TRUE(g.Replaying());
    EXPECT_EQ(g.GPS.SetTimeMsg, 0);
    // Setting it by hand afterwards still sets no clock while replaying.
    g.GPS.SetTimeMsg = TGPSRec::TimeRMC;
    TGPSRec rmc;
    rmc.TimeSource = TGPSRec::TimeRMC;
    rmc.Time = 45000.5;
    rmc.Flags = TGPSRec::TimeBit;
    g.ApplyGPSRecord("$GPRMC", rmc);
    EXPECT_TRUE(clockSets.empty());
}

// Loaded values pass through their setters, so VOS 1650 is clamped to 1600 and gravity follows
// latitude 60. The text box loaded from settings notifies once.
TEST_F(GlobalValues, LoadSettingsThroughTheSetters)
{
    reg.WriteFloat("System", "VOS", 1650);
    reg.WriteFloat("System", "Latitude", 60);
    reg.WriteFloat("System", "RollOffset", 2.5);
    reg.WriteInteger("Sidebar", "NumSerInputs", 3);
    reg.WriteString("Sidebar", "TextBox2", "Dive 4");
    reg.WriteInteger("Sidebar", "SerInput7", 5);
    reg.WriteString("Sidebar", "Icon1FileName", "rov.ico");
    reg.WriteBool("Utilities", "SerialAuxIsRemoteEvent", true);
    reg.WriteInteger("GPS", "LatLonMsg", 3);
    reg.WriteBool("GPS", "IsUTM", false);
    const int textBoxes = counter(g.TextBoxNotify);

    g.SetActive(true);
    EXPECT_TRUE(g.Active());
    EXPECT_FALSE(g.Replaying());
    EXPECT_EQ(g.Node(), NodeGlobals);
    EXPECT_EQ(g.Priority, 255);
    EXPECT_EQ(g.ConClass, atGlobals);
    EXPECT_EQ(ex.GetMaster(NodeGlobals), &g);
    EXPECT_DOUBLE_EQ(g.VOS(), 1600);   // clamped by its setter
    EXPECT_DOUBLE_EQ(g.Gravity(), TConGlobals::GravityAt(60));
    EXPECT_DOUBLE_EQ(g.RollOffset(), 2.5);
    EXPECT_EQ(g.NumSerInputs, 3);
    EXPECT_EQ(g.GetTextBox(2), "Dive 4");
    EXPECT_EQ(count(textBoxes), 1);
    EXPECT_EQ(g.GetSerInput(7), 5);
    EXPECT_EQ(g.GetIconFileName(1), "rov.ico");
    EXPECT_TRUE(g.SerialAuxIsRemoteEvent);
    EXPECT_EQ(g.GPS.LatLonMsg, 3);
    EXPECT_FALSE(g.GPS.IsUTM);

    // Becoming master of 244 tells the peers the environment, unlogged.
    EXPECT_EQ(sentTypes(), (std::vector<int>{0, 1, 2, 3, 5, 5, 1, 0, 2, 3, 5, 4, 6, 7}));
    const size_t loggedBefore = logger.logged.size();
    clear();
    // A node-list change sends the same eight environment values again, none of them logged.
    ex.ConNodeListChanged(NodeGlobals);
    EXPECT_EQ(sentTypes(), (std::vector<int>{1, 0, 2, 3, 5, 4, 6, 7}));
    EXPECT_TRUE(logger.logged.empty());
    EXPECT_EQ(loggedBefore, 6u);   // the loaded values, through their setters
}

TEST_F(GlobalValues, WithoutSettingsStoreNotReady)
{
    // Without a settings store the node does not activate, only the peer is listed on NodeGlobals,
    // and saving fails. Text boxes are still kept in memory.
    g.RegCtrl = nullptr;
    g.SetActive(true);
    EXPECT_FALSE(g.Active());
    EXPECT_EQ(ex.GetNodeList(NodeGlobals)->Count(), 1);   // only the peer
    EXPECT_FALSE(g.SaveSettings());
    g.SetTextBox(1, "x");   // stored, nothing written
    EXPECT_EQ(g.GetTextBox(1), "x");
}

TEST_F(GlobalValues, SaveAndLoadRoundTrip)
{
    // Values go out through SaveSettings and come back through a second instance's LoadSettings.
    // LLtoEN is stored as a single byte of 1.
    g.SetVOS(1510);
    g.SetDensity(1.03);
    g.SetBarometerOffset(-3);
    g.NumSerInputs = 4;
    g.ShipCompassAttitudeIsGlobal = true;
    g.GPS.Ellipsoid = 3;
    g.GPS.LLtoEN = true;
    g.GPS.SetTimeMsg = 4;
    g.SetIconIndex(2, 7);
    ASSERT_TRUE(g.SaveSettings());
    EXPECT_EQ(HiveTest::value(hive, "SOFTWARE\\Brantel\\Velkor\\GPS", "LLtoEN")->data, QByteArray(1, '\1'));

    TConGlobals other;
    attach(other);
    ASSERT_TRUE(other.LoadSettings());
    EXPECT_DOUBLE_EQ(other.VOS(), 1510);
    EXPECT_DOUBLE_EQ(other.Density(), 1.03);
    EXPECT_DOUBLE_EQ(other.BarometerOffset(), -3);
    EXPECT_EQ(other.NumSerInputs, 4);
    EXPECT_TRUE(other.ShipCompassAttitudeIsGlobal);
    EXPECT_EQ(other.GPS.Ellipsoid, 3);
    EXPECT_TRUE(other.GPS.LLtoEN);
    EXPECT_EQ(other.GPS.SetTimeMsg, 4);
    EXPECT_EQ(other.GetIconIndex(2), 7);
}

TEST_F(GlobalValues, ShippedDefaultsAreTheBuiltInValues)
{
    // The shipped defaults file is imported into the test hive and must create all four keys the
    // node reads.
    ASSERT_TRUE(ImportRegEdit4(QString(), SystemDefaults, HKEY_CURRENT_USER, false, &hive));
    for (const char* key : {"System", "GPS", "Sidebar", "Utilities"})
        EXPECT_TRUE(reg.KeyExists(VelkorPath, key)) << key;
    TConGlobals fromFile;
    attach(fromFile);
    fromFile.SetVOS(1400);   // so that loading has to change it back
    ASSERT_TRUE(fromFile.LoadSettings());
    EXPECT_DOUBLE_EQ(fromFile.VOS(), 1475);
    EXPECT_DOUBLE_EQ(fromFile.Latitude(), 43.2);
    EXPECT_DOUBLE_EQ(fromFile.Density(), 1.047);
    EXPECT_DOUBLE_EQ(fromFile.ManualBarometer(), 1000);
    EXPECT_EQ(fromFile.NumSerInputs, 1);
    EXPECT_TRUE(fromFile.GPS.IsUTM);
    EXPECT_EQ(fromFile.GPS.Ellipsoid, 9);
    // Everything the node writes is in the file: saving adds no value.
    QStringList before, after;
    for (const char* key : {"System", "GPS", "Sidebar", "Utilities"}) {
        QStringList names;
        reg.GetValueNames(key, names);
        before << names;
    }
    // Comparing value names before and after saving shows the file already holds every value the
    // node writes.
    ASSERT_TRUE(fromFile.SaveSettings());
    for (const char* key : {"System", "GPS", "Sidebar", "Utilities"}) {
        QStringList names;
        reg.GetValueNames(key, names);
        after << names;
    }
    EXPECT_EQ(before, after);
}

// Text boxes 0 and 9 are ignored while 8 is kept. Setting the same text twice notifies once and
// writes TextBox8. Icon calls with indexes 3 and -1 do nothing. Icon 0 stores its file name and
// also writes an icon index of 0. Serial input 8 is ignored, input 0 is stored.
TEST_F(GlobalValues, SidebarAccessorsKeepToTheirRanges)
{
    const int textBoxes = counter(g.TextBoxNotify);
    const int icons = counter(g.IconNotify);
    g.SetTextBox(9, "none");
    g.SetTextBox(0, "none");
    EXPECT_EQ(g.GetTextBox(0), "");
    EXPECT_EQ(g.GetTextBox(9), "");
    g.SetTextBox(8, "last");
    g.SetTextBox(8, "last");   // unchanged: no second notification
    EXPECT_EQ(count(textBoxes), 1);
    EXPECT_EQ(reg.ReadString("Sidebar", "TextBox8", ""), "last");

    g.SetIconFileName(3, "x.ico");
    g.SetIconIndex(-1, 4);
    EXPECT_EQ(count(icons), 0);
    g.SetIconFileName(0, "a.ico");
    EXPECT_EQ(count(icons), 1);
    EXPECT_EQ(reg.ReadString("Sidebar", "Icon0FileName", ""), "a.ico");
    EXPECT_EQ(reg.ReadInteger("Sidebar", "Icon0IconIndex", -1), 0);

    g.SetSerInput(8, 2);
    EXPECT_EQ(g.GetSerInput(8), 0);
    g.SetSerInput(0, 2);
    EXPECT_EQ(reg.ReadInteger("Sidebar", "SerInput0", 0), 2);
}

TEST_F(GlobalValues, AuxTextIsKeptNotifiedAndLogged)
{
    const int notified = counter(g.AuxTextNotify);
    // The count of 5 matches "12.5M" exactly, so the text is stored, notified once and logged
    // once.
    g.Write(auxMsg("12.5M", 5));
    EXPECT_EQ(g.AuxText(), "12.5M");
    EXPECT_EQ(count(notified), 1);
    EXPECT_EQ(logger.Count(mtAuxData), 1);

    // Neither message changes the stored text, notifies or logs.
    g.Write(auxMsg("", 0));          // empty: ends there
    g.Write(auxMsg("9.0M", 40));     // count past the message: dropped
    EXPECT_EQ(g.AuxText(), "12.5M");
    EXPECT_EQ(count(notified), 1);
    EXPECT_EQ(logger.Count(mtAuxData), 1);
}

// The aux text is also handed to both processors. "12.5M" gives a valid altitude of 12.5, and
// "H1234*" gives heading 123.4.
TEST_F(GlobalValues, AuxTextGoesToTheAuxAndCompassProcessors)
{
    g.Write(auxMsg("12.5M", 5));
    EXPECT_TRUE(g.AuxProcessor().Rec.AltitudeValid);
    EXPECT_DOUBLE_EQ(g.AuxProcessor().Rec.Altitude, 12.5);
    g.Write(auxMsg("H1234*", 6));
    EXPECT_NEAR(g.CompassProcessor().Rec.Heading, 123.4, 1e-9);
    EXPECT_EQ(g.AuxText(), "H1234*");
}

// Aux data becomes the event line only when SerialAuxIsRemoteEvent is set; before that, no event
// notification.
TEST_F(GlobalValues, AuxDataCanBecomeTheEventLine)
{
    const int events = counter(g.EventStrNotify);
    TAuxDataRec rec;
    rec.Text = "EVENT 7";
    g.SetAuxData(rec);
    EXPECT_EQ(count(events), 0);
    g.SerialAuxIsRemoteEvent = true;
    g.SetAuxData(rec);
    EXPECT_EQ(g.EventStr(), "EVENT 7");
    EXPECT_EQ(count(events), 1);
}

TEST_F(GlobalValues, ShellHooks)
{
    bool visible = false;
    QObject* mainForm = nullptr;
    int dialogs = 0;
    // The three callbacks are the GPS dialog, the environment toggle and the visibility query.
    // GPSSetup runs the dialog and then saves the GPS settings, which is why HeadingMsg reads back
    // as 1.
    TConGlobals::InstallUi({[&](TConGlobals& gl) {
                                ++dialogs;
                                gl.GPS.HeadingMsg = 1;
                            },
                            [&](TConGlobals&, QObject* form, bool show) {
                                mainForm = form;
                                visible = show;
                            },
                            [&](const TConGlobals&) { return visible; }});
    g.GPSSetup();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(reg.ReadInteger("GPS", "HeadingMsg", 0), 1);   // saved when the dialog closes
    QObject form;
    g.ToggleEnvironment(&form);
    EXPECT_TRUE(g.IsEnvironmentVisible());
    EXPECT_EQ(mainForm, &form);
    g.ToggleEnvironment(&form);
    EXPECT_FALSE(g.IsEnvironmentVisible());
    // An empty hook set makes GPSSetup do nothing and the environment read as hidden.
    TConGlobals::InstallUi({});
    g.GPSSetup();   // no dialog installed: nothing happens
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(g.IsEnvironmentVisible());
}

// A GPS time with a time source chosen sets the clock only on live data: never from a log's
// settings copy, whichever program wrote it, nor while the exchange replays a log.
class ReplayClock : public GlobalValues
{
protected:
    // Deactivating first makes the next activation reload settings from the path just set, with
    // SetTimeMsg written there.
    void loadUnder(const QString& path)
    {
        reg.SetRegPath(path);
        reg.WriteInteger("GPS", "SetTimeMsg", TGPSRec::TimeRMC);
        g.SetActive(false);
        g.SetActive(true);
    }
    // Applies one RMC time record and reports whether it asked to set the clock.
    bool sentenceSetsClock()
    {
        clockSets.clear();
        TGPSRec rmc;
        rmc.TimeSource = TGPSRec::TimeRMC;
        rmc.Time = 45000.5;
        rmc.Flags = TGPSRec::TimeBit;
        g.ApplyGPSRecord("$GPRMC", rmc);
        return !clockSets.empty();
    }
};

TEST_F(ReplayClock, LogSettingsCopyOfAnyProgram)
{
    struct Case {
        const char* path;
        bool replaying;
    };
    // A path whose first segment is V4Log, in any letter case and with or without leading or
    // trailing backslashes, is a log's settings copy. A different first segment, even one that
    // only starts with V4Log, is not. Only a copy marks replaying, zeroes SetTimeMsg on load and
    // blocks clock setting.
    const Case cases[] = {
        {"\\V4Log\\SOFTWARE\\Brantel\\Pellix", true},
        {"\\v4log\\Software\\Brantel\\Velkor\\", true},
        {"V4Log\\SOFTWARE\\Brantel\\Pellix\\", true},
        {"\\SOFTWARE\\Brantel\\Pellix", false},
        {"\\SOFTWARE\\Brantel\\Velkor", false},
        {"\\V4Logs\\SOFTWARE\\Brantel\\Pellix", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        loadUnder(QString::fromLatin1(c.path));
        EXPECT_EQ(g.Replaying(), c.replaying);
        EXPECT_EQ(g.GPS.SetTimeMsg, c.replaying ? 0 : int(TGPSRec::TimeRMC));
        g.GPS.SetTimeMsg = TGPSRec::TimeRMC;   // as a later settings change would leave it
        EXPECT_EQ(sentenceSetsClock(), !c.replaying);
    }
}

TEST_F(ReplayClock, ExchangeReplayingIsAskedAtEachSentence)
{
    loadUnder("\\SOFTWARE\\Brantel\\Pellix");   // loaded once, before any replay
    ASSERT_EQ(g.GPS.SetTimeMsg, int(TGPSRec::TimeRMC));
    EXPECT_TRUE(sentenceSetsClock());

    // The exchange's replay flag is read at every sentence. While it is set, time sets no clock,
    // though the sentence's position is still applied. Once it clears, live time sets the clock
    // again.
    logger.replaying = true;
    EXPECT_TRUE(g.Replaying());
    EXPECT_FALSE(sentenceSetsClock());
    g.ProcessGPS("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    EXPECT_TRUE(clockSets.empty());
    EXPECT_NEAR(g.GPSLatitude(), 48 + 7.038 / 60, 1e-9);   // the sentence itself still applies

    logger.replaying = false;   // the replay ended: live time sets the clock again
    EXPECT_FALSE(g.Replaying());
    EXPECT_TRUE(sentenceSetsClock());
}
