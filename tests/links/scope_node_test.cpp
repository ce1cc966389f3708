// The oscilloscope node against a stand-in of the oscilloscope's library, loaded through the
// real loader: answers on its node as the hub would, one capture per data request, and what is
// left when the library is missing or the instrument fails.

#include "core/con_exchange.h"
#include "core/head_records.h"
#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "links/con_quor_nav_scope_hs4.h"
#include "platform/reg_tree.h"
#include "support/head_request.h"
#include "support/pump.h"
#include "support/recording_node.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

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
    ~ScopeLibrary()
    {
        if (setMode)
            setMode(0, 0);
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
    EXPECT_EQ(nav.u8(19), 0) << "no processing installed: no fix";
    EXPECT_EQ(nav.view().f64(103), 0.04);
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
    EXPECT_EQ(fix.u8(19), 30) << "the processing found a fix in the capture";
    EXPECT_EQ(fix.view().f64(87), 1.5);
    EXPECT_EQ(fix.view().f64(103), 3.5);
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
