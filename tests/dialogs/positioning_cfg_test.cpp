#include "cfg_dialog_fixture.h"

#include "core/bin_files.h"
#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/gen_transponder_cfg.h"
#include "links/dialogs/gen_transponder_cfg_setup.h"
#include "links/dialogs/quindar_cfg.h"
#include "links/dialogs/quindar_cfg_setup.h"
#include "links/dialogs/register_cfg_dialogs.h"
#include "links/dialogs/sample_rate_divider.h"
#include "links/dialogs/transponder_cfg.h"
#include "links/dialogs/transponder_cfg_setup.h"
#include "platform/reg_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

// Block fixtures (tests/dialogs/data), on a background of (i * 37 + 11) & 0xFF so that a byte
// written by mistake shows:
// - quindar_in.bin: type 15, subtype 12; channel at 47: 20000-30000 Hz, filter 1000 us, rate 0,
//   alpha 0.5, TVG 100, MAC blocks 2, phase bytes A5 5A at 68-69, RSSI 50, threshold 20, width
//   500, offset -100, transmit 25000-26000 Hz, 1000 us, duty 8; voltage byte C3 at 89.
// - transponder_in.bin: type 10; receiver k (46 + 22k): 10000 + 1000k .. 20000 + 1000k Hz,
//   filter lengths 1000, 500, 250, 0 (LUT 2) and 100 us, rate 7, alpha 1000k, threshold 10k,
//   width 100 + k; timing k (156 + 12k): 1000 + k, 2000 + k, 3000 + k; transmitter 25000-27000
//   Hz, 5000 us every 20000 us, 3 pulses, voltage 4, duty 8, gains 1 and 0, ADC offset -1234,
//   mode 1; flags 1 0 1 0 1 0 1 at 240-246; start-up delay 500.
// - gentrans_in.bin: type 15, subtype 17; transmitter 22000-24000 Hz, 2000 us, duty 6;
//   receiver k (61, 90, 119): 15000 + 1000k .. 16000 + 1000k Hz, filter 800 + 100k us, rate 9,
//   alpha 0.25, TVG 150, MAC blocks 3 + k, bytes 11 22 at 21-22, RSSI 40 + k, threshold 30 + k,
//   width 600 + k, offset -50 - k; timing k (148, 165, 182): 5000 + k, 6000 + k, 7000 + k;
//   DDS interval 12000 and 4 pulses; gains 1 and 0, stored mode 2 (LUT1); flags
//   0 1 0 1 0 1 0 at 202-208, pinger on, 300000000 and 2000000 us; start-up delay 30.

namespace {

template <class T>
T* posControl(QWidget& Dialog, const char* Name)
{
    T* w = Dialog.findChild<T*>(QLatin1String(Name));
    EXPECT_NE(w, nullptr) << "no control " << Name;
    return w;
}

std::string posPanelText(QWidget& Dialog, const char* Name)
{
    QLabel* l = posControl<QLabel>(Dialog, Name);
    return l ? l->text().toStdString() : std::string();
}

template <class T>
void posLoadStore(TUserCfg& c)
{
    T codec;
    codec.Load(c);
    codec.Store(c);
}

// Loads a compatible block file through the dialog's Load Cfg button; returns the length word.
template <class T>
int posLengthAfterLoadCfg(const char* Fixture)
{
    const TUserCfg block = CfgTest::ReadBlock(QLatin1String(Fixture));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("saved.UserBBCfg"));
    TUserCfg saved = block;
    LE::put16(saved.Bytes.data() + TUserCfg::CfgLengthAt, 7);
    saved.Bytes[200] ^= 0x01;
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(saved.Bytes.data()), qint64(saved.Bytes.size()));
    }
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    CfgTest::TDialogHead head(block);
    T d;
    CfgTest::Open(d, head, block);
    posControl<QPushButton>(d, "btnLoadCfg")->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    EXPECT_EQ(d.Cfg.Bytes[200], saved.Bytes[200]) << "the file's block replaced the working copy";
    return LE::get16(d.Cfg.Bytes.data() + TUserCfg::CfgLengthAt);
}

bool posServiceMode = false;

} // namespace

