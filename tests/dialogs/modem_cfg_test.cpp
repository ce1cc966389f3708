/*
 * Tests the MiniModemV2 and Quor100 configuration support in layers: widget-free ModemCfg rules
 * that build the identity and data-bit lists and format the modem's BCD clock, the two dialogs
 * opened offscreen per subtype and service mode, and golden blocks written on OK. A fixture then
 * runs a simulated head on node 21 over a connection exchange with a fixed clock. That lets the
 * date-time buttons and the abort on a silent head go through real messages, and checks that the
 * dialog gives the head's clock handler back. The last tests round-trip the codecs and load a
 * block from a file.
 */
#include "links/dialogs/mini_modem_cfg_setup.h"
#include "links/dialogs/modem_cfg.h"
#include "links/dialogs/quor100_modem_cfg_setup.h"

#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "core/sys_utils.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/register_cfg_dialogs.h"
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
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TestSupport::pumpUntil;

// Firmware numbers given to the dialog head; the fixture also puts MiniFirmware into the low byte
// of the simulated head's version word.
constexpr int MiniFirmware = 21, Quor100Firmware = 12;

// The query is a plain function reading this flag because InstallServiceModeQuery is given a
// function pointer; ModemServiceMode sets the flag before installing the query and removes the
// query on destruction.
bool modemServiceMode = false;
bool modemServiceModeQuery()
{
    return modemServiceMode;
}

// Service mode as the test sets it, off again afterwards.
struct ModemServiceMode {
    explicit ModemServiceMode(bool On)
    {
        modemServiceMode = On;
        InstallServiceModeQuery(&modemServiceModeQuery);
    }
    ~ModemServiceMode() { InstallServiceModeQuery(nullptr); }
};

// Item texts in order, so a whole list can be compared at once.
QStringList modemItems(const QComboBox* Box)
{
    QStringList l;
    for (int i = 0; i < Box->count(); ++i)
        l << Box->itemText(i);
    return l;
}

// "0" through Last inclusive, so modemNumbers(7) has eight entries.
QStringList modemNumbers(int Last)
{
    QStringList l;
    for (int i = 0; i <= Last; ++i)
        l << QString::number(i);
    return l;
}

// Subtype 22 reads the Quor100 fixture and any other subtype the MiniModem one; the subtype byte
// is then overwritten, so 28 and 29 share one file.
TUserCfg modemBlock(uint8_t Subtype)
{
    TUserCfg c = CfgTest::ReadBlock(Subtype == 22 ? "modem_quor100.bin" : "modem_mini.bin");
    c.Bytes[TUserCfg::GenericSubtypeAt] = Subtype;
    return c;
}

} // namespace

// --- the list rules, widget-free ------------------------------------------------------------

