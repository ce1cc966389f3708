/*
 * Checks the sidescan controller with the shared sonar head fixture. The simulated head reports
 * the sidescan head type, up() creates and activates a controller and waits for its first line,
 * and every line passed to OnData is kept for the checks. The tests cover how CheckParamsValid
 * replaces or trims a parameter block, how the scan direction sets the control bits, which knob
 * moves which property and only on the master, the relative-position record added to each line,
 * the values kept in the head key and the controller's popups.
 */
#include "sonar_head_fixture.h"

#include "core/byte_order.h"
#include "sonar/con_sidescan.h"
#include "support/head_line.h"
#include "widgets/popup.h"

#include <gtest/gtest.h>

using namespace SonarHeadFixture;

namespace {

// Rig whose head is set up as a sidescan, with a shortcut that brings one controller up.
struct SidescanRig : Rig
{
    // Points into sonar, which owns the controller after up().
    TConSidescan* ss = nullptr;

    // Set before any controller exists, so the head reports as a sidescan from its first reply.
    SidescanRig() { sim.Head().SetHeadType(TConSidescan::SidescanHeadType); }

    TConSidescan& up()
    {
        auto s = make<TConSidescan>(QStringLiteral("sidescan"));
        ss = s.get();
        // Each line is copied, since the view it arrives in lives only for the call.
        ss->OnData = [this](TConHead*, TNodes, const TConMsgView& m) { lines.push_back(TConMsg::copyOf(m)); };
        sonar = std::move(s);
        ss->SetActive(true);
        // The result is not checked here; tests then check lines or the controller.
        tickUntil([this] { return !lines.empty(); });
        return *ss;
    }
};

// The control word the controller sends, as a bit set.
TCtrlSet controls(const TConSidescan& s)
{
    return s.ControlWord();
}

// The relative-position record at the end of a line, or nothing.
const uint8_t* relRecord(const TConMsg& m)
{
    // The record takes the last RelPositionSize bytes; it counts only when it starts past the
    // sample offset and its first byte is RelPositionType.
    const int at = m.Length() - TConSidescan::RelPositionSize;
    return at > HeadData::Samples && m.u8(size_t(at)) == TConSidescan::RelPositionType ? m.data() + at : nullptr;
}

} // namespace

TEST(SidescanHead, RepairInstallsAndForcesTheSidescanBlock)
{
    Rig r;
    auto s = r.make<TConSidescan>(QStringLiteral("loose"));

    // The general sonar's default block, changed to another head type with other controls.
    TSonarParamsRec sonarBlock = TConBasicSonar::DefaultParams();
    sonarBlock.SetHeadType(1);
    sonarBlock.SetHeadControls(TCtrlSet{adc8on, cont, invert}.word());
    s->SetParams(sonarBlock);
    // A foreign head type makes the whole block the sidescan's: type 3, default controls, lockout
    // 2000, limits 1600 to 4800 and step 16.
    s->CheckParamsValid();
    EXPECT_EQ(s->Params().HeadType(), 3);
    EXPECT_EQ(s->Params().HeadControls(), TConSidescan::DefaultControls) << "another head's block is replaced";
    EXPECT_EQ(s->Params().Lockout(), 2000);
    EXPECT_EQ(s->Params().LeftLimit(), 1600);
    EXPECT_EQ(s->Params().RightLimit(), 4800);
    EXPECT_EQ(s->Params().Step(), 16);
    EXPECT_FALSE(s->Interleaved());

    TSonarParamsRec own = s->Params();
    // The controller's own block with many bits set and its limits widened to 0 and 6399.
    own.SetHeadControls(TCtrlSet{cont, scanright, invert, hasmot, applyoffset, stareLLim, ReplyThr, IgnoreSensor,
                                 toggleadcmux, chan2, txoff, motoff}
                            .word());
    own.SetLeftLimit(0);
    own.SetRightLimit(6399);
    s->SetParams(own);
    s->CheckParamsValid();
    // cont, scanright, invert, hasmot, applyoffset, stareLLim, ReplyThr and IgnoreSensor are
    // dropped and raw and ReplyASL added; toggleadcmux, chan2, txoff and motoff stay.
    EXPECT_EQ(s->Params().HeadControls(), TCtrlSet({raw, ReplyASL, toggleadcmux, chan2, txoff, motoff}).word())
        << "a sidescan block keeps its own bits but the forced ones";
    EXPECT_EQ(s->GetScanDir(), 0) << "both sides, as its bits say";

    TSonarParamsRec right = s->Params();
    right.SetHeadControls(TCtrlSet{adc8on, raw, ReplyASL, chan2}.word());
    // SetParams without CheckParamsValid: the block's bits are taken as they are.
    s->SetParams(right);
    EXPECT_EQ(s->Params().HeadControls(), right.HeadControls()) << "a master's block keeps its side";
    EXPECT_EQ(s->GetScanDir(), 270);
    // The repair above set the limits back to 1600 and 4800, and right was copied after it.
    EXPECT_EQ(s->Params().LeftLimit(), 1600);
    EXPECT_EQ(s->Params().RightLimit(), 4800);
    EXPECT_TRUE(s->Interleaved());
}

