/*
 * Tests for the digital sonar configuration, at two levels. The DigSonCfg codec is checked
 * directly: which subtypes have which features, the drive state, MAC block sharing, the half
 * duplex rule, voltage and gain limits, and channel record load and store. The
 * TfrmDigSonV4CfgSetup dialog is opened through DigSonDialog on a fixture block held by a head, so
 * that showing the dialog loads its controls. Tests then change controls by object name, press OK
 * and check the bytes stored in the dialog's Cfg, sometimes against a golden file. Service mode is
 * set for each test by a scope, and the calibration test runs against a simulated head.
 */
#include "links/dialogs/dig_son_cfg.h"
#include "links/dialogs/dig_son_cfg_setup.h"

#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/channel_record.h"
#include "platform/reg_tree.h"
#include "sim/sim_head_node.h"
#include "support/pump.h"
#include "support/scripted_prompts.h"
#include "support/test_sonar_head.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Fixtures (tests/dialogs/data; every byte outside the fields is (7i + 3) mod 256, length 161):
// digson_sub6_psbp.bin  subtype 6. Channel 1: receive 30000..15000 Hz, filter 500 us, rate 7
//   (stale: PSBP computes them), alpha 1234, TVG 100, MAC 1, phase 10/20, RSSI 30, threshold 40,
//   width 500, offset -200, HF 200000 with divisors 4..8 step 2 and length 10, pulse 1000, duty 8,
//   voltage 9. Channel 2: 40000..60000 Hz, filter 2000 us, rate 9, alpha 5000, TVG 150, MAC 0,
//   11/21/31/41, 600, 300, Tx 150000..250000 Hz, pulse 2000, duty 4, voltage 2. No half duplex,
//   motor, gains 250/50, pan 100 200 300 400, tilt 500 600 700 800, comms RS232/RS485, drive 0,
//   aux rate 500, Dual Filter 1 (but channel 2 has no blocks), ADC 3 and 4.
// digson_sub1_dds.bin  subtype 1, DDS. Channel 1: 90000..110000 Hz, filter 1000 us, rate 0,
//   alpha 3000, TVG 120, MAC 3, Tx 95000..105000 Hz, pulse 500, duty 16, voltage 1. Channel 2:
//   180000..220000 Hz, filter 1500 us, alpha 2500, TVG 130, MAC 2, Tx 190000..210000 Hz, pulse
//   400, duty 12, voltage 3. Gains 120/80, comms RS485/ARCNET, drive 0, aux 1000, Dual Filter 0,
//   ADC 2 and 6.

using TestSupport::pumpUntil;

namespace {

// Absolute offsets of the two channel records in the block, and field offsets within a record.
// Transmitter start is at 29, end at 33 and voltage at 42; the record is 43 bytes long.
constexpr int DsCh1 = DigSonCfg::Chan1At, DsCh2 = DigSonCfg::Chan2At;
constexpr int DsRxFStartOf = 0, DsRxFEndOf = 4, DsRxFiltLenOf = 8, DsSampleRateOf = 12, DsMacOf = 20, DsTxOf = 29,
              DsVoltageOf = 42;

// Finds a control by object name and type. When it is missing or of another type, the test fails
// and null is returned, so dsText gives "" and dsSpin gives -1 instead of crashing.
template <class T = QWidget>
T* dsNamed(QWidget& D, const QString& Name)
{
    auto* w = qobject_cast<T*>(TBasicUserCfgSetupForm::FindNamedControl(Name, &D));
    EXPECT_NE(w, nullptr) << Name.toStdString();
    return w;
}

std::string dsText(QWidget& D, const QString& Name)
{
    QLabel* l = dsNamed<QLabel>(D, Name);
    return l ? l->text().toStdString() : std::string();
}

int dsSpin(QWidget& D, const QString& Name)
{
    QSpinBox* s = dsNamed<QSpinBox>(D, Name);
    return s ? s->value() : -1;
}

// Reads a little-endian 32-bit value at an absolute block offset.
uint32_t dsU32(const TUserCfg& C, int At)
{
    return LE::get32(C.Bytes.data() + At);
}

// The dialog opened on a fixture, on a head holding it.
struct DigSonDialog {
    explicit DigSonDialog(const QString& Fixture) : DigSonDialog(CfgTest::ReadBlock(Fixture)) {}
    // Members are built in declaration order: block, then a head holding it, then the dialog. Open
    // runs in the body, once all of them exist. head is a reference into dialogHead.
    explicit DigSonDialog(const TUserCfg& Block) : block(Block), dialogHead(Block)
    {
        CfgTest::Open(dialog, dialogHead, block);
    }
    TUserCfg block;
    CfgTest::TDialogHead dialogHead;
    TConHead& head = dialogHead.Head;
    TfrmDigSonV4CfgSetup dialog;
};

} // namespace

// --- codec ------------------------------------------------------------------------------------