TEST(ModemCfg, IdentityAndDataBitListsFollowTheIdBits)
{
    // IdLists takes the largest identity, the ID bits, the stored identity and the stored data
    // bits. The identity list runs from 0 to the largest identity and the data-bit list from 0 to
    // 32 minus the ID bits, so 3 bits give 0..29, 10 give 0..22 and 0 give 0..32. A stored value
    // missing from its list selects index 0; with no ID bits the single identity 0 is listed and
    // the list is disabled.
    struct Case {
        const char* what;
        int maxUnitId, idBits, unitId, dataBits;
        int lastId, idIndex;
        bool enabled;
        int lastData, dataIndex;
    };
    // In these cases MiniMaxUnitId(n) is 2 to the n minus 1: 3 bits give 7 and 10 bits give 1023.
    const Case cases[] = {
        {"IdM 1-7", ModemCfg::MiniMaxUnitId(3), 3, 5, 29, 7, 5, true, 29, 29},
        {"IdM 1-1023", ModemCfg::MiniMaxUnitId(10), 10, 1023, 22, 1023, 1023, true, 22, 22},
        {"IdM0: one identity, no choice", ModemCfg::MiniMaxUnitId(0), 0, 0, 32, 0, 0, false, 32, 32},
        {"identity and data bits beyond the lists", ModemCfg::MiniMaxUnitId(3), 3, 8, 30, 7, 0, true, 29, 0},
        {"Quor100 index 1", ModemCfg::Quor100MaxUnitId(1), 1, 2, 31, 2, 2, true, 31, 31},
        {"Quor100 index 8", ModemCfg::Quor100MaxUnitId(8), 8, 255, 24, 255, 255, true, 24, 24},
        {"Quor100 index 8, identity beyond", ModemCfg::Quor100MaxUnitId(8), 8, 256, 25, 255, 0, true, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModemCfg::TIdLists l = ModemCfg::IdLists(c.maxUnitId, c.idBits, c.unitId, c.dataBits);
        EXPECT_EQ(l.UnitIds, modemNumbers(c.lastId));
        EXPECT_EQ(l.UnitIdIndex, c.idIndex);
        EXPECT_EQ(l.UnitIdEnabled, c.enabled);
        EXPECT_EQ(l.DataBits, modemNumbers(c.lastData));
        EXPECT_EQ(l.DataBitsIndex, c.dataIndex);
    }
    // Quor100 identities follow a table rather than a power of two minus 1: index 1 allows 0..2
    // and index 8 allows 0..255.
    const int quor100[] = {0, 2, 4, 8, 16, 32, 64, 128, 255};
    for (int a = 0; a < 9; ++a)
        EXPECT_EQ(ModemCfg::Quor100MaxUnitId(a), quor100[a]) << "index " << a;
}

TEST(ModemCfg, ClockAnswersThatAreNoBcdDateShowNotAvailable)
{
    struct Case {
        TV4DateTime clock;
        const char* text;
    };
    // The seven bytes run seconds, minutes, hours, weekday, day, month and two-digit year, as BCD
    // with the year counted from 2000. The weekday name follows the date itself, so the third case
    // carries weekday 1 and still reads Thu. A field that is no BCD value or no real date gives
    // N/A.
    const Case cases[] = {
        {{0x56, 0x34, 0x12, 6, 0x01, 0x03, 0x24}, "Fri 01-Mar-2024 12:34:56"},
        {{0x00, 0x00, 0x00, 7, 0x01, 0x01, 0x00}, "Sat 01-Jan-2000 00:00:00"},
        {{0x59, 0x59, 0x23, 1, 0x31, 0x12, 0x99}, "Thu 31-Dec-2099 23:59:59"},
        {{0x00, 0x00, 0x00, 0, 0x00, 0x00, 0x00}, "N/A"},       // a zeroed record: day 0
        {{0x5A, 0x00, 0x00, 1, 0x01, 0x01, 0x24}, "N/A"},       // a seconds nibble above 9
        {{0x00, 0x00, 0x24, 1, 0x01, 0x01, 0x24}, "N/A"},       // hour 24
        {{0x00, 0x00, 0x00, 1, 0x30, 0x02, 0x24}, "N/A"},       // 30 February
        {{0x00, 0x00, 0x00, 1, 0x01, 0x1F, 0x24}, "N/A"},       // month not BCD
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "N/A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModemCfg::ClockText(c.clock), c.text);
}

// --- the dialogs, offscreen ------------------------------------------------------------------

TEST(ModemCfg, MiniModemIdBitsRebuildTheIdentityAndDataBitLists)
{
    ModemServiceMode service(true);   // the settings are enabled
    const TUserCfg cfg = modemBlock(28);
    CfgTest::TDialogHead head(cfg, MiniFirmware);
    TfrmMiniModemV2CfgSetup d;
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.windowTitle(), "MiniModemV2 Cfg Setup");
    // The fixture block opens with ID-bits index 5, so the identity list is 0..31 and the stored
    // identity 300 falls outside it.
    EXPECT_EQ(modemItems(d.cb_IDBits).size(), 11);
    EXPECT_EQ(d.cb_IDBits->currentIndex(), 5);
    EXPECT_EQ(modemItems(d.cb_UnitID), modemNumbers(31));
    EXPECT_EQ(d.cb_UnitID->currentIndex(), 0) << "stored identity 300 is not offered";
    EXPECT_EQ(d.cb_PktBits->currentIndex(), 20);

    d.cb_IDBits->setCurrentIndex(3);   // "IdM 1-7"
    EXPECT_EQ(d.cb_IDBits->currentText(), "IdM 1-7");
    EXPECT_EQ(modemItems(d.cb_UnitID), modemNumbers(7));
    EXPECT_EQ(modemItems(d.cb_PktBits), modemNumbers(29));
    EXPECT_TRUE(d.cb_UnitID->isEnabled());

    // A chosen identity survives a rebuild only while the new list still holds it; otherwise the
    // first entry is selected.
    d.cb_UnitID->setCurrentIndex(5);
    d.cb_IDBits->setCurrentIndex(4);   // 0..15 still offers 5
    EXPECT_EQ(d.cb_UnitID->currentText(), "5");
    d.cb_IDBits->setCurrentIndex(2);   // 0..3 does not
    EXPECT_EQ(modemItems(d.cb_UnitID), modemNumbers(3));
    EXPECT_EQ(d.cb_UnitID->currentIndex(), 0);

    d.cb_IDBits->setCurrentIndex(0);   // "IdM0"
    EXPECT_EQ(modemItems(d.cb_UnitID), QStringList{"0"});
    EXPECT_FALSE(d.cb_UnitID->isEnabled());
    EXPECT_EQ(modemItems(d.cb_PktBits), modemNumbers(32));
    EXPECT_EQ(d.cb_PktBits->currentIndex(), 20) << "the stored data bits are offered again";
}

TEST(ModemCfg, Quor100IdBitsRebuildTheIdentityAndDataBitLists)
{
    ModemServiceMode service(true);   // the settings are enabled
    const TUserCfg cfg = modemBlock(22);
    CfgTest::TDialogHead head(cfg, Quor100Firmware);
    TfrmQuor100ModemCfgSetup d;
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.windowTitle(), "Quor100ModemCfgSetup");
    // The nine ID-bits items come from ModemCfg::IdBitsItems(9), and the stored identity 200 sits
    // at index 200 of the 0..255 list.
    EXPECT_EQ(modemItems(d.cb_IDBits), ModemCfg::IdBitsItems(9));
    EXPECT_EQ(modemItems(d.cb_UnitID), modemNumbers(255));
    EXPECT_EQ(d.cb_UnitID->currentIndex(), 200);

    // Index 1 allows identities 0..2 and data bits 0..31, and the selection of 200 falls back to
    // index 0.
    d.cb_IDBits->setCurrentIndex(1);
    EXPECT_EQ(modemItems(d.cb_UnitID), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(d.cb_UnitID->currentIndex(), 0);
    EXPECT_EQ(modemItems(d.cb_PktBits), modemNumbers(31));
    d.cb_UnitID->setCurrentIndex(2);
    d.cb_IDBits->setCurrentIndex(2);   // 0..4 still offers 2
    EXPECT_EQ(d.cb_UnitID->currentText(), "2");
    d.cb_IDBits->setCurrentIndex(0);
    EXPECT_EQ(modemItems(d.cb_UnitID), QStringList{"0"});
    EXPECT_FALSE(d.cb_UnitID->isEnabled());
}

TEST(ModemCfg, ListsAndCaptionsAreTheModemsOwn)
{
    const TUserCfg cfg = modemBlock(29);
    CfgTest::TDialogHead head(cfg, MiniFirmware);
    TfrmMiniModemV2CfgSetup mini;
    CfgTest::Open(mini, head, cfg);
    // The sixteen frequency codes are shared: sync offers the first ten, USBL all sixteen and data
    // the first five.
    const QStringList codes{"0408", "0812", "1620", "2024", "2428", "0804", "1208", "2016",
                            "2420", "2824", "0816", "1624", "2028", "1608", "2416", "2820"};
    EXPECT_EQ(modemItems(mini.cb_SyncFCode), codes.mid(0, 10));
    EXPECT_EQ(modemItems(mini.cb_USBLFCode), codes);
    EXPECT_EQ(modemItems(mini.cb_DataFCode), codes.mid(0, 5));
    EXPECT_EQ(modemItems(mini.cb_PSUType), (QStringList{"9-30 VDC", "9-50 VDC", "22-26 VDC"}));
    EXPECT_EQ(modemItems(mini.cb_TXPower),
              (QStringList{"No Transmit", "Custom Tx", "Low Power", "Med Power", "High Power"}));
    EXPECT_EQ(modemItems(mini.cb_UnitMode), (QStringList{"Modem", "Navigation"}));
    EXPECT_EQ(modemItems(mini.cb_BitRate), (QStringList{"25 Bps", "40 Bps", "100 Bps"}));
    EXPECT_EQ(modemItems(mini.cb_AuxPortMode), (QStringList{"Disabled", "Custom1"}));
    EXPECT_EQ(mini.cb_IDBits->itemText(10), "IdM 1-1023");
    EXPECT_EQ(mini.ck_Master->text(), "Master");

    const TUserCfg qcfg = modemBlock(22);
    CfgTest::TDialogHead qhead(qcfg, Quor100Firmware);
    TfrmQuor100ModemCfgSetup quor;
    CfgTest::Open(quor, qhead, qcfg);
    EXPECT_EQ(modemItems(quor.cb_UnitMode),
              (QStringList{"Surface Modem", "SubSea Modem", "Responder", "Transponder"}));
    EXPECT_EQ(quor.cb_IDBits->itemText(8), "IdM 1-255");
    EXPECT_EQ(quor.ck_EnableSTM->text(), "Test Msg (STM)");
    EXPECT_EQ(quor.ck_EnableRNG->text(), " Ranging (RNG)");
    EXPECT_EQ(quor.ck_EnablePNG->text(), " Responder (PNG)");
    // On Quor100, ForceDefaults is shown checked and cannot be changed.
    EXPECT_FALSE(quor.ck_ForceDefaults->isEnabled());
    EXPECT_TRUE(quor.ck_ForceDefaults->isChecked());
    // Both dialogs must carry these object names because controls are found by name; the five
    // names after the loop are MiniModem-only.
    for (const char* name : {"cb_PSUType", "cb_TXPower", "cb_UnitMode", "cb_SyncFCode", "cb_USBLFCode", "cb_DataFCode",
                             "cb_BitRate", "cb_IDBits", "cb_PktBits", "cb_UnitID", "ck_ForceV4Mode", "ck_ForceDefaults",
                             "ck_ComRxTMO", "cb_AuxPortMode", "btnLoadCfg", "btnSaveCfg"}) {
        EXPECT_NE(TBasicUserCfgSetupForm::FindNamedControl(name, &mini), nullptr) << name;
        EXPECT_NE(TBasicUserCfgSetupForm::FindNamedControl(name, &quor), nullptr) << name;
    }
    for (const char* name : {"seNodeSlotTime", "panDateTime", "panBoardRev", "btnSetDateTime", "btnGetDateTime"})
        EXPECT_NE(TBasicUserCfgSetupForm::FindNamedControl(name, &mini), nullptr) << name;
}

TEST(ModemCfg, PagesBySubtypeAndServiceMode)
{
    struct Case {
        uint8_t subtype;
        bool service, transponder, diverLocator;
    };
    // All three subtypes open in the MiniModem dialog: 29 shows the transponder tab, 28 the
    // diver-locator tab and 22 neither.
    for (const Case c : {Case{22, true, false, false}, Case{28, false, false, true}, Case{29, true, true, false}}) {
        SCOPED_TRACE(c.subtype);
        ModemServiceMode service(c.service);
        const TUserCfg cfg = modemBlock(c.subtype);
        CfgTest::TDialogHead head(cfg, MiniFirmware);
        TfrmMiniModemV2CfgSetup d;
        // The second tab is made current before Open, so Open must switch back to the MiniModem
        // page.
        d.pcMiniModem->setCurrentIndex(1);
        CfgTest::Open(d, head, cfg);
        const QTabWidget* pages = d.pcMiniModem;
        EXPECT_EQ(pages->isTabVisible(pages->indexOf(d.tsTransponder)), c.transponder);
        EXPECT_EQ(pages->isTabVisible(pages->indexOf(d.tsDiverLocator)), c.diverLocator);
        EXPECT_EQ(pages->tabText(pages->indexOf(d.tsMiniModem)), "MiniModem");
        EXPECT_EQ(pages->currentWidget(), d.tsMiniModem);
        // The MiniModem page and its PSU list are enabled only in service mode; the Quor100
        // settings group follows the mode the same way.
        EXPECT_EQ(d.tsMiniModem->isEnabled(), c.service);
        EXPECT_EQ(d.cb_PSUType->isEnabled(), c.service);
    }
    for (const bool service : {false, true}) {
        ModemServiceMode mode(service);
        const TUserCfg cfg = modemBlock(22);
        CfgTest::TDialogHead head(cfg, Quor100Firmware);
        TfrmQuor100ModemCfgSetup d;
        CfgTest::Open(d, head, cfg);
        EXPECT_EQ(d.grModemSettings->title(), "Modem Settings");
        EXPECT_EQ(d.grModemSettings->isEnabled(), service);
    }
}

TEST(ModemCfg, BoardNameComesFromTheGenericSettings)
{
    // An in-memory hive holds generic board names under System\Generic, keyed by subtype number;
    // the dialog reads the name for subtype 28 through the head's RegCtrl.
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Test"));
    reg.WriteString(QStringLiteral("System\\Generic"), QStringLiteral("28"), QStringLiteral("Diver Locator Modem"));
    const TUserCfg cfg = modemBlock(28);
    CfgTest::TDialogHead head(cfg, MiniFirmware);
    head.Head.RegCtrl = &reg;
    TfrmMiniModemV2CfgSetup d;
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.panBoardRev->text(), "Diver Locator Modem");
}

