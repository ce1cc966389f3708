/*
 * Tests the base user-config dialog and the Comms Setup dialog against a simulated sonar head. The
 * fixture seeds the simulated head's flash with a patterned block and connects it to a head
 * object. It registers a one-spin-box test dialog under the sonar dialog name and answers every
 * file dialog with `chosen`; its destructor undoes each of these so no registration or hook leaks
 * into later tests. Tests queue OnModal callbacks before the call that opens a dialog, then check
 * what the simulated head received, what landed in flash and what the head read back. The Comms
 * Setup tests drive that dialog on its own, with records built by commsRecord.
 */
#include "cfg_dialog_fixture.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/comms_setup.h"

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sim/sim_head_node.h"
#include "support/pump.h"
#include "support/scripted_prompts.h"
#include "support/test_sonar_head.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::pumpUntil;
using TestSupport::TestSonarHead;
using TestSupport::TScriptedPrompts;

namespace {

// Node address shared by the simulated head, the head object and the sender of the calibration
// message.
constexpr TNodes HeadNode = 20;
// GainAt is the block byte the test dialog's spin box edits; LengthAt is where loadCfg stamps a
// little-endian 16-bit length after a successful load.
constexpr int GainAt = 100, LengthAt = 4;

// A dialog for one head type: one spin box on byte 100, the FPGA line, Load and Save.
class TestCfgDialog : public TBasicUserCfgSetupForm
{
public:
    // The FPGA label gets an object name so FindNamedControl can find it by name, which the
    // placeholder test checks with a differently cased name.
    TestCfgDialog()
    {
        auto* l = new QVBoxLayout(ClientArea());
        seGain = new QSpinBox(ClientArea());
        seGain->setRange(0, 255);
        panFpgaInfo = new QLabel(ClientArea());
        panFpgaInfo->setObjectName("panFpgaInfo");
        l->addWidget(seGain);
        l->addWidget(panFpgaInfo);
    }
    // The base part runs first, then the gain byte is shown; the calibration test relies on a
    // reload through here putting back the stored 40 over an unsaved 99.
    void CfgToControls() override
    {
        TBasicUserCfgSetupForm::CfgToControls();
        seGain->setValue(Cfg.Bytes[GainAt]);
    }
    // Only the gain byte is copied back, so every other byte of Cfg stays as it was; that is why a
    // save writes the pattern block with just byte 100 changed.
    void ControlsToCfg() override { Cfg.Bytes[GainAt] = uint8_t(seGain->value()); }
    // Wraps the base load; only on success does it stamp length 123, so the refusal test can tell
    // a completed load by CfgLength() == 123.
    bool loadCfg()
    {
        if (!LoadCfgFile())
            return false;
        LE::put16(Cfg.Bytes.data() + LengthAt, 123);   // its own fixed length
        return true;
    }

    QSpinBox* seGain;
    QLabel* panFpgaInfo;
};

// Byte i holds i*5+1 truncated to 8 bits (byte 3 is 16, byte 60 is 301 mod 256 = 45), so a moved
// or dropped byte shows up in a comparison; byte 6 is the head type the dialogs check.
std::vector<uint8_t> patternCfg()
{
    std::vector<uint8_t> c(250);
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = uint8_t(i * 5 + 1);
    c[6] = 1;       // sonar
    c[76] = 0;
    c[GainAt] = 40;
    return c;
}

// Copies b over the start of a default TUserCfg; b must be no longer than Bytes, and bytes past
// its end keep their defaults.
TUserCfg toCfg(const std::vector<uint8_t>& b)
{
    TUserCfg c;
    std::copy(b.begin(), b.end(), c.Bytes.begin());
    return c;
}

// A simulated sonar and its head object, with the test dialog registered for sonars.
struct CfgDialogBase : ::testing::Test, CfgTest::TSimHeadRig {
    TScriptedPrompts prompts;
    QTemporaryDir dir;

