// The positioning pane's status line, ping LED, beeps, read-outs and fix markers.

#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/nav_snail.h"
#include "positioning/quor_nav/nav_status.h"
#include "quor_nav_rig.h"
#include "sonar/marker_manager.h"
#include "support/link_hook_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

using namespace QuorNavRig;
using namespace QuorNavStatus;
using QuorNavPane::TText;

namespace {

// Builds a marker manager with no views attached. The snail tests create and read markers through
// it directly.
TMarkerManager bareMarkers()
{
    return TMarkerManager({}, nullptr, nullptr, 128, false);
}

} // namespace

TEST(PositioningStatus, TableGivesEachStateItsLinesAndLed)
{
    struct Case
    {
        const char* Name;
        TStatusIn In;
        const char* NavHub;
        const char* HS4;
        TLedColour False, Blink;
        TStatusOut::TTimer Timer;
        bool LedOn;
    };
    // Every case starts from a node that is alive, a connected USBL and last ping 1, and changes
    // only the fields it names. For example, "nothing to ping" sets ping 0, which names the ping
    // R0 and gives "Ping R0  Lost" with two spaces.
    const auto in = [](auto F) {
        TStatusIn i;
        i.NodeAlive = true;
        i.UsblConnected = true;
        i.LastPingID = 1;
        F(i);
        return i;
    };
    const std::vector<Case> cases = {
        {"replay", in([](TStatusIn& i) { i.Replaying = true; }), "USBL Ok", "", lcNone, lcNone, TStatusOut::tmLeave, true},
        {"dead", in([](TStatusIn& i) { i.NodeAlive = false; }), "No NavHub", "No USBL", lcRed, lcYellow,
         TStatusOut::tmStart, false},
        {"hub only", in([](TStatusIn& i) { i.UsblConnected = false; }), "NavHub Ok", "", lcNone, lcBlue,
         TStatusOut::tmLeave, false},
        {"responder not ready", in([](TStatusIn& i) { i.ResponderPresent = true; }), "SonarResp ComErr",
         "Ping T1  Lost", lcRed, lcBlue, TStatusOut::tmStart, false},
        {"responder and xpdr", in([](TStatusIn& i) {
             i.ResponderPresent = i.ResponderReady = i.TransponderMode = i.FixValid = true;
         }),
         "USBL Resp/Xpdr Ok", "Ping T1 Ok", lcGreen, lcBlue, TStatusOut::tmStop, false},
        {"responder", in([](TStatusIn& i) { i.ResponderPresent = i.ResponderReady = i.FixValid = true; }),
         "USBL Resp Ok", "Ping T1 Ok", lcGreen, lcBlue, TStatusOut::tmStop, false},
        {"xpdr, awaiting", in([](TStatusIn& i) { i.TransponderMode = i.FixValid = i.AwaitingReply = true; }),
         "USBL Xpdr Ok", "Ping T1 Ok", lcGreen, lcBlue, TStatusOut::tmStop, true},
        {"nothing to ping", in([](TStatusIn& i) { i.LastPingID = 0; }), "USBL No Resp/Xpdr", "Ping R0  Lost", lcRed,
         lcBlue, TStatusOut::tmStart, false},
        {"reply lost", in([](TStatusIn& i) { i.TransponderMode = i.LostTimerRunning = i.ReplyLost = true; }),
         "No USBL Reply", "", lcRed, lcBlue, TStatusOut::tmStart, false},
        {"lost, timer over", in([](TStatusIn& i) { i.TransponderMode = i.ReplyLost = true; }), "USBL Xpdr Ok",
         "Ping T1  Lost", lcRed, lcBlue, TStatusOut::tmStart, false},
    };
    // In this table the timer is started on every error row, stopped on a good fix and left alone
    // when replaying or when only the hub is up. The LED is lit only in the replay and
    // awaiting-reply rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TStatusOut o = UpdateNavStatus(c.In);
        EXPECT_EQ(o.NavHub, QLatin1String(c.NavHub));
        EXPECT_EQ(o.HS4, QLatin1String(c.HS4));
        EXPECT_EQ(o.FalseColour, c.False);
        EXPECT_EQ(o.BlinkColour, c.Blink);
        EXPECT_EQ(o.BlinkTimer, c.Timer);
        EXPECT_EQ(o.LedOn, c.LedOn);
    }
}

