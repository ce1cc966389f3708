/*
 * Integration tests of TConSonar against the simulated head that SonarHeadFixture::Rig puts on a
 * shared exchange. They cover start-up, with the parameter block that reaches the head, and
 * settings read from the head key, including short, missing and malformed values. They also cover
 * range units, scan-sector limits, control-word rules, front-end limits, frequencies and bands
 * taken from the head's user configuration, and the order of head commands between a master
 * controller and its peers. The remaining groups are the calculation of bins and interval, refused
 * data lines, replay, aux text, application settings with popup holders, and the simulated seabed
 * scene. Most tests build a fresh Rig for each case, so registry values written for one case
 * cannot reach another.
 */
#include "sonar_head_fixture.h"

#include "sensors/con_globals.h"
#include "core/disp_prop.h"
#include "core/regedit4.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "sim/seabed_scene.h"
#include "support/head_line.h"
#include "widgets/popup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include <cmath>

using namespace SonarHeadFixture;
using TestSupport::SonarLine;

namespace {

// Decodes a sent params command back into a block. A failed decode is recorded as a non-fatal test
// failure, and the block as it stood is returned.
TSonarParamsRec blockOf(const TConMsg& cmd29)
{
    TSonarParamsRec b;
    EXPECT_TRUE(ReadParamsCommand(cmd29, b));
    return b;
}

// A sonar controller with its settings loaded from the rig's head key, not on the exchange.
std::unique_ptr<TConSonar> loaded(Rig& r, const QString& name = QStringLiteral("loose"))
{
    // make attaches the controller to the exchange. Detaching it again lets a test change settings
    // without sending anything to the head or disturbing a master.
    auto s = r.make(name);
    s->SetConnection(nullptr);
    EXPECT_TRUE(s->LoadFromRegistry());
    return s;
}

std::vector<int> ranges(const TConSonar& s)
{
    // The range list in decimetres, in index order.
    std::vector<int> out;
    for (int i = 0; i < s.RangeCount(); ++i)
        out.push_back(s.GetRangeDM(i));
    return out;
}

// Records the Data object the popup was built with, so a test can check which controller a popup
// holder passed in.
class TestPopup : public TfrmPopup
{
public:
    TestPopup(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data), data(Data) {}
    QObject* data;
};

} // namespace

// --- start-up, settings -------------------------------------------------------------------------

TEST(SonarHead, StartsUpAndTheHeadTakesItsBlock)
{
    Rig r;
    // bringUp ticks the simulated head until the first data line has been raised, so the params
    // command has already gone out by then.
    TConSonar& s = r.bringUp();
    ASSERT_FALSE(r.lines.empty()) << "the head answers data requests";
    ASSERT_TRUE(r.sim.Head().HasParams());
    const auto sent = r.commands(HeadCommand::Params);
    ASSERT_FALSE(sent.empty());
    // The params command must have exactly ParamsLength bytes. Its decoded block must equal both
    // the controller's block and the one the simulated head applied.
    EXPECT_EQ(sent.back().Length(), HeadCommand::ParamsLength);
    EXPECT_EQ(blockOf(sent.back()), s.Params());
    EXPECT_EQ(r.sim.Head().Params(), s.Params());

    // The shipped block, with range, step, pulse, bins and interval from the head key.
    EXPECT_EQ(s.Params().HeadType(), 2);
    EXPECT_EQ(s.Params().RangeWord(), 50) << "the list entry nearest the stored 6.0 m";
    EXPECT_EQ(s.Params().Step(), 32);
    EXPECT_EQ(s.Params().TxPulse(), 40);
    // Worked: 10 bins per metre times the 5 m of range word 50 gives 50 bins.
    EXPECT_EQ(s.Params().Bins(), 50) << "10 bins a metre over 5 m";
    EXPECT_EQ(s.Params().AdInterval(), 212);
    EXPECT_EQ(s.GetGain(0), 48);

    EXPECT_EQ(r.lines.back().view().u16(HeadData::Range), 50) << "the head's lines echo the block";
    EXPECT_EQ(r.logger.Count(mtHeadData), int(r.lines.size())) << "every line is logged";
}

TEST(SonarHead, ShippedHeadKeyStartsAPingingHead)
{
    Rig r;
    // Clearing the hive removes the values the Rig wrote. Everything the controller reads then
    // comes from the imported .reg file, found relative to TEST_DATA_DIR.
    r.hive.clear();   // only what ships
    const QString shipped = QDir::cleanPath(QStringLiteral(TEST_DATA_DIR "/../../../apps/velkor/defaults/60_sonar.reg"));
    ASSERT_TRUE(ImportRegEdit4(QString(), shipped, HKEY_CURRENT_USER, false, &r.hive));
    EXPECT_EQ(r.reg.ReadString(AppKey, QStringLiteral("Head"), QString()), QStringLiteral("Sonar"));
    TConSonar& s = r.bringUp();
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(s.Node(), HeadNode);
    EXPECT_GT(s.Priority, 0);
    // A shipped key that gives a step or a transmit pulse of 0 would start a head whose lines draw
    // nothing. These checks catch that.
    EXPECT_GT(r.lines.back().view().u8(HeadData::Step), 0) << "without a step no ping is drawn";
    EXPECT_GT(s.Params().TxPulse(), 0);
    EXPECT_EQ(s.RangeCount(), 7);
}

TEST(SonarHead, SettingsReadAsTheHeadKeyHoldsThem)
{
    struct Case
    {
        const char* ranges;   // nullptr: value missing
        std::vector<int> list;
    };
    // Worked cases: a missing value gives the list {100}, and an empty string gives {10}. Entries
    // that are not positive numbers, or are empty, each read as 10. Spaces around entries are
    // ignored.
    const Case cases[] = {
        {nullptr, {100}},
        {"", {10}},
        {"50,abc,,-5,200", {50, 10, 10, 10, 200}},
        {" 300 , 50 ", {300, 50}},
    };
    for (const Case& c : cases) {
        Rig r;
        if (c.ranges)
            r.reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QString::fromLatin1(c.ranges));
        else
            r.reg.DeleteValue(HeadKey, QStringLiteral("RangesDM"));
        auto s = loaded(r);
        EXPECT_EQ(ranges(*s), c.list) << (c.ranges ? c.ranges : "<missing>");
        // Neither "Params" nor "Gain" stored: the sonar default block.
        EXPECT_EQ(s->Params().HeadType(), 2);
        EXPECT_EQ(s->Params().ChanAdSpan(1), 50);
        EXPECT_EQ(s->Params().ChanGain(1), 100);
        EXPECT_EQ(s->GetTiltAngle(), 90);
        EXPECT_EQ(s->Node(), HeadNode);
        EXPECT_EQ(s->Priority, 100);
    }

    // A short block is read as far as it goes; a missing "Gain" reads as zeros.
    Rig r;
    // Only ten bytes are stored. The head type byte of 2 keeps the block as a sonar block. The
    // four bytes after it, read low byte first, give TxDds(0) = 0x04030201. Every field past the
    // stored bytes reads as zero.
    const uint8_t shortBlock[10] = {0x01, 0x00, 2, 1, 2, 3, 4, 5, 6, 7};
    r.reg.WriteBinary(HeadKey, QStringLiteral("Params"), shortBlock, sizeof shortBlock);
    auto s = loaded(r);
    EXPECT_EQ(s->Params().HeadType(), 2) << "still a sonar block: kept";
    EXPECT_EQ(s->Params().TxDds(0), 0x04030201u);
    EXPECT_EQ(s->Params().Byte35(), 0);
    EXPECT_EQ(s->Params().ChanGain(0), 0);
    EXPECT_EQ(s->GetGain(0), 0);
}

