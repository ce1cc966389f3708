/*
 * Tests that a head object programs a simulated head over a shared exchange: firmware images, FPGA
 * files, the configuration, the bootstrap, renumbering, and how failures, aborts and refused
 * starts leave things. SimRig joins a simulated head node and a TestHead to one exchange, one
 * fixed clock and one firmware folder, and records every OnPrgInfo text and OnPrgProgress value.
 * Each test builds the device's records, brings the head up until it holds the configuration,
 * clears the records and runs one operation. It then compares the texts, the progress values and
 * the simulated flash with the image that programmed() builds, and often restarts the head to
 * check that it now reports the file as matching.
 */
#include "firmware_fixture.h"
#include "support/head_fixture.h"

#include "sim/sim_head_node.h"
#include "support/pump.h"
#include "support/scripted_prompts.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace FirmwareFixture;
using HeadFixture::HeadNode;
using HeadFixture::TestHead;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;
using TestSupport::TScriptedPrompts;

namespace {

// The same Second value goes into the records of the built files and of the simulated device.
constexpr uint32_t FileSecond = 0x5000;
// Record patched into the built images; its checksum 0x3000 differs from makeSonar's default
// device checksum 0x1111.
const TVersionInfo SonarFileRec{0x0107, FileSecond, 0x3000, 0};

// The firmware folder and settings, an exchange with a simulated head behind node 255 and a
// head object on node 20 that records what it reports.
struct SimRig {
    TBasicConExchange ex;
    TTimerList timers;
    // Fixed tick and date: FPGA programming writes this date into the user code, which is why
    // HexAndMcsToAGenericHead expects UC=01032024 and 0x01032024.
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    Files files;
    TScriptedPrompts prompts;
    TSimHeadNode sim{HeadNode};
    TestHead head{"head"};
    QStringList info;
    std::vector<uint16_t> progress;

    SimRig()
    {
        // One day between ticks, so the timer list does not tick by itself while a test runs.
        timers.SetInterval(24 * 3600 * 1000);
        sim.SetConnection(&ex);
        sim.TimeNow = &clock;
        sim.SetActive(true);
        head.SetConnection(&ex);
        head.TimeNow = &clock;
        head.TimerList = &timers;
        head.RegCtrl = &files.reg;
        // Each text is kept as "node text min max", for example "20 Erase 3 5", so whole sequences
        // compare as string lists.
        head.OnPrgInfo = [this](TConHead*, TNodes nd, const QString& s, uint16_t pmin, uint16_t pmax) {
            info << QString("%1 %2 %3 %4").arg(nd).arg(s).arg(pmin).arg(pmax);
        };
        // Every progress value is kept in order: erase sectors first, then block numbers.
        head.OnPrgProgress = [this](TConHead*, TNodes, uint16_t curr) { progress.push_back(curr); };
    }
    ~SimRig()
    {
        // The head is switched off before the simulator it talks to.
        head.SetActive(false);
        sim.SetActive(false);
    }

    TSimHead& device() { return sim.Head(); }

    // Version 0x0105 puts head type 1 in the high byte, and configuration byte 6 is also set to 1,
    // which GetHeadType() reports in FailedRenumberingKeepsTheOldRecord.
    void makeSonar(uint16_t checksum = 0x1111)
    {
        device().SetVersionRecord({0x0105, FileSecond, checksum, 0});
        TUserCfg cfg;
        cfg.Bytes[6] = 1;
        device().SetUserCfg(cfg);
    }
    // Type 15 in both the version record and configuration byte 6, the subtype in byte 46, and an
    // FPGA, so heard() also waits for the FPGA version.
    void makeGeneric(uint8_t subtype)
    {
        device().SetVersionRecord({0x0F05, FileSecond, 0x2222, 0});
        TUserCfg cfg;
        cfg.Bytes[6] = 15;
        cfg.Bytes[46] = subtype;
        device().SetUserCfg(cfg);
        device().SetHasFpga(true);
    }

