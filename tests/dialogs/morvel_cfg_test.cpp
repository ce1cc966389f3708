/*
 * Tests the Morvel hub configuration: the TMorvelCfg codec and the TfrmMorvelV4CfgSetup dialog
 * that edits a stored byte block. Each dialog test builds a MorvelDialog on a block read from a
 * test file, changes controls by name, presses OK and checks single bytes or compares the whole
 * block with a golden file. The tests cover the ARCNET level byte, the receiver bit mask, the
 * transducer float table, values outside the controls' ranges, service mode, both FPGA lines,
 * calibration messages, registration, and Load Cfg. Tests that install a file choice or a
 * service-mode query clear it again at the end, so later tests do not inherit it.
 */
#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/morvel_cfg.h"
#include "links/dialogs/morvel_cfg_setup.h"
#include "links/dialogs/qelm_cfg_setup.h"
#include "links/dialogs/register_cfg_dialogs.h"
#include "platform/reg_tree.h"
#include "support/recording_node.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using TestSupport::TScriptedPrompts;

namespace {

// Block offsets: the ARCNET level byte, the receiver bit mask, and the start of the transducer
// table, which holds 5 rows of 3 little-endian floats (60 bytes, so 74..133).
constexpr int MorvelArcnetAt = 53, MorvelReceiversAt = 73, MorvelXdcrsAt = 74;

template <class T>
T* morvelControl(QWidget* Dialog, const char* Name)
{
    // Looks the control up by object name and casts it to T. A missing control or one of another
    // type gives null; EXPECT_NE records the failure but the null is still returned to the caller.
    auto* w = qobject_cast<T*>(TBasicUserCfgSetupForm::FindNamedControl(QLatin1String(Name), Dialog));
    EXPECT_NE(w, nullptr) << "no control " << Name;
    return w;
}

QRadioButton* morvelRadio(QWidget* Group, const QString& Caption)
{
    // Matches the exact caption among every radio button below Group; ADD_FAILURE is non-fatal, so
    // the caller gets null when nothing matches.
    for (auto* rb : Group->findChildren<QRadioButton*>())
        if (rb->text() == Caption)
            return rb;
    ADD_FAILURE() << "no item " << Caption.toStdString();
    return nullptr;
}

QCheckBox* morvelCheck(QWidget* Group, const QString& Caption)
{
    for (auto* cb : Group->findChildren<QCheckBox*>())
        if (cb->text() == Caption)
            return cb;
    ADD_FAILURE() << "no box " << Caption.toStdString();
    return nullptr;
}

// The hub's dialog on a head that holds the block, with a settings store that names board 33.
struct MorvelDialog {
    // Declaration order matters: reg is built with a pointer to hive, and dialog keeps a pointer
    // to head.Head. Members are destroyed in reverse order, so the dialog goes first.
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    CfgTest::TDialogHead head;
    std::unique_ptr<TfrmMorvelV4CfgSetup> dialog;

    explicit MorvelDialog(const TUserCfg& Cfg, std::function<void(TfrmMorvelV4CfgSetup&)> BeforeShow = {}) : head(Cfg)
    {
        // The board name is stored under the key "33"; the USBL test expects the dialog to show it
        // in panRuvelBoardRev.
        reg.WriteString(QStringLiteral("System\\Generic"), QStringLiteral("33"), QStringLiteral("Ruvel100 RevB"));
        head.Head.RegCtrl = &reg;
        dialog = std::make_unique<TfrmMorvelV4CfgSetup>(&head.Head);
        // Head, Node and Cfg are set after construction and before show(). BeforeShow runs last,
        // so a test's FPGA or calibration fields are in place when the controls are filled, as the
        // FPGA and calibration tests check.
        dialog->Head = &head.Head;
        dialog->Node = head.Head.Node();
        dialog->Cfg = Cfg;
        if (BeforeShow)
            BeforeShow(*dialog);
        dialog->show();
    }
    template <class T>
    T* control(const char* Name) { return morvelControl<T>(dialog.get(), Name); }
    bool pageShown(const char* Name)
    {
        // Looks up the tab page that holds the named page widget and reports whether that tab is
        // visible, not whether the widget is visible.
        auto* tabs = control<QTabWidget>("pcMorvel");
        return tabs->isTabVisible(tabs->indexOf(control<QWidget>(Name)));
    }
    void ok()
    {
        // Asserts that OK was accepted; refusal cases click btnOK directly instead so they can
        // expect mrNone.
        dialog->btnOK->click();
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    }
};

float morvelXdcr(const TUserCfg& Cfg, int Row, int Col)
{
    // Reads cell (Row, Col) at 74 + 12·Row + 4·Col; for example, row 3, column 1 is at 74 + 36 + 4
    // = 114.
    return LE::getF32(Cfg.Bytes.data() + MorvelXdcrsAt + 12 * Row + 4 * Col);
}

} // namespace

