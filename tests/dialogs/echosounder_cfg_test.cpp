/*
 * Tests the echosounder configuration in two layers: TEchosounderCfg decodes a raw TUserCfg block
 * into scaled fields and encodes them back, and TfrmDigEchosounderV4CfgSetup shows those fields,
 * edits them and writes the block on OK. Most dialog tests build a block from the subtype-10
 * fixture with its subtype byte replaced and open the dialog through CfgTest. They may install a
 * service-mode query for the test's scope, then drive named controls and check bytes at fixed
 * offsets or against a golden file. One test runs a simulated head over a connection exchange so
 * the calibrate buttons reach a real head, and the last checks codec round trips and Load Cfg from
 * a file.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/service_mode.h"
#include "core/user_cfg_form.h"
#include "core/timer_list.h"
#include "links/dialogs/bathy_cfg_setup.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/echosounder_cfg.h"
#include "links/dialogs/echosounder_cfg_setup.h"
#include "links/dialogs/register_cfg_dialogs.h"
#include "sim/sim_head_node.h"
#include "support/scripted_prompts.h"
#include "support/test_sonar_head.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using TestSupport::TScriptedPrompts;

namespace {

constexpr int EchoChannel = TEchosounderCfg::ChannelAt;
// Channel fields sit at fixed offsets from TEchosounderCfg::ChannelAt: filter length as a 32-bit
// word at +8, sample rate as a 32-bit word at +12 and the MAC block count as a byte at +20; the
// alpha, scaled by 10000, is read as a 16-bit word at +16.
constexpr int EchoSampleRateAt = EchoChannel + 12, EchoFiltLenAt = EchoChannel + 8, EchoMacBlocksAt = EchoChannel + 20;

// Each block comes from the same subtype-10 fixture with only the generic subtype byte
// overwritten, so what changes between subtypes comes from the subtype rules and not from other
// bytes.
TUserCfg echoBlock(uint8_t Subtype)
{
    TUserCfg c = CfgTest::ReadBlock("echo_sub10.bin");
    c.Bytes[TUserCfg::GenericSubtypeAt] = Subtype;
    return c;
}

// Service mode for as long as it lives.
struct TEchoServiceMode {
    // The unary plus turns each captureless lambda into a plain function pointer so both arms of
    // the conditional share a type; the destructor installs nullptr, so later tests do not inherit
    // the mode.
    explicit TEchoServiceMode(bool On) { InstallServiceModeQuery(On ? +[] { return true; } : +[] { return false; }); }
    ~TEchoServiceMode() { InstallServiceModeQuery(nullptr); }
};

// Looks a control up by object name and records a non-fatal failure carrying that name when no
// control of type T is found.
template <class T>
T* echoControl(QWidget& Dialog, const char* Name)
{
    auto* w = qobject_cast<T*>(TBasicUserCfgSetupForm::FindNamedControl(QString::fromLatin1(Name), &Dialog));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

} // namespace

TEST(EchosounderCfg, CodecStoresRangeInDecimetresVosInMillimetresAndClears93)
{
    TUserCfg c = echoBlock(10);
    const TUserCfg before = c;
    TEchosounderCfg f;
    f.Load(c);
    EXPECT_EQ(f.RangeDm, 500);
    EXPECT_EQ(f.VosMmPerS, 1480000u);
    EXPECT_EQ(f.Channel.PhaseLimit, 0x5A);
    f.RangeDm = TEchosounderCfg::RangeToDm(12);
    f.VosMmPerS = TEchosounderCfg::VosToMm(1500.5);
    // Store writes 120 as the 16-bit word at byte 97 and 1500500 as the 32-bit word at byte 112.
    f.Store(c);
    EXPECT_EQ(LE::get16(c.Bytes.data() + 97), 120);
    EXPECT_EQ(LE::get32(c.Bytes.data() + 112), 1500500u);
    // Byte 93 is expected as zero after Store, not as whatever the fixture carried there.
    EXPECT_EQ(c.Bytes[93], 0);
    for (int i : {68, 69})   // the phase bytes ride along
        EXPECT_EQ(c.Bytes[size_t(i)], before.Bytes[size_t(i)]) << i;

    // The edits' ends hold for values outside them.
    const std::pair<uint16_t, int> metres[] = {{0, 1}, {125, 12}, {135, 14}, {3000, 300}, {65535, 300}};
    for (auto [dm, m] : metres)
        EXPECT_EQ(TEchosounderCfg::RangeToMetres(dm), m) << dm;
    EXPECT_EQ(TEchosounderCfg::VosToMetres(0), 1200);
    EXPECT_EQ(TEchosounderCfg::VosToMetres(4000000000u), 1700);
    // 1499.9995 m/s is 1499999.5 mm/s, which must round up to 1500000 rather than truncate to
    // 1499999.
    EXPECT_EQ(TEchosounderCfg::VosToMm(1499.9995), 1500000u);
}

TEST(EchosounderCfg, SubtypeRules)
{
    // Every subtype from 0 to 31 is checked against three explicit sets, so changing any rule
    // fails here until the set matches; 10 has FPGA and comms mode, 24 has comms mode without
    // FPGA, and only 5 and 6 have the voltage list.
    for (int s = 0; s < 32; ++s) {
        const bool fpga = s == 1 || s == 2 || s == 3 || s == 4 || s == 8 || s == 10 || s == 14 || s == 25 || s == 26
                          || s == 30;
        EXPECT_EQ(TEchosounderCfg::HasFpga(uint8_t(s)), fpga) << s;
        EXPECT_EQ(TEchosounderCfg::HasVoltage(uint8_t(s)), s == 5 || s == 6) << s;
        const bool comms = s == 1 || s == 2 || s == 3 || s == 10 || s == 24 || s == 25 || s == 30;
        EXPECT_EQ(TEchosounderCfg::HasCommsMode(uint8_t(s)), comms) << s;
    }
}

TEST(EchosounderCfg, DialogEditsAreStoredAsTheGoldenBlock)
{
    TEchoServiceMode service(true);
    const TUserCfg in = echoBlock(10);
    CfgTest::TDialogHead head(in);
    TfrmDigEchosounderV4CfgSetup d;
    CfgTest::Open(d, head, in);
    EXPECT_EQ(d.windowTitle(), "Digital Echosounder Setup");
    // The block's 500 dm shows as 50 m and 1480000 mm/s as 1480.0 m/s.
    EXPECT_EQ(d.seRange->value(), 50);
    EXPECT_DOUBLE_EQ(d.seVOS->value(), 1480.0);
    EXPECT_EQ(d.chkNetworded->text(), "Netwoked");

    // Controls are fetched by object name, so renaming one in the dialog fails here with that name
    // in the message.
    echoControl<QSpinBox>(d, "seRange")->setValue(12);
    echoControl<QDoubleSpinBox>(d, "seVOS")->setValue(1500.5);
    echoControl<QComboBox>(d, "cmbOutputFormat")->setCurrentIndex(5);
    echoControl<QCheckBox>(d, "chkNetworded")->setChecked(true);
    echoControl<QSpinBox>(d, "seAddress")->setValue(7);
    echoControl<QSpinBox>(d, "seRxFiltLen")->setValue(2000);
    echoControl<QSpinBox>(d, "seTxDuty")->setValue(12);
    echoControl<QCheckBox>(d, "chkHalfDuplex")->setChecked(true);
    echoControl<QDoubleSpinBox>(d, "seRxFiltAlpha")->setValue(0.1234);
    echoControl<QSpinBox>(d, "seRxDetectOffset")->setValue(-250);
    echoControl<QSpinBox>(d, "seRxDetectTimeout")->setValue(750);
    d.btnOK->click();

    EXPECT_EQ(d.ModalResult(), mrOk);
    const uint8_t* b = d.Cfg.Bytes.data();
    // The field checks before the golden comparison point a mismatch at the value that differs:
    // range 120 dm, velocity 1500500 mm/s, filter length 2000 us, and alpha 0.1234 stored as 1234.
    EXPECT_EQ(LE::get16(b + 97), 120);
    EXPECT_EQ(LE::get32(b + 112), 1500500u);
    EXPECT_EQ(b[93], 0);
    EXPECT_EQ(LE::get32(b + EchoFiltLenAt), 2000u);
    EXPECT_EQ(LE::get32(b + EchoSampleRateAt), 224444u);   // 50.5 MHz / 225 for 2000 us and one block
    EXPECT_EQ(LE::get16(b + EchoChannel + 16), 1234);
    CfgTest::ExpectGolden(d.Cfg, "echo_sub10_golden.bin");
}

TEST(EchosounderCfg, FpgaGroupOnlyForFpgaSubtypes)
{
    // Under HasFpga, subtypes 10 and 26 have the FPGA group and 16 does not; of the three only 10
    // has comms mode, which the enabled state of gbCommsMode follows.
    for (uint8_t subtype : {10, 16, 26}) {
        const TUserCfg in = echoBlock(subtype);
        CfgTest::TDialogHead head(in);
        TfrmDigEchosounderV4CfgSetup d;
        CfgTest::Open(d, head, in);
        EXPECT_EQ(d.gbFpga->isVisibleTo(&d), subtype != 16) << int(subtype);
        EXPECT_EQ(d.panFpgaInfo->text(), "N/A") << int(subtype);
        // The voltage list belongs to other heads; the stored index stays.
        EXPECT_FALSE(d.cmbTxVoltage->isVisibleTo(&d));
        EXPECT_EQ(d.gbCommsMode->isEnabled(), subtype == 10) << int(subtype);
        d.btnOK->click();
        EXPECT_EQ(d.Cfg.Bytes[89], 3);
    }
}

TEST(EchosounderCfg, ChannelAndCalibrationOnlyInServiceMode)
{
    const TUserCfg in = echoBlock(10);
    for (bool on : {false, true}) {
        TEchoServiceMode service(on);
        CfgTest::TDialogHead head(in);
        TfrmDigEchosounderV4CfgSetup d;
        TFpgaCalibrationData cal;
        // The record is set before Open so Open shows it: bytes 0 and 1 set to 1, a 16-bit offset
        // at byte 2 and a 16-bit quality of 45 at byte 34.
        cal.Bytes[0] = 1;
        cal.Bytes[1] = 1;
        // uint16_t(-123) stores 0xFF85, which the panel must read back as signed to show -123.
        LE::put16(cal.Bytes.data() + 2, uint16_t(-123));
        LE::put16(cal.Bytes.data() + 34, 45);
        d.FpgaCalibration = cal;
        CfgTest::Open(d, head, in);
        // Only panCfg and the calibration group follow the mode; chkV4Mode and the calibration
        // panels read the same with service mode on or off.
        EXPECT_EQ(d.panCfg->isEnabled(), on);
        EXPECT_EQ(d.gbCalibration->isEnabled(), on);
        EXPECT_TRUE(d.chkV4Mode->isEnabled());
        EXPECT_EQ(d.panCalOffset->text(), "-123");
        EXPECT_EQ(d.panCalQuality->text(), "45");
        EXPECT_EQ(d.panCalStatus->text(), "Calibrated");
    }
}

// Generation runs through the head's clocks on every change of the receive edits; the rate
// shown is the one stored.
TEST(EchosounderCfg, ReceiveFilterFollowsTheEditsAndTheHeadsClocks)
{
    // The MAC time is taps over rate: 317 taps at 317610 Hz give 998.08 us and 314 taps at 631250
    // Hz give 497.43 us; with zero MAC blocks the rate reads Invalid, the other panels stay empty
    // and 0 is stored.
    struct TCase {
        uint8_t Subtype, Blocks;
        int FiltLenUs;
        const char *Rate, *Taps, *MacTime;
        uint32_t Stored;
    };
    const TCase cases[] = {
        {10, 1, 1000, "317610 Hz", "317", "998.08 us", 317610},
        {26, 2, 500, "631250 Hz", "314", "497.43 us", 631250},
        {16, 1, 1000, "314960 Hz", "314", "996.95 us", 314960},   // 40 MHz clocks
        {10, 0, 1000, "Invalid", "", "", 0},                       // no MAC blocks: no rate
    };
    for (const TCase& c : cases) {
        TUserCfg in = echoBlock(c.Subtype);
        in.Bytes[EchoMacBlocksAt] = c.Blocks;
        CfgTest::TDialogHead head(in);
        TfrmDigEchosounderV4CfgSetup d;
        CfgTest::Open(d, head, in);
        // A spin box emits valueChanged only when its value changes, so moving off the case value
        // first makes the second setValue run the generation even if the block already held that
        // length.
        d.seRxFiltLen->setValue(c.FiltLenUs == 1000 ? 1500 : 1000);   // a change first, then the case
        d.seRxFiltLen->setValue(c.FiltLenUs);
        EXPECT_EQ(d.panMAC_Blocks->text(), QString::number(c.Blocks));
        EXPECT_EQ(d.panRxFrequency->text(), c.Rate) << int(c.Subtype) << " " << int(c.Blocks);
        EXPECT_EQ(d.panRxTaps->text(), c.Taps);
        EXPECT_EQ(d.panMacTime->text(), c.MacTime);
        d.btnOK->click();
        EXPECT_EQ(LE::get32(d.Cfg.Bytes.data() + EchoSampleRateAt), c.Stored);
        EXPECT_EQ(d.Cfg.Bytes[EchoMacBlocksAt], c.Blocks);
    }
}

// On a simulated echosounder: the buttons ask the head, whose answer it keeps.
TEST(EchosounderCfg, CalibrateAndZeroGoThroughTheHead)
{
    // Node 21 is shared by the simulated head and the test head; the timer list gets a day-long
    // interval and is advanced by the explicit Tick calls below.
    constexpr TNodes node = 21;
    TBasicConExchange ex;
    TTimerList timers;
    timers.SetInterval(24 * 3600 * 1000);
    TSimHeadNode sim{node};
    sim.Synchronous = true;
    ASSERT_TRUE(sim.Head().SetHeadType(15));
    sim.Head().SetUserCfg(echoBlock(10));
    sim.Head().SetCalibrationChannels(2);
    sim.SetConnection(&ex);
    sim.SetActive(true);
    TestSupport::TestSonarHead head("echo", 100, node);
    head.SetConnection(&ex);
    head.TimerList = &timers;
    head.SetActive(true);
    // Two rounds of timer and simulator ticks carry the requests and answers that give the head
    // its user block and echosounder flag.
    for (int i = 0; i < 2; ++i) {
        timers.Tick();
        sim.tick();
    }
    ASSERT_TRUE(head.HasUserCfg);
    ASSERT_TRUE(head.IsEchosounder);

    {
        TEchoServiceMode service(true);
        TfrmDigEchosounderV4CfgSetup d(&head);
        d.Cfg = head.UserCfg();
        d.show();
        // Calibrate must leave byte 0 nonzero and byte 1 equal to the two channels set on the
        // simulator; Zero Calibrate must clear byte 0 again, both in the record the head holds.
        d.btnCalibrate->click();
        EXPECT_NE(head.FpgaCalibration().Bytes[0], 0);
        EXPECT_EQ(head.FpgaCalibration().Bytes[1], 2);
        d.btnZeroCalibrate->click();
        EXPECT_EQ(head.FpgaCalibration().Bytes[0], 0);
        d.btnCancel->click();
    }
    head.SetActive(false);
    sim.SetActive(false);
}

TEST(EchosounderCfg, DialogsAreRegisteredUnderTheirClassNames)
{
    // TAllCfgDialogs is held while the registry creates forms by class name; each form is owned by
    // a unique_ptr and its type is checked by dynamic_cast.
    const CfgTest::TAllCfgDialogs all;
    TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    const auto make = [&reg](const QString& Name) { return std::unique_ptr<TUserCfgForm>(reg.CreateCfgForm(Name, nullptr)); };
    const auto echo = make("TfrmDigEchosounderV4CfgSetup");
    const auto v4 = make("TfrmBathyV4CfgSetup");
    const auto v3 = make("TfrmBathyV3CfgSetup");
    EXPECT_NE(dynamic_cast<TfrmDigEchosounderV4CfgSetup*>(echo.get()), nullptr);
    EXPECT_NE(dynamic_cast<TfrmBathyV4CfgSetup*>(v4.get()), nullptr);
    EXPECT_NE(dynamic_cast<TfrmBathyV3CfgSetup*>(v3.get()), nullptr);
}

TEST(EchosounderCfg, StoredValuesOutsideTheControlsShowAtTheEndsOrStay)
{
    TUserCfg in = echoBlock(10);
    uint8_t* b = in.Bytes.data();
    LE::put16(b + 97, 9000);                      // 900 m
    LE::put32(b + 112, 100);                      // 0.1 m/s
    b[117] = 0;                                   // address below 1
    LE::put32(b + EchoChannel, 3000000000u);      // start frequency beyond the int range
    b[91] = 7;                                    // no such comms mode
    b[94] = 9;                                    // no such format
    CfgTest::TDialogHead head(in);
    TfrmDigEchosounderV4CfgSetup d;
    CfgTest::Open(d, head, in);
    // Numeric edits show the nearest end and store that end on OK, so 3000 dm and 1200000 mm/s
    // come back; combo values with no entry show no selection and keep their stored bytes 7 and 9.
    EXPECT_EQ(d.seRange->value(), 300);
    EXPECT_DOUBLE_EQ(d.seVOS->value(), 1200.0);
    EXPECT_EQ(d.seAddress->value(), 1);
    EXPECT_EQ(d.seRxFStart->value(), 1000000);
    EXPECT_EQ(d.cbCommsModeMain->currentIndex(), -1);
    d.btnOK->click();
    EXPECT_EQ(LE::get16(d.Cfg.Bytes.data() + 97), 3000);
    EXPECT_EQ(LE::get32(d.Cfg.Bytes.data() + 112), 1200000u);
    EXPECT_EQ(LE::get32(d.Cfg.Bytes.data() + EchoChannel), 1000000u);
    EXPECT_EQ(d.Cfg.Bytes[91], 7);
    EXPECT_EQ(d.Cfg.Bytes[94], 9);
}

TEST(CfgRoundTrip, Echosounder)
{
    for (uint8_t subtype : {10, 16, 26})
        CfgTest::ExpectRoundTrip(
            [](TUserCfg& c) {
                TEchosounderCfg f;
                f.Load(c);
                f.Store(c);
            },
            15, subtype, {{47, 122}});

    // Load Cfg takes a file of the same subtype whole and sets the length word to 123.
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("echo.UserBBCfg");
    TUserCfg file = CfgTest::RandomBlock(7, 15, 10);
    // The length word is zeroed in the file, so 123 afterwards shows the dialog set it; 123 is one
    // more than 122, the second number of the span passed to ExpectRoundTrip above.
    LE::put16(file.Bytes.data() + TUserCfg::CfgLengthAt, 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.Bytes.data()), qint64(file.Bytes.size()));
    }
    // The chooser returns the temporary path without asking and is reset right after the click so
    // the replacement does not outlive this test.
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    const TUserCfg in = echoBlock(10);
    CfgTest::TDialogHead head(in);
    TfrmDigEchosounderV4CfgSetup d;
    CfgTest::Open(d, head, in);
    d.btnLoadCfg->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    EXPECT_TRUE(prompts.told.isEmpty()) << prompts.told.join("; ").toStdString();
    EXPECT_EQ(d.Cfg.CfgLength(), 123);
    // Apart from bytes 4 and 5 every byte must equal the file's, so the whole block is taken and
    // not only the codec's fields.
    for (size_t i = 0; i < file.Bytes.size(); ++i)
        if (i != 4 && i != 5) {
            EXPECT_EQ(d.Cfg.Bytes[i], file.Bytes[i]) << i;
        }
}
