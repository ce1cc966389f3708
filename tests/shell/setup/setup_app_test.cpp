/*
 * Tests the firmware setup pane in two layers. First they check the pure SetupRows functions for
 * state, colour, CPU id text, offered actions, node parsing and progress text, using a FakeQuery
 * that returns whatever a FakeNode holds. Then the SetupApp fixture wires a temporary firmware
 * folder, registry, fixed clock, timer list and scripted prompts, opens the pane, and adds
 * simulated heads that discovery finds by their alives. Tests tick the simulators and pump events
 * until rows fill. They cover programming, renumbering, the bin-file and card dialogs, PC choice,
 * and a simulated card carrying both programming and hand-controller traffic.
 */
#include "shell/setup/setup_form.h"

#include "core/bin_files.h"
#include "core/con_exchange.h"
#include "core/con_vusk.h"
#include "core/program_image.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/con_qelm_group.h"
#include "links/con_setup.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "shell/setup/qelm_setup.h"
#include "shell/setup/system_bin_files.h"
#include "sim/sim_head_node.h"
#include "sim/sim_qelm_card.h"
#include "support/port_table_scope.h"
#include "support/recording_node.h"
#include "support/scripted_prompts.h"
#include "support/shell_test_util.h"
#include "widgets/shell_prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace SetupRows;
using ShellTest::pumpUntil;
using TestSupport::TScriptedPrompts;

namespace {

// --- the pure row functions, over a node that says what it is told ---------------------------

struct FakeNode {
    // Each flag is what the fake reports; FakeQuery also gates the FPGA and daughter answers on
    // cfg, so a node with no configuration reports no FPGA at all.
    bool cfg = true, firmwareOk = true, fpga = false, fpgaFile = false, fpgaOk = false;
    bool daughter = false, daughterFile = false, daughterOk = false, binFile = false;
    // Version 0x0105 reads as "S5", and second word 0x4000 is a nonzero program length, as
    // CpuIdTexts and OfferedActions use them.
    TVersionInfo version{0x0105, 0x4000, 0x1234, 20};
    TFpgaVersionInfo fpgaVersion;
};

struct FakeQuery : TSetupNodeQuery {
    FakeNode n;
    TVersionInfo GetVersionInfo(TNodes) override { return n.version; }
    TFpgaVersionInfo GetFpgaVersionInfo(TNodes) override { return n.fpgaVersion; }
    // The board type comes from the version record's HeadType, so it follows whatever version a
    // case sets.
    int GetBoardType(TNodes) override { return n.version.HeadType(); }
    QString GetTypeName(TNodes) override { return {}; }
    bool HasUserCfg(TNodes) override { return n.cfg; }
    bool FirmwareUpToDate(TNodes) override { return n.firmwareOk; }
    bool HasFpgaVersion(TNodes) override { return n.cfg && n.fpga; }
    bool FpgaUpToDate(TNodes) override { return n.cfg && n.fpgaOk; }
    bool HasDaughterFpgaVersion(TNodes) override { return n.cfg && n.daughter; }
    bool DaughterFpgaUpToDate(TNodes) override { return n.cfg && n.daughterOk; }
    bool BinFileExists(TNodes) override { return n.binFile; }
    bool FpgaFileExists(TNodes) override { return n.fpgaFile; }
    bool DaughterFpgaFileExists(TNodes) override { return n.daughterFile; }
};

} // namespace

// --- the pane and its fixture -----------------------------------------------------------------

namespace {

// Answers the shell's questions (input boxes, notices) from a script.
struct ScriptedShellPrompts : TShellPrompts {
    // Installs itself as the shell's prompt handler for its lifetime and uninstalls on
    // destruction, so it must outlive any pane that asks.
    ScriptedShellPrompts() { InstallPrompts(this); }
    ~ScriptedShellPrompts() override { InstallPrompts(nullptr); }
    // Records the question and always answers no.
    bool Ask(QWidget*, const QString& Text, TKind) override
    {
        told << Text;
        return false;
    }
    void Tell(QWidget*, const QString& Text, TKind) override { told << Text; }
    // Logs "Title / Prompt / Value", with Value the prefilled text. An empty queue or a queued
    // nullopt cancels and leaves Value untouched; a queued string, even an empty one, replaces
    // Value and accepts.
    bool AskText(QWidget*, const QString& Title, const QString& Prompt, QString& Value) override
    {
        asked << Title + " / " + Prompt + " / " + Value;
        if (texts.empty())
            return false;
        const std::optional<QString> t = texts.front();
        texts.pop_front();
        if (t)
            Value = *t;
        return t.has_value();
    }
    // Always cancels, leaving the folder unchanged.
    bool AskFolder(QWidget*, const QString&, QString&) override { return false; }

