/*
 * Tests three pod dialogs and their codecs: Tavix, which holds nineteen little-endian doubles;
 * HalvexMDT, with delays, gain, sensor thresholds and enable bits; and Dromo, which is checked
 * only by round trip and Load Cfg. The tests open dialogs on blocks from test files or from seeded
 * random blocks, check what the controls show (stored values outside a control's range appear at
 * its nearest bound), edit them, press OK and compare bytes or golden files. The helpers find
 * controls by name, read the Tavix doubles, pick a gain radio by caption, and write a block as the
 * file that the Load Cfg dialogs will choose.
 */
#include "links/dialogs/dromo_cfg_setup.h"
#include "links/dialogs/halvex_mdt_cfg.h"
#include "links/dialogs/halvex_mdt_cfg_setup.h"
#include "links/dialogs/tavix_cfg.h"
#include "links/dialogs/tavix_cfg_setup.h"

#include "cfg_dialog_fixture.h"
#include "core/bin_files.h"
#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "support/scripted_prompts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

template <class T>
T* podControl(QWidget& Dialog, const char* Name)
{
    // Finds the control by object name and casts it to T; a failed lookup or cast is reported but
    // still returns null.
    auto* w = qobject_cast<T*>(TBasicUserCfgSetupForm::FindNamedControl(QString::fromLatin1(Name), &Dialog));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

std::vector<double> podTavixValues(const TUserCfg& Cfg)
{
    std::vector<double> v;
    // Value i is the double at TTavixCfg::First + 8·i.
    for (int i = 0; i < TTavixCfg::Count; ++i)
        v.push_back(LE::getF64(Cfg.Bytes.data() + TTavixCfg::First + 8 * i));
    return v;
}

QRadioButton* podGainButton(QWidget& Dialog, const QString& Caption)
{
    for (QRadioButton* r : podControl<QWidget>(Dialog, "rgAccelGain")->findChildren<QRadioButton*>())
        if (r->text() == Caption)
            return r;
    ADD_FAILURE() << "no gain " << Caption.toStdString();
    return nullptr;
}

// Writes Block as a configuration file in Dir and makes it the file the dialogs choose.
QString podChooseFile(const QTemporaryDir& Dir, const TUserCfg& Block)
{
    // The QFile is closed when this function returns, so the whole block is on disk before any
    // dialog reads it. The installed choice stays until a test clears it.
    const QString name = QDir(Dir.path()).filePath("pod.UserBBCfg");
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(Block.Bytes.data()), Block.Bytes.size());
    TBasicUserCfgSetupForm::SetCfgFileChoice([name](QWidget*, bool) { return name; });
    return name;
}

} // namespace

// --- Tavix -----------------------------------------------------------------------------------

TEST(HubCardPodCfg, TavixShowsAndStoresItsNineteenValues)
{
    const TUserCfg in = CfgTest::ReadBlock("tavix_in.bin");
    TTavixCfg codec;
    codec.Load(in);
    const std::vector<double> stored = podTavixValues(in);
    ASSERT_EQ(stored.size(), 19u);
    for (size_t i = 0; i < stored.size(); ++i) {
        // NaN never compares equal, so stored NaNs are checked with isnan and every other value
        // for an exact match.
        if (std::isnan(stored[i]))
            EXPECT_TRUE(std::isnan(codec.Values[i])) << i;
        else
            EXPECT_EQ(codec.Values[i], stored[i]) << i;
    }

    CfgTest::TDialogHead head(in);
    TfrmTavixCfgSetup d(&head.Head);
    CfgTest::Open(d, head, in);
    EXPECT_EQ(d.windowTitle(), "Tavix Setup");
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnSaveCfg", &d), nullptr) << "no file buttons";
    const struct {
        const char* name;
        const char* shown;
    } shown[] = {
        {"sePsiScale", "250.5"},   {"sePsiOffset", "0.5125"}, {"seRollOffset", "100"},   // 150: the range's top
        {"sePitchOffset", "0"},                                                            // -5: its bottom
        {"seCO2Vref", "2.048"},   {"seTZero", "-1.500"},    {"seOffsetV550", "0"},       // NaN: the bottom
    };
    for (const auto& s : shown)
        EXPECT_EQ(podControl<QLineEdit>(d, s.name)->text(), s.shown) << s.name;

    podControl<QLineEdit>(d, "sePsiScale")->setText("300.25");
    podControl<QLineEdit>(d, "seTZero")->setText("-2.5");
    podControl<QLineEdit>(d, "seScaleV553")->setText("1500");   // above the range: its top
    podControl<QLineEdit>(d, "seOffsetV551")->setText("0.125");
    d.btnOK->click();
    EXPECT_EQ(d.ModalResult(), mrOk);
    // Entry 14 is 100 because 1500 typed into seScaleV553 was stored at the range's top. All other
    // entries either keep the loaded values or take the edits above.
    const std::vector<double> expect = {300.25, 0.5125, 100, 0, 12.75, 2.048, 4.096, 1.5, 2.25, 40.125,
                                        -2.5,   1.1,    2.2, 3.3, 100,   0,     0.125, 0.5, 0.75};
    EXPECT_EQ(podTavixValues(d.Cfg), expect);
    CfgTest::ExpectGolden(d.Cfg, "tavix_ok.bin");
}