TEST(ModemCfg, StoredValuesOutsideTheirListsShowTheFirstEntry)
{
    TUserCfg cfg = modemBlock(28);
    // Byte value 200 is past the end of every list the dialog offers.
    for (int at = 47; at <= 62; ++at)
        cfg.Bytes[size_t(at)] = 200;   // every list index, both identity bytes and the flags
    cfg.Bytes[55] = 3;                 // ID bits "IdM 1-7": identity 200 * 257 and data bits 200 are not offered
    LE::put16(cfg.Bytes.data() + 63, 12000);
    CfgTest::TDialogHead head(cfg, MiniFirmware);
    TfrmMiniModemV2CfgSetup d;
    CfgTest::Open(d, head, cfg);
    // Both identity bytes at 200 make the 16-bit value 0xC8C8, that is 51400 or 200 * 257, far
    // past the 0..7 list.
    for (QComboBox* box : {d.cb_PSUType, d.cb_TXPower, d.cb_UnitMode, d.cb_SyncFCode, d.cb_USBLFCode, d.cb_DataFCode,
                           d.cb_BitRate, d.cb_PktBits, d.cb_UnitID, d.cb_AuxPortMode})
        EXPECT_EQ(box->currentIndex(), 0) << box->objectName().toStdString();
    EXPECT_EQ(d.cb_IDBits->currentIndex(), 3);
    EXPECT_TRUE(d.ck_Master->isChecked());
    EXPECT_EQ(d.seNodeSlotTime->value(), 10000) << "shown at the nearest bound";
    // On OK every out-of-list index and the identity are written as 0, flag bytes holding 200 come
    // back as 1, byte 55 keeps 3, and the slot time is written at its bound 10000 as the 16-bit
    // word at byte 63.
    d.btnOK->click();
    TUserCfg expect = cfg;
    for (int at : {47, 48, 50, 51, 52, 53, 54, 56, 57, 58, 62})
        expect.Bytes[size_t(at)] = 0;
    for (int at : {49, 59, 60, 61})
        expect.Bytes[size_t(at)] = 1;
    LE::put16(expect.Bytes.data() + 63, 10000);
    EXPECT_EQ(d.Cfg.Bytes, expect.Bytes);

    // An ID-bits index beyond the list shows "IdM0" and lists from it.
    cfg.Bytes[55] = 11;
    CfgTest::Open(d, head, cfg);
    EXPECT_EQ(d.cb_IDBits->currentIndex(), 0);
    EXPECT_EQ(modemItems(d.cb_UnitID), QStringList{"0"});
    EXPECT_EQ(modemItems(d.cb_PktBits), modemNumbers(32));
}

