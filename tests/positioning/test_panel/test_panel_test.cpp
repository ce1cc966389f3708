// The positioning window's test panel on a real positioning node and attitude sensor node on an
// in-process exchange: thresholds, the modem buttons and modes, the sensor's calibration modes,
// its attitude as the ship compass with the job's corrections and the gyro hold after a
// transponder ping, the raw channels as chart points, and the USBL debug file with the job's
// settings written beside a replayed log.

#include "positioning/test_panel/test_panel_rig.h"

#include "positioning/chart_2d/chart_rig.h"
#include "positioning/jobs/nav_job_store.h"
#include "positioning/nav_files_support.h"
#include "positioning/usbl_synth.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace TestPanelRig;
using PAt = TQuorNavParams::At;

// Channel i holds Base + i. For example, channels(300) gives 300 to 311.
std::array<int16_t, 12> channels(int16_t Base)
{
    std::array<int16_t, 12> c{};
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = int16_t(Base + int(i));
    return c;
}

// --- thresholds and settings -------------------------------------------------------------------

TEST_F(PositioningTestPanel, ThresholdsReachTheNodeWithinTheirEditsRanges)
{
    TQuorNavTestPanel& p = start();
    // In-range factors pass through. The cases expect 0.01 to give 0.15 and 0.05, 7 and 2 to give
    // 1 and 1, and NaN to give 0.15 and 0.05.
    struct Case
    {
        double calc, hub, wantCalc, wantHub;
    } cases[] = {
        {0.245, 0.1, 0.245, 0.1}, {0.5, 0.3, 0.5, 0.3}, {0.01, 0.01, 0.15, 0.05}, {7.0, 2.0, 1.0, 1.0},
        {std::nan(""), std::nan(""), 0.15, 0.05},
    };
    for (const Case& c : cases) {
        TQuorNavTestPanelSettings s;
        s.Det1Thr = c.calc;
        s.Det1ThrHub = c.hub;
        p.ApplySettings(s);
        EXPECT_DOUBLE_EQ(nav->USBLProc().ThresholdFactor(), c.wantCalc) << c.calc;
        const TQuorNavParams& q = nav->Params();
        // The hub threshold is stored as an integer: the factor times half of PulseLen / 1e6 times
        // SampleRate, rounded to the nearest value.
        EXPECT_EQ(q.HubThreshold(), int16_t(std::lround(c.wantHub * 0.5 * q.PulseLen() / 1e6 * q.SampleRate())))
            << c.hub;
        EXPECT_DOUBLE_EQ(view.calc, c.wantCalc);
        EXPECT_DOUBLE_EQ(view.hub, c.wantHub);
        EXPECT_DOUBLE_EQ(p.Settings().Det1Thr, c.wantCalc);
        EXPECT_DOUBLE_EQ(p.Settings().Det1ThrHub, c.wantHub);
    }
}

TEST_F(PositioningTestPanel, SettingsComeBackAsTheyWereGivenAndReachTheNode)
{
    TQuorNavTestPanel& p = start();
    // Both values are tried so that a setting stuck on either side fails the round trip.
    for (bool on : {true, false}) {
        TQuorNavTestPanelSettings s;
        s.Det1Thr = 0.4;
        s.Det1ThrHub = 0.2;
        s.UseMagCal = on;
        s.USBLDbgLog = on;
        s.Khz4BW = on;
        s.LSQFilterOn = on;
        s.ShowRawDataPlot = on;
        p.ApplySettings(s);
        const TQuorNavTestPanelSettings back = p.Settings();
        EXPECT_EQ(back.UseMagCal, on);
        EXPECT_EQ(back.USBLDbgLog, on);
        EXPECT_EQ(back.Khz4BW, on);
        EXPECT_EQ(back.LSQFilterOn, on);
        EXPECT_EQ(back.ShowRawDataPlot, on);
        EXPECT_EQ(nav->kHz4BandWidth(), on);
        EXPECT_EQ(nav->LSQFilter, on);
        EXPECT_EQ(nav->LogRaw, on);
        EXPECT_EQ(view.boxes[TBox::USBLDbgLog], on);
        EXPECT_EQ(view.boxes[TBox::Khz4BW], on);
    }
}

// The "Test" box shows in service mode only and starts off while a log is replayed; the node
// logs its raw parts while it is on.
TEST_F(PositioningTestPanel, TheTestBoxFollowsServiceModeAndReplay)
{
    TQuorNavTestPanel& p = start();
    struct Case
    {
        bool service, replaying, boxShown, on;
    } cases[] = {{true, false, true, true}, {true, true, true, false}, {false, false, false, false}};
    for (const Case& c : cases) {
        host.serviceMode = c.service;
        host.replaying = c.replaying;
        p.ApplySettings(TQuorNavTestPanelSettings{});
        EXPECT_EQ(view.rawBoxShown, c.boxShown) << c.service << c.replaying;
        EXPECT_EQ(view.boxes[TBox::ShowRawData], c.on);
        EXPECT_EQ(view.groupShown, c.on);
        EXPECT_EQ(nav->LogRaw, c.on);
    }
    host.serviceMode = true;
    host.replaying = false;
    p.ApplySettings(TQuorNavTestPanelSettings{});
    ASSERT_TRUE(p.ShowRawData());
    // Leaving service mode turns raw data, the group and the node's raw logging off together.
    p.ServiceModeChanged(false);
    EXPECT_FALSE(p.ShowRawData());
    EXPECT_FALSE(view.groupShown);
    EXPECT_FALSE(nav->LogRaw);
}

