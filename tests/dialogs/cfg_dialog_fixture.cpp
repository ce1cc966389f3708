/*
 * Helpers for the config-dialog tests: reading and writing block files under the test data folder,
 * and golden comparisons that write the file instead of comparing when VELKOR_WRITE_GOLDEN is "1".
 * They also check load/store round trips on seeded random blocks, and provide scopes that register
 * every dialog or fake service mode and undo it on destruction. The rest wires a simulated head,
 * head object, exchange, timers and clock together.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/con_msg.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/register_cfg_dialogs.h"
#include "sim/sim_head_node.h"
#include "support/head_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace CfgTest {

QString DataPath(const QString& Name)
{
    return QDir(QStringLiteral(VELKOR_DIALOGS_DATA)).filePath(Name);
}

// A missing or wrong-sized file records a non-fatal failure and returns a default block, so the
// caller's per-byte comparisons still run and report.
TUserCfg ReadBlock(const QString& Name)
{
    TUserCfg c;
    QFile f(DataPath(Name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no block file " << Name.toStdString();
        return c;
    }
    const QByteArray b = f.readAll();
    if (b.size() != int(c.Bytes.size())) {
        ADD_FAILURE() << Name.toStdString() << " holds " << b.size() << " bytes";
        return c;
    }
    std::copy(b.begin(), b.end(), c.Bytes.begin());
    return c;
}

// ASSERT_TRUE in a void function returns from it on failure, so nothing is written if the file
// cannot be opened.
void WriteBlock(const TUserCfg& Cfg, const QString& Name)
{
    QFile f(DataPath(Name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(Cfg.Bytes.data()), qint64(Cfg.Bytes.size()));
}

// When the variable is exactly "1" the golden file is rewritten and nothing is compared.
void ExpectGolden(const TUserCfg& Cfg, const QString& Name)
{
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == QLatin1String("1")) {
        WriteBlock(Cfg, Name);
        return;
    }
    const TUserCfg golden = ReadBlock(Name);
    for (size_t i = 0; i < Cfg.Bytes.size(); ++i)
        EXPECT_EQ(int(Cfg.Bytes[i]), int(golden.Bytes[i])) << "byte " << i << " of " << Name.toStdString();
}

// mt19937 seeded the same way gives the same sequence each run; the head type is always forced,
// and the subtype only for type 15.
TUserCfg RandomBlock(uint32_t Seed, uint8_t HeadType, uint8_t Subtype)
{
    std::mt19937 gen(Seed);
    std::uniform_int_distribution<int> byte(0, 255);
    TUserCfg c;
    for (auto& b : c.Bytes)
        b = uint8_t(byte(gen));
    c.Bytes[TUserCfg::HeadTypeAt] = HeadType;
    if (HeadType == 15)
        c.Bytes[TUserCfg::GenericSubtypeAt] = Subtype;
    return c;
}

// For each seed from 1 to Seeds, LoadStore runs twice: the second pass must change nothing, and
// any byte outside every inclusive Covered range must still equal the random input. With Covered
// {{10,12}}, bytes 10 to 12 may change on the first pass only.
void ExpectRoundTrip(const std::function<void(TUserCfg&)>& LoadStore, uint8_t HeadType, uint8_t Subtype,
                     const std::vector<std::pair<int, int>>& Covered, int Seeds)
{
    for (int seed = 1; seed <= Seeds; ++seed) {
        const TUserCfg random = RandomBlock(uint32_t(seed), HeadType, Subtype);
        TUserCfg once = random;
        LoadStore(once);
        TUserCfg twice = once;
        LoadStore(twice);
        for (size_t i = 0; i < random.Bytes.size(); ++i) {
            EXPECT_EQ(int(twice.Bytes[i]), int(once.Bytes[i])) << "seed " << seed << ": byte " << i << " moves again";
            const bool covered = std::any_of(Covered.begin(), Covered.end(),
                                             [i](const auto& r) { return int(i) >= r.first && int(i) <= r.second; });
            if (!covered) {
                EXPECT_EQ(int(once.Bytes[i]), int(random.Bytes[i])) << "seed " << seed << ": byte " << i
                                                                      << " is no field's, yet it changed";
            }
        }
    }
}

// The names present before registration are kept so the destructor removes only what
// RegisterCfgDialogs added.
TAllCfgDialogs::TAllCfgDialogs() : before(TCfgDialogRegistry::Instance().Names())
{
    RegisterCfgDialogs();
}

TAllCfgDialogs::~TAllCfgDialogs()
{
    TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    for (const QString& name : reg.Names())
        if (!before.contains(name))
            reg.Unregister(name);
}

// The version message carries the head type's low nibble and the firmware's low byte, and is
// handled before the block is set.
TDialogHead::TDialogHead(const TUserCfg& Cfg, int FirmwareVersion, TNodes Node)
{
    Head.SetNode(Node);
    const TConMsg m = HeadFixture::version(Cfg.HeadType() & 0x0F, FirmwareVersion & 0xFF, Node);
    Head.HandleVersion(m.view());
    Head.SetUserCfg(Cfg);
}

namespace {

// The installed query is a plain function with no state, so the answer lives in this flag.
bool cfgTestServiceModeOn = false;
bool cfgTestServiceMode()
{
    return cfgTestServiceModeOn;
}

} // namespace

// Destruction removes the query but leaves the flag as set; a new scope sets it again.
TServiceModeScope::TServiceModeScope(bool On)
{
    cfgTestServiceModeOn = On;
    InstallServiceModeQuery(&cfgTestServiceMode);
}

TServiceModeScope::~TServiceModeScope()
{
    InstallServiceModeQuery(nullptr);
}

// Both nodes share one exchange; the simulated node is activated here, while each test activates
// the head itself.
void Connect(TSimHeadNode& Sim, TConHead& Head, TBasicConExchange& Exchange, TTimerList& Timers, TTimeNow& Clock)
{
    Sim.SetConnection(&Exchange);
    Sim.SetActive(true);
    Head.AutoGetData = false;
    Head.SetConnection(&Exchange);
    Head.TimeNow = &Clock;
    Head.TimerList = &Timers;
}

// The clock always returns 5000 and the fixed Now; the one-day timer interval keeps real time out,
// and tests advance timers with Tick.
TSimHeadRig::TSimHeadRig(const QString& Name, TNodes Node, const QDateTime& Now)
    : clock(nullptr, [] { return 5000u; }, [Now] { return Now; }), sim(Node), head(Name, 100, Node)
{
    timers.SetInterval(24 * 3600 * 1000);
}

// Loaded runs before SetActive, and the group's links to registry, exchange, clock and timers are
// all set before either.
std::unique_ptr<TConQelmGroup> StartCardGroup(TRegistryCtrl& Reg, TBasicConExchange& Main, TTimeNow& Clock,
                                              TTimerList& Timers)
{
    auto group = std::make_unique<TConQelmGroup>();
    group->RegCtrl = &Reg;
    group->Key = QStringLiteral("System");
    group->SetConnection(&Main);
    group->TimeNow = &Clock;
    group->TimerList = &Timers;
    group->SimCardHistory = true;   // tests read what the simulated heads heard
    group->Loaded();
    group->SetActive(true);
    return group;
}

} // namespace CfgTest