TEST(HubCardPodCfg, TavixRefusesTextThatIsNoNumber)
{
    const TUserCfg in = CfgTest::ReadBlock("tavix_in.bin");
    TestSupport::TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("tavix.UserBBCfg");
    TBasicUserCfgSetupForm::SetCfgFileChoice([file](QWidget*, bool) { return file; });
    // Each text is refused on OK: empty text, NaN, infinities, a value that overflows a double,
    // and a decimal comma. The message names the field, and neither OK nor SaveCfgFile changes the
    // block or writes the file.
    for (const char* text : {"abc", "", "nan", "NaN", "inf", "-inf", "1e999", "1,5"}) {
        SCOPED_TRACE(text);
        CfgTest::TDialogHead head(in);
        TfrmTavixCfgSetup d(&head.Head);
        CfgTest::Open(d, head, in);
        podControl<QLineEdit>(d, "seCPGain")->setText(QString::fromLatin1(text));
        prompts.told.clear();
        d.btnOK->click();
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_EQ(d.Cfg.Bytes, in.Bytes);
        ASSERT_EQ(prompts.told.size(), 1);
        EXPECT_TRUE(prompts.told[0].contains("seCPGain")) << prompts.told[0].toStdString();
        EXPECT_FALSE(d.SaveCfgFile());
        EXPECT_FALSE(QFile::exists(file)) << "nothing saved";
        EXPECT_EQ(d.Cfg.Bytes, in.Bytes);
        d.btnCancel->click();
    }
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
}

// --- HalvexMDT ---------------------------------------------------------------------------------

