/*
 * Drives the Dromo setup dialog end to end against a simulated head node on one exchange. DromoRig
 * gives the node one block, writes a different block to a file that the dialog's Load button
 * reads, and registers the dialog so head.EditConfig opens it. Each test waits until the head has
 * read the node's block, then acts inside the modal dialog through OnModal. Byte 100 shows which
 * block ended up where, and counts of erase, program and reboot messages at the node show whether
 * the dialog programmed it.
 */
#include "cfg_dialog_fixture.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/dromo_cfg_setup.h"

#include "core/con_exchange.h"
#include "core/service_mode.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sim/sim_head_node.h"
#include "support/pump.h"
#include "support/scripted_prompts.h"
#include "support/test_sonar_head.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr TNodes DromoNode = 31;
constexpr int DromoMarkAt = 100;   // a byte no field covers: it tells the blocks apart

bool dromoServiceMode()
{
    return true;
}

// Byte i holds i*3+7, truncated to 8 bits. The 16-bit length word at offsets 4 and 5 is zeroed,
// and head type 15, subtype 21 and the mark byte are set on top.
TUserCfg dromoBlock(uint8_t mark)
{
    TUserCfg c;
    for (size_t i = 0; i < c.Bytes.size(); ++i)
        c.Bytes[i] = uint8_t(i * 3 + 7);
    c.Bytes[4] = 0;
    c.Bytes[5] = 0;
    c.Bytes[TUserCfg::HeadTypeAt] = 15;
    c.Bytes[TUserCfg::GenericSubtypeAt] = 21;
    c.Bytes[DromoMarkAt] = mark;
    return c;
}

// A simulated Dromo head and its head object on one exchange, in service mode, the Dromo
// dialog registered, and a configuration file on disk that differs from the head's block.
// A plain rig, not a fixture, so that other files may add cases to the suite with TEST.
struct DromoRig : CfgTest::TSimHeadRig {
    TestSupport::TScriptedPrompts prompts;
    QTemporaryDir dir;
    QString file;

    // The node starts with mark 0x11 and the file holds mark 0x22. The file chooser always returns
    // that file, and the service-mode query always answers true.
    DromoRig() : TSimHeadRig("dromo", DromoNode, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)))
    {
        sim.Head().SetHeadType(15);
        sim.Head().SetUserCfg(dromoBlock(0x11));
        Connect();
        InstallServiceModeQuery(&dromoServiceMode);
        TCfgDialogRegistry::Instance().Register("TfrmDromoCfgSetup", [](TConHead* h) { return new TfrmDromoCfgSetup(h); });
        InstallCfgDialogs();
        file = QDir(dir.path()).filePath("dromo.UserBBCfg");
        QFile f(file);
        const TUserCfg other = dromoBlock(0x22);
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char*>(other.Bytes.data()), other.Bytes.size());
        TBasicUserCfgSetupForm::SetCfgFileChoice([this](QWidget*, bool) { return file; });
    }
    // Removes the global hooks the constructor installed (file chooser, form provider, dialog
    // registration and service-mode query) before stopping the head and the sim.
    ~DromoRig()
    {
        TBasicUserCfgSetupForm::SetCfgFileChoice({});
        InstallCfgFormProvider(nullptr);
        TCfgDialogRegistry::Instance().Unregister("TfrmDromoCfgSetup");
        InstallServiceModeQuery(nullptr);
        head.SetActive(false);
        sim.SetActive(false);
    }

    // Two ticks of the simulated node, then the event loop is pumped until the head reports it has
    // a user configuration; false means it never did.
    bool heard()
    {
        sim.tick();
        sim.tick();
        return pumpUntilCfg();
    }
    bool pumpUntilCfg()
    {
        return TestSupport::pumpUntil([this] { return head.HasUserCfg; });
    }
    // Sum of the erase, program-block and reboot messages the node has received, compared before
    // and after the dialog.
    int programmingMessages() const
    {
        return sim.Head().ReceivedCount(mtEraseSector) + sim.Head().ReceivedCount(mtProgBlock)
               + sim.Head().ReceivedCount(mtReBoot);
    }
};

} // namespace