TEST(HubCardPodCfg, MorvelArcnetLevelZeroIsTtlAndNormalAnalogStoresOne)
{
    const TUserCfg block = CfgTest::ReadBlock("morvel_hub.bin");
    // A stored 0 loads as ArcnetTtl; clearing the flag stores 1, and the dialog's "Normal Analog"
    // radio stores the same 1.
    ASSERT_EQ(block.Bytes[MorvelArcnetAt], 0);

    TMorvelCfg f;
    f.Load(block);
    EXPECT_TRUE(f.ArcnetTtl);
    f.ArcnetTtl = false;
    TUserCfg stored = block;
    f.Store(stored);
    EXPECT_EQ(stored.Bytes[MorvelArcnetAt], 1);

    MorvelDialog d(block);
    auto* group = d.control<QWidget>("rgArcnetMode");
    EXPECT_TRUE(morvelRadio(group, "TTL")->isChecked());
    EXPECT_FALSE(morvelRadio(group, "Normal Analog")->isChecked());
    morvelRadio(group, "Normal Analog")->setChecked(true);
    d.ok();
    EXPECT_EQ(d.dialog->Cfg.Bytes[MorvelArcnetAt], 1);
}

TEST(HubCardPodCfg, MorvelReceiversAreRebuiltFromTheChecks)
{
    // Receiver i maps to bit i+1: Rx0 and Rx3 give 0x02 | 0x10 = 0x12, and all four give 0x1E.
    EXPECT_EQ(TMorvelCfg::ReceiverBits({true, false, false, true}), 0x12);
    EXPECT_EQ(TMorvelCfg::ReceiverBits({true, true, true, true}), 0x1E);

    // The stored byte has bit 0 set, which is no receiver's: it goes.
    const TUserCfg block = CfgTest::ReadBlock("morvel_usbl.bin");
    // 0x05 has bits 0 and 2 set; bit 2 is Rx1, so only Rx1 shows checked. After Rx0 and Rx3 are
    // checked and Rx1 is cleared, 0x02 | 0x10 = 0x12 is stored, with bit 0 gone.
    ASSERT_EQ(block.Bytes[MorvelReceiversAt], 0x05);
    MorvelDialog d(block);
    auto* rx = d.control<QWidget>("cgReceivers");
    EXPECT_TRUE(morvelCheck(rx, "Rx1")->isChecked());
    for (const char* name : {"Rx0", "Rx2", "Rx3"})
        EXPECT_FALSE(morvelCheck(rx, name)->isChecked()) << name;
    morvelCheck(rx, "Rx0")->setChecked(true);
    morvelCheck(rx, "Rx1")->setChecked(false);
    morvelCheck(rx, "Rx3")->setChecked(true);
    d.ok();
    EXPECT_EQ(d.dialog->Cfg.Bytes[MorvelReceiversAt], 0x12);
}