TEST(PositioningCfg, SampleRateDividerGivesRateTapsAndDivider)
{
    struct Case {
        double T;
        uint32_t Divider, Rate, Taps;
    };
    const Case cases[] = {
        {1.0 / 1000, 45, 888888, 888},       // n = 894427
        {1.0 / 100, 142, 281690, 2816},      // n = 282843
        {1.0 / 3000, 26, 1538461, 512},      // n = 1549193: 512.8 taps, down to a multiple of 8
        {1.0 / 12345, 13, 3076923, 248},     // 249.2 taps
        {1.0 / 100000, 5, 8000000, 80},
        {0, 0, 0, 0},
        {-0.001, 0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0, 0},
        {1e10, 0, 0, 0},                     // n rounds to 0: no divider
    };
    for (const Case& c : cases) {
        uint32_t taps = 99, divider = 99;
        EXPECT_EQ(SampleRateDivider(c.T, taps, divider), c.Rate) << c.T;
        EXPECT_EQ(divider, c.Divider) << c.T;
        EXPECT_EQ(taps, c.Taps) << c.T;
    }
    const TTransponderRxDisplay d = TransponderRxDisplay(1000);
    EXPECT_TRUE(d.Valid);
    EXPECT_EQ(d.RateText, "888888 Hz");
    EXPECT_EQ(d.TapsText, "888");
    EXPECT_EQ(d.TimeText, "999.00 us");
    EXPECT_FALSE(TransponderRxDisplay(0).Valid);
}

TEST(PositioningCfg, Transponder3000HzStores333AndShowsAbout3003Again)
{
    const TUserCfg block = CfgTest::ReadBlock("transponder_in.bin");
    CfgTest::TDialogHead head(block);
    TUserCfg stored;
    {
        TfrmTransponderV4CfgSetup d;
        CfgTest::Open(d, head, block);
        posControl<QSpinBox>(d, "seRxFiltBWDds")->setValue(3000);
        EXPECT_EQ(posPanelText(d, "panRxFrequency"), "1538461 Hz");
        EXPECT_EQ(posPanelText(d, "panRxTaps"), "512");
        d.btnOK->click();
        stored = d.Cfg;
    }
    EXPECT_EQ(LE::get32(stored.Bytes.data() + 46 + 8), 333u);
    EXPECT_EQ(LE::get32(stored.Bytes.data() + 46 + 12), 1538461u);

    TfrmTransponderV4CfgSetup again;
    CfgTest::Open(again, head, stored);
    EXPECT_EQ(posControl<QSpinBox>(again, "seRxFiltBWDds")->value(), 3003);
}

// A zeroed filter length has no bandwidth: it loads as 0, the edit shows its minimum, and the
// codec keeps the record's zeros.
TEST(PositioningCfg, TransponderFilterLengthZeroLoadsAsBandwidthZero)
{
    const TUserCfg block = CfgTest::ReadBlock("transponder_in.bin");
    ASSERT_EQ(LE::get32(block.Bytes.data() + 46 + 3 * 22 + 8), 0u);

    TTransponderCfg codec;
    codec.Load(block);
    EXPECT_EQ(codec.Rx[3].Bandwidth, 0.0);
    TUserCfg out = block;
    codec.Store(out);
    EXPECT_EQ(LE::get32(out.Bytes.data() + 46 + 3 * 22 + 8), 0u);
    EXPECT_EQ(LE::get32(out.Bytes.data() + 46 + 3 * 22 + 12), 0u);

    CfgTest::TDialogHead head(block);
    TfrmTransponderV4CfgSetup d;
    CfgTest::Open(d, head, block);
    EXPECT_EQ(posControl<QSpinBox>(d, "seRxFiltBWLut2")->value(), 100);
    posControl<QTabWidget>(d, "pgRxCfg")->setCurrentIndex(3);
    EXPECT_EQ(posPanelText(d, "panRxFrequency"), "281690 Hz");
    EXPECT_EQ(posPanelText(d, "panRxTaps"), "2816");
    EXPECT_EQ(posPanelText(d, "panRxTime"), "9,996.80 us");
}

// Golden: DDS at 3000 Hz, "20V", Inhibit Rx on, start-up delay 42; every record's filter length
// and sample rate rewritten from its bandwidth (LUT 2 from the edit's 100 Hz).
TEST(PositioningCfg, TransponderDialogStoresTheGoldenBlock)
{
    const TUserCfg block = CfgTest::ReadBlock("transponder_in.bin");
    CfgTest::TDialogHead head(block);
    TfrmTransponderV4CfgSetup d;
    CfgTest::Open(d, head, block);
    EXPECT_EQ(d.windowTitle(), "V4 Transponder Setup");
    EXPECT_EQ(posPanelText(d, "panBoardRev"), "TRANSPONDER");
    EXPECT_EQ(posPanelText(d, "panRxFrequency"), "888888 Hz");
    EXPECT_EQ(posPanelText(d, "panRxTaps"), "888");
    EXPECT_EQ(posPanelText(d, "panRxTime"), "999.00 us");
    EXPECT_EQ(posControl<QComboBox>(d, "cmbTxMode")->currentText(), "LUT0");
    EXPECT_EQ(posControl<QComboBox>(d, "cmbTxVoltage")->currentText(), "12 V");
    posControl<QSpinBox>(d, "seRxFiltBWDds")->setValue(3000);
    posControl<QComboBox>(d, "cmbTxVoltage")->setCurrentIndex(5);
    posControl<QCheckBox>(d, "chkInhibitRx")->setChecked(true);
    posControl<QSpinBox>(d, "seStartupDelay")->setValue(42);
    d.btnOK->click();
    CfgTest::ExpectGolden(d.Cfg, "transponder_golden.bin");
}

