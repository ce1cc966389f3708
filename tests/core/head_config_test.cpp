/*
 * Tests how a TConHead reads a node's version and configuration. It covers the kind flags, clocks
 * and minimum divider each configuration selects, the clock divider and receive filter the head
 * derives, and the firmware and FPGA checksum checks against files named in a settings store. It
 * also covers the configuration dialog, from the warning prompt to the form to storing and
 * programming. The HeadConfig fixture adds configure to the shared Rig, whose deliver feeds
 * messages in as if they came from the node; configure sends the version first, then the
 * configuration.
 */
#include "cfg_form_fixture.h"
#include "firmware_fixture.h"
#include "support/head_fixture.h"

#include "sensors/con_globals.h"
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace HeadFixture;
using namespace FirmwareFixture;
using CfgFormFixture::TestForm;
using CfgFormFixture::TestProvider;
using TestSupport::TScriptedPrompts;

namespace {

// Version data is an 11-byte payload holding the encoded record, sent from node nd, which is
// HeadNode unless given.
TConMsg versionOf(const TVersionInfo& v, TNodes nd = HeadNode)
{
    std::vector<uint8_t> p(11, 0);
    v.encode(p.data());
    return fromHead(mtVersionData, p, SeqSingle, nd);
}

// Builds a 250-byte configuration with the type at 6, the subtype at 46 and any extra (offset,
// value) bytes. Every other byte is zero.
std::vector<uint8_t> cfgOf(uint8_t type, uint8_t subtype, std::initializer_list<std::pair<int, int>> bytes = {})
{
    std::vector<uint8_t> c(250, 0);
    c[6] = type;
    c[46] = subtype;
    for (const auto& [at, v] : bytes)
        c[size_t(at)] = uint8_t(v);
    return c;
}

// Joins the names of the kind flags that are set. An empty string means no flag is set, and two
// flags would show as "A,B", so one comparison proves exactly which kind is set.
QString kindOf(const TConHead& h)
{
    QStringList k;
    const std::pair<bool, const char*> flags[] = {
        {h.IsSonar, "Sonar"},       {h.IsTransponder, "Transponder"}, {h.IsDigitalSonar, "DigitalSonar"},
        {h.IsEchosounder, "Echo"},  {h.IsDoppler, "Doppler"},         {h.IsDigitalPositioning, "Positioning"},
        {h.IsHub, "Hub"},           {h.IsGenericTransponder, "GenTransponder"},
    };
    for (const auto& [on, name] : flags)
        if (on)
            k << name;
    return k.join(',');
}

struct HeadConfig : ::testing::Test, Rig {
    // The head hears a version of type and then the configuration.
    void configure(int type, const std::vector<uint8_t>& cfg, uint32_t firmware = 5)
    {
        // The version word carries the firmware in its low byte and the type above it. Type 15
        // with firmware 19 gives 0x0F13, the value the dialog test checks.
        deliver(versionOf({firmware | uint32_t(type) << 8, 0x1234, 0xBEEF, HeadNode}));
        deliver(fromHead(mtBBUserData, cfg));
    }
};

} // namespace