TEST(ModemCfg, MiniModemGoldenBlock)
{
    ModemServiceMode service(true);
    const TUserCfg cfg = modemBlock(28);
    CfgTest::TDialogHead head(cfg, MiniFirmware);
    TfrmMiniModemV2CfgSetup d;
    CfgTest::Open(d, head, cfg);
    d.cb_PSUType->setCurrentIndex(2);
    d.ck_Master->setChecked(false);
    d.cb_USBLFCode->setCurrentIndex(15);
    d.cb_IDBits->setCurrentIndex(9);     // identities 0..511
    d.cb_UnitID->setCurrentIndex(300);   // a uint16: 2C 01
    d.cb_PktBits->setCurrentIndex(23);
    d.ck_ForceV4Mode->setChecked(true);
    d.cb_AuxPortMode->setCurrentIndex(0);
    d.seNodeSlotTime->setValue(10000);   // 10 27
    // The golden file holds the exact block these edits must produce, including the unchanged
    // bytes.
    d.btnOK->click();
    EXPECT_EQ(d.ModalResult(), mrOk);
    CfgTest::ExpectGolden(d.Cfg, "modem_mini_ok.bin");
}

TEST(ModemCfg, Quor100GoldenBlock)
{
    ModemServiceMode service(true);
    const TUserCfg cfg = modemBlock(22);
    CfgTest::TDialogHead head(cfg, Quor100Firmware);
    TfrmQuor100ModemCfgSetup d;
    CfgTest::Open(d, head, cfg);
    d.cb_UnitMode->setCurrentIndex(1);
    d.cb_IDBits->setCurrentIndex(5);   // identities 0..32: 200 is not offered
    d.cb_UnitID->setCurrentIndex(31);
    d.ck_EnableRNG->setChecked(true);
    d.ck_EnablePNG->setChecked(false);
    d.ck_ComRxTMO->setChecked(true);
    d.btnOK->click();
    EXPECT_EQ(d.ModalResult(), mrOk);
    CfgTest::ExpectGolden(d.Cfg, "modem_quor100_ok.bin");
}