// The transponder's lists have no rule for a stored index they do not offer: it shows no item
// and an untouched list keeps the byte.
TEST(PositioningCfg, TransponderKeepsAStoredListIndexItDoesNotOffer)
{
    TUserCfg block = CfgTest::ReadBlock("transponder_in.bin");
    block.Bytes[233] = 9;
    block.Bytes[239] = 200;
    CfgTest::TDialogHead head(block);
    TfrmTransponderV4CfgSetup d;
    CfgTest::Open(d, head, block);
    EXPECT_EQ(posControl<QComboBox>(d, "cmbTxVoltage")->currentIndex(), -1);
    EXPECT_EQ(posControl<QComboBox>(d, "cmbTxMode")->currentIndex(), -1);
    d.btnOK->click();
    EXPECT_EQ(d.Cfg.Bytes[233], 9);
    EXPECT_EQ(d.Cfg.Bytes[239], 200);
}

TEST(PositioningCfg, GenericTransponderStoredMode2ShowsDdsAndStores0)
{
    const TUserCfg block = CfgTest::ReadBlock("gentrans_in.bin");
    ASSERT_EQ(block.Bytes[201], 2);
    CfgTest::TDialogHead head(block);
    TfrmGenTransponderV4CfgSetup d;
    CfgTest::Open(d, head, block);
    auto* mode = posControl<QComboBox>(d, "cmbTxMode");
    EXPECT_EQ(mode->currentText(), "DDS");
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(d.Cfg.Bytes[201], 0) << "the working copy's mode is DDS as soon as it is shown";
    auto* pages = posControl<QTabWidget>(d, "pgRxCfg");
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_TRUE(posControl<QComboBox>(d, "cmbTxVoltage")->isHidden());
    d.btnOK->click();
    EXPECT_EQ(d.Cfg.Bytes[201], 0);

    // The codec alone maps a mode beyond the list to DDS too.
    TUserCfg beyond = block;
    beyond.Bytes[201] = 7;
    TGenTransponderCfg codec;
    codec.Load(beyond);
    EXPECT_EQ(codec.TxMode, 0);
}

// Golden: DDS filter 900 us, duty 10, pinger interval 5000000 us; the look-up tables' timing
// records get their fixed zeros, the stored mode 0; the records' sample rates, TVG slopes, MAC
// blocks and bytes 21-22 and the voltage byte 60 stay as loaded.
TEST(PositioningCfg, GenericTransponderDialogStoresTheGoldenBlock)
{
    const TUserCfg block = CfgTest::ReadBlock("gentrans_in.bin");
    CfgTest::TDialogHead head(block);
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.WriteString(BinFiles::GenericKey, QStringLiteral("17"), QStringLiteral("Generic Transponder"));
    head.Head.RegCtrl = &reg;
    TfrmGenTransponderV4CfgSetup d;
    CfgTest::Open(d, head, block);
    EXPECT_EQ(d.windowTitle(), "V4 Generic Transponder Setup");
    EXPECT_EQ(posPanelText(d, "panBoardRev"), "Generic Transponder");
    // 800 us over 3 blocks on the 40 MHz clock: divider 66, 606060 Hz, 483 taps.
    EXPECT_EQ(posPanelText(d, "panMAC_Blocks"), "3");
    EXPECT_EQ(posPanelText(d, "panRxFrequency"), "606060 Hz");
    EXPECT_EQ(posPanelText(d, "panTaps"), "483");
    EXPECT_EQ(posPanelText(d, "panMacTime"), "796.95 us");
    posControl<QSpinBox>(d, "seRxFiltLenDds")->setValue(900);
    posControl<QSpinBox>(d, "seTxDuty")->setValue(10);
    posControl<QSpinBox>(d, "sePingerIntervalTime")->setValue(5000000);
    d.btnOK->click();
    CfgTest::ExpectGolden(d.Cfg, "gentrans_golden.bin");
}