TEST(PositioningStatus, ReadOutTexts)
{
    // Bearings are rounded to whole degrees and padded to three digits. 359.6 becomes "360°" and
    // is not wrapped to "000°".
    const std::vector<std::pair<double, const char*>> bearings = {
        {5.4, "005°"}, {359.6, "360°"}, {0.2, "000°"}, {90, "090°"}, {123.5, "124°"}};
    for (const auto& [deg, text] : bearings)
        EXPECT_EQ(BearingText(deg), QString::fromUtf8(text)) << deg;
    // The signal bar is 0 for peaks up to 1, 6 at a peak of 2, and capped at 20 from 10 upward.
    const std::vector<std::pair<double, int>> bars = {{0.5, 0}, {0, 0}, {-1, 0}, {1, 0}, {2, 6}, {10, 20}, {100, 20}};
    for (const auto& [peak, bar] : bars)
        EXPECT_EQ(SignalBar(peak), bar) << peak;
    EXPECT_EQ(PingName(0), QStringLiteral("R0"));
    EXPECT_EQ(PingName(12), QStringLiteral("T12"));
    EXPECT_EQ(RangeLabel(0), QStringLiteral("Rng R0"));
    EXPECT_EQ(RangeLabel(3), QStringLiteral("Rng T3"));
    EXPECT_EQ(SnrText(12.34), QStringLiteral("SNR 12.3dB"));
    EXPECT_EQ(DistText(7.07, 0.5), QStringLiteral("Dist: 7.1m RMS 0.5m"));
    EXPECT_EQ(RateCaption(500), QStringLiteral("0.5 Sec"));
    // A rate of 1000 ms gives an empty caption, while 500 ms gives "0.5 Sec".
    EXPECT_EQ(RateCaption(1000), QString());
    const double snr[] = {0, 14.5, -3, 9.25};
    // Zero and negative values are skipped, so the smallest of 14.5 and 9.25 is returned.
    EXPECT_EQ(SmallestPositive(snr, 4), 9.25);
}

TEST(PositioningStatus, FixGeometryBearingsClockwiseFromNorth)
{
    // Bearings come back in radians, measured clockwise from north. A fix 5 east gives 90°, and
    // the zero vector gives a bearing and slant of 0.
    const TFixGeometry east = FixGeometry(5, 0, 0, 0);
    EXPECT_NEAR(east.TrueBearing * 180 / M_PI, 90, 1e-9);
    EXPECT_EQ(FixGeometry(0, 0, 0, 0).TrueBearing, 0);
    EXPECT_EQ(FixGeometry(0, 0, 0, 0).Slant, 0);
    // A fix at -3 east, 4 north and -12 down gives horizontal 5 and slant 13, from the 3-4-5 and
    // 5-12-13 triangles. Its true bearing atan2(-3,4) is -36.87°, which wraps to 323.13°.
    // Subtracting the heading of 10 gives a relative bearing of 313.13°.
    const TFixGeometry west = FixGeometry(-3, 4, -12, 10);
    EXPECT_NEAR(west.Horizontal, 5, 1e-12);
    EXPECT_NEAR(west.Slant, 13, 1e-12);
    EXPECT_NEAR(west.TrueBearing * 180 / M_PI, 360 - 36.8699, 1e-3);
    EXPECT_NEAR(west.RelBearing * 180 / M_PI, 360 - 36.8699 - 10, 1e-3);
    // Ahead of a ship heading 350: 10 degrees to starboard.
    EXPECT_NEAR(FixGeometry(0, 1, 0, 350).RelBearing * 180 / M_PI, 10, 1e-9);
}