    // Alives until the head holds the configuration (and the FPGA version, when there is one).
    bool heard()
    {
        // Two alives: as the startup tests show, the second one brings the version request, and
        // the version reply brings the configuration request.
        sim.tick();
        sim.tick();
        return pumpUntil([this] { return head.HasUserCfg && (!hasFpga() || head.HasFpgaVersion); });
    }
    // Only type 15 waits for an FPGA version.
    bool hasFpga() { return head.GetHeadType() == 15; }
    bool bringUp()
    {
        head.SetActive(true);
        return heard();
    }
    // The head restarts and is heard again.
    bool restart()
    {
        // pumpPending lets the reboot reach the simulator before heard() sends new alives.
        head.Reboot();
        TestSupport::pumpPending();
        return heard();
    }
    // Clears both recorders and the simulator's received list, so counts in the next step cover
    // only that step.
    void clearRecords()
    {
        info.clear();
        progress.clear();
        device().ClearReceived();
    }
    // Blocks are 128 bytes; this reads raw flash starting at the given block.
    std::vector<uint8_t> flashFrom(int block, int bytes) const { return sim.Head().Flash().Read(block, bytes); }
};

// Each test gets a fresh SimRig through the gtest fixture.
struct HeadProgramming : ::testing::Test, SimRig {
};

std::vector<uint8_t> toVector(const QByteArray& b)
{
    return std::vector<uint8_t>(b.begin(), b.end());
}

// The image as the head should hold it: the file with rec patched in, zero-padded to an even
// number of blocks.
std::vector<uint8_t> programmed(const QByteArray& file, int kind, TVersionInfo rec)
{
    // Worked example: a 600-byte kind-2 file is 5 blocks, (5 + 1) / 2 * 2 = 6, so 768 bytes with
    // 168 zeros at the end.
    TProgramImage img;
    img.LoadBytes(file, kind);
    img.PatchRecord(rec, kind == 3);
    QByteArray b = img.Bytes();
    const int blocks = (img.BlockCount() + 1) / 2 * 2;
    b.append(QByteArray(blocks * 128 - b.size(), 0));
    return toVector(b);
}

} // namespace

TEST_F(HeadProgramming, BinFileToASonarHead)
{
    // 600 bytes make 5 blocks, padded to 6 (384 to 389).
    const QByteArray file = makeImage(600, 2, SonarFileRec);   // 5 blocks, sent as 6
    const QString path = files.write("head.bin", file);
    files.setSystem("BinUserHead", "head.bin");
    makeSonar();
    ASSERT_TRUE(bringUp());
    EXPECT_FALSE(head.BinFileOk);
    EXPECT_TRUE(head.BinFileExists());
    const TVersionInfo before = head.VersionInfo();
    clearRecords();

    // With true, the head asks first, and the scripted prompt answers.
    ASSERT_TRUE(head.ProgramHead(true));
    EXPECT_EQ(prompts.asked, QStringList{"Program Node 20 with " + path + " ?"});
    // Sectors 3 to 5 are erased, then blocks 384 to 389 are written; sector n starts at block
    // n*128 here (3 gives 384, 6 gives 768).
    EXPECT_EQ(info, QStringList({"20 Erase 3 5", "20 Erase Sector 3 0", "20 Erase Sector 4 0", "20 Erase Sector 5 0",
                                 "20 Erase Done 0 100", "20 Prog 384 389", "20 Prog Block 384 0", "20 Prog Block 385 0",
                                 "20 Prog Block 386 0", "20 Prog Block 387 0", "20 Prog Block 388 0",
                                 "20 Prog Block 389 0", "20 Prog Done 0 100"}));
    EXPECT_EQ(progress, (std::vector<uint16_t>{3, 4, 5, 384, 385, 386, 387, 388, 389}));
    // The flash must hold the file with the head's own pre-programming record, not the file's,
    // patched in.
    EXPECT_EQ(flashFrom(384, 6 * 128), programmed(file, 2, before));
    // The one reboot counted is the one sent at bring-up.
    EXPECT_EQ(device().Reboots(), 1) << "programming alone does not reboot";

    ASSERT_TRUE(restart());
    EXPECT_TRUE(head.BinFileOk);
    // The 11-byte record sits at offset 5 of the image; after the restart the head reports that
    // record's checksum.
    EXPECT_EQ(head.VersionInfo().Checksum, TVersionInfo::decode(programmed(file, 2, before).data() + 5, 11).Checksum);
    EXPECT_EQ(head.VersionInfo().Node, HeadNode);
}

