/*
 * Checks TTavixReadouts through a RecordingReadoutsView. Pod records go in through PodData and
 * bathy records through BathyData, and each test reads back the texts, alarm colours, turns
 * values, captions and labels that reached the view, and what went into the in-memory hive. The
 * turn count is built from heading steps folded at north and is kept as a four-decimal edit value
 * that survives time-outs. Settings pass through SaveSettings and LoadSettings on the registry
 * control, and stored values that are not usable are read as defaults or clamped to the edit's
 * range. Each test builds its own harness, so no state crosses tests.
 */
#include "tavix_readouts_fixture.h"

#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/con_bathy.h"
#include "support/hive_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace TavixReadoutsTest {

using namespace TavixReadouts;
using TavixReadoutsFixture::Heading;
using TavixReadoutsFixture::PodValues;
using TavixReadoutsFixture::ReadoutsHarness;

// --- turns -----------------------------------------------------------------------------------

TEST(TavixReadouts, TurnStepFoldsAtNorthWithTheSignOfTheLeftOperand)
{
    // TurnStep gives the short step in whole degrees. 350→10 is +20 and 10→350 is -20; exactly 180
    // keeps the direction of travel (0→180 is +180, 180→0 is -180); 0→181 goes the short way,
    // -179. Inputs outside 0..360 fold the same way: 719→1 gives 2 and -360→0 gives 0.
    struct Row { int Prev, Cur, Step; };
    const Row rows[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {180, 0, -180}, {0, 181, -179},
        {-170, 170, -20}, {170, -170, 20}, {-1, 1, 2}, {719, 1, 2}, {-360, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TurnStep(r.Prev, r.Cur), r.Step) << r.Prev << " -> " << r.Cur;
}

TEST(TavixReadouts, TurnsFollowTheHeadingThroughNorth)
{
    // The first heading only sets the reference, so three headings show two values, each rounded
    // to four decimals: 20/360 shows as 0.0556. In the signed run, -170.9 and 170.9 cut to -170
    // and 170, a step of -20 (-0.0556); -179.5 cuts to -179, and 170→-179 is +11, so the total is
    // -9/360 = -0.025.
    struct Run { const char* Name; std::vector<double> Headings; std::vector<double> Shown; };
    const Run runs[] = {
        {"clockwise through north", {350, 10, 30}, {0.0556, 0.1111}},
        {"anticlockwise through north", {30, 10, 350}, {-0.0556, -0.1111}},
        {"half a turn up", {0, 180}, {0.5}},
        {"half a turn back", {180, 0}, {-0.5}},
        {"past half a turn is the short way", {0, 181}, {-0.4972}},
        // Negative raw headings and fractions cut towards zero.
        {"signed headings", {-170.9, 170.9, -179.5}, {-0.0556, -0.025}},
        {"a whole turn in steps", {0, 90, 180, 270, 0, 90}, {0.25, 0.5, 0.75, 1.0, 1.25}},
    };
    for (const Run& r : runs) {
        ReadoutsHarness h;
        for (double d : r.Headings)
            h.readouts.PodData(1, Heading(d));
        // The shown values are already rounded to four decimals, so the vectors are compared
        // exactly.
        EXPECT_EQ(h.view.TurnsShown[1], r.Shown) << r.Name;
        // Pod 2 never got a record; operator[] makes an empty list for it.
        EXPECT_TRUE(h.view.TurnsShown[2].empty()) << r.Name;
    }
}

TEST(TavixReadouts, PodsCountApartAndShowTheirAttitude)
{
    ReadoutsHarness h;
    h.headings(1, {350, 10});
    TTavixValues v = Heading(100);
    v.Pitch = -4.25;
    v.Roll = 12.5;
    h.readouts.PodData(2, v);
    v.Heading = 10;
    h.readouts.PodData(2, v);

    // Turns keeps the exact fraction, while the view gets the four-decimal value. Pod 1 counts
    // 350→10 = +20, and pod 2 counts 100→10 = -90, each on its own.
    EXPECT_DOUBLE_EQ(h.readouts.Turns(1), 20.0 / 360);
    EXPECT_DOUBLE_EQ(h.readouts.Turns(2), -90.0 / 360);
    EXPECT_EQ(h.view.text(2, roYaw), "10.0");
    // -4.25 is printed with one decimal.
    EXPECT_EQ(h.view.text(2, roPitch), "-4.2");   // the half goes to even
    EXPECT_EQ(h.view.text(2, roRoll), "12.5");
    EXPECT_DOUBLE_EQ(h.view.Attitudes[2].Pitch, -4.25);
    EXPECT_DOUBLE_EQ(h.view.Attitudes[2].Roll, 12.5);
    EXPECT_DOUBLE_EQ(h.view.Attitudes[2].Heading, 10);
}

TEST(TavixReadouts, WithoutAttitudeTheTurnsStandStill)
{
    // Covers both an active pod without attitude and an inactive pod with attitude; neither moves
    // the count nor shows an attitude.
    for (bool active : {true, false}) {
        ReadoutsHarness h;
        h.headings(1, {0, 90});
        // An active pod without attitude, or an inactive one with it.
        TTavixValues v = Heading(180);
        v.Active = active;
        v.AttValid = !active;
        h.readouts.PodData(1, v);
        EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), 0.25);
        for (TPodReadout r : {roRoll, roPitch, roYaw})
            EXPECT_EQ(h.view.text(1, r), "N/A") << active;
        // The count takes up from where the attitude was last seen.
        h.readouts.PodData(1, Heading(100));
        // The 180 in the middle never counts: 90→100 is +10 degrees, and 0.25 + 10/360 is shown as
        // 0.2778.
        EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), 0.2778);
    }
}