TEST(HubCardPodCfg, HalvexMdtDelaysSensorsAndEnables)
{
    const TUserCfg in = CfgTest::ReadBlock("halvex_in.bin");
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.WriteString(BinFiles::GenericKey, "20", "HalvexMDT Rev B");
    CfgTest::TDialogHead head(in);
    head.Head.RegCtrl = &reg;
    TfrmHalvexMDTCfgSetup d(&head.Head);
    CfgTest::Open(d, head, in);
    EXPECT_EQ(d.windowTitle(), "HalvexMDT Setup");
    EXPECT_EQ(d.panBoardRev->text(), "HalvexMDT Rev B");
    // Stored values outside the controls' ranges are shown at the nearest bound.
    EXPECT_EQ(d.teArmingDelay->time(), QTime(1, 0, 0));                   // 3600 s
    EXPECT_EQ(d.teShutdownDelay->time(), QTime(23, 59)) << "1500 minutes";
    EXPECT_EQ(d.teDetonationDelay->time(), QTime(0, 30));
    EXPECT_TRUE(podGainButton(d, "6g")->isChecked()) << "gain index 9";
    EXPECT_EQ(d.seFloodThreshold->value(), 20);
    EXPECT_EQ(d.seLightDetect->value(), 3);
    std::vector<bool> enables;
    for (QCheckBox* c : d.chkEnables)
        enables.push_back(c->isChecked());
    // The seven boxes follow bits 0..6 of the 16-bit word at 60; 0x8105 sets bits 0 and 2 among
    // them.
    EXPECT_EQ(enables, (std::vector<bool>{true, false, true, false, false, false, false}));   // 0x8105
    EXPECT_TRUE(d.chkFloodDetonate->isChecked()) << "byte 63 = 5";
    EXPECT_FALSE(d.chkLightDetonate->isChecked());

    d.teArmingDelay->setTime(QTime(0, 1, 30));
    d.teShutdownDelay->setTime(QTime(2, 0));
    d.teDetonationDelay->setTime(QTime(0, 45));
    podGainButton(d, "2g")->setChecked(true);
    podControl<QSpinBox>(d, "seFloodThreshold")->setValue(99);
    podControl<QCheckBox>(d, "chkRemDet")->setChecked(false);
    podControl<QCheckBox>(d, "chkShot")->setChecked(true);
    podControl<QCheckBox>(d, "chkFlood")->setChecked(true);
    podControl<QSpinBox>(d, "seLedBrightness")->setValue(17);
    podControl<QCheckBox>(d, "chkLightDetonate")->setChecked(true);
    d.btnOK->click();
    ASSERT_EQ(d.ModalResult(), mrOk);
    const uint8_t* b = d.Cfg.Bytes.data();
    // 1 min 30 s is stored as 90 seconds, and 2:00 is stored as 120 minutes.
    EXPECT_EQ(LE::get16(b + 47), 90) << "00:01:30";
    EXPECT_EQ(LE::get16(b + 49), 120) << "02:00";
    EXPECT_EQ(LE::get16(b + 51), 45);
    EXPECT_EQ(b[53], 1);
    // Bits 0..6 are rebuilt from the boxes to 0x46, and bits 8 and 15 are carried over: 0x8100 |
    // 0x46 = 0x8146.
    EXPECT_EQ(LE::get16(b + 60), 0x8146) << "the boxes' bits rebuilt, the bits above kept";
    EXPECT_EQ(b[63], 1);
    EXPECT_EQ(b[64], 1);
    CfgTest::ExpectGolden(d.Cfg, "halvex_ok.bin");
}

TEST(HubCardPodCfg, HalvexMdtArmingDelayStopsAt65535Seconds)
{
    TUserCfg in = CfgTest::ReadBlock("halvex_in.bin");
    CfgTest::TDialogHead head(in);
    TfrmHalvexMDTCfgSetup d(&head.Head);
    CfgTest::Open(d, head, in);
    // 18:12:15 is 64800 + 735 = 65535 seconds, the largest value 16 bits hold, so the edit's
    // maximum keeps the stored seconds from wrapping.
    EXPECT_EQ(d.teArmingDelay->maximumTime(), QTime(18, 12, 15));
    d.teArmingDelay->setTime(QTime(20, 0, 0));   // 72,000 s would wrap to 6,464
    EXPECT_EQ(d.teArmingDelay->time(), QTime(18, 12, 15));
    d.btnOK->click();
    EXPECT_EQ(LE::get16(d.Cfg.Bytes.data() + 47), 65535);

    LE::put16(in.Bytes.data() + 47, 65535);
    TfrmHalvexMDTCfgSetup top(&head.Head);
    CfgTest::Open(top, head, in);
    EXPECT_EQ(top.teArmingDelay->time(), QTime(18, 12, 15));
    top.btnOK->click();
    EXPECT_EQ(LE::get16(top.Cfg.Bytes.data() + 47), 65535) << "the largest delay is stored back unchanged";

    struct Case {
        QTime time;
        uint16_t seconds, minutes;
    };
    // TimeToMinutes rounds to the nearest minute, and the cases show ties going to the even
    // minute: 0:30 gives 0, 1:30 gives 2 and 2:30 gives 2. 23:59:59 gives 1440 minutes, while the
    // seconds stop at 65535.
    for (const Case c : {Case{QTime(0, 0), 0, 0}, Case{QTime(0, 1, 30), 90, 2}, Case{QTime(0, 0, 29), 29, 0},
                         Case{QTime(0, 0, 30), 30, 0}, Case{QTime(0, 2, 30), 150, 2},
                         Case{QTime(23, 59, 59), 65535, 1440}}) {
        EXPECT_EQ(THalvexMdtCfg::TimeToSeconds(c.time), c.seconds) << c.time.toString().toStdString();
        EXPECT_EQ(THalvexMdtCfg::TimeToMinutes(c.time), c.minutes) << c.time.toString().toStdString();
    }
}