TEST_F(HeadProgramming, HexAndMcsToAGenericHead)
{
    // 200 bytes at address 0, an upper-address record, 40 bytes at 0x300, then the end record; the
    // .hex and .mcs copies hold the same text, so LoadHexFile's image is the expected flash
    // content for both.
    const QByteArray text = hexData(0, bytesFrom(200, 1)) + hexUpper(0) + hexData(0x300, bytesFrom(40, 9)) + hexEnd();
    files.write("echo.hex", text);
    files.write("echo.mcs", text);
    QByteArray image;
    QString error;
    ASSERT_TRUE(LoadHexFile(files.path("echo.hex"), image, error));
    makeGeneric(16);
    for (const char* name : {"echo.hex", "echo.mcs"}) {
        SCOPED_TRACE(name);
        files.setGeneric(16, "Echo", "FpgaFile", name);
        // Clearing FPGA record 2 makes FpgaFileOk start false on each pass.
        device().Flash().FpgaRecord(2) = {};
        // The first pass brings the head up, and the second restarts it.
        ASSERT_TRUE(head.Active() ? restart() : bringUp());
        EXPECT_TRUE(head.FpgaFileExists());
        EXPECT_FALSE(head.FpgaFileOk);
        clearRecords();
        prompts.asked.clear();

        ASSERT_TRUE(head.ProgramMainFpga(true));
        EXPECT_EQ(prompts.asked, QStringList{"Are you sure you want to Program Fpga with " + files.path(name) + "?"});
        // The FPGA prompt is a yes/no question.
        EXPECT_EQ(prompts.buttons.back(), TCorePrompts::pbYesNo);
        EXPECT_EQ(toVector(image), device().Flash().FpgaStore(2));
        EXPECT_EQ(info.mid(0, 5), QStringList({"20 Erase Fpga 0 15", "20 Erase Fpga Sector 0 0", "20 Erase Fpga Done 0 100",
                                                "20 Prog Dev Fpga UC=01032024 0 1", "20 Prog Dev Fpga UC=01032024 0 0"}));
        EXPECT_EQ(info.at(5), "20 Program Fpga 0 8");
        EXPECT_EQ(info.last(), "20 Program Fpga Done 0 100");
        // Three erase steps, then one value per block starting at 0.
        EXPECT_EQ(progress, (std::vector<uint16_t>{1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7}));   // erase steps, then blocks
        EXPECT_EQ(device().Flash().FpgaRecord(2).UserCode(), 0x01032024u);

        ASSERT_TRUE(restart());
        EXPECT_TRUE(head.FpgaFileOk);
    }
}

TEST_F(HeadProgramming, RefusedOrSilentBlockStopsEverything)
{
    ShortPrgTimeouts quick;
    // 1000 bytes make 8 blocks, 384 to 391; block 390 is the seventh, so a failure there comes
    // after 7 block messages.
    const QByteArray file = makeImage(1000, 2, SonarFileRec);
    files.write("head.bin", file);
    files.setSystem("BinUserHead", "head.bin");
    makeSonar();
    ASSERT_TRUE(bringUp());
    const TVersionInfo rec = head.VersionInfo();

    enum Fault { Refuse, Silence, CutAck };
    struct Case {
        const char* what;
        Fault fault;
        const char* last;
    };
    for (const Case c : {Case{"refused", Refuse, "20 Bad Reply To program Block 390 0"},
                         Case{"silent", Silence, "20 Failed to program Block 390 0"},
                         Case{"acknowledge cut short", CutAck, "20 Erase Failed ! 3 0"}}) {
        SCOPED_TRACE(c.what);
        // Each fault is armed on the simulator for the next matching message only.
        if (c.fault == Refuse)
            device().Flash().RefuseNext(mtProgBlock, 390);
        else if (c.fault == Silence)
            device().Flash().SilenceNext(mtProgBlock, 390);
        else
            device().TruncateNext(17, mtPrgAck);   // the first erase's: it ends no wait
        clearRecords();
        EXPECT_FALSE(head.ProgramHead(false));
        EXPECT_EQ(info.last(), c.last);
        // A failure produces exactly one "Bad Reply" or "Failed" text.
        EXPECT_EQ(info.filter("Bad Reply").size() + info.filter("Failed").size(), 1) << "one failure, one text";
        // A cut acknowledge stops after the first erase; the other faults get through all three
        // erases.
        EXPECT_EQ(device().ReceivedCount(mtEraseSector), c.fault == CutAck ? 1 : 3);
        // Pumping first lets anything still queued arrive before sends are counted.
        TestSupport::pumpPending();
        // 7 blocks: 384 to 390, the refused or silent one included.
        EXPECT_EQ(device().ReceivedCount(mtProgBlock), c.fault == CutAck ? 0 : 7) << "nothing after the failed step";
        EXPECT_EQ(device().ReceivedCount(mtReBoot), 0);
        // A failed programming run neither reboots the head nor forgets its configuration.
        EXPECT_TRUE(head.HasUserCfg);
    }

    // The next attempt starts afresh from the erase and completes.
    clearRecords();
    ASSERT_TRUE(head.ProgramHead(false));
    // 8 blocks, already an even count, so no pad block.
    EXPECT_EQ(flashFrom(384, 8 * 128), programmed(file, 2, rec));
}