TEST(TavixReadouts, TimeoutEmptiesTheTextsAndTakesTheReferenceAgainFromTheEdit)
{
    ReadoutsHarness h;
    h.headings(1, {350, 10, 30});
    TTavixValues v = Heading(30);
    v.CpValid = true;
    h.readouts.PodData(1, v);

    // The time-out blanks all nine pod texts, including CP and wall thickness, but leaves the edit
    // at 0.1111.
    h.readouts.PodTimeout(1);
    for (TPodReadout r : {roPodDepth, roPodTemp, roMainBat, roWaterAl, roRoll, roPitch, roYaw, roCpAdc, roWallThickness})
        EXPECT_EQ(h.view.text(1, r), "") << int(r);
    // With TurnInit false, the next heading is taken as a new reference instead of being stepped
    // from the heading seen before the time-out.
    EXPECT_FALSE(h.readouts.TurnInit(1));
    EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), 0.1111);
    // The other pod is untouched.
    EXPECT_EQ(h.view.text(2, roPodDepth), "<none>");
}

TEST(TavixReadouts, CountGoesOnFromTheEditAfterATimeoutWithoutLosingADegree)
{
    // The edit holds 0.1111 for 40 degrees: cutting 39.996 would make every time-out cost a
    // degree, and the count would creep towards zero.
    struct Run { const char* Name; std::vector<double> Before; double Edit; double Back, Then, After; };
    // After each time-out the return heading only sets the reference, so the edit holds its value.
    // The next heading then adds a normal step: 200→290 adds 90 degrees, 0.1111 + 0.25 = 0.3611.
    // The last run adds three steps of 179 degrees, 537/360 = 1.4917, and stays there through 5→5.
    const Run runs[] = {
        {"clockwise", {350, 10, 30}, 0.1111, 200, 290, 0.3611},
        {"anticlockwise", {30, 10, 350}, -0.1111, 200, 110, -0.3611},
        {"many time-outs", {0, 179, 358, 177}, 1.4917, 5, 5, 1.4917},
    };
    for (const Run& r : runs) {
        ReadoutsHarness h;
        for (double d : r.Before)
            h.readouts.PodData(1, Heading(d));
        ASSERT_DOUBLE_EQ(h.readouts.TurnsEdit(1), r.Edit) << r.Name;
        for (int i = 0; i < 5; ++i) {
            h.readouts.PodTimeout(1);
            // The pod comes back pointing elsewhere: no jump.
            h.headings(1, {r.Back});
            EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), r.Edit) << r.Name;
        }
        h.headings(1, {r.Then});
        EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), r.After) << r.Name;
    }
}

TEST(TavixReadouts, OperatorSetsTheCountAndItGoesOnFromThere)
{
    ReadoutsHarness h;
    h.headings(1, {10, 20});
    // The operator's value replaces the count, and the next step goes on from it: 20→110 is +90
    // degrees, so the view shows 5.25.
    h.readouts.SetTurnsFromEdit(1, 5);
    EXPECT_DOUBLE_EQ(h.readouts.Turns(1), 5);
    h.headings(1, {110});
    EXPECT_DOUBLE_EQ(h.view.turns(1), 5.25);

    // A step of the spin buttons from a fraction: 1.1111 is 400 degrees, and the edit keeps it.
    const size_t shown = h.view.TurnsShown[1].size();
    h.readouts.SetTurnsFromEdit(1, 1.1111);
    // 1.1111 × 360 = 399.996, which is taken as 400 degrees, so Turns is exactly 400/360.
    EXPECT_DOUBLE_EQ(h.readouts.Turns(1), 400.0 / 360);
    // Setting the count from the edit does not echo the value back to the view.
    EXPECT_EQ(h.view.TurnsShown[1].size(), shown);

    // Out of the edit's range or not a number.
    h.readouts.SetTurnsFromEdit(1, 250);
    EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), TurnsMax);
    h.readouts.SetTurnsFromEdit(1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(1), TurnsMax);
}

