// The oscilloscope node against a stand-in of the oscilloscope's library, loaded through the
// real loader: answers on its node as the hub would, one capture per data request, what a
// capture holds, records longer than the scope's buffers, and what is left when the library is
// missing or the instrument fails.

#include "core/con_exchange.h"
#include "core/head_records.h"
#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "links/usbl_nav_rec.h"
#include "platform/reg_tree.h"
#include "sim/sim_usbl_hub.h"
#include "support/head_request.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using TestSupport::headRequest;
using TestSupport::pumpPending;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;

constexpr TNodes ScopeNodeNr = 91;

// The stand-in library's own controls.
struct ScopeLibrary
{
    void* handle = dlopen(HS4_TEST_LIBRARY, RTLD_NOW);
    void (*setMode)(int, int) = handle ? reinterpret_cast<void (*)(int, int)>(dlsym(handle, "Hs4Test_SetMode")) : nullptr;
    int (*captures)() = handle ? reinterpret_cast<int (*)()>(dlsym(handle, "Hs4Test_Captures")) : nullptr;
    void (*setChannels)(const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*, uint32_t) =
        handle ? reinterpret_cast<decltype(setChannels)>(dlsym(handle, "Hs4Test_SetChannels")) : nullptr;
    void (*setMaxRecord)(uint32_t, uint32_t) =
        handle ? reinterpret_cast<void (*)(uint32_t, uint32_t)>(dlsym(handle, "Hs4Test_SetMaxRecord")) : nullptr;
    void (*reset)() = handle ? reinterpret_cast<void (*)()>(dlsym(handle, "Hs4Test_Reset")) : nullptr;
    ~ScopeLibrary()
    {
        if (reset)
            reset();
        if (handle)
            dlclose(handle);
    }
};

class ScopeNode : public ::testing::Test
{
protected:
    ScopeLibrary lib;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimerList timers;
    TRecordingNode positioning{ScopeNodeNr, 0};
    std::unique_ptr<TConQuorNavScopeHS4> scope;
    const QString key = QStringLiteral("Comms\\Scope");

    ScopeNode()
    {
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        reg.WriteInteger(key, QStringLiteral("Node"), ScopeNodeNr);
        positioning.SetConnection(&ex);
        positioning.SetActive(true);
    }
    ~ScopeNode() override
    {
        scope.reset();
        THS4_Scope::SetLibraryName(QStringLiteral("libhs4.so"));
        TConQuorNavScopeHS4::SetFixHook({});
    }

    void make(const QString& library = QStringLiteral(HS4_TEST_LIBRARY))
    {
        THS4_Scope::SetLibraryName(library);
        scope = std::make_unique<TConQuorNavScopeHS4>();
        scope->RegCtrl = &reg;
        scope->Key = key;
        scope->SetConnection(&ex);
        scope->TimerList = &timers;
        scope->SetActive(true);
    }
    void ask(uint8_t type) { scope->Write(headRequest(type, ScopeNodeNr)); }
    void params(float range, uint8_t transponderPing)
    {
        TConMsg m(15 + TConQuorNavScopeHS4::QuorNavParamsSize);
        InitMsgHeader(m, m.Length(), ScopeNodeNr);
        SetMsgType(m, mtQuorNavParams, ScopeNodeNr);
        uint8_t f[4];
        LE::putF32(f, range);
        m.setBytes(15 + 4, f, 4);
        m.setU8(15 + 12, transponderPing);
        scope->Write(m);
    }
    uint8_t lastAliveFlags() const { return positioning.Last(mtAlive)->u8(15 + 7); }
};

} // namespace

