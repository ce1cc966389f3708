// The oscilloscope's road: the scope's four channels (the simulated array, its elements 33 mm
// apart at 1485 m/s, a 20 to 24 kHz sweep at 78125 Hz arriving 1.5 ms late) loaded into the
// stand-in of its library, captured by the scope node through the real loader, turned into a
// fix by the processing the positioning library registers, and sent as a navigation record.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "links/usbl_nav_rec.h"
#include "platform/reg_tree.h"
#include "positioning/register_positioning.h"
#include "positioning/scope/scope_processing.h"
#include "sim/sim_usbl_hub.h"
#include "support/head_request.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <memory>
#include <vector>

namespace ScopeProcessingTest {

// One node number plays three parts: the value under the registry key Comms\Scope named Node, the
// recording node's own number, and the address of every message these tests write to the scope.
constexpr TNodes ScopeRoadNode = 91;

// Each test's fixture loads the scope library's test build. Each function pointer is null when the
// library or its symbol cannot be found, so a test checks setChannels before it uses the library.
// The destructor calls the library's reset entry before dlclose.
struct ScopeRoadLibrary
{
    void* handle = dlopen(HS4_TEST_LIBRARY, RTLD_NOW);
    // Members are initialised in declaration order, so handle must stay above these dlsym lookups,
    // which read it.
    void (*setChannels)(const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*, uint32_t) =
        handle ? reinterpret_cast<decltype(setChannels)>(dlsym(handle, "Hs4Test_SetChannels")) : nullptr;
    void (*setMaxRecord)(uint32_t, uint32_t) =
        handle ? reinterpret_cast<void (*)(uint32_t, uint32_t)>(dlsym(handle, "Hs4Test_SetMaxRecord")) : nullptr;
    void (*reset)() = handle ? reinterpret_cast<void (*)()>(dlsym(handle, "Hs4Test_Reset")) : nullptr;
    ~ScopeRoadLibrary()
    {
        if (reset)
            reset();
        if (handle)
            dlclose(handle);
    }
};

class ScopeProcessing : public ::testing::Test
{
protected:
    // Declared first, so it is destroyed last: the library stays loaded while scope and the rest
    // are torn down.
    ScopeRoadLibrary lib;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimerList timers;
    TestSupport::TRecordingNode positioning{ScopeRoadNode, 0};
    std::unique_ptr<TConQuorNavScopeHS4> scope;

    ScopeProcessing()
    {
        // A one-day interval, 24 * 3600 * 1000 = 86,400,000 ms.
        timers.SetInterval(24 * 3600 * 1000);
        reg.WriteInteger(QStringLiteral("Comms\\Scope"), QStringLiteral("Node"), ScopeRoadNode);
        positioning.SetConnection(&ex);
        positioning.SetActive(true);
        // Registers the processing that turns a capture into a fix. It runs here, before any test
        // calls make().
        RegisterPositioning();
    }
    ~ScopeProcessing() override
    {
        // The scope goes first, while the test library and the fix hook it was built with are
        // still in place. Then the default library name and an empty hook are put back for later
        // tests.
        scope.reset();
        THS4_Scope::SetLibraryName(QStringLiteral("libhs4.so"));
        TConQuorNavScopeHS4::SetFixHook({});
    }

