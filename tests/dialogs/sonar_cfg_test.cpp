/*
 * Tests TSonarCfg and its dialog TfrmSonarCfgSetup against the fixture block sonar_block.bin. Each
 * test opens the dialog on a block through CfgTest::TOpenDialog and takes the bytes that OK
 * stores. The tests cover where each stored field is shown, a byte-exact untouched OK, the rules
 * for dual synth, gain, half duplex, TxVolts and the el scan code, and values outside the
 * controls' ranges. They also check that an invalid grid cell refuses OK without storing anything,
 * compare an edited block with a golden file, and round-trip the covered byte ranges through both
 * the codec and the dialog.
 */
#include "links/dialogs/sonar_cfg.h"
#include "links/dialogs/sonar_cfg_setup.h"

#include "cfg_dialog_fixture.h"
#include "core/byte_order.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The head type byte that the sonar block carries; it is also the type passed to the round-trip
// checks.
constexpr uint8_t SonarType = 1;

// Reads a signed 16-bit little-endian value at a byte offset of the block.
int16_t sonTestI16(const TUserCfg& c, int at) { return LE::getI16(c.Bytes.data() + at); }

// Returns an empty string for a cell that has no item, so a missing cell compares as "" instead of
// dereferencing null.
QString sonTestCell(const QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text() : QString();
}

// The assertion stops only this helper, so a missing item fails the test without calling setText
// on null.
void sonTestSetCell(QTableWidget* g, int r, int c, const QString& text)
{
    ASSERT_NE(g->item(r, c), nullptr) << g->objectName().toStdString() << " " << r << "," << c;
    g->item(r, c)->setText(text);
}

// A sonar dialog opened on a block, as the head opens it.
using SonarDialog = CfgTest::TOpenDialog<TfrmSonarCfgSetup>;

// Each call reads the fixture file again, so every test and every loop pass starts from a fresh,
// unedited block.
TUserCfg sonTestBlock()
{
    return CfgTest::ReadBlock(QStringLiteral("sonar_block.bin"));
}

} // namespace