TEST(DigSonCfg, SubtypeSetsAndDriveState)
{
    // sets holds one character per DigSonCfg::TSubtypeSet value, ssCount in all. For example,
    // subtype 6 is "sv-h----o": second channel, voltage, no half duplex and PSBP only.
    struct Row {
        uint8_t subtype;
        const char* sets;   // one letter per set, in the order of DigSonCfg::TSubtypeSet; '-' = not in it
    };
    // s second channel, v voltage, p phase, h no half duplex, c comms modes, a ARCNET,
    // d ADC and Dual Filter, r drive choice, o PSBP only
    const Row rows[] = {
        {1, "s---cadr-"}, {2, "----ca---"}, {3, "----c----"}, {5, "-vph-----"}, {6, "sv-h----o"},
        {15, "--p------"}, {25, "s---c----"}, {30, "----ca---"}, {7, "---h-----"}, {10, "----c----"},
        {24, "----ca---"}, {0, "---------"},
    };
    for (const Row& r : rows)
        for (int set = 0; set < DigSonCfg::ssCount; ++set)
            EXPECT_EQ(DigSonCfg::InSet(DigSonCfg::TSubtypeSet(set), r.subtype), r.sets[set] != '-')
                << "subtype " << int(r.subtype) << " set " << set;

    // Subtype 6 is always PSBP. Subtype 1 is PSBP only when its drive byte is DrivePsbp, and other
    // subtypes never are.
    EXPECT_TRUE(DigSonCfg::PsbpMode(6, 0));
    EXPECT_TRUE(DigSonCfg::PsbpMode(1, DigSonCfg::DrivePsbp));
    EXPECT_FALSE(DigSonCfg::PsbpMode(1, 1));
    EXPECT_FALSE(DigSonCfg::PsbpMode(2, DigSonCfg::DrivePsbp)) << "only subtype 1 chooses its drive";
    // ARCNET is added only for subtypes in the ARCNET set; 2 is in it and 3 is not.
    EXPECT_EQ(DigSonCfg::CommsModeItems(2), QStringList({"RS232", "RS485", "ARCNET"}));
    EXPECT_EQ(DigSonCfg::CommsModeItems(3), QStringList({"RS232", "RS485"}));
}

TEST(DigSonCfg, MacBlocksHalfDuplexVoltageAndGainRules)
{
    // Without Dual Filter each channel gets the sum of both counts (3 + 2 = 5); with it, each
    // keeps its own. The sum is clamped rather than wrapped: 200 + 100 = 300 → 255.
    EXPECT_EQ(DigSonCfg::MacBlocks(false, 3, 2), std::make_pair(uint8_t(5), uint8_t(5)));
    EXPECT_EQ(DigSonCfg::MacBlocks(true, 3, 2), std::make_pair(uint8_t(3), uint8_t(2)));
    EXPECT_EQ(DigSonCfg::MacBlocks(false, 200, 100), std::make_pair(uint8_t(255), uint8_t(255))) << "no wrap";

    struct Case {
        int main;
        bool stored, checked, enabled;
    };
    // Main mode 1 forces the box on and disables it. Any other mode shows the stored flag and
    // leaves the box enabled.
    for (const Case c : {Case{0, false, false, true}, Case{0, true, true, true}, Case{1, false, true, false},
                         Case{1, true, true, false}, Case{2, false, false, true}}) {
        const DigSonCfg::THalfDuplex r = DigSonCfg::HalfDuplexRule(c.main, c.stored);
        EXPECT_EQ(r.Checked, c.checked) << c.main << c.stored;
        EXPECT_EQ(r.Enabled, c.enabled) << c.main << c.stored;
    }

    // Voltage indexes beyond the list are clamped to its last item, 5 ("20V"). Axis gains are
    // clamped to 0..200, even for a value beyond 32 bits.
    EXPECT_EQ(DigSonCfg::VoltageIndex(3), 3);
    EXPECT_EQ(DigSonCfg::VoltageIndex(5), 5);
    EXPECT_EQ(DigSonCfg::VoltageIndex(9), 5);
    EXPECT_EQ(DigSonCfg::VoltageItems()[5], "20V");
    EXPECT_EQ(DigSonCfg::AxisGain(250), 200);
    EXPECT_EQ(DigSonCfg::AxisGain(-3), 0);
    EXPECT_EQ(DigSonCfg::AxisGain(123456789012), 200);
}

TEST(DigSonCfg, CodecStoresChannelTwoOnlyWhereTheSubtypeHasIt)
{
    // The subtype 6 fixture loads in PSBP mode with channel 1's divisors 4 and length 10.
    TUserCfg block = CfgTest::ReadBlock("digson_sub6_psbp.bin");
    DigSonCfg::TDigSonCfg c;
    c.Load(block);
    EXPECT_TRUE(c.Psbp());
    EXPECT_EQ(c.Chan[0].PsbpLFStart, 4);
    EXPECT_EQ(c.Chan[0].PsbpLFLen, 10);
    c.Chan[1].TxFStart = 1;   // PSBP: channel 2's transmitter frequencies are not stored
    c.Chan[1].TxFEnd = 2;
    c.Chan[1].TxDuty = 7;
    c.Axis[0].Gain = 250;
    TUserCfg out = block;
    c.Store(out);
    // In PSBP mode channel 2's frequencies keep the block's 150000 and 250000, while its duty byte
    // at record offset 41 takes the new 7. The pan gain is clamped from 250 to 200.
    EXPECT_EQ(dsU32(out, DsCh2 + DsTxOf), 150000u);
    EXPECT_EQ(dsU32(out, DsCh2 + DsTxOf + 4), 250000u);
    EXPECT_EQ(out.Bytes[DsCh2 + 41], 7);
    EXPECT_EQ(out.Bytes[DigSonCfg::PanGainAt], 200);

    // Subtype 2 has no second channel, so Store leaves all 43 bytes of channel 2 as in the block,
    // even with a changed duty.
    block.Bytes[TUserCfg::GenericSubtypeAt] = 2;   // one channel
    c.Load(block);
    c.Chan[1].TxDuty = 7;
    out = block;
    c.Store(out);
    EXPECT_TRUE(std::equal(out.Bytes.begin() + DsCh2, out.Bytes.begin() + DsCh2 + 43, block.Bytes.begin() + DsCh2));
}

// --- dialog -----------------------------------------------------------------------------------