TEST_F(HeadProgramming, BinaryFpgaImageWithAShortLastBlock)
{
    makeGeneric(16);
    ASSERT_TRUE(bringUp());
    // 200 bytes make two 128-byte blocks, the second holding 72 bytes padded with zeros.
    const QString path = files.write("fpga.bin", bytesFrom(200, 7));
    ASSERT_TRUE(head.ProgramFpgaFile(path, 2));
    std::vector<uint8_t> expect = toVector(bytesFrom(200, 7));
    expect.resize(256, 0);
    EXPECT_EQ(device().Flash().FpgaStore(2), expect);
    EXPECT_EQ(device().Flash().FpgaRecord(2).BlockCount(), 2);
    // The stored sum covers the 200 file bytes; the zero padding adds nothing to it.
    EXPECT_EQ(device().Flash().FpgaRecord(2).ByteSum(), sum16(bytesFrom(200, 7)));
}

TEST_F(HeadProgramming, FilesFailingTheirCheckSendNothing)
{
    makeGeneric(16);
    files.setGeneric(16, "Echo", "BinFile", "echo.bin");
    ASSERT_TRUE(bringUp());
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* why;
    };
    // Limits checked: an empty file, one byte over 49152, and 154 bytes, too short to carry a
    // record.
    const Case cases[] = {
        {"empty", {}, "is empty"},
        {"too large", QByteArray(49153, 1), "is larger than 49152 bytes"},
        {"too short for its record", QByteArray(154, 1), "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = files.write("echo.bin", c.bytes);
        prompts.told.clear();
        clearRecords();
        EXPECT_FALSE(head.ProgramHead(false));
        ASSERT_EQ(prompts.told.size(), 1);
        // The one message must name both the file and the reason.
        EXPECT_TRUE(prompts.told[0].contains(path) && prompts.told[0].contains(c.why)) << prompts.told[0].toStdString();
        TestSupport::pumpPending();
        // A refused file sends nothing to the device, not even an erase.
        EXPECT_TRUE(device().Received().empty());
    }

    files.setGeneric(16, "Echo", "FpgaFile", "bad.hex");
    const QString bad = files.write("bad.hex", hexData(0, bytesFrom(4, 1)) + ":04000000010203\r\n" + hexEnd());
    prompts.told.clear();
    clearRecords();
    EXPECT_FALSE(head.ProgramMainFpga(false));
    ASSERT_EQ(prompts.told.size(), 1);
    EXPECT_EQ(prompts.told[0].toStdString(), (bad + " line 2: byte count 4 disagrees with 2 data bytes").toStdString());
    TestSupport::pumpPending();
    EXPECT_TRUE(device().Received().empty()) << "no erase for a file refused";

    files.setGeneric(16, "Echo", "FpgaFile", "none.hex");
    prompts.told.clear();
    EXPECT_FALSE(head.ProgramMainFpga(false));
    EXPECT_EQ(prompts.told.size(), 1);
    files.setGeneric(16, "Echo", "BinFile", "none.bin");
    EXPECT_FALSE(head.ProgramHead(false));
    // A missing file yields one "Not found" message and no traffic.
    EXPECT_EQ(prompts.told.last(), "File " + files.path("none.bin") + " Not found");
    TestSupport::pumpPending();
    EXPECT_TRUE(device().Received().empty());
}