    void make()
    {
        // The name must be set before the scope is constructed, so that the scope's loader opens
        // the test library.
        THS4_Scope::SetLibraryName(QStringLiteral(HS4_TEST_LIBRARY));
        scope = std::make_unique<TConQuorNavScopeHS4>();
        scope->RegCtrl = &reg;
        scope->Key = QStringLiteral("Comms\\Scope");
        scope->SetConnection(&ex);
        scope->TimerList = &timers;
        scope->SetActive(true);
    }
    void params(float range)
    {
        // The range goes as a little-endian float at byte 19 (15 + 4) of a 110-byte parameters
        // message. The other parameter bytes stay as the message was made.
        TConMsg m(15 + 95);
        InitMsgHeader(m, m.Length(), ScopeRoadNode);
        SetMsgType(m, mtQuorNavParams, ScopeRoadNode);
        uint8_t f[4];
        LE::putF32(f, range);
        m.setBytes(15 + 4, f, 4);
        scope->Write(m);
    }
    // The instrument hears a responder at P (the array's frame) in a record of n samples.
    void hear(const Eigen::Vector3d& P, int n)
    {
        SimUsbl::TSignal s;
        s.F1 = 20000;
        s.F2 = 24000;
        s.PulseLen = 0.05;
        s.Fs = 78125;
        s.Array = SimUsbl::ScopeArray();
        s.Pos = P;
        // Onset is in samples: travel time plus a 1.5 ms delay, times Fs. With the 1485 m/s of the
        // array, (0, 0, -40) gives (40 / 1485 + 0.0015) * 78125 ≈ 2221.6.
        s.Onset = s.Fs * (P.norm() / s.Array.WaveVos + 0.0015);
        s.SnrDb = 20.0;
        s.Seed = 5;
        std::array<std::vector<uint16_t>, 4> raw;
        // Each channel's simulated values are converted to unsigned 16-bit samples and loaded
        // together as four equal-length records.
        for (int c = 0; c < 4; ++c)
            for (double v : SimUsbl::Channel(s, c, 0, n))
                raw[size_t(c)].push_back(SimUsbl::ToOffsetU16(v));
        lib.setChannels(raw[0].data(), raw[1].data(), raw[2].data(), raw[3].data(), uint32_t(n));
    }
};

TEST_F(ScopeProcessing, ACaptureBecomesAFixWhereTheResponderIs)
{
    ASSERT_TRUE(lib.setChannels);
    // Caps the record at 10000 samples, so the record length the scope takes after params() can be
    // checked against that cap.
    lib.setMaxRecord(10000, 0);   // short captures keep the road quick
    make();
    params(200.0f);
    const int n = int(scope->Scope().RecordLength());
    ASSERT_EQ(n, 10000) << "the instrument's longest";
    const Eigen::Vector3d targets[] = {{0, 0, -40}, {30, -20, -35}, {-25, 15, -50}};
    int sent = 0;
    for (const Eigen::Vector3d& p : targets) {
        SCOPED_TRACE(p.transpose());
        hear(p, n);
        scope->Write(TestSupport::headRequest(mtSendData, ScopeRoadNode));
        ++sent;
        // Each send-data request should give exactly one navigation record, so the count must
        // reach the number of requests sent so far.
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return positioning.Count(mtQuorNavData) == sent; }));
        const TUSBLNavRec r = TUSBLNavRec::deserialize(positioning.Last(mtQuorNavData)->view());
        // The tests expect 30 when the responder is heard and 0 when nothing is heard.
        EXPECT_EQ(r.FixType, 30);
        // The scope stores its rotated position as (y, x, -z).
        const double tol = 0.01 * p.norm() + 0.3;
        EXPECT_NEAR(r.PosArray[0], p.y(), tol);
        EXPECT_NEAR(r.PosArray[1], p.x(), tol);
        EXPECT_NEAR(r.PosArray[2], -p.z(), tol);
    }
}

TEST_F(ScopeProcessing, NothingHeardSendsTheRecordWithoutAFix)
{
    lib.setMaxRecord(10000, 0);
    make();
    params(200.0f);
    // Every channel holds the same constant value, so no sweep is present and no fix can come of
    // it.
    std::vector<uint16_t> quiet(10000, 32768);
    lib.setChannels(quiet.data(), quiet.data(), quiet.data(), quiet.data(), uint32_t(quiet.size()));
    scope->Write(TestSupport::headRequest(mtSendData, ScopeRoadNode));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
    const TUSBLNavRec r = TUSBLNavRec::deserialize(positioning.Last(mtQuorNavData)->view());
    EXPECT_EQ(r.FixType, 0);
}

TEST_F(ScopeProcessing, ARecordPastTheBuffersIsCutToThem)
{
    lib.setMaxRecord(2000000, 0);
    make();
    params(10000.0f);   // 540391 samples asked for
    // The scope cuts the requested length to its buffer size.
    EXPECT_EQ(scope->Scope().RecordLength(), uint32_t(THS4_Scope::MaxSamples));
    // The test requires the scope's buffer limit to equal the longest record the processing
    // accepts.
    EXPECT_EQ(THS4_Scope::MaxSamples, TScopeProcessing::MaxRecord) << "what the processing takes";
}

} // namespace ScopeProcessingTest