TEST(SonarHead, OldTwoByteGainTakesTheSelectedChannelsValues)
{
    Rig r;
    TSonarParamsRec old = TConBasicSonar::DefaultParams();
    old.SetAdSpan(60);
    old.SetAdLow(20);
    old.SetSelGain(0, 90);
    old.SetSelGain(1, 80);
    old.SetSlope(0, 120);
    old.SetSlope(1, 130);
    r.reg.WriteBinary(HeadKey, QStringLiteral("Params"), old.data(), SonarParamsRegSize);
    // A Gain value of exactly two bytes is taken as the old form. Its own bytes (7, 7) are not
    // used. Each channel's gain comes from SelGain in the params block, span and low come from the
    // block's single AdSpan and AdLow, and ChanWord and ChanByte57 are zeroed.
    const uint8_t gain[2] = {7, 7};
    r.reg.WriteBinary(HeadKey, QStringLiteral("Gain"), gain, 2);

    auto s = loaded(r);
    const TSonarParamsRec& p = s->Params();
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(p.ChanAdSpan(ch), 60) << ch;
        EXPECT_EQ(p.ChanAdLow(ch), 20) << ch;
        EXPECT_EQ(p.ChanWord(ch), 0) << ch;
        EXPECT_EQ(p.ChanByte57(ch), 0) << ch;
    }
    EXPECT_EQ(p.ChanGain(0), 90);
    EXPECT_EQ(p.ChanGain(1), 80);
    EXPECT_EQ(p.ChanSlope(0), 120);
    EXPECT_EQ(p.ChanSlope(1), 130);

    // Saving writes Gain in the SonarGainsSize form and Params at SonarParamsRegSize. A later load
    // therefore no longer takes the old path.
    s->SaveToRegistry();
    EXPECT_EQ(r.reg.BinarySize(HeadKey, QStringLiteral("Gain")), SonarGainsSize) << "saved in the 16-byte form";
    EXPECT_EQ(r.reg.BinarySize(HeadKey, QStringLiteral("Params")), SonarParamsRegSize);
}

TEST(SonarHead, WithoutStoreOrKeyTheControllerStaysUnregistered)
{
    // One case runs without a registry store and one with an empty key. In both, SetActive does
    // not register the controller as master of the head node, so nothing it queues reaches the
    // head.
    for (const bool noStore : {true, false}) {
        Rig r;
        auto s = r.make(QStringLiteral("sonar"));
        if (noStore)
            s->RegCtrl = nullptr;
        else
            s->Key.clear();
        s->SetActive(true);
        EXPECT_FALSE(s->IsRegistered());
        EXPECT_EQ(r.ex.GetMaster(HeadNode), nullptr);
        r.tick();
        EXPECT_TRUE(r.sim.Head().Received().empty()) << "nothing reached the head";
        s->SaveToRegistry();   // and nothing is written
    }
}

TEST(SonarHead, SettingsSurviveSaveAndLoad)
{
    Rig r;
    // A one-byte ScanMode value is stored before start-up. Width and direction then give a sector
    // rather than a full circle, and their values survive the round trip.
    r.reg.WriteBinary(HeadKey, QStringLiteral("ScanMode"), "\x04", 1);
    TConSonar& s = r.bringUp();
    s.RangeIdx()->SetValue(2);
    s.Gain()->SetValue(30);
    s.Gain1()->SetValue(70);
    s.Lockout()->SetValue(1200);
    s.Slope()->SetValue(140);
    s.TiltAngle()->SetValue(135);
    s.ScanWidth()->SetValue(120);
    s.ScanDir()->SetValue(45);
    s.SetRotation(12.0f);
    s.Resolution()->SetValue(1);
    s.AdSpan()->SetValue(90);
    s.AdLow()->SetValue(33);
    s.SetFrequencyStr(0, QStringLiteral("Low"));
    s.SetFrequencyStr(1, QStringLiteral("High"));
    s.HeadName = QStringLiteral("Forward");
    s.SaveToRegistry();

    // The reloaded controller must match the saved block and every derived setting, including the
    // channel-1 frequency label, the head name and the Steps and TxPulse lists.
    auto back = loaded(r);
    EXPECT_EQ(back->Params(), s.Params());
    EXPECT_EQ(back->GetRangeIdx(), 2);
    EXPECT_EQ(back->GetGain(0), 30);
    EXPECT_EQ(back->GetGain(1), 70);
    EXPECT_EQ(back->GetLockout(0), 1200);
    EXPECT_EQ(back->GetTiltAngle(), 135);
    EXPECT_EQ(back->GetScanWidth(), 120);
    EXPECT_EQ(back->GetScanDir(), 45);
    EXPECT_FLOAT_EQ(back->Rotation(), 12.0f);
    EXPECT_EQ(back->GetResolution(), 1);
    EXPECT_EQ(back->GetFrequencyStr(1), QStringLiteral("High"));
    EXPECT_EQ(back->HeadName, QStringLiteral("Forward"));
    EXPECT_EQ(back->Steps, s.Steps);
    EXPECT_EQ(back->TxPulse, s.TxPulse);
}

// --- range, sector, control word, front end ----------------------------------------------------

TEST(SonarHead, OneRangeListReadsInEveryUnit)
{
    Rig r;
    auto s = loaded(r);
    int unitChanges = 0;
    s->OnUnitChange = [&](TConHead*, TNodes) { ++unitChanges; };
    // Every unit reads from the same decimetre list, and the range value follows the unit. Index 1
    // (100 dm) reads 300 in unit 1, 50 in unit 2, and 100 in units 3 and 0. RangeScale matches
    // each, and each SetUnits raises OnUnitChange once.
    s->SetRangeIdx(1);   // entry 100
    const std::pair<int, int> expect[] = {{1, 300}, {2, 50}, {3, 100}, {0, 100}};
    for (const auto& [unit, value] : expect) {
        s->SetUnits(uint8_t(unit));
        EXPECT_EQ(s->Params().RangeValue(), value) << "unit " << unit;
        EXPECT_EQ(s->Params().RangeUnit(), unit);
        EXPECT_EQ(int(s->RangeScale()), value);
    }
    EXPECT_EQ(unitChanges, 4);
    // An index past the end is clamped to the last entry, not refused.
    s->SetRangeIdx(99);
    EXPECT_EQ(s->GetRangeIdx(), s->RangeCount() - 1) << "the index stays inside the list";
}