    // Flash is seeded before Connect so the head's first read of its block carries the pattern,
    // and the test dialog is registered before InstallCfgDialogs runs; the file-choice hook
    // returns whatever `chosen` holds at the moment it is called.
    CfgDialogBase() : TSimHeadRig("head", HeadNode, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)))
    {
        sim.Head().SetUserCfg(toCfg(patternCfg()));
        Connect();
        TCfgDialogRegistry::Instance().Register("TfrmSonarCfgSetup", [](TConHead*) { return new TestCfgDialog; });
        InstallCfgDialogs();
        TBasicUserCfgSetupForm::SetCfgFileChoice([this](QWidget*, bool) { return chosen; });
    }
    // Undoes the constructor's hooks and registration, then stops both nodes, so the next test
    // starts with no leftover dialog, provider or file hook.
    ~CfgDialogBase() override
    {
        TBasicUserCfgSetupForm::SetCfgFileChoice({});
        InstallCfgFormProvider(nullptr);
        TCfgDialogRegistry::Instance().Unregister("TfrmSonarCfgSetup");
        head.SetActive(false);
        sim.SetActive(false);
    }

    // Two simulator ticks let the simulated head answer, then the event loop is pumped until the
    // head object holds a user config; the result is pumpUntil's.
    bool heard()
    {
        sim.tick();
        sim.tick();
        return pumpUntil([this] { return head.HasUserCfg; });
    }
    // Paths sit in this fixture's temporary directory, which is removed with it.
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Read by the file-choice hook each time a dialog asks, so it must be set before the call that
    // opens the file dialog.
    QString chosen;   // what the file dialog answers
};

} // namespace

// Opens the dialog for the heard head, changes gain from 40 to 77 and one baud combo through a
// nested Comms Setup, then checks one sector erase, the new block in flash, a reboot as the last
// message, and the same block read back.
TEST_F(CfgDialogBase, EditedBlockIsProgrammedAndReadBack)
{
    head.SetActive(true);
    ASSERT_TRUE(heard());
    std::vector<uint8_t> expect = patternCfg();
    expect[GainAt] = 77;
    expect[22] = 5;   // "19200" on Async 0, Lo Speed
    for (int at : {24, 34, 36})
        expect[size_t(at)] = 7;   // the other baud codes, above the list, come back as its last

    int shownGain = -1;
    QString fpgaLine;
    // The inner OnModal is queued before btnBaudRates->click, so it is waiting when that button
    // opens Comms Setup inside the outer dialog.
    CfgTest::OnModal<TestCfgDialog>([&](TestCfgDialog& d) {
        shownGain = d.seGain->value();
        fpgaLine = d.panFpgaInfo->text();
        d.seGain->setValue(77);
        CfgTest::OnModal<TfrmCommsSetup>([](TfrmCommsSetup& c) {
            c.findChild<QComboBox*>("cbLoBaud0")->setCurrentIndex(3);
            c.btnOK->click();
        });
        d.btnBaudRates->click();
        d.btnOK->click();
    });
    // EditConfig is true only here, where OK was pressed; the Cancel and abort cases below expect
    // false.
    ASSERT_TRUE(head.EditConfig());
    EXPECT_EQ(shownGain, 40);
    EXPECT_EQ(fpgaLine, "N/A");
    EXPECT_EQ(head.ConfigForm(), nullptr);
    EXPECT_EQ(sim.Head().ReceivedCount(mtEraseSector), 1);
    EXPECT_EQ(sim.Head().Received().back().MsgType(), mtReBoot) << "programmed, then rebooted";
    const TUserCfg inFlash = sim.Head().UserCfg();
    EXPECT_EQ(std::vector<uint8_t>(inFlash.Bytes.begin(), inFlash.Bytes.end()), expect);

    // After the reboot the head reads its block again, so this compares what the device now
    // reports rather than what was sent.
    ASSERT_TRUE(heard());
    const TUserCfg readBack = head.UserCfg();
    EXPECT_EQ(std::vector<uint8_t>(readBack.Bytes.begin(), readBack.Bytes.end()), expect);
}