// --- modem -------------------------------------------------------------------------------------

TEST_F(PositioningTestPanel, ModemButtonsSendTheirTextOnTheBandItNeeds)
{
    TQuorNavTestPanel& p = start();
    struct Case
    {
        const char* button;
        const char* edit;
        const char* sent;
        bool khz4, modemMode;
    } cases[] = {
        {"png", "", "png\n", false, false}, {"png", "ab12", "ab12", true, true}, {"rng", "", "rng\n", true, true},
        {"rng", "xy", "xy", true, true},    {"stm", "", "stm\n", true, true},    {"stm", "q", "q", true, true},
    };
    for (const Case& c : cases) {
        const QString edit = QLatin1String(c.edit);
        const std::string b = c.button;
        if (b == "png")
            p.PingClicked(edit);
        else if (b == "rng")
            p.RangeClicked(edit);
        else
            p.StmClicked(edit);
        SCOPED_TRACE(b + " '" + c.edit + "'");
        EXPECT_EQ(nav->ModemText(), QLatin1String(c.sent));
        EXPECT_EQ(nav->kHz4BandWidth(), c.khz4);
        EXPECT_EQ(view.boxes[TBox::Khz4BW], c.khz4);
        EXPECT_EQ(nav->GetModemMode(), c.modemMode);
        // The node is paused exactly while it is in modem mode.
        EXPECT_EQ(nav->Paused, c.modemMode);
        EXPECT_EQ(view.text(TLabel::ModemMode), c.modemMode ? QStringLiteral("Modem") : QStringLiteral("Nav"));
        ASSERT_FALSE(host.masterLed.empty());
        // The master LED's last setting is on in navigation mode and off in modem mode.
        EXPECT_EQ(host.masterLed.back(), !c.modemMode);
        EXPECT_EQ(uint32_t(view.postTrig), nav->Params().DataPostTrigLen());
        // The post-trigger length is non-zero exactly in modem mode, and the view shows the node's
        // value.
        EXPECT_EQ(nav->Params().DataPostTrigLen() == 0, !c.modemMode);
    }
}

// Back in navigation mode (the node's ping ends modem mode) the band is wide again and the
// post-trigger length 0.
TEST_F(PositioningTestPanel, LeavingModemModeRestoresTheNavigationBand)
{
    TQuorNavTestPanel& p = start();
    p.StmClicked(QString());
    ASSERT_TRUE(nav->GetModemMode());
    ASSERT_GT(nav->Params().DataPostTrigLen(), 0u);
    // The mode is left on the node, not the panel. The checks below show the panel following the
    // node.
    nav->SetModemMode(false);
    EXPECT_EQ(view.text(TLabel::ModemMode), QStringLiteral("Nav"));
    EXPECT_FALSE(nav->kHz4BandWidth());
    EXPECT_FALSE(p.Khz4());
    EXPECT_EQ(nav->Params().DataPostTrigLen(), 0u);
    EXPECT_EQ(view.postTrig, 0);
    EXPECT_FALSE(nav->Paused);
    EXPECT_TRUE(host.masterLed.back());
}

// A transponder's modem reply through the simulated hub: decoded into the read-out, which the
// node keeps too.
TEST_F(PositioningTestPanel, AModemReplyShowsItsDecodedText)
{
    TQuorNavTestPanel& p = start();
    // Responder 4 is put in the ID set with transponder mode set, and the hub gets a target with
    // ID 4 at (50, 0, -90).
    TQuorNavParams params = TQuorNavParams::Default();
    params.SetInIDSet(4, true);
    params.Bytes[PAt::TransponderMode] = 1;
    nav->SetParams(params);
    nav->SendParams();
    makeHub().Usbl().Targets = {{4, Eigen::Vector3d(50, 0, -90), 20, 4}};
    ASSERT_TRUE(handshake());
    hub->Head().Usbl().ModemId = 4;
    p.PingClicked(QStringLiteral("abcd"));
    ASSERT_EQ(hub->Head().Usbl().ModemText(), "abcd");
    // Ticks at most 10 times, stopping at the first fix.
    for (int i = 0; i < 10 && fixes().empty(); ++i)
        hub->tick();   // the lengthened recording goes with the next alive's parameters
    ASSERT_EQ(fixes().size(), 1u);
    EXPECT_EQ(view.text(TLabel::ModemRx), QStringLiteral("abcd"));
    EXPECT_EQ(nav->GetModemRxText(), QStringLiteral("abcd"));
}