TEST(TavixReadouts, TurnCountIsStoredOnlyWhenItChangesAndIsRemembered)
{
    struct Row { const char* Name; bool Remember, Replaying, HasStore; QString Key; bool Written; };
    // A write needs all four: RememberTurns on, not replaying, a settings store present and a
    // non-empty key. Pod 2's 350→10 then stores 20/360 as "TurnCount2".
    const Row rows[] = {
        {"remembered", true, false, true, TavixReadoutsFixture::TavixReadoutsKey, true},
        {"not remembered", false, false, true, TavixReadoutsFixture::TavixReadoutsKey, false},
        {"replaying", true, true, true, TavixReadoutsFixture::TavixReadoutsKey, false},
        {"no store", true, false, false, TavixReadoutsFixture::TavixReadoutsKey, false},
        {"no key", true, false, true, QString(), false},
    };
    for (const Row& r : rows) {
        ReadoutsHarness h;
        h.readouts.RememberTurns = r.Remember;
        h.view.Replaying = r.Replaying;
        h.view.Key = r.Key;
        if (!r.HasStore)
            h.view.Settings = nullptr;
        // 350 is the reference and 10 the first step, so only one change can be stored.
        h.headings(2, {350, 10});
        EXPECT_EQ(h.stored("TurnCount2"), r.Written) << r.Name;
        EXPECT_FALSE(h.stored("TurnCount1")) << r.Name;
        if (r.Written) {
            EXPECT_DOUBLE_EQ(h.storedFloat("TurnCount2"), 20.0 / 360) << r.Name;
        } else {
            // Nothing anywhere: a blank key would land under whatever key was used last.
            EXPECT_TRUE(HiveTest::isEmpty(h.hive)) << r.Name;
        }
    }

    // Unchanged headings write nothing again.
    ReadoutsHarness h;
    h.readouts.RememberTurns = true;
    h.headings(1, {350, 10});
    // The value is deleted so the test can see whether the following headings write it again.
    h.reg.DeleteValue(TavixReadoutsFixture::TavixReadoutsKey, QStringLiteral("TurnCount1"));
    // 10 after 10 is a step of zero, so nothing is written; 30 then adds 20 degrees, and 40/360 is
    // stored.
    h.headings(1, {10, 10});
    EXPECT_FALSE(h.stored("TurnCount1"));
    h.headings(1, {30});
    EXPECT_DOUBLE_EQ(h.storedFloat("TurnCount1"), 40.0 / 360);
}

// --- depth, temperature, units ---------------------------------------------------------------

TEST(TavixReadouts, DepthTextDropsTheDecimalFromAThousand)
{
    struct Row { double Depth; const char* Text; };
    // One decimal below 1000 and none from 1000 up. 999.96 is still below 1000, so it keeps its
    // decimal and prints "1000.0"; -2.25 prints "-2.2".
    const Row rows[] = {{1000, "1000"}, {999.96, "1000.0"}, {999.94, "999.9"}, {1500.4, "1500"}, {0, "0.0"}, {-2.25, "-2.2"}};
    for (const Row& r : rows)
        EXPECT_EQ(DepthText(r.Depth), QLatin1String(r.Text)) << r.Depth;
}

TEST(TavixReadouts, DepthAndTemperatureByUnits)
{
    struct Row { const char* Name; int Units; double Density, Psi, PodTemp; const char* Depth; const char* Temp; };
    // In metres, 14.7 psi at density 1 reads 10.0, and doubling the density halves the depth (29.4
    // psi at density 2 reads 10.0). 1470 psi reaches 1000 and loses its decimal. 30 °C shows 86.0
    // °F in imperial, and -1.25 °C shows "-1.2".
    const Row rows[] = {
        {"metric", 0, 1, 14.7, 30, "10.0", "30.0"},
        {"imperial", 1, 1, 14.7, 30, "32.8", "86.0"},
        {"density divides", 0, 2, 29.4, -1.25, "10.0", "-1.2"},
        {"deep", 0, 1, 1470, 4, "1000", "4.0"},
        {"imperial deep", 1, 1, 448, 4, "1000", "39.2"},
    };
    for (const Row& r : rows) {
        ReadoutsHarness h;
        h.readouts.SetUnits(r.Units);
        ASSERT_TRUE(h.readouts.SetDensity(r.Density));
        h.readouts.PodData(1, PodValues(r.Psi, r.PodTemp));
        EXPECT_EQ(h.view.text(1, roPodDepth), QLatin1String(r.Depth)) << r.Name;
        EXPECT_EQ(h.view.text(1, roPodTemp), QLatin1String(r.Temp)) << r.Name;
    }

    // Units outside 0..1 leave depth and temperature as they were; the rest goes on.
    ReadoutsHarness h;
    // With units 2, depth and temperature are never sent, yet the battery still reads "24".
    h.readouts.SetUnits(2);
    h.readouts.PodData(1, PodValues(14.7));
    EXPECT_EQ(h.view.text(1, roPodDepth), "<none>");
    EXPECT_EQ(h.view.text(1, roMainBat), "24");
}