TEST_F(HeadConfig, DeviceKindAndClocksFromEachConfiguration)
{
    EXPECT_EQ(head.SampleClock, 50500000u);   // before any configuration
    EXPECT_EQ(head.FilterClock, 101000000u);
    EXPECT_EQ(head.MinDivider, 18);
    head.SetActive(true);

    struct Case {
        const char* what;
        int type, sub;
        std::initializer_list<std::pair<int, int>> bytes;
        const char* kind;
        bool tilt, single, interleave;
        uint32_t sample, filter;
        uint16_t minDivider;
    };
    const Case cases[] = {
        {"sonar, tilt, one frequency", 1, 0, {{82, 1}, {72, 1}}, "Sonar", true, true, true, 50500000, 101000000, 18},
        {"sonar, two frequencies", 1, 0, {{91, 2}}, "Sonar", false, false, false, 50500000, 101000000, 18},
        {"sonar ignores digital bytes", 1, 0, {{145, 1}, {98, 1}}, "Sonar", false, true, false, 50500000, 101000000, 18},
        {"digital sonar 3 keeps 50.5 MHz", 15, 3, {{145, 1}, {100, 1}}, "DigitalSonar", true, false, false, 50500000, 101000000, 18},
        {"digital sonar 1", 15, 1, {}, "DigitalSonar", false, true, false, 64000000, 100000000, 16},
        {"digital sonar 2", 15, 2, {{146, 1}}, "DigitalSonar", true, true, false, 50000000, 100000000, 18},
        {"digital sonar 5", 15, 5, {}, "DigitalSonar", false, true, false, 40000000, 100000000, 18},
        {"digital sonar 15: first row", 15, 15, {}, "DigitalSonar", false, true, false, 40000000, 100000000, 18},
        {"echosounder 16 on 40 MHz", 15, 16, {{82, 1}}, "Echo", false, true, false, 40000000, 100000000, 18},
        {"echosounder 10", 15, 10, {}, "Echo", false, true, false, 50500000, 101000000, 18},
        {"doppler", 15, 7, {}, "Doppler", false, true, false, 40000000, 100000000, 18},
        {"positioning", 15, 12, {}, "Positioning", false, true, false, 40000000, 100000000, 18},
        {"hub", 15, 27, {}, "Hub", false, true, false, 40000000, 100000000, 18},
        {"generic transponder", 15, 18, {}, "GenTransponder", false, true, false, 40000000, 100000000, 18},
        {"generic subtype 0", 15, 0, {}, "", false, true, false, 50500000, 101000000, 18},
        {"subtype 12 on another type", 4, 12, {}, "", false, true, false, 50500000, 101000000, 18},
        {"transponder", 11, 0, {}, "Transponder", false, true, false, 50500000, 101000000, 18},
    };
    for (const Case& c : cases) {   // one head, configuration after configuration: nothing lingers
        SCOPED_TRACE(c.what);
        // The row after the 64 MHz "digital sonar 1" must read 50 MHz and 18 again, so a clock
        // left over from one configuration would fail the next row.
        configure(c.type, cfgOf(uint8_t(c.type), uint8_t(c.sub), c.bytes));
        EXPECT_EQ(kindOf(head), c.kind);
        EXPECT_EQ(head.HasTilt, c.tilt);
        EXPECT_EQ(head.SingleFrequency, c.single);
        EXPECT_EQ(head.CanInterleave, c.interleave);
        EXPECT_EQ(head.SampleClock, c.sample);
        EXPECT_EQ(head.FilterClock, c.filter);
        EXPECT_EQ(head.MinDivider, c.minDivider);
    }
}

TEST_F(HeadConfig, ClockDivider)
{
    struct Case {
        uint32_t freq;
        uint16_t divider;
    };
    // 50.5 MHz sample clock, minimum 18.
    const Case cases[] = {
        {0, 65535},        // no frequency: the largest divider, not a division by zero
        {1, 65535},        {770, 65535},   // quotients that do not fit 16 bits saturate
        {771, 65500},      {100000, 505},  {99999, 506},
        {43052, 1173},     // 1173.000093: within the tolerance
        {3000000, 18},     {2805556, 18},  // above clock / minimum: the minimum
    };
    // The divider is the 50.5 MHz clock over freq, rounded up. 100000 gives exactly 505; 99999
    // gives 505.005 and so 506; 771 gives 65499.4 and so 65500. 43052 gives 1173.000093, which is
    // close enough to keep 1173. Results are clamped to 18..65535, and 0 Hz takes 65535.
    for (const Case& c : cases)
        EXPECT_EQ(head.ClockDivider(c.freq), c.divider) << c.freq;
}