TEST_F(PositioningTestPanel, ModemDataGoesToADumpInTheCurrentFolder)
{
    TQuorNavTestPanel& p = start();
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // A fixed clock makes the dump's file name predictable.
    p.Recorder().Now = [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)); };
    p.ModemDataSaveClicked();
    // The working folder is restored before the assertions, so a failing check cannot leave it
    // changed.
    QDir::setCurrent(before);
    const QFileInfo dump(dir.filePath(QStringLiteral("USBLModem_010324_102030.USBLModemV4_1")));
    ASSERT_TRUE(dump.exists());
    // The expected size is the fixed block and configuration parts, 12 more bytes, and 8 bytes for
    // each modem value the processor holds.
    EXPECT_EQ(dump.size(), TNavDebugRecorder::ModemSizeBlock + TNavDebugRecorder::ModemConfig + 12
                               + 8 * qint64(nav->USBLProc().Modem().size()));
    EXPECT_TRUE(host.statuses.isEmpty());
}

// --- the attitude sensor -----------------------------------------------------------------------

// Each calibration mode tracks its own channels from records of its own command; leaving it
// finishes that calibration and hands the sensor the block with the limits found.
TEST_F(PositioningTestPanel, CalibrationModesTrackTheirChannelsAndHandTheSensorTheResult)
{
    TQuorNavTestPanel& p = start();
    ASSERT_TRUE(p.Sensor().Active());
    // The sensor starts in mode 1, and the view shows the same mode.
    EXPECT_EQ(p.Sensor().Params()[0], 1);
    EXPECT_EQ(view.sensorMode, 1);
    struct Case
    {
        int mode, first;
        const char* text;
    } cases[] = {
        {4, 3, "Mag  X-300 303 Y-299 304 Z-298 305"},
        {5, 0, "Gra  X-303 300 Y-302 301 Z-301 302"},
        {6, 6, "Gyr  X-297 306 Y-296 307 Z-295 308"},
    };
    view.boxes.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        p.SensorModeChanged(c.mode);
        EXPECT_EQ(p.Sensor().Params()[0], c.mode);
        EXPECT_EQ(p.Processor().CalMode(), c.mode);
        sensorRecord(uint8_t(c.mode), channels(300));
        sensorRecord(uint8_t(c.mode), channels(-303));
        // A record with another command must leave the tracked limits and the read-out as they
        // were.
        sensorRecord(uint8_t(c.mode == 4 ? 5 : 4), channels(1000));   // another command: not tracked
        EXPECT_EQ(view.text(TLabel::Dbg2), QLatin1String(c.text));
        p.SensorModeChanged(1);
        EXPECT_EQ(p.Processor().CalMode(), 1);
        // The sensor's block (bytes 1..116) is the calibration block's first 116 bytes.
        const auto block = p.Processor().CalibrationBlock();
        const auto& sent = p.Sensor().Params();
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + TConMiniAttSen::CalibrationSize, sent.begin() + 1));
        for (int ch = c.first; ch < c.first + 3; ++ch) {
            // In the sent parameters, minima start at byte 1 + 62 and maxima at byte 1 + 86, two
            // bytes per channel.
            EXPECT_EQ(LE::getI16(sent.data() + 1 + 62 + 2 * ch), p.Processor().Channel(ch).Min);
            EXPECT_EQ(LE::getI16(sent.data() + 1 + 86 + 2 * ch), p.Processor().Channel(ch).Max);
            EXPECT_EQ(p.Processor().Channel(ch).Min, -303 + ch);
            EXPECT_EQ(p.Processor().Channel(ch).Max, 300 + ch);
        }
    }
    // The magnetic calibration was finished when it was left: offsets in the middle.
    EXPECT_EQ(p.Processor().Channel(3).Offset, (-300 + 303) / 2);
    EXPECT_NE(p.Processor().Channel(3).Scale, 1.0f);
}

TEST_F(PositioningTestPanel, TheCompassCalibrationShowsItsLimitsTwoBlanksApart)
{
    TQuorNavTestPanel& p = start();
    // Mode 9 tracks channels 3 and 4. Records 10..21 and -20..-9 give X from -17 to 13 and Y from
    // -16 to 14.
    p.SensorModeChanged(9);
    sensorRecord(9, channels(10));
    sensorRecord(9, channels(-20));
    EXPECT_EQ(view.text(TLabel::Dbg2), QStringLiteral("Compass  X-17  13 Y-16  14"));
    p.FinaliseCalClicked();
    // Finalising stores the full parameter block in the registry under the sensor's key.
    EXPECT_EQ(keys.reg.BinarySize(TQuorNavTestPanel::SensorKey(), QStringLiteral("Params")), TConMiniAttSen::ParamsSize);
    const auto block = p.Processor().CalibrationBlock();
    // The compass limits are checked in the calibration block at bytes 170 and 176.
    EXPECT_EQ(LE::getI16(block.data() + 170), -17);
    EXPECT_EQ(LE::getI16(block.data() + 176), 14);
}