TEST(DigSonCfg, Subtype6OpensInPsbpWithTheComputedReceiveFilter)
{
    // Service mode on, so the channel pages are editable.
    CfgTest::TServiceModeScope service(true);
    DigSonDialog d("digson_sub6_psbp.bin");
    QWidget& w = d.dialog;
    EXPECT_EQ(w.windowTitle(), "Digital Sonar Setup");
    EXPECT_TRUE(d.dialog.PsbpMode());
    EXPECT_FALSE(dsNamed(w, "gbTxPsbp")->isHidden());
    EXPECT_TRUE(dsNamed(w, "gbTxDds1")->isHidden());
    EXPECT_TRUE(dsNamed(w, "gbTxDds2")->isHidden());
    EXPECT_TRUE(dsNamed(w, "gbTx2")->isHidden());
    EXPECT_EQ(dsSpin(w, "seTxPsbpHFStart1"), 200000);
    EXPECT_EQ(dsSpin(w, "seTxPsbpLFStart1"), 4);
    EXPECT_EQ(dsSpin(w, "seTxPsbpLFEnd1"), 8);
    EXPECT_EQ(dsSpin(w, "seTxPsbpLFInc1"), 2);
    EXPECT_EQ(dsSpin(w, "seTxPsbpLFLen1"), 10);
    // The receive fields are computed from channel 1's PSBP settings: 200000 Hz with divisors 4..8
    // step 2 and length 10 give 25000, 12500 and 1800. These replace the stale stored 30000, 15000
    // and 500, and the fields are read-only.
    EXPECT_EQ(dsSpin(w, "seRxFStart1"), 25000);
    EXPECT_EQ(dsSpin(w, "seRxFEnd1"), 12500);
    EXPECT_EQ(dsSpin(w, "seRxFiltLen1"), 1800);
    for (const char* computed : {"seRxFStart1", "seRxFEnd1", "seRxFiltLen1"})
        EXPECT_FALSE(dsNamed(w, computed)->isEnabled()) << computed;

    // Stored MAC blocks 1 and 0, no Dual Filter: both channels filter with 1 block.
    EXPECT_EQ(d.head.ClockDivider(235702), 170);
    EXPECT_EQ(RxFilter(d.head, 1, 1800).Divider, 170);
    EXPECT_EQ(dsText(w, "panRxFrequency1"), "235294 Hz");
    EXPECT_EQ(dsText(w, "panMAC_Blocks1"), "1");
    EXPECT_EQ(dsText(w, "panTaps1"), "423");
    EXPECT_EQ(dsText(w, "panMacTime1"), "1,797.75 us");
    // Channel 2 shows 1 even though it stores 0: without Dual Filter both channels show the sum 1
    // + 0.
    EXPECT_EQ(dsText(w, "panMAC_Blocks2"), "1");
    EXPECT_FALSE(dsNamed(w, "chkDualFilter")->isEnabled()) << "channel 2 stores no blocks";

    // Voltage 9 shows the list's last item; half duplex is not offered on subtype 6.
    EXPECT_EQ(dsNamed<QComboBox>(w, "cmbTxVoltage1")->currentText(), "20V");
    EXPECT_TRUE(dsNamed(w, "cmbTxVoltage1")->isEnabled());
    EXPECT_TRUE(dsNamed(w, "cmbTxVoltage2")->isEnabled());
    EXPECT_TRUE(dsNamed(w, "chkHalfDuplex")->isHidden());
    EXPECT_TRUE(dsNamed(w, "gbPhase1")->isHidden());
    EXPECT_TRUE(dsNamed(w, "gbAdc1")->isHidden());
    // Subtype 6 is in neither the drive nor the comms set, so both groups are disabled.
    EXPECT_FALSE(dsNamed(w, "rgTxDrive")->isEnabled());
    EXPECT_FALSE(dsNamed(w, "gbCommsMode")->isEnabled());
    auto* pages = dsNamed<QTabWidget>(w, "pcPages");
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(dsNamed(w, "tsChan2"))));

    // On OK: voltage 9 is stored as index 5 and the gain as 200. The computed receive fields and
    // the rate 235294 overwrite the stale ones, and both MAC counts keep their stored 1 and 0. The
    // result is then compared byte for byte with the golden block.
    d.dialog.btnOK->click();
    const TUserCfg& c = d.dialog.Cfg;
    EXPECT_EQ(c.Bytes[DsCh1 + DsVoltageOf], 5);
    EXPECT_EQ(c.Bytes[DigSonCfg::PanGainAt], 200);
    EXPECT_EQ(dsU32(c, DsCh1 + DsRxFStartOf), 25000u);
    EXPECT_EQ(dsU32(c, DsCh1 + DsRxFEndOf), 12500u);
    EXPECT_EQ(dsU32(c, DsCh1 + DsRxFiltLenOf), 1800u);
    EXPECT_EQ(dsU32(c, DsCh1 + DsSampleRateOf), 235294u);
    EXPECT_EQ(c.Bytes[DsCh1 + DsMacOf], 1);
    EXPECT_EQ(c.Bytes[DsCh2 + DsMacOf], 0);
    EXPECT_EQ(c.Bytes[DigSonCfg::DualFilterAt], 0) << "the box is off while channel 2 has no blocks";
    CfgTest::ExpectGolden(c, "digson_sub6_ok.golden.bin");
}