    std::deque<std::optional<QString>> texts;
    QStringList asked;
    QStringList told;
};

// The pane's own registry path; flags such as CanChangeBoardType are written here before open so
// the pane reads them.
const QString PaneKey = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor\\Apps\\Setup\\Setup");

struct SetupApp : ::testing::Test {
    QTemporaryDir firmware;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange main;
    // A fixed tick of 5000 and a fixed date and time keep any time-dependent output the same on
    // every run.
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TTimerList timers;
    TScriptedPrompts prompts;
    ScriptedShellPrompts shellPrompts;
    std::vector<std::unique_ptr<TSimHeadNode>> sims;
    std::unique_ptr<TbaSetupForm> form;

    SetupApp()
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        // Points the bin path at the temporary folder, so the files writeFile creates are the ones
        // the pane compares nodes against.
        reg.WriteString(BinFiles::SystemKey, BinFiles::BinPathValue, firmware.path());
        // A day-long interval keeps the timer list from firing by itself; tests advance it by
        // calling Tick.
        timers.SetInterval(24 * 3600 * 1000);
        main.AllowRemoteConnects = false;
        // Fixed local host info and no remote connects keep the exchange limited to this process.
        main.SetHostInfoSource([] { return TLocalHostInfo{QStringLiteral("HERE"), QStringLiteral("127.0.0.1")}; });
    }
    ~SetupApp() override
    {
        // The pane goes first, while the simulators are still active, and only then are the
        // simulators switched off.
        form.reset();
        for (auto& s : sims)
            s->SetActive(false);
    }

    TbaSetupForm& open()
    {
        TAppFormArgs args;
        args.RegCtrl = &reg;
        args.RegPath = PaneKey;
        args.AppKey = QStringLiteral("Setup");
        form = std::make_unique<TbaSetupForm>(args, TConsoleParts{&main, &clock, &timers, &reg, nullptr});
        return *form;
    }
    // Builds a simulated head on node nd with version record v. The type and subtype go into bytes
    // 6 and 46 of its user configuration, then it joins the main exchange and goes active.
    TSimHead& addSim(TNodes nd, TVersionInfo v, uint8_t type, uint8_t subtype = 0)
    {
        sims.push_back(std::make_unique<TSimHeadNode>(nd));
        TSimHeadNode& s = *sims.back();
        s.Head().SetVersionRecord(v);
        TUserCfg cfg;
        cfg.Bytes[6] = type;
        cfg.Bytes[46] = subtype;
        s.Head().SetUserCfg(cfg);
        s.SetConnection(&main);
        s.SetActive(true);
        return s.Head();
    }
    // One tick per simulator, then queued events are pumped so replies reach the pane.
    void tickAll()
    {
        for (auto& s : sims)
            s->tick();
        TestSupport::pumpPending();
    }
    // Alives until every listed node's row shows its configuration.
    bool heard(std::initializer_list<TNodes> nodes)
    {
        // Three rounds first let discovery hear each node and request its configuration; then
        // events are pumped until the setup client holds configuration for every listed node, and
        // false means the wait ran out.
        for (int i = 0; i < 3; ++i)
            tickAll();
        return pumpUntil([&] {
            for (TNodes nd : nodes)
                if (!form->SetupClient->HasUserCfg(nd))
                    return false;
            return true;
        });
    }
    QString cell(TNodes nd, int column) const
    {
        // FindRow is 1-based and returns 0 for no row, so row - 1 indexes the table and 0 shows
        // "<no row>".
        const int row = form->FindRow(nd);
        return row ? form->grNodes->item(row - 1, column)->text() : QStringLiteral("<no row>");
    }
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(QDir(firmware.path()).filePath(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }
    // A program image for type-1 heads whose record has the given second word.
    QByteArray sonarImage(uint32_t second) const
    {
        // 600 bytes of the pattern i*3, cut to char, with an 11-byte encoded version record at
        // offset 5. The record's first and third words are fixed and its second word is the
        // caller's.
        QByteArray b(600, 0);
        for (int i = 0; i < b.size(); ++i)
            b[i] = char(i * 3);
        uint8_t rec[11];
        TVersionInfo{0x0107, second, 0x3000, 0}.encode(rec);
        std::copy_n(rec, 11, b.begin() + 5);
        return b;
    }
    int run(TNodes nd, TSetupAction a)
    {
        // RunAction takes the 1-based row; the row is returned so callers can check it.
        const int row = form->FindRow(nd);
        form->RunAction(row, a);
        return row;
    }
    // The simulated card, with its sonar on node 20, as the card group on the main exchange.
    void startSimCard(TConQelmGroup& group, TRegistryCtrl& cardReg)
    {
        cardReg.WriteString("Comms", "CardDriver", "Simulated");
        cardReg.WriteInteger("Comms", "SimSonarNode", 20);
        {
            // The card link reads its driver, its simulated sonar on node 20 and its enabled flag
            // from cardReg; the enabled flag is stored through the card dialog, which closes
            // before the group loads.
            TfrmQelmSetup card(&cardReg);   // the card link reads what this dialog stores
            card.show();
            card.cbQelmEnabled->setChecked(true);
            card.Store();
        }
        group.RegCtrl = &cardReg;
        group.Key = QStringLiteral("System");
        group.SetConnection(&main);
        group.TimeNow = &clock;
        group.TimerList = &timers;
        // Registry, exchange, clock and timers are all set before Loaded and SetActive, which use
        // them.
        group.Loaded();
        group.SetActive(true);
    }
};

} // namespace

