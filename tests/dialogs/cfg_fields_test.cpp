/*
 * Tests for the helpers shared by the configuration dialogs. It covers rounding and text
 * formatting in CfgFields and the cell and edit checks in TCfgInputCheck, which keep the first
 * refusal and name where it happened. It also covers TChannelRecord's load and store in its DDS
 * and PSBP transmitter layouts, the PSBP receive band, RxFilter on a head built from a block, and
 * the calibration grid and status. A minimal dialog derived from TBasicUserCfgSetupForm shows that
 * a refused cell stops both OK and Save.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/calibration_view.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/channel_record.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using TestSupport::TScriptedPrompts;

TEST(CfgFields, RoundsTiesToEvenAndFormatsAsTheDialogsShow)
{
    // Ties go to the even neighbour: 0.5 → 0, 1.5 → 2, 2.5 → 2, -1.5 → -2, and 1e6 + 0.5 →
    // 1000000. Values just under a half, such as 2.4999, go down to 2.
    const std::pair<double, int64_t> rounds[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {1e6 + 0.5, 1000000}};
    for (auto [v, r] : rounds)
        EXPECT_EQ(CfgFields::Round(v), r) << v;

    // Microseconds show two decimals with thousands separators, so 1234567.891 → "1,234,567.89
    // us". Hertz show as a plain whole number.
    EXPECT_EQ(CfgFields::FormatMicros(1797.75), "1,797.75 us");
    EXPECT_EQ(CfgFields::FormatMicros(0.5), "0.50 us");
    EXPECT_EQ(CfgFields::FormatMicros(1234567.891), "1,234,567.89 us");
    EXPECT_EQ(CfgFields::FormatHz(235294), "235294 Hz");
    // Hex2 writes upper-case hex padded to two characters with a space. A wider value keeps all
    // its digits: 0x112 → "112".
    EXPECT_EQ(CfgFields::Hex2(5), " 5");
    EXPECT_EQ(CfgFields::Hex2(0x1f), "1F");
    EXPECT_EQ(CfgFields::Hex2(0x112), "112");
}

TEST(CfgFields, InputCheckRefusesWhatAFieldCannotHoldAndNamesTheCell)
{
    // The grid's object name and header labels are set so the error text can be checked as
    // "grAxis, row Pan, column Spd:".
    QTableWidget grid(1, 1);
    grid.setObjectName("grAxis");
    grid.setVerticalHeaderLabels({"Pan"});
    grid.setHorizontalHeaderLabels({"Spd"});
    struct Case {
        const char* text;
        int64_t lo, hi;
        bool whole;   // else a float cell
        bool ok;
    };
    // Whole cells accept surrounding spaces and are refused when outside [lo, hi], fractional,
    // non-numeric or empty. Float cells accept exponent form but refuse nan, inf and a comma as
    // the decimal mark. lo and hi play no part for float cells.
    const Case cases[] = {
        {"12", 0, 65535, true, true},      {" 65535 ", 0, 65535, true, true}, {"65536", 0, 65535, true, false},
        {"-1", 0, 255, true, false},       {"-32768", -32768, 32767, true, true}, {"1.5", 0, 255, true, false},
        {"abc", 0, 255, true, false},      {"", 0, 255, true, false},          {"1e3", 0, 0, false, true},
        {"-0.828125", 0, 0, false, true},  {"nan", 0, 0, false, false},        {"inf", 0, 0, false, false},
        {"1,5", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        grid.setItem(0, 0, new QTableWidgetItem(c.text));
        // A new check for each case, so Ok() and Error() reflect this cell alone.
        TCfgInputCheck check;
        const bool got = c.whole ? check.Cell(&grid, 0, 0, c.lo, c.hi).has_value() : check.FloatCell(&grid, 0, 0).has_value();
        EXPECT_EQ(got, c.ok) << c.text;
        EXPECT_EQ(check.Ok(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_TRUE(check.Error().startsWith("grAxis, row Pan, column Spd:")) << check.Error().toStdString();
        }
    }

    // The first refusal is the one reported.
    QLineEdit edit;
    edit.setObjectName("edtScale");
    edit.setText("x");
    // One check across two refusals. The error still starts with the grid's name, not edtScale, so
    // the later failure does not overwrite the first.
    TCfgInputCheck check;
    grid.setItem(0, 0, new QTableWidgetItem("300"));
    EXPECT_FALSE(check.Cell(&grid, 0, 0, 0, 255));
    EXPECT_FALSE(check.Float(&edit));
    EXPECT_TRUE(check.Error().startsWith("grAxis")) << check.Error().toStdString();
}

TEST(ChannelRecord, LoadsAndStoresBothTransmitterLayoutsWithinItsLength)
{
    // Four bytes past the record, all filled with 7i + 3, so a store that writes beyond the record
    // would show up in the whole-array comparisons.
    uint8_t bytes[TChannelRecord::Size + 4];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    uint8_t copy[sizeof bytes];
    std::copy(std::begin(bytes), std::end(bytes), copy);

    // Offsets within the record: RxFiltLen is 32-bit at 8, RxDetectOffset is signed 16-bit at 27,
    // TxFEnd is 32-bit at 33 and TxVoltage is at 42. PsbpLFLen at 36 falls inside TxFEnd's four
    // bytes, because the two layouts share bytes 33..36.
    const TChannelRecord r = TChannelRecord::Load(bytes);
    EXPECT_EQ(r.RxFiltLen, LE::get32(bytes + 8));
    EXPECT_EQ(r.RxDetectOffset, LE::getI16(bytes + 27));
    EXPECT_EQ(r.TxFEnd, LE::get32(bytes + 33));
    EXPECT_EQ(r.PsbpLFLen, bytes[36]);
    EXPECT_EQ(r.TxVoltage, bytes[42]);
    // Storing what was loaded reproduces every byte in both layouts, since both views were read
    // from the same bytes.
    r.Store(copy, false);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), copy)) << "DDS store of what was loaded";
    r.Store(copy, true);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), copy)) << "PSBP store of what was loaded";

    TChannelRecord p = r;
    p.PsbpLFStart = 4;
    p.PsbpLFEnd = 8;
    p.PsbpLFInc = 2;
    p.PsbpLFLen = 10;
    p.TxFEnd = 0xFFFFFFFF;
    p.Store(copy, true);
    // The PSBP layout puts LFStart, LFEnd, LFInc and LFLen in bytes 33..36, so 4, 8, 2, 10 read
    // little-endian as 0x0A020804. The DDS store then writes TxFEnd over those same bytes.
    EXPECT_EQ(LE::get32(copy + 33), 0x0A020804u);
    p.Store(copy, false);
    EXPECT_EQ(LE::get32(copy + 33), 0xFFFFFFFFu);

    // The short forms (the first 29 or 42 bytes) leave what follows alone.
    std::fill(std::begin(copy), std::end(copy), 0xEE);
    // With a length of 29, only the first 29 bytes are read and written, and the 0xEE filler after
    // them stays.
    TChannelRecord::Load(bytes, 29).Store(copy, false, 29);
    EXPECT_TRUE(std::equal(bytes, bytes + 29, copy));
    EXPECT_TRUE(std::all_of(copy + 29, std::end(copy), [](uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(TChannelRecord::Load(bytes, 42).TxVoltage, 0);
}

TEST(ChannelRecord, PsbpReceiveBandAndFilterLength)
{
    // The receive band is the HF divided by each end divisor and halved: 200000 / 4 / 2 = 25000
    // and 200000 / 8 / 2 = 12500. The length is 18 × 2 × 10 / 200000 s = 1800 us.
    const TPsbpReceive r = PsbpReceive(200000, 4, 8, 2, 10);
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.RxFStart, 25000u);
    EXPECT_EQ(r.RxFEnd, 12500u);
    EXPECT_EQ(r.RxFiltLen, 1800u);   // divisors 4 + 6 + 8, twice 10 periods of 200 kHz
    // With step and length both taken as 1, the divisors are 4, 5, 6 (sum 15), so 15 × 2 × 1 /
    // 200000 s = 150 us.
    const TPsbpReceive zeroStep = PsbpReceive(200000, 4, 6, 0, 0);   // taken as 1 and 1
    EXPECT_EQ(zeroStep.RxFiltLen, 150u);
    // A zero divisor at either end, or a zero HF, gives an invalid result.
    for (auto [sd, ed] : {std::pair{0, 8}, std::pair{4, 0}})
        EXPECT_FALSE(PsbpReceive(200000, uint8_t(sd), uint8_t(ed), 2, 10).Valid) << sd << " " << ed;
    EXPECT_FALSE(PsbpReceive(0, 4, 8, 2, 10).Valid);
}

TEST(ChannelRecord, ReceiveFilterAsTheHeadBuildsItAndInvalidWithoutBlocks)
{
    TUserCfg cfg;
    cfg.Bytes[TUserCfg::HeadTypeAt] = 15;
    cfg.Bytes[TUserCfg::GenericSubtypeAt] = 6;   // 40 MHz sample clock, 100 MHz filter clock
    CfgTest::TDialogHead head(cfg);

    // One MAC block and 1800 us at 40 MHz / 170 = 235294 Hz. The MAC time is 423 samples, that is
    // 423 × 170 / 40 MHz = 1797.75 us, just under the 1800 us asked for.
    const TRxFilterResult f = RxFilter(head.Head, 1, 1800);
    EXPECT_TRUE(f.Valid);
    EXPECT_EQ(f.Divider, 170);
    EXPECT_EQ(f.Rate, 235294u);
    EXPECT_EQ(f.Taps, 423u);
    EXPECT_EQ(f.RateText, "235294 Hz");
    EXPECT_EQ(f.TapsText, "423");
    EXPECT_EQ(f.MacTimeText, "1,797.75 us");

    // With no MAC blocks the result is invalid: the rate is 0, the rate text is "Invalid" and
    // there is no MAC time text.
    const TRxFilterResult none = RxFilter(head.Head, 0, 1800);
    EXPECT_FALSE(none.Valid);
    EXPECT_EQ(none.Rate, 0u);
    EXPECT_EQ(none.RateText, "Invalid");
    EXPECT_TRUE(none.MacTimeText.isEmpty());
}

TEST(CalibrationView, OneRowPerAdcChannelAndTheStatus)
{
    // Byte 0 is the calibrated flag and byte 1 the channel count. 16-bit values start at byte 2
    // and at byte 34, two bytes per channel, so channel 2 sits at offset +4 in each.
    TFpgaCalibrationData cal;
    cal.Bytes[0] = 1;
    cal.Bytes[1] = 3;
    LE::put16(cal.Bytes.data() + 2 + 2 * 2, uint16_t(-12));
    LE::put16(cal.Bytes.data() + 34 + 2 * 2, 97);
    QTableWidget grid;
    CalibrationView::FillGrid(&grid, cal);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "Adc Channel");
    EXPECT_EQ(grid.item(2, 0)->text(), "2");
    EXPECT_EQ(grid.item(2, 1)->text(), "-12");
    EXPECT_EQ(grid.item(2, 2)->text(), "97");
    EXPECT_EQ(CalibrationView::Status(cal), "Calibrated");
    // A cleared flag together with a count larger than the record can hold reads as not
    // calibrated. The grid is then capped at MaxChannels rows.
    cal.Bytes[0] = 0;
    cal.Bytes[1] = 200;   // more than the record holds
    EXPECT_EQ(CalibrationView::Status(cal), "NOT Calibrated !!");
    CalibrationView::FillGrid(&grid, cal);
    EXPECT_EQ(grid.rowCount(), CalibrationView::MaxChannels);
}

namespace {

// A dialog with one grid cell that holds a uint16 at byte 100.
class TGridCfgDialog : public TBasicUserCfgSetupForm
{
public:
    // The grid has no header labels, so refusals name it as "row 0, column 0".
    TGridCfgDialog()
    {
        grid = new QTableWidget(1, 1, ClientArea());
        grid->setObjectName("grTest");
        (new QVBoxLayout(ClientArea()))->addWidget(grid);
    }
    // Calls the base load first, then shows the uint16 from bytes 100..101.
    void CfgToControls() override
    {
        TBasicUserCfgSetupForm::CfgToControls();
        grid->setItem(0, 0, new QTableWidgetItem(QString::number(LE::get16(Cfg.Bytes.data() + 100))));
    }
    // Returns the first refusal's text, empty when the cell fits. The test below shows that a
    // non-empty text keeps the dialog open and reaches the operator as a prompt.
    QString ControlsError() override
    {
        TCfgInputCheck check;
        check.Cell(grid, 0, 0, 0, 65535);
        return check.Error();
    }
    // Writes only when the cell parses and is in range, so a refused cell leaves bytes 100..101 as
    // they were.
    void ControlsToCfg() override
    {
        TCfgInputCheck check;
        if (auto v = check.Cell(grid, 0, 0, 0, 65535))
            LE::put16(Cfg.Bytes.data() + 100, uint16_t(*v));
    }
    QTableWidget* grid;
};

} // namespace

TEST(CfgDialogInput, ACellThatCannotBeStoredKeepsTheDialogOpenAndSavesNothing)
{
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("x.UserBBCfg");
    // The file choice returns a fixed path, so Save writes there without asking.
    TBasicUserCfgSetupForm::SetCfgFileChoice([file](QWidget*, bool) { return file; });
    TUserCfg cfg;
    LE::put16(cfg.Bytes.data() + 100, 500);
    TGridCfgDialog d;
    d.setWindowTitle("Test Setup");
    d.Cfg = cfg;
    d.show();
    // 70000 does not fit a uint16.
    d.grid->item(0, 0)->setText("70000");

    // OK is refused: the dialog stays visible with no modal result, and one message names the cell
    // under the window title as caption.
    d.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.ModalResult(), mrNone);
    ASSERT_EQ(prompts.told.size(), 1);
    EXPECT_TRUE(prompts.told[0].startsWith("grTest, row 0, column 0:")) << prompts.told[0].toStdString();
    EXPECT_EQ(prompts.captions[0], "Test Setup");
    // Save is refused the same way: no file is created and Cfg keeps its original bytes.
    EXPECT_FALSE(d.SaveCfgFile());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(d.Cfg.Bytes, cfg.Bytes);

    // 65535, the largest uint16, is accepted and stored.
    d.grid->item(0, 0)->setText("65535");
    d.btnOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.ModalResult(), mrOk);
    EXPECT_EQ(LE::get16(d.Cfg.Bytes.data() + 100), 65535);
    // Clears the file choice so later tests get the default.
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
}