TEST_F(HeadProgramming, RenumberingReprogramsOrSendsTheRecord)
{
    // Records what reaches node 30, to check that the renumbered head speaks there.
    TRecordingNode node30{"node30", 30, 0};
    node30.SetConnection(&ex);
    node30.SetActive(true);
    const QByteArray file = makeImage(600, 2, SonarFileRec);
    files.write("head.bin", file);
    files.setSystem("BinUserHead", "head.bin");

    // A sonar runs a node number from its image: the image is reprogrammed.
    makeSonar();
    ASSERT_TRUE(bringUp());
    TVersionInfo rec = head.VersionInfo();
    ASSERT_TRUE(head.ChangeNode(30));
    // A sonar gets no record message; the new node number goes in through the reprogrammed image
    // instead.
    EXPECT_EQ(device().ReceivedCount(mtChangeVersionData), 0);
    // Apart from Node, the image carries the same record as before.
    rec.Node = 30;
    EXPECT_EQ(flashFrom(384, 6 * 128), programmed(file, 2, rec));
    head.Reboot();
    // The new number takes effect only after the reboot.
    ASSERT_TRUE(pumpUntil([&] { return device().Node() == 30; }));
    device().ClearReceived();
    sim.tick();
    // The next alive from the head reaches node 30.
    ASSERT_TRUE(pumpUntil([&] { return node30.Count(mtAlive) == 1; }));
    head.SetActive(false);
}

TEST_F(HeadProgramming, GenericHeadGetsTheRecordDirectly)
{
    TRecordingNode node30{"node30", 30, 0};
    node30.SetConnection(&ex);
    node30.SetActive(true);
    makeGeneric(3);
    ASSERT_TRUE(bringUp());
    ASSERT_TRUE(head.ChangeNode(30));
    TestSupport::pumpPending();
    const TConMsg* sent = device().Received().empty() ? nullptr : &device().Received().back();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->MsgType(), mtChangeVersionData);
    // 26 bytes: the 15-byte header plus the 11-byte version record.
    EXPECT_EQ(sent->Length(), 26);
    EXPECT_EQ(TVersionInfo::decode(sent->view()).Node, 30);
    // The device keeps its old node until it restarts.
    EXPECT_EQ(device().Node(), HeadNode) << "until it restarts";
    head.Reboot();
    ASSERT_TRUE(pumpUntil([&] { return device().Node() == 30; }));
    sim.tick();
    ASSERT_TRUE(pumpUntil([&] { return node30.Count(mtAlive) == 1; }));

    // Board type: bits 8-11 and the changed bit reach the head; bad entries send nothing.
    device().ClearReceived();
    TSimHeadNode other{40};
    TestHead head40{"head40", 40};
    other.SetConnection(&ex);
    other.SetActive(true);
    // 0x0F05 is board type 15; ChangeBoardType(10) is expected to yield 0x1A05, with 0xA in bits 8
    // to 11 and bit 12 set as the changed bit.
    other.Head().SetVersionRecord({0x0F05, 9, 9, 0});
    head40.SetConnection(&ex);
    head40.SetActive(true);
    other.tick();
    other.tick();
    ASSERT_TRUE(pumpUntil([&] { return head40.HasUserCfg; }));
    // 16 and -1 are out of range: each is refused with one message, and nothing is sent.
    for (int bad : {16, -1}) {
        prompts.told.clear();
        EXPECT_FALSE(head40.ChangeBoardType(bad));
        EXPECT_EQ(prompts.told.size(), 1);
    }
    TestSupport::pumpPending();
    EXPECT_EQ(other.Head().ReceivedCount(mtChangeVersionData), 0);
    ASSERT_TRUE(head40.ChangeBoardType(10));   // a transponder takes its record directly
    head40.Reboot();
    ASSERT_TRUE(pumpUntil([&] { return other.Head().VersionWord() == 0x1A05u; }));
    head40.SetActive(false);
    other.SetActive(false);
}