TEST(TavixReadouts, UnitLabelsOfBothPods)
{
    ReadoutsHarness h;
    // One call to SetUnits labels both pods.
    h.readouts.SetUnits(1);
    for (int pod : {1, 2}) {
        EXPECT_EQ((h.view.Labels[{pod, ulDepth}]), "Ft");
        EXPECT_EQ((h.view.Labels[{pod, ulDQDepth}]), "Ft");
        EXPECT_EQ((h.view.Labels[{pod, ulDQAlt}]), "Ft");
        EXPECT_EQ((h.view.Labels[{pod, ulPodTemp}]), "°F");
        EXPECT_EQ((h.view.Labels[{pod, ulCygnus}]), "in");
    }
    h.readouts.SetUnits(0);
    EXPECT_EQ((h.view.Labels[{2, ulDepth}]), "M");
    EXPECT_EQ((h.view.Labels[{2, ulPodTemp}]), "°C");
    EXPECT_EQ((h.view.Labels[{2, ulCygnus}]), "mm");

    const int calls = h.view.LabelCalls;
    // Units 7 is stored and returned by Units(), but no label is sent for it.
    h.readouts.SetUnits(7);
    EXPECT_EQ(h.readouts.Units(), 7);
    EXPECT_EQ(h.view.LabelCalls, calls);
}

TEST(TavixReadouts, ZeroButtonAndResetStoreTheDepthZero)
{
    ReadoutsHarness h;
    // ZeroDepth stores the negated pressure as DepthZero1. Pod 1 then reads 0.0 at 14.7 psi, while
    // pod 2, without a zero, reads 10.0.
    h.readouts.ZeroDepth(1, 14.7);
    h.readouts.PodData(1, PodValues(14.7));
    h.readouts.PodData(2, PodValues(14.7));
    EXPECT_EQ(h.view.text(1, roPodDepth), "0.0");
    EXPECT_EQ(h.view.text(2, roPodDepth), "10.0");
    EXPECT_DOUBLE_EQ(h.storedFloat("DepthZero1"), -14.7);
    EXPECT_FALSE(h.stored("DepthZero2"));

    h.readouts.ZeroDepth(2, 3);
    EXPECT_DOUBLE_EQ(h.storedFloat("DepthZero2"), -3);
    // ResetDepthZero writes 0 for both pods, so pod 1 again reads 10.0 at 14.7 psi.
    h.readouts.ResetDepthZero();
    EXPECT_DOUBLE_EQ(h.storedFloat("DepthZero1"), 0);
    EXPECT_DOUBLE_EQ(h.storedFloat("DepthZero2"), 0);
    h.readouts.PodData(1, PodValues(14.7));
    EXPECT_EQ(h.view.text(1, roPodDepth), "10.0");

    // Replaying: the zero applies but is not stored.
    ReadoutsHarness r;
    r.view.Replaying = true;
    r.readouts.ZeroDepth(2, 14.7);
    r.readouts.ResetDepthZero();
    // While replaying, the zero still applies after a reset but never reaches the hive.
    r.readouts.ZeroDepth(2, 14.7);
    EXPECT_DOUBLE_EQ(r.readouts.DepthZero(2), -14.7);
    EXPECT_FALSE(r.stored("DepthZero1"));
    EXPECT_FALSE(r.stored("DepthZero2"));
}

// --- battery, leak, alarms ------------------------------------------------------------------

