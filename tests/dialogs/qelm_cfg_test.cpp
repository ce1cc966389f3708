/*
 * Tests the Qelm card's configuration codec, TQelmCfg, and its setup dialog against the fixture
 * qelm_card.bin: register tables per serial LAN mode, the ARCNET register, PCI mode and
 * node-dependent groups, and byte-level stores and round trips. QelmConsole supplies a main
 * exchange and, when asked, starts the card group from registry settings. QelmDialog builds a head
 * on a node, attaches an exchange (or none), and opens the dialog. Each test reads a block, drives
 * controls by object name or radio caption, presses OK and checks the stored bytes or a golden
 * file.
 */
#include "cfg_dialog_fixture.h"

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "links/con_qelm_wdm.h"
#include "links/dialogs/qelm_cfg.h"
#include "links/dialogs/qelm_cfg_setup.h"
#include "sim/sim_qelm_card.h"
#include "support/port_table_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The ARCNET register byte, and six serial register bytes 68-73. The last of these, 73, holds the
// LAN mode index itself, so a six-byte read ends with the mode.
constexpr int QelmApcrAt = 46, QelmRegsAt = 68, QelmLanModeAt = 73;

// The result is null both when no control has the name and when it has another type, because
// qobject_cast fails. The EXPECT records a failure without ending the test.
template <class T>
T* qelmControl(QWidget* Dialog, const char* Name)
{
    auto* w = qobject_cast<T*>(TBasicUserCfgSetupForm::FindNamedControl(QLatin1String(Name), Dialog));
    EXPECT_NE(w, nullptr) << "no control " << Name;
    return w;
}

// Searches every descendant radio button for an exact caption match. On no match it records a
// non-fatal failure and returns null.
QRadioButton* qelmRadio(QWidget* Group, const QString& Caption)
{
    for (auto* rb : Group->findChildren<QRadioButton*>())
        if (rb->text() == Caption)
            return rb;
    ADD_FAILURE() << "no item " << Caption.toStdString();
    return nullptr;
}

// Copies bytes into ints so that EXPECT_EQ can compare against int vector literals and print
// readable values. From + Count must stay within Bytes.
std::vector<int> qelmBytes(const TUserCfg& Cfg, int From, int Count)
{
    return {Cfg.Bytes.begin() + From, Cfg.Bytes.begin() + From + Count};
}

// A main exchange with, on demand, the card group on node 255 as the data module makes it: the
// simulated card behind its PCI link, or no card at all.
struct QelmConsole {
    TestSupport::PortTableScope ports;
    TConExchange main;
    TTimeNow clock;
    TTimerList timers;
    std::unique_ptr<TConQelmGroup> group;

    // 24 * 3600 * 1000 = 86400000 ms, one day.
    QelmConsole() { timers.SetInterval(24 * 3600 * 1000); }
    // group is declared last, so it is destroyed first. It is deactivated while main, clock and
    // timers still exist.
    ~QelmConsole()
    {
        if (group)
            group->SetActive(false);
    }
    // Tests pass "Simulated" for a running card or "None" for no card. The caller skips this call
    // entirely for an empty driver.
    void startGroup(const QString& Driver)
    {
        ports.reg.WriteString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), Driver);
        ports.reg.WriteInteger(QStringLiteral("System"), QStringLiteral("Irq"), 10);   // the card is set up
        group = CfgTest::StartCardGroup(ports.reg, main, clock, timers);
    }
};

// The card's dialog for a head of the given node on that exchange.
struct QelmDialog {
    CfgTest::TDialogHead head;
    std::unique_ptr<TfrmQelmCfgSetup> dialog;

    // The connection is set before the dialog is constructed. PciMode depends on it, and a null
    // exchange leaves PciMode false.
    QelmDialog(const TUserCfg& Cfg, TNodes Node, TBasicConExchange* Ex) : head(Cfg, 5, Node)
    {
        head.Head.SetConnection(Ex);
        dialog = std::make_unique<TfrmQelmCfgSetup>(&head.Head);
        CfgTest::Open(*dialog, head, Cfg);
    }
    // The dialog is destroyed explicitly before the head's connection is cleared, so it never sees
    // a detached head.
    ~QelmDialog()
    {
        dialog.reset();
        head.Head.SetConnection(nullptr);
    }
    template <class T>
    T* control(const char* Name) { return qelmControl<T>(dialog.get(), Name); }
    // isVisibleTo answers relative to the dialog, so this works although the dialog is never shown
    // on screen.
    bool shown(const char* Name) { return control<QWidget>(Name)->isVisibleTo(dialog.get()); }
    void ok()
    {
        dialog->btnOK->click();
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    }
};

} // namespace