TEST(PositioningStatus, SnailMarkersShrinkAndFadeWithAge)
{
    TMarkerManager m = bareMarkers();
    TNavSnail s;
    // Ten entries, each with one ship marker and four slot markers. The newest entry's slots get
    // shapes 2 to 5, colour 128 and size 8 pixels, and its ship marker gets size 4 and colour 0.
    s.Setup(10, m);
    ASSERT_EQ(s.Length(), 10);
    EXPECT_TRUE(m.CopyMode);
    EXPECT_EQ(m.EraseColour, 5);
    const TNavMarkEntry& newest = s.Entries()[0];
    EXPECT_EQ(m.GetMarkerSize(newest.ShipMarker)[0], 4);
    EXPECT_EQ(m.GetMarker(newest.ShipMarker).Colour, 0);
    for (int j = 0; j < 4; ++j) {
        const TMarkerRec r = m.GetMarker(newest.Slots[size_t(j)].Marker);
        EXPECT_EQ(r.Shape, j + 2);
        EXPECT_EQ(r.Colour, 128);
        EXPECT_EQ(r.Size[0], 8);
        EXPECT_TRUE(r.PixelSize);
        EXPECT_TRUE(r.CentreCross);
    }
    // Entry 5 of 10: half the sizes, colour 126 - 60.
    const TNavMarkEntry& mid = s.Entries()[5];
    // At entry 5 of 10 the sizes are halved: the ship marker goes from 4 to 2 and the slot markers
    // from 8 to 2.5, which rounds to 3.
    EXPECT_EQ(m.GetMarkerSize(mid.ShipMarker)[0], 2);
    EXPECT_EQ(m.GetMarker(mid.Slots[1].Marker).Colour, 66);
    EXPECT_EQ(m.GetMarker(mid.Slots[1].Marker).Shape, 2);
    EXPECT_EQ(m.GetMarkerSize(mid.Slots[1].Marker)[0], 3);   // Round(2.5)
    // With SlotSpec's second and third arguments, an entry near the newest keeps a colour near 128
    // (121 at 9 of 200). Old entries fall to 7 and 6.
    EXPECT_EQ(TNavSnail::SlotSpec(1, 9, 200).Colour, 121);
    EXPECT_EQ(TNavSnail::SlotSpec(1, 199, 200).Colour, 7);
    EXPECT_EQ(TNavSnail::SlotSpec(1, 239, 240).Colour, 6);

    // Length 1: the one entry is the newest. Length 0: nothing, the old markers gone.
    s.Setup(1, m);
    ASSERT_EQ(s.Length(), 1);
    EXPECT_EQ(m.GetMarker(s.Entries()[0].Slots[0].Marker).Colour, 128);
    EXPECT_EQ(m.GetMarkerSize(s.Entries()[0].Slots[0].Marker)[0], 8);
    // One entry holds five markers, one ship and four slots, so the first free index is 5.
    // Setup(0) frees them all.
    EXPECT_EQ(m.FirstFree(), 5);
    s.Setup(0, m);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(m.FirstFree(), 0);
    TNavMarkEntry e;
    e.Valid = true;
    e.Slots[1].Valid = true;
    // On an empty snail, Shift and Draw create no markers, so the first free index stays 0.
    s.Shift(e, 1);
    s.Draw(m, false, 1, true, {});
    EXPECT_EQ(m.FirstFree(), 0);
}

TEST(PositioningStatus, SnailShiftFillsOneSlotPerPingAndAgesEntries)
{
    TMarkerManager m = bareMarkers();
    TNavSnail s;
    s.Setup(3, m);
    // The marker handle of the newest entry's slot 3 is kept, to check after the shifts that
    // handles move with their entries and are not rebuilt.
    const int newestSlot3 = s.Entries()[0].Slots[3].Marker;
    for (int id = 0; id < 4; ++id) {
        TNavMarkEntry e;
        e.Valid = true;
        e.ShipX = id;
        e.Slots[size_t(id)] = {-1, 100.0 + id, 200.0 + id, 0, true};
        // Each shift fills only the slot of its ping and ages the entries by one. The newest entry
        // carries the earlier slots forward, so after pings 0 to 3 all four of its slots are
        // valid. The entry two back was made before ping 3 and has no slot 3.
        s.Shift(e, id);
    }
    const TNavMarkEntry& n = s.Entries()[0];
    EXPECT_EQ(n.ShipX, 3);
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(n.Slots[size_t(j)].Valid) << j;
        EXPECT_EQ(n.Slots[size_t(j)].X, 100.0 + j);
    }
    EXPECT_EQ(n.Slots[3].Marker, newestSlot3);   // markers stay with their entries
    EXPECT_EQ(s.Entries()[1].ShipX, 2);
    EXPECT_FALSE(s.Entries()[2].Slots[3].Valid);
    // Pings above 3 share slot 3.
    TNavMarkEntry e;
    e.Valid = true;
    e.Slots[3] = {-1, 555, 0, 0, true};
    // Ping 9 lands in slot 3, because SlotOf limits ping IDs to 0..3, and -1 maps to 0.
    s.Shift(e, 9);
    EXPECT_EQ(s.Entries()[0].Slots[3].X, 555);
    EXPECT_EQ(TNavSnail::SlotOf(9), 3);
    EXPECT_EQ(TNavSnail::SlotOf(-1), 0);
}