TEST(TavixReadouts, AlarmsPaintRedAndBeepOncePerMessage)
{
    struct Row {
        const char* Name;
        int TempAlarm, WaterAlarm, BatVAlarm;
        bool Beeps;
        double Temp, Leak, Battery;
        bool TempRed, LeakRed, BatRed;
        int BeepCount;
    };
    // The temperature alarms only above TempAlarm, while leak and battery alarm only below their
    // thresholds, so 30.0 at 30 and leak 0 at 0 stay quiet. Any number of alarms in one message
    // gives one beep, and with beeps off the colours still turn red.
    const Row rows[] = {
        {"30.0 is not above 30", 30, 0, 0, true, 30.0, 100, 24, false, false, false, 0},
        {"30.1 is", 30, 0, 0, true, 30.1, 100, 24, true, false, false, 1},
        {"a leak of 0 at WaterAlarm 0 is quiet", 30, 0, 0, true, 10, 0, 24, false, false, false, 0},
        {"below WaterAlarm", 30, 50, 0, true, 10, 49.9, 24, false, true, false, 1},
        {"below BatVAlarm", 30, 0, 25, true, 10, 100, 24.9, false, false, true, 1},
        {"three alarms, one beep", 30, 50, 25, true, 31, 10, 20, true, true, true, 1},
        {"beeps off", 30, 50, 25, false, 31, 10, 20, true, true, true, 0},
    };
    for (const Row& r : rows) {
        ReadoutsHarness h;
        h.readouts.TempAlarm = r.TempAlarm;
        h.readouts.WaterAlarm = r.WaterAlarm;
        h.readouts.BatVAlarm = r.BatVAlarm;
        h.readouts.AlarmBeeps = r.Beeps;
        TTavixValues v = PodValues(0, r.Temp);
        v.V55 = {0, r.Battery, r.Leak, 0};
        h.readouts.PodData(2, v);
        EXPECT_EQ(h.view.red(2, alPodTemp), r.TempRed) << r.Name;
        EXPECT_EQ(h.view.red(2, alWaterAl), r.LeakRed) << r.Name;
        EXPECT_EQ(h.view.red(2, alMainBat), r.BatRed) << r.Name;
        EXPECT_EQ(h.beeps(), r.BeepCount) << r.Name;
        // Pod 1 got no record, so none of its alarms turns red.
        EXPECT_FALSE(h.view.red(1, alPodTemp)) << r.Name;
    }

    // Each message that alarms beeps once; a quiet one turns the colour back.
    ReadoutsHarness h;
    h.readouts.TempAlarm = 30;
    h.readouts.PodData(1, PodValues(0, 31));
    h.readouts.PodData(1, PodValues(0, 31));
    // Each alarming message beeps, two in a row give two beeps, and the quiet 29 clears the red
    // without beeping.
    EXPECT_EQ(h.beeps(), 2);
    h.readouts.PodData(1, PodValues(0, 29));
    EXPECT_FALSE(h.view.red(1, alPodTemp));
    EXPECT_EQ(h.beeps(), 2);
}

TEST(TavixReadouts, TurnAlarmOnTheEditsValue)
{
    ReadoutsHarness h;
    // A high TempAlarm means only the turns can beep here.
    h.readouts.TempAlarm = 100;
    h.readouts.TurnAlarm = 1;
    // 0→120→240→0 is exactly one turn, which is not above TurnAlarm 1; one more degree gives
    // 361/360 and raises the alarm.
    h.headings(1, {0, 120, 240, 0});
    EXPECT_FALSE(h.view.red(1, alTurns));
    EXPECT_EQ(h.beeps(), 0);
    h.headings(1, {1});
    EXPECT_TRUE(h.view.red(1, alTurns));
    EXPECT_EQ(h.beeps(), 1);
    // Without attitude the edit keeps its colour.
    TTavixValues v = PodValues();
    h.readouts.PodData(1, v);
    EXPECT_TRUE(h.view.red(1, alTurns));
    // Setting the count to -1 and stepping zero degrees (1→1) clears the colour.
    h.readouts.SetTurnsFromEdit(1, -1);
    h.headings(1, {1});
    EXPECT_FALSE(h.view.red(1, alTurns));
}

TEST(TavixReadouts, BatteryAndLeakRoundHalvesToEven)
{
    ReadoutsHarness h;
    h.readouts.TempAlarm = 100;
    TTavixValues v = PodValues();
    // 24.5 shows "24" and 25.5 shows "26".
    v.V55 = {0, 24.5, 25.5, 0};
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.text(1, roMainBat), "24");
    EXPECT_EQ(h.view.text(1, roWaterAl), "26");
    // A wild calibration shows a wild number, never wraps an integer.
    v.V55 = {0, 1e12, -3e9, 0};
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.text(1, roMainBat), "1000000000000");
    EXPECT_EQ(h.view.text(1, roWaterAl), "-3000000000");
}

TEST(TavixReadouts, InactivePodShowsNotAvailableButAlarmsOnItsLastRecord)
{
    ReadoutsHarness h;
    h.readouts.BatVAlarm = 25;
    h.readouts.TempAlarm = 100;
    TTavixValues v = PodValues(14.7);
    // Every validity flag is set, yet an inactive pod shows N/A in all nine texts. Its battery of
    // 24 is still below 25, so the alarm turns red and beeps once, and no turns are shown.
    v.AttValid = v.CpValid = v.CygnusValid = true;
    v.Active = false;
    h.readouts.PodData(1, v);
    for (TPodReadout r : {roPodDepth, roPodTemp, roMainBat, roWaterAl, roRoll, roPitch, roYaw, roCpAdc, roWallThickness})
        EXPECT_EQ(h.view.text(1, r), "N/A") << int(r);
    EXPECT_TRUE(h.view.red(1, alMainBat));
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_TRUE(h.view.TurnsShown[1].empty());
}