// Saves with gain 55, overwrites the control with 1 and loads the same file back; the load must
// restore 55, while Cancel must leave both the head's block and flash alone.
TEST_F(CfgDialogBase, SaveAndLoadRoundTripAndCancelKeepsTheHeadsBlock)
{
    head.SetActive(true);
    ASSERT_TRUE(heard());
    chosen = file("node20.UserBBCfg");
    int loaded = -1;
    bool loadResult = false;
    CfgTest::OnModal<TestCfgDialog>([&](TestCfgDialog& d) {
        d.seGain->setValue(55);
        EXPECT_TRUE(d.SaveCfgFile());   // the controls are written, not the block as it was
        d.seGain->setValue(1);
        loadResult = d.loadCfg();
        loaded = d.seGain->value();
        d.btnCancel->click();
    });
    EXPECT_FALSE(head.EditConfig());
    EXPECT_TRUE(loadResult);
    EXPECT_EQ(loaded, 55);
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // The file is exactly the 250-byte block, with nothing before or after it.
    ASSERT_EQ(saved.size(), 250);
    std::vector<uint8_t> expect = patternCfg();
    expect[GainAt] = 55;
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expect);
    EXPECT_EQ(head.UserCfg().Bytes[GainAt], 40) << "Cancel: the head keeps its block";
    // No erase means nothing was programmed.
    EXPECT_EQ(sim.Head().ReceivedCount(mtEraseSector), 0);
}