TEST(PositioningStatus, SnailDrawPlacesMarkersInTenthsAroundTheNewestShip)
{
    TMarkerManager m = bareMarkers();
    TNavSnail s;
    s.Setup(2, m);
    TNavMarkEntry older;
    older.Valid = true;
    older.ShipX = 1000;
    older.ShipY = 2000;
    older.Heading = 90;
    older.Slots[1] = {-1, 1010, 2000, 0, true};
    s.Shift(older, 1);
    TNavMarkEntry newest = older;
    newest.ShipX = 1000;
    newest.ShipY = 2005;
    newest.Slots[1] = {-1, 1000, 2015, 0, true};
    // The newest ship is 5 m north of the older one, and its slot-1 fix is 10 m north of it. Draw
    // places everything relative to the newest ship, in tenths of a metre.
    s.Shift(newest, 1);

    // Ship's head up, heading 90: the world turns by -90, north is to the left.
    TNavSnail::TDrawOptions o;
    o.ShipSnail = true;
    o.XdcrX = 1;
    o.XdcrY = 0;
    // Head up at heading 90: the older ship, 5 m south, lands at +50. The fix 10 m north lands at
    // -100. The 1 m transducer X offset moves every marker by -10.
    s.Draw(m, false, 1, true, o);
    const auto near = [&](int Marker, double X, double Y) {
        const TDblPair p = m.GetMarkerPos(Marker);
        EXPECT_NEAR(p[0], X, 1e-6);
        EXPECT_NEAR(p[1], Y, 1e-6);
    };
    const TNavMarkEntry& a = s.Entries()[0];
    const TNavMarkEntry& b = s.Entries()[1];
    near(a.ShipMarker, -10, 0);
    near(a.Slots[1].Marker, -100 - 10, 0);
    near(b.ShipMarker, 50 - 10, 0);
    EXPECT_TRUE(m.GetMarkerOn(a.ShipMarker));
    EXPECT_TRUE(m.GetMarkerOn(b.ShipMarker));
    EXPECT_TRUE(m.GetMarkerOn(a.Slots[1].Marker));
    EXPECT_FALSE(m.GetMarkerOn(b.Slots[1].Marker));   // sub snail off: only the newest

    // North up: no turn of the world, the offset turned by each entry's heading.
    o.NorthUp = true;
    o.ShipSnail = false;
    o.SubSnail = true;
    // North up: the 1 m offset turned by heading 90 becomes +10 in Y, and the fix 10 m north sits
    // at 100 + 10. The false fourth argument turns off the blinking slot markers.
    s.Draw(m, false, 1, false, o);
    near(a.ShipMarker, 0, 10);
    near(a.Slots[1].Marker, 0, 100 + 10);
    EXPECT_FALSE(m.GetMarkerOn(b.ShipMarker));
    EXPECT_FALSE(m.GetMarkerOn(a.Slots[1].Marker));   // blink phase off
    EXPECT_FALSE(m.GetMarkerOn(b.Slots[1].Marker));
    s.Draw(m, false, 1, true, o);
    EXPECT_TRUE(m.GetMarkerOn(b.Slots[1].Marker));    // sub snail on: every entry
    // Another slot's fix is not drawn through slot 1's markers.
    s.Draw(m, false, 2, true, o);
    EXPECT_FALSE(m.GetMarkerOn(a.Slots[2].Marker));
}