TEST(TavixReadouts, DisabledPodThatNeverReportedRaisesNoAlarm)
{
    ReadoutsHarness h;
    h.readouts.BatVAlarm = 12;
    h.readouts.WaterAlarm = 5;
    h.readouts.TempAlarm = -5;
    // What a pod controller that never got a record hands on when it is switched off.
    TTavixValues never;
    // Even with these thresholds, a default-made record shows N/A everywhere, turns nothing red
    // and makes no beep.
    h.readouts.PodData(2, never);
    for (TPodReadout r : {roPodDepth, roPodTemp, roMainBat, roWaterAl, roRoll, roPitch, roYaw, roCpAdc, roWallThickness})
        EXPECT_EQ(h.view.text(2, r), "N/A") << int(r);
    for (TAlarm a : {alPodTemp, alMainBat, alWaterAl})
        EXPECT_FALSE(h.view.red(2, a)) << int(a);
    EXPECT_EQ(h.beeps(), 0);
}

// --- CP and wall thickness --------------------------------------------------------------------

TEST(TavixReadouts, CpVoltsWhenValid)
{
    ReadoutsHarness h;
    TTavixValues v = PodValues();
    v.CpVolts = -0.81234;
    // Without CpValid the CP text is N/A; with it the volts show three decimals.
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.text(1, roCpAdc), "N/A");
    v.CpValid = true;
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.text(1, roCpAdc), "-0.812");
}

TEST(TavixReadouts, ThicknessFromGaugeOrEchoWithTheCaption)
{
    struct Msg { bool Gauge, Echo; uint16_t Mm; uint32_t Count; const char* Metric; const char* Imperial; };
    // The caption changes only when the kind does; "N/A" leaves it.
    const Msg msgs[] = {
        {true, false, 12, 0, "12.0", "0.47"},
        {false, true, 0, 10000, "2.950", "0.1161"},
        {false, true, 0, 4294967295u, "1267015.352", "49882.4942"},
        {false, false, 0, 0, "N/A", "N/A"},
        {true, true, 254, 10000, "254.0", "10.00"},
    };
    for (int units : {0, 1}) {
        ReadoutsHarness h;
        h.readouts.SetUnits(units);
        for (const Msg& m : msgs) {
            TTavixValues v = PodValues();
            v.CygnusValid = m.Gauge;
            v.EchoValid = m.Echo;
            v.WallThickness = m.Mm;
            v.EchoCount = m.Count;
            h.readouts.PodData(2, v);
            EXPECT_EQ(h.view.text(2, roWallThickness), QLatin1String(units ? m.Imperial : m.Metric)) << units;
        }
        // The first gauge message adds no caption, so the starting kind is the gauge. The echo and
        // then the gauge give the two captions, and the N/A message gives none.
        EXPECT_EQ(h.view.Captions[2], (QStringList{"Echo", "Cygnus"})) << units;
        EXPECT_EQ(h.readouts.ThicknessKind(2), thCygnus);
    }
}

// --- what reaches the panels ----------------------------------------------------------------

TEST(TavixReadouts, OnlyWhatARecordChangesReachesThePanel)
{
    using Shown = std::vector<std::pair<int, TPodReadout>>;
    using Raised = std::vector<std::pair<int, TAlarm>>;
    ReadoutsHarness h;
    // High alarm thresholds keep the first record's four alarm calls all quiet.
    h.readouts.TempAlarm = 100;
    h.readouts.TurnAlarm = 100;
    TTavixValues v = Heading(100);
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.ReadoutCalls.size(), 9u) << "the first record shows every reading of its pod";
    EXPECT_EQ(h.view.AlarmCalls.size(), 4u);
    EXPECT_EQ(h.view.AttitudeCalls, 1);
    // The lambda clears only the call logs; Texts and Red keep the latest state, so text() and
    // red() still answer.
    const auto clear = [&h] {
        h.view.ReadoutCalls.clear();
        h.view.AlarmCalls.clear();
        h.view.AttitudeCalls = 0;
        h.view.TurnsShown.clear();
    };

    clear();
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.ReadoutCalls, Shown{});
    EXPECT_EQ(h.view.AlarmCalls, Raised{});
    EXPECT_EQ(h.view.AttitudeCalls, 0);
    EXPECT_TRUE(h.view.TurnsShown[1].empty());

    // Only the heading moves: its text, the attitude and the turns.
    v.Heading = 109;
    // 100→109 is 9 degrees, 9/360 = 0.025, and only the yaw text, the attitude and the turns are
    // sent again.
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.ReadoutCalls, (Shown{{1, roYaw}}));
    EXPECT_EQ(h.view.text(1, roYaw), "109.0");
    EXPECT_EQ(h.view.AttitudeCalls, 1);
    EXPECT_EQ(h.view.TurnsShown[1], std::vector<double>{0.025});
    EXPECT_EQ(h.view.AlarmCalls, Raised{});

    // An alarm turns red once, though every record that raises it beeps.
    clear();
    h.readouts.TempAlarm = 5;
    h.readouts.PodData(1, v);
    h.readouts.PodData(1, v);
    // The colour call is made once, when the alarm turns red, but both records that raise it beep.
    EXPECT_EQ(h.view.AlarmCalls, (Raised{{1, alPodTemp}}));
    EXPECT_TRUE(h.view.red(1, alPodTemp));
    EXPECT_EQ(h.beeps(), 2);
    EXPECT_EQ(h.view.ReadoutCalls, Shown{});

    // A timeout empties the texts; the same record afterwards shows them again.
    h.readouts.PodTimeout(1);
    EXPECT_EQ(h.view.text(1, roYaw), "");
    clear();
    // After the time-out blanked the texts, the same record no longer matches what is shown, so
    // all nine are sent again.
    h.readouts.PodData(1, v);
    EXPECT_EQ(h.view.ReadoutCalls.size(), 9u);
    EXPECT_EQ(h.view.text(1, roYaw), "109.0");

    // The other pod's panel is its own: its first record shows everything.
    clear();
    h.readouts.PodData(2, v);
    EXPECT_EQ(h.view.ReadoutCalls.size(), 9u);
    EXPECT_EQ(h.view.AttitudeCalls, 1);

    // A bathy head's unchanged message shows nothing again.
    const TTavixBathyValues b{true, 12.34, true, 900, 0, false, 0};
    clear();
    h.readouts.BathyData(1, b, 1500);
    h.readouts.BathyData(1, b, 1500);
    EXPECT_EQ(h.view.ReadoutCalls, (Shown{{1, roBatDepth}, {1, roBatAlt}}));
}