TEST(SonarCfg, DialogShowsEveryFieldInItsPlace)
{
    const TUserCfg block = sonTestBlock();
    ASSERT_EQ(block.HeadType(), SonarType);
    SonarDialog s(block);
    TfrmSonarCfgSetup& d = s.dialog;

    EXPECT_EQ(d.windowTitle(), "Sonar Setup");
    // Nine revisions, indexes 0 to 8. The fixture block holds revision 6.
    ASSERT_EQ(d.cbBoardRev->count(), 9);
    EXPECT_EQ(d.cbBoardRev->currentIndex(), 6);
    EXPECT_EQ(d.seV18Node->value(), 42);
    EXPECT_EQ(d.edtElScanCode->text(), "-7");
    // Looked up by object name rather than a member; the fixture block leaves it disabled.
    auto* tcm2 = qobject_cast<QPushButton*>(TBasicUserCfgSetupForm::FindNamedControl("CfgTCM2", &d));
    ASSERT_NE(tcm2, nullptr);
    EXPECT_FALSE(tcm2->isEnabled());

    const std::pair<QCheckBox*, bool> flags[] = {
        {d.chkHasMotor, true},  {d.chkHasAux, false},    {d.chkRollSensor, true}, {d.chkPressure, true},
        {d.chkFireBothChans, false}, {d.chkEmuV18, false}, {d.chkAux1Sec, true},  {d.chkDualAxis, true},
        {d.chkStabilised, false}, {d.chkHalfDuplex, true}, {d.chkDualSynth, true}};
    for (const auto& [box, checked] : flags)
        EXPECT_EQ(box->isChecked(), checked) << box->objectName().toStdString();

    // Columns Roll, Pressure, Temperature; rows Mul, Div, Offs.
    const int mdo[3][3] = {{10, 3, -20}, {100, 7, -3}, {25, 2, -400}};
    for (int s2 = 0; s2 < 3; ++s2)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(sonTestCell(d.grMDO, r, s2), QString::number(mdo[s2][r])) << s2 << "," << r;

    ASSERT_EQ(d.grChan->rowCount(), 18);
    const char* const rows[18] = {"PRF Cal", "SON Cal", "Tx F",   "Rx F",   "Slope",  "POfs A",
                                  "TOfs A",  "Type A",  "Gain A", "HBm A",  "VBm A",  "POfs B",
                                  "TOfs B",  "Type B",  "Gain B", "HBm B",  "VBm B",  "AdLow"};
    for (int r = 0; r < 18; ++r)
        EXPECT_EQ(d.grChan->verticalHeaderItem(r)->text(), rows[r]);
    EXPECT_EQ(d.grChan->horizontalHeaderItem(1)->text(), "Chan 1");
    const char* const chan[2][6] = {{"-12", "-56", "32000", "31000", "120", "12"},
                                    {"34", "78", "40000", "39000", "140", "250"}};
    // The six single rows of each channel. The two transducers follow from rowXdcrA onward, six
    // rows each.
    const int chanRows[6] = {TfrmSonarCfgSetup::rowPrfCal, TfrmSonarCfgSetup::rowSonCal, TfrmSonarCfgSetup::rowTxF,
                             TfrmSonarCfgSetup::rowRxF,    TfrmSonarCfgSetup::rowSlope,  TfrmSonarCfgSetup::rowAdLow};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(sonTestCell(d.grChan, chanRows[i], c), chan[c][i]) << c << "," << i;
    // Transducer (c, t) word w holds 1000c + 100t + w + 1, negative for odd w.
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 2; ++t)
            for (int w = 0; w < 6; ++w) {
                // For example, channel 1, transducer 0, word 1 gives -(1000+0+1+1) = -1002 in row
                // rowXdcrA+1 of column 1.
                const int v = (1000 * c + 100 * t + w + 1) * (w % 2 ? -1 : 1);
                EXPECT_EQ(sonTestCell(d.grChan, TfrmSonarCfgSetup::rowXdcrA + 6 * t + w, c), QString::number(v))
                    << "chan " << c << " transducer " << t << " word " << w;
            }

    const char* const axis[2][5] = {{"6400", "30", "100", "6300", "60"}, {"3200", "20", "50", "3100", "90"}};
    for (int a = 0; a < 2; ++a)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(sonTestCell(d.grAxis, a, col), axis[a][col]) << a << "," << col;
    const char* const para[4] = {"10", "40", "5", "24V"};
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(sonTestCell(d.grParametric, 0, col), para[col]);
    EXPECT_EQ(d.grParametric->horizontalHeaderItem(TfrmSonarCfgSetup::colTxVolts)->text(), "TxVolts");
}

TEST(SonarCfg, UntouchedOkStoresTheBlockAsLoaded)
{
    const TUserCfg block = sonTestBlock();
    SonarDialog s(block);
    EXPECT_EQ(s.ok().Bytes, block.Bytes);
}

TEST(SonarCfg, DualSynthIsStoredOnlyForRevisionsFiveToSeven)
{
    for (int rev = 0; rev < 9; ++rev) {
        SCOPED_TRACE(rev);
        // Only revisions 5, 6 and 7 keep the checked dual synth: byte 176 is 1 only for them. Byte
        // 76 stores the chosen revision index.
        const bool kept = rev >= 5 && rev <= 7;
        EXPECT_EQ(TSonarCfg::BoardHasDualSynth(rev), kept);
        SonarDialog s(sonTestBlock());
        s.dialog.cbBoardRev->setCurrentIndex(rev);
        s.dialog.chkDualSynth->setChecked(true);
        const TUserCfg& stored = s.ok();
        EXPECT_EQ(stored.Bytes[176], kept ? 1 : 0);
        EXPECT_EQ(stored.Bytes[76], rev);
    }
    // On the block's own revision 6, which does allow dual synth, an unchecked box stores 0.
    SonarDialog s(sonTestBlock());
    s.dialog.chkDualSynth->setChecked(false);
    EXPECT_EQ(s.ok().Bytes[176], 0) << "revision 6, unchecked";
}