TEST_F(SetupApp, NodeStatesAndTheirColours)
{
    struct Case {
        const char* what;
        FakeNode node;
        bool timedOut;
        const char* text;
        QColor colour;
    };
    const QColor yellow(255, 255, 0), red(255, 0, 0), lime(0, 255, 0), gray(128, 128, 128);
    FakeNode none;
    none.cfg = false;
    FakeNode old;
    old.firmwareOk = false;
    FakeNode fpgaOld;
    fpgaOld.fpga = fpgaOld.fpgaFile = true;
    FakeNode fpgaNoFile = fpgaOld;
    fpgaNoFile.fpgaFile = false;
    FakeNode fpgaOldFirmwareOld = fpgaOld;
    fpgaOldFirmwareOld.firmwareOk = false;
    FakeNode daughterOld;
    daughterOld.daughter = daughterOld.daughterFile = true;
    FakeNode daughterOldFirmwareOld = daughterOld;
    daughterOldFirmwareOld.firmwareOk = false;
    FakeNode bothOld = fpgaOld;
    bothOld.daughter = bothOld.daughterFile = true;
    // The cases set the order of checks. An FPGA update shows only when its file exists. A
    // differing main FPGA outranks differing firmware, differing firmware outranks a differing
    // daughter FPGA, and the main FPGA outranks the daughter.
    const Case cases[] = {
        {"no configuration", none, false, "Unknown", yellow},
        {"firmware differs", old, false, "Update", red},
        {"firmware matches", FakeNode{}, false, "OK", lime},
        {"timed out", FakeNode{}, true, "Timeout", gray},
        {"FPGA differs", fpgaOld, false, "Update Fpga", red},
        {"FPGA differs, no file to load", fpgaNoFile, false, "OK", lime},
        {"FPGA differs, firmware too", fpgaOldFirmwareOld, false, "Update Fpga", red},
        {"daughter FPGA differs", daughterOld, false, "Update D_Fpga", red},
        {"daughter FPGA differs, firmware too", daughterOldFirmwareOld, false, "Update", red},
        {"both FPGAs differ", bothOld, false, "Update Fpga", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeQuery q;
        q.n = c.node;
        const TNodeState s = NodeState(q, 20, c.timedOut);
        EXPECT_EQ(StateText(s), c.text);
        EXPECT_EQ(StateColour(s), c.colour);
        // Only the Unknown and Timeout states are read-only.
        EXPECT_EQ(StateReadOnly(s), s == nsUnknown || s == nsTimeout);
    }
}

TEST_F(SetupApp, CpuIdTexts)
{
    struct Case {
        uint32_t version;
        bool fpga;
        const char* text;
    };
    // 0x0105 and 0x0F2A print as S and the low byte in decimal (0x2A is 42); 0x0503 and 0x1A0203
    // print as eight lowercase hex digits. With an FPGA, "F3[ a]" is built from FPGA bytes 9 and
    // 0.
    for (const Case c : {Case{0x0105, false, "S5"}, Case{0x0F2A, false, "S42"}, Case{0x0F2A, true, "S42 F3[ a]"},
                         Case{0x0503, false, "00000503"}, Case{0x1A0203, false, "001a0203"}}) {
        FakeQuery q;
        q.n.version.Version = c.version;
        q.n.fpga = c.fpga;
        q.n.fpgaVersion.Bytes[0] = 0x0A;
        q.n.fpgaVersion.Bytes[9] = 3;
        EXPECT_EQ(CpuIdText(q, 20), c.text) << std::hex << c.version;
    }
}

TEST_F(SetupApp, OfferedActions)
{
    using A = QList<TSetupAction>;
    struct Case {
        const char* what;
        TNodes nd;
        uint32_t length;
        bool binFile, fpga, daughter, changeBT, boot;
        A actions;
    };
    // Program needs a bin file and a nonzero second word. Nodes 90 and 252 never get Change Node,
    // node 255 gets it only with a length, and the last two arguments add Change BT and Program
    // Boot.
    const Case cases[] = {
        {"nothing on file", 20, 0x4000, false, false, false, false, false, A{saSetup}},
        {"a bin file", 20, 0x4000, true, false, false, false, false, A{saSetup, saProgram, saChangeNode}},
        {"no program length", 20, 0, true, false, false, false, false, A{saSetup, saChangeNode}},
        {"node 90", 90, 0x4000, true, false, false, false, false, A{saSetup, saProgram}},
        {"node 252", 252, 0x4000, true, false, false, false, false, A{saSetup, saProgram}},
        {"node 255 without length", 255, 0, true, false, false, false, false, A{saSetup}},
        {"node 255", 255, 1, true, false, false, false, false, A{saSetup, saProgram, saChangeNode}},
        {"FPGAs", 20, 0, false, true, true, false, false, A{saSetup, saProgramFpga, saProgramDaughterFpga}},
        {"settings allow", 20, 0, false, false, false, true, true, A{saSetup, saChangeBT, saProgramBoot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeQuery q;
        q.n.version.Second = c.length;
        q.n.binFile = c.binFile;
        q.n.fpga = q.n.fpgaFile = c.fpga;
        q.n.daughter = q.n.daughterFile = c.daughter;
        EXPECT_EQ(OfferedActions(q, c.nd, c.changeBT, c.boot), c.actions);
    }
    QStringList texts;
    for (TSetupAction a : {saSetup, saProgram, saChangeNode, saProgramFpga, saProgramDaughterFpga, saChangeBT, saProgramBoot})
        texts << ActionText(a);
    EXPECT_EQ(texts, QStringList({"Setup", "Program", "Change Node", "Program Fpga", "Program Daughter Fpga", "Change BT",
                                  "Program Boot"}));
}

TEST_F(SetupApp, NewNodeNumbers)
{
    struct Case {
        const char* text;
        bool numeric;
        int node;
    };
    // Trimmed integers from 1 to 254 are taken as they are. 255, 0 and negatives still count as
    // numeric but give 0. Text that is not an integer clears numeric and also gives 0.
    for (const Case c : {Case{"30", true, 30}, Case{" 254 ", true, 254}, Case{"1", true, 1}, Case{"255", true, 0},
                         Case{"0", true, 0}, Case{"-3", true, 0}, Case{"3O", false, 0}, Case{"", false, 0},
                         Case{"20.5", false, 0}}) {
        bool numeric = true;
        EXPECT_EQ(ParseNewNode(c.text, numeric), c.node) << c.text;
        EXPECT_EQ(numeric, c.numeric) << c.text;
    }
    // The count is appended only when it is nonzero, as the "Erase Done" case shows.
    EXPECT_EQ(ProgressText(20, "Bad Reply To program Block", 390), "Node=20, Bad Reply To program Block 390");
    EXPECT_EQ(ProgressText(20, "Erase Done", 0), "Node=20, Erase Done");
}

TEST_F(SetupApp, RowsFollowWhatDiscoveryHears)
{
    writeFile("head.bin", sonarImage(0x4000));
    reg.WriteString(BinFiles::SystemKey, "BinUserHead", "head.bin");
    addSim(20, {0x0105, 0x4000, 0x1234, 0}, 1);
    TSimHead& generic = addSim(21, {0x0F07, 0x800, 0xBEEF, 0}, 15, 16);
    generic.SetHasFpga(true);
    generic.Flash().FpgaRecord(2).Bytes[0] = 0x0A;
    generic.Flash().FpgaRecord(2).Bytes[9] = 3;
    addSim(22, {0x0503, 0x100, 0x00FF, 0}, 5);
    // This node is simulated like the others, but it must not get a row.
    addSim(NodeGps, {0x0105, 1, 1, 0}, 1);
    open();
    EXPECT_EQ(form->grNodes->rowCount(), 0);
    EXPECT_FALSE(form->actChoosePc->isVisible());

    tickAll();   // discovered; the first alive of each is its own
    tickAll();
    ASSERT_EQ(form->grNodes->rowCount(), 3) << "no row for the GPS node";
    EXPECT_EQ(cell(20, TbaSetupForm::colStatus), "Unknown");
    EXPECT_EQ(form->grNodes->item(0, TbaSetupForm::colStatus)->background().color(), QColor(255, 255, 0));
    // Before any configuration arrives, the row is Unknown on yellow, the CPU id is blank and its
    // action combo is disabled.
    EXPECT_EQ(cell(20, TbaSetupForm::colCpuId), "");
    EXPECT_FALSE(form->ActionCombo(1)->isEnabled());

    ASSERT_TRUE(heard({20, 21, 22}));
    // The FPGA version arrives after the configuration, so this waits for the full CPU id text.
    ASSERT_TRUE(pumpUntil([&] { return cell(21, TbaSetupForm::colCpuId) == "S7 F3[ a]"; })) << "its FPGA version follows";
    EXPECT_EQ(cell(20, TbaSetupForm::colNode), "20");
    // The node's checksum 0x1234 differs from the image in head.bin, which is the file for type-1
    // heads.
    EXPECT_EQ(cell(20, TbaSetupForm::colStatus), "Update") << "its checksum is not the file's";
    EXPECT_EQ(cell(20, TbaSetupForm::colCpuId), "S5");
    EXPECT_EQ(cell(20, TbaSetupForm::colChecksum), "1234");
    // The second word 0x4000 is shown in decimal.
    EXPECT_EQ(cell(20, TbaSetupForm::colLength), "16384");
    EXPECT_EQ(cell(20, TbaSetupForm::colType), "Sonar");
    EXPECT_EQ(cell(21, TbaSetupForm::colStatus), "OK");
    EXPECT_EQ(cell(21, TbaSetupForm::colCpuId), "S7 F3[ a]");
    EXPECT_EQ(cell(21, TbaSetupForm::colChecksum), "BEEF");
    // Type 15 with subtype 16 is shown as "GBT(16)", and type 5 below as "Attitude".
    EXPECT_EQ(cell(21, TbaSetupForm::colType), "GBT(16)");
    EXPECT_EQ(cell(22, TbaSetupForm::colCpuId), "00000503");
    EXPECT_EQ(cell(22, TbaSetupForm::colType), "Attitude");
    EXPECT_TRUE(form->ActionCombo(1)->isEnabled());
    EXPECT_EQ(form->PrepareActions(form->FindRow(20)), (QList<TSetupAction>{saSetup, saProgram, saChangeNode}));
    EXPECT_EQ(form->ActionCombo(1)->count(), 3);

    // A timeout keeps the row and its number, and empties the rest.
    sims[0]->Head().Silence(4);
    // Silencing node 20's simulator, then ticking and advancing the timers, lets the pane time it
    // out while node 21 keeps answering.
    for (int i = 0; i < 3; ++i) {
        tickAll();
        timers.Tick();
    }
    EXPECT_EQ(cell(20, TbaSetupForm::colStatus), "Timeout");
    EXPECT_EQ(form->grNodes->item(form->FindRow(20) - 1, TbaSetupForm::colStatus)->background().color(),
              QColor(128, 128, 128));
    EXPECT_EQ(cell(20, TbaSetupForm::colCpuId), "");
    EXPECT_EQ(cell(20, TbaSetupForm::colType), "");
    EXPECT_EQ(cell(21, TbaSetupForm::colStatus), "OK");

    // Rebuild empties the list; alives fill it again.
    form->Rebuild();
    EXPECT_EQ(form->grNodes->rowCount(), 0);
    ASSERT_TRUE(heard({20, 21, 22}));
    EXPECT_EQ(form->grNodes->rowCount(), 3);
}

TEST_F(SetupApp, ProgrammingTurnsUpdateIntoOk)
{
    writeFile("head.bin", sonarImage(0x4000));
    reg.WriteString(BinFiles::SystemKey, "BinUserHead", "head.bin");
    TSimHead& head = addSim(20, {0x0105, 0x4000, 0x1234, 0}, 1);
    addSim(21, {0x0F07, 0x800, 0xBEEF, 0}, 15, 16);
    open();
    ASSERT_TRUE(heard({20, 21}));
    ASSERT_EQ(cell(20, TbaSetupForm::colStatus), "Update");

    // Refused at block 390: said so, nothing more sent, no reboot.
    head.Flash().RefuseNext(mtProgBlock, 386);
    const int reboots = head.Reboots();
    run(20, saProgram);
    EXPECT_EQ(form->StatusPanel(0)->text(), "Node=20, Bad Reply To program Block 386");
    TestSupport::pumpPending();
    EXPECT_EQ(head.Reboots(), reboots);
    EXPECT_NE(form->FindRow(20), 0);

    // While it runs everything else waits; the other rows keep updating.
    bool busy = false, rebuildOff = false, otherCellOff = false;
    // Runs whenever the pane asks during the next run: it snapshots the busy flag, the disabled
    // actions and the other row's combo, then calls Rebuild, which must leave both rows in place.
    prompts.onAsk = [&](const QString&) {
        busy = form->Busy();
        rebuildOff = !form->actRebuild->isEnabled() && !form->actBinFiles->isEnabled() && !form->actQelmCard->isEnabled();
        otherCellOff = !form->ActionCombo(form->FindRow(21))->isEnabled();
        form->Rebuild();   // refused while busy
    };
    run(20, saProgram);
    EXPECT_TRUE(busy && rebuildOff && otherCellOff);
    EXPECT_EQ(form->grNodes->rowCount(), 2);
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->actRebuild->isEnabled());
    EXPECT_EQ(form->StatusPanel(0)->text(), "Node=20, Prog Done");
    // After a successful run the progress bar's range is 0 to 100.
    EXPECT_EQ(form->pbProgress->maximum(), 100);
    // The reboot comes after the run returns, so this pumps until the simulator counts it.
    EXPECT_TRUE(pumpUntil([&] { return head.Reboots() == reboots + 1; })) << "a success reboots the node";

    // After the rebuild the node reports again with the programmed image, so its status turns OK.
    form->Rebuild();
    ASSERT_TRUE(heard({20, 21}));
    EXPECT_EQ(cell(20, TbaSetupForm::colStatus), "OK");
}

TEST_F(SetupApp, RenumberingAndBoardTypeEntries)
{
    writeFile("head.bin", sonarImage(0x4000));
    reg.WriteString(BinFiles::SystemKey, "BinUserHead", "head.bin");
    // Read from the pane's key when it opens; CanProgramBoot stays off because nothing sets it.
    reg.WriteBool(PaneKey, "CanChangeBoardType", true);
    TSimHead& head = addSim(20, {0x0105, 0x4000, 0x1234, 0}, 1);
    open();
    EXPECT_TRUE(form->CanChangeBoardType);
    EXPECT_FALSE(form->CanProgramBoot);
    ASSERT_TRUE(heard({20}));
    head.ClearReceived();

    // Refused entries send nothing: out of range quietly, text that is no number with a notice.
    shellPrompts.texts = {QString("255"), QString("0"), QString("3O"), std::nullopt};
    for (int i = 0; i < 4; ++i)
        run(20, saChangeNode);
    EXPECT_EQ(shellPrompts.asked.first(), "Program Node 20 As / Enter New Node / 20");
    EXPECT_EQ(shellPrompts.told, QStringList{"\"3O\" is not a node number; nothing was sent"});
    // "x" and the empty entry each add a shell notice, bringing told to 3. The out-of-range 16 is
    // reported through the other scripted prompts, and the board-type prompt starts empty.
    shellPrompts.texts = {QString("x"), QString("16"), QString("")};
    for (int i = 0; i < 3; ++i)
        run(20, saChangeBT);
    EXPECT_EQ(shellPrompts.asked.last(), "Change Board Type of Node 20 / Enter Ordinal of New BoardType / ");
    EXPECT_EQ(prompts.told, QStringList{"Board type 16 is not one of 0 to 15; nothing was sent"});
    EXPECT_EQ(shellPrompts.told.size(), 3);
    TestSupport::pumpPending();
    // None of the seven refused entries reached the node.
    EXPECT_TRUE(head.Received().empty());

    // 20 becomes 30: reprogrammed, rebooted; 30 gets a row of its own, 20 keeps its.
    shellPrompts.texts = {QString("30")};
    run(20, saChangeNode);
    // The renumber is carried out by the simulator after the run returns, so this waits for node
    // 30.
    ASSERT_TRUE(pumpUntil([&] { return head.Node() == 30; }));
    ASSERT_TRUE(heard({30}));
    EXPECT_NE(form->FindRow(20), 0);
    EXPECT_NE(form->FindRow(30), 0);
    EXPECT_EQ(cell(30, TbaSetupForm::colStatus), "OK");
}

TEST_F(SetupApp, BinFilesDialogStoresTheDefaultFolderEmpty)
{
    open();
    const QString other = firmware.path();
    struct Case {
        QString shown;
        QString stored;
    };
    // The default path, even with its last character removed, is stored as an empty value; any
    // other folder is stored as it is.
    for (const Case& c : {Case{BinFiles::DefaultBinPath(), QString()},
                          Case{BinFiles::DefaultBinPath().chopped(1), QString()}, Case{other, other}}) {
        // The dialog is modal, so a zero-delay timer fills it in and presses OK once
        // EditBinFiles's event loop is running.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfrmSystemBinFiles*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no Bin Files dialog";
                return;
            }
            d->beBinFilePath->setText(c.shown);
            d->Edit("BinUserHead")->setText("new.bin");
            d->btnOK->click();
        });
        form->EditBinFiles();
        EXPECT_EQ(reg.ReadString(BinFiles::SystemKey, BinFiles::BinPathValue, "<missing>"), c.stored) << c.shown.toStdString();
        EXPECT_EQ(reg.ReadString(BinFiles::SystemKey, "BinUserHead", ""), "new.bin");
        // The setup client is active again after each edit.
        EXPECT_TRUE(form->SetupClient->Active());
    }

    // With no registry the dialog cannot store, so OK stays disabled; with an empty stored path it
    // shows the default folder.
    TfrmSystemBinFiles noStore(nullptr);
    noStore.show();
    EXPECT_FALSE(noStore.btnOK->isEnabled());
    TfrmSystemBinFiles shown(&reg);
    reg.WriteString(BinFiles::SystemKey, BinFiles::BinPathValue, "");
    shown.show();
    EXPECT_TRUE(shown.btnOK->isEnabled());
    EXPECT_EQ(shown.beBinFilePath->text(), BinFiles::DefaultBinPath());
    EXPECT_EQ(shown.Edit("BinUserHead")->text(), "new.bin");
    EXPECT_EQ(TfrmSystemBinFiles::Entries().size(), 17u);
}