// --- bathy heads -----------------------------------------------------------------------------

TEST(TavixReadouts, BathyDepthAndAltitude)
{
    struct Row {
        const char* Name;
        int Units;
        TTavixBathyValues V;
        double GlobalVOS;
        const char* Depth;
        const char* Alt;
    };
    // Echo 900 reads 0.135 with the global 1500 and 0.090 with a valid local 1000, and an offset
    // of 100 adds 0.100. In feet, 12.34 m shows 40.5. With the echo not valid, the altitude is N/A
    // even when the local speed is valid.
    const Row rows[] = {
        {"global VOS stands in", 0, {true, 12.34, true, 900, 0, false, 0}, 1500, "12.3", "0.135"},
        {"local VOS when valid", 0, {true, 12.34, true, 900, 0, true, 1000}, 1500, "12.3", "0.090"},
        {"with the offset", 0, {false, 0, true, 900, 100, false, 0}, 1500, "N/A", "0.235"},
        {"feet", 1, {true, 12.34, true, 900, 0, false, 0}, 1500, "40.5", "0.443"},
        {"nothing valid", 1, {false, 12.34, false, 900, 0, true, 1500}, 1500, "N/A", "N/A"},
    };
    for (const Row& r : rows) {
        ReadoutsHarness h;
        h.readouts.SetUnits(r.Units);
        h.readouts.BathyData(2, r.V, r.GlobalVOS);
        EXPECT_EQ(h.view.text(2, roBatDepth), QLatin1String(r.Depth)) << r.Name;
        EXPECT_EQ(h.view.text(2, roBatAlt), QLatin1String(r.Alt)) << r.Name;
        EXPECT_EQ(h.view.text(1, roBatAlt), "<none>") << r.Name;
        // The time-out blanks only pod 2's two bathy texts.
        h.readouts.BathyTimeout(2);
        EXPECT_EQ(h.view.text(2, roBatDepth), "") << r.Name;
        EXPECT_EQ(h.view.text(2, roBatAlt), "") << r.Name;
    }
}

TEST(TavixReadouts, BathyValuesComeFromTheHeadsLastMessage)
{
    TConBathy bathy;
    TBathyChain& c = bathy.Chain();
    c.DepthComputed = true;
    c.Depth = 7.5;
    // CorrectedDepth is set to 99 so the check on Depth shows that the plain Depth (7.5) is the
    // one carried over.
    c.CorrectedDepth = 99;
    c.EchoValid = true;
    c.EchoValue = 900;
    c.VOSValid = true;
    c.LocalVOS = 1490;
    bathy.SetParamAltOffset(250);
    const TTavixBathyValues v = TavixBathyValuesOf(bathy);
    EXPECT_TRUE(v.DepthComputed);
    EXPECT_DOUBLE_EQ(v.Depth, 7.5);
    EXPECT_TRUE(v.EchoValid);
    EXPECT_DOUBLE_EQ(v.Echo, 900);
    EXPECT_EQ(v.AltOffset, 250);
    EXPECT_TRUE(v.LocalVOSValid);
    EXPECT_DOUBLE_EQ(v.LocalVOS, 1490);
}

// --- settings --------------------------------------------------------------------------------