TEST(PositioningStatus, LostReplyThenLostPingThenHubWithoutUsbl)
{
    TestSupport::LinkHookCapture hooks;
    PaneRig rig(false);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    p.Node().SetTransponderMode(true);
    p.NodeAlive(0x02);
    p.NodeParams();
    // The lost-reply timeout is the node's ping interval plus 2000 ms.
    EXPECT_EQ(p.LostTimerInterval(), p.Node().GetPingInterval() + 2000);

    // A transponder ping starts the lost timer and beeps at 3000 Hz for 50 ms.
    p.NavPingID(1);
    EXPECT_EQ(p.Text(QuorNavPane::txHS4), QStringLiteral("Ping T1"));
    EXPECT_TRUE(p.LostTimerRunning());
    ASSERT_FALSE(hooks.beeps.empty());
    EXPECT_EQ(hooks.beeps.back(), std::make_pair(3000u, 50u));

    // The timeout shows "No USBL Reply", stops the lost timer, starts the no-reply blink timer,
    // clears the node's wait for a reply and sets a red, blinking LED.
    p.LostReplyTick();
    EXPECT_EQ(p.Text(QuorNavPane::txNavHub), QStringLiteral("No USBL Reply"));
    EXPECT_EQ(rig.view.Texts[QuorNavPane::txNavHub], QStringLiteral("No USBL Reply"));
    EXPECT_FALSE(p.LostTimerRunning());
    EXPECT_TRUE(p.NoPingReplyTimerRunning());
    EXPECT_FALSE(p.Node().AwaitingReply());
    EXPECT_EQ(p.PingLed().FalseColour, lcRed);
    EXPECT_TRUE(p.PingLed().Blinking);

    // A reply without a fix in the same cycle: the ping is lost, the newest marker blinks.
    p.NavData(navMsg(TUSBLNavRec()).view(), {});
    EXPECT_EQ(p.Text(QuorNavPane::txNavHub), QStringLiteral("USBL Xpdr Ok"));
    EXPECT_EQ(p.Text(QuorNavPane::txHS4), QStringLiteral("Ping T1  Lost"));
    EXPECT_TRUE(p.NoPingReplyTimerRunning());
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLRng), QString());

    p.NodeTimeout();
    EXPECT_EQ(p.Text(QuorNavPane::txNavHub), QStringLiteral("No NavHub"));
    EXPECT_EQ(p.Text(QuorNavPane::txHS4), QStringLiteral("No USBL"));
    EXPECT_EQ(p.PingLed().BlinkColour, lcYellow);
    // After the timeout, an alive message of 0x00 and a new ping give the hub-only row of the
    // status table: "NavHub Ok" with a blue blink.
    p.NodeAlive(0x00);
    p.NavPingID(1);
    EXPECT_EQ(p.Text(QuorNavPane::txNavHub), QStringLiteral("NavHub Ok"));
    EXPECT_EQ(p.PingLed().BlinkColour, lcBlue);
}

TEST(PositioningStatus, ReplayedFixShowsReadOutsBeepsAndMarker)
{
    TestSupport::LinkHookCapture hooks;
    PaneRig rig(false, true);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    ASSERT_EQ(p.Node().Revision(), 0);

    // Firmware up to revision 4: the ping ID is the reply flag.
    TUSBLNavRec r = fixRec(3, 4, -12, 3, 1);
    r.ErrEst = 0.5f;
    p.NavData(navMsg(r).view(), {});
    EXPECT_TRUE(p.Node().FixValid());
    ASSERT_FALSE(hooks.beeps.empty());
    EXPECT_EQ(hooks.beeps.back(), std::make_pair(2000u, 50u));
    EXPECT_EQ(p.Text(QuorNavPane::txNavHub), QStringLiteral("USBL Ok"));
    EXPECT_TRUE(p.PingLed().LedOn);
    EXPECT_EQ(p.Text(QuorNavPane::txRange), QStringLiteral("Rng T1"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLRng), QStringLiteral("5.0m"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLRelBrg), QString::fromUtf8("037°"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLDist), QStringLiteral("Dist: 13.0m RMS 0.5m"));
    EXPECT_EQ(rig.view.Bar, 0);
    const TNavMarkEntry& newest = p.Snail().Entries()[0];
    EXPECT_TRUE(newest.Valid);
    EXPECT_TRUE(newest.Slots[1].Valid);
    EXPECT_TRUE(rig.plot.Markers().GetMarkerOn(newest.Slots[1].Marker));
    EXPECT_FALSE(newest.Slots[3].Valid);

    // No reply flag: the responder's slot.
    p.NavData(navMsg(fixRec(1, 1, -1, 2, 0)).view(), {});
    EXPECT_EQ(hooks.beeps.back(), std::make_pair(1500u, 50u));
    EXPECT_EQ(p.Text(QuorNavPane::txRange), QStringLiteral("Rng R0"));
    EXPECT_TRUE(p.Snail().Entries()[0].Slots[0].Valid);

    // While replaying the blink timer does nothing.
    const bool on = rig.plot.Markers().GetMarkerOn(p.Snail().Entries()[0].Slots[0].Marker);
    // The blink tick is called directly. The marker's on state must match what it was before the
    // call.
    p.NoPingReplyTick();
    EXPECT_EQ(rig.plot.Markers().GetMarkerOn(p.Snail().Entries()[0].Slots[0].Marker), on);
}