TEST(DigSonCfg, TheDialogsGroupsFollowTheSubtype)
{
    CfgTest::TServiceModeScope service(true);
    // Each row starts from the DDS fixture with only the subtype byte changed, so every difference
    // comes from the subtype.
    struct Row {
        uint8_t subtype;
        bool chan2, voltage, phase, halfDuplexShown, comms;
        int commsItems;
        bool adc, drive, psbp;
    };
    const Row rows[] = {
        {1, true, false, false, true, true, 3, true, true, false},
        {2, false, false, false, true, true, 3, false, false, false},
        {3, false, false, false, true, true, 2, false, false, false},
        {5, false, true, true, false, false, 2, false, false, false},
        {6, true, true, false, false, false, 2, false, false, true},
        {15, false, false, true, true, false, 2, false, false, false},
        {25, true, false, false, true, true, 2, false, false, false},
        {30, false, false, false, true, true, 3, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.subtype));
        TUserCfg block = CfgTest::ReadBlock("digson_sub1_dds.bin");
        block.Bytes[TUserCfg::GenericSubtypeAt] = r.subtype;
        DigSonDialog d(block);
        QWidget& w = d.dialog;
        auto* pages = dsNamed<QTabWidget>(w, "pcPages");
        EXPECT_EQ(pages->isTabVisible(pages->indexOf(dsNamed(w, "tsChan2"))), r.chan2);
        EXPECT_EQ(!dsNamed(w, "cmbTxVoltage1")->isHidden(), r.voltage);
        EXPECT_EQ(!dsNamed(w, "lblTxVoltage1")->isHidden(), r.voltage);
        EXPECT_EQ(dsNamed(w, "cmbTxVoltage1")->isEnabled(), r.voltage);
        EXPECT_EQ(dsNamed(w, "cmbTxVoltage2")->isEnabled(), r.voltage);
        EXPECT_EQ(!dsNamed(w, "gbPhase1")->isHidden(), r.phase);
        EXPECT_EQ(!dsNamed(w, "chkHalfDuplex")->isHidden(), r.halfDuplexShown);
        EXPECT_EQ(dsNamed(w, "gbCommsMode")->isEnabled(), r.comms);
        EXPECT_EQ(dsNamed<QComboBox>(w, "cbCommsModeAux")->count(), r.commsItems);
        EXPECT_EQ(!dsNamed(w, "gbAdc1")->isHidden(), r.adc);
        EXPECT_EQ(dsNamed(w, "rgTxDrive")->isEnabled(), r.drive);
        EXPECT_EQ(d.dialog.PsbpMode(), r.psbp);
        EXPECT_EQ(!dsNamed(w, "gbTxPsbp")->isHidden(), r.psbp);
        EXPECT_EQ(dsNamed(w, "seRxFStart1")->isEnabled(), !r.psbp);
        // Only subtypes without ARCNET are checked here, since those are the ones where the stored
        // value 2 has no list item.
        if (r.commsItems == 2) {
            d.dialog.btnOK->click();   // the stored ARCNET aux mode is not in the list: kept
            EXPECT_EQ(d.dialog.Cfg.Bytes[DigSonCfg::CommsAuxAt], 2);
        }
    }
}

TEST(DigSonCfg, MacBlocksFollowDualFilterAndTheStoredCountsStay)
{
    CfgTest::TServiceModeScope service(true);
    // The subtype 1 fixture stores MAC counts 3 and 2. Without Dual Filter both channels show
    // their sum, 5.
    DigSonDialog d("digson_sub1_dds.bin");
    QWidget& w = d.dialog;
    EXPECT_FALSE(d.dialog.PsbpMode());
    EXPECT_FALSE(dsNamed(w, "gbTxDds1")->isHidden());
    EXPECT_TRUE(dsNamed(w, "gbTxPsbp")->isHidden());
    EXPECT_EQ(dsText(w, "panMAC_Blocks1"), "5");
    EXPECT_EQ(dsText(w, "panMAC_Blocks2"), "5");
    auto* dual = dsNamed<QCheckBox>(w, "chkDualFilter");
    ASSERT_TRUE(dual->isEnabled());
    EXPECT_FALSE(dual->isChecked());
    EXPECT_TRUE(dsNamed(w, "seRxFiltLen2")->isEnabled());

    // Dual Filter gives each channel its own count. Channel 2's filter length is then disabled and
    // copies channel 1's, first the fixture's 1000, then the edited 1200.
    dual->click();
    EXPECT_TRUE(dual->isChecked());
    EXPECT_EQ(dsText(w, "panMAC_Blocks1"), "3");
    EXPECT_EQ(dsText(w, "panMAC_Blocks2"), "2");
    // Subtype 1: under Dual Filter channel 2's filter length follows channel 1.
    EXPECT_FALSE(dsNamed(w, "seRxFiltLen2")->isEnabled());
    EXPECT_EQ(dsSpin(w, "seRxFiltLen2"), 1000);
    dsNamed<QSpinBox>(w, "seRxFiltLen1")->setValue(1200);
    EXPECT_EQ(dsSpin(w, "seRxFiltLen2"), 1200);
    // Channel 2's rate uses its own 2 blocks at 1200 us. Channel 1's stored rate uses its 3
    // blocks, as checked after OK.
    const TRxFilterResult f2 = RxFilter(d.head, 2, 1200);
    EXPECT_EQ(dsText(w, "panRxFrequency2"), f2.RateText.toStdString());

    d.dialog.btnOK->click();
    const TUserCfg& c = d.dialog.Cfg;
    EXPECT_EQ(c.Bytes[DsCh1 + DsMacOf], 3);
    EXPECT_EQ(c.Bytes[DsCh2 + DsMacOf], 2);
    EXPECT_EQ(c.Bytes[DigSonCfg::DualFilterAt], 1);
    EXPECT_EQ(dsU32(c, DsCh2 + DsRxFiltLenOf), 1200u);
    EXPECT_EQ(dsU32(c, DsCh2 + DsSampleRateOf), f2.Rate);
    EXPECT_EQ(dsU32(c, DsCh1 + DsSampleRateOf), RxFilter(d.head, 3, 1200).Rate);
}