TEST_F(HeadConfig, CalcRxFilter)
{
    struct Case {
        int type, sub;
        uint8_t blocks;
        double len;
        uint32_t taps;
        uint16_t divider;
        uint32_t rate;
    };
    // The rate is the sample clock over the divider, truncated. In the capped rows the divider
    // comes from the taps over the length: 512 taps over 0.01 s ask for 51200 Hz, a divider of
    // 986.3 rounded up to 987, and a rate of 51165. Four blocks allow 2048 taps, and 2048 / 0.05 s
    // = 40960 Hz gives divider 1233 and rate 40957. On the 64 MHz head, 100 taps over 100 us is 1
    // MHz, giving divider 64.
    const Case cases[] = {
        {1, 0, 1, 100e-6, 99, 51, 990196},
        {1, 0, 2, 1e-3, 446, 113, 446902},
        {1, 0, 255, 2e-3, 5610, 18, 2805555},
        {1, 0, 1, 0.01, 512, 987, 51165},      // 1003 taps capped at 512, divider from 512 taps
        {1, 0, 4, 0.05, 2048, 1233, 40957},    // the cap is per block
        {1, 0, 1, 1e6, 512, 65535, 770},       // a filter frequency that rounds to 0
        {15, 1, 1, 100e-6, 100, 64, 1000000},  // 64 MHz head
        {1, 0, 0, 1e-3, 0, 18, 0},             // no blocks
        {1, 0, 3, 0, 0, 18, 0},                // no length
        {1, 0, 3, -1e-3, 0, 18, 0},
        {15, 1, 3, 0, 0, 16, 0},               // the head's own minimum
    };
    head.SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks, " << c.len << " s");
        configure(c.type, cfgOf(uint8_t(c.type), uint8_t(c.sub)));
        // The outputs start at 77, so every row proves that CalcRxFilter writes both of them,
        // refused rows included. Refused rows give 0 taps, a rate of 0 and the head's own minimum
        // divider.
        uint32_t taps = 77;
        uint16_t divider = 77;
        EXPECT_EQ(head.CalcRxFilter(c.blocks, c.len, taps, divider), c.rate);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(divider, c.divider);
    }
}

TEST_F(HeadConfig, FpgaFileOkFromTheFileForTypes11And15Only)
{
    Files files;
    head.RegCtrl = &files.reg;
    // This is 200 data bytes at address 0; the loaded image is 512 bytes, as the last check
    // confirms. A matching FPGA version must carry the byte sum of that whole image.
    const QByteArray text = hexData(0, bytesFrom(200, 3)) + hexEnd();
    QByteArray image;
    QString error;
    ASSERT_TRUE(LoadHexFile(files.write("echo.hex", text), image, error));
    files.write("revc.hex", text);
    files.write("xp.hex", text);
    // Subtype 16 names echo.hex. Subtype 3 names gone.hex, which is never written, and subtype 5
    // has no entry at all. revc.hex and xp.hex hold the same text as echo.hex.
    files.setGeneric(16, "Echo", "FpgaFile", "echo.hex");
    files.setGeneric(3, "Son", "FpgaFile", "gone.hex");
    files.setSystem("BinFpgaXPonderRevC", "revc.hex");
    files.setSystem("BinFpgaXPonder", "xp.hex");

    // The FPGA version message is 14 bytes, with the block count at 5 and the 16-bit checksum at
    // 7, both little-endian.
    auto fpgaVersion = [](uint16_t blocks, uint16_t sum) {
        std::vector<uint8_t> v(14, 0);
        LE::put16(v.data() + 5, blocks);
        LE::put16(v.data() + 7, sum);
        return fromHead(mtFpgaVersion, v);
    };
    struct Case {
        const char* what;
        int type, sub;
        bool matching;
        bool ok;
    };
    const Case cases[] = {
        {"generic, matching", 15, 16, true, true},
        {"generic, other image", 15, 16, false, false},
        {"generic, file missing", 15, 3, false, true},
        {"generic, no file named", 15, 5, true, false},
        {"transponder rev C, matching", 11, 0, true, true},
        {"transponder rev C, other image", 11, 0, false, false},
        {"transponder: no check", 10, 0, false, true},
        {"sonar: no check", 1, 0, false, true},
    };
    head.SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(c.type, cfgOf(uint8_t(c.type), uint8_t(c.sub)));
        // A non-matching message carries the image's sum plus one, so only the checksum differs.
        // In the table, a missing file passes while a subtype with no file named fails, and types
        // 10 and 1 pass whatever the sum.
        deliver(c.matching ? fpgaVersion(4, sum16(image)) : fpgaVersion(4, uint16_t(sum16(image) + 1)));
        EXPECT_TRUE(head.HasFpgaVersion);
        EXPECT_EQ(head.FpgaFileOk, c.ok);
    }
    EXPECT_EQ(image.size(), 512);
}

