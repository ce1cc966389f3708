/*
 * Tests the multi-head configuration: the TMultiHeadCfg codec and the TfrmMultiHeadCfgSetup dialog
 * with its eight-row grid. The block holds eight 3-byte entries from byte 47 (class, node,
 * enabled), the show-info flag at 71, a little-endian aux rate at 72..73 and, for subtype 24 only,
 * the comms mode at 74. The tests read a block, edit grid cells and controls, press OK and compare
 * single bytes, whole blocks or a golden file. They also cover how node cells are validated,
 * service-mode gating, the board name taken from the settings store, and Load and Save Cfg.
 */
#include "links/dialogs/multi_head_cfg.h"
#include "links/dialogs/multi_head_cfg_setup.h"

#include "cfg_dialog_fixture.h"
#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "platform/reg_tree.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Generic type number passed to the round-trip helper; every subtype in the MultiHead round-trip
// test is checked under it.
constexpr uint8_t MhGenericType = 15;

// A multi-head dialog opened on a block, as the head opens it.
struct MultiHeadDialog : CfgTest::TOpenDialog<TfrmMultiHeadCfgSetup> {
    using TOpenDialog::TOpenDialog;
    // Row is the entry index and col one of the dialog's column constants.
    QTableWidgetItem* cell(int row, int col) { return dialog.grHeads->item(row, col); }
};

// Subtype 24; entry i: class i mod 5 (entry 6: 7, no class), node 20 + i (entry 7: 255),
// enabled for odd i; aux rate 500, comms mode 2.
TUserCfg mhTestBlock(uint8_t subtype = 24)
{
    TUserCfg b = CfgTest::ReadBlock(QStringLiteral("multihead_block.bin"));
    // The subtype sits at byte 46; 24 is the subtype with the comms mode byte and the service-mode
    // gate.
    b.Bytes[46] = subtype;
    return b;
}

} // namespace