TEST_F(SetupApp, QelmCardDialogRefusesABadIoBaseAndSwitchesTheLinks)
{
    // A recording node on the console list records which lists get invalidated, so the rebuild
    // after the card dialog can be seen.
    TestSupport::TRecordingNode card{"card", NodeConsole, 128};
    card.SetConnection(&main);
    card.SetActive(true);
    open();

    TfrmQelmSetup fresh(&reg);
    fresh.show();
    // A fresh registry gives I/O base 330, IRQ 10 and the card disabled.
    EXPECT_EQ(fresh.meQelmBase->text(), "330");
    EXPECT_EQ(fresh.seQelmIrq->value(), 10);
    EXPECT_FALSE(fresh.cbQelmEnabled->isChecked());

    bool stayedOpen = false;
    // The first OK, with "3G0", is refused with a notice and the dialog stays open; the second OK,
    // with hex "2a0" and IRQ 12, stores 0x2A0 and closes it.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmQelmSetup*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no Qelm Setup dialog";
            return;
        }
        d->cbQelmEnabled->setChecked(true);
        d->meQelmBase->setText("3G0");
        d->btnOK->click();
        stayedOpen = d->isVisible();
        d->meQelmBase->setText("2a0");
        d->seQelmIrq->setValue(12);
        d->btnOK->click();
    });
    form->EditQelmCard();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shellPrompts.told, QStringList{"\"3G0\" is not a hexadecimal I/O base"});
    EXPECT_EQ(reg.ReadInteger(BinFiles::SystemKey, "IoBase", -1), 0x2A0);
    EXPECT_EQ(reg.ReadInteger(BinFiles::SystemKey, "Irq", -1), 12);
    EXPECT_TRUE(reg.ReadBool(BinFiles::SystemKey, "LanEnabled", false));
    EXPECT_TRUE(card.Active()) << "the card's links are back on";
    // The card's links were switched back on, and the console list was invalidated exactly once.
    EXPECT_EQ(card.invalidated, std::vector<TNodes>{NodeConsole}) << "and the list is rebuilt";

    // Cancel after an invalid edit stores nothing, so the base stays 0x2A0.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmQelmSetup*>(QApplication::activeModalWidget());
        if (d) {
            d->meQelmBase->setText("zz");
            d->btnCancel->click();
        }
    });
    form->EditQelmCard();
    EXPECT_EQ(reg.ReadInteger(BinFiles::SystemKey, "IoBase", -1), 0x2A0);
    card.SetActive(false);
}