TEST(DigSonCfg, HalfDuplexFollowsTheMainCommsMode)
{
    CfgTest::TServiceModeScope service(true);
    // Main mode RS485 is mode 1, so half duplex shows checked and disabled whatever byte 133
    // holds.
    DigSonDialog d("digson_sub1_dds.bin");   // main RS485, byte 133 clear
    QWidget& w = d.dialog;
    auto* half = dsNamed<QCheckBox>(w, "chkHalfDuplex");
    auto* main = dsNamed<QComboBox>(w, "cbCommsModeMain");
    EXPECT_FALSE(half->isHidden());
    EXPECT_TRUE(half->isChecked());
    EXPECT_FALSE(half->isEnabled());
    EXPECT_EQ(main->count(), 3) << "subtype 1 offers ARCNET";
    EXPECT_EQ(dsNamed<QComboBox>(w, "cbCommsModeAux")->currentText(), "ARCNET");

    // activated is emitted for user choices only, so the test emits it after setCurrentIndex to
    // run the dialog's handler.
    main->setCurrentIndex(0);
    emit main->activated(0);
    // Under RS232 the cleared stored flag shows and the box is enabled. Clicking it then stores 1
    // along with main mode 0.
    EXPECT_FALSE(half->isChecked()) << "the stored flag is clear";
    EXPECT_TRUE(half->isEnabled());
    half->click();
    d.dialog.btnOK->click();
    EXPECT_EQ(d.dialog.Cfg.Bytes[DigSonCfg::CommsMainAt], 0);
    EXPECT_EQ(d.dialog.Cfg.Bytes[DigSonCfg::HalfDuplexAt], 1);
}

TEST(DigSonCfg, OutsideServiceModeTheChannelPagesAreDisabledAndTheirBytesKept)
{
    // Service mode off: the channel and calibration pages are disabled, but the axis grid stays
    // editable.
    CfgTest::TServiceModeScope service(false);
    DigSonDialog d("digson_sub6_psbp.bin");   // stale receive fields, voltage 9, alpha 1234
    QWidget& w = d.dialog;
    for (const char* page : {"tsChan1", "tsChan2", "tsCalibration"})
        EXPECT_FALSE(dsNamed(w, page)->isEnabled()) << page;
    EXPECT_FALSE(dsNamed(w, "seRxFiltAlpha1")->isEnabled());
    EXPECT_TRUE(dsNamed(w, "grAxis")->isEnabled());
    // Both channel records come back exactly as loaded, including the stale receive fields and
    // voltage 9 that service mode would rewrite. Compare the Subtype6Opens test, where these
    // become 5 and 235294.
    d.dialog.btnOK->click();
    const TUserCfg& c = d.dialog.Cfg;
    EXPECT_TRUE(std::equal(c.Bytes.begin() + DsCh1, c.Bytes.begin() + DsCh2 + 43, d.block.Bytes.begin() + DsCh1))
        << "both channel records as loaded";
    EXPECT_EQ(c.Bytes[DigSonCfg::PanGainAt], 200) << "the axes are not on those pages";
}

TEST(DigSonCfg, PsbpDivisorZeroKeepsTheReceiveFieldsAndShowsInvalid)
{
    CfgTest::TServiceModeScope service(true);
    // Each divisor is zeroed in its own fresh dialog.
    for (const char* divisor : {"seTxPsbpLFStart1", "seTxPsbpLFEnd1"}) {
        SCOPED_TRACE(divisor);
        DigSonDialog d("digson_sub6_psbp.bin");
        QWidget& w = d.dialog;
        // A zero divisor makes the PSBP receive band invalid. The spin boxes keep the values
        // computed on opening, channel 1 shows "Invalid" with no MAC time, and channel 2 keeps its
        // own filter.
        dsNamed<QSpinBox>(w, divisor)->setValue(0);
        EXPECT_EQ(dsSpin(w, "seRxFStart1"), 25000);
        EXPECT_EQ(dsSpin(w, "seRxFEnd1"), 12500);
        EXPECT_EQ(dsSpin(w, "seRxFiltLen1"), 1800);
        EXPECT_EQ(dsText(w, "panRxFrequency1"), "Invalid");
        EXPECT_EQ(dsText(w, "panMacTime1"), "");
        EXPECT_EQ(dsText(w, "panRxFrequency2"), RxFilter(d.head, 1, 2000).RateText.toStdString())
            << "channel 2 is its own";
        // OK stores the receive fields and the rate computed on opening. The PSBP bytes 33..36 are
        // stored as entered, zero included.
        d.dialog.btnOK->click();
        const TUserCfg& c = d.dialog.Cfg;
        EXPECT_EQ(dsU32(c, DsCh1 + DsRxFStartOf), 25000u);
        EXPECT_EQ(dsU32(c, DsCh1 + DsRxFEndOf), 12500u);
        EXPECT_EQ(dsU32(c, DsCh1 + DsRxFiltLenOf), 1800u);
        EXPECT_EQ(dsU32(c, DsCh1 + DsSampleRateOf), 235294u);
        const uint8_t psbp[4] = {c.Bytes[DsCh1 + 33], c.Bytes[DsCh1 + 34], c.Bytes[DsCh1 + 35], c.Bytes[DsCh1 + 36]};
        EXPECT_EQ(psbp[0], QString(divisor) == "seTxPsbpLFStart1" ? 0 : 4) << "stored as entered";
        EXPECT_EQ(psbp[1], QString(divisor) == "seTxPsbpLFEnd1" ? 0 : 8);
        EXPECT_EQ(psbp[2], 2);
        EXPECT_EQ(psbp[3], 10);
    }
}

