/*
 * Checks the Doppler configuration form and its setup dialog against a stored golden block.
 * TDopplerCfg is driven directly through Load, field edits and Store. TfrmDopplerCfgSetup is
 * opened on a TDialogHead built from the same block, edited through its named controls, and closed
 * with btnOK so its Cfg can be compared byte by byte. The cases cover the mode byte at offset 122,
 * the frequency words, clamping of out-of-range stored values, refusal of bad grid cells, the
 * board name and FPGA line, and loading a block from a file.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "links/dialogs/doppler_cfg.h"
#include "links/dialogs/doppler_cfg_setup.h"
#include "platform/reg_tree.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::TScriptedPrompts;

namespace {

TUserCfg dopplerBlock()
{
    return CfgTest::ReadBlock("doppler_block.bin");
}

// Looks a control up by object name and casts it to W. A missing or wrongly typed control is
// recorded as a test failure carrying its name, and the null pointer is still returned.
template <class W>
W* dopControl(QWidget& Dialog, const char* Name)
{
    auto* w = qobject_cast<W*>(TBasicUserCfgSetupForm::FindNamedControl(QLatin1String(Name), &Dialog));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

} // namespace

TEST(DopplerCfg, ModeByteIsRebuiltFromTheFiveFlagsAlone)
{
    struct Case {
        const char* what;
        bool ground, water, range, aux, run;
        uint8_t stored;
    };
    const Case cases[] = {
        {"WaterTrack and Auto Run", false, true, false, false, true, 0x12},
        {"Ground Track", true, false, false, false, false, 0x01},
        {"Auto Range", false, false, true, false, false, 0x04},
        {"Aux Port Output", false, false, false, true, false, 0x08},
        {"all five", true, true, true, true, true, 0x1F},
        {"none", false, false, false, false, false, 0x00},
    };
    // Each case starts from a fresh golden block with byte 122 forced to 0xFF, so the expected
    // value proves Store keeps no bit of the old byte: for Ground Track alone, 0xFF must become
    // 0x01.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUserCfg cfg = dopplerBlock();
        cfg.Bytes[122] = 0xFF;   // bits above the five are cleared
        TDopplerCfg f;
        f.Load(cfg);
        f.GroundTrack = c.ground;
        f.WaterTrack = c.water;
        f.AutoRange = c.range;
        f.AuxPortOP = c.aux;
        f.AutoRun = c.run;
        f.Store(cfg);
        EXPECT_EQ(int(cfg.Bytes[122]), int(c.stored));
    }

    // The same through the dialog's boxes.
    TUserCfg cfg = dopplerBlock();
    CfgTest::TDialogHead head(cfg);
    TfrmDopplerCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    // The golden block opens with Ground Track and Auto Range set and Water Track clear. Clearing
    // all five boxes first makes the result depend only on the two ticked below, giving 0x12 as in
    // the first case of the table.
    EXPECT_TRUE(d.ck_GroundTrack->isChecked());
    EXPECT_TRUE(d.ck_AutoRange->isChecked());
    EXPECT_FALSE(d.ck_WaterTrack->isChecked());
    for (const char* name : {"ck_GroundTrack", "ck_WaterTrack", "ck_AutoRange", "ck_AuxPortOP", "ck_AutoRun"})
        dopControl<QCheckBox>(d, name)->setChecked(false);
    dopControl<QCheckBox>(d, "ck_WaterTrack")->setChecked(true);
    dopControl<QCheckBox>(d, "ck_AutoRun")->setChecked(true);
    d.btnOK->click();
    EXPECT_EQ(d.ModalResult(), mrOk);
    EXPECT_EQ(int(d.Cfg.Bytes[122]), 0x12);
}

TEST(DopplerCfg, TransmitFrequencyIsWrittenToTransmitAndReceiveWords)
{
    const TUserCfg before = dopplerBlock();
    TUserCfg cfg = before;
    TDopplerCfg f;
    f.Load(cfg);
    EXPECT_EQ(f.TxF, 600000u);
    f.TxF = 1200000;
    f.Store(cfg);
    // Store writes the same frequency as a little-endian 32-bit word at 47, 51, 76 and 80; Load
    // read 600000 from the golden block.
    for (int at : {47, 51, 76, 80})
        EXPECT_EQ(LE::get32(cfg.Bytes.data() + at), 1200000u) << "byte " << at;
    EXPECT_EQ(int(cfg.Bytes[122]), 0x05) << "the mode bits above the five are cleared";
    // Over the first 250 bytes, only the spans 47 to 54 and 76 to 83 and the mode byte may change;
    // every other byte must match the block as it was before Load.
    for (int at = 0; at < 250; ++at) {
        const bool frequency = (at >= 47 && at <= 54) || (at >= 76 && at <= 83);
        if (!frequency && at != 122) {
            EXPECT_EQ(cfg.Bytes[size_t(at)], before.Bytes[size_t(at)]) << "byte " << at;
        }
    }
}

TEST(DopplerCfg, DialogEditsMatchTheGoldenBlock)
{
    const TUserCfg cfg = dopplerBlock();
    CfgTest::TDialogHead head(cfg);
    TfrmDopplerCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.windowTitle(), "Doppler Setup");
    EXPECT_EQ(dopControl<QSpinBox>(d, "seTxF")->value(), 600000);
    EXPECT_DOUBLE_EQ(dopControl<QDoubleSpinBox>(d, "seRxFiltAlpha")->value(), 0.5);
    EXPECT_EQ(dopControl<QSpinBox>(d, "se_VOSmmpersec")->value(), 1500000);
    EXPECT_EQ(dopControl<QSpinBox>(d, "se_DopClock")->value(), 100000000);
    EXPECT_EQ(dopControl<QSpinBox>(d, "se_AuxOutputRate")->value(), 5);
    auto* grid = dopControl<QTableWidget>(d, "gr_AzDec");
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Azimuth");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Decln");
    EXPECT_EQ(grid->item(3, 0)->text(), "315");
    EXPECT_EQ(grid->item(1, 1)->text(), "-30");

    // These are the edits recorded in doppler_edited.bin, so any change in where or how Store
    // places these values shows up as a golden mismatch.
    dopControl<QCheckBox>(d, "ck_GroundTrack")->setChecked(false);
    dopControl<QCheckBox>(d, "ck_AutoRange")->setChecked(false);
    dopControl<QCheckBox>(d, "ck_WaterTrack")->setChecked(true);
    dopControl<QCheckBox>(d, "ck_AutoRun")->setChecked(true);
    dopControl<QSpinBox>(d, "seTxF")->setValue(1200000);
    grid->item(1, 1)->setText("-45");
    dopControl<QDoubleSpinBox>(d, "seRxFiltAlpha")->setValue(0.25);
    dopControl<QSpinBox>(d, "se_DopClock")->setValue(120000000);
    d.btnOK->click();
    ASSERT_EQ(d.ModalResult(), mrOk);
    CfgTest::ExpectGolden(d.Cfg, "doppler_edited.bin");

    // Untouched, the block comes back as it was but for the mode bits above the five.
    TfrmDopplerCfgSetup again(&head.Head);
    CfgTest::Open(again, head, cfg);
    again.btnOK->click();
    // Opening and closing unchanged must give back the block except byte 122, which becomes 0x05:
    // Ground Track 0x01 plus Auto Range 0x04, the two flags set in the golden block.
    TUserCfg expect = cfg;
    expect.Bytes[122] = 0x05;
    EXPECT_EQ(again.Cfg.Bytes, expect.Bytes);
}

TEST(DopplerCfg, StoredValuesOutsideAnEditShowAtTheNearestBound)
{
    // Each value poked here lies outside the range of the edit that shows it. The dialog must show
    // the edit's bound instead, for example 0xFFFFFFFF at 76 shows as 1500000 in seTxF.
    TUserCfg cfg = dopplerBlock();
    LE::put32(cfg.Bytes.data() + 76, 0xFFFFFFFF);
    LE::put32(cfg.Bytes.data() + 123, 0x80000000);
    LE::put32(cfg.Bytes.data() + 127, 0);
    LE::put16(cfg.Bytes.data() + 65, 0);
    LE::put16(cfg.Bytes.data() + 63, 12345);
    cfg.Bytes[88] = 0;
    CfgTest::TDialogHead head(cfg);
    TfrmDopplerCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.seTxF->value(), 1500000);
    EXPECT_EQ(d.se_VOSmmpersec->value(), 2000000);
    EXPECT_EQ(d.se_DopClock->value(), 50000000);
    EXPECT_EQ(d.se_RxTvgSlope->value(), 50);
    EXPECT_DOUBLE_EQ(d.seRxFiltAlpha->value(), 1.0);
    EXPECT_EQ(d.seTxDuty->value(), 1);
}

TEST(DopplerCfg, RefusedGridCellKeepsTheDialogOpenAndTheBlock)
{
    TScriptedPrompts prompts;
    const TUserCfg cfg = dopplerBlock();
    CfgTest::TDialogHead head(cfg);
    // The five texts are refused for different reasons: not a number, above the int16 maximum
    // 32767, below its minimum -32768, not a whole number, and empty.
    for (const char* text : {"abc", "40000", "-32769", "1.5", ""}) {
        SCOPED_TRACE(text);
        prompts.told.clear();
        TfrmDopplerCfgSetup d(&head.Head);
        CfgTest::Open(d, head, cfg);
        // TxF is changed too, so the unchanged Cfg below shows that one refused cell stops every
        // field from being stored, not only the grid.
        d.seTxF->setValue(900000);
        d.gr_AzDec->item(2, 0)->setText(QString::fromLatin1(text));
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_EQ(d.Cfg.Bytes, cfg.Bytes);
        // Exactly one message is shown per refused click. It names the grid, the one-based row 3
        // (item row index 2) and the column header, and carries the dialog title as its caption.
        ASSERT_EQ(prompts.told.size(), 1);
        EXPECT_TRUE(prompts.told[0].startsWith("gr_AzDec, row 3, column Azimuth:")) << prompts.told[0].toStdString();
        EXPECT_EQ(prompts.captions[0], "Doppler Setup");

        d.gr_AzDec->item(2, 0)->setText("-32768");   // the least an int16 holds
        d.btnOK->click();
        EXPECT_EQ(d.ModalResult(), mrOk);
        // The accepted cell at row index 2, column 0 lands as a signed little-endian 16-bit word
        // at byte 95.
        EXPECT_EQ(LE::getI16(d.Cfg.Bytes.data() + 95), -32768);
    }
}

TEST(DopplerCfg, BoardNameFromTheSubtypeAndTheFpgaLine)
{
    // A private registry hive holds the board names. Value "7" under System\Generic names the
    // golden block's subtype, and the dialog reads it through the RegCtrl set on the head.
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.WriteString(QStringLiteral("System\\Generic"), QStringLiteral("7"), QStringLiteral("DVL Board 3"));
    const TUserCfg cfg = dopplerBlock();
    CfgTest::TDialogHead head(cfg);
    head.Head.RegCtrl = &reg;
    TfrmDopplerCfgSetup d(&head.Head);
    // With an FPGA version present but the file marked not usable, the info line asks for an
    // update.
    d.HasFpgaVersion = true;
    d.FpgaFileOk = false;
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.lbBoardName->text(), "DVL Board 3");
    EXPECT_EQ(d.panFpgaInfo->text(), "Fpga Needs Update");

    TUserCfg other = cfg;
    other.Bytes[46] = 8;   // no name for subtype 8
    // d8 leaves the FPGA flags as constructed. With no registry value for subtype 8, the name is
    // empty and the FPGA line reads N/A.
    TfrmDopplerCfgSetup d8(&head.Head);
    CfgTest::Open(d8, head, other);
    EXPECT_EQ(d8.lbBoardName->text(), "");
    EXPECT_EQ(d8.panFpgaInfo->text(), "N/A");
}

TEST(CfgRoundTrip, Doppler)
{
    // For both subtypes, Load followed by Store is checked by the round-trip helper for head type
    // 15, with the listed byte spans passed to it.
    for (uint8_t subtype : {7, 8}) {
        CfgTest::ExpectRoundTrip(
            [](TUserCfg& c) {
                TDopplerCfg f;
                f.Load(c);
                f.Store(c);
            },
            15, subtype, {{47, 58}, {63, 66}, {70, 73}, {76, 88}, {90, 130}});
    }

    // A loaded file replaces the block; the length word becomes 50 though the block runs further.
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("dvl.UserBBCfg");
    TUserCfg file = dopplerBlock();
    // The file differs from the dialog's block in its frequency word and carries 131 in its length
    // word at offset 4. The test can therefore see both that the file's contents are taken and
    // that the length is rewritten.
    LE::put32(file.Bytes.data() + 76, 750000);
    LE::put16(file.Bytes.data() + 4, 131);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.Bytes.data()), 250);
    }
    // The file chooser is replaced by one returning the temporary path, and is cleared after the
    // click so no later test inherits it.
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    const TUserCfg cfg = dopplerBlock();
    CfgTest::TDialogHead head(cfg);
    TfrmDopplerCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    dopControl<QPushButton>(d, "btnLoadCfg")->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    EXPECT_TRUE(prompts.told.isEmpty());
    EXPECT_EQ(d.Cfg.CfgLength(), TDopplerCfg::LoadLength);
    EXPECT_EQ(d.Cfg.CfgLength(), 50);
    EXPECT_EQ(d.seTxF->value(), 750000);
    // Apart from the length word, which is set to LoadLength, the dialog's block equals the file
    // byte for byte.
    TUserCfg expect = file;
    LE::put16(expect.Bytes.data() + 4, 50);
    EXPECT_EQ(d.Cfg.Bytes, expect.Bytes);
}