// The USBL hub: its daughter board's page, edited and stored, compared byte for byte.
TEST(HubCardPodCfg, MorvelUsblDialogStoresWhatItShows)
{
    const TUserCfg block = CfgTest::ReadBlock("morvel_usbl.bin");
    MorvelDialog d(block);
    EXPECT_EQ(d.dialog->windowTitle(), "Morvel Setup");
    EXPECT_TRUE(d.pageShown("tsRuvel100"));
    EXPECT_TRUE(d.pageShown("tsCalibration"));
    EXPECT_EQ(d.control<QLabel>("panRuvelBoardRev")->text(), "Ruvel100 RevB");
    EXPECT_EQ(d.control<QComboBox>("cbPortBMode")->currentText(), "RS422");
    EXPECT_EQ(d.control<QComboBox>("cbPortCMode")->currentText(), "ARCNET");
    EXPECT_EQ(d.control<QSpinBox>("seBrightness")->value(), 9);
    EXPECT_EQ(d.control<QComboBox>("cb_AttSenFit")->currentText(), "MiniAttSenV1");
    EXPECT_TRUE(d.control<QWidget>("gbDaughterFpga")->isVisibleTo(d.dialog.get()));

    auto* grid = d.control<QTableWidget>("gr_Xdcrs");
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Z");
    EXPECT_EQ(grid->item(0, 1)->text(), "-2.25");
    EXPECT_EQ(grid->item(2, 0)->text(), "0.1");
    EXPECT_EQ(grid->item(1, 2)->text(), "-30.125");

    // Each edit below maps to one checked byte: port A index 0 to byte 47, port D ARCNET stored as
    // 2 at 50, brightness 12 at 52, LEDs off as 0 at 69, transmit as 1 at 71, and MiniAttSenV2 as
    // 2 at 72.
    d.control<QComboBox>("cbPortAMode")->setCurrentIndex(0);
    d.control<QComboBox>("cbPortDMode")->setCurrentText("ARCNET");
    d.control<QSpinBox>("seBrightness")->setValue(12);
    d.control<QCheckBox>("cbLedsOn")->setChecked(false);
    d.control<QCheckBox>("chkHasTransmit")->setChecked(true);
    d.control<QComboBox>("cb_AttSenFit")->setCurrentText("MiniAttSenV2");
    // Cell text is trimmed before parsing (" -0.5 " gives -0.5), while text that is no number and
    // empty text both store 0.0f.
    grid->item(0, 0)->setText("1.25");
    grid->item(3, 1)->setText(" -0.5 ");
    grid->item(4, 2)->setText("abc");   // no number: 0
    grid->item(2, 1)->setText("");
    d.ok();

    const TUserCfg& c = d.dialog->Cfg;
    EXPECT_EQ(c.Bytes[47], 0);
    EXPECT_EQ(c.Bytes[50], 2);
    EXPECT_EQ(c.Bytes[52], 12);
    EXPECT_EQ(c.Bytes[69], 0);
    EXPECT_EQ(c.Bytes[71], 1);
    EXPECT_EQ(c.Bytes[72], 2);
    EXPECT_FLOAT_EQ(morvelXdcr(c, 0, 0), 1.25f);
    EXPECT_FLOAT_EQ(morvelXdcr(c, 3, 1), -0.5f);
    EXPECT_EQ(morvelXdcr(c, 4, 2), 0.0f);
    EXPECT_EQ(morvelXdcr(c, 2, 1), 0.0f);
    // An exact comparison, not EXPECT_FLOAT_EQ: a cell whose text was not edited must keep the
    // float bits it was loaded with.
    EXPECT_EQ(morvelXdcr(c, 2, 0), 0.1f) << "an untouched cell keeps its float exactly";
    CfgTest::ExpectGolden(c, "morvel_usbl_ok.bin");
}

// Subtypes 13 and 27: no daughter pages, the daughter part of the block kept; 27 is the Zru.
TEST(HubCardPodCfg, MorvelHubAndZruKeepTheDaughterPart)
{
    TUserCfg block = CfgTest::ReadBlock("morvel_hub.bin");
    {
        MorvelDialog d(block);
        EXPECT_EQ(d.dialog->windowTitle(), "Morvel Setup");
        auto* tabs = d.control<QTabWidget>("pcMorvel");
        EXPECT_EQ(tabs->tabText(tabs->indexOf(d.control<QWidget>("tsMorvel"))), "Morvel");
        EXPECT_FALSE(d.pageShown("tsRuvel100"));
        EXPECT_FALSE(d.pageShown("tsCalibration"));
        EXPECT_FALSE(d.control<QWidget>("gbDaughterFpga")->isVisibleTo(d.dialog.get()));
        d.control<QSpinBox>("seBrightness")->setValue(3);
        d.control<QComboBox>("cbPortBMode")->setCurrentIndex(2);
        d.control<QCheckBox>("cbLedsOn")->setChecked(true);
        d.ok();
        CfgTest::ExpectGolden(d.dialog->Cfg, "morvel_hub_ok.bin");
    }
    // With the subtype changed to the Zru and byte 54 set to 1, the same dialog is retitled "Zru
    // Setup", still hides the daughter page and shows the daughter FPGA group.
    block.Bytes[TUserCfg::GenericSubtypeAt] = TMorvelCfg::ZruSubtype;
    block.Bytes[54] = 1;
    MorvelDialog d(block);
    EXPECT_EQ(d.dialog->windowTitle(), "Zru Setup");
    auto* tabs = d.control<QTabWidget>("pcMorvel");
    EXPECT_EQ(tabs->tabText(tabs->indexOf(d.control<QWidget>("tsMorvel"))), "Zru");
    EXPECT_FALSE(d.pageShown("tsRuvel100"));
    EXPECT_TRUE(d.control<QWidget>("gbDaughterFpga")->isVisibleTo(d.dialog.get()));
    d.ok();
    // The check starts at 70 because byte 69 is one that OK writes. Every later byte up to 249
    // must come back exactly as loaded.
    for (int i = 70; i < 250; ++i)
        EXPECT_EQ(d.dialog->Cfg.Bytes[size_t(i)], block.Bytes[size_t(i)]) << "byte " << i;
}