TEST(SidescanHead, DirectionPicksTheSideAndLeavesTheSector)
{
    SidescanRig r;
    TConSidescan& s = r.up();
    ASSERT_TRUE(s.CanSend());
    struct Case
    {
        bool interleaved;
        int dir;
        int stored;
        bool toggle, pingpong, chan2;
    };
    const Case cases[] = {
        {true, 0, 0, true, false, false},     {false, 0, 0, false, true, false},
        {false, 180, 180, false, false, false}, {false, 181, 181, false, false, true},
        {false, 1, 1, false, false, false},   {false, 359, 359, false, false, true},
        {false, 360, 0, false, true, false},  {false, -1, 359, false, false, true},
    };
    for (const Case& c : cases) {
        s.SetInterleaved(c.interleaved);
        s.ScanDir()->SetValue(c.dir);
        // One tick sends the new control word to the head.
        r.tick();
        const TCtrlSet w = controls(s);
        EXPECT_EQ(s.GetScanDir(), c.stored) << c.dir;
        EXPECT_EQ(w.test(toggleadcmux), c.toggle) << c.dir;
        EXPECT_EQ(w.test(pingpong), c.pingpong) << c.dir;
        // At 0 and 360 pingpong is set, and chan2 is not checked there.
        if (c.dir != 0 && c.dir != 360) {
            EXPECT_EQ(w.test(chan2), c.chan2) << c.dir;
        }
        EXPECT_EQ(s.Params().LeftLimit(), 1600) << c.dir;
        EXPECT_EQ(s.Params().RightLimit(), 4800) << c.dir;
        EXPECT_EQ(r.sim.Head().Params().HeadControls(), w.word()) << "the head takes it: " << c.dir;
    }
}

TEST(SidescanHead, KnobsTurnTheTwoSidesAndOnlyOnTheMaster)
{
    SidescanRig r;
    TConSidescan& s = r.up();
    // A second controller on the same node; it is not the master, so its knobs must change
    // nothing.
    auto peer = r.make<TConSidescan>(QStringLiteral("peer"));
    peer->SetActive(true);
    // Starting values are set and sent before the knob table runs.
    s.Gain1()->SetValue(50);
    s.DynRange1()->SetValue(40);
    s.Gain0()->SetValue(50);
    r.tick();

    struct Knob
    {
        uint8_t knob;
        int change, moved;
        TIntProp* (TConSonar::*prop)() const;
    };
    // The moves fit the change divided by 4 toward zero for knobs 3 and 4 (3 → 0, −5 → −1, 8 → 2,
    // −7 → −1) and one for one for knobs 0 to 2.
    const Knob knobs[] = {
        {3, 3, 0, &TConSonar::Gain1},       {3, -5, -1, &TConSonar::Gain1},   {3, 8, 2, &TConSonar::Gain1},
        {4, 4, 1, &TConSonar::DynRange1},   {4, -7, -1, &TConSonar::DynRange1}, {0, 5, 5, &TConSonar::Gain0},
        {1, -2, -2, &TConSonar::DynRange0}, {2, 1, 1, &TConSonar::RangeIdx},
    };
    for (const Knob& k : knobs) {
        // Each knob is measured against the value just before it, so earlier moves don't add up.
        const int was = (s.*k.prop)()->GetValue();
        const int peerWas = (peer.get()->*k.prop)()->GetValue();
        peer->KnobChange(k.knob, k.change);
        EXPECT_EQ((peer.get()->*k.prop)()->GetValue(), peerWas) << "knob " << int(k.knob);
        s.KnobChange(k.knob, k.change);
        EXPECT_EQ((s.*k.prop)()->GetValue(), was + k.moved) << "knob " << int(k.knob) << " by " << k.change;
    }
    const int dir = s.GetScanDir();
    s.KnobChange(3, 40);
    EXPECT_EQ(s.GetScanDir(), dir) << "knob 3 is the second side's gain, not the direction";
}