TEST(HubCardPodCfg, QelmSerialRegistersFollowTheSerialLanMode)
{
    const std::vector<std::vector<int>> expected = {
        {33, 0, 33, 0, 0}, {33, 0, 41, 0, 0}, {33, 0, 161, 0, 0}, {33, 0, 169, 0, 0}, {2, 0, 137, 0, 8}};
    // Five register bytes per mode 0-4, and mode 5 yields an empty result. For example, mode 4
    // gives 2 0 137 0 8.
    for (uint8_t mode = 0; mode < 5; ++mode) {
        const auto regs = TQelmCfg::SerialRegs(mode);
        ASSERT_TRUE(regs) << int(mode);
        EXPECT_EQ(std::vector<int>(regs->begin(), regs->end()), expected[mode]) << int(mode);
    }
    EXPECT_FALSE(TQelmCfg::SerialRegs(5));

    // Through the dialog, on the card's own node.
    QelmConsole console;
    // No group is started, so this runs outside PCI mode.
    QelmDialog d(CfgTest::ReadBlock("qelm_card.bin"), TQelmCfg::CardNode, &console.main);
    qelmRadio(d.control<QWidget>("rgSerialLan"), "AUX 1 422, AUX 2 N/A")->setChecked(true);
    d.ok();
    // The sixth byte, 4, is the index of the chosen item "AUX 1 422, AUX 2 N/A".
    EXPECT_EQ(qelmBytes(d.dialog->Cfg, QelmRegsAt, 6), (std::vector<int>{2, 0, 137, 0, 8, 4}));
}

// The ARCNET register: the chosen speed's sensitivity (byte 16 low, 18 high) plus 4 for TTL.
TEST(HubCardPodCfg, QelmArcnetRegisterFromSpeedSensitivityAndTtl)
{
    struct Case {
        bool hi, ttl;
        int apcr;
    };
    TUserCfg block = CfgTest::ReadBlock("qelm_card.bin");
    ASSERT_EQ(block.Bytes[16], 2);
    ASSERT_EQ(block.Bytes[18], 1);
    // Worked: lo speed uses byte 16 = 2, and TTL adds 4, giving 6. Hi speed uses byte 18 = 1,
    // giving 5 with TTL and 1 without. Byte 52 records hi speed.
    for (const Case& c : {Case{false, true, 6}, Case{false, false, 2}, Case{true, true, 5}, Case{true, false, 1}}) {
        TQelmCfg f;
        f.Load(block);
        f.HiSpeed = c.hi;
        f.Ttl = c.ttl;
        TUserCfg stored = block;
        f.Store(stored);
        EXPECT_EQ(stored.Bytes[QelmApcrAt], c.apcr) << c.hi << c.ttl;
        EXPECT_EQ(stored.Bytes[52], c.hi ? 1 : 0);
    }
    // A sensitivity beyond the list's three items cannot set the TTL bit.
    EXPECT_EQ(TQelmCfg::Apcr(6, false), 2);
    EXPECT_EQ(TQelmCfg::Apcr(2, true), 6);

    QelmConsole console;
    console.startGroup(QStringLiteral("Simulated"));
    QelmDialog d(block, TQelmCfg::CardNode, &console.main);
    auto* arcnet = d.control<QWidget>("rgArcnetMode");
    EXPECT_TRUE(qelmRadio(arcnet, "Normal Analog")->isChecked());
    EXPECT_TRUE(qelmRadio(d.control<QWidget>("rgCommsSpeed"), "Lo Speed")->isChecked());
    qelmRadio(arcnet, "TTL")->setChecked(true);
    d.ok();
    // Lo speed's sensitivity 2 plus 4 for TTL.
    EXPECT_EQ(d.dialog->Cfg.Bytes[QelmApcrAt], 6);
}

