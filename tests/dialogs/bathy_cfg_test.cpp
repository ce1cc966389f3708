/*
 * Checks the V4 and V3 bathy setup dialogs and the TBathyV4Cfg and TBathyV3Cfg stores behind them.
 * Store runs on twenty random blocks per version to show it writes its fixed words and the two Ct
 * differences whatever was there; the whole-number helpers are checked at their edges. Dialog
 * edits are compared with golden blocks, an untouched OK must reproduce a bare Load and Store bit
 * for bit, and bad text is refused before anything is stored. Printing is checked by sending each
 * dialog to a PDF printer and rasterizing page 1 with pdftoppm, and the round-trip tests also
 * confirm neither dialog has file buttons.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "links/dialogs/bathy_cfg.h"
#include "links/dialogs/bathy_cfg_setup.h"
#include "links/dialogs/cfg_print.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using TestSupport::TScriptedPrompts;

namespace {

// A missing control, or one that is no line edit, is a non-fatal failure naming it, and null is
// returned.
QLineEdit* bathyEditOf(QWidget& Dialog, const char* Name)
{
    auto* e = qobject_cast<QLineEdit*>(TBasicUserCfgSetupForm::FindNamedControl(QString::fromLatin1(Name), &Dialog));
    EXPECT_NE(e, nullptr) << Name;
    return e;
}

// Copies Count bytes from offset At; the range must lie inside the block.
std::vector<uint8_t> bathyBytes(const TUserCfg& C, int At, int Count)
{
    return {C.Bytes.begin() + At, C.Bytes.begin() + At + Count};
}

// NaN never compares equal, so a NaN expectation is met by any stored NaN, as when a difference is
// computed from NaN values.
void bathyExpectSame(double Stored, double Expected)
{
    if (std::isnan(Expected))
        EXPECT_TRUE(std::isnan(Stored));
    else
        EXPECT_EQ(Stored, Expected);
}

// The words every store writes.
void expectV4FixedWords(const TUserCfg& C)
{
    const uint8_t* b = C.Bytes.data();
    EXPECT_EQ(bathyBytes(C, 106, 4), (std::vector<uint8_t>{0x80, 0x96, 0x98, 0x00}));
    EXPECT_EQ(bathyBytes(C, 174, 4), (std::vector<uint8_t>{0x00, 0x00, 0x54, 0x3F}));
    for (int i : {170, 171, 172, 173, 191, 200, 201, 202, 203, 223, 225})
        EXPECT_EQ(b[i], 0) << i;
    for (int i = 178; i < 190; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // For V4 the TL, TH, CL and CH doubles sit at 114, 122, 130 and 138, and the stored
    // differences at 154 and 162 must equal TH - TL and CH - CL.
    const double tl = LE::getF64(b + 114), th = LE::getF64(b + 122), cl = LE::getF64(b + 130), ch = LE::getF64(b + 138);
    bathyExpectSame(LE::getF64(b + 154), th - tl);
    bathyExpectSame(LE::getF64(b + 162), ch - cl);
}

void expectV3FixedWords(const TUserCfg& C)
{
    const uint8_t* b = C.Bytes.data();
    EXPECT_EQ(bathyBytes(C, 162, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0xD0, 0x12, 0x63, 0x41}));   // 14.192093f
    EXPECT_EQ(bathyBytes(C, 230, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x00, 0x54, 0x3F}));   // 0.828125f
    for (int i = 238; i < 250; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // V3 keeps the same four doubles at 174 to 198 and the differences at 214 and 222.
    const double tl = LE::getF64(b + 174), th = LE::getF64(b + 182), cl = LE::getF64(b + 190), ch = LE::getF64(b + 198);
    bathyExpectSame(LE::getF64(b + 214), th - tl);
    bathyExpectSame(LE::getF64(b + 222), ch - cl);
}

// Page 1 of a PDF as a picture; null when pdftoppm is missing.
QImage bathyPdfPage(const QString& Pdf, const QString& Dir)
{
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty())
        return {};
    const QString stem = QDir(Dir).filePath("page");
    QProcess p;
    // Renders only page 1 at 50 dpi; -singlefile names the output stem plus .png with no page
    // number, which is the file loaded below.
    p.start(tool, {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", Pdf, stem});
    // Allows the conversion 60 seconds and shows its stderr if it fails.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QImage img(stem + ".png");
    EXPECT_FALSE(img.isNull());
    return img;
}

int bathyInkedPixels(const QImage& Img)
{
    int n = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (Img.pixelColor(x, y) != Qt::white)
                ++n;
    return n;
}

} // namespace

TEST(BathyCfg, V4StoreWritesTheFixedWordsAndTheDifferencesWhateverWasThere)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        TUserCfg c = CfgTest::RandomBlock(seed, 4, 0);
        const TUserCfg before = c;
        TBathyV4Cfg f;
        f.Load(c);
        f.Ct[BathyCfg::ctTL] = -2.5;
        f.Ct[BathyCfg::ctTH] = 35.25;
        f.Ct[BathyCfg::ctCL] = 1.0;
        f.Ct[BathyCfg::ctCH] = 70.5;
        f.Store(c);
        expectV4FixedWords(c);
        EXPECT_EQ(LE::getF64(c.Bytes.data() + 154), 37.75);
        EXPECT_EQ(LE::getF64(c.Bytes.data() + 162), 69.5);
        for (int i : {204, 205, 227, 229, 249})   // gaps and the tail stay
            EXPECT_EQ(c.Bytes[size_t(i)], before.Bytes[size_t(i)]) << i;
    }
}

TEST(BathyCfg, V3StoreWritesTheFixedWordsAndTheDifferencesWhateverWasThere)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Same check for V3: TL -1.5 and TH 35.0 give 36.5 at 214, CL 0.25 and CH 70.0 give 69.75
        // at 222.
        TUserCfg c = CfgTest::RandomBlock(seed, 2, 0);
        TBathyV3Cfg f;
        f.Load(c);
        f.Ct[BathyCfg::ctTL] = -1.5;
        f.Ct[BathyCfg::ctTH] = 35.0;
        f.Ct[BathyCfg::ctCL] = 0.25;
        f.Ct[BathyCfg::ctCH] = 70.0;
        f.Store(c);
        expectV3FixedWords(c);
        EXPECT_EQ(LE::getF64(c.Bytes.data() + 214), 36.5);
        EXPECT_EQ(LE::getF64(c.Bytes.data() + 222), 69.75);
        // The float at 166 is the upper four bytes of the fixed 8-byte word at 162 checked above.
        EXPECT_EQ(LE::getF32(c.Bytes.data() + 166), 14.192093f);
    }
}

// Both whole-number helpers round half to even and refuse NaN, infinity and any value that leaves
// the type after rounding: 1234.5 gives 1234 and 1235.5 gives 1236, -0.4 rounds to 0 and is kept
// while -1 is refused, and 4294967295.4 is kept while 4294967295.6 rounds past the maximum.
// FitsFloat32 accepts -FLT_MAX and refuses 1e39.
TEST(BathyCfg, WholeNumbersRoundToEvenAndNeverWrap)
{
    EXPECT_EQ(BathyCfg::WholeU32(1234.5), 1234u);
    EXPECT_EQ(BathyCfg::WholeU32(1235.5), 1236u);
    EXPECT_EQ(BathyCfg::WholeU32(4294967295.4), 4294967295u);
    EXPECT_EQ(BathyCfg::WholeU32(-0.4), 0u);
    EXPECT_FALSE(BathyCfg::WholeU32(4294967295.6));
    EXPECT_FALSE(BathyCfg::WholeU32(-1));
    EXPECT_FALSE(BathyCfg::WholeU32(NAN));
    EXPECT_EQ(BathyCfg::WholeI32(-12.5), -12);
    EXPECT_EQ(BathyCfg::WholeI32(-2147483648.0), INT32_MIN);
    EXPECT_FALSE(BathyCfg::WholeI32(2147483647.6));
    EXPECT_FALSE(BathyCfg::WholeI32(INFINITY));
    EXPECT_TRUE(BathyCfg::FitsFloat32(-FLT_MAX));
    EXPECT_FALSE(BathyCfg::FitsFloat32(1e39));
}

TEST(BathyCfg, V4DialogEditsAreStoredAsTheGoldenBlock)
{
    const TUserCfg in = CfgTest::ReadBlock("bathy_v4.bin");
    CfgTest::TDialogHead head(in);
    TfrmBathyV4CfgSetup d;
    CfgTest::Open(d, head, in);
    // The shown texts are checked first, so a change in how stored values print fails before any
    // edit.
    EXPECT_EQ(d.windowTitle(), "V4 Bathy Setup");
    EXPECT_EQ(bathyEditOf(d, "ceDqU0")->text(), "5.766");
    EXPECT_EQ(bathyEditOf(d, "ceCtK")->text(), "1.0012");
    EXPECT_EQ(bathyEditOf(d, "ceDensity")->text(), "1.025");
    EXPECT_EQ(bathyEditOf(d, "ceAltOffset")->text(), "-50");
    EXPECT_EQ(d.cbOutputFormat->itemText(0), "ASCII  V4Decimal");

    bathyEditOf(d, "seDqSerNo")->setText("7654321");
    bathyEditOf(d, "ceDqU0")->setText("5.875");
    bathyEditOf(d, "ceDqT5")->setText("-1.5e-6");
    bathyEditOf(d, "ceCtTh")->setText("30.5");
    bathyEditOf(d, "ceCtCh")->setText("65.25");
    bathyEditOf(d, "ceAltOffset")->setText("-12.5");   // to even: -12
    bathyEditOf(d, "ceDQTempN")->setText("1234.5");    // to even: 1234
    bathyEditOf(d, "ceDensity")->setText("1.03");
    d.cbComputeVos->setChecked(true);
    // Format index 4 and slot 3; the slot lands in byte 228.
    d.cbOutputFormat->setCurrentIndex(4);
    d.seSlot->setValue(3);
    d.btnOK->click();

    ASSERT_EQ(d.ModalResult(), mrOk);
    // Spot checks place the edits before the whole block is compared: seDqSerNo at 46, ceDqU0 as a
    // float at 50, ceAltOffset at 214 and ceDQTempN at 192.
    const uint8_t* b = d.Cfg.Bytes.data();
    expectV4FixedWords(d.Cfg);
    EXPECT_EQ(LE::get32(b + 46), 7654321u);
    EXPECT_EQ(LE::getF32(b + 50), 5.875f);
    EXPECT_EQ(LE::getF64(b + 154), 32.5);   // 30.5 - (-2)
    EXPECT_EQ(LE::getF64(b + 162), 65.25);  // 65.25 - 0
    EXPECT_EQ(LE::getI32(b + 214), -12);
    EXPECT_EQ(LE::get32(b + 192), 1234u);
    EXPECT_EQ(b[228], 3);
    CfgTest::ExpectGolden(d.Cfg, "bathy_v4_golden.bin");
}

TEST(BathyCfg, V3DialogEditsAreStoredAsTheGoldenBlock)
{
    const TUserCfg in = CfgTest::ReadBlock("bathy_v3.bin");
    CfgTest::TDialogHead head(in);
    TfrmBathyV3CfgSetup d;
    CfgTest::Open(d, head, in);
    EXPECT_EQ(d.windowTitle(), "V3 Bathy Setup");
    EXPECT_EQ(bathyEditOf(d, "ceDqD1")->text(), "0.0366");
    bathyEditOf(d, "ceDqT1")->setText("28.125");
    bathyEditOf(d, "ceCtTl")->setText("-1.5");
    bathyEditOf(d, "seCtSerNo")->setText("5555");
    d.btnOK->click();

    ASSERT_EQ(d.ModalResult(), mrOk);
    const uint8_t* b = d.Cfg.Bytes.data();
    expectV3FixedWords(d.Cfg);
    // V3 Dq values are doubles from offset 50, and ceDqT1 is read at 50 + 8 * 9 = 122.
    EXPECT_EQ(LE::getF64(b + 50 + 8 * 9), 28.125);
    // The V3 seCtSerNo lands at 170.
    EXPECT_EQ(LE::get32(b + 170), 5555u);
    EXPECT_EQ(LE::getF64(b + 214), 36.5);   // 35 - (-1.5)
    EXPECT_EQ(LE::getF64(b + 222), 70.0);
    CfgTest::ExpectGolden(d.Cfg, "bathy_v3_golden.bin");
}

// The edits show each stored value in a text that reads back to the same bits.
TEST(BathyCfg, UntouchedOkKeepsEveryStoredValue)
{
    // Values awkward to print and read back: fractions with no short decimal, FLT_MIN, a
    // subnormal, -0.0, -FLT_MAX and 16777217.0f, which as a float is already 16777216. The loops
    // index this array up to DqCount and the doubles up to CtCount, so those counts must not
    // exceed 14 and 5.
    const float singles[] = {0.1f, 1e-30f, -FLT_MAX, 123456789.0f, 16777217.0f, 3.0f / 7, -0.0f, FLT_MIN,
                             1.5e-45f, 5.766f, 2.0f / 3, 1e10f, -7.25f, 0.828125f};
    const double doubles[] = {0.1, 1.0 / 3, 1e-300, DBL_MAX, -2.0 / 3};

    TUserCfg v4 = CfgTest::ReadBlock("bathy_v4.bin");
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        LE::putF32(v4.Bytes.data() + 50 + 4 * i, singles[i]);
    for (int i = 0; i < BathyCfg::CtCount; ++i)
        LE::putF64(v4.Bytes.data() + 114 + 8 * i, doubles[i]);
    // A third at 206, the largest 32-bit unsigned value at 46 and INT32_MIN at 214 test those
    // edits at their ends.
    LE::putF32(v4.Bytes.data() + 206, 1.0f / 3);
    LE::put32(v4.Bytes.data() + 46, 4294967295u);
    LE::put32(v4.Bytes.data() + 214, uint32_t(INT32_MIN));
    // Expected bytes come from a bare Load and Store, because Store also rewrites the fixed words
    // and differences; OK must match that, not the raw block.
    TUserCfg v4Stored = v4;
    TBathyV4Cfg f4;
    f4.Load(v4Stored);
    f4.Store(v4Stored);
    {
        CfgTest::TDialogHead head(v4);
        TfrmBathyV4CfgSetup d;
        CfgTest::Open(d, head, v4);
        d.btnOK->click();
        ASSERT_EQ(d.ModalResult(), mrOk);
        // Compared byte by byte as ints, so a mismatch names its index and prints as a number.
        for (size_t i = 0; i < v4.Bytes.size(); ++i)
            EXPECT_EQ(int(d.Cfg.Bytes[i]), int(v4Stored.Bytes[i])) << "V4 byte " << i;
    }

    TUserCfg v3 = CfgTest::ReadBlock("bathy_v3.bin");
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        LE::putF64(v3.Bytes.data() + 50 + 8 * i, i < 5 ? doubles[i] : double(singles[i]) / 3);
    TUserCfg v3Stored = v3;
    TBathyV3Cfg f3;
    f3.Load(v3Stored);
    f3.Store(v3Stored);
    {
        CfgTest::TDialogHead head(v3);
        TfrmBathyV3CfgSetup d;
        CfgTest::Open(d, head, v3);
        d.btnOK->click();
        ASSERT_EQ(d.ModalResult(), mrOk);
        for (size_t i = 0; i < v3.Bytes.size(); ++i)
            EXPECT_EQ(int(d.Cfg.Bytes[i]), int(v3Stored.Bytes[i])) << "V3 byte " << i;
    }
}

// Text that is no number, or none the field can hold, is refused: the operator is told which
// edit, the dialog stays open and the working copy keeps its bytes.
TEST(BathyCfg, BadFloatTextIsRefusedAndNothingIsStored)
{
    struct TCase {
        const char* Edit;
        const char* Text;
    };
    // Refused for different reasons: no number, NaN, infinity, beyond the double or float range, a
    // serial that is negative or above the 32-bit maximum, an altitude offset past the signed
    // 32-bit range, and a comma as decimal mark.
    const TCase v4Cases[] = {{"ceDqU0", "abc"},       {"ceDqY1", "nan"},        {"ceCtTl", "inf"},
                             {"ceCtK", "1e999"},      {"ceDqC1", "1e39"},       {"ceDensity", "-4e38"},
                             {"seDqSerNo", "-1"},     {"seCtSerNo", "4294967296"}, {"ceAltOffset", "3000000000"},
                             {"ceDQPressN", "1,5"}};
    for (const TCase& c : v4Cases) {
        // A fresh recorder per case, so told holds only this case's notice.
        TScriptedPrompts prompts;
        const TUserCfg in = CfgTest::ReadBlock("bathy_v4.bin");
        CfgTest::TDialogHead head(in);
        TfrmBathyV4CfgSetup d;
        CfgTest::Open(d, head, in);
        bathyEditOf(d, c.Edit)->setText(c.Text);
        d.btnOK->click();
        EXPECT_EQ(d.ModalResult(), mrNone) << c.Edit << " " << c.Text;
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(prompts.told.size(), 1) << c.Edit << " " << c.Text;
        // The notice names the refused edit by its object name.
        EXPECT_TRUE(prompts.told[0].contains(c.Edit)) << prompts.told[0].toStdString();
        EXPECT_TRUE(d.Cfg.Bytes == in.Bytes) << c.Edit;
        // Mended, the same dialog stores.
        bathyEditOf(d, c.Edit)->setText("1");
        d.btnOK->click();
        EXPECT_EQ(d.ModalResult(), mrOk) << c.Edit;
    }

    // V3 Dq values are doubles, yet -nan and -inf are refused there too.
    for (const char* text : {"x", "-nan", "-inf"}) {
        TScriptedPrompts prompts;
        const TUserCfg in = CfgTest::ReadBlock("bathy_v3.bin");
        CfgTest::TDialogHead head(in);
        TfrmBathyV3CfgSetup d;
        CfgTest::Open(d, head, in);
        bathyEditOf(d, "ceDqT5")->setText(text);
        d.btnOK->click();
        EXPECT_EQ(d.ModalResult(), mrNone) << text;
        ASSERT_EQ(prompts.told.size(), 1) << text;
        EXPECT_TRUE(prompts.told[0].contains("ceDqT5"));
        EXPECT_TRUE(d.Cfg.Bytes == in.Bytes) << text;
    }
}

// A slot above the spin box's range shows at its top, 9, and OK stores that 9; a format with no
// list entry shows no selection and its byte keeps the 9.
TEST(BathyCfg, StoredValuesOutsideTheControlsShowAtTheEndsOrStay)
{
    TUserCfg in = CfgTest::ReadBlock("bathy_v4.bin");
    in.Bytes[228] = 12;   // slot of one digit
    in.Bytes[226] = 9;    // no such format
    CfgTest::TDialogHead head(in);
    TfrmBathyV4CfgSetup d;
    CfgTest::Open(d, head, in);
    EXPECT_EQ(d.seSlot->value(), 9);
    EXPECT_EQ(d.cbOutputFormat->currentIndex(), -1);
    d.btnOK->click();
    EXPECT_EQ(d.Cfg.Bytes[228], 9);
    EXPECT_EQ(d.Cfg.Bytes[226], 9);
}

// Skipped without pdftoppm, since the page could not be rasterized.
TEST(BathyCfg, PrintGivesAPdfPageThatIsNotBlank)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    TScriptedPrompts prompts;
    // Points CfgPrint at a PDF printer so the print button writes a file to the temporary
    // directory, and clears it after the click.
    auto printOn = [&](TBasicUserCfgSetupForm& d, QPushButton* print, const QString& name) {
        QPrinter printer;   // screen resolution, as the dialogs print
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = QDir(dir.path()).filePath(name + ".pdf");
        printer.setOutputFileName(pdf);
        CfgPrint::SetPrinter(&printer);
        print->click();
        CfgPrint::SetPrinter(nullptr);
        EXPECT_TRUE(prompts.told.isEmpty()) << prompts.told.join("; ").toStdString();
        ASSERT_TRUE(QFile::exists(pdf));
        // Removes the earlier page image, so the v3 run cannot pass on the v4 picture if pdftoppm
        // writes nothing.
        QDir(dir.path()).remove("page.png");
        const QImage page = bathyPdfPage(pdf, dir.path());
        ASSERT_FALSE(page.isNull());
        // A width above 300 pixels and over 1000 inked pixels rule out an empty or tiny page.
        EXPECT_GT(page.width(), 300);   // an A4 or letter page at 50 dpi
        EXPECT_GT(bathyInkedPixels(page), 1000) << name.toStdString();
        EXPECT_EQ(d.ModalResult(), mrNone);   // printing leaves the dialog open
    };
    {
        const TUserCfg in = CfgTest::ReadBlock("bathy_v4.bin");
        CfgTest::TDialogHead head(in);
        TfrmBathyV4CfgSetup d;
        CfgTest::Open(d, head, in);
        printOn(d, d.btnPrint, "v4");
    }
    {
        const TUserCfg in = CfgTest::ReadBlock("bathy_v3.bin");
        CfgTest::TDialogHead head(in);
        TfrmBathyV3CfgSetup d;
        CfgTest::Open(d, head, in);
        printOn(d, d.btnPrint, "v3");
    }
}

TEST(BathyCfg, PrintWithoutAPrinterSaysSo)
{
    // Runs only where no usable default printer exists, since otherwise the click would reach a
    // real printer.
    if (!QPrinterInfo::availablePrinters().isEmpty() && !QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    TScriptedPrompts prompts;
    const TUserCfg in = CfgTest::ReadBlock("bathy_v3.bin");
    CfgTest::TDialogHead head(in);
    TfrmBathyV3CfgSetup d;
    CfgTest::Open(d, head, in);
    d.btnPrint->click();
    ASSERT_EQ(prompts.told.size(), 1);
    EXPECT_EQ(prompts.told[0], "No printer is installed.");
    // The notice is captioned with the dialog's title.
    EXPECT_EQ(prompts.captions[0], "V3 Bathy Setup");
    EXPECT_TRUE(d.isVisible());
}

// A bare Load and Store of the V4 block through the fixture's round-trip check; the dialog below
// is never opened, since only its child controls are searched.
TEST(CfgRoundTrip, BathyV4)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TBathyV4Cfg f;
            f.Load(c);
            f.Store(c);
        },
        4, 0, {{46, 203}, {206, 226}, {228, 228}});
    TfrmBathyV4CfgSetup d;
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnLoadCfg", &d), nullptr);   // no file buttons
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnSaveCfg", &d), nullptr);
}

TEST(CfgRoundTrip, BathyV3)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TBathyV3Cfg f;
            f.Load(c);
            f.Store(c);
        },
        2, 0, {{46, 249}});
    TfrmBathyV3CfgSetup d;
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnLoadCfg", &d), nullptr);
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnSaveCfg", &d), nullptr);
}