TEST(SonarHead, ScanLimitsFollowDirectionWidthRotationAndSteps)
{
    struct Case
    {
        uint8_t mode;
        int width, dir;
        float rotation;
        bool align;
        int left, right;
        bool cont;
        int dirAfter;
    };
    // Worked with 6400 units a turn and a step of 16: 10 degrees is 177 units, and aligning cuts
    // it to 176, 11 steps. Centred on 3200 that gives 3112..3288. In mode 1 the direction is
    // clamped into 135..225 degrees, so 120 becomes 135 and 250 becomes 225.
    const Case cases[] = {
        {4, 360, 0, 0, false, 1, 6399, true, 0},             // full circle: C 3200 +- 3199
        {4, 180, 0, 0, false, 1600, 4800, false, 0},         // direction 0 looks up the screen
        {4, 180, 0, 90, false, 0, 3200, false, 0},           // rotation turns the sector back
        {1, 90, 120, 0, false, 4800, 0, false, 135},         // mode 1 keeps 90 degrees in 135..225
        {1, 90, 250, 0, false, 0, 1600, false, 225},
        {4, 10, 0, 0, true, 3112, 3288, false, 0},           // 177 steps aligned to 176 (step 16)
    };
    for (const Case& c : cases) {
        Rig r;
        // Every resolution uses step 16, so the alignment case does not depend on which resolution
        // is selected.
        r.reg.WriteString(HeadKey, QStringLiteral("Steps"), QStringLiteral("16,16,16,16"));
        auto s = loaded(r);
        s->AlignToSteps = c.align;
        s->SetScanMode(c.mode);
        s->SetRotation(c.rotation);
        s->ScanWidth()->SetValue(c.width);
        s->ScanDir()->SetValue(c.dir);
        const auto& p = s->Params();
        EXPECT_EQ(p.LeftLimit(), c.left) << c.width << "/" << c.dir;
        EXPECT_EQ(p.RightLimit(), c.right) << c.width << "/" << c.dir;
        EXPECT_EQ(p.HeadControlBit(cont), c.cont) << c.width << "/" << c.dir;
        EXPECT_EQ(s->GetScanDir(), c.dirAfter);
    }

    // Below one step the sector is one step wide.
    Rig r;
    // With step 64 and alignment on, a 2-degree width (about 35 units) is widened to one step. The
    // modulo keeps the difference positive when the sector crosses bearing 0.
    r.reg.WriteString(HeadKey, QStringLiteral("Steps"), QStringLiteral("64,64,64,64"));
    auto s = loaded(r);
    s->AlignToSteps = true;
    s->SetScanMode(4);
    s->ScanWidth()->SetValue(2);
    EXPECT_EQ((s->Params().RightLimit() - s->Params().LeftLimit() + 6400) % 6400, 64);
}

TEST(SonarHead, SectorSurvivesItsOwnBlock)
{
    // Width and direction come back from the limits they made, on loading, replaying or at a
    // peer; cutting instead of rounding lost a degree of most of them every time.
    Rig r;
    r.reg.WriteBinary(HeadKey, QStringLiteral("ScanMode"), "\x04", 1);
    auto s = loaded(r);
    // Each case, rotation included, is set and then fed back through SetParams with the
    // controller's own block. Width, direction and the block must all come out unchanged.
    const std::tuple<int, int, float> cases[] = {{64, 200, 0}, {119, 45, 0}, {2, 359, 0}, {180, 91, 30}, {359, 7, -10}};
    for (const auto& [width, dir, rotation] : cases) {
        s->SetRotation(rotation);
        s->ScanWidth()->SetValue(width);
        s->ScanDir()->SetValue(dir);
        const TSonarParamsRec block = s->Params();
        s->SetParams(block);
        EXPECT_EQ(s->GetScanWidth(), width) << width << "/" << dir;
        EXPECT_EQ(s->GetScanDir(), dir) << width << "/" << dir;
        EXPECT_EQ(s->Params(), block) << width << "/" << dir;
    }
}

TEST(SonarHead, ControlWordRulesAndChannelSwitch)
{
    Rig r;
    r.reg.WriteBinary(HeadKey, QStringLiteral("Lockout"), "\xE8\x03\xB8\x0B", 4);   // 1000 mm, 3000 mm
    auto s = loaded(r);
    THdControlBitsProp& w = *s->HeadControls();

    // toggleadcmux and pingpong exclude each other. Setting toggleadcmux clears pingpong, and a
    // later request for pingpong is refused while toggleadcmux stays set.
    w.SetBit(pingpong, true);
    w.SetBit(toggleadcmux, true);
    EXPECT_TRUE(s->ControlWord().test(toggleadcmux));
    EXPECT_FALSE(s->ControlWord().test(pingpong)) << "toggleadcmux clears pingpong";
    w.SetBit(pingpong, true);
    EXPECT_FALSE(s->ControlWord().test(pingpong)) << "pingpong stays clear beside toggleadcmux";
    EXPECT_TRUE(s->ControlWord().test(toggleadcmux));

    EXPECT_EQ(s->GetLockout(0), 1000);
    // Each channel keeps its own lockout in millimetres. Switching channels loads the other
    // channel's value into the block, converted with RangeToTime100Us, and into the Lockout
    // property.
    s->SetFrequency(true);
    EXPECT_EQ(s->GetChannel(), 1);
    EXPECT_EQ(s->Params().Lockout(), RangeToTime100Us(3000)) << "the other channel's lockout, unasked";
    EXPECT_EQ(s->Lockout()->GetValue(), 3000);
    s->SetFrequency(false);
    EXPECT_EQ(s->Params().Lockout(), RangeToTime100Us(1000));
}

TEST(SonarHead, FrontEndLimitsAndDecibelForms)
{
    Rig r;
    auto s = loaded(r);
    struct Case
    {
        std::function<void(TConSonar&)> set;
        int low, span;
        const char* what;
    };
    // The cases run in order on one controller, and each starts from the state the previous one
    // left. Low plus span never passes 255, so a low of 250 leaves a span of 5, and the span is
    // never above 149. The last case caps sensitivity at 80 dB and the low at 250.
    const Case cases[] = {
        {[](TConSonar& c) { c.SetAdLowSpan(250, 28, 0); }, 250, 5, "low 250 leaves span 5"},
        {[](TConSonar& c) { c.SetAdLowSpan(-3, 400, 0); }, 0, 149, "both limited"},
        {[](TConSonar& c) { c.DynRange()->SetValue(47); }, 0, 149, "47 dB"},
        {[](TConSonar& c) { c.DynRange()->SetValue(48); }, 0, 149, "48 dB"},
        {[](TConSonar& c) { c.DynRange()->SetValue(8); }, 0, 28, "8 dB"},
        {[](TConSonar& c) { c.Sensitivity()->SetValue(40); }, 127, 28, "40 dB low"},
        {[](TConSonar& c) { c.Sensitivity0()->SetValue(90); }, 250, 5, "80 dB at most, low 250 at most"},
    };
    for (const Case& c : cases) {
        c.set(*s);
        EXPECT_EQ(s->GetAdLow(0), c.low) << c.what;
        EXPECT_EQ(s->GetAdSpan(0), c.span) << c.what;
    }
    // With span 5 of 255 remaining, the dynamic range reads back as 2 dB, from about 1.6.
    EXPECT_EQ(s->DynRange()->GetValue(), 2) << "5 of 255 is 1.6 dB";
    EXPECT_EQ(s->GetAdLow(1), 0) << "channel 1 untouched";
}