TEST_F(HeadConfig, BinFileOkComparesThePatchedChecksum)
{
    Files files;
    files.setSystem("BinUserHead", "head.bin");
    files.setSystem("BinUserOEMSon", "oem.bin");
    const TVersionInfo fileRec{0x0107, 0x5000, 0x3000, 0};
    TProgramImage img;
    ASSERT_TRUE(img.LoadBytes(makeImage(900, 2, fileRec), 2));
    files.write("head.bin", img.Bytes());
    TVersionInfo running{0x0109, 0x5000, 0, HeadNode};
    img.PatchRecord(running, false);   // what a head running this file reports

    TProgramImage oem;
    ASSERT_TRUE(oem.LoadBytes(makeImage(700, 3, {0x0103, 1, 2, 3}), 3));
    files.write("oem.bin", makeImage(700, 3, {0x0103, 1, 2, 3}));
    TVersionInfo oemRunning{0x0106, 700, 0, HeadNode};
    oem.PatchRecord(oemRunning, true);
    oemRunning.Node = HeadNode;   // the node is no part of its checksum

    struct Case {
        const char* what;
        TVersionInfo head;
        std::initializer_list<std::pair<int, int>> cfg;
        bool store;
        bool ok;
    };
    // Each row changes one thing against the running record: the checksum, the second word or the
    // store. A second word of 0, or no store, passes even with checksum 1.
    const Case cases[] = {
        {"running the file", running, {}, true, true},
        {"other checksum", {running.Version, 0x5000, uint16_t(running.Checksum + 1), HeadNode}, {}, true, false},
        {"other second word", {running.Version, 0x5001, running.Checksum, HeadNode}, {}, true, false},
        {"second word 0: nothing to compare", {running.Version, 0, 1, HeadNode}, {}, true, true},
        {"no settings store", {running.Version, 0x5000, 1, HeadNode}, {}, false, true},
        {"OEM sonar, running its file", oemRunning, {{76, 8}}, true, true},
        {"OEM sonar, other checksum", {oemRunning.Version, 700, uint16_t(oemRunning.Checksum + 3), HeadNode}, {{76, 8}}, true, false},
    };
    head.SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        head.RegCtrl = c.store ? &files.reg : nullptr;
        deliver(versionOf(c.head));
        // The OEM rows put 8 at configuration byte 76 and pass only with the checksum patched from
        // oem.bin.
        deliver(fromHead(mtBBUserData, cfgOf(1, 0, c.cfg)));
        EXPECT_EQ(head.BinFileOk, c.ok);
    }

    // After the table come two more checks: a file name that points at nothing, then an empty
    // name. Both leave BinFileOk true, and the second reconfigures without sending a new version.
    head.RegCtrl = &files.reg;
    files.setSystem("BinUserHead", "missing.bin");
    deliver(versionOf({running.Version, 0x5000, 1, HeadNode}));
    deliver(fromHead(mtBBUserData, cfgOf(1, 0)));
    EXPECT_TRUE(head.BinFileOk) << "a missing file is no reason to update";
    files.setSystem("BinUserHead", "");
    deliver(fromHead(mtBBUserData, cfgOf(1, 0)));
    EXPECT_TRUE(head.BinFileOk);
}