TEST_F(ScopeNode, AnswersOnItsNodeAsTheHubWould)
{
    ASSERT_TRUE(lib.setMode);
    make();
    ASSERT_TRUE(scope->Active());
    ASSERT_TRUE(scope->Scope().Opened());
    EXPECT_EQ(scope->Node(), ScopeNodeNr);
    EXPECT_EQ(scope->ConClass, atQuorNav);
    EXPECT_EQ(scope->Scope().SampleFreq(), 78125u);

    timers.Tick();
    timers.Tick();
    EXPECT_EQ(positioning.Count(mtAlive), 0);
    timers.Tick();
    ASSERT_EQ(positioning.Count(mtAlive), 1) << "alive after three quiet ticks";
    EXPECT_EQ(lastAliveFlags(), 0x40 | 0x02) << "parameters missing, scope open";
    EXPECT_NE(positioning.Last(mtAlive)->Time(), 0.0);

    ask(mtSendVersion);
    const TConMsg* ver = positioning.Last(mtVersionData);
    ASSERT_NE(ver, nullptr);
    const TVersionInfo v = TVersionInfo::decode(ver->view());
    EXPECT_EQ(v.HeadType(), 15);
    EXPECT_EQ(v.Version & 0x1000, 0x1000u);
    EXPECT_EQ(v.Node, ScopeNodeNr);
    timers.Tick();
    timers.Tick();
    EXPECT_EQ(positioning.Count(mtAlive), 1) << "a reply resets the quiet count";

    ask(mtSendBBUser);
    const TUserCfg cfg = TUserCfg::decode(*positioning.Last(mtBBUserData));
    EXPECT_EQ(cfg.CfgLength(), 64) << "a stored length of 0 takes the default array block";
    EXPECT_EQ(cfg.GenericSubtype(), 9);
    EXPECT_FLOAT_EQ(LE::getF32(cfg.Bytes.data() + 46 + 16 + 12 + 4), -0.02121f) << "hydrophone 1, y";
    EXPECT_FLOAT_EQ(LE::getF32(cfg.Bytes.data() + 46 + 16 + 24), 0.0245f) << "hydrophone 2, x";

    params(200.0f, 0);
    EXPECT_EQ(scope->Scope().RecordLength(), 29922u);
    EXPECT_EQ(scope->Scope().WatchdogInterval(), 383 + 500);
    params(200.0f, 1);
    EXPECT_EQ(scope->Scope().RecordLength(), 40313u) << "a transponder's reply travels twice";
    for (int i = 0; i < 3; ++i)
        timers.Tick();
    EXPECT_EQ(lastAliveFlags(), 0x80 | 0x02) << "parameters in, configuration sent";

    ask(mtReBoot);
    for (int i = 0; i < 3; ++i)
        timers.Tick();
    EXPECT_EQ(lastAliveFlags(), 0x40 | 0x02);
}

TEST_F(ScopeNode, ADataRequestEndsInOneNavigationRecord)
{
    make();
    ask(mtSendData);
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
    const TConMsg& nav = *positioning.Last(mtQuorNavData);
    EXPECT_EQ(nav.Length(), 199);
    EXPECT_EQ(nav.Tx(), ScopeNodeNr);
    TUSBLNavRec rec = TUSBLNavRec::deserialize(nav.view());
    EXPECT_EQ(rec.FixType, 0) << "no processing installed: no fix";
    EXPECT_EQ(rec.PosArray, (std::array<double, 3>{0, 0, 0.04}));
    EXPECT_EQ(lib.captures(), 1);

    TConQuorNavScopeHS4::SetFixHook([](const TChanReals& s, int n, int fs) {
        TScopeFix fix;
        fix.Valid = n == 1000 && fs == 78125 && s.size() == 1000u && s[300][0] != 0.0;
        fix.Pos = {1.5, -2.5, 3.5};
        return fix;
    });
    ask(mtSendData);
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 2; }));
    const TConMsg& fix = *positioning.Last(mtQuorNavData);
    rec = TUSBLNavRec::deserialize(fix.view());
    EXPECT_EQ(rec.FixType, 30) << "the processing found a fix in the capture";
    EXPECT_EQ(rec.PosArray, (std::array<double, 3>{1.5, -2.5, 3.5}));
    // The record as the codec writes it, every other field zero.
    TUSBLNavRec want;
    want.FixType = 30;
    want.PosArray = {1.5, -2.5, 3.5};
    const std::array<uint8_t, TUSBLNavRec::Size> bytes = want.bytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), fix.data() + 15));
}

TEST_F(ScopeNode, ACaptureThatNeverEndsIsEndedByTheWatchdog)
{
    lib.setMode(0, 1);
    make();
    ask(mtSendData);
    ask(mtSendData);
    EXPECT_EQ(lib.captures(), 1) << "a request while a capture runs starts nothing";
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
    EXPECT_EQ(positioning.Last(mtQuorNavData)->u8(19), 0);
    EXPECT_TRUE(scope->Scope().Stopped());

    lib.setMode(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !scope->Scope().Capturing(); }));
    ask(mtSendData);
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 2; })) << "the scope is usable again";
}