// --- the modem's clock, on a simulated head --------------------------------------------------

namespace {

constexpr TNodes ModemNode = 21;

// Members are built in declaration order, exchange and timers before the clock, simulator and head
// that use them, and destroyed in reverse, so the head goes before the exchange it is connected
// to.
struct ModemClock : ::testing::Test {
    TBasicConExchange ex;
    TTimerList timers;
    // The clock returns a fixed tick of 5000 and the fixed time 10:20:30 on 1 March 2024, so a Set
    // followed by a Get must show Fri 01-Mar-2024 10:20:30.
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)); }};
    TSimHeadNode sim{ModemNode};
    TestSupport::TestSonarHead head{"modem", 100, ModemNode};
    TestSupport::TScriptedPrompts prompts;
    int headsOwn = 0;   // answers the head's own clock handler saw

    ModemClock()
    {
        timers.SetInterval(24 * 3600 * 1000);
        sim.Head().SetHeadType(15);
        TUserCfg cfg = sim.Head().UserCfg();
        cfg.Bytes[TUserCfg::GenericSubtypeAt] = 28;
        sim.Head().SetUserCfg(cfg);
        // Only the low byte of the version word is replaced with the MiniModem firmware number;
        // the rest stays as the simulator had it.
        sim.Head().SetVersionWord((sim.Head().VersionWord() & ~0xFFu) | MiniFirmware);
        sim.SetConnection(&ex);
        sim.SetActive(true);
        head.AutoGetData = false;
        head.SetConnection(&ex);
        head.TimeNow = &clock;
        head.TimerList = &timers;
        // The head's own handler only counts calls, which lets expectHandlerBack tell it apart
        // from a handler a dialog installed.
        head.OnDateTime = [this](TConHead*, TNodes, const TV4DateTime&, TDateTime) { ++headsOwn; };
        head.SetActive(true);
        sim.tick();
        sim.tick();
    }
    ~ModemClock() override
    {
        // Removing the form provider and both registrations undoes InstallCfgDialogs from the
        // abort test, so later tests start without them.
        InstallCfgFormProvider(nullptr);
        TCfgDialogRegistry::Instance().Unregister("TfrmMiniModemV2CfgSetup");
        TCfgDialogRegistry::Instance().Unregister("TfrmQuor100ModemCfgSetup");
        head.SetActive(false);
        sim.SetActive(false);
    }
    // Pumps the event loop until the head holds its user block.
    bool heard() { return pumpUntil([this] { return head.HasUserCfg; }); }
    // Calls whatever handler the head holds now and expects the counter to grow by one, which only
    // the head's own handler does.
    void expectHandlerBack()
    {
        const int before = headsOwn;
        ASSERT_TRUE(head.OnDateTime);
        head.OnDateTime(&head, ModemNode, TV4DateTime{}, 0);
        EXPECT_EQ(headsOwn, before + 1) << "the head's own clock handler is back";
    }
};

} // namespace