// Values the lists and the brightness edit cannot show: a list keeps the stored value, the edit
// shows (and stores) its nearest bound. The controller's UART mode is for service mode only.
TEST(HubCardPodCfg, MorvelStoredValuesOutsideTheControls)
{
    TUserCfg block = CfgTest::ReadBlock("morvel_usbl.bin");
    // 7 is no entry of port A's list, 0 is below the brightness edit's range, and 9 is no entry of
    // the sensor fit list. The lists keep 7 and 9 with index -1, while the brightness edit shows
    // and stores 1.
    block.Bytes[47] = 7;
    block.Bytes[52] = 0;
    block.Bytes[72] = 9;
    for (bool service : {false, true}) {
        // The unary plus turns each captureless lambda into a plain function pointer, so both arms
        // of the conditional have the same type.
        InstallServiceModeQuery(service ? +[] { return true; } : +[] { return false; });
        MorvelDialog d(block);
        EXPECT_EQ(d.control<QComboBox>("cbAvrAuxMode")->isEnabled(), service);
        EXPECT_EQ(d.control<QComboBox>("cbPortAMode")->currentIndex(), -1);
        EXPECT_EQ(d.control<QSpinBox>("seBrightness")->value(), 1);
        d.ok();
        EXPECT_EQ(d.dialog->Cfg.Bytes[47], 7);
        EXPECT_EQ(d.dialog->Cfg.Bytes[52], 1);
        EXPECT_EQ(d.dialog->Cfg.Bytes[72], 9);
    }
    // Removes the query so that later tests do not run under this test's service-mode answer.
    InstallServiceModeQuery(nullptr);
}

TEST(HubCardPodCfg, MorvelBothFpgaLines)
{
    TFpgaVersionInfo v;
    // The bytes count up from 0x10. Then byte 0 is set to 5 and the 32-bit value 0x00ABCDEF is
    // written at offset 10, and those two values appear in the expected OK line.
    for (size_t i = 0; i < v.Bytes.size(); ++i)
        v.Bytes[i] = uint8_t(0x10 + i);
    LE::put32(v.Bytes.data() + 10, 0x00ABCDEF);
    v.Bytes[0] = 0x05;
    struct Case {
        bool has, ok;
        const char* line;
    };
    const Case daughter[] = {{false, false, "Fpga Version Unknown !"},
                             {true, true, "Fpga OK, UC=00ABCDEF ID=[ 5:19]"},
                             {true, false, "Fpga Needs Update"}};
    for (const Case& c : daughter) {
        MorvelDialog d(CfgTest::ReadBlock("morvel_usbl.bin"), [&](TfrmMorvelV4CfgSetup& f) {
            // With no main FPGA version the main line reads "N/A" in every case, so only the
            // daughter flags change the second label.
            f.HasFpgaVersion = false;
            f.DaughterFpgaVersion = v;
            f.HasDaughterFpga = c.has;
            f.DaughterFpgaOk = c.ok;
        });
        EXPECT_EQ(d.control<QLabel>("panFpgaInfo")->text(), "N/A");
        EXPECT_EQ(d.control<QLabel>("panDaughterFpgaInfo")->text(), c.line);
    }
}