// A stored divisor of 0 shows the stored receive fields, also when a file replaces a valid block:
// the filters are not generated from a half-loaded set of PSBP fields.
TEST(DigSonCfg, StoredPsbpDivisorZeroShowsTheStoredReceiveFields)
{
    CfgTest::TServiceModeScope service(true);
    // A file block with other stored receive fields, an HF of 300000 and a zero start divisor. The
    // file choice hook makes Load Cfg read it.
    TUserCfg file = CfgTest::ReadBlock("digson_sub6_psbp.bin");
    LE::put32(file.Bytes.data() + DsCh1 + DsRxFStartOf, 31000);
    LE::put32(file.Bytes.data() + DsCh1 + DsRxFEndOf, 16000);
    LE::put32(file.Bytes.data() + DsCh1 + DsRxFiltLenOf, 700);
    LE::put32(file.Bytes.data() + DsCh1 + DsTxOf, 300000);
    file.Bytes[DsCh1 + 33] = 0;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("zero.UserBBCfg");
    CfgTest::WriteBlock(file, path);
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });

    // The dialog first opens on the valid fixture, so its receive fields start computed (25000).
    DigSonDialog d("digson_sub6_psbp.bin");
    QWidget& w = d.dialog;
    ASSERT_EQ(dsSpin(w, "seRxFStart1"), 25000);
    dsNamed<QPushButton>(w, "btnLoadCfg")->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    // After the load the file's HF shows, but the receive fields are the file's stored 31000,
    // 16000 and 700, not values derived from its PSBP fields.
    EXPECT_EQ(dsSpin(w, "seTxPsbpHFStart1"), 300000);
    EXPECT_EQ(dsSpin(w, "seRxFStart1"), 31000);
    EXPECT_EQ(dsSpin(w, "seRxFEnd1"), 16000);
    EXPECT_EQ(dsSpin(w, "seRxFiltLen1"), 700);
    EXPECT_EQ(dsText(w, "panRxFrequency1"), "Invalid");
    d.dialog.btnOK->click();
    EXPECT_EQ(dsU32(d.dialog.Cfg, DsCh1 + DsSampleRateOf), 7u) << "the stored rate stays";
    EXPECT_EQ(dsU32(d.dialog.Cfg, DsCh1 + DsRxFStartOf), 31000u);
}

TEST(DigSonCfg, NoMacBlocksShowsInvalidWithNoMacTimeAndStoresRateZero)
{
    CfgTest::TServiceModeScope service(true);
    TUserCfg block = CfgTest::ReadBlock("digson_sub1_dds.bin");
    // With zero MAC blocks on both channels, the rates show "Invalid" and OK stores a rate of 0
    // over the 12345 that was stored.
    block.Bytes[DsCh1 + DsMacOf] = 0;   // a fresh block
    block.Bytes[DsCh2 + DsMacOf] = 0;
    LE::put32(block.Bytes.data() + DsCh1 + DsSampleRateOf, 12345);
    DigSonDialog dd(block);
    TfrmDigSonV4CfgSetup& d = dd.dialog;
    for (const char* ch : {"1", "2"}) {
        EXPECT_EQ(dsText(d, QString("panRxFrequency") + ch), "Invalid") << ch;
        EXPECT_EQ(dsText(d, QString("panMacTime") + ch), "") << ch;
        EXPECT_EQ(dsText(d, QString("panMAC_Blocks") + ch), "0") << ch;
    }
    d.btnOK->click();
    EXPECT_EQ(dsU32(d.Cfg, DsCh1 + DsSampleRateOf), 0u);
    EXPECT_EQ(dsU32(d.Cfg, DsCh2 + DsSampleRateOf), 0u);
}

TEST(DigSonCfg, AxisCellsAreWholeNumbersOfTheirRange)
{
    CfgTest::TServiceModeScope service(true);
    TestSupport::TScriptedPrompts prompts;
    struct Case {
        int row, col;
        const char* cell;
        int stored;   // -1: refused
    };
    // Column 0 is the gain byte, clamped to 0..200 (1000 → 200, -5 → 0). Other columns are uint16
    // values. Values out of range, negative, non-numeric, fractional or empty are refused.
    const Case cases[] = {
        {0, 0, "1000", 200}, {0, 0, "-5", 0}, {1, 0, "77", 77}, {0, 1, "65535", 65535},
        {1, 4, "0", 0},      {0, 1, "65536", -1}, {1, 2, "-1", -1}, {0, 0, "abc", -1},
        {1, 3, "1.5", -1},   {0, 4, "", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        // A fresh dialog per case, so every refusal can be compared with the untouched fixture.
        DigSonDialog d("digson_sub1_dds.bin");
        auto* grid = dsNamed<QTableWidget>(d.dialog, "grAxis");
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->verticalHeaderItem(1)->text(), "Tilt");
        EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "RL");
        grid->item(k.row, k.col)->setText(k.cell);
        prompts.told.clear();
        d.dialog.btnOK->click();
        // A refused cell keeps the dialog open with one message naming the grid, and stores
        // nothing.
        if (k.stored < 0) {
            EXPECT_EQ(d.dialog.ModalResult(), mrNone) << "the dialog stays open";
            ASSERT_EQ(prompts.told.size(), 1);
            EXPECT_TRUE(prompts.told[0].contains("grAxis")) << prompts.told[0].toStdString();
            EXPECT_EQ(d.dialog.Cfg.Bytes, d.block.Bytes);
            continue;
        }
        EXPECT_EQ(d.dialog.ModalResult(), mrOk);
        // Gains are bytes at PanGainAt + row. Columns 1..4 are 16-bit values at PanAxisAt or
        // TiltAxisAt plus 2 × (column − 1); for example, row 1 column 4 is TiltAxisAt + 6.
        const int axisAt = k.row == 0 ? DigSonCfg::PanAxisAt : DigSonCfg::TiltAxisAt;
        const int at = k.col == 0 ? DigSonCfg::PanGainAt + k.row : axisAt + 2 * (k.col - 1);
        EXPECT_EQ(k.col == 0 ? d.dialog.Cfg.Bytes[size_t(at)] : LE::get16(d.dialog.Cfg.Bytes.data() + at),
                  k.stored);
    }

    // Save Cfg refuses the same way and writes no file.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("bad.UserBBCfg");
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    DigSonDialog d("digson_sub1_dds.bin");
    dsNamed<QTableWidget>(d.dialog, "grAxis")->item(1, 1)->setText("x");
    prompts.told.clear();
    dsNamed<QPushButton>(d.dialog, "btnSaveCfg")->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(prompts.told.size(), 1);
    // The message names the cell by its headers: row Tilt and column SpR, column 1.
    EXPECT_TRUE(prompts.told[0].startsWith("grAxis, row Tilt, column SpR")) << prompts.told[0].toStdString();
    EXPECT_EQ(d.dialog.Cfg.Bytes, d.block.Bytes);
}