TEST(HubCardPodCfg, HalvexMdtUntouchedOkKeepsABlockItsControlsHold)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        TUserCfg in = CfgTest::RandomBlock(seed, 15, 20);
        uint8_t* b = in.Bytes.data();
        // Only the values these controls cannot hold are trimmed: minutes below 1440, a gain index
        // below 4 and 0 or 1 for both detonate flags. The arming delay needs no trim, since every
        // 16-bit value fits the edit.
        LE::put16(b + 49, uint16_t(LE::get16(b + 49) % 1440));
        LE::put16(b + 51, uint16_t(LE::get16(b + 51) % 1440));
        b[53] %= 4;
        b[63] &= 1;
        b[64] &= 1;
        CfgTest::TDialogHead head(in);
        TfrmHalvexMDTCfgSetup d(&head.Head);
        CfgTest::Open(d, head, in);
        d.btnOK->click();
        EXPECT_EQ(d.Cfg.Bytes, in.Bytes);
    }
}

// --- Load Cfg and what each codec may write ----------------------------------------------------

TEST(CfgRoundTrip, Tavix)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TTavixCfg t;
            t.Load(c);
            t.Store(c);
        },
        8, 0, {{46, 197}});
    TfrmTavixCfgSetup d;
    // A default-constructed dialog has no btnLoadCfg control at all.
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnLoadCfg", &d), nullptr) << "no Load";
}

TEST(CfgRoundTrip, HalvexMDT)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            THalvexMdtCfg h;
            h.Load(c);
            h.Store(c);
        },
        15, 20, {{47, 64}});

    TestSupport::TScriptedPrompts prompts;
    QTemporaryDir dir;
    TUserCfg file = CfgTest::ReadBlock("halvex_in.bin");
    // 1280 minutes is 21:20. The dialog starts with 5 minutes, so the shown time proves the file
    // was loaded, and the length becomes 208.
    LE::put16(file.Bytes.data() + 49, 1280);   // shutdown: 21:20
    podChooseFile(dir, file);
    TUserCfg start = file;
    LE::put16(start.Bytes.data() + 49, 5);
    CfgTest::TDialogHead head(start);
    TfrmHalvexMDTCfgSetup d(&head.Head);
    CfgTest::Open(d, head, start);
    podControl<QPushButton>(d, "btnLoadCfg")->click();
    EXPECT_EQ(d.Cfg.CfgLength(), 208);
    EXPECT_EQ(d.teShutdownDelay->time(), QTime(21, 20));
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
}

TEST(CfgRoundTrip, Dromo)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TfrmDromoCfgSetup d;
            d.Cfg = c;
            d.CfgToControls();
            d.ControlsToCfg();
            c = d.Cfg;
        },
        15, 21, {});

    TestSupport::TScriptedPrompts prompts;
    QTemporaryDir dir;
    TUserCfg file = CfgTest::RandomBlock(3, 15, 21);
    // After Load Cfg the whole file is taken and only the length at offset 4 is rewritten, from 0
    // to 47.
    LE::put16(file.Bytes.data() + 4, 0);
    podChooseFile(dir, file);
    const TUserCfg start = CfgTest::RandomBlock(4, 15, 21);
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.WriteString(BinFiles::GenericKey, "21", "Dromo 2");
    CfgTest::TDialogHead head(start);
    head.Head.RegCtrl = &reg;
    TfrmDromoCfgSetup d(&head.Head);
    CfgTest::Open(d, head, start);
    EXPECT_EQ(d.windowTitle(), "Dromo Setup");
    EXPECT_EQ(d.panBoardRev->text(), "Dromo 2");
    d.btnLoadCfg->click();
    TUserCfg expect = file;
    LE::put16(expect.Bytes.data() + 4, 47);
    EXPECT_EQ(d.Cfg.Bytes, expect.Bytes);
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
}