TEST_F(HeadConfig, HubDaughterFpgaFromTheConfiguration)
{
    Files files;
    head.RegCtrl = &files.reg;
    // The file holds 130 bytes from address 0, then a fill record of type 0xFF carrying 128, then
    // the end record. The daughter checksum is the byte sum of the loaded image.
    const QByteArray text = hexData(0, bytesFrom(130, 1)) + hexFill(128) + hexEnd();
    QByteArray image;
    QString error;
    ASSERT_TRUE(LoadHexFile(files.write("daughter.hex", text), image, error));
    files.setGeneric(13, "Hub", "DaughterFpgaFile", "daughter.hex");
    head.SetActive(true);

    const uint16_t sum = sum16(image);
    // Configuration bytes 55..68 form the daughter FPGA version: byte 0 comes from 55, the block
    // count of 2 from 60, the checksum low and high bytes from 62 and 63, and byte 13 from 68.
    configure(15, cfgOf(15, 13, {{55, 0x11}, {60, 2}, {62, sum & 0xFF}, {63, sum >> 8}, {68, 0x99}}));
    EXPECT_TRUE(head.IsHub);
    EXPECT_TRUE(head.HasDaughterFpga);
    EXPECT_TRUE(head.DaughterFpgaOk);
    EXPECT_EQ(head.DaughterFpgaVersion().Bytes[0], 0x11);
    EXPECT_EQ(head.DaughterFpgaVersion().BlockCount(), 2);
    EXPECT_EQ(head.DaughterFpgaVersion().Bytes[13], 0x99);

    // With three blocks and no checksum bytes, the daughter FPGA is still reported but no longer
    // matches. Subtype 3 below has no daughter FPGA at all.
    configure(15, cfgOf(15, 13, {{60, 3}}));
    EXPECT_TRUE(head.HasDaughterFpga);
    EXPECT_FALSE(head.DaughterFpgaOk);

    configure(15, cfgOf(15, 3));
    EXPECT_FALSE(head.HasDaughterFpga);
    EXPECT_FALSE(head.DaughterFpgaOk);
}