TEST(DigSonCfg, EditedSubtype1ControlsStoreAsExpected)
{
    // Subtype 1 with the DDS drive: the ADC group and the drive choice show, and the voltage
    // controls are hidden and disabled.
    CfgTest::TServiceModeScope service(true);
    DigSonDialog d("digson_sub1_dds.bin");
    QWidget& w = d.dialog;
    EXPECT_FALSE(dsNamed(w, "gbAdc1")->isHidden());
    EXPECT_EQ(dsNamed<QComboBox>(w, "cbADC8100_2")->currentText(), "19.5 dB");
    EXPECT_TRUE(dsNamed(w, "rgTxDrive")->isEnabled());
    EXPECT_TRUE(dsNamed(w, "cmbTxVoltage1")->isHidden());
    EXPECT_FALSE(dsNamed(w, "cmbTxVoltage2")->isEnabled());

    dsNamed<QSpinBox>(w, "seTxFStart1")->setValue(96000);
    dsNamed<QSpinBox>(w, "seTxFEnd2")->setValue(230000);
    dsNamed<QDoubleSpinBox>(w, "seRxFiltAlpha1")->setValue(0.125);
    dsNamed<QSpinBox>(w, "seRxDetectOffset2")->setValue(-1000);
    dsNamed<QComboBox>(w, "cbADC8100_1")->setCurrentIndex(3);
    dsNamed<QSpinBox>(w, "seAuxCommRate")->setValue(10000);
    dsNamed<QCheckBox>(w, "chkHasMotor")->setChecked(true);
    dsNamed<QTableWidget>(w, "grAxis")->item(1, 4)->setText("4321");
    // The PSBP drive: channel 1's transmitter goes in the PSBP layout, channel 2's frequencies stay.
    dsNamed<QRadioButton>(w, "rbTxDrive2")->click();
    EXPECT_TRUE(d.dialog.PsbpMode());
    EXPECT_FALSE(dsNamed(w, "gbTxPsbp")->isHidden());
    dsNamed<QSpinBox>(w, "seTxPsbpHFStart1")->setValue(300000);
    dsNamed<QSpinBox>(w, "seTxPsbpLFStart1")->setValue(3);
    dsNamed<QSpinBox>(w, "seTxPsbpLFEnd1")->setValue(5);
    dsNamed<QSpinBox>(w, "seTxPsbpLFInc1")->setValue(1);
    dsNamed<QSpinBox>(w, "seTxPsbpLFLen1")->setValue(20);
    // S = 3 + 4 + 5 = 12: 12 x 2 x 20 / 300000 s = 1600 us; 50000 and 30000 Hz.
    EXPECT_EQ(dsSpin(w, "seRxFiltLen1"), 1600);
    EXPECT_EQ(dsSpin(w, "seRxFStart1"), 50000);
    EXPECT_EQ(dsSpin(w, "seRxFEnd1"), 30000);
    d.dialog.btnOK->click();
    const TUserCfg& c = d.dialog.Cfg;
    // Drive byte 2 comes from rbTxDrive2, and channel 1's transmitter start at 29 holds the HF
    // 300000. Channel 2's end keeps the fixture's 210000 despite the 230000 entered. Alpha 0.125
    // is stored as 1250 at record offset 16, a factor of 10000.
    EXPECT_EQ(c.Bytes[DigSonCfg::TxDriveAt], 2);
    EXPECT_EQ(dsU32(c, DsCh1 + DsTxOf), 300000u);
    EXPECT_EQ(dsU32(c, DsCh2 + DsTxOf + 4), 210000u) << "not stored in PSBP mode";
    EXPECT_EQ(LE::get16(c.Bytes.data() + DsCh1 + 16), 1250);
    EXPECT_EQ(c.Bytes[DsCh1 + DsVoltageOf], 1) << "no voltage on subtype 1";
    CfgTest::ExpectGolden(c, "digson_sub1_edit.golden.bin");
}

TEST(DigSonCfg, BoardRevNamesTheSubtypeFromTheSettings)
{
    // Settings hold "PSBP Sonar" under System\Generic as the value named 6, the subtype.
    Registry::RegHive hive;
    TRegistryCtrl reg(nullptr, &hive);
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Test\\Velkor"));
    reg.WriteString(QStringLiteral("System\\Generic"), QStringLiteral("6"), QStringLiteral("PSBP Sonar"));
    DigSonDialog d("digson_sub6_psbp.bin");
    // Without a settings store on the head the label is empty. CfgToControls reloads it once
    // RegCtrl is set.
    EXPECT_EQ(dsText(d.dialog, "panBoardRev"), "") << "no settings store";
    d.head.RegCtrl = &reg;
    d.dialog.CfgToControls();
    EXPECT_EQ(dsText(d.dialog, "panBoardRev"), "PSBP Sonar");
    // Subtype 1 has no value in the settings, so the label is empty again.
    d.dialog.Cfg.Bytes[TUserCfg::GenericSubtypeAt] = 1;
    d.dialog.CfgToControls();
    EXPECT_EQ(dsText(d.dialog, "panBoardRev"), "") << "no name for subtype 1";
    d.head.RegCtrl = nullptr;
}

