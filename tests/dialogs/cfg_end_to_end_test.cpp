// A configuration dialog on the main road: a head behind the simulated card, the card group on
// the console's exchange, the head object's EditConfig, the programming and the reboot.

#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/regedit4.h"
#include "core/service_mode.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/doppler_cfg_setup.h"
#include "links/dialogs/register_cfg_dialogs.h"
#include "sim/sim_qelm_card.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"
#include "support/pump.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr TNodes E2eHeadNode = 2;

// A head object of no particular kind, ready as a concrete head makes itself on activation.
class E2eHead : public TConHead
{
public:
    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
};

// The console's side and the card, for one test.
class CfgCardRig
{
public:
    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    TestSupport::TScriptedPrompts prompts;
    CfgTest::TAllCfgDialogs dialogs;
    TConExchange main;
    TTimeNow clock;
    TTimerList timers;
    std::unique_ptr<TConQelmGroup> group;
    std::unique_ptr<E2eHead> head;
    int configs = 0;

    CfgCardRig()
    {
        timers.SetInterval(24 * 3600 * 1000);   // no watchdog unless a test ticks
        InstallServiceModeQuery(+[] { return true; });
        InstallCfgDialogs();
    }
    ~CfgCardRig()
    {
        if (head)
            head->SetActive(false);
        head.reset();
        group.reset();
        InstallCfgFormProvider(nullptr);
        InstallServiceModeQuery(nullptr);
    }

    // The card group with the simulated card as the shipped settings give it; its head on
    // node 2 made the given kind before any console object hears it.
    void startCard(const TUserCfg& Cfg)
    {
        ASSERT_TRUE(ImportRegEdit4(QString(), QStringLiteral(VELKOR_SOURCE_DIR "/apps/velkor/defaults/10_card.reg"),
                                   HKEY_CURRENT_USER, true, &ports.hive));
        group = CfgTest::StartCardGroup(ports.reg, main, clock, timers);
        ASSERT_NE(group->SimCard(), nullptr);
        group->SimCard()->SetTickInterval(50);
        bool typed = false;
        group->SimCard()->WithHead([&](TSimHead& h) {
            h.SetUserCfg(Cfg);
            typed = h.SetHeadType(Cfg.HeadType());
        });
        ASSERT_TRUE(typed);

        head = std::make_unique<E2eHead>();
        head->SetNode(E2eHeadNode);
        head->Priority = 100;   // a master: it asks the node for its records
        head->AutoGetData = false;
        head->TimeNow = &clock;
        head->TimerList = &timers;
        head->OnBBUser = [this](TConHead*, TNodes, const TUserCfg&) { ++configs; };
        head->SetConnection(&main);
        head->SetActive(true);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return head->HasUserCfg; }, 10000))
            << "alives " << head->AliveCount() << ", version " << head->VersionInfo().Version;
    }

    int headReceived(uint8_t MsgType)
    {
        int n = 0;
        group->SimCard()->WithHead([&](TSimHead& h) { n = h.ReceivedCount(MsgType); });
        return n;
    }
    // The sector of each erase the node was sent.
    std::vector<int> erasedSectors()
    {
        std::vector<int> sectors;
        group->SimCard()->WithHead([&](TSimHead& h) {
            for (const TConMsg& m : h.Received())
                if (m.MsgType() == mtEraseSector)
                    sectors.push_back(m.view().u16(ConMsgHeaderSize));
        });
        return sectors;
    }
    TUserCfg inFlash()
    {
        TUserCfg c;
        group->SimCard()->WithHead([&](TSimHead& h) { c = h.UserCfg(); });
        return c;
    }
};

} // namespace

TEST(CfgDialogsEndToEnd, DopplerOkErasesOnceAndTheNodeReturnsTheEdit)
{
    CfgCardRig rig;
    const TUserCfg block = CfgTest::ReadBlock("doppler_block.bin");
    ASSERT_NO_FATAL_FAILURE(rig.startCard(block));
    const std::unique_ptr<E2eHead>& head = rig.head;
    ASSERT_EQ(head->GetHeadType(), 15);
    ASSERT_EQ(head->UserCfg().Bytes, block.Bytes) << "the node's block, as the dialog will get it";
    EXPECT_TRUE(rig.erasedSectors().empty());

    bool shown = false;
    CfgTest::OnModal<TfrmDopplerCfgSetup>([&](TfrmDopplerCfgSetup& d) {
        shown = d.seTxF->value() == 600000;
        d.ck_GroundTrack->setChecked(false);
        d.ck_AutoRange->setChecked(false);
        d.ck_WaterTrack->setChecked(true);
        d.ck_AutoRun->setChecked(true);
        d.seTxF->setValue(1200000);
        d.btnOK->click();
    });
    const int configsBefore = rig.configs;
    const int requestsBefore = rig.headReceived(mtSendBBUser);
    ASSERT_TRUE(head->EditConfig());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rig.prompts.asked.isEmpty()) << "service mode: no warning";

    TUserCfg expect = block;
    expect.Bytes[122] = 0x12;
    for (int at : {47, 51, 76, 80})
        LE::put32(expect.Bytes.data() + at, 1200000);
    EXPECT_EQ(rig.erasedSectors(), std::vector<int>{6}) << "the configuration sector, once";
    EXPECT_EQ(rig.inFlash().Bytes, expect.Bytes);

    // After the reboot the head object asks again and the node answers with the edit.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return head->HasUserCfg && rig.configs > configsBefore; }, 10000));
    EXPECT_GT(rig.headReceived(mtSendBBUser), requestsBefore);
    EXPECT_EQ(head->UserCfg().Bytes, expect.Bytes);
    EXPECT_EQ(rig.erasedSectors(), std::vector<int>{6});
}