TEST(SonarCfg, AxisGainIsClampedTo100)
{
    struct Case {
        const char* text;
        uint8_t stored;
    };
    // Tilt gain is stored in byte 185, limited to 0..100: 150 and 99999 store 100, and -5 stores
    // 0.
    for (const Case c : {Case{"150", 100}, Case{"100", 100}, Case{"0", 0}, Case{"-5", 0}, Case{"99999", 100}}) {
        SCOPED_TRACE(c.text);
        SonarDialog s(sonTestBlock());
        sonTestSetCell(s.dialog.grAxis, TSonarCfg::Tilt, TfrmSonarCfgSetup::colGain, c.text);
        const TUserCfg& stored = s.ok();
        // Clamping is not a refusal: the dialog closes on OK.
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(stored.Bytes[185], c.stored);
        EXPECT_EQ(stored.Bytes[184], 60) << "pan untouched";
    }
    // A stored gain above the clamp comes back clamped.
    TUserCfg block = sonTestBlock();
    // An out-of-range pan gain in the loaded block is clamped on load, so OK stores 100.
    block.Bytes[184] = 180;
    SonarDialog s(block);
    EXPECT_EQ(s.ok().Bytes[184], 100);
}

TEST(SonarCfg, EmulateV18ShowsHalfDuplexAndStoresIt)
{
    TUserCfg block = sonTestBlock();
    // Byte 74 is emulate V18 and byte 86 is half duplex. With 74 set, the half-duplex box shows
    // checked even though byte 86 is 0, and OK then writes 1 to byte 86.
    block.Bytes[74] = 1;
    block.Bytes[86] = 0;
    {
        SonarDialog s(block);
        EXPECT_TRUE(s.dialog.chkEmuV18->isChecked());
        EXPECT_TRUE(s.dialog.chkHalfDuplex->isChecked());
        const TUserCfg& stored = s.ok();
        EXPECT_EQ(stored.Bytes[86], 1);
        EXPECT_EQ(stored.Bytes[74], 1);
    }
    {
        // Half duplex goes to byte 86 alone.
        SonarDialog s(block);
        s.dialog.chkHalfDuplex->setChecked(false);
        const TUserCfg& stored = s.ok();
        EXPECT_EQ(stored.Bytes[86], 0);
        EXPECT_EQ(stored.Bytes[74], 1);
    }
    // With emulate cleared and byte 86 still 0, the box shows unchecked.
    block.Bytes[74] = 0;
    SonarDialog s(block);
    EXPECT_FALSE(s.dialog.chkHalfDuplex->isChecked());
}

TEST(SonarCfg, TxVoltsShowsTheStoredIndexAndAnUntouchedOkKeepsIt)
{
    const char* const names[5] = {"48V", "12V", "18V", "24V", "36V"};
    // Byte 183 indexes this list, so 0 shows 48V and 4 shows 36V, and an untouched OK stores the
    // same index.
    for (uint8_t stored = 0; stored < 5; ++stored) {
        SCOPED_TRACE(int(stored));
        TUserCfg block = sonTestBlock();
        block.Bytes[183] = stored;
        SonarDialog s(block);
        EXPECT_EQ(sonTestCell(s.dialog.grParametric, 0, TfrmSonarCfgSetup::colTxVolts), names[stored]);
        EXPECT_EQ(s.ok().Bytes[183], stored);
    }
    {
        SonarDialog s(sonTestBlock());
        sonTestSetCell(s.dialog.grParametric, 0, TfrmSonarCfgSetup::colTxVolts, "36V");
        EXPECT_EQ(s.ok().Bytes[183], 4);
    }
    // Outside the list: nothing shown, and the text is no item, so 0.
    TUserCfg block = sonTestBlock();
    // Index 9 is beyond the list, so the cell is empty, and empty text stores 0. Only exact list
    // text matches: "24 V" with a space also gives 0.
    block.Bytes[183] = 9;
    SonarDialog s(block);
    EXPECT_EQ(sonTestCell(s.dialog.grParametric, 0, TfrmSonarCfgSetup::colTxVolts), "");
    EXPECT_EQ(s.ok().Bytes[183], 0);
    EXPECT_EQ(TSonarCfg::TxVoltsIndex("24 V"), 0);
}