TEST(SonarHead, SingleChannelHeadNeverShowsChannelOne)
{
    Rig r;
    TUserCfg cfg = r.sim.Head().UserCfg();
    // A zero channel-1 frequency in the user configuration makes the head single-frequency. The
    // stored block asks for chan2 all the same.
    LE::put16(cfg.Bytes.data() + TSimHead::Channel1KHzAt, 0);
    r.sim.Head().SetUserCfg(cfg);
    r.reg.WriteBinary(HeadKey, QStringLiteral("Params"), [] {
        TSonarParamsRec p = TConBasicSonar::DefaultParams();
        p.SetHeadControlBit(chan2, true);
        return p;
    }().data(), SonarParamsRegSize);

    auto s = r.make(QStringLiteral("sonar"));
    s->SetActive(true);
    EXPECT_EQ(s->GetChannel(), 1) << "as stored";
    r.tickUntil([&] { return s->HasUserCfg; });
    ASSERT_TRUE(s->SingleFrequency);
    // Once the configuration arrives, chan2 is cleared and later requests for it are refused.
    EXPECT_EQ(s->GetChannel(), 0) << "the configuration clears chan2";
    s->SetChan2(true);
    EXPECT_EQ(s->GetChannel(), 0);
}

TEST(SonarHead, UserConfigurationSetsFrequenciesAndLockedAdLow)
{
    Rig r;
    TUserCfg cfg = r.sim.Head().UserCfg();
    // A non-zero value at this configuration byte fixes channel 0's AD low. After that, every
    // AdLow0 setting is ignored.
    cfg.Bytes[178] = 60;   // channel 0's AD low fixed
    r.sim.Head().SetUserCfg(cfg);
    TConSonar& s = r.bringUp();
    ASSERT_TRUE(s.IsSonar);
    ASSERT_FALSE(s.SingleFrequency);

    EXPECT_EQ(s.Params().TxDds(0), FreqToDdsWord(325000, 1));
    EXPECT_EQ(s.Params().TxDds(1), FreqToDdsWord(675000, 1));
    // Without a custom string, the frequency label is the channel's frequency in kHz, taken from
    // the configuration.
    EXPECT_EQ(s.Frequency()->GetText(), QStringLiteral("325KHz"));
    s.Frequency()->SetValue(true);
    EXPECT_EQ(s.Frequency()->GetText(), QStringLiteral("675KHz"));
    s.SetFrequencyStr(1, QStringLiteral("High"));
    EXPECT_EQ(s.Frequency()->GetText(), QStringLiteral("High"));
    s.Frequency()->SetValue(false);

    s.FreqDev()->SetValue(5);
    // The deviation is added in kHz, so 325 + 5 shows 330KHz. The deviation is limited so that the
    // frequency stays at 10 kHz or more, which makes -400 become -315.
    EXPECT_EQ(s.Frequency()->GetText(), QStringLiteral("330KHz"));
    s.FreqDev()->SetValue(-400);
    EXPECT_EQ(s.GetFreqDev(0), 10 - 325) << "never below 10 kHz";

    EXPECT_EQ(s.GetAdLow(0), 60);
    for (const int low : {0, 100, 250}) {
        s.AdLow0()->SetValue(low);
        EXPECT_EQ(s.GetAdLow(0), 60) << low;
    }
    s.AdLow1()->SetValue(100);
    EXPECT_EQ(s.GetAdLow(1), 100) << "channel 1 is not fixed";

    // A head that is no analogue board takes no deviation.
    auto loose = loaded(r);
    loose->FreqDev()->SetValue(5);
    EXPECT_EQ(loose->GetFreqDev(0), 0);
}

TEST(SonarHead, DigitalHeadTakesItsBandsAndMinimumInterval)
{
    // Subtype 6 uses the lower edge of each transmit band: 890000 and 300000. Subtype 1 uses the
    // centre of each pair: (890000 + 910000) / 2 = 900000 and (300000 + 340000) / 2 = 320000. The
    // mixers use the centres of the receive bands.
    for (const uint8_t subtype : {1, 6}) {
        Rig r;
        r.reg.WriteInteger(HeadKey, QStringLiteral("MinADInterval"), 50);
        r.sim.Head().SetVersionWord(15u << 8 | 3);
        TUserCfg cfg{};
        cfg.Bytes[TUserCfg::GenericSubtypeAt] = subtype;
        // Transmit bands of channels 0 and 1, receive bands, and a second channel at all.
        const std::pair<int, uint32_t> words[] = {{76, 890000},  {80, 910000},  {119, 300000}, {123, 340000},
                                                  {47, 880000},  {51, 920000},  {90, 1000000}, {94, 1200000},
                                                  {98, 1}};
        for (const auto& [at, v] : words)
            LE::put32(cfg.Bytes.data() + at, v);
        LE::put16(cfg.Bytes.data() + 65, 111);
        LE::put16(cfg.Bytes.data() + 108, 122);
        r.sim.Head().SetUserCfg(cfg);

        auto s = r.make(QStringLiteral("sonar"));
        s->SetActive(true);
        ASSERT_TRUE(r.tickUntil([&] { return s->HasUserCfg; }));
        ASSERT_TRUE(s->IsDigitalSonar);
        EXPECT_EQ(s->Params().HeadType(), 17);
        const uint32_t tx0 = subtype == 6 ? 890000 : 900000, tx1 = subtype == 6 ? 300000 : 320000;
        EXPECT_EQ(s->Params().TxDds(0), FreqToDdsWord(tx0, 1)) << int(subtype);
        EXPECT_EQ(s->Params().TxDds(1), FreqToDdsWord(tx1, 1)) << int(subtype);
        EXPECT_EQ(s->Params().MixDds(0), FreqToDdsWord(900000, 1)) << "the receive band's centre, no offset";
        EXPECT_EQ(s->Params().MixDds(1), FreqToDdsWord(1100000, 1));
        EXPECT_EQ(s->Params().ChanSlope(0), 111);
        EXPECT_EQ(s->Params().ChanSlope(1), 122);

        s->SetScreenBins(800);
        // The stored MinADInterval of 50 overrides the 13 that screen lock would choose. The bin
        // count then follows from that interval, giving 212.
        s->SetScreenLock(true);   // 800 bins over 5 m want an interval of 13
        EXPECT_EQ(s->Params().AdInterval(), 50);
        EXPECT_EQ(s->Params().Bins(), 212);
    }

    // Bands as far apart as 32 bits go, and the wrong way round, stay inside the synthesizer.
    Rig r;
    r.sim.Head().SetVersionWord(15u << 8 | 3);
    TUserCfg cfg{};
    cfg.Bytes[TUserCfg::GenericSubtypeAt] = 1;
    // A lower edge of 0xFFFFFFFF and an upper edge of 10, in the wrong order, must still give a
    // transmit frequency of 4 MHz, not an overflowed value.
    LE::put32(cfg.Bytes.data() + 76, 0xFFFFFFFF);
    LE::put32(cfg.Bytes.data() + 80, 10);
    r.sim.Head().SetUserCfg(cfg);
    auto s = r.make(QStringLiteral("sonar"));
    s->SetActive(true);
    ASSERT_TRUE(r.tickUntil([&] { return s->HasUserCfg; }));
    EXPECT_EQ(s->Params().TxDds(0), FreqToDdsWord(4000000, 1));
}