// On the simulated card the dialog is in PCI mode and shows the card's LAN revision; without a
// card, or with a card whose PCI link is not running, it is not.
TEST(HubCardPodCfg, QelmPciModeAndLanRevisionOnTheSimulatedCard)
{
    const TUserCfg block = CfgTest::ReadBlock("qelm_card.bin");
    int pciWidth = 0;
    {
        QelmConsole console;
        console.startGroup(QStringLiteral("Simulated"));
        // Checks that the simulated card's PCI link really runs before the dialog is judged.
        ASSERT_TRUE(console.group->PciLink()->Active());
        ASSERT_EQ(console.group->PciLink()->LanRevision(), TSimQelmCard::DefaultLanRevision);
        QelmDialog d(block, TQelmCfg::CardNode, &console.main);
        EXPECT_TRUE(d.dialog->PciMode());
        for (const char* name : {"rgArcnetMode", "panQelmV4", "gbLanRev", "gbPciSettings"})
            EXPECT_TRUE(d.shown(name)) << name;
        EXPECT_EQ(d.control<QLabel>("panLanRev")->text(), "12");
        // Kept so that the non-PCI dialogs can be checked to be narrower.
        pciWidth = d.dialog->width();
    }
    // An empty driver skips startGroup, so no group exists; "None" starts a group whose PCI link
    // does not run.
    for (const char* driver : {"", "None"}) {
        QelmConsole console;
        if (*driver)
            console.startGroup(QLatin1String(driver));
        QelmDialog d(block, TQelmCfg::CardNode, &console.main);
        EXPECT_FALSE(d.dialog->PciMode()) << driver;
        for (const char* name : {"rgArcnetMode", "panQelmV4", "gbLanRev", "gbPciSettings"})
            EXPECT_FALSE(d.shown(name)) << name;
        EXPECT_LT(d.dialog->width(), pciWidth) << "the dialog shrinks to what it still shows";
    }
    QelmDialog alone(block, TQelmCfg::CardNode, nullptr);
    EXPECT_FALSE(alone.dialog->PciMode());
}

// Which groups a node shows, and the speed switch.
TEST(HubCardPodCfg, QelmGroupsByNodeAndSpeedSwitch)
{
    TUserCfg block = CfgTest::ReadBlock("qelm_card.bin");
    QelmConsole console;
    console.startGroup(QStringLiteral("Simulated"));
    {
        QelmDialog d(block, TQelmCfg::CardNode, &console.main);
        EXPECT_FALSE(d.shown("gbSplitQelm"));
        EXPECT_TRUE(d.shown("chkEnableBaro"));
        EXPECT_TRUE(d.shown("rgCommsSpeed"));
    }
    // Byte 52 = 1 stores hi speed, to show it still loads into the hidden speed group.
    block.Bytes[54] = 0;
    block.Bytes[52] = 1;
    // On the split node the baro and speed controls are hidden and gbSplitQelm is shown, the
    // reverse of the card node.
    QelmDialog d(block, TQelmCfg::SplitQelmNode, &console.main);
    EXPECT_TRUE(d.shown("gbSplitQelm"));
    EXPECT_FALSE(d.shown("chkEnableBaro"));
    EXPECT_FALSE(d.shown("rgCommsSpeed"));
    EXPECT_TRUE(qelmRadio(d.control<QWidget>("rgCommsSpeed"), "Hi Speed")->isChecked());
}