TEST(SonarCfg, ElScanCodeThatIsNoWholeNumberStoresZero)
{
    struct Case {
        const char* text;
        int16_t stored;
    };
    // Surrounding spaces are trimmed. Text that is not a whole number, or that does not fit int16
    // such as 40000, stores 0 at bytes 174-175.
    for (const Case c : {Case{"-300", -300}, Case{" 12 ", 12}, Case{"abc", 0}, Case{"", 0}, Case{"1.5", 0},
                         Case{"40000", 0}}) {
        SCOPED_TRACE(c.text);
        SonarDialog s(sonTestBlock());
        s.dialog.edtElScanCode->setText(c.text);
        EXPECT_EQ(sonTestI16(s.ok(), 174), c.stored);
    }
}

TEST(SonarCfg, StoredValuesOutsideTheControlsRanges)
{
    TUserCfg block = sonTestBlock();
    // A node of -5 is below the spin box range, so it shows 0 and stores 0. Revision 12 matches no
    // combo item, so the index is -1; byte 76 keeps 12 and byte 176 is cleared.
    LE::put16(block.Bytes.data() + 78, uint16_t(-5));   // V18 node below the spin box
    block.Bytes[76] = 12;                               // no such revision
    block.Bytes[176] = 1;
    SonarDialog s(block);
    EXPECT_EQ(s.dialog.seV18Node->value(), 0);
    EXPECT_EQ(s.dialog.cbBoardRev->currentIndex(), -1);
    const TUserCfg& stored = s.ok();
    EXPECT_EQ(sonTestI16(stored, 78), 0) << "shown at the nearest bound";
    EXPECT_EQ(stored.Bytes[76], 12) << "an unknown revision is kept";
    EXPECT_EQ(stored.Bytes[176], 0) << "and has no second synthesiser";
}

TEST(SonarCfg, GridCellsOutsideTheirFieldAreRefusedAndTheDialogStaysOpen)
{
    struct Case {
        const char* grid;
        int row, col;
        const char* text;
    };
    // Each text is just outside its field or is not a whole number: 65536 and -1 for the unsigned
    // 16-bit frequencies, -32769 and 32768 for signed words, 256 and 300 for byte fields, and
    // 12.5, an empty string or letters elsewhere.
    const Case cases[] = {
        {"grChan", TfrmSonarCfgSetup::rowTxF, 1, "65536"},
        {"grChan", TfrmSonarCfgSetup::rowRxF, 0, "-1"},
        {"grChan", TfrmSonarCfgSetup::rowPrfCal, 0, "-32769"},
        {"grChan", TfrmSonarCfgSetup::rowXdcrB + 5, 1, "32768"},
        {"grChan", TfrmSonarCfgSetup::rowAdLow, 1, "256"},
        {"grChan", TfrmSonarCfgSetup::rowSlope, 0, "12.5"},
        {"grMDO", 2, 2, "abc"},
        {"grMDO", 0, 0, ""},
        {"grAxis", 1, TfrmSonarCfgSetup::colSpR, "70000"},
        {"grAxis", 0, TfrmSonarCfgSetup::colGain, "x"},
        {"grParametric", 0, TfrmSonarCfgSetup::colCFOpCycles, "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " " + c.text);
        // Collects the messages the dialog tells the user, so the refusal can be checked without a
        // prompt blocking the test.
        TestSupport::TScriptedPrompts prompts;
        const TUserCfg block = sonTestBlock();
        SonarDialog s(block);
        auto* grid = s.dialog.findChild<QTableWidget*>(c.grid);
        ASSERT_NE(grid, nullptr);
        sonTestSetCell(grid, c.row, c.col, c.text);
        // A valid edit made next to the bad cell; the unchanged Cfg shows that a refusal stores no
        // field at all.
        s.dialog.chkHasAux->setChecked(true);   // an edit that must not reach Cfg either
        s.dialog.btnOK->click();
        EXPECT_TRUE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.Cfg.Bytes, block.Bytes);
        // Exactly one message, naming the grid's object name and both header texts of the bad
        // cell.
        ASSERT_EQ(prompts.told.size(), 1);
        const QString told = prompts.told[0];
        EXPECT_TRUE(told.contains(c.grid)) << told.toStdString();
        EXPECT_TRUE(told.contains(grid->verticalHeaderItem(c.row)->text())) << told.toStdString();
        EXPECT_TRUE(told.contains(grid->horizontalHeaderItem(c.col)->text())) << told.toStdString();

        // Mended, the same OK stores.
        sonTestSetCell(grid, c.row, c.col, "1");
        s.dialog.btnOK->click();
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.Cfg.Bytes[48], 1);
    }
}