TEST_F(SetupApp, ChoosePcOnlyInServiceModeAndItSticks)
{
    TConGlobals globals;
    // Service mode is set before the pane opens; only then are Choose PC and Local shown.
    globals.SetServiceMode(true);
    open();
    EXPECT_TRUE(form->actChoosePc->isVisible());
    EXPECT_TRUE(form->actLocal->isVisible());
    EXPECT_EQ(form->lblPc->text(), "LOCAL");

    // The chosen computer is the queued text, and the setup client keeps it as its address.
    shellPrompts.texts = {QString("survey-pc")};
    form->ChoosePc();
    EXPECT_EQ(form->lblPc->text(), "survey-pc");
    EXPECT_EQ(form->SetupClient->IP_Addr(), "survey-pc") << "activation keeps the chosen computer";
    form->Local();
    // Local clears the address, and the label shows "LOCAL" again.
    EXPECT_EQ(form->SetupClient->IP_Addr(), "");
    EXPECT_EQ(form->lblPc->text(), "LOCAL");
    EXPECT_TRUE(form->SetupClient->Active());
}

TEST_F(SetupApp, ThroughTheSimulatedCard)
{
    TestSupport::PortTableScope ports;
    TConQelmGroup group;
    startSimCard(group, ports.reg);
    ASSERT_NE(group.SimCard(), nullptr);
    // A shorter tick interval speeds up the simulated card.
    group.SimCard()->SetTickInterval(20);
    group.SimCard()->WithHead([](TSimHead& h) { h.SetVersionRecord({0x0105, 0x4000, 0x1234, 0}); });
    open();

    writeFile("head.bin", sonarImage(0x4000));
    reg.WriteString(BinFiles::SystemKey, "BinUserHead", "head.bin");
    // Traffic goes through the card, so these waits allow up to 10000 in place of the default.
    ASSERT_TRUE(pumpUntil([&] { return form->FindRow(20) != 0; }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return cell(20, TbaSetupForm::colStatus) == "Update"; }, 10000));
    EXPECT_EQ(cell(20, TbaSetupForm::colCpuId), "S5");
    EXPECT_EQ(cell(20, TbaSetupForm::colType), "Sonar");

    // Programmed over the card's LAN, rebooted: the node runs the file.
    run(20, saProgram);
    EXPECT_EQ(form->StatusPanel(0)->text(), "Node=20, Prog Done");
    form->Rebuild();
    ASSERT_TRUE(pumpUntil([&] { return cell(20, TbaSetupForm::colStatus) == "OK"; }, 10000));
    // The pane is destroyed before the card group is switched off.
    form.reset();
    group.SetActive(false);
}