// Each case sets the dialog's head type (byte 6) and generic subtype (byte 46) before loading. A
// load is accepted only when the types match, for type 15 the subtypes match too, and the file
// holds 250 bytes. On refusal Cfg is unchanged and exactly one message starting with the expected
// text is shown.
TEST_F(CfgDialogBase, FilesThatDoNotFitAreRefused)
{
    // The unreadable case uses a path that is never written.
    auto write = [&](const QString& name, QByteArray bytes) {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QByteArray sonar(250, 7);
    sonar[6] = 1;
    QByteArray generic3(250, 7);
    generic3[6] = 15;
    generic3[46] = 3;
    QByteArray generic4 = generic3;
    generic4[46] = 4;
    struct Case {
        const char* what;
        uint8_t type, subtype;
        QString path;
        const char* told;   // empty: loaded
    };
    // Sonar with subtype 9 still loads a file whose byte 46 is 7, because the subtype is compared
    // only for type 15; "other type" rewrites the same sonar file.
    const Case cases[] = {
        {"same type", 1, 9, write("sonar.UserBBCfg", sonar), ""},
        {"other type", 2, 0, write("sonar.UserBBCfg", sonar), "Incompatible CFG"},
        {"same generic subtype", 15, 3, write("g3.UserBBCfg", generic3), ""},
        {"other generic subtype", 15, 3, write("g4.UserBBCfg", generic4), "Incompatible CFG"},
        {"short file", 1, 0, write("short.UserBBCfg", sonar.left(249)), "Incompatible CFG"},
        {"unreadable", 1, 0, file("missing.UserBBCfg"), "Cannot read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCfgDialog d;
        d.Cfg.Bytes.fill(0);
        d.Cfg.Bytes[6] = c.type;
        d.Cfg.Bytes[46] = c.subtype;
        const TUserCfg before = d.Cfg;
        chosen = c.path;
        prompts.told.clear();
        const bool loaded = d.loadCfg();
        EXPECT_EQ(loaded, QString(c.told).isEmpty());
        if (loaded) {
            // A loaded sonar file leaves 7 in byte 46 and a generic file leaves 3, showing the
            // whole file replaced Cfg, subtype byte included.
            EXPECT_EQ(d.Cfg.Bytes[46], c.type == 1 ? 7 : 3) << "all 250 bytes are taken";
            EXPECT_EQ(d.Cfg.CfgLength(), 123);
            EXPECT_TRUE(prompts.told.isEmpty());
        } else {
            EXPECT_EQ(d.Cfg.Bytes, before.Bytes);
            ASSERT_EQ(prompts.told.size(), 1);
            EXPECT_TRUE(prompts.told[0].startsWith(c.told)) << prompts.told[0].toStdString();
        }
    }

    // An empty `chosen` makes both Load and Save return false with no message; a folder that does
    // not exist gives one "Cannot write <path>" message.
    TestCfgDialog d;
    chosen.clear();   // the file dialog cancelled
    prompts.told.clear();
    EXPECT_FALSE(d.LoadCfgFile());
    EXPECT_FALSE(d.SaveCfgFile());
    EXPECT_TRUE(prompts.told.isEmpty());
    chosen = file("no/such/folder/x.UserBBCfg");
    EXPECT_FALSE(d.SaveCfgFile());
    ASSERT_EQ(prompts.told.size(), 1);
    EXPECT_TRUE(prompts.told[0].startsWith("Cannot write " + chosen));
}

// In the first modal a calibration message arrives while the dialog is open: the unsaved 99 gives
// way to the head's 40 and calibration byte 33 is kept. In the second, timers tick three times
// during Comms Setup and the dialog ends with mrAbort, nothing programmed.
TEST_F(CfgDialogBase, CalibrationReloadsTheControlsAndTheWatchdogAborts)
{
    head.SetActive(true);
    ASSERT_TRUE(heard());
    int afterCalibration = -1;
    CfgTest::OnModal<TestCfgDialog>([&](TestCfgDialog& d) {
        d.seGain->setValue(99);   // not stored yet
        // FpgaCalibration's bytes start at message offset 15, so writing 0x44 at 15 + 33 must show
        // up as Bytes[33].
        TConMsg cal(15 + 66);
        cal.setTx(HeadNode);
        cal.setRx(NodeConsole);
        SetMsgType(cal, mtFpgaCalibrationData, HeadNode);
        cal.setU8(15 + 33, 0x44);
        // The checks right after Send expect the message to have been handled by the time it
        // returns.
        ex.Send(&sim, HeadNode, false, cal);
        afterCalibration = d.seGain->value();
        EXPECT_EQ(d.FpgaCalibration.Bytes[33], 0x44);
        d.btnCancel->click();
    });
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(afterCalibration, 40);

    int result = -1;
    CfgTest::OnModal<TestCfgDialog>([&](TestCfgDialog& d) {
        d.seGain->setValue(99);
        CfgTest::OnModal<TfrmCommsSetup>([&](TfrmCommsSetup&) {
            for (int i = 0; i < 3; ++i)
                timers.Tick();   // the head falls silent while Comms Setup is up
        });
        d.btnBaudRates->click();
        // Read after the click returns, so it reflects the abort raised while Comms Setup was up.
        result = d.ModalResult();
    });
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(result, mrAbort);
    EXPECT_EQ(head.UserCfg().Bytes[GainAt], 40);
    EXPECT_EQ(sim.Head().ReceivedCount(mtEraseSector), 0);
}

// Without a version the line is "N/A"; with one it shows byte 0 (0x0A) as " A", byte 9 as F5 and
// the 32-bit value at byte 10 as eight hex digits, or "Fpga Needs Update" when FpgaFileOk is
// false.
TEST_F(CfgDialogBase, FpgaLinePlaceholdersAndNamedControls)
{
    struct Case {
        bool has, ok;
        const char* line;
    };
    for (const Case c : {Case{false, true, "N/A"}, Case{true, true, "Fpga OK, UC=01032024 ID=[ A:F5]"},
                         Case{true, false, "Fpga Needs Update"}}) {
        TestCfgDialog d;
        d.HasFpgaVersion = c.has;
        d.FpgaFileOk = c.ok;
        d.FpgaVersion.Bytes[0] = 0x0A;
        d.FpgaVersion.Bytes[9] = 0xF5;
        LE::put32(d.FpgaVersion.Bytes.data() + 10, 0x01032024);
        d.show();
        EXPECT_EQ(d.panFpgaInfo->text(), c.line);
    }

    // Hidden placeholders named BTNPLACEOK and btnPlaceBaud move OK, with Cancel 5 px to its
    // right, and Baud Rates into the placeholder's parent and position when the dialog is shown.
    // FindNamedControl ignores case, searches nested children, and returns nullptr when nothing
    // matches.
    TestCfgDialog d;
    auto* box = new QWidget(d.ClientArea());
    auto* inner = new QWidget(box);
    auto* placeOk = new QPushButton(inner);
    placeOk->setObjectName("BTNPLACEOK");
    placeOk->setGeometry(40, 60, 10, 10);
    placeOk->hide();
    auto* placeBaud = new QPushButton(box);
    placeBaud->setObjectName("btnPlaceBaud");
    placeBaud->move(7, 8);
    placeBaud->hide();
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("btnplaceok", &d), placeOk);
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("PANFPGAINFO", &d), d.panFpgaInfo);
    EXPECT_EQ(TBasicUserCfgSetupForm::FindNamedControl("nothing", &d), nullptr);
    d.show();
    EXPECT_EQ(d.btnOK->parentWidget(), inner);
    EXPECT_EQ(d.btnOK->pos(), QPoint(40, 60));
    EXPECT_EQ(d.btnCancel->pos(), QPoint(40 + d.btnOK->width() + 5, 60));
    EXPECT_EQ(d.btnBaudRates->parentWidget(), box);
    EXPECT_EQ(d.btnBaudRates->pos(), QPoint(7, 8));
}