TEST(PositioningStatus, LiveReplyIsDrawnFromTheFixHandedWithIt)
{
    TestSupport::LinkHookCapture hooks;
    PaneRig rig(false);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    ASSERT_FALSE(p.Node().FixValid());

    // A fix the node does not hold: all that shows comes with the record.
    TQuorNavFix f;
    f.Rec = fixRec(3, 4, -12, 2, 1);
    f.Rec.Spread = 1.25f;
    f.Valid = true;
    f.RelPos = {1.5, -2.25, -12};
    f.TargetPos = {100, 200, -12};
    f.ErrEst = 0.5;
    f.Detection.CorrPeak = 40;
    f.Detection.SNR = 12.5;
    f.Quality = 0.75;
    p.NavData(navMsg(f.Rec).view(), f);

    ASSERT_FALSE(hooks.beeps.empty());
    EXPECT_EQ(hooks.beeps.back(), std::make_pair(2500u, 50u));
    EXPECT_EQ(p.Text(QuorNavPane::txRange), QStringLiteral("Rng T2"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLRng), QStringLiteral("5.0m"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLRelBrg), QString::fromUtf8("037°"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLDepth), QStringLiteral("12.0m"));
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLDist), QStringLiteral("Dist: 13.0m RMS 0.5m"));
    EXPECT_EQ(p.Text(QuorNavPane::txSignal), QStringLiteral("SNR 12.5dB"));
    // RMS is the error estimate, Rq the record's spread and Aq the fix quality.
    EXPECT_EQ(p.Text(QuorNavPane::txRecSDv), QStringLiteral("RMS 0.5 Rq1.25 Aq0.75"));
    const QString rows[] = {QStringLiteral("1.500"), QStringLiteral("-2.250"), QStringLiteral("-12.000")};
    // Column 1, rows 1 to 3 of the position grid show the relative position to three decimals.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.Cell(QuorNavPane::grPosQuorNav, 1, i + 1), rows[i]) << i;
    const TNavMarkSlot& slot = p.Snail().Entries()[0].Slots[size_t(TNavSnail::SlotOf(2))];
    EXPECT_TRUE(slot.Valid);
    EXPECT_EQ(slot.X, 100);
    EXPECT_EQ(slot.Y, 200);

    // The node keeps no trace of it.
    EXPECT_FALSE(p.Node().FixValid());
    EXPECT_EQ(p.Node().TargetPos(), (std::array<double, 3>{}));
    EXPECT_EQ(p.Node().RelPos(), (std::array<double, 3>{}));
}

TEST(PositioningStatus, ShortNavigationRecordChangesNothing)
{
    TestSupport::LinkHookCapture hooks;
    PaneRig rig(false, true);
    rig.start();
    TQuorNavPane& p = *rig.pane;
    p.NavData(navMsg(fixRec(3, 4, -12)).view(), {});
    const QString range = p.Text(QuorNavPane::txUSBLRng);
    const size_t beeps = hooks.beeps.size();
    TConMsg shortOne = navMsg(fixRec(30, 40, -1));
    // The message is one byte short of a full navigation record. It must leave the range text and
    // the beep count as they were.
    shortOne.setLength(uint16_t(TUSBLNavRec::MsgSize - 1));
    p.NavData(shortOne.view(), {});
    EXPECT_EQ(p.Text(QuorNavPane::txUSBLRng), range);
    EXPECT_EQ(hooks.beeps.size(), beeps);
}