TEST(SidescanHead, RelativePositionRecordIsAppendedOnceAndLogged)
{
    struct Path
    {
        const char* what;
        int partPayload;
        bool fastScan;
    };
    // The same checks over a line sent in one message, a line joined from parts of at most 64
    // payload bytes, and fast-scan lines.
    const Path paths[] = {{"one part", 0, false}, {"joined from parts", 64, false}, {"fast scan", 0, true}};
    for (const Path& p : paths) {
        SidescanRig r;
        r.sim.Head().SetMaxPartPayload(p.partPayload);
        r.sim.Head().SetFastScan(p.fastScan);
        TConSidescan& s = r.up();
        s.AppendRelPosition = true;
        s.LaybackOffset = 12.5f;
        // Cleared after up(), so lines[i] and logged[i] are the same line.
        r.lines.clear();
        r.logger.logged.clear();
        r.tickUntil([&] { return r.lines.size() >= 3; });
        ASSERT_GE(r.lines.size(), 3u) << p.what;
        ASSERT_EQ(r.logger.Count(mtHeadData), int(r.lines.size())) << p.what << ": each line logged once";
        for (size_t i = 0; i < r.lines.size(); ++i) {
            const TConMsg& m = r.lines[i];
            const uint8_t* rec = relRecord(m);
            ASSERT_NE(rec, nullptr) << p.what;
            // Layback is stored negated: 12.5 set gives −12.5.
            EXPECT_FLOAT_EQ(LE::getF32(rec + TConSidescan::RelPositionLayback), -12.5f) << p.what;
            // Bytes 1 to 4 and 24 of the record are zero.
            EXPECT_EQ(rec[1] | rec[2] | rec[3] | rec[4] | rec[24], 0) << p.what;
            EXPECT_TRUE(m.u8(HeadData::Flags) & HeadData::RecordsFollow) << p.what;
            // The length field at HeadData::N counts from itself to the end, so it grows with the
            // record.
            EXPECT_EQ(m.u16(HeadData::N), m.Length() - HeadData::N) << p.what;
            const TConMsg& logged = r.logger.logged[i];
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(logged.data()), logged.Length()),
                      QByteArray(reinterpret_cast<const char*>(m.data()), m.Length()))
                << p.what << ": the log holds the extended line";
        }
        // The last line is parsed again and its records include the added one.
        TSonarProcessor parser;
        TConMsg copy = r.lines.back();
        ASSERT_TRUE(parser.Process(copy)) << p.what;
        parser.ParseRecords();
        EXPECT_TRUE(parser.Valid()) << p.what << ": the extended line still parses";
        EXPECT_GE(parser.RecordOffset(TConSidescan::RelPositionType), 0) << p.what;
    }
}

TEST(SidescanHead, LinesAlreadyCarryingTheRecordOrNotParsingGoOnUnchanged)
{
    SidescanRig r;
    TConSidescan& s = r.up();
    s.AppendRelPosition = true;
    TestSupport::SonarLine l;
    l.headType = 3;
    l.samples.assign(40, 20);
    // A line built with the record already at its end.
    l.records = TestSupport::subRecord(TConSidescan::RelPositionType, TConSidescan::RelPositionSize);
    const TConMsg carrying = l.build();
    r.lines.clear();
    // Fed in as if it came from the head.
    r.fromHead(carrying);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].Length(), carrying.Length()) << "a line with the record is not extended again";

    s.AppendRelPosition = false;
    l.records.clear();
    // Without the record and with appending off, the line passes through with no record added.
    r.fromHead(l.build());
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(relRecord(r.lines[1]), nullptr) << "appending off";
}