TEST_F(HeadConfig, DialogClassByTypeAndSubtype)
{
    struct Case {
        int type, sub, firmware;
        const char* form;
    };
    // An empty name means the type has no dialog. Subtype 22 on type 15 is chosen by firmware, so
    // 19 and 20 give different forms; subtype 29 shares the firmware-20 form.
    const Case cases[] = {
        {0, 0, 0, "TfrmQelmCfgSetup"},        {6, 0, 0, "TfrmQelmCfgSetup"},
        {1, 16, 0, "TfrmSonarCfgSetup"},      {2, 0, 0, "TfrmBathyV3CfgSetup"},
        {4, 0, 0, "TfrmBathyV4CfgSetup"},     {5, 0, 0, "TfrmAttitudeCfgSetup"},
        {8, 0, 0, "TfrmTavixCfgSetup"},       {11, 0, 0, "TfrmTransponderV4CfgSetup"},
        {3, 0, 0, ""},                        {12, 0, 0, ""},
        {15, 16, 0, "TfrmDigEchosounderV4CfgSetup"}, {15, 3, 0, "TfrmDigSonV4CfgSetup"},
        {15, 24, 0, "TfrmMultiHeadCfgSetup"}, {15, 8, 0, "TfrmDopplerCfgSetup"},
        {15, 12, 0, "TfrmDigQuindarV4CfgSetup"}, {15, 19, 0, "TfrmMorvelV4CfgSetup"},
        {15, 17, 0, "TfrmGenTransponderV4CfgSetup"}, {15, 20, 0, "TfrmHalvexMDTCfgSetup"},
        {15, 21, 0, "TfrmDromoCfgSetup"},     {15, 23, 0, "TfrmAttSensCfgSetup"},
        {15, 22, 19, "TfrmQuor100ModemCfgSetup"}, {15, 22, 20, "TfrmMiniModemV2CfgSetup"},
        {15, 29, 0, "TfrmMiniModemV2CfgSetup"}, {15, 0, 0, ""},
        {15, 9, 0, ""},                       {15, 31, 0, ""},
        {15, 255, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CfgFormClassName(c.type, c.sub, c.firmware), c.form) << c.type << "/" << c.sub << "/" << c.firmware;
}

TEST_F(HeadConfig, EditConfigAsksThenOpensTheDialogOfTheKind)
{
    TScriptedPrompts prompts;
    TestProvider forms;
    head.SetActive(true);

    EXPECT_FALSE(head.EditConfig());   // without a configuration: nothing at all
    EXPECT_TRUE(prompts.asked.isEmpty());

    configure(15, cfgOf(15, 22, {{100, 7}}), 19);
    // Declining the warning returns false before any form is requested.
    prompts.answers = {false};
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(prompts.asked, QStringList{"This may change the behaviour of Node 20. Do you wish to continue?"});
    EXPECT_EQ(prompts.buttons.back(), TCorePrompts::pbOkCancel);
    EXPECT_TRUE(forms.requested.isEmpty());

    TestForm seen;
    // While the form is shown, it holds the head's node, configuration bytes and version, and
    // ConfigForm points at it. Once the dialog closes, ConfigForm is null again.
    forms.onShow = [&](TestForm& f) {
        seen.Node = f.Node;
        seen.Cfg = f.Cfg;
        seen.Version = f.Version;
        EXPECT_EQ(head.ConfigForm(), &f);
        f.SetModalResult(mrCancel);
    };
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(forms.requested, QStringList{"TfrmQuor100ModemCfgSetup"});
    EXPECT_EQ(seen.Node, HeadNode);
    EXPECT_EQ(seen.Cfg.Bytes, head.UserCfg().Bytes);
    EXPECT_EQ(seen.Version.Version, 0x0F13u);
    EXPECT_EQ(head.ConfigForm(), nullptr);
    EXPECT_EQ(link.Count(mtEraseSector), 0) << "Cancel sends nothing";

    // Type 3 has no dialog in the class table, so EditConfig stops before asking for a form.
    configure(3, cfgOf(3, 0));   // a type without a dialog
    forms.requested.clear();
    EXPECT_FALSE(head.EditConfig());
    EXPECT_TRUE(forms.requested.isEmpty());

    // In service mode the dialog opens without the warning.
    TConGlobals globals;
    // Constructing TConGlobals makes it Current, so the service mode set here reaches the head.
    ASSERT_EQ(&TConGlobals::Current(), &globals);
    globals.SetServiceMode(true);
    configure(1, cfgOf(1, 0));
    prompts.asked.clear();
    forms.onShow = [](TestForm& f) { f.SetModalResult(mrCancel); };
    EXPECT_FALSE(head.EditConfig());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(forms.requested, QStringList{"TfrmSonarCfgSetup"});
}

TEST_F(HeadConfig, OkStoresTheEditAndProgramsIt)
{
    TScriptedPrompts prompts;
    TestProvider forms;
    // Short programming timeouts make the unacknowledged erase fail quickly; the struct restores
    // the saved values when the test ends.
    ShortPrgTimeouts quick;
    QStringList info;
    head.OnPrgInfo = [&](TConHead*, TNodes nd, const QString& s, uint16_t pmin, uint16_t) {
        info << QString("%1 %2 %3").arg(nd).arg(s).arg(pmin);
    };
    head.SetActive(true);
    configure(1, cfgOf(1, 0));
    link.Clear();

    forms.onShow = [](TestForm& f) {
        f.Cfg.Bytes[100] = 0x5A;
        f.SetModalResult(mrOk);
    };
    EXPECT_FALSE(head.EditConfig());   // stored, but nobody acknowledges the erase
    EXPECT_EQ(head.UserCfg().Bytes[100], 0x5A);
    ASSERT_FALSE(link.Messages().empty());
    const TConMsg& erase = link.Messages().front();
    EXPECT_EQ(erase.MsgType(), mtEraseSector);
    // The erase message carries 6 at offset 15, the same lower bound that both progress lines
    // report.
    EXPECT_EQ(erase.view().u16(15), 6);
    // Progress comes through OnPrgInfo as node, text and lower bound. First the erase starts, then
    // it fails for want of an answer.
    EXPECT_EQ(info, QStringList({"20 Erase 6", "20 Erase Failed ! 6"}));
}

TEST_F(HeadConfig, OpenDialogAbortedOrRefreshed)
{
    TScriptedPrompts prompts;
    TestProvider forms;
    head.SetActive(true);
    configure(1, cfgOf(1, 0, {{100, 1}}));
    link.Clear();

    struct Case {
        const char* what;
        std::function<void(TestForm&)> script;
    };
    // These are two ways an open dialog is aborted: three watchdog ticks, or deactivating the
    // head. Either way the result is mrAbort, the edit to byte 100 is dropped and no erase is
    // sent.
    const Case cases[] = {
        {"watchdog", [&](TestForm& f) {
             f.Cfg.Bytes[100] = 9;
             for (int i = 0; i < 3; ++i)
                 timers.Tick();
         }},
        {"deactivation", [&](TestForm& f) {
             f.Cfg.Bytes[100] = 9;
             head.SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setup is repeated in each pass because the deactivation case leaves the head
        // inactive.
        head.SetActive(true);
        configure(1, cfgOf(1, 0, {{100, 1}}));
        link.Clear();
        int result = -1;
        forms.onShow = [&](TestForm& f) {
            c.script(f);
            result = f.ModalResult();
        };
        EXPECT_FALSE(head.EditConfig());
        EXPECT_EQ(result, mrAbort);
        EXPECT_EQ(head.UserCfg().Bytes[100], 1);
        EXPECT_EQ(link.Count(mtEraseSector), 0);
    }

    head.SetActive(true);
    configure(1, cfgOf(1, 0));
    // Calibration data of 66 bytes arrives while the dialog is open. The form is refreshed once
    // and sees byte 33 in its shown calibration and byte 0 in FpgaCalibration.
    std::vector<uint8_t> cal(66, 0);
    cal[0] = 1;
    cal[33] = 0x44;
    int refreshes = 0;
    forms.onShow = [&](TestForm& f) {
        deliver(fromHead(mtFpgaCalibrationData, cal));
        refreshes = f.refreshes;
        EXPECT_EQ(f.shownCalibration.Bytes[33], 0x44);
        EXPECT_EQ(f.FpgaCalibration.Bytes[0], 1);
        f.SetModalResult(mrCancel);
    };
    EXPECT_FALSE(head.EditConfig());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(HeadConfig, HeadDestroyedWhileItsDialogIsOpen)
{
    TScriptedPrompts prompts;
    TestProvider forms;
    // A second head on node 21 is used, so deleting it inside the dialog leaves the fixture's own
    // head alone.
    auto* doomed = new TestHead("doomed", 21);
    setUp(*doomed);
    doomed->SetActive(true);
    deliver(versionOf({0x0105, 1, 2, 21}, 21));
    deliver(fromHead(mtBBUserData, cfgOf(1, 0), SeqSingle, 21));
    ASSERT_TRUE(doomed->HasUserCfg);
    int result = -1;
    // Deleting the head while its dialog is shown ends the dialog with mrAbort.
    forms.onShow = [&](TestForm& f) {
        delete doomed;
        result = f.ModalResult();
    };
    EXPECT_FALSE(doomed->EditConfig());
    EXPECT_EQ(result, mrAbort);
}