TEST(PositioningCfg, QuindarKeepsPhaseAndVoltageBytes)
{
    TUserCfg block = CfgTest::ReadBlock("quindar_in.bin");
    ASSERT_EQ(block.Bytes[68], 0xA5);
    ASSERT_EQ(block.Bytes[69], 0x5A);
    ASSERT_EQ(block.Bytes[89], 0xC3);
    CfgTest::TDialogHead head(block);
    TfrmDigQuindarV4CfgSetup d;
    CfgTest::Open(d, head, block);
    for (const char* name : {"seRxFStart1", "seRxFEnd1", "seRxFiltLen1", "seTvgSlope1", "seRssiOffset1", "seRxThreshold1",
                             "seRxDetectWidth1", "seRxDetectOffset1", "seTxFStart1", "seTxFEnd1", "seTxPulseLen1", "seTxDuty1"}) {
        QSpinBox* s = posControl<QSpinBox>(d, name);
        s->setValue(s->maximum());
    }
    posControl<QDoubleSpinBox>(d, "seRxFiltAlpha1")->setValue(1);
    d.btnOK->click();
    EXPECT_EQ(d.Cfg.Bytes[68], 0xA5);
    EXPECT_EQ(d.Cfg.Bytes[69], 0x5A);
    EXPECT_EQ(d.Cfg.Bytes[89], 0xC3);
    EXPECT_EQ(LE::get32(d.Cfg.Bytes.data() + 84), 10000u) << "the fields around them were stored";
    EXPECT_EQ(d.Cfg.Bytes[88], 16);
}

// Golden: filter 2000 us, alpha 0.25, threshold 30, offset 250, duty 4; the sample rate at 59
// from the head's filter over the 2 MAC blocks of byte 67.
TEST(PositioningCfg, QuindarDialogStoresTheGoldenBlock)
{
    const TUserCfg block = CfgTest::ReadBlock("quindar_in.bin");
    CfgTest::TDialogHead head(block);
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.WriteString(BinFiles::GenericKey, QStringLiteral("12"), QStringLiteral("Quindar Board"));
    head.Head.RegCtrl = &reg;
    TfrmDigQuindarV4CfgSetup d;
    CfgTest::Open(d, head, block);
    EXPECT_EQ(d.windowTitle(), "Digital Quindar Setup");
    EXPECT_EQ(posPanelText(d, "panBoardRev"), "Quindar Board");
    EXPECT_EQ(posPanelText(d, "panMAC_Blocks1"), "2");
    EXPECT_EQ(posPanelText(d, "panRxFrequency1"), "444444 Hz");
    EXPECT_EQ(posPanelText(d, "panTaps1"), "444");
    EXPECT_EQ(posPanelText(d, "panMacTime1"), "999.00 us");
    EXPECT_EQ(posPanelText(d, "panFpgaInfo"), "N/A");
    EXPECT_EQ(posPanelText(d, "panCalStatus"), "NOT Calibrated !!");
    posControl<QSpinBox>(d, "seRxFiltLen1")->setValue(2000);
    EXPECT_EQ(posPanelText(d, "panRxFrequency1"), "314960 Hz");
    EXPECT_EQ(posPanelText(d, "panTaps1"), "628");
    EXPECT_EQ(posPanelText(d, "panMacTime1"), "1,993.90 us");
    posControl<QDoubleSpinBox>(d, "seRxFiltAlpha1")->setValue(0.25);
    posControl<QSpinBox>(d, "seRxThreshold1")->setValue(30);
    posControl<QSpinBox>(d, "seRxDetectOffset1")->setValue(250);
    posControl<QSpinBox>(d, "seTxDuty1")->setValue(4);
    d.btnOK->click();
    CfgTest::ExpectGolden(d.Cfg, "quindar_golden.bin");
}

// A fresh block has no MAC blocks: the head gives no sample rate, so the filter reads invalid,
// shows no MAC time, and 0 is stored as the rate.
TEST(PositioningCfg, QuindarWithoutMacBlocksStoresNoSampleRate)
{
    TUserCfg block = CfgTest::ReadBlock("quindar_in.bin");
    block.Bytes[67] = 0;
    LE::put32(block.Bytes.data() + 59, 123456);
    CfgTest::TDialogHead head(block);
    TfrmDigQuindarV4CfgSetup d;
    CfgTest::Open(d, head, block);
    EXPECT_EQ(posPanelText(d, "panRxFrequency1"), "Invalid");
    EXPECT_EQ(posPanelText(d, "panMacTime1"), "");
    d.btnOK->click();
    EXPECT_EQ(LE::get32(d.Cfg.Bytes.data() + 59), 0u);
}

