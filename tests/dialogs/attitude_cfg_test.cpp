/*
 * Checks the attitude sensor and attitude head setup dialogs against binary fixture blocks. Each
 * test reads a block and opens a dialog on it through the fixture. It then changes controls found
 * by name, clicks OK and compares the dialog's working copy with a golden block or with the
 * original bytes. The sensor dialog shows one calibration group at a time in gr_Cal, chosen by
 * cb_Sensor, and keeps an edit of a hidden group until OK stores it; refused cell text blocks both
 * OK and a group switch. Service mode is installed per scope and decides whether the grid and
 * serial number can be edited, while the round-trip tests run Load and Store with no dialog.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/service_mode.h"
#include "links/dialogs/attitude_cfg.h"
#include "links/dialogs/attitude_cfg_setup.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestSupport::TScriptedPrompts;

namespace {

// Service mode on for the scope (the calibration grid is editable only then).
struct AttServiceModeScope {
    // The unary plus turns the captureless lambda into a function pointer, giving the conditional
    // a common type with nullptr; with On false no query is installed, which the service-mode test
    // shows leaves the grid disabled.
    explicit AttServiceModeScope(bool On) { InstallServiceModeQuery(On ? +[] { return true; } : nullptr); }
    // Removes the query so service mode does not leak into later tests.
    ~AttServiceModeScope() { InstallServiceModeQuery(nullptr); }
};

// A missing or differently typed control is a non-fatal failure naming it, and the null pointer is
// still returned.
template <class W>
W* attControl(QWidget& Dialog, const char* Name)
{
    auto* w = qobject_cast<W*>(TBasicUserCfgSetupForm::FindNamedControl(QLatin1String(Name), &Dialog));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

// A cell without an item reads as empty text, so a blank column compares the same whether its item
// is missing or empty; the heading helpers below keep the same rule.
QString attCell(const QTableWidget* Grid, int Row, int Col)
{
    const QTableWidgetItem* item = Grid->item(Row, Col);
    return item ? item->text() : QString();
}

QString attHeading(const QTableWidget* Grid, int Col)
{
    const QTableWidgetItem* item = Grid->horizontalHeaderItem(Col);
    return item ? item->text() : QString();
}

QString attRowHeading(const QTableWidget* Grid, int Row)
{
    const QTableWidgetItem* item = Grid->verticalHeaderItem(Row);
    return item ? item->text() : QString();
}

// Indexes into cb_Sensor; index 0 is the first group and appears as a plain 0 below.
enum { AttMagSensors = 1, AttRateSensors = 2, AttPressureSensor = 3, AttTemSensor = 4 };

} // namespace

// A magnetic Y scale edit is kept while the rate group is shown and is what OK stores, read back
// as a float at 110 + 4 * 4 = 126.
TEST(AttitudeCfg, MagYScaleSurvivesAGroupSwitch)
{
    AttServiceModeScope service(true);
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    CfgTest::TDialogHead head(cfg);
    TfrmAttSensCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    auto* sensor = attControl<QComboBox>(d, "cb_Sensor");
    auto* grid = attControl<QTableWidget>(d, "gr_Cal");
    sensor->setCurrentIndex(AttMagSensors);
    ASSERT_EQ(attHeading(grid, 1), "Y-Axis");
    EXPECT_EQ(attCell(grid, 2, 1), "0.0234568");
    // Row 2 is Scale and column 1 is Y-Axis, per the headings checked in the next test.
    grid->item(2, 1)->setText("1.2345678");
    sensor->setCurrentIndex(AttRateSensors);
    // The rate group fills the same cell with its own value, so the magnetic edit has to be held
    // outside the grid.
    EXPECT_EQ(attCell(grid, 2, 1), "0.0080000");
    sensor->setCurrentIndex(AttMagSensors);
    EXPECT_EQ(attCell(grid, 2, 1), "1.2345678");
    EXPECT_EQ(attCell(grid, 2, 0), "0.0123457");
    d.btnOK->click();
    ASSERT_EQ(d.ModalResult(), mrOk);
    EXPECT_EQ(LE::getF32(d.Cfg.Bytes.data() + 110 + 4 * 4), 1.2345678f);
}

TEST(AttitudeCfg, EachGroupShowsItsColumnsAndHeadings)
{
    AttServiceModeScope service(true);
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    CfgTest::TDialogHead head(cfg);
    TfrmAttSensCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    QTableWidget* grid = d.gr_Cal;
    // One group's column and row headings, compass grid visibility and first cell.
    struct Case {
        int group;
        QStringList columns, rows;
        bool compass;
        const char* firstMin;   // Min (Offset) of the first channel shown
    };
    const QStringList mmst = {"Min", "Max", "Scale", "T_Corr"};
    const Case cases[] = {
        {0, {"X-Axis", "Y-Axis", "Z-Axis"}, mmst, false, "-100"},
        {AttMagSensors, {"X-Axis", "Y-Axis", "Z-Axis"}, mmst, true, "-400"},
        {AttRateSensors, {"X-Axis", "Y-Axis", "Z-Axis"}, {"Offset", "", "Scale", "T_Corr"}, false, "-700"},
        {AttPressureSensor, {"Pressure", "", ""}, mmst, false, "-1000"},
        {AttTemSensor, {"T_Ext", "T_Int", ""}, mmst, false, "-1100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        d.cb_Sensor->setCurrentIndex(c.group);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(attHeading(grid, col), c.columns[col]) << col;
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(attRowHeading(grid, row), c.rows[row]) << row;
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(attCell(grid, row, col).isEmpty(), c.columns[col].isEmpty()) << row << "," << col;
        }
        EXPECT_EQ(attCell(grid, 0, 0), c.firstMin);
        // The compass grid shows only with the magnetic group.
        EXPECT_EQ(d.gr_CompassCal->isVisible(), c.compass);
    }
    // Pressure: one data column (channel 9) and two empty ones.
    d.cb_Sensor->setCurrentIndex(AttPressureSensor);
    // Max, Scale and T_Corr of the single pressure column.
    EXPECT_EQ(attCell(grid, 1, 0), "1000");
    EXPECT_EQ(attCell(grid, 2, 0), "0.0100000");
    EXPECT_EQ(attCell(grid, 3, 0), "10");
    d.cb_Sensor->setCurrentIndex(AttMagSensors);
    EXPECT_EQ(attCell(d.gr_CompassCal, 0, 0), "-500");
    EXPECT_EQ(attCell(d.gr_CompassCal, 0, 3), "400");
}

// Reads the opening values, edits both grids and several controls, then compares the whole stored
// block with the edited golden file.
TEST(AttitudeCfg, MiniSensorEditsMatchTheGoldenBlock)
{
    AttServiceModeScope service(true);
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    CfgTest::TDialogHead head(cfg);
    TfrmAttSensCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.windowTitle(), "Mini Attitude Sensor Setup");
    EXPECT_TRUE(attControl<QCheckBox>(d, "ck_V4Mode")->isChecked());
    EXPECT_TRUE(attControl<QCheckBox>(d, "ck_AutoRun")->isChecked());
    EXPECT_EQ(attControl<QComboBox>(d, "cb_OpFormat")->currentText(), "Nmea");
    EXPECT_EQ(attControl<QSpinBox>(d, "se_SerialNumber")->value(), 123456);
    EXPECT_EQ(attControl<QSpinBox>(d, "se_IntervalTime")->value(), 100);

    attControl<QComboBox>(d, "cb_Sensor")->setCurrentIndex(AttMagSensors);
    d.gr_Cal->item(2, 1)->setText("1.2345678");
    d.gr_Cal->item(0, 2)->setText("-7");
    attControl<QTableWidget>(d, "gr_CompassCal")->item(0, 3)->setText("450");
    attControl<QComboBox>(d, "cb_OpFormat")->setCurrentText("CalcCSV");
    attControl<QCheckBox>(d, "ck_Inverted")->setChecked(true);
    attControl<QSpinBox>(d, "se_IntervalTime")->setValue(200);
    d.btnOK->click();
    ASSERT_EQ(d.ModalResult(), mrOk);
    CfgTest::ExpectGolden(d.Cfg, "attitude_sens_edited.bin");
}

// No service mode scope here: only the rate, the two check boxes and OK are exercised.
TEST(AttitudeCfg, AttitudeHeadEditsMatchTheGoldenBlock)
{
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_block.bin");
    CfgTest::TDialogHead head(cfg);
    TfrmAttitudeCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.windowTitle(), "Attitude Setup");
    EXPECT_EQ(attControl<QSpinBox>(d, "seUpdateRate")->value(), 100);
    EXPECT_TRUE(attControl<QCheckBox>(d, "chkPassThrough")->isChecked());
    EXPECT_FALSE(attControl<QCheckBox>(d, "chkAllowBroadcast")->isChecked());
    EXPECT_EQ(d.chkPassThrough->text(), "Pass Through");
    EXPECT_EQ(d.chkAllowBroadcast->text(), "Allow Broadcast");
    d.seUpdateRate->setValue(250);
    d.chkPassThrough->setChecked(false);
    d.chkAllowBroadcast->setChecked(true);
    d.btnOK->click();
    ASSERT_EQ(d.ModalResult(), mrOk);
    CfgTest::ExpectGolden(d.Cfg, "attitude_edited.bin");
}

// The grid shows seven decimals; a scale the operator did not touch keeps every bit, and an
// output format the list lacks stays as stored.
TEST(AttitudeCfg, UntouchedOkKeepsEveryByte)
{
    AttServiceModeScope service(true);
    TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    cfg.Bytes[51] = 9;
    // A fresh head and dialog per group, so only the group shown differs between runs, and OK must
    // still return every byte, including those of groups never shown.
    for (int group = 0; group < 5; ++group) {
        SCOPED_TRACE(group);
        CfgTest::TDialogHead head(cfg);
        TfrmAttSensCfgSetup d(&head.Head);
        CfgTest::Open(d, head, cfg);
        EXPECT_EQ(d.cb_OpFormat->currentIndex(), -1);
        d.cb_Sensor->setCurrentIndex(group);
        d.btnOK->click();
        ASSERT_EQ(d.ModalResult(), mrOk);
        EXPECT_EQ(d.Cfg.Bytes, cfg.Bytes);
    }
}

// Each pass builds its own scope before its dialog, so the dialog opens under that pass's service
// mode; the output format stays editable either way.
TEST(AttitudeCfg, CalibrationAndSerialNumberAreEditableOnlyInServiceMode)
{
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    CfgTest::TDialogHead head(cfg);
    for (bool on : {false, true}) {
        AttServiceModeScope service(on);
        TfrmAttSensCfgSetup d(&head.Head);
        CfgTest::Open(d, head, cfg);
        EXPECT_EQ(d.gr_Cal->isEnabled(), on);
        EXPECT_EQ(d.se_SerialNumber->isEnabled(), on);
        EXPECT_TRUE(d.cb_OpFormat->isEnabled());
    }
}

TEST(AttitudeCfg, RefusedCellsKeepTheDialogOpenTheGroupAndTheBlock)
{
    AttServiceModeScope service(true);
    TScriptedPrompts prompts;
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    CfgTest::TDialogHead head(cfg);
    struct Case {
        const char* grid;
        int row, col;
        const char* text;
        const char* where;
    };
    // Refused here: 32768 in Max, 256 and -1 in T_Corr, nan and 1e39 in a scale, and -40000 in the
    // compass grid.
    const Case cases[] = {
        {"gr_Cal", 0, 0, "x", "gr_Cal, row Min, column X-Axis:"},
        {"gr_Cal", 1, 1, "32768", "gr_Cal, row Max, column Y-Axis:"},
        {"gr_Cal", 2, 2, "nan", "gr_Cal, row Scale, column Z-Axis:"},
        {"gr_Cal", 2, 2, "1e39", "gr_Cal, row Scale, column Z-Axis:"},
        {"gr_Cal", 3, 0, "256", "gr_Cal, row T_Corr, column X-Axis:"},
        {"gr_Cal", 3, 0, "-1", "gr_Cal, row T_Corr, column X-Axis:"},
        {"gr_CompassCal", 0, 1, "-40000", "gr_CompassCal, row Compass, column Ymin:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TfrmAttSensCfgSetup d(&head.Head);
        CfgTest::Open(d, head, cfg);
        d.cb_Sensor->setCurrentIndex(AttMagSensors);
        d.ck_Inverted->setChecked(true);
        prompts.told.clear();
        // The edit alone stores nothing and tells nothing; the only notice comes from OK and
        // starts with the grid name and the row and column headings.
        attControl<QTableWidget>(d, c.grid)->item(c.row, c.col)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.Cfg.Bytes, cfg.Bytes) << "a refused edit is not stored";

        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_EQ(d.Cfg.Bytes, cfg.Bytes);
        ASSERT_EQ(prompts.told.size(), 1);
        EXPECT_TRUE(prompts.told[0].startsWith(QString::fromLatin1(c.where))) << prompts.told[0].toStdString();

        // The switch is refused with a second notice; cb_Sensor stays on the magnetic group and
        // the typed text stays in its cell.
        d.cb_Sensor->setCurrentIndex(AttRateSensors);   // refused too: the typed text stays in view
        EXPECT_EQ(d.cb_Sensor->currentIndex(), AttMagSensors);
        EXPECT_EQ(attCell(attControl<QTableWidget>(d, c.grid), c.row, c.col), QString::fromLatin1(c.text));
        EXPECT_EQ(prompts.told.size(), 2);
        // Cancel closes this dialog before the next case opens a new one on the same head.
        d.btnCancel->click();
    }
}

// Runs a bare Load and Store of the head block through the fixture's round-trip check, with no
// dialog.
TEST(CfgRoundTrip, Attitude)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TAttitudeCfg f;
            f.Load(c);
            f.Store(c);
        },
        5, 0, {{46, 48}, {50, 50}});

    // No file buttons.
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_block.bin");
    CfgTest::TDialogHead head(cfg);
    TfrmAttitudeCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnLoadCfg", &d), nullptr);
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnSaveCfg", &d), nullptr);
}

TEST(CfgRoundTrip, AttSens)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TAttSensCfg f;
            f.Load(c);
            f.Store(c);
        },
        15, 23, {{47, 55}, {58, 59}, {62, 177}});

    // Builds a 250-byte file from the block with the word at 58 set to 300 and the word at 4 set
    // to 7, then loads it through btnLoadCfg.
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("att.UserBBCfg");
    TUserCfg file = CfgTest::ReadBlock("attitude_sens_block.bin");
    LE::put16(file.Bytes.data() + 58, 300);
    LE::put16(file.Bytes.data() + 4, 7);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.Bytes.data()), 250);
    }
    // The file choice returns the path, so the button loads without a file dialog; it is reset
    // right after the click so later tests get the default back.
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    const TUserCfg cfg = CfgTest::ReadBlock("attitude_sens_block.bin");
    CfgTest::TDialogHead head(cfg);
    TfrmAttSensCfgSetup d(&head.Head);
    CfgTest::Open(d, head, cfg);
    attControl<QPushButton>(d, "btnLoadCfg")->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    EXPECT_TRUE(prompts.told.isEmpty());
    // The block reports length 178 although the file held 250 bytes and a 7 at offset 4, and the
    // word at 58 shows in se_IntervalTime.
    EXPECT_EQ(d.Cfg.CfgLength(), 178);
    EXPECT_EQ(d.se_IntervalTime->value(), 300);
}