// Subtype 27 asks a Yes/No question first; after the scripted No nothing opens and nothing
// changes. The second click reaches Comms Setup, and index 5 of the high LAN list is stored as 5
// in byte 14, which started at 4.
TEST_F(CfgDialogBase, HubSubtype27AsksBeforeTheArcnetRate)
{
    TestCfgDialog d;
    d.Cfg.Bytes[6] = 15;
    d.Cfg.Bytes[46] = 27;
    d.Cfg.Bytes[14] = 4;
    prompts.answers = {false};
    d.btnBaudRatesClick();   // No: no dialog, nothing changed
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith("Port A-D RS232/RS485/RS422 Mode baud rates are configured through the "
                                            "\"Utilities -> Com Setup\" menu."));
    EXPECT_EQ(prompts.buttons.back(), TCorePrompts::pbYesNo);
    CfgTest::OnModal<TfrmCommsSetup>([](TfrmCommsSetup& c) {
        c.cbHiLanBaud()->setCurrentIndex(5);   // "78"
        c.btnOK->click();
    });
    d.btnBaudRatesClick();
    EXPECT_EQ(d.Cfg.Bytes[14], 5);
}

// Register refuses names outside the dialog tables and empty factories, and CreateCfgForm gives
// nullptr for a name with no factory; a known name takes a factory, and the form it creates is
// owned here.
TEST_F(CfgDialogBase, RegistryTakesOnlyDialogClassesOfTheTables)
{
    TCfgDialogRegistry& r = TCfgDialogRegistry::Instance();
    EXPECT_FALSE(r.Register("TfrmNoSuchCfgSetup", [](TConHead*) { return new TestCfgDialog; }));
    EXPECT_FALSE(r.Register("TfrmDromoCfgSetup", {}));
    EXPECT_EQ(r.CreateCfgForm("TfrmDromoCfgSetup", nullptr), nullptr);
    ASSERT_TRUE(r.Register("TfrmQuor100ModemCfgSetup", [](TConHead*) { return new TestCfgDialog; }));
    std::unique_ptr<TUserCfgForm> f(r.CreateCfgForm("TfrmQuor100ModemCfgSetup", nullptr));
    EXPECT_NE(f, nullptr);
    // The registry is a singleton, so the factory is removed to keep it from reaching later tests.
    r.Unregister("TfrmQuor100ModemCfgSetup");
}

// --- Comms Setup -----------------------------------------------------------------------------

namespace {

// Even bytes all hold `first`; odd byte i holds 0xA0+i (byte 1 is 0xA1, byte 3 is 0xA3), so a test
// can see that only first bytes were written.
TfrmCommsSetup::TRecord commsRecord(uint8_t first)
{
    TfrmCommsSetup::TRecord r;
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = i % 2 ? uint8_t(0xA0 + i) : first;   // second bytes: a pattern to keep
    return r;
}

} // namespace

// Codes below the list clamp to its first entry and codes above to its last: 0 to 2 show "4800", 5
// shows "38400", and 7, 8 and 255 show "115200".
TEST(CommsSetup, StoredBaudCodesClampToTheList)
{
    struct Case {
        uint8_t code;
        const char* shown;
    };
    for (const Case c : {Case{0, "4800"}, Case{1, "4800"}, Case{2, "4800"}, Case{5, "38400"}, Case{7, "115200"},
                         Case{8, "115200"}, Case{255, "115200"}}) {
        TfrmCommsSetup d;
        d.SetRecord(commsRecord(c.code), 0);
        d.show();
        EXPECT_EQ(d.findChild<QComboBox*>("cbLoBaud0")->currentText(), c.shown) << int(c.code);
        EXPECT_EQ(d.findChild<QComboBox*>("cbHiBaud1")->currentText(), c.shown) << int(c.code);
    }
}