TEST_F(ModemClock, ReadAndSetThroughTheHeadAndTheHandlerComesBack)
{
    ASSERT_TRUE(heard());
    {
        auto d = std::make_unique<TfrmMiniModemV2CfgSetup>(&head);
        ASSERT_TRUE(pumpUntil([&] { return !d->panDateTime->text().isEmpty(); }));
        // The simulator's starting clock reads 01-Jan-2000 00:00:00.
        EXPECT_EQ(d->panDateTime->text(), "Sat 01-Jan-2000 00:00:00") << "asked for at creation";

        d->btnSetDateTime->click();
        ASSERT_TRUE(pumpUntil([&] { return sim.Head().ReceivedCount(mtSetDateTime) == 1; }));
        // The simulator's clock must equal the fixture's fixed time converted to the modem's
        // record.
        EXPECT_EQ(sim.Head().Clock(), DateTimeToV4(head.GetNow()));
        d->btnGetDateTime->click();
        ASSERT_TRUE(pumpUntil([&] { return d->panDateTime->text() != "Sat 01-Jan-2000 00:00:00"; }));
        EXPECT_EQ(d->panDateTime->text(), "Fri 01-Mar-2024 10:20:30");

        // An impossible date on the simulator must come back as N/A.
        sim.Head().SetClock({0x00, 0x00, 0x00, 1, 0x45, 0x13, 0x24});   // day 45 of month 13
        d->btnGetDateTime->click();
        ASSERT_TRUE(pumpUntil([&] { return d->panDateTime->text() == "N/A"; }));
        // Three get requests: one at creation and one for each Get click.
        EXPECT_EQ(sim.Head().ReceivedCount(mtGetDateTime), 3);
        EXPECT_EQ(headsOwn, 0) << "the replaced handler rests while the dialog is open";
    }
    // The dialog is destroyed at the end of the block, so the direct call makes headsOwn 1 and the
    // answer to GetDateTime makes it 2.
    expectHandlerBack();
    head.GetDateTime();
    ASSERT_TRUE(pumpUntil([&] { return headsOwn == 2; })) << "an answer after close reaches the head's handler";
}