// --- commands ----------------------------------------------------------------------------------

TEST(SonarHead, GainGoesOutAsCommand30UnlessParametersWait)
{
    Rig r;
    TConSonar& s = r.bringUp();
    const size_t params = r.commands(HeadCommand::Params).size();

    // The percentage goes out as percent * 210 / 100, so 50 becomes the gain byte 105.
    s.Gain()->SetValue(50);
    EXPECT_TRUE(s.GainPending());
    r.tick();
    const auto gains = r.commands(HeadCommand::Gains);
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(gains[0].Length(), HeadCommand::GainsLength);
    EXPECT_EQ(gains[0].u8(HeadCommand::PayloadOffset + 4), 105) << "channel 0's gain byte";
    EXPECT_EQ(r.sim.Head().Params().ChanGain(0), 105);

    // Both waiting: the parameters carry the gains, no 30 of its own.
    s.Gain()->SetValue(60);
    s.ScanWidth()->SetValue(90);
    r.tick();
    EXPECT_EQ(r.commands(HeadCommand::Gains).size(), 1u);
    const auto all = r.commands(HeadCommand::Params);
    ASSERT_EQ(all.size(), params + 1);
    EXPECT_EQ(blockOf(all.back()).ChanGain(0), 126);
    EXPECT_FALSE(s.GainPending());
}

// The parameters queued first and a gain changed after them: 29 alone goes, and it carries the
// new gain, to the head and to the peers alike.
TEST(SonarHead, GainChangedAfterTheParametersWereQueuedGoesOutWithThem)
{
    Rig r;
    TConSonar& s = r.bringUp();
    auto peer = r.make(QStringLiteral("peer"));
    peer->SetActive(true);
    // The first controller activated on the head node is its master. A later one on the same node
    // becomes a peer.
    ASSERT_EQ(r.ex.GetMaster(HeadNode), &s);
    r.tick();
    const size_t gainsBefore = r.commands(HeadCommand::Gains).size();
    const size_t paramsBefore = r.commands(HeadCommand::Params).size();

    s.Slope1()->SetValue(77);
    s.Gain1()->SetValue(20);
    ASSERT_TRUE(s.ParamsPending());
    // The slope change queues params. The gain change after it makes no separate gains command but
    // is folded into the queued block: 20 * 210 / 100 = 42.
    s.SendPending();

    EXPECT_EQ(r.commands(HeadCommand::Gains).size(), gainsBefore) << "the parameters carry the gains";
    const auto sent = r.commands(HeadCommand::Params);
    ASSERT_EQ(sent.size(), paramsBefore + 1);
    const TSonarParamsRec b = blockOf(sent.back());
    EXPECT_EQ(b.ChanGain(1), 42);
    EXPECT_EQ(sent.back().u8(HeadCommand::PayloadOffset + 30), 42) << "the copy the head reads";
    EXPECT_EQ(b.ChanSlope(1), s.Params().ChanSlope(1));
    EXPECT_EQ(r.sim.Head().Params().ChanGain(1), 42);
    // The peer reads the sent block back into a percentage: 42 * 100 / 210 = 20.
    EXPECT_EQ(peer->GetGain(1), 20) << "the peer took the same block";
    EXPECT_FALSE(s.GainPending());
}

TEST(SonarHead, PendingCommandsGoInOrderAndPeersFollowWithoutSending)
{
    Rig r;
    TConSonar& s = r.bringUp();
    auto peer = r.make(QStringLiteral("peer"));
    std::vector<uint8_t> peerSaw;
    peer->OnWrite = [&](TConNode*, const TConMsgView& m) {
        if (m.MsgType() == mtHeadCommand)
            peerSaw.push_back(m.u8(HeadCommand::SubCommandOffset));
    };
    peer->SetActive(true);
    ASSERT_EQ(r.ex.GetMaster(HeadNode), &s);
    EXPECT_EQ(peer->Params().RangeWord(), s.Params().RangeWord()) << "a newcomer gets the master's block";
    QString shownWidth;
    // A display property bound to the peer's ScanWidth shows that the peer's controls update when
    // it takes the master's block.
    TIntDispProp width([&](const QString& t) { shownWidth = t; });
    width.IntParam = QStringLiteral("ScanWidth");
    width.SetControl(peer.get());
    peerSaw.clear();

    const size_t before = r.commandOrder().size();
    TAcoZoomRequest zoom{};
    zoom[0] = 0x11;
    s.ReverseScan();
    s.SendAcoZoomOff();
    s.SendZoomParams(zoom);
    s.ScanWidth()->SetValue(64);
    r.tick();
    const auto order = r.commandOrder();
    ASSERT_GE(order.size(), before + 4);
    // The pending params go out first, although ScanWidth was the last call. The other commands
    // keep their call order: reverse scan, zoom off, then zoom.
    EXPECT_EQ(std::vector<uint8_t>(order.end() - 4, order.end()), (std::vector<uint8_t>{29, 15, 28, 27}));
    EXPECT_EQ(peerSaw, (std::vector<uint8_t>{29, 15, 28, 27})) << "each went to the peer too";
    const TConMsg reverse = r.commands(HeadCommand::ReverseScan).back();
    EXPECT_EQ(reverse.Length(), 16);
    // The timestamp must equal the controller's GetNow, which the Rig's clock fixes.
    EXPECT_DOUBLE_EQ(reverse.Time(), s.GetNow()) << "short commands carry the time they went";
    EXPECT_EQ(r.commands(HeadCommand::AcoZoom).back().u8(HeadCommand::PayloadOffset), 0x11);

    EXPECT_EQ(peer->GetScanWidth(), 64) << "the peer took the master's block";
    EXPECT_EQ(shownWidth, QStringLiteral("64")) << "and its controls show it";
    EXPECT_FALSE(peer->ParamsPending());

    const size_t sentByNow = r.commandOrder().size();
    // A peer's own changes and commands go no further than the peer itself. Nothing more reaches
    // the head, and the head's channel-0 gain never becomes the peer's 77 * 210 / 100.
    peer->Gain()->SetValue(77);
    peer->ScanWidth()->SetValue(100);
    peer->ReverseScan();
    r.tick();
    EXPECT_EQ(r.commandOrder().size(), sentByNow) << "a peer sends nothing";
    EXPECT_NE(r.sim.Head().Params().ChanGain(0), 77 * 210 / 100);

    // A gains command from the master is applied as well; other sub-commands and short blocks
    // are ignored.
    s.Gain()->SetValue(20);
    r.tick();
    EXPECT_EQ(peer->GetGain(0), 20);
    // The peer's block must stay unchanged after a params command one byte short and after a
    // full-length one carrying sub-command 31.
    TConMsg odd = MakeParamsCommand(TConBasicSonar::DefaultParams(), HeadNode);
    odd.setLength(HeadCommand::ParamsLength - 1);
    const TSonarParamsRec held = peer->Params();
    r.ex.Send(&s, HeadNode, false, odd);
    odd.setLength(HeadCommand::ParamsLength);
    odd.setU8(HeadCommand::SubCommandOffset, 31);
    r.ex.Send(&s, HeadNode, false, odd);
    EXPECT_EQ(peer->Params(), held);
}