// The calibration page shows the head's record; its buttons ask the head to calibrate.
TEST(HubCardPodCfg, MorvelCalibrationPage)
{
    TBasicConExchange ex;
    // The recording node is attached to the same exchange that the head is connected to below, so
    // it logs the type of each message the head sends.
    TestSupport::TRecordingNode link(NodeConsole);
    link.SetConnection(&ex);
    link.SetActive(true);
    MorvelDialog d(CfgTest::ReadBlock("morvel_usbl.bin"), [](TfrmMorvelV4CfgSetup& f) {
        f.FpgaCalibration.Bytes[0] = 1;
        f.FpgaCalibration.Bytes[1] = 4;
        // Column 1 of row 3 is read as a signed 16-bit value at 2 + 2·3 = 8 (uint16_t(-120) is
        // shown as "-120"), and column 2 at 34 + 2·3 = 40.
        LE::put16(f.FpgaCalibration.Bytes.data() + 2 + 2 * 3, uint16_t(-120));
        LE::put16(f.FpgaCalibration.Bytes.data() + 34 + 2 * 3, 77);
    });
    auto* grid = d.control<QTableWidget>("grCalibrationData");
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(3, 1)->text(), "-120");
    EXPECT_EQ(grid->item(3, 2)->text(), "77");
    EXPECT_EQ(d.control<QLabel>("panCalStatus")->text(), "Calibrated");

    // The head sends only once it has a connection. The two clicks must reach the node in click
    // order: first calibrate, then zero calibrate.
    d.head.Head.AlwaysSend = true;
    d.head.Head.SetConnection(&ex);
    d.control<QPushButton>("btnCalibrate")->click();
    d.control<QPushButton>("btnZeroCalibrate")->click();
    EXPECT_EQ(link.Types(), (std::vector<uint8_t>{mtFpgaDoCalibrate, mtZeroFpgaCalibration}));
    d.head.Head.SetConnection(nullptr);
}

// A transducer cell that holds a number no float can hold is refused: the dialog stays open,
// names the cell and stores nothing, on OK and on Save Cfg alike. Text that is no number (NaN
// too) stores 0; a cell left as loaded keeps its float, even one that is no number (an erased
// flash).
TEST(HubCardPodCfg, MorvelTransducerCellOutsideAFloatIsRefused)
{
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("hub.UserBBCfg");
    // Returns a fixed path in place of a file dialog, so SaveCfgFile below runs without user
    // input. It is cleared again after the refusal cases.
    TBasicUserCfgSetupForm::SetCfgFileChoice([file](QWidget*, bool) { return file; });
    const TUserCfg block = CfgTest::ReadBlock("morvel_usbl.bin");
    MorvelDialog d(block);
    auto* grid = d.control<QTableWidget>("gr_Xdcrs");
    // Each text is outside float range (1e39 and -4e38 exceed the float maximum of about 3.4e38;
    // inf is infinite). The message gives 1-based row 2 and column "Y" for cell (1, 1), and
    // neither OK nor Save Cfg writes any byte.
    for (const char* bad : {"1e39", "-4e38", "inf"}) {
        grid->item(1, 1)->setText(QLatin1String(bad));
        prompts.told.clear();
        d.dialog->btnOK->click();
        EXPECT_TRUE(d.dialog->isVisible()) << bad;
        EXPECT_EQ(d.dialog->ModalResult(), mrNone) << bad;
        ASSERT_EQ(prompts.told.size(), 1) << bad;
        EXPECT_TRUE(prompts.told[0].startsWith("gr_Xdcrs, row 2, column Y:")) << prompts.told[0].toStdString();
        EXPECT_FALSE(d.dialog->SaveCfgFile()) << bad;
        EXPECT_FALSE(QFile::exists(file)) << bad;
        EXPECT_EQ(d.dialog->Cfg.Bytes, block.Bytes) << bad;
    }
    // 3.4e38 is still just below the float maximum and is accepted; "nan" parses to no storable
    // number and stores 0.
    grid->item(1, 1)->setText("3.4e38");
    grid->item(1, 2)->setText("nan");
    d.ok();
    EXPECT_FLOAT_EQ(morvelXdcr(d.dialog->Cfg, 1, 1), 3.4e38f);
    EXPECT_EQ(morvelXdcr(d.dialog->Cfg, 1, 2), 0.0f);
    TBasicUserCfgSetupForm::SetCfgFileChoice({});

    TUserCfg erased = block;
    // All-0xFF floats are NaN. The receiver byte is set to 0x02, a bit that belongs to Rx0,
    // because the loaded 0x05 would lose bit 0 on OK and the block would no longer match byte for
    // byte.
    std::fill(erased.Bytes.begin() + MorvelXdcrsAt, erased.Bytes.begin() + MorvelXdcrsAt + 60, uint8_t(0xFF));
    erased.Bytes[MorvelReceiversAt] = 0x02;
    prompts.told.clear();
    MorvelDialog fresh(erased);
    fresh.ok();
    EXPECT_EQ(prompts.told, QStringList());
    EXPECT_EQ(fresh.dialog->Cfg.Bytes, erased.Bytes);
}