TEST(SidescanHead, LaybackAndAltitudeOffsetInTheHeadKey)
{
    SidescanRig r;
    TConSidescan& s = r.up();
    s.LaybackOffset = 7.25f;
    // The altitude offset is written to the head key at once, while LaybackOffset waits for
    // SaveToRegistry.
    s.SetParamAltOffset(-350);
    EXPECT_EQ(r.reg.ReadInteger(HeadKey, QStringLiteral("SidescanAltOffset"), 0), -350) << "stored at once";
    s.SaveToRegistry();
    // A fresh controller reads back what the first one stored.
    auto again = r.make<TConSidescan>(QStringLiteral("again"));
    ASSERT_TRUE(again->LoadFromRegistry());
    EXPECT_FLOAT_EQ(again->LaybackOffset, 7.25f);
    EXPECT_EQ(again->ParamAltOffset(), -350);
    EXPECT_EQ(again->Params().HeadType(), 3);
}

namespace {
// Minimal popup class for the sidescan's popup slots.
class SidePopup : public TfrmPopup
{
public:
    SidePopup(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data) {}
};
} // namespace

TEST(SidescanHead, PopupsOpenSaveAndRestoreUnderTheirOwnNames)
{
    Rig r;
    auto s = r.make<TConSidescan>(QStringLiteral("Side"));
    // Detached from the exchange, so only settings and popups are exercised.
    s->SetConnection(nullptr);
    s->Tag = 1;   // the sonar's own names carry the controller's name; these do not
    r.reg.WritePoint(AppKey, QStringLiteral("OffsetFormPosn"), QPoint(30, 40));
    r.reg.WriteBool(AppKey, QStringLiteral("OffsetFormVisible"), true);
    r.reg.WriteBool(AppKey, QStringLiteral("PositionFormEnable"), false);
    // Reads the stored position, visibility and enable flags of the three popups.
    s->LoadAppSettings(&r.reg, AppKey);
    EXPECT_EQ(s->PopupSlot(TConSidescan::ssOffset).Posn, QPoint(30, 40));
    EXPECT_FALSE(s->PopupSlot(TConSidescan::ssPosition).Enable);

    for (auto w : {TConSidescan::ssSetup, TConSidescan::ssPosition, TConSidescan::ssOffset})
        TConSidescan::SetSidescanPopupClass<SidePopup>(w);
    s->PopupSlot(TConSidescan::ssSetup).Show(true);
    EXPECT_FALSE(s->PopupSlot(TConSidescan::ssSetup).Visible()) << "Setup needs the popup parent";
    s->PopupSlot(TConSidescan::ssPosition).Show(true);
    EXPECT_TRUE(s->PopupSlot(TConSidescan::ssPosition).Visible()) << "Position opens without one";

    // Once the pane exists, the offset popup stored as visible is open at its stored place.
    const PopupPane pane(*s, r.reg);
    ASSERT_TRUE(s->PopupSlot(TConSidescan::ssOffset).Visible());
    EXPECT_EQ(s->PopupSlot(TConSidescan::ssOffset).Form()->pos(), QPoint(30, 40));
    int refreshed = 0;
    QObject::connect(s.get(), &TConSidescan::SetupChanged, [&] { ++refreshed; });
    // SetupChanged is emitted only while the Setup popup is open.
    s->RefreshSetupForm();
    EXPECT_EQ(refreshed, 0) << "no Setup popup open";
    s->PopupSlot(TConSidescan::ssSetup).Toggle();
    s->RefreshSetupForm();
    EXPECT_EQ(refreshed, 1);

    s->PopupSlot(TConSidescan::ssOffset).Show(false);
    // Saves what is open now: Setup and Position visible, Offset hidden, and Position's enable
    // flag as loaded.
    s->SaveAppSettings(&r.reg, AppKey);
    EXPECT_TRUE(r.reg.ReadBool(AppKey, QStringLiteral("SidescanSetupFormVisible"), false));
    EXPECT_TRUE(r.reg.ReadBool(AppKey, QStringLiteral("PositionFormVisible"), false));
    EXPECT_FALSE(r.reg.ReadBool(AppKey, QStringLiteral("OffsetFormVisible"), true));
    EXPECT_FALSE(r.reg.ReadBool(AppKey, QStringLiteral("PositionFormEnable"), true));
    for (auto w : {TConSidescan::ssSetup, TConSidescan::ssPosition, TConSidescan::ssOffset})
        TConSidescan::ClearSidescanPopupClass(w);
    s.reset();   // open popups go with the controller
}