// Cancel returns the record exactly as given. OK rewrites the first byte of every baud slot from
// its shown entry: code 1, shown as "4800", comes back as 2, and cbHiBaud0 at index 4 writes 6 to
// byte 12, while odd bytes and byte 18's unknown index 9 stay.
TEST(CommsSetup, CancelKeepsEveryByteOkWritesOnlyFirstBytes)
{
    const TfrmCommsSetup::TRecord in = commsRecord(1);
    TfrmCommsSetup cancelled;
    cancelled.SetRecord(in, 0);
    cancelled.show();
    cancelled.findChild<QComboBox*>("cbHiBaud0")->setCurrentIndex(4);
    cancelled.btnCancel->click();
    EXPECT_EQ(cancelled.Record(), in);

    TfrmCommsSetup d;
    TfrmCommsSetup::TRecord stored = in;
    stored[18] = 9;   // a data-bits index the list does not hold
    d.SetRecord(stored, 0);
    d.show();
    d.findChild<QComboBox*>("cbHiBaud0")->setCurrentIndex(4);
    d.btnOK->click();
    TfrmCommsSetup::TRecord expect = stored;
    // Slot s keeps its first byte at 2*s.
    for (int slot = 0; slot < CommsSlots::Count; ++slot)
        if (CommsSlots::Slots[size_t(slot)].Kind == CommsSlots::skBaud)
            expect[size_t(2 * slot)] = 2;   // code 1 was shown as "4800"
    expect[12] = 6;   // cbHiBaud0 at record byte 12: "57600"
    EXPECT_EQ(d.Record(), expect) << "second bytes and unknown indexes untouched";
}

// Subtype 27 leaves only cbHiLanBaud enabled, and subtype 0 enables the six listed combos. For
// subtypes 13, 19 and 27, a high LAN rate other than 78, 156 or 312 snaps back to 156 with one
// message; subtype 3 keeps 2500.
TEST(CommsSetup, SubtypeAndHubRules)
{
    TScriptedPrompts prompts;
    TfrmCommsSetup d27;
    d27.SetRecord(commsRecord(1), 27);
    d27.show();
    QStringList editable;
    for (int i = 0; i < CommsSlots::Count; ++i)
        if (d27.Combo(i)->isEnabled())
            editable << d27.Combo(i)->objectName();
    EXPECT_EQ(editable, QStringList{"cbHiLanBaud"});

    TfrmCommsSetup plain;
    plain.SetRecord(commsRecord(1), 0);
    plain.show();
    editable.clear();
    for (int i = 0; i < CommsSlots::Count; ++i)
        if (plain.Combo(i)->isEnabled())
            editable << plain.Combo(i)->objectName();
    EXPECT_EQ(editable, QStringList({"cbLoLanBaud", "cbHiLanBaud", "cbLoBaud0", "cbHiBaud0", "cbLoBaud1", "cbHiBaud1"}));

    struct Case {
        uint8_t subtype;
        const char* chosen;
        const char* kept;
        bool told;
    };
    for (const Case c : {Case{13, "2500", "156", true}, Case{19, "625", "156", true}, Case{27, "1250", "156", true},
                         Case{13, "312", "312", false}, Case{13, "78", "78", false}, Case{3, "2500", "2500", false}}) {
        SCOPED_TRACE(testing::Message() << int(c.subtype) << " " << c.chosen);
        TfrmCommsSetup d;
        d.SetRecord(commsRecord(1), c.subtype);
        d.show();
        prompts.told.clear();
        QComboBox* cb = d.cbHiLanBaud();
        cb->setCurrentText(c.chosen);
        // setCurrentText does not emit activated, which Qt sends only for user picks, so it is
        // emitted by hand to run the dialog's check.
        emit cb->activated(cb->currentIndex());
        EXPECT_EQ(cb->currentText(), c.kept);
        EXPECT_EQ(prompts.told.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(prompts.told[0], "78,156,312kBaud are the only possible options with this device. "
                                       "Resetting to 156kBaud default...");
        }
    }
}