TEST(TavixReadouts, SettingsRoundTrip)
{
    ReadoutsHarness a;
    ASSERT_TRUE(a.readouts.SetDensity(1.025));
    a.readouts.TurnAlarm = 3;
    a.readouts.TempAlarm = 38;
    a.readouts.WaterAlarm = 200;
    a.readouts.BatVAlarm = 22;
    a.readouts.AlarmBeeps = false;
    a.readouts.RememberTurns = true;
    // Only the settings are saved here; the remembered turn count and the depth zero are written
    // later by their own calls.
    a.readouts.SaveSettings(a.reg, TavixReadoutsFixture::TavixReadoutsKey);
    a.headings(1, {0, 90});
    a.readouts.ZeroDepth(2, 14.7);

    // The same hive, read by a new pane.
    TavixReadoutsFixture::RecordingReadoutsView view;
    TTavixReadouts fresh(view);
    // A new readouts object on the same hive gets back the settings, the stored turns of 0.25, and
    // the zero of -14.7. The turns reach its view once.
    fresh.LoadSettings(a.reg, TavixReadoutsFixture::TavixReadoutsKey);
    EXPECT_FLOAT_EQ(fresh.Density, 1.025f);
    EXPECT_EQ(fresh.TurnAlarm, 3);
    EXPECT_EQ(fresh.TempAlarm, 38);
    EXPECT_EQ(fresh.WaterAlarm, 200);
    EXPECT_EQ(fresh.BatVAlarm, 22);
    EXPECT_FALSE(fresh.AlarmBeeps);
    EXPECT_TRUE(fresh.RememberTurns);
    EXPECT_DOUBLE_EQ(fresh.TurnsEdit(1), 0.25);
    EXPECT_EQ(view.TurnsShown[1], std::vector<double>{0.25});
    EXPECT_DOUBLE_EQ(fresh.DepthZero(2), -14.7);

    // The turn counts are read only when they are remembered.
    a.reg.WriteBool(TavixReadoutsFixture::TavixReadoutsKey, QStringLiteral("RememberTurns"), false);
    TavixReadoutsFixture::RecordingReadoutsView view2;
    TTavixReadouts forgetful(view2);
    forgetful.LoadSettings(a.reg, TavixReadoutsFixture::TavixReadoutsKey);
    EXPECT_DOUBLE_EQ(forgetful.TurnsEdit(1), 0);
    EXPECT_TRUE(view2.TurnsShown.empty());
}

TEST(TavixReadouts, BadStoredValuesReadAsDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row { const char* Name; double Density, TurnCount, DepthZero; float WantDensity; double WantTurns, WantZero; };
    // A density that is zero, negative, NaN, infinite or below a float's range reads as 1. A turn
    // count that is NaN or infinite reads as 0, and one beyond the edit is clamped to TurnsMax or
    // TurnsMin. A depth zero that is NaN or infinite reads as 0. In the first row only the density
    // is bad, so 1.5 turns and the zero of -2 load as stored.
    const Row rows[] = {
        {"zero density", 0, 1.5, -2, 1, 1.5, -2},
        {"negative density", -1, 0, 0, 1, 0, 0},
        {"not numbers", nan, nan, nan, 1, 0, 0},
        {"infinities", inf, -inf, inf, 1, 0, 0},
        {"beyond the edit", 2, 1e12, 0, 2, TurnsMax, 0},
        {"below a float", 1e-300, -1e12, 0, 1, TurnsMin, 0},
    };
    for (const Row& r : rows) {
        ReadoutsHarness h;
        const QString& key = TavixReadoutsFixture::TavixReadoutsKey;
        h.reg.WriteFloat(key, QStringLiteral("Density"), r.Density);
        h.reg.WriteBool(key, QStringLiteral("RememberTurns"), true);
        h.reg.WriteFloat(key, QStringLiteral("TurnCount2"), r.TurnCount);
        h.reg.WriteFloat(key, QStringLiteral("DepthZero1"), r.DepthZero);
        h.readouts.LoadSettings(h.reg, key);
        EXPECT_FLOAT_EQ(h.readouts.Density, r.WantDensity) << r.Name;
        EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(2), r.WantTurns) << r.Name;
        EXPECT_DOUBLE_EQ(h.readouts.DepthZero(1), r.WantZero) << r.Name;
        // The count works from what was read.
        h.headings(2, {0, 90});
        EXPECT_DOUBLE_EQ(h.readouts.TurnsEdit(2), r.WantTurns + 0.25) << r.Name;
    }
}

TEST(TavixReadouts, DensityRefusesWhatWouldBreakTheDivision)
{
    ReadoutsHarness h;
    // 1e-50 is below a float's range. Each refusal returns false and leaves the density at 1.
    for (double bad : {0.0, -0.5, 1e-50, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(h.readouts.SetDensity(bad)) << bad;
        EXPECT_FLOAT_EQ(h.readouts.Density, 1) << bad;
    }
    EXPECT_TRUE(h.readouts.SetDensity(2));
    EXPECT_FLOAT_EQ(h.readouts.Density, 2);
}

} // namespace TavixReadoutsTest