TEST_F(ScopeNode, WithoutAWorkingScopeItAnswersButNeverCaptures)
{
    for (bool missing : {true, false}) {
        positioning.Clear();
        if (!missing)
            lib.setMode(1, 0);
        make(missing ? QStringLiteral("/nonexistent/libhs4.so") : QStringLiteral(HS4_TEST_LIBRARY));
        ASSERT_TRUE(scope->Active());
        EXPECT_FALSE(scope->Scope().Opened());
        for (int i = 0; i < 3; ++i)
            timers.Tick();
        EXPECT_EQ(lastAliveFlags(), 0x40) << "alive without the scope's bit";
        ask(mtSendVersion);
        ask(mtSendBBUser);
        params(200.0f, 0);
        ask(mtSendData);
        pumpPending();
        EXPECT_EQ(positioning.Count(mtVersionData), 1);
        EXPECT_EQ(positioning.Count(mtBBUserData), 1);
        EXPECT_EQ(positioning.Count(mtQuorNavData), 0) << "a data request never completes";
        scope.reset();
    }
}

TEST_F(ScopeNode, NeedsItsSettingsToAnswer)
{
    make();
    scope->SetActive(false);
    scope->RegCtrl = nullptr;
    scope->SetActive(true);
    EXPECT_FALSE(scope->Active());
}

TEST_F(ScopeNode, ACaptureHoldsTheChannelsTheInstrumentRecorded)
{
    ASSERT_TRUE(lib.setChannels);
    make();
    params(200.0f, 0);
    const int n = int(scope->Scope().RecordLength());
    ASSERT_EQ(n, 29922);
    // A responder 60 m away as the scope's four channels hear it, in the instrument's offset binary.
    SimUsbl::TSignal s;
    s.F1 = 20000;
    s.F2 = 24000;
    s.Fs = 78125;
    s.Array = SimUsbl::ScopeArray();
    s.Pos = {20, -30, -48};
    s.Onset = s.Fs * (s.Pos.norm() / s.Array.WaveVos + 0.0015);
    std::array<std::vector<double>, 4> volts;
    std::array<std::vector<uint16_t>, 4> raw;
    for (int c = 0; c < 4; ++c) {
        volts[size_t(c)] = SimUsbl::Channel(s, c, 0, n - 100);   // the last samples stay quiet
        for (double v : volts[size_t(c)])
            raw[size_t(c)].push_back(SimUsbl::ToOffsetU16(v));
    }
    lib.setChannels(raw[0].data(), raw[1].data(), raw[2].data(), raw[3].data(), uint32_t(n - 100));

    TChanReals seen;
    TConQuorNavScopeHS4::SetFixHook([&](const TChanReals& samples, int count, int fs) {
        EXPECT_EQ(count, n);
        EXPECT_EQ(fs, 78125);
        seen = samples;
        return TScopeFix{};
    });
    ask(mtSendData);
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
    ASSERT_EQ(seen.size(), size_t(n));
    for (int c = 0; c < 4; ++c)
        for (int i : {0, int(s.Onset) + 10, n / 2, n - 101}) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(seen[size_t(i)][size_t(c)], volts[size_t(c)][size_t(i)], 1.0 / 32768);
        }
    EXPECT_EQ(seen[size_t(n - 1)][0], 0.0) << "past the loaded channels the input is quiet";
}

TEST_F(ScopeNode, ARecordLongerThanItsBuffersIsCutToThem)
{
    ASSERT_TRUE(lib.setMaxRecord);
    lib.setMaxRecord(1000000, 0);
    make();
    int seen = 0;
    TConQuorNavScopeHS4::SetFixHook([&](const TChanReals& samples, int count, int) {
        seen = count;
        EXPECT_EQ(samples.size(), size_t(count));
        return TScopeFix{};
    });
    // 10 km: round(78125 * (6667 + 250) / 1000) = 540391 samples, past the 524289 a buffer holds.
    params(10000.0f, 0);
    EXPECT_EQ(scope->Scope().MaxRecordLength(), 1000000u);
    EXPECT_EQ(scope->Scope().RecordLength(), uint32_t(THS4_Scope::MaxSamples));
    ask(mtSendData);
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
    EXPECT_EQ(seen, THS4_Scope::MaxSamples) << "the whole buffer read, nothing past it";

    // An instrument that keeps a longer record whatever it is asked: its captures are not read,
    // and the request ends as a capture that timed out.
    scope.reset();
    lib.setMaxRecord(1000000, 600000);
    seen = 0;
    make();
    EXPECT_EQ(scope->Scope().RecordLength(), uint32_t(THS4_Scope::MaxSamples));
    positioning.Clear();
    ask(mtSendData);
    ASSERT_TRUE(pumpUntil([&] { return positioning.Count(mtQuorNavData) == 1; }));
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(positioning.Last(mtQuorNavData)->u8(19), 0);
}