TEST(SonarCfg, EditedBlockMatchesTheGoldenFile)
{
    SonarDialog s(sonTestBlock());
    TfrmSonarCfgSetup& d = s.dialog;
    d.chkHasAux->setChecked(true);                              // 48 = 1
    d.chkRollSensor->setChecked(false);                         // 50 = 0
    sonTestSetCell(d.grMDO, TSonarCfg::Offs, TSonarCfg::Temperature, "-401");   // 70-71
    sonTestSetCell(d.grMDO, TSonarCfg::Mul, TSonarCfg::Roll, "11");             // 52-53
    d.cbBoardRev->setCurrentIndex(3);                           // 76 = 3, so 176 = 0
    d.seV18Node->setValue(99);                                  // 78-79
    d.chkEmuV18->setChecked(true);                              // 74 = 1
    sonTestSetCell(d.grChan, TfrmSonarCfgSetup::rowTxF, 1, "65535");             // 90-91
    sonTestSetCell(d.grChan, TfrmSonarCfgSetup::rowSonCal, 0, "-1");             // 104-105
    sonTestSetCell(d.grChan, TfrmSonarCfgSetup::rowXdcrB + 5, 1, "-32768");      // VBm B, chan 1: 170-171
    sonTestSetCell(d.grChan, TfrmSonarCfgSetup::rowXdcrA, 0, "7");               // POfs A, chan 0: 126-127
    sonTestSetCell(d.grChan, TfrmSonarCfgSetup::rowAdLow, 1, "0");               // 179
    sonTestSetCell(d.grAxis, TSonarCfg::Pan, TfrmSonarCfgSetup::colLL, "200");   // 114-115
    sonTestSetCell(d.grAxis, TSonarCfg::Tilt, TfrmSonarCfgSetup::colGain, "150");   // 185 = 100
    sonTestSetCell(d.grParametric, 0, TfrmSonarCfgSetup::colCFEnd, "255");       // 181
    sonTestSetCell(d.grParametric, 0, TfrmSonarCfgSetup::colTxVolts, "36V");     // 183 = 4
    d.edtElScanCode->setText("-300");                           // 174-175
    // The edits above touch single bytes, 16-bit words, a clamp and a combo index, with the byte
    // offsets given beside them. The whole stored block must equal the golden file.
    CfgTest::ExpectGolden(s.ok(), QStringLiteral("sonar_golden.bin"));
}

TEST(CfgRoundTrip, Sonar)
{
    // Ranges of byte offsets, first to last, that the sonar codec reads and writes; bytes 47, 49,
    // 51 and 81 are among those left out.
    const std::vector<std::pair<int, int>> covered = {
        {46, 46}, {48, 48}, {50, 50}, {52, 57}, {58, 58}, {60, 71}, {72, 72},  {74, 74},
        {76, 76}, {78, 80}, {82, 82}, {84, 84}, {86, 86}, {88, 107}, {110, 176}, {178, 185}};
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TSonarCfg son;
            son.Load(c);
            son.Store(c);
        },
        SonarType, 0, covered);
    // The dialog as well: what it shows, it stores.
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            // Opens the dialog on the block and replaces the block with what an untouched OK
            // stores.
            SonarDialog s(c);
            c = s.ok();
        },
        SonarType, 0, covered, 6);
}