TEST(DigSonCfg, CalibrationPageAndButtonsGoThroughTheHead)
{
    CfgTest::TServiceModeScope service(true);
    // A simulated type 15 head holds the subtype 6 fixture and reports 4 calibration channels. The
    // head object is connected and made active, and the test pumps until it has received the
    // configuration.
    CfgTest::TSimHeadRig rig("digson", 21, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)));
    TSimHeadNode& sim = rig.sim;
    TestSupport::TestSonarHead& head = rig.head;
    sim.Head().SetHeadType(15);
    sim.Head().SetUserCfg(CfgTest::ReadBlock("digson_sub6_psbp.bin"));
    sim.Head().SetCalibrationChannels(4);
    rig.Connect();
    head.SetActive(true);
    sim.tick();
    sim.tick();
    ASSERT_TRUE(pumpUntil([&] { return head.HasUserCfg; }));
    // Registers the dialog under its class name and installs the dialogs, so EditConfig opens this
    // dialog modally. OnModal queues its action before the modal loop starts.
    TCfgDialogRegistry::Instance().Register("TfrmDigSonV4CfgSetup",
                                            [](TConHead* h) { return new TfrmDigSonV4CfgSetup(h); });
    InstallCfgDialogs();

    std::string before, after, zeroed;
    int rows = -1;
    CfgTest::OnModal<TfrmDigSonV4CfgSetup>([&](TfrmDigSonV4CfgSetup& dialog) {
        TfrmDigSonV4CfgSetup* d = &dialog;
        before = dsText(*d, "panCalStatus");
        // The calibration replies arrive through the head asynchronously, so the status is pumped
        // until it changes. The grid then has one row per simulated channel, 4.
        dsNamed<QPushButton>(*d, "btnCalibrate")->click();
        pumpUntil([&] { return dsText(*d, "panCalStatus") == "Calibrated"; });
        after = dsText(*d, "panCalStatus");
        rows = dsNamed<QTableWidget>(*d, "grCalibrationData")->rowCount();
        dsNamed<QPushButton>(*d, "btnZeroCalibrate")->click();
        pumpUntil([&] { return dsText(*d, "panCalStatus") != "Calibrated"; });
        zeroed = dsText(*d, "panCalStatus");
        // Cancel makes EditConfig return false. Each button sent exactly one request to the
        // simulated head.
        d->btnCancel->click();
    });
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(before, "NOT Calibrated !!");
    EXPECT_EQ(after, "Calibrated");
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(zeroed, "NOT Calibrated !!");
    EXPECT_EQ(sim.Head().ReceivedCount(mtFpgaDoCalibrate), 1);
    EXPECT_EQ(sim.Head().ReceivedCount(mtZeroFpgaCalibration), 1);

    // Undoes the registration and the provider, then deactivates the head and the simulation.
    TCfgDialogRegistry::Instance().Unregister("TfrmDigSonV4CfgSetup");
    InstallCfgFormProvider(nullptr);
    head.SetActive(false);
    sim.SetActive(false);
}

TEST(CfgRoundTrip, DigSon)
{
    auto loadStore = [](TUserCfg& c) {
        DigSonCfg::TDigSonCfg f;
        f.Load(c);
        f.Store(c);
    };
    // Channel 2 only on the subtypes that have it.
    for (uint8_t sub : {1, 6, 25})
        CfgTest::ExpectRoundTrip(loadStore, 15, sub, {{DsCh1, 160}});
    for (uint8_t sub : {2, 3, 5, 15, 30})
        CfgTest::ExpectRoundTrip(loadStore, 15, sub, {{DsCh1, DsCh1 + 42}, {DigSonCfg::HalfDuplexAt, 160}});

    // Through the dialog, in service mode: what it stores it shows again unchanged (fewer seeds:
    // each one opens two dialogs).
    CfgTest::TServiceModeScope service(true);
    // Through the dialog, with 8 seeds; the covered range is narrower, up to byte 132 when channel
    // 2 exists.
    for (uint8_t sub : {1, 2, 6}) {
        CfgTest::ExpectRoundTrip(
            [](TUserCfg& c) {
                DigSonDialog d(c);
                d.dialog.btnOK->click();
                c = d.dialog.Cfg;
            },
            15, sub, {{DsCh1, sub == 2 ? DsCh1 + 42 : 132}, {DigSonCfg::HalfDuplexAt, 160}}, 8);
    }

    // Load Cfg sets the length.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("digson.UserBBCfg");
    // The file stores a length of 0 and a pan gain of 33. The dialog's own length is set to 7
    // before the load.
    TUserCfg file = CfgTest::ReadBlock("digson_sub6_psbp.bin");
    LE::put16(file.Bytes.data() + TUserCfg::CfgLengthAt, 0);
    file.Bytes[DigSonCfg::PanGainAt] = 33;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.Bytes.data()), qint64(file.Bytes.size()));
    }
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    DigSonDialog d("digson_sub6_psbp.bin");
    LE::put16(d.dialog.Cfg.Bytes.data() + TUserCfg::CfgLengthAt, 7);
    dsNamed<QPushButton>(d.dialog, "btnLoadCfg")->click();
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    // After Load Cfg the length is 161, the fixtures' length, whatever the file and the dialog
    // held. The file's gain of 33 shows in the grid.
    EXPECT_EQ(d.dialog.Cfg.CfgLength(), 161);
    EXPECT_EQ(dsNamed<QTableWidget>(d.dialog, "grAxis")->item(0, 0)->text(), "33");
}