TEST_F(HeadProgramming, FailedRenumberingKeepsTheOldRecord)
{
    ShortPrgTimeouts quick;
    const QByteArray file = makeImage(600, 2, SonarFileRec);
    files.write("head.bin", file);
    files.setSystem("BinUserHead", "head.bin");
    files.setSystem("BinUserBathy", "head.bin");
    makeSonar();
    ASSERT_TRUE(bringUp());
    const TVersionInfo rec = head.VersionInfo();

    // Renumbering a sonar reprograms the image, so a refused block 386 makes ChangeNode fail.
    device().Flash().RefuseNext(mtProgBlock, 386);
    EXPECT_FALSE(head.ChangeNode(30));
    // The head's record keeps the old node and version.
    EXPECT_EQ(head.VersionInfo().Node, HeadNode);
    EXPECT_EQ(head.VersionInfo().Version, rec.Version);

    prompts.answers = {false};   // declined: also nothing changes
    EXPECT_FALSE(head.ChangeBoardType(4));
    EXPECT_EQ(head.GetHeadType(), 1);

    // The image is written with the unchanged record, node 20.
    ASSERT_TRUE(head.ProgramHead(false));   // the next "Program" carries the head's own number
    EXPECT_EQ(flashFrom(384, 6 * 128), programmed(file, 2, rec));
}

TEST_F(HeadProgramming, RefusedConfigurationOrBootUpdateIsAFailure)
{
    ShortPrgTimeouts quick;
    makeSonar();
    ASSERT_TRUE(bringUp());
    TUserCfg edited = head.UserCfg();
    // Bytes 0 and 249 are edited, so both configuration blocks change.
    edited.Bytes[0] = 0x42;
    edited.Bytes[249] = 0x24;
    head.SetUserCfg(edited);

    // The configuration sits at blocks 768 and 769; the second block is refused.
    device().Flash().RefuseNext(mtProgBlock, 769);
    clearRecords();
    EXPECT_FALSE(head.ProgramCfg());
    EXPECT_EQ(info.last(), "20 Failed to program Cfg 769 0");
    TestSupport::pumpPending();
    EXPECT_EQ(device().ReceivedCount(mtReBoot), 0);
    EXPECT_TRUE(head.HasUserCfg);

    clearRecords();
    ASSERT_TRUE(head.ProgramCfg());
    EXPECT_EQ(info.last(), "20 Prog Cfg Done 0 100");
    // A successful configuration write forgets the held configuration and reboots the head, so it
    // is read back from flash.
    EXPECT_FALSE(head.HasUserCfg);
    ASSERT_TRUE(pumpUntil([&] { return device().ReceivedCount(mtReBoot) == 1; }));
    const TConMsg* blk = nullptr;
    for (const TConMsg& m : device().Received())
        if (m.MsgType() == mtProgBlock)
            blk = &m;
    ASSERT_NE(blk, nullptr);
    // 250 configuration bytes split 128 + 122, and 139 - 122 leaves 17 bytes around the data.
    EXPECT_EQ(blk->Length(), 139) << "the second block holds 122 bytes";
    ASSERT_TRUE(heard());
    EXPECT_EQ(head.UserCfg().Bytes, edited.Bytes) << "read back from blocks 768-769";

    // The bootstrap: the copy goes to sector 6, the update is refused.
    const QString boot = files.write("boot.bin", makeImage(300, 1, {0x0101, 1, 2, 0}));
    // The copy succeeds, and only the following update step is refused.
    device().Flash().RefuseNext(mtCopyBootBlk);
    clearRecords();
    prompts.asked.clear();
    EXPECT_FALSE(head.ProgramBoot(boot));
    EXPECT_EQ(prompts.asked, QStringList({"Program Bootstrap on Node 20 with " + boot + " ?",
                                          "Program Bootstrap on Node 20 with " + boot + " was OK, Update the bootstrap ?"}));
    EXPECT_EQ(info.mid(info.size() - 3), QStringList({"20 Prog Boot Copy Done 0 100", "20 Waiting for Boot Update 0 100",
                                                      "20 Failed to Update Boot 0 0"}));
    QByteArray copy = makeImage(300, 1, {0x0101, 1, 2, 0});
    copy.append(QByteArray(512 - 300, 0));   // three blocks and the pad block
    // Block 768 is the start of sector 6.
    EXPECT_EQ(flashFrom(768, 512), toVector(copy));
    clearRecords();
    ASSERT_TRUE(head.ProgramBoot(boot));
    EXPECT_EQ(info.last(), "20 Boot Update Done 0 100");
}