TEST(CfgDialogsEndToEnd, DromoSaveSendsNothingAndCancelKeepsTheHeadsBlock)
{
    DromoRig r;
    auto& head = r.head;
    auto& sim = r.sim;
    auto& file = r.file;
    head.SetActive(true);
    ASSERT_TRUE(r.heard());
    ASSERT_EQ(head.UserCfg().Bytes[DromoMarkAt], 0x11);
    const int before = r.programmingMessages();
    const int rebootsBefore = sim.Head().Reboots();
    CfgTest::OnModal<TfrmDromoCfgSetup>([&](TfrmDromoCfgSetup& d) {
        d.btnLoadCfg->click();   // the file's block is now the working copy
        EXPECT_EQ(d.Cfg.Bytes[DromoMarkAt], 0x22);
        EXPECT_EQ(d.Cfg.CfgLength(), TfrmDromoCfgSetup::LoadLength);
        // The file is deleted before Save, so its existence afterwards shows that Save wrote it.
        QFile::remove(file);
        d.btnSaveCfg->click();
        EXPECT_TRUE(QFile::exists(file)) << "Save writes the file";
        d.btnCancel->click();
    });
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(r.programmingMessages() - before, 0) << "Save sends nothing to the node";
    EXPECT_EQ(sim.Head().Reboots(), rebootsBefore);
    // Cancel makes EditConfig return false and leaves both copies of the block with mark 0x11,
    // even though the working copy held 0x22.
    EXPECT_EQ(head.UserCfg().Bytes[DromoMarkAt], 0x11) << "Cancel: the head keeps its block";
    EXPECT_EQ(sim.Head().UserCfg().Bytes[DromoMarkAt], 0x11) << "and so does the node";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    ASSERT_EQ(saved.size(), 250);
    EXPECT_EQ(uint8_t(saved[DromoMarkAt]), 0x22);
    // Byte 4 is the low byte of the length word, which Load set to LoadLength and Save wrote out
    // with the block.
    EXPECT_EQ(uint8_t(saved[4]), TfrmDromoCfgSetup::LoadLength);
}

TEST(CfgDialogsEndToEnd, DromoOkProgramsOnce)
{
    DromoRig r;
    auto& head = r.head;
    auto& sim = r.sim;
    head.SetActive(true);
    ASSERT_TRUE(r.heard());
    const int erasesBefore = sim.Head().ReceivedCount(mtEraseSector);
    const int rebootOrdersBefore = sim.Head().ReceivedCount(mtReBoot);
    const int rebootsBefore = sim.Head().Reboots();
    CfgTest::OnModal<TfrmDromoCfgSetup>([&](TfrmDromoCfgSetup& d) {
        d.btnLoadCfg->click();
        d.btnOK->click();
    });
    // OK after loading causes exactly one erase, one reboot order and one reboot. The node's flash
    // then holds the file's block with its length word set to LoadLength.
    EXPECT_TRUE(head.EditConfig());
    EXPECT_EQ(sim.Head().ReceivedCount(mtEraseSector) - erasesBefore, 1);
    EXPECT_EQ(sim.Head().ReceivedCount(mtReBoot) - rebootOrdersBefore, 1);
    EXPECT_EQ(sim.Head().Reboots() - rebootsBefore, 1);
    const TUserCfg inFlash = sim.Head().UserCfg();
    EXPECT_EQ(inFlash.Bytes[DromoMarkAt], 0x22);
    EXPECT_EQ(inFlash.CfgLength(), TfrmDromoCfgSetup::LoadLength);
    EXPECT_EQ(head.UserCfg().Bytes, inFlash.Bytes) << "the head holds what the node was given";
}