// The pane holds the hand controller while it is open: it joins list 253 after discovery joins
// list 255, leaves before it, and the card's key data reaches it in between.
TEST_F(SetupApp, HandControllerActiveWhileThePaneIsOpen)
{
    TestSupport::PortTableScope ports;
    TConQelmGroup group;
    startSimCard(group, ports.reg);
    ASSERT_NE(group.SimCard(), nullptr);
    ASSERT_EQ(main.GetMaster(TConVusk::VuskNode), nullptr);

    std::vector<int> changes;   // lists 253 and 255, in the order they change
    main.OnConNodeListChanged = [&](TBasicConExchange*, TNodes nd) {
        if (nd == TConVusk::VuskNode || nd == NodeConsole)
            changes.push_back(nd);
    };
    open();
    // The changes made while opening are taken out, and the vector is emptied to collect the
    // closing order.
    const std::vector<int> opening = std::exchange(changes, {});
    const auto hand253 = std::find(opening.begin(), opening.end(), int(TConVusk::VuskNode));
    ASSERT_NE(hand253, opening.end());
    // 253 must appear in the opening changes, with no console-list change after it and at least
    // one before it.
    EXPECT_EQ(std::find(hand253, opening.end(), int(NodeConsole)), opening.end()) << "discovery joins first";
    EXPECT_NE(std::find(opening.begin(), hand253, int(NodeConsole)), hand253);
    EXPECT_TRUE(form->SetupClient->Active());

    // The hand controller client shares the pane's exchange, clock, timers and registry, and is
    // master of list 253 while the pane is open.
    TConVusk* hand = form->VuskClient1;
    EXPECT_TRUE(hand->Active());
    EXPECT_EQ(hand->Connection(), &main);
    EXPECT_EQ(hand->TimeNow.data(), &clock);
    EXPECT_EQ(hand->TimerList.data(), &timers);
    EXPECT_EQ(hand->RegCtrl.data(), &reg);
    EXPECT_EQ(main.GetMaster(TConVusk::VuskNode), hand);

    int states = 0;
    std::vector<int> keys;
    hand->OnVuskKeyState = [&](TConVusk*, TButCodeSet, TButCodeSet, TButCodeSet) { ++states; };
    hand->OnVuskKey = [&](TConVusk*, TButCodes k) { keys.push_back(int(k)); };
    // Key-state callbacks show that the card answers the pane; key 7 pressed on the card arrives
    // as key 7.
    ASSERT_TRUE(pumpUntil([&] { return states > 0; }, 10000)) << "the card answers the pane's requests";
    group.SimCard()->PressKey(7);
    ASSERT_TRUE(pumpUntil([&] { return !keys.empty(); }, 10000));
    EXPECT_EQ(keys, std::vector<int>{7});

    // Destroying the pane must make 253 the first list to change, with the console list following,
    // and must leave 253 with no master.
    form.reset();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), int(TConVusk::VuskNode)) << "the hand controller leaves before discovery";
    EXPECT_NE(std::find(changes.begin(), changes.end(), int(NodeConsole)), changes.end());
    EXPECT_EQ(main.GetMaster(TConVusk::VuskNode), nullptr);
    // The hook captures the local vector, so it is cleared before the test's locals go away.
    main.OnConNodeListChanged = nullptr;
    group.SetActive(false);
}