// Every field through the dialog in PCI mode, compared byte for byte. Bytes 54 and 74-77 are
// not the dialog's.
TEST(HubCardPodCfg, QelmDialogStoresWhatItShows)
{
    const TUserCfg block = CfgTest::ReadBlock("qelm_card.bin");
    QelmConsole console;
    console.startGroup(QStringLiteral("Simulated"));
    QelmDialog d(block, TQelmCfg::CardNode, &console.main);
    EXPECT_EQ(d.dialog->windowTitle(), "Qelm Setup");
    // This dialog has no Load Cfg button.
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnLoadCfg", d.dialog.get()), nullptr);
    // Values loaded from the fixture: aux node 7, baud 9600 and 115200, odd parity, and the lo
    // parity and hi data lists disabled.
    EXPECT_EQ(d.control<QSpinBox>("seAuxNode")->value(), 7);
    EXPECT_EQ(d.control<QComboBox>("cbLoBaud0")->currentText(), "9600");
    EXPECT_EQ(d.control<QComboBox>("cbHiBaud0")->currentText(), "115200");
    EXPECT_EQ(d.control<QComboBox>("cbHiParity0")->currentText(), "Odd");
    EXPECT_FALSE(d.control<QComboBox>("cbLoParity0")->isEnabled());
    EXPECT_FALSE(d.control<QComboBox>("cbHiData0")->isEnabled());
    EXPECT_EQ(d.control<QComboBox>("cbHiData0")->count(), d.control<QComboBox>("cbLoData0")->count());
    EXPECT_TRUE(qelmRadio(d.control<QWidget>("rgSerialLan"), "AUX 1 232, AUX 2 232")->isChecked());

    d.control<QCheckBox>("chkPciAutoBaud")->setChecked(true);
    d.control<QSpinBox>("seAuxNode")->setValue(200);
    d.control<QCheckBox>("chkAux1Sec")->setChecked(false);
    d.control<QCheckBox>("chkEnableBaro")->setChecked(true);
    d.control<QComboBox>("cbLoBaud0")->setCurrentText("57600");
    d.control<QComboBox>("cbHiBaud0")->setCurrentText("1200");
    qelmRadio(d.control<QWidget>("rgCommsSpeed"), "Hi Speed")->setChecked(true);
    qelmRadio(d.control<QWidget>("rgArcnetMode"), "TTL")->setChecked(true);
    qelmRadio(d.control<QWidget>("rgSerialLan"), "AUX 1 485, AUX 2 232")->setChecked(true);
    d.ok();

    const TUserCfg& c = d.dialog->Cfg;
    // 46 is 5, from hi speed's sensitivity 1 plus TTL's 4. 48 is the aux node 200.
    EXPECT_EQ(qelmBytes(c, 46, 5), (std::vector<int>{5, 1, 200, 0, 1}));
    EXPECT_EQ(c.Bytes[52], 1);
    EXPECT_EQ(c.Bytes[56], 6);
    EXPECT_EQ(c.Bytes[58], 0);
    // Mode 1's registers 33 0 41 0 0, followed by its index 1.
    EXPECT_EQ(qelmBytes(c, QelmRegsAt, 6), (std::vector<int>{33, 0, 41, 0, 0, 1}));
    EXPECT_EQ(qelmBytes(c, 54, 1), qelmBytes(block, 54, 1));
    EXPECT_EQ(qelmBytes(c, 74, 4), qelmBytes(block, 74, 4));
    CfgTest::ExpectGolden(c, "qelm_card_ok.bin");
}

// A stored serial LAN mode the card does not know checks no item and keeps its registers.
TEST(HubCardPodCfg, QelmUnknownSerialLanModeKeepsItsRegisters)
{
    TUserCfg block = CfgTest::ReadBlock("qelm_card.bin");
    // Mode 9 and baud index 12 are beyond the offered items, so no radio and no combo entry can be
    // selected.
    block.Bytes[QelmLanModeAt] = 9;
    block.Bytes[56] = 12;
    // Opened without an exchange.
    QelmDialog d(block, TQelmCfg::CardNode, nullptr);
    for (auto* rb : d.control<QWidget>("rgSerialLan")->findChildren<QRadioButton*>())
        EXPECT_FALSE(rb->isChecked()) << rb->text().toStdString();
    EXPECT_EQ(d.control<QComboBox>("cbLoBaud0")->currentIndex(), -1);
    d.ok();
    // Untouched controls leave the registers, and byte 56, exactly as loaded.
    EXPECT_EQ(qelmBytes(d.dialog->Cfg, QelmRegsAt, 6), qelmBytes(block, QelmRegsAt, 6));
    EXPECT_EQ(d.dialog->Cfg.Bytes[56], 12);
}

TEST(CfgRoundTrip, Qelm)
{
    auto loadStore = [](TUserCfg& c) {
        TQelmCfg f;
        f.Load(c);
        f.Store(c);
    };
    // Inclusive first/last byte pairs, shown by single bytes written as equal pairs. Bytes 51,
    // 53-55, 57, 59, 61, 63 and 65 fall outside.
    const std::vector<std::pair<int, int>> covered = {{46, 50}, {52, 52}, {56, 56}, {58, 58}, {60, 60},
                                                      {62, 62}, {64, 64}, {66, 66}, {68, 73}};
    // Types 0 and 6 share the same covered layout.
    CfgTest::ExpectRoundTrip(loadStore, 0, 0, covered);
    CfgTest::ExpectRoundTrip(loadStore, 6, 0, covered);
}