TEST(SonarHead, KnobsTurnTheirParametersOnTheMasterOnly)
{
    Rig r;
    // The sector scan mode with a width of 100 and a direction of 40 leaves room for each knob
    // step. Without it, clamping could hide the change.
    r.reg.WriteBinary(HeadKey, QStringLiteral("ScanMode"), "\x04", 1);
    TConSonar& s = r.bringUp();
    auto peer = r.make(QStringLiteral("peer"));
    peer->SetActive(true);
    s.ScanWidth()->SetValue(100);
    s.ScanDir()->SetValue(40);
    r.tick();

    struct Knob
    {
        uint8_t knob;
        int change;
        TIntProp* (TConSonar::*prop)() const;
    };
    // Each entry pairs a knob index with the property it turns and a step size. A peer's knob
    // leaves its value alone, while the master's adds exactly the step.
    const Knob knobs[] = {{0, 5, &TConSonar::Gain},     {1, 3, &TConSonar::DynRange},
                          {2, 1, &TConSonar::RangeIdx}, {3, 10, &TConSonar::ScanDir},
                          {4, -20, &TConSonar::ScanWidth}};
    for (const Knob& k : knobs) {
        const int was = (s.*k.prop)()->GetValue();
        const int peerWas = (peer.get()->*k.prop)()->GetValue();
        peer->KnobChange(k.knob, k.change);
        EXPECT_EQ((peer.get()->*k.prop)()->GetValue(), peerWas) << "knob " << int(k.knob);
        s.KnobChange(k.knob, k.change);
        EXPECT_EQ((s.*k.prop)()->GetValue(), was + k.change) << "knob " << int(k.knob);
    }
}

// --- bins ---------------------------------------------------------------------------------------

TEST(SonarHead, BinsAndIntervalFromRangeResolutionAndPicture)
{
    struct Case
    {
        int rangeDM;
        int bpm, maxBins, fixedInterval;
        int screen;   // 0: screen lock off
        int bins, interval, pulse;
        const char* what;
    };
    // Each case stores one range and sets bins per metre, MaxBins, a fixed interval and the
    // picture size. CalcBins must then give the listed bins, interval and pulse, and the Bins
    // property must show the same count as the block.
    const Case cases[] = {
        {100, 10, 800, 0, 0, 100, 212, 40, "10 m at 10 a metre"},
        {2000, 10, 800, 0, 0, 799, 530, 230, "200 m: MaxBins"},
        {2000, 10, 2000, 0, 0, 1503, 282, 230, "never more than 1500 asked"},
        {100, 10, 800, 0, 2, 2, 10593, 40, "a 2-pixel picture"},
        {3000, 10, 800, 107, 0, 800, 794, 330, "fixed interval: capped and spread over 300 m"},
        {1, 10, 800, 0, 1500, 212, 1, 40, "a tenth of a metre keeps an interval of one tick"},
    };
    for (const Case& c : cases) {
        Rig r;
        r.reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QString::number(c.rangeDM));
        auto s = loaded(r);
        s->BinsPerMetre = {uint16_t(c.bpm), 0, 0, 0};
        s->MaxBins = uint16_t(c.maxBins);
        s->AdInterval = {uint16_t(c.fixedInterval), 0, 0, 0};
        s->SetScreenBins(c.screen);
        s->SetScreenLock(c.screen > 0);
        s->CalcBins();
        EXPECT_EQ(s->Params().Bins(), c.bins) << c.what;
        EXPECT_EQ(s->Params().AdInterval(), c.interval) << c.what;
        EXPECT_EQ(s->Params().TxPulse(), c.pulse) << c.what;
        EXPECT_EQ(s->Bins()->GetValue(), c.bins);
    }

    // No bins per metre at this resolution: nothing stored.
    Rig r;
    auto s = loaded(r);
    const TSonarParamsRec held = s->Params();
    // With no bins per metre for the resolution, CalcBins returns without touching the block.
    s->BinsPerMetre = {};
    s->CalcBins();
    EXPECT_EQ(s->Params(), held);

    // The number of screen bins is clamped into 2..MaxScreenBins.
    s->SetScreenBins(1);
    EXPECT_EQ(s->ScreenBins(), 2);
    s->SetScreenBins(5000);
    EXPECT_EQ(s->ScreenBins(), TConSonar::MaxScreenBins);
}

TEST(SonarHead, LongRangeWithFixedIntervalStillGetsItsLines)
{
    Rig r;
    r.reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QStringLiteral("3000"));
    // A fixed interval of 107 at a range of 300 m still lets the head send lines. Their sample
    // count stays at the 800 MaxBins allows.
    r.reg.WriteString(HeadKey, QStringLiteral("AdInterval"), QStringLiteral("107,107,107,107"));
    TConSonar& s = r.bringUp();
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().view().u16(HeadData::D), 800);
    EXPECT_LE(s.Params().Bins(), 800);
}

TEST(SonarHead, SoundSpeedChangeRecomputesAndGlobalsMayGoFirst)
{
    // The globals object is made before the Rig, so the controller can see it when created. A new
    // speed of sound of 1500 recomputes the interval from 212 to 208.
    auto globals = std::make_unique<TConGlobals>();
    Rig r;
    auto s = loaded(r);
    s->SetRangeIdx(1);   // 10 m
    EXPECT_EQ(s->Params().AdInterval(), 212);
    globals->SetVOS(1500);
    EXPECT_EQ(s->Params().AdInterval(), 208);
    // Destroying the globals first must leave the controller usable until it is destroyed after
    // them.
    globals.reset();   // the controller outlives the global values it listened to
}

// --- data ---------------------------------------------------------------------------------------

TEST(SonarHead, RefusedLinesAreDroppedUnloggedAndUnraised)
{
    Rig r;
    r.bringUp();
    const auto line = [](std::function<void(SonarLine&)> edit) {
        SonarLine l;
        l.samples.assign(40, 30);
        edit(l);
        return l.build();
    };
    struct Case
    {
        TConMsg msg;
        const char* what;
    };
    // A 45-byte line is refused for its size alone.
    TConMsg tiny = line([](SonarLine&) {});
    tiny.setLength(45);
    const Case cases[] = {
        {tiny, "45 bytes"},
        {line([](SonarLine& l) { l.headType = 5; }), "a profile header"},
        {line([](SonarLine& l) { l.samples.assign(4097, 1); }), "over 4096 data bytes"},
        {line([](SonarLine& l) { l.records = TestSupport::subRecord(5, 91); l.records.resize(50); }),
         "a sub-record cut short by the end of the line"},
        {line([](SonarLine& l) { l.records = TestSupport::subRecord(20, 4); }), "a sub-record of no known type"},
    };
    // Each refused line must be neither raised through OnData nor logged. A valid line with a
    // complete type-5 sub-record afterwards is both.
    const size_t raised = r.lines.size();
    const int logged = r.logger.Count(mtHeadData);
    for (const Case& c : cases) {
        r.fromHead(c.msg);
        EXPECT_EQ(r.lines.size(), raised) << c.what;
        EXPECT_EQ(r.logger.Count(mtHeadData), logged) << c.what;
    }
    r.fromHead(line([](SonarLine& l) { l.records = TestSupport::subRecord(5, 91); }));
    EXPECT_EQ(r.lines.size(), raised + 1) << "a good line after them";
    EXPECT_EQ(r.logger.Count(mtHeadData), logged + 1);
}

