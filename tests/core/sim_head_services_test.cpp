// A head controller against the simulated head of every kind: it reads the head's type from the
// version word and the block, sets and reads its clock, and asks for its FPGA calibration.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/date_time.h"
#include "core/sys_utils.h"
#include "core/timer_list.h"
#include "sim/sim_head_node.h"
#include "support/test_sonar_head.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr TNodes ServicesHeadNode = 14;

// Exchange, timer list and the simulated head answering at once; the master joins with start().
struct ServicesRig
{
    TBasicConExchange ex;
    TTimerList timers;
    TSimHeadNode sim{ServicesHeadNode};
    std::unique_ptr<TestSupport::TestSonarHead> master;

    ServicesRig()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when the test calls period()
        sim.Synchronous = true;
        sim.SetConnection(&ex);
        sim.SetActive(true);
    }
    ~ServicesRig()
    {
        master.reset();
        sim.SetActive(false);
    }

    void period(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            timers.Tick();
            sim.tick();
        }
    }

    // The master takes the head: reboot, then version and configuration on the second alive.
    TestSupport::TestSonarHead& start()
    {
        master = std::make_unique<TestSupport::TestSonarHead>("master", 100, ServicesHeadNode);
        master->SetConnection(&ex);
        master->TimerList = &timers;
        master->SetActive(true);
        period(2);
        return *master;
    }
};

} // namespace

TEST(SimHeadServices, ConsoleReadsEveryHeadTypeFromVersionAndBlock)
{
    for (int type = 0; type <= 15; ++type) {
        SCOPED_TRACE(type);
        ServicesRig r;
        ASSERT_TRUE(r.sim.Head().SetHeadType(uint8_t(type)));
        TestSupport::TestSonarHead& m = r.start();
        ASSERT_TRUE(m.HasUserCfg);
        EXPECT_EQ(m.GetHeadType(), type);
        EXPECT_EQ(m.UserCfg().HeadType(), type);
    }
}

TEST(SimHeadServices, ConsoleReadsBackTheTimeItSet)
{
    ServicesRig r;
    TestSupport::TestSonarHead& m = r.start();
    std::vector<std::pair<TV4DateTime, TDateTime>> got;
    m.OnDateTime = [&got](TConHead*, TNodes nd, const TV4DateTime& rec, TDateTime t) {
        EXPECT_EQ(nd, ServicesHeadNode);
        got.emplace_back(rec, t);
    };

    const QDateTime when(QDate(2031, 7, 14), QTime(9, 5, 42));
    m.SetDateTime(DateTimeToDouble(when));
    EXPECT_EQ(r.sim.Head().Clock(), DateTimeToV4(DateTimeToDouble(when)));
    m.GetDateTime();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first.bytes(), (std::array<uint8_t, 7>{0x42, 0x05, 0x09, 2, 0x14, 0x07, 0x31}))
        << "packed BCD; a Monday";
    EXPECT_EQ(DoubleToDateTime(got[0].second), when);

    // A clock that holds no date: the record arrives as it is and the time reads as none.
    r.sim.Head().SetClock(TV4DateTime{0xFA, 0x7F, 0x99, 9, 0x00, 0x13, 0xAB});
    m.GetDateTime();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].first, r.sim.Head().Clock());
    EXPECT_EQ(got[1].second, V4ToDateTime(r.sim.Head().Clock()));
}

TEST(SimHeadServices, ConsoleDecodesTheCalibrationItAskedFor)
{
    ServicesRig r;
    r.sim.Head().SetCalibrationChannels(8);
    TestSupport::TestSonarHead& m = r.start();
    int raised = 0;
    m.OnFpgaCalibrate = [&raised](TConHead*, TNodes nd, const TFpgaCalibrationData&) {
        EXPECT_EQ(nd, ServicesHeadNode);
        ++raised;
    };

    m.DoCalibrate();
    ASSERT_EQ(raised, 1);
    const TFpgaCalibrationData& cal = m.FpgaCalibration();
    EXPECT_EQ(cal.Bytes, r.sim.Head().Calibration().Bytes);
    EXPECT_NE(cal.Bytes[0], 0) << "calibrated";
    EXPECT_EQ(cal.Bytes[1], 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(int16_t(LE::get16(cal.Bytes.data() + 2 + 2 * k)), TSimHead::CalibrationValue(k, 1)) << k;
        EXPECT_EQ(int16_t(LE::get16(cal.Bytes.data() + 34 + 2 * k)), TSimHead::CalibrationQuality(k)) << k;
    }

    m.DoZeroCalibrate();
    ASSERT_EQ(raised, 2);
    EXPECT_EQ(m.FpgaCalibration().Bytes[0], 0) << "not calibrated";
    EXPECT_EQ(m.FpgaCalibration().Bytes[1], 8);
    EXPECT_EQ(LE::get16(m.FpgaCalibration().Bytes.data() + 2), 0);
}