// The tick starts at 86399000 ms, one second before a day's 86400000, and each read adds 500, so
// the wait crosses midnight; it must still end through its timeout, giving "Erase Failed".
TEST_F(HeadProgramming, WaitAcrossMidnightEndsAtItsTimeout)
{
    ShortPrgTimeouts quick(60);
    uint32_t tick = 86399000;   // the shared clock passes midnight while the step waits
    TTimeNow lateClock{nullptr, [&] { return tick += 500; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)); }};
    head.TimeNow = &lateClock;
    sim.TimeNow = &lateClock;
    makeSonar();
    ASSERT_TRUE(bringUp());
    // Sector 6 holds the configuration blocks, so ProgramCfg erases it first.
    device().Flash().SilenceNext(mtEraseSector, 6);
    clearRecords();
    EXPECT_FALSE(head.ProgramCfg());
    EXPECT_EQ(info, QStringList({"20 Erase 6 6", "20 Erase Failed ! 6 0"}));
}

TEST_F(HeadProgramming, OneOperationAtATimeAndAborts)
{
    const QByteArray file = makeImage(600, 2, SonarFileRec);
    files.write("head.bin", file);
    files.setSystem("BinUserHead", "head.bin");
    makeSonar();
    ASSERT_TRUE(bringUp());

    // A second operation while one waits: refused.
    bool second = true;
    // During block 385 a second operation is started from inside the first.
    head.OnPrgProgress = [&](TConHead* h, TNodes, uint16_t curr) {
        if (curr == 385)
            second = h->ProgramCfg();
    };
    ASSERT_TRUE(head.ProgramHead(false));
    EXPECT_FALSE(second);
    EXPECT_TRUE(info.contains("20 Programming in progress 0 0"));
    // The busy flag is shared by all heads and is clear again once the run ends.
    EXPECT_FALSE(TConHead::ProgrammingBusy());

    // Deactivation while a block waits: aborted, nothing more sent.
    clearRecords();
    // Deactivation is queued for the event loop, so it takes effect while block 386 waits for its
    // reply.
    head.OnPrgProgress = [&](TConHead* h, TNodes, uint16_t curr) {
        if (curr == 386)
            QTimer::singleShot(0, h, [h] { h->SetActive(false); });
    };
    EXPECT_FALSE(head.ProgramHead(false));
    EXPECT_EQ(info.last(), "20 Programming aborted 0 0");
    TestSupport::pumpPending();
    // 3 blocks: 384, 385 and 386.
    EXPECT_EQ(device().ReceivedCount(mtProgBlock), 3);

    // Started inside a message delivery: refused before anything is sent.
    head.OnPrgProgress = nullptr;
    ASSERT_TRUE(bringUp());
    bool fromDelivery = true;
    // Starting from inside OnAlive, during a message delivery, must fail before any erase is sent.
    head.OnAlive = [&](TConHead* h, TNodes, const TAliveRec&) { fromDelivery = h->ProgramHead(false); };
    clearRecords();
    sim.tick();
    ASSERT_TRUE(pumpUntil([&] { return !fromDelivery; }));
    TestSupport::pumpPending();
    EXPECT_EQ(device().ReceivedCount(mtEraseSector), 0);
    head.OnAlive = nullptr;
}

TEST_F(HeadProgramming, HeadDestroyedWhileAStepWaits)
{
    files.write("head.bin", makeImage(600, 2, SonarFileRec));
    files.setSystem("BinUserHead", "head.bin");
    makeSonar();
    // Heap-allocated, because deleteLater must destroy it during the run; its programming run
    // wires no clock or timer list.
    auto* doomed = new TestHead("doomed");
    doomed->SetConnection(&ex);
    doomed->RegCtrl = &files.reg;
    doomed->SetActive(true);
    sim.tick();
    sim.tick();
    ASSERT_TRUE(pumpUntil([&] { return doomed->HasUserCfg; }));
    QStringList said;
    doomed->OnPrgInfo = [&](TConHead*, TNodes, const QString& s, uint16_t, uint16_t) { said << s; };
    doomed->OnPrgProgress = [&](TConHead* h, TNodes, uint16_t curr) {
        if (curr == 385)
            h->deleteLater();
    };
    EXPECT_FALSE(doomed->ProgramHead(false));
    EXPECT_EQ(said.last(), "Programming aborted");
    // The busy flag is cleared even though the head was destroyed.
    EXPECT_FALSE(TConHead::ProgrammingBusy());
    TestSupport::pumpPending();
    // Only blocks 384 and 385 were sent.
    EXPECT_EQ(device().ReceivedCount(mtProgBlock), 2);
}