// The program's registration opens both dialogs for their heads.
TEST(HubCardPodCfg, MorvelAndQelmAreRegistered)
{
    const CfgTest::TAllCfgDialogs all;
    TCfgDialogRegistry& r = TCfgDialogRegistry::Instance();
    for (int subtype : {13, 19, 27})
        EXPECT_EQ(CfgFormClassName(15, subtype, 5), "TfrmMorvelV4CfgSetup") << subtype;
    for (int type : {0, 6})
        EXPECT_EQ(CfgFormClassName(type, 0, 5), "TfrmQelmCfgSetup") << type;
    // The registry builds forms from the class name; dynamic_cast checks that the concrete class
    // is the one registered under that name.
    std::unique_ptr<TUserCfgForm> hub(r.CreateCfgForm("TfrmMorvelV4CfgSetup", nullptr));
    EXPECT_NE(dynamic_cast<TfrmMorvelV4CfgSetup*>(hub.get()), nullptr);
    std::unique_ptr<TUserCfgForm> card(r.CreateCfgForm("TfrmQelmCfgSetup", nullptr));
    EXPECT_NE(dynamic_cast<TfrmQelmCfgSetup*>(card.get()), nullptr);
}

TEST(CfgRoundTrip, Morvel)
{
    auto loadStore = [](TUserCfg& c) {
        TMorvelCfg f;
        f.Load(c);
        f.Store(c);
    };
    // The pairs are the inclusive byte ranges the codec may change for that subtype. Only subtype
    // 19 also covers 71..133, which ends where the 60-byte transducer table ends.
    CfgTest::ExpectRoundTrip(loadStore, 15, 13, {{47, 53}, {69, 69}});
    CfgTest::ExpectRoundTrip(loadStore, 15, 27, {{47, 53}, {69, 69}});
    CfgTest::ExpectRoundTrip(loadStore, 15, 19, {{47, 53}, {69, 69}, {71, 133}});

    // Load Cfg takes a file of the same subtype whole, then sets the length to 90.
    TScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("usbl.UserBBCfg");
    TUserCfg saved = CfgTest::ReadBlock("morvel_usbl.bin");
    // The file gets brightness 14 and a zero length, so both the control and the length show
    // whether the file was taken and the length rewritten.
    saved.Bytes[52] = 14;
    LE::put16(saved.Bytes.data() + TUserCfg::CfgLengthAt, 0);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(saved.Bytes.data()), qint64(saved.Bytes.size()));
    }
    TBasicUserCfgSetupForm::SetCfgFileChoice([file](QWidget*, bool) { return file; });
    MorvelDialog d(CfgTest::ReadBlock("morvel_usbl.bin"));
    d.control<QPushButton>("btnLoadCfg")->click();
    // Loading a file of the same subtype raises no prompt.
    EXPECT_TRUE(prompts.told.isEmpty());
    EXPECT_EQ(d.dialog->Cfg.CfgLength(), TMorvelCfg::LoadLength);
    EXPECT_EQ(d.control<QSpinBox>("seBrightness")->value(), 14);
    TUserCfg expected = saved;
    LE::put16(expected.Bytes.data() + TUserCfg::CfgLengthAt, 90);
    EXPECT_EQ(d.dialog->Cfg.Bytes, expected.Bytes);
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
}