TEST(SonarHead, AnalogueLinesTakeTheAdLowOffsetAndReportMotorErrors)
{
    Rig r;
    TUserCfg cfg = r.sim.Head().UserCfg();
    // The configuration's per-channel offsets, -5 for channel 0 and +300 for channel 1, are added
    // to each line's AD low. The result is clamped into 0..255.
    LE::put16(cfg.Bytes.data() + 132, uint16_t(int16_t(-5)));
    LE::put16(cfg.Bytes.data() + 156, 300);
    r.sim.Head().SetUserCfg(cfg);
    r.bringUp();

    struct Case
    {
        bool chan2;
        uint8_t adLow, status, expectLow;
        bool motorErr;
    };
    // Worked: 3 - 5 clamps to 0, 40 - 5 gives 35, and 10 + 300 clamps to 255. Status 0x02 or 0x20
    // raises OnMotorErr for node 2.
    const Case cases[] = {
        {false, 3, 0, 0, false},   // -5, not below 0
        {false, 40, 0, 35, false},
        {true, 10, 0, 255, false},   // +300, not above 255
        {false, 40, 0x02, 35, true},
        {false, 40, 0x20, 35, true},
    };
    for (const Case& c : cases) {
        r.events.clear();
        // Any command left queued by the previous case goes out first, so the count taken just
        // after it sees only what this line queues.
        r.tick();   // whatever waited goes out
        SonarLine l;
        l.samples.assign(20, 50);
        l.adLow = c.adLow;
        if (c.chan2)
            l.control |= HeadData::CtlSecondChannel;
        TConMsg m = l.build();
        m.setU8(HeadData::Flags, c.status);
        const size_t sent = r.commands(HeadCommand::Params).size();
        r.fromHead(m);
        EXPECT_EQ(r.lines.back().view().u8(HeadData::AdLow), c.expectLow);
        EXPECT_EQ(r.events.contains(QStringLiteral("MotorErr 2")), c.motorErr);
        // Queued again, and gone with the next data request.
        EXPECT_EQ(r.commands(HeadCommand::Params).size(), sent + (c.motorErr ? 1 : 0));
    }
}

TEST(SonarHead, ReplayTakesTheHeadersBlockAndKeepsTheOperatorsAd)
{
    Rig r;
    TConSonar& s = r.bringUp();
    s.AdSpan0()->SetValue(70);
    s.AdLow0()->SetValue(11);
    r.tick();
    // While the logger replays, the controller adopts each line's header into its block but keeps
    // the operator's AD span and low on the raised line.
    r.logger.replaying = true;
    const size_t toHead = r.sim.Head().Received().size();

    SonarLine l;
    l.control = 0;   // 4-bit samples
    l.samples.assign(30, 0xA3);
    l.range = 200;
    l.adSpan = 99;
    l.adLow = 77;
    TConMsg m = l.build();
    m.setU8(28, 90);   // gain
    m.setU8(HeadData::Step, 8);
    r.fromHead(m);

    const TConMsgView shown = r.lines.back();
    EXPECT_EQ(shown.u8(HeadData::AdSpan), 70) << "the operator's AD span, not the log's";
    EXPECT_EQ(shown.u8(HeadData::AdLow), 11);
    // Worked: 30 bytes of 4-bit samples hold 60 bins. Step 8 selects resolution 2.
    EXPECT_EQ(s.Params().Bins(), 60) << "two 4-bit samples a byte";
    EXPECT_EQ(s.Params().RangeWord(), 200);
    EXPECT_EQ(s.Params().ChanGain(0), 90);
    EXPECT_EQ(s.GetResolution(), 2) << "step 8";
    r.tick();
    EXPECT_EQ(r.sim.Head().Received().size() - toHead, 0u) << "nothing reaches the head during replay";
}

TEST(SonarHead, AuxTextReachesTheAuxProcessor)
{
    Rig r;
    TConSonar& s = r.bringUp();
    const TConMsg m = auxLine("ALT 12.5");
    QString raised;
    s.OnAux = [&](TConHead*, TNodes, const QString& t) { raised = t; };
    // The aux text from the head is parsed into the aux processor's record and also raised through
    // OnAux.
    r.fromHead(m);
    EXPECT_EQ(s.AuxProcessor().Rec.Text, QStringLiteral("ALT 12.5"));
    EXPECT_EQ(raised, QStringLiteral("ALT 12.5"));
}

// --- application settings, popups ----------------------------------------------------------------

TEST(SonarHead, ApplicationSettingsAndPopupHolders)
{
    Rig r;
    // Tag 1 makes every application value carry the controller's name as a prefix, so these keys
    // begin with "Son".
    auto s = loaded(r, QStringLiteral("Son"));
    s->Tag = 1;   // names carry the controller's name
    r.reg.WriteBool(AppKey, QStringLiteral("SonScreenLock"), false);
    r.reg.WritePoint(AppKey, QStringLiteral("SonSonarSetupFormPosn"), QPoint(100, 120));
    r.reg.WriteBool(AppKey, QStringLiteral("SonSonarConfigFormEnable"), false);
    r.reg.WriteBool(AppKey, QStringLiteral("SonSonarConfigFormVisible"), true);
    r.reg.WriteBool(AppKey, QStringLiteral("SonRemoteGhost"), true);
    s->LoadAppSettings(&r.reg, AppKey);
    EXPECT_FALSE(s->ScreenLock());
    EXPECT_TRUE(s->RemoteGhost);
    EXPECT_EQ(s->PopupSlot(TConSonar::spSetup).Posn, QPoint(100, 120));
    EXPECT_FALSE(s->PopupSlot(TConSonar::spConfig).Enable);
    EXPECT_TRUE(s->PopupSlot(TConSonar::spFrequency).Enable);

    // Popup classes are kept per slot for TConSonar as a whole. This guard sets them for this test
    // only and clears them again when the test ends.
    struct Registered
    {
        Registered()
        {
            TConSonar::SetPopupClass<TestPopup>(TConSonar::spSetup);
            TConSonar::SetPopupClass<TestPopup>(TConSonar::spConfig);
        }
        ~Registered()
        {
            TConSonar::ClearPopupClass(TConSonar::spSetup);
            TConSonar::ClearPopupClass(TConSonar::spConfig);
        }
    } registered;

    // Show(true) is refused while no popup parent exists.
    s->PopupSlot(TConSonar::spSetup).Show(true);
    EXPECT_FALSE(s->PopupSlot(TConSonar::spSetup).Visible()) << "no popup without a parent";
    // Restoring into the pane opens the config popup, stored as visible, even though its Enable
    // value is false. The setup popup stays closed.
    const PopupPane pane(*s, r.reg);
    EXPECT_TRUE(s->PopupSlot(TConSonar::spConfig).Visible());
    EXPECT_FALSE(s->PopupSlot(TConSonar::spSetup).Visible());
    s->PopupSlot(TConSonar::spSetup).Toggle();
    ASSERT_TRUE(s->PopupSlot(TConSonar::spSetup).Visible());
    auto* popup = static_cast<TestPopup*>(s->PopupSlot(TConSonar::spSetup).Form());
    EXPECT_EQ(popup->data, s.get());
    // The popup is built with the controller as its data object and opens at the stored setup
    // position.
    EXPECT_EQ(popup->pos(), QPoint(100, 120));
    s->PopupSlot(TConSonar::spFrequency).Show(true);
    EXPECT_FALSE(s->PopupSlot(TConSonar::spFrequency).Visible()) << "no class for it yet";

    s->SaveAppSettings(&r.reg, AppKey);
    EXPECT_TRUE(r.reg.ReadBool(AppKey, QStringLiteral("SonSonarSetupFormVisible"), false));
    EXPECT_TRUE(r.reg.ReadBool(AppKey, QStringLiteral("SonSonarConfigFormVisible"), false));
    EXPECT_FALSE(r.reg.ReadBool(AppKey, QStringLiteral("SonSonarConfigFormEnable"), true));
    EXPECT_FALSE(r.reg.ReadBool(AppKey, QStringLiteral("SonScreenLock"), true));

    s->PopupSlot(TConSonar::spSetup).Toggle();
    EXPECT_FALSE(s->PopupSlot(TConSonar::spSetup).Visible());
    s->PopupSlot(TConSonar::spConfig).Show(false);
    // The controller is destroyed with the config popup still open, before the pane that holds it.
    s.reset();   // an open popup goes with its controller
}