TEST(MultiHeadCfg, DialogShowsAllEightEntries)
{
    MultiHeadDialog m(mhTestBlock());
    TfrmMultiHeadCfgSetup& d = m.dialog;
    EXPECT_EQ(d.windowTitle(), "MultiHead Setup");
    ASSERT_EQ(d.grHeads->rowCount(), 8);
    ASSERT_EQ(d.grHeads->columnCount(), 3);
    EXPECT_EQ(d.grHeads->horizontalHeaderItem(TfrmMultiHeadCfgSetup::colEnabled)->text(), "Enabled");
    // The class names are indices 0..4 of the list; entry 6 holds class 7, which has no name and
    // shows an empty cell.
    const char* const classes[8] = {"Null", "Sonar", "Doppler", "Transponder", "Echosounder", "Null", "", "Doppler"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.cell(i, TfrmMultiHeadCfgSetup::colClass)->text(), classes[i]);
        EXPECT_EQ(m.cell(i, TfrmMultiHeadCfgSetup::colNode)->text(), QString::number(i == 7 ? 255 : 20 + i));
        EXPECT_EQ(m.cell(i, TfrmMultiHeadCfgSetup::colEnabled)->checkState(), i % 2 ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_FALSE(d.chkShowInfo->isChecked());
    EXPECT_TRUE(d.gbCommsMode->isVisibleTo(&d));
    EXPECT_EQ(d.cbCommsModeMainTF->currentText(), "ARCNET");
    EXPECT_EQ(d.seAuxCommRate->value(), 500);
    EXPECT_EQ(d.panBoardRev->text(), "") << "no settings store: no board name";
}

TEST(MultiHeadCfg, UnknownClassStoresNullAndTheRestIsKept)
{
    const TUserCfg block = mhTestBlock();
    MultiHeadDialog m(block);
    TUserCfg expect = block;
    // Entry i's class is at 47 + 3·i, so entry 6 is at 65. Its unknown class 7 is the only byte an
    // untouched OK changes.
    expect.Bytes[47 + 3 * 6] = 0;   // class 7 is none of the list
    EXPECT_EQ(m.ok().Bytes, expect.Bytes);

    struct Case {
        const char* text;
        uint8_t index;
    };
    // ClassIndex needs an exact, case-sensitive match: "sonar", "Radar" and the empty text all
    // give 0 (Null). Entry 3's class byte is at 47 + 9.
    for (const Case c : {Case{"Null", 0}, Case{"Sonar", 1}, Case{"Echosounder", 4}, Case{"", 0}, Case{"Radar", 0},
                         Case{"sonar", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TMultiHeadCfg::ClassIndex(c.text), c.index);
        MultiHeadDialog d(block);
        d.cell(3, TfrmMultiHeadCfgSetup::colClass)->setText(c.text);
        EXPECT_EQ(d.ok().Bytes[47 + 9], c.index);
    }
}

TEST(MultiHeadCfg, CommsModeOutsideTheListBecomes255)
{
    TUserCfg block = mhTestBlock();
    block.Bytes[74] = 5;
    LE::put16(block.Bytes.data() + 72, 3);   // aux rate below the edit's range
    block.Bytes[49] = 2;   // enabled, not as OK writes it
    // Comms mode 5 has no list entry, so the list shows index -1 and 255 is written to byte 74 as
    // soon as the dialog fills its controls, before OK.
    MultiHeadDialog m(block);
    EXPECT_EQ(m.dialog.cbCommsModeMainTF->currentIndex(), -1);
    TUserCfg shown = block;
    shown.Bytes[74] = 255;
    EXPECT_EQ(m.dialog.Cfg.Bytes, shown.Bytes) << "only the mode is written back when shown";
    // Aux rates outside the edit's range are shown at its bounds, 3 as 10 and 20000 as 10000, and
    // OK stores the shown value.
    EXPECT_EQ(m.dialog.seAuxCommRate->value(), 10);
    const TUserCfg& stored = m.ok();
    EXPECT_EQ(stored.Bytes[74], 255);
    EXPECT_EQ(LE::get16(stored.Bytes.data() + 72), 10);

    block.Bytes[74] = 1;
    LE::put16(block.Bytes.data() + 72, 20000);
    MultiHeadDialog n(block);
    EXPECT_EQ(n.dialog.cbCommsModeMainTF->currentText(), "RS485");
    EXPECT_EQ(n.dialog.seAuxCommRate->value(), 10000);
    n.dialog.cbCommsModeMainTF->setCurrentIndex(0);
    n.dialog.seAuxCommRate->setValue(250);
    const TUserCfg& edited = n.ok();
    EXPECT_EQ(edited.Bytes[74], 0);
    EXPECT_EQ(LE::get16(edited.Bytes.data() + 72), 250);
}

TEST(MultiHeadCfg, OtherSubtypesHaveNoCommsModeAndKeepItsBytes)
{
    for (uint8_t subtype : {4, 11, 14}) {
        SCOPED_TRACE(int(subtype));
        TUserCfg block = mhTestBlock(subtype);
        block.Bytes[74] = 9;
        // Entry 6's class is set to a known index so the only change on OK is the show-info flag
        // at 71. Byte 74 is not part of these subtypes and must stay 9.
        block.Bytes[47 + 18] = 3;   // every class known, so an untouched OK changes nothing
        CfgTest::TServiceModeScope service(false);
        MultiHeadDialog m(block);
        EXPECT_FALSE(m.dialog.gbCommsMode->isVisibleTo(&m.dialog));
        EXPECT_TRUE(m.dialog.grHeads->isEnabled());
        m.dialog.chkShowInfo->setChecked(true);
        TUserCfg expect = block;
        expect.Bytes[71] = 1;
        EXPECT_EQ(m.ok().Bytes, expect.Bytes);
    }
}

TEST(MultiHeadCfg, HeadsOfSubtype24AreEditedOnlyInServiceMode)
{
    for (bool on : {false, true}) {
        CfgTest::TServiceModeScope service(on);
        MultiHeadDialog m(mhTestBlock());
        EXPECT_EQ(m.dialog.grHeads->isEnabled(), on);
    }
}

TEST(MultiHeadCfg, BoardNameFromTheSettingsStore)
{
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.WriteString(QStringLiteral("System\\Generic"), QStringLiteral("24"), QStringLiteral("Hub Eight"));
    const TUserCfg block = mhTestBlock();
    MultiHeadDialog m(block);
    m.head.Head.RegCtrl = &reg;
    // The dialog was opened without a settings store, so its controls are filled again to read the
    // board name stored under the subtype key "24".
    m.dialog.CfgToControls();
    EXPECT_EQ(m.dialog.panBoardRev->text(), "Hub Eight");
}

TEST(MultiHeadCfg, NodeCellTakes0To255AndEmptyIsZero)
{
    struct Case {
        const char* text;
        int stored;   // -1: refused
    };
    // The node cell takes the integers 0..255 with surrounding spaces trimmed, and empty text
    // stores 0. Anything else is refused, including "1.0".
    const Case cases[] = {{"0", 0},   {"255", 255}, {" 7 ", 7}, {"", 0},     {"256", -1},
                          {"-1", -1}, {"abc", -1},  {"1.0", -1}, {"1000", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestSupport::TScriptedPrompts prompts;
        const TUserCfg block = mhTestBlock();
        MultiHeadDialog m(block);
        m.cell(4, TfrmMultiHeadCfgSetup::colNode)->setText(c.text);
        // The checkbox makes a real store differ from the block, so an unchanged block proves that
        // a refused OK stored nothing.
        m.dialog.chkShowInfo->setChecked(true);
        m.dialog.btnOK->click();
        if (c.stored >= 0) {
            EXPECT_FALSE(m.dialog.isVisible());
            EXPECT_EQ(m.dialog.Cfg.Bytes[47 + 13], c.stored);
            EXPECT_TRUE(prompts.told.isEmpty());
            continue;
        }
        EXPECT_TRUE(m.dialog.isVisible());
        EXPECT_EQ(m.dialog.Cfg.Bytes, block.Bytes);
        ASSERT_EQ(prompts.told.size(), 1);
        // Entry 4 is named as row 5: the message gives rows 1-based.
        EXPECT_TRUE(prompts.told[0].startsWith("grHeads, row 5, column Node: ")) << prompts.told[0].toStdString();
    }
}

TEST(MultiHeadCfg, EditedBlockMatchesTheGoldenFile)
{
    MultiHeadDialog m(mhTestBlock());
    m.cell(0, TfrmMultiHeadCfgSetup::colClass)->setText("Echosounder");          // 47 = 4
    m.cell(0, TfrmMultiHeadCfgSetup::colEnabled)->setCheckState(Qt::Checked);   // 49 = 1
    m.cell(2, TfrmMultiHeadCfgSetup::colNode)->setText("");                     // 54 = 0
    m.cell(3, TfrmMultiHeadCfgSetup::colNode)->setText("128");                  // 57 = 128
    m.cell(5, TfrmMultiHeadCfgSetup::colEnabled)->setCheckState(Qt::Unchecked); // 64 = 0
    // entry 6's unknown class: 65 = 0
    m.dialog.chkShowInfo->setChecked(true);                                     // 71 = 1
    // 2500 is 0x09C4 and is stored low byte first as C4 09.
    m.dialog.seAuxCommRate->setValue(2500);                                     // 72-73 = C4 09
    m.dialog.cbCommsModeMainTF->setCurrentIndex(1);                             // 74 = 1
    CfgTest::ExpectGolden(m.ok(), QStringLiteral("multihead_golden.bin"));
}

TEST(CfgRoundTrip, MultiHead)
{
    auto codec = [](TUserCfg& c) {
        TMultiHeadCfg mh;
        mh.Load(c);
        mh.Store(c);
    };
    auto dialog = [](TUserCfg& c) {
        // Service mode is on so that the subtype 24 grid is enabled. The covered range reaches 74
        // only for subtype 24, which is the one with the comms mode byte.
        CfgTest::TServiceModeScope service(true);
        MultiHeadDialog m(c);
        c = m.ok();
    };
    for (uint8_t subtype : {4, 11, 14, 24}) {
        SCOPED_TRACE(int(subtype));
        const std::vector<std::pair<int, int>> covered = {{47, subtype == 24 ? 74 : 71}};
        CfgTest::ExpectRoundTrip(codec, MhGenericType, subtype, covered);
        CfgTest::ExpectRoundTrip(dialog, MhGenericType, subtype, covered, 4);
    }

    // Load Cfg takes a file of the same subtype whole and gives it this dialog's length.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("hub.UserBBCfg");
    TUserCfg file = mhTestBlock();
    // The file gets length 0 at offset 4, class 1 (Sonar) for entry 0 and a marker at byte 0, so
    // the test can see that the whole file was taken and the length rewritten to 72.
    LE::put16(file.Bytes.data() + 4, 0);
    file.Bytes[47] = 1;
    file.Bytes[0] = 0xAB;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.Bytes.data()), 250);
    }
    TBasicUserCfgSetupForm::SetCfgFileChoice([&](QWidget*, bool) { return path; });

    TUserCfg open = mhTestBlock();
    LE::put16(open.Bytes.data() + 4, 33);
    MultiHeadDialog m(open);
    m.dialog.btnLoadCfg->click();
    EXPECT_EQ(m.dialog.Cfg.CfgLength(), 72);
    EXPECT_EQ(m.dialog.Cfg.Bytes[0], 0xAB) << "the whole file is taken";
    EXPECT_EQ(m.cell(0, TfrmMultiHeadCfgSetup::colClass)->text(), "Sonar");

    // Another subtype's file is refused and the length stays.
    TestSupport::TScriptedPrompts prompts;
    // A subtype-4 file offered to a subtype-24 dialog is refused with one prompt; the block keeps
    // its length of 33.
    TUserCfg other = mhTestBlock(4);
    LE::put16(other.Bytes.data() + 4, 33);
    MultiHeadDialog n(other);
    n.dialog.btnLoadCfg->click();
    EXPECT_EQ(n.dialog.Cfg.Bytes, other.Bytes);
    EXPECT_EQ(prompts.told, QStringList{"Incompatible CFG"});

    // Save Cfg refuses a bad node cell as OK does, and writes nothing.
    const QString saved = QDir(dir.path()).filePath("saved.UserBBCfg");
    TBasicUserCfgSetupForm::SetCfgFileChoice([&](QWidget*, bool) { return saved; });
    // 300 is above the node range, so Save Cfg refuses with a second prompt and creates no file.
    // After the cell is set to 30, the save goes through.
    n.cell(0, TfrmMultiHeadCfgSetup::colNode)->setText("300");
    n.dialog.btnSaveCfg->click();
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_EQ(prompts.told.size(), 2);
    n.cell(0, TfrmMultiHeadCfgSetup::colNode)->setText("30");
    n.dialog.btnSaveCfg->click();
    EXPECT_TRUE(QFile::exists(saved));
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
}