// The sensor's alive blinks the LED; its configuration's calibration goes to the processor.
TEST_F(PositioningTestPanel, TheSensorsAliveAndCalibrationReachThePanel)
{
    TQuorNavTestPanel& p = start();
    // Each alive from the sensor toggles the LED once.
    keys.deliver(HeadFixture::alive(0, 0, SensorNr));
    keys.deliver(HeadFixture::alive(0, 0, SensorNr));
    EXPECT_EQ(view.ledToggles, 2);
    // The version goes first, then the sensor's user configuration, whose channel limits are
    // loaded into the processor.
    keys.deliver(HeadFixture::version(TConMiniAttSen::BoardType, 5, SensorNr));
    std::vector<uint8_t> cfg = HeadFixture::userCfgBytes(250, TConMiniAttSen::BoardType, TConMiniAttSen::AttSenSubtype);
    LE::put16(cfg.data() + 62 + 2 * 4, uint16_t(-1234));   // minimum of channel 4
    LE::put16(cfg.data() + 86 + 2 * 4, uint16_t(2345));    // maximum of channel 4
    keys.deliver(HeadFixture::fromHead(mtBBUserData, cfg, SeqSingle, SensorNr));
    ASSERT_TRUE(p.Sensor().HasUserCfg);
    EXPECT_EQ(p.Processor().Channel(4).Min, -1234);
    EXPECT_EQ(p.Processor().Channel(4).Max, 2345);
}

TEST(PositioningTestPanelUnits, AttitudeCorrectionsWrapOneStepEach)
{
    struct Case
    {
        // Heading, roll and pitch each have their correction subtracted and are wrapped once. 0 -
        // 370 = -370 becomes -10, not 350.
        double h, r, pitch, yaw, roll, corrPitch, wantH, wantR, wantP;
    } cases[] = {
        {10, 0, 0, 20, 0, 0, 350, 0, 0},           {350, 0, 0, -20, 0, 0, 10, 0, 0},
        {100, 170, 0, 0, -20, 0, 100, -170, 0},    {100, -170, 0, 0, 20, 0, 100, 170, 0},
        {100, 0, 80, 0, 0, -20, 100, 0, -80},      {100, 0, -80, 0, 0, 20, 100, 0, 80},
        {5, 30, 10, 5, 10, 5, 0, 20, 5},           {0, 0, 0, 370, 0, 0, -10, 0, 0},   // one step only
    };
    for (const Case& c : cases) {
        TAcoNavRec aco;
        aco.AcoAttSensor = 1;
        aco.AttSensCorrYaw = c.yaw;
        aco.AttSensCorrRoll = c.roll;
        aco.AttSensCorrPitch = c.corrPitch;
        TCompassRec rec;
        rec.Heading = c.h;
        rec.Roll = c.r;
        rec.Pitch = c.pitch;
        const TCompassRec out = CorrectSensorAttitude(rec, aco);
        EXPECT_DOUBLE_EQ(out.Heading, c.wantH) << c.h << " " << c.yaw;
        EXPECT_DOUBLE_EQ(out.Roll, c.wantR) << c.r << " " << c.roll;
        EXPECT_DOUBLE_EQ(out.Pitch, c.wantP) << c.pitch << " " << c.corrPitch;
        // With the job's sensor flag off, the attitude comes back unchanged.
        aco.AcoAttSensor = 0;
        EXPECT_DOUBLE_EQ(CorrectSensorAttitude(rec, aco).Heading, c.h);
    }
}