TEST_F(ModemClock, OpenedForItsSubtypeAndAbortedWhenTheHeadFallsSilent)
{
    ASSERT_TRUE(heard());
    const CfgTest::TAllCfgDialogs all;
    // InstallCfgDialogs lets EditConfig open the dialog for subtype 28; the fixture's destructor
    // undoes it.
    InstallCfgDialogs();
    const TUserCfg before = head.UserCfg();
    QString opened;
    int result = -1;
    // EditConfig runs the dialog modally, so this callback runs inside that loop and reaches the
    // dialog as the active modal widget; with no MiniModem dialog it records a failure and closes
    // whatever modal window is up so EditConfig can return.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<TfrmMiniModemV2CfgSetup*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no MiniModem dialog is up";
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        opened = d->windowTitle();
        d->cb_PSUType->setCurrentIndex(2);   // an edit that must not be stored
        // Once the simulated head is silenced, three timer ticks must end the dialog with mrAbort.
        sim.Head().Silence(1000);
        for (int i = 0; i < 3; ++i)
            timers.Tick();
        result = d->ModalResult();
    });
    // EditConfig returns false, clears the config form, leaves the user block as it was and sends
    // no erase-sector message, so the PSU edit is discarded.
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(opened, "MiniModemV2 Cfg Setup");
    EXPECT_EQ(result, mrAbort);
    EXPECT_EQ(head.ConfigForm(), nullptr);
    EXPECT_EQ(head.UserCfg().Bytes, before.Bytes) << "nothing stored";
    EXPECT_EQ(sim.Head().ReceivedCount(mtEraseSector), 0);
    expectHandlerBack();

    // The registry also creates the Quor100 dialog by class name for the same head.
    const std::unique_ptr<TUserCfgForm> quor(
        TCfgDialogRegistry::Instance().CreateCfgForm("TfrmQuor100ModemCfgSetup", &head));
    EXPECT_NE(dynamic_cast<TfrmQuor100ModemCfgSetup*>(quor.get()), nullptr);
}