// --- the simulated head's scene ------------------------------------------------------------------

TEST(SonarHead, SimulatedHeadEchoesItsKnownTargets)
{
    Rig r;
    r.reg.WriteBinary(HeadKey, QStringLiteral("ScanMode"), "\x04", 1);
    // With scene 3 and the sector scan mode, the simulated head's lines carry the echoes of
    // TSeabedScene::Targets, with bearings in units of 6400 a turn.
    r.sim.Head().SetSeabedScene(3u);
    TConSonar& s = r.bringUp();
    s.RangeIdx()->SetValue(1);   // 10 m, 100 bins
    const TSeabedScene::Target target = TSeabedScene::Targets[0];

    // Searches the lines raised so far for the first one at range 100 whose bearing fits the given
    // test.
    const auto lineWhere = [&](const std::function<bool(int)>& bearingFits) -> const TConMsg* {
        for (const TConMsg& m : r.lines)
            if (m.view().u16(HeadData::Range) == 100 && bearingFits(m.view().u16(HeadData::Bearing)))
                return &m;
        return nullptr;
    };
    const auto near = [](int b, int to, int within) { return CyclicDistance(b, to, 6400) <= within; };
    const auto onTarget = [&](int b) { return near(b, target.bearing, target.halfWidth); };
    const auto clearOfAll = [&](int b) {
        for (const TSeabedScene::Target& t : TSeabedScene::Targets)
            if (near(b, t.bearing, 100))
                return false;
        return true;
    };
    // The head sends one line per tick, so up to 400 ticks are allowed for the sector to reach the
    // first target's bearing.
    ASSERT_TRUE(r.tickUntil([&] { return lineWhere(onTarget) != nullptr; }, 400));
    TConMsg crossing = *lineWhere(onTarget);
    TSonarProcessor proc;
    ASSERT_TRUE(proc.Process(crossing));
    proc.ParseRecords();
    ASSERT_TRUE(proc.Valid());
    const uint8_t* echoes = proc.Record(5);
    ASSERT_NE(echoes, nullptr) << "a ping across a target lists its echo";
    EXPECT_EQ(LE::get16(echoes + HeadData::Type5Valid), 1);
    EXPECT_NEAR(proc.BinSize(), target.range, 0.001) << "the echo time gives the target's range";
    // Worked: at 10 m over 100 bins, a target at range r lies in bin int(r / 10 * 100).
    const int bin = int(target.range / 10.0 * 100);
    EXPECT_GE(crossing.u8(HeadData::Samples + bin), 200) << "and its samples show it";

    ASSERT_NE(lineWhere(clearOfAll), nullptr);
    TConMsg clear = *lineWhere(clearOfAll);
    ASSERT_TRUE(proc.Process(clear));
    proc.ParseRecords();
    EXPECT_EQ(proc.Record(5), nullptr) << "no list where no target is";

    // 4-bit samples when the block asks for them.
    s.HeadControls()->SetBit(adc8on, false);
    const size_t before = r.lines.size();
    ASSERT_TRUE(r.tickUntil([&] { return r.lines.size() > before + 1; }));
    TConMsg nibbles = r.lines.back();
    ASSERT_TRUE(proc.Process(nibbles));
    EXPECT_FALSE(proc.EightBit());
    EXPECT_EQ(proc.SampleBytes(), 50);
    EXPECT_EQ(proc.Samples(), 100);

    // Every line carries the scene's ping for its bearing and the block of its time, also where
    // the head passes a bearing again after the block changed.
    const TSeabedScene scene(3u);
    const auto samplesOf = [](const TConMsg& m) {
        const uint8_t* at = m.data() + HeadData::Samples;
        return std::vector<uint8_t>(at, at + m.view().u16(HeadData::D));
    };
    const TConMsg& first8 = crossing;
    const uint8_t gain = r.sim.Head().Params().ChanGain(0);
    EXPECT_EQ(samplesOf(first8), scene.Ping(first8.view().u16(HeadData::Bearing), 100, 10.0, gain, true));
    const uint16_t again = nibbles.view().u16(HeadData::Bearing);
    s.HeadControls()->SetBit(adc8on, true);
    // After the range changes, the loop waits up to 2000 ticks for the head to pass the 4-bit
    // line's bearing again at the new range. That line must carry 8-bit samples from the scene at
    // the new range and sample count.
    s.RangeIdx()->SetValue(2);
    const auto sameBearingAt = [&](uint16_t range) -> const TConMsg* {
        for (size_t i = before; i < r.lines.size(); ++i)
            if (r.lines[i].view().u16(HeadData::Range) == range && r.lines[i].view().u16(HeadData::Bearing) == again)
                return &r.lines[i];
        return nullptr;
    };
    ASSERT_TRUE(r.tickUntil([&] { return sameBearingAt(uint16_t(r.lines.back().view().u16(HeadData::Range))) != nullptr
                                      && r.lines.back().view().u16(HeadData::Range) != 100; }, 2000));
    TConMsg passed = *sameBearingAt(r.lines.back().view().u16(HeadData::Range));
    ASSERT_TRUE(proc.Process(passed));
    EXPECT_TRUE(proc.EightBit());
    EXPECT_EQ(samplesOf(passed), scene.Ping(again, proc.Samples(), proc.Range(), gain, true));
}