// A running record's attitude becomes the console's ship compass, corrected as the job says.
TEST_F(PositioningTestPanel, ARunningRecordPublishesTheShipCompass)
{
    TQuorNavTestPanel& p = start();
    int notified = 0;
    QObject owner;
    host.globals.ShipCompassNotify.Add(&owner, [&](QObject*) { ++notified; });
    host.job.AcoNav.AcoAttSensor = 1;
    host.job.AcoNav.AttSensCorrYaw = 400;   // beyond a turn: one step leaves it outside, as the job says
    host.job.AcoNav.AttSensCorrRoll = 3;
    host.job.AcoNav.AttSensCorrPitch = -2;
    // A record with command 2 updates nothing on the console. Only the command-1 record that
    // follows is published.
    sensorRecord(2, {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0});   // not running: nothing published
    EXPECT_EQ(notified, 0);
    sensorRecord(1, {200, -300, -900, 100, 50, -20, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(notified, 1);
    const TCompassRec& c = host.globals.ShipCompass();
    const double deg = 180.0 / std::numbers::pi;
    TMiniAttSenProcessor& proc = p.Processor();
    // The published record carries flags 7 and the processor's angles in degrees, minus the job's
    // corrections, each wrapped.
    EXPECT_EQ(c.Flags, 7);
    EXPECT_DOUBLE_EQ(c.Heading, WrapHeading(proc.Heading() * deg - 400));
    EXPECT_DOUBLE_EQ(c.Roll, WrapRoll(proc.Roll() * deg - 3));
    EXPECT_DOUBLE_EQ(c.Pitch, WrapPitch(proc.Pitch() * deg + 2));
    EXPECT_NE(proc.Pitch(), 0.0);
    EXPECT_EQ(view.text(TLabel::Dbg2),
              QString::asprintf("Pitch %1.1f  Roll %1.1f  Yaw %1.1f", proc.Pitch() * deg, proc.Roll() * deg,
                                proc.Heading() * deg));
    EXPECT_EQ(view.text(TLabel::Dbg1),
              QStringLiteral("Cmd:1   Grv X=200 Y=-300 Z=-900    Mag X=100 Y=50 Z=-20  Gyro X=0 Y=0 Z=0"));
    host.globals.ShipCompassNotify.Remove(&owner);
}

// After a transponder's ping the next three records carry the gyro channels of the last record
// before it; the log keeps the records as they came.
TEST_F(PositioningTestPanel, GyroChannelsAreHeldForThreeRecordsAfterATransponderPing)
{
    TQuorNavTestPanel& p = start();
    auto gyro = [&] {
        const auto& c = p.SensorChannels();
        return std::array<int, 3>{c[6], c[7], c[8]};
    };
    // Gyro channels 6 to 8 get g, g + 1 and g + 2.
    auto rec = [](int16_t g) { return std::array<int16_t, 12>{1, 2, 3, 4, 5, 6, g, int16_t(g + 1), int16_t(g + 2)}; };
    sensorRecord(2, rec(100));
    p.NavPingID(0);   // the responder's ping holds nothing
    sensorRecord(2, rec(200));
    EXPECT_EQ(gyro(), (std::array<int, 3>{200, 201, 202}));
    // A transponder's ping starts the hold from the last record before it, which is 200.
    p.NavPingID(2);
    for (int i = 0; i < TGyroHold::HoldRecords; ++i) {
        sensorRecord(2, rec(int16_t(300 + i)));
        EXPECT_EQ(gyro(), (std::array<int, 3>{200, 201, 202})) << i;
        // The hold is reported as on until the last held record has been taken.
        EXPECT_EQ(p.GyroHold().Holding(), i + 1 < TGyroHold::HoldRecords);
    }
    sensorRecord(2, rec(400));
    EXPECT_EQ(gyro(), (std::array<int, 3>{400, 401, 402}));

    // The log holds each record once, as it came.
    std::vector<int> logged;
    // The log is read from the logged messages, so held channels must not replace what the sensor
    // sent.
    for (const TConMsg& m : keys.logger.logged)
        if (m.MsgType() == mtMiniAtt_Data)
            logged.push_back(LE::getI16(m.data() + 32));
    EXPECT_EQ(logged, (std::vector<int>{100, 200, 300, 301, 302, 400}));
}

TEST_F(PositioningTestPanel, ASensorRecordTooShortChangesNothing)
{
    TQuorNavTestPanel& p = start();
    sensorRecord(2, channels(50));
    const auto before = p.SensorChannels();
    std::vector<uint8_t> shortPayload = sensorPayload(2, channels(900));
    // One byte short of a full record, so the panel's channels must stay exactly as before.
    shortPayload.resize(TConMiniAttSen::DataRecSize - 1);
    keys.deliver(HeadFixture::fromHead(mtMiniAtt_Data, shortPayload, SeqSingle, SensorNr));
    EXPECT_EQ(p.SensorChannels(), before);
}

// --- raw data ----------------------------------------------------------------------------------

std::vector<uint8_t> channelBytes(int n, int Bytes)
{
    // Four channel planes of n int16 samples each, where channel c sample k is (c + 1) * 100 + k,
    // then cut or padded to Bytes.
    std::vector<uint8_t> b(size_t(8 * n), 0);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < n; ++k)
            LE::put16(b.data() + 2 * (c * n + k), uint16_t(int16_t((c + 1) * 100 + k)));
    b.resize(size_t(Bytes));
    return b;
}

TEST(PositioningTestPanelUnits, RawChannelsArePlottedFromTheirOwnSamplesAndOnlyAsFarAsTheBlockHolds)
{
    constexpr int n = 5;
    struct Case
    {
        const char* name;
        int bytes;
        std::array<bool, 4> plot;
        std::array<int, 4> counts;
        bool trace;
    } cases[] = {
        {"all", 8 * n, {true, true, true, true}, {5, 5, 5, 5}, false},
        {"channel 2 unticked", 8 * n, {true, false, true, true}, {5, 0, 5, 5}, false},
        {"cut in channel 3", 2 * (2 * n + 2), {true, true, true, true}, {5, 5, 2, 0}, true},
        {"odd byte", 8 * n - 1, {true, true, true, true}, {5, 5, 5, 4}, true},
        {"nothing held", 0, {true, true, true, true}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> data = channelBytes(n, c.bytes);
        QString trace;
        const TRawChannelPoints pts = RawChannelSeries(data.data(), data.size(), n, c.plot, &trace);
        for (int ch = 0; ch < 4; ++ch) {
            ASSERT_EQ(pts[size_t(ch)].size(), c.counts[size_t(ch)]) << ch;
            for (int k = 0; k < c.counts[size_t(ch)]; ++k)
                EXPECT_EQ(pts[size_t(ch)][k], QPointF(k, (ch + 1) * 100 + k));
        }
        EXPECT_EQ(!trace.isEmpty(), c.trace);
    }
    // A sample count past any block: bounded by the bytes held.
    const std::vector<uint8_t> data = channelBytes(n, 8 * n);
    // With an unbounded sample count, channel 1 takes all 4n = 20 samples held and the other
    // channels get none.
    const TRawChannelPoints pts = RawChannelSeries(data.data(), data.size(), 0xFFFFFFFFu, {true, true, true, true});
    EXPECT_EQ(pts[0].size(), 4 * n);
    EXPECT_TRUE(pts[1].isEmpty());
}

// A reply's raw block through the node: the header read-out, one series per ticked channel, the
// modem array from firmware revision 5 on; the fix read-outs extend the header's.
TEST_F(PositioningTestPanel, ARawBlockShowsItsHeaderAndTickedChannels)
{
    TQuorNavTestPanel& p = start();
    p.ApplySettings(TQuorNavTestPanelSettings{});
    ASSERT_TRUE(p.ShowRawData());
    // Unticks the second channel before the block arrives.
    p.PlotChannelClicked(1, false);
    giveVersion(6);
    std::vector<std::array<int16_t, 4>> s(300);
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = {int16_t(k), int16_t(1000 + k), int16_t(2000 + k), int16_t(-int(k))};
    UsblSynth::BlockShape shape;
    shape.trigPos = 123;
    shape.dataPostTrigLen = 3;
    // Three extra modem values follow the 300 samples, so the modem array has 303 points and point
    // 301 is -7.
    const QByteArray raw = UsblSynth::rawBlock(shape, s, {7, -7, 9});
    nav->OnRawHsData = [&](TConQuorNav*, const TQuorNavRawBlock& Hdr, const uint8_t*) { p.RawHsData(Hdr); };
    deliverBlock(std::vector<uint8_t>(raw.begin(), raw.end()));
    ASSERT_EQ(view.rawShows, 1);
    EXPECT_EQ(view.channels[0].size(), 300);
    EXPECT_TRUE(view.channels[1].isEmpty());
    EXPECT_EQ(view.channels[2].size(), 300);
    EXPECT_EQ(view.channels[2][5], QPointF(5, 2005));
    EXPECT_EQ(view.channels[3][5], QPointF(5, -5));
    ASSERT_EQ(view.modemShows, 1);
    ASSERT_EQ(view.modem.size(), 303);
    EXPECT_DOUBLE_EQ(view.modem[301].y(), -7.0);
    EXPECT_TRUE(view.text(TLabel::RawHsData).startsWith(QStringLiteral("SampleOffset 123 WindowLen ")))
        << view.text(TLabel::RawHsData).toStdString();

    p.FixReadouts();
    const QString readout = view.text(TLabel::RawHsData);
    // The threshold part appears only when the node's peak detect is above zero.
    EXPECT_EQ(readout.contains(QStringLiteral("  CalcThr ")), nav->GetPeakDetect() > 0) << readout.toStdString();
    EXPECT_TRUE(view.text(TLabel::RecSDv).startsWith(QStringLiteral("RMS ")));
    // A second reply's read-outs start again from its own header.
    p.FixReadouts();
    // A second call must give the same text, so each read-out is built from the header and not
    // added to the previous one.
    EXPECT_EQ(view.text(TLabel::RawHsData), readout);

    // With "Test" off nothing is drawn.
    p.ShowRawDataClicked(false);
    // With raw data off, a block no longer reaches the view, and the show count stays at 1.
    deliverBlock(std::vector<uint8_t>(raw.begin(), raw.end()));
    EXPECT_EQ(view.rawShows, 1);
}

TEST(PositioningTestPanelUnits, ReadOutTexts)
{
    // An offset above the 32-bit signed range must print as given.
    EXPECT_EQ(RawHsDataText(4000000000u, 3000, 500, -12, 250.0),
              QStringLiteral("SampleOffset 4000000000 WindowLen 3000 MatchPeak 500 Thr -12 PeakDet2.000"));
    EXPECT_EQ(RawHsDataText(1, 2, 3, 4, 0.0), QStringLiteral("SampleOffset 1 WindowLen 2 MatchPeak 3 Thr 4 PeakDet0.000"));
    EXPECT_EQ(FixReadoutText(QStringLiteral("X"), 0.25, 0.5, 2.0, true),
              QStringLiteral("X  CalcThr 0.250  CalcDet 0.500 PeakDet0.250"));
    // A missed fix only adds " No Fix" to the end.
    EXPECT_EQ(FixReadoutText(QStringLiteral("X"), 0.25, 0.5, 2.0, false),
              QStringLiteral("X  CalcThr 0.250  CalcDet 0.500 PeakDet0.250 No Fix"));
    // RMS is shown to one decimal and the two qualities to two: 1.26 gives 1.3 and 0.126 gives
    // 0.13.
    EXPECT_EQ(FixQualityText(1.26, 0.5, 0.126), QStringLiteral("RMS 1.3 Rq0.50 Aq0.13"));
}

// --- the USBL debug file -----------------------------------------------------------------------

class PositioningTestPanelDebug : public PositioningTestPanel
{
protected:
    QTemporaryDir dir;

    // The fixture job and the window's pointer to it, under "NavV4".
    void storeJob()
    {
        // A cleared job with a few fields set is saved under NavV4 and marked current, so the
        // golden job file has known content.
        TNavJobRec job;
        ClearNavJob(job);
        job.GPS.Ellipsoid = 6;
        job.Platform.PlatformType = 1;
        job.Platform.Datum.IdCode = 4321;
        job.Platform.Datum.Descr = QStringLiteral("Pier head");
        job.Platform.Datum.Geog = {53.5, -3.25, 4.0};
        job.Platform.Ship = {QStringLiteral("Survey One"), 24.5, 7.25, 2.5, 95.0};
        job.AcoNav.AcoAttSensor = 1;
        job.AcoNav.AttSensCorrYaw = 1.5;
        ASSERT_TRUE(SaveNavJob(job, &keys.reg, QStringLiteral("NavV4\\NavJobs\\Harbour")));
        keys.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentJob"), QStringLiteral("Harbour"));
        keys.reg.WriteString(QStringLiteral("NavV4"), QStringLiteral("CurrentPath"), QStringLiteral("Jobs/Harbour"));
    }
    QString logName(const QString& name) const { return dir.filePath(name + QStringLiteral(".V4LOG")); }
};

TEST_F(PositioningTestPanelDebug, ReplayWritesOneRecordAReplyAndTheJobBesideTheLog)
{
    storeJob();
    TQuorNavTestPanel& p = start();
    host.replaying = true;
    host.logName = logName(QStringLiteral("dive1"));
    TQuorNavTestPanelSettings s;
    s.USBLDbgLog = true;
    p.ApplySettings(s);
    // Two records are written, and the file is named after the replayed log.
    p.DebugRecord();
    p.DebugRecord();
    ASSERT_TRUE(p.Recorder().DbgOpen());
    const QString debugName = dir.filePath(QStringLiteral("dive1.USBLNavV4_1"));
    EXPECT_EQ(p.Recorder().DbgFileName(), debugName);

    // Unticking the box closes the file at the next reply.
    p.DbgLogClicked(false);
    // The next record closes the file instead of writing, so it holds the header and the two
    // earlier records.
    p.DebugRecord();
    EXPECT_FALSE(p.Recorder().DbgOpen());
    EXPECT_EQ(QFileInfo(debugName).size(), TNavDebugRecorder::HeaderSize + 2 * TNavDebugRecorder::RecordSize);
    EXPECT_TRUE(host.statuses.isEmpty()) << host.statuses.join(QLatin1Char('\n')).toStdString();

    // The job's settings are exported beside the log as dive1.NavJobRegV4 and compared with a
    // golden file.
    NavFilesTest::expectGolden(NavFilesTest::readAll(dir.filePath(QStringLiteral("dive1.NavJobRegV4"))),
                               QStringLiteral("test_panel_job.NavJobRegV4"));
}

TEST_F(PositioningTestPanelDebug, NoDebugFileOutsideServiceModeReplayOrTheBox)
{
    TQuorNavTestPanel& p = start();
    struct Case
    {
        bool service, replaying, box;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        host.serviceMode = c.service;
        host.replaying = c.replaying;
        host.logName = logName(QStringLiteral("dive2"));
        p.DbgLogClicked(c.box);
        p.DebugRecord();
        EXPECT_FALSE(p.Recorder().DbgOpen());
    }
    // No debug file and no job file are left in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A file that cannot be written is said once; the replay goes on and the panel tries no more
// for that log.
TEST_F(PositioningTestPanelDebug, AnUnwritableDebugFileIsAStatusOnce)
{
    TQuorNavTestPanel& p = start();
    host.replaying = true;
    // The gone folder does not exist, so the debug file cannot be opened.
    host.logName = dir.filePath(QStringLiteral("gone/dive3.V4LOG"));
    p.DbgLogClicked(true);
    for (int i = 0; i < 3; ++i)
        p.DebugRecord();
    EXPECT_FALSE(p.Recorder().DbgOpen());
    // Three attempts on the same log give a single status.
    EXPECT_EQ(host.statuses.size(), 1) << host.statuses.join(QLatin1Char('\n')).toStdString();

    // Another log is tried again; a store that cannot export is a status of its own.
    host.store = nullptr;
    host.logName = logName(QStringLiteral("dive4"));
    p.DebugRecord();
    EXPECT_TRUE(p.Recorder().DbgOpen());
    ASSERT_EQ(host.statuses.size(), 2);
    EXPECT_TRUE(host.statuses.back().contains(QStringLiteral("dive4.NavJobRegV4")));
}

// --- sonar pictures over the chart -------------------------------------------------------------

TEST_F(PositioningTestPanel, WithoutAResponderPictureNoSnapshotIsDrawn)
{
    TQuorNavTestPanel& p = start();
    // No responder picture is set, so neither snapshot call draws anything.
    p.SnapshotDoubleClicked(QSize(40, 40));
    p.SnapTestClicked();
    EXPECT_TRUE(view.snapshot.isNull());
    EXPECT_TRUE(view.snapshotPanel.isNull());
    p.ChartMouseMoved(12, -3);
    // The chart coordinates are shown as given.
    EXPECT_EQ(view.text(TLabel::Snap1), QStringLiteral("12, -3"));
    p.ModemChartDoubleClicked();
    EXPECT_FALSE(view.scopeShown);
    p.ModemChartDoubleClicked();
    EXPECT_TRUE(view.scopeShown);
}

// The responder's sonar picture over the chart: a circle of its range at the chart's scale,
// centred on the target.
TEST_F(PositioningTestPanel, TheSonarOverlaySitsOnTheTargetAtTheChartsScale)
{
    TQuorNavTestPanel& p = start();
    ChartTest::ChartRig charts;
    TChartView chart(ChartTest::DpiFor2m);   // zoom 2: a screen pixel is a metre
    charts.attach(chart);
    chart.SetClientSize(160, 120);
    charts.addChart(QStringLiteral("C"), ChartTest::pixelCoded(200, 150), 400, 300, 500000, 6000000);
    ASSERT_TRUE(chart.LoadChart(QStringLiteral("C")));
    chart.ClampZoom = false;
    chart.SetZoom(2);
    TSonPlot sonar;
    sonar.SetRange(200);   // 20 m
    constexpr TNodes Responder = 5;
    SetNodeSonPlot(Responder, &sonar);
    host.responder = Responder;
    host.chart = &chart;
    host.chartOrigin = QPoint(30, 40);

    p.SnapTestClicked();
    // At this zoom, 20 m on the grid is 20 screen pixels.
    const int r = int(std::lround(chart.GridDistToScreen(20.0)));
    ASSERT_EQ(r, 20);
    const int x = chart.GridXToScreen(nav->TargetPos()[0]) + 30, y = chart.GridYToScreen(nav->TargetPos()[1]) + 40;
    // The panel is centred on the target's screen point with a one-pixel border: 42 px square from
    // x - 21, y - 21.
    EXPECT_EQ(view.snapshotPanel, QRect(x - r - 1, y - r - 1, 2 * r + 2, 2 * r + 2));
    EXPECT_EQ(view.snapshot.size(), QSize(2 * r, 2 * r));
    EXPECT_EQ(view.text(TLabel::Snap2), QString::asprintf("%d, %d", x - r, y - r));

    // A double click redraws the snapshot at the size given, as an RGB888 image.
    p.SnapshotDoubleClicked(QSize(64, 48));
    EXPECT_EQ(view.snapshot.size(), QSize(64, 48));
    EXPECT_EQ(view.snapshot.format(), QImage::Format_RGB888);

    // The chart test prints the view's bounds in left, bottom, right, top order.
    p.ChartTestClicked();
    const TChartView::TBounds& b = chart.ViewBounds;
    EXPECT_EQ(view.text(TLabel::Test1),
              QString::asprintf("Org: %1.0f %1.0f Size: %1.0f %1.0f", b.Left, b.Bottom, b.Right, b.Top));

    // A picture that would not fit the screen many times over is not drawn.
    sonar.SetRange(100000);
    // The panel is cleared first, so a null panel afterwards shows nothing was drawn, and a single
    // status is expected.
    view.snapshotPanel = QRect();
    p.SnapTestClicked();
    EXPECT_TRUE(view.snapshotPanel.isNull());
    EXPECT_EQ(host.statuses.size(), 1);
    SetNodeSonPlot(Responder, nullptr);
}

} // namespace