// --- round trips of the codecs, and Load Cfg ---------------------------------------------------

namespace {

// Writes a random block of the given subtype with its length word zeroed to a temporary file,
// points the file chooser at it and loads it through Load Cfg. The expected length is one more
// than the second number of the span passed to ExpectRoundTrip for the same codec: 64 gives 65 and
// 63 gives 64.
template <class TDialog>
void expectLoadSetsLength(uint8_t Subtype, int Firmware, uint16_t Length)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("modem.UserBBCfg");
    TUserCfg file = CfgTest::RandomBlock(7, 15, Subtype);
    LE::put16(file.Bytes.data() + TUserCfg::CfgLengthAt, 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(file.Bytes.data()), qint64(file.Bytes.size()));
    }
    TBasicUserCfgSetupForm::SetCfgFileChoice([path](QWidget*, bool) { return path; });
    const TUserCfg cfg = modemBlock(Subtype);
    CfgTest::TDialogHead head(cfg, Firmware);
    TDialog d;
    CfgTest::Open(d, head, cfg);
    d.btnLoadCfg->click();
    // The chooser is reset so the replacement does not reach later tests.
    TBasicUserCfgSetupForm::SetCfgFileChoice({});
    EXPECT_EQ(d.Cfg.CfgLength(), Length);
    EXPECT_EQ(d.Cfg.Bytes[100], file.Bytes[100]) << "the file's block was loaded";
}

} // namespace

TEST(CfgRoundTrip, MiniModem)
{
    // Subtype 22 goes through the MiniModem codec here as well as through the Quor100 codec below.
    for (uint8_t subtype : {22, 28, 29})
        CfgTest::ExpectRoundTrip(
            [](TUserCfg& c) {
                TMiniModemCfg m;
                m.Load(c);
                m.Store(c);
            },
            15, subtype, {{47, 64}});
    expectLoadSetsLength<TfrmMiniModemV2CfgSetup>(28, MiniFirmware, 65);
}

TEST(CfgRoundTrip, Quor100)
{
    CfgTest::ExpectRoundTrip(
        [](TUserCfg& c) {
            TQuor100ModemCfg m;
            m.Load(c);
            m.Store(c);
        },
        15, 22, {{47, 63}});
    expectLoadSetsLength<TfrmQuor100ModemCfgSetup>(22, Quor100Firmware, 64);
}