TEST(PositioningCfg, QuindarChannelAndCalibrationAreForServiceModeOnly)
{
    const TUserCfg block = CfgTest::ReadBlock("quindar_in.bin");
    CfgTest::TDialogHead head(block);
    for (bool service : {false, true}) {
        posServiceMode = service;
        InstallServiceModeQuery([] { return posServiceMode; });
        TfrmDigQuindarV4CfgSetup d;
        CfgTest::Open(d, head, block);
        EXPECT_EQ(posControl<QWidget>(d, "panCfg")->isEnabled(), service);
        EXPECT_EQ(posControl<QGroupBox>(d, "gbCalibration")->isEnabled(), service);
    }
    InstallServiceModeQuery(nullptr);
}

TEST(CfgRoundTrip, Quindar)
{
    // The channel without its MAC blocks (67), phase bytes (68-69) and voltage (89).
    CfgTest::ExpectRoundTrip(posLoadStore<TQuindarCfg>, 15, 12, {{47, 66}, {70, 88}});
    EXPECT_EQ(posLengthAfterLoadCfg<TfrmDigQuindarV4CfgSetup>("quindar_in.bin"), 90);
}

TEST(CfgRoundTrip, Transponder)
{
    for (uint8_t type : {10, 11})
        CfgTest::ExpectRoundTrip(posLoadStore<TTransponderCfg>, type, 0, {{46, 248}});
    EXPECT_EQ(posLengthAfterLoadCfg<TfrmTransponderV4CfgSetup>("transponder_in.bin"), 249);
}

TEST(CfgRoundTrip, GenTransponder)
{
    // Each receiver's frequencies and filter length, alpha, and RSSI to detector offset; its
    // sample rate, TVG slope, MAC blocks and bytes 21-22 are not the dialog's. Byte 60 (the
    // voltage) is written for no subtype this dialog opens.
    std::vector<std::pair<int, int>> covered{{47, 59}, {148, 219}};
    for (int at : TGenTransponderCfg::RxRecordAt) {
        covered.push_back({at, at + 11});
        covered.push_back({at + 16, at + 17});
        covered.push_back({at + 23, at + 28});
    }
    for (uint8_t subtype : {17, 18})
        CfgTest::ExpectRoundTrip(posLoadStore<TGenTransponderCfg>, 15, subtype, covered);
    EXPECT_EQ(posLengthAfterLoadCfg<TfrmGenTransponderV4CfgSetup>("gentrans_in.bin"), 220);
}

TEST(PositioningCfg, EachHeadKindOpensItsDialog)
{
    const CfgTest::TAllCfgDialogs all;
    struct Case {
        uint8_t Type, Subtype;
        std::function<bool(TUserCfgForm*)> IsIt;
        const char* Caption;
    };
    const auto quindar = [](TUserCfgForm* f) { return dynamic_cast<TfrmDigQuindarV4CfgSetup*>(f) != nullptr; };
    const auto transponder = [](TUserCfgForm* f) { return dynamic_cast<TfrmTransponderV4CfgSetup*>(f) != nullptr; };
    const auto generic = [](TUserCfgForm* f) { return dynamic_cast<TfrmGenTransponderV4CfgSetup*>(f) != nullptr; };
    const Case cases[] = {
        {15, 12, quindar, "Digital Quindar Setup"},      {10, 0, transponder, "V4 Transponder Setup"},
        {11, 0, transponder, "V4 Transponder Setup"},    {15, 17, generic, "V4 Generic Transponder Setup"},
        {15, 18, generic, "V4 Generic Transponder Setup"},
    };
    for (const Case& c : cases) {
        const TUserCfg block = CfgTest::RandomBlock(1, c.Type, c.Subtype);
        CfgTest::TDialogHead head(block);
        const QString name = CfgFormClassName(c.Type, c.Subtype, 5);
        std::unique_ptr<TUserCfgForm> form(TCfgDialogRegistry::Instance().CreateCfgForm(name, &head.Head));
        ASSERT_NE(form, nullptr) << name.toStdString();
        EXPECT_TRUE(c.IsIt(form.get())) << name.toStdString();
        EXPECT_EQ(form->Head, &head.Head);
        EXPECT_EQ(dynamic_cast<QWidget*>(form.get())->windowTitle(), QLatin1String(c.Caption));
    }
}
