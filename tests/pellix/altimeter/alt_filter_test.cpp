/*
 * Checks the altitude filter as plain functions on a TAltHistory. FilterAltitude takes one reading
 * under a TAltSettings, writes it (or writes the last value again while holding) and reports
 * whether it passed the gate. The tests then read the history's newest entry, average, write count
 * and chart points. AltChartMax, FormatAltitude, CheckedAltSettings, LedColours and RouteAux are
 * checked from their inputs alone. Each test starts from a fresh history, so no state passes
 * between tests.
 */
#include "pellix/altimeter/alt_filter.h"
#include "pellix/altimeter/aux_route.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Pellix;

namespace {

// 12:34:56 on some day.
constexpr TDateTime Noon = 46000 + (12 * 3600 + 34 * 60 + 56) / 86400.0;

// Sets only the three table indexes; every other field keeps its TAltSettings default.
TAltSettings Settings(int Gating, int Hold, int Averaging)
{
    TAltSettings S;
    S.Gating = Gating;
    S.Hold = Hold;
    S.Averaging = Averaging;
    return S;
}

// The value in the AltNewest slot, which the checks below treat as the last value written.
double Newest(const TAltHistory& H)
{
    return H.Entries[AltNewest].Value;
}

}  // namespace

TEST(AltimeterFilter, ZerosNeverPassTheGateAndHoldTwoRepeatsTwiceThenTakesTheZero)
{
    const TAltSettings S = Settings(9, 2, 0);   // gate 100 %, hold 2, average 5
    TAltHistory H;
    TAltFilterResult R = FilterAltitude(H, 10.0, Noon, S);
    EXPECT_FALSE(R.Accepted);   // a first value has nothing to pass
    // HaveValue is set even though the first reading was not accepted.
    EXPECT_TRUE(H.HaveValue);

    // Zero is outside any gate around 10, so with hold 2 it is held: the history writes 10 again
    // instead of the zero.
    R = FilterAltitude(H, 0.0, Noon, S);
    EXPECT_TRUE(R.Held);
    EXPECT_DOUBLE_EQ(Newest(H), 10.0);
    R = FilterAltitude(H, 0.0, Noon, S);
    EXPECT_TRUE(R.Held);
    EXPECT_DOUBLE_EQ(Newest(H), 10.0);
    // The third zero exhausts the hold. It is written though still not accepted, and HoldCount
    // starts again from 0.
    R = FilterAltitude(H, 0.0, Noon, S);
    EXPECT_FALSE(R.Held);
    EXPECT_FALSE(R.Accepted);
    EXPECT_EQ(Newest(H), 0.0);
    EXPECT_EQ(H.HoldCount, 0);

    // Averaging index 0 gives five points, with X running 1..5 from oldest to newest.
    const std::vector<TAltChartPoint> P = AltChartPoints(H, S);
    ASSERT_EQ(P.size(), 5u);
    EXPECT_EQ(P.front().X, 1);
    EXPECT_EQ(P.back().X, 5);
    EXPECT_DOUBLE_EQ(P.back().Current, 0.001);   // an exact zero is drawn just above the axis
    EXPECT_DOUBLE_EQ(P[3].Current, 10.0);
    EXPECT_EQ(P.back().Label, "12:34:56");
    // Written so far are 10, the two held repeats of 10, and 0: 30 over 4, not over 5.
    EXPECT_DOUBLE_EQ(P.back().Average, 30.0 / 4);   // four values written so far

    // A zero never passes, whatever the gate and however often it comes.
    for (int Gating = 0; Gating < GatingCount; ++Gating) {
        TAltHistory Z;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(FilterAltitude(Z, 0.0, Noon, Settings(Gating, 0, 0)).Accepted);
    }
}

TEST(AltimeterFilter, GateBoundsAreStrict)
{
    struct Row {
        double A;
        bool Accepted;
        int ChartMax;
    };
    // A previous value of 10 and a 20 % gate leave the open band 8..12, so the bounds themselves
    // fail. An accepted value sets ChartMax through AltChartMax (11.99 gives 30, 8.01 gives 10); a
    // rejected one reports 0.
    for (const Row& R : {Row{12.0, false, 0}, Row{8.0, false, 0}, Row{11.99, true, 30}, Row{8.01, true, 10},
                         Row{10.0, true, 30}, Row{-10.0, false, 0}}) {
        SCOPED_TRACE(R.A);
        TAltHistory H;
        const TAltSettings S = Settings(1, 0, 0);   // gate 20 %
        FilterAltitude(H, 10.0, Noon, S);
        const TAltFilterResult F = FilterAltitude(H, R.A, Noon, S);
        EXPECT_EQ(F.Accepted, R.Accepted);
        EXPECT_EQ(F.ChartMax, R.ChartMax);
        // With hold 0 a rejected value is still taken.
        EXPECT_DOUBLE_EQ(Newest(H), R.A);
    }
    // The scale steps up at 10 and at 30, and each bound belongs to the higher step.
    EXPECT_EQ(AltChartMax(9.99), 10);
    EXPECT_EQ(AltChartMax(10), 30);
    EXPECT_EQ(AltChartMax(29.99), 30);
    EXPECT_EQ(AltChartMax(30), 50);
}

TEST(AltimeterFilter, ReadoutSwitchesDecimalsAtTenAndHundredWhateverTheLocale)
{
    // Kept so the default locale can be restored at the end. German writes a decimal comma, and
    // the rows still expect a point.
    const QLocale Was;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Row {
        double V;
        const char* Text;
    };
    // Three decimals below 10, two from 10, one from 100. Negative, zero and NaN all read 0.000.
    for (const Row& R : {Row{9.5, "9.500"}, Row{10.0, "10.00"}, Row{123.4, "123.4"}, Row{-3.2, "0.000"}, Row{0, "0.000"},
                         Row{std::numeric_limits<double>::quiet_NaN(), "0.000"}, Row{1234.56, "1234.6"}}) {
        SCOPED_TRACE(R.Text);
        EXPECT_EQ(FormatAltitude(R.V), R.Text);
    }
    QLocale::setDefault(Was);
}

TEST(AltimeterFilter, AverageCountsOnlyEntriesWrittenSinceCleared)
{
    const TAltSettings S = Settings(1, 0, 3);   // average 20
    TAltHistory H;
    // The average divides by the entries written since clearing, so one value averages to itself.
    FilterAltitude(H, 10.0, Noon, S);
    EXPECT_DOUBLE_EQ(H.Average, 10.0);   // not a twentieth of it
    FilterAltitude(H, 11.0, Noon, S);
    EXPECT_DOUBLE_EQ(H.Average, 10.5);

    // Once the history is full, the newest twenty: values 1..25 average 6..25.
    TAltHistory Full;
    // Written stops growing at AltHistorySize once the twentieth value is in.
    for (int i = 1; i <= 25; ++i)
        FilterAltitude(Full, i, Noon, S);
    EXPECT_DOUBLE_EQ(Full.Average, (6 + 25) / 2.0);
    EXPECT_EQ(Full.Written, AltHistorySize);

    // Clearing resets the average and HaveValue, and the next value again averages over itself
    // alone.
    ClearAltHistory(Full);
    EXPECT_EQ(Full.Average, 0.0);
    EXPECT_FALSE(Full.HaveValue);
    FilterAltitude(Full, 4.0, Noon, S);
    EXPECT_DOUBLE_EQ(Full.Average, 4.0);

    // A count of zero yields 0 rather than a division by zero.
    AverageAltitude(H, 0);
    EXPECT_EQ(H.Average, 0.0);
}

TEST(AltimeterFilter, StoredIndexesOutsideTheTablesTakeTheirDefaults)
{
    // Gating 10, Hold 6 and Averaging 4 lie past their tables and fall back to 1, 0 and 3; -1 does
    // the same.
    const TAltSettings Bad = CheckedAltSettings(Settings(10, 6, 4));
    EXPECT_EQ(Bad.Gating, 1);
    EXPECT_EQ(Bad.Hold, 0);
    EXPECT_EQ(Bad.Averaging, 3);
    const TAltSettings Negative = CheckedAltSettings(Settings(-1, -1, -1));
    EXPECT_EQ(Negative.Gating, 1);
    EXPECT_EQ(Negative.Hold, 0);
    EXPECT_EQ(Negative.Averaging, 3);
    // The last index of each table is kept as it is.
    const TAltSettings Good = CheckedAltSettings(Settings(9, 5, 0));
    EXPECT_EQ(Good.Gating, 9);
    EXPECT_EQ(Good.Hold, 5);
    EXPECT_EQ(Good.Averaging, 0);

    // An "Averaging" of 4 would read a table entry past its end and then before the history:
    // it averages twenty and draws twenty points.
    TAltHistory H;
    const TAltSettings Stored = Settings(10, 6, 4);
    for (int i = 1; i <= 25; ++i)
        FilterAltitude(H, i, Noon, Stored);
    EXPECT_DOUBLE_EQ(H.Average, (6 + 25) / 2.0);
    EXPECT_EQ(AltChartPoints(H, Stored).size(), 20u);
}

TEST(AltimeterFilter, ValuesThatAreNotNumbersLeaveTheHistoryAsItWas)
{
    const TAltSettings S = Settings(1, 0, 0);
    TAltHistory H;
    FilterAltitude(H, 10.0, Noon, S);
    const TAltHistory Before = H;
    for (double V : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        // Each non-finite reading, a day later, is neither accepted nor held, and nothing is
        // written.
        const TAltFilterResult R = FilterAltitude(H, V, Noon + 1, S);
        EXPECT_FALSE(R.Accepted);
        EXPECT_FALSE(R.Held);
    }
    EXPECT_EQ(H.Written, Before.Written);
    EXPECT_EQ(H.Average, Before.Average);
    EXPECT_EQ(Newest(H), 10.0);
}

TEST(AltimeterFilter, LedColoursByIndexAndNoneOutside)
{
    struct Row {
        int Index;
        const char* Name;
        QRgb Active, Inactive;
    };
    // Inactive keeps the lit channels of Active at 0x80 instead of 0xFF. rgb() carries alpha in
    // its top byte, hence the mask.
    for (const Row& R : {Row{0, "White", 0xFFFFFF, 0x808080}, Row{1, "Cyan", 0x00FFFF, 0x008080},
                         Row{2, "Yellow", 0xFFFF00, 0x808000}, Row{3, "Green", 0x00FF00, 0x008000},
                         Row{4, "Fuchsia", 0xFF00FF, 0x800080}, Row{5, "Red", 0xFF0000, 0x800000}}) {
        SCOPED_TRACE(R.Name);
        const auto C = LedColours(R.Index);
        ASSERT_TRUE(C.has_value());
        EXPECT_EQ(C->Active.rgb() & 0xFFFFFF, R.Active);
        EXPECT_EQ(C->Inactive.rgb() & 0xFFFFFF, R.Inactive);
        EXPECT_EQ(LedColourName(R.Index), R.Name);
    }
    // Only indexes 0..5 have colours; 6 and -1 give no value.
    EXPECT_FALSE(LedColours(6).has_value());
    EXPECT_FALSE(LedColours(-1).has_value());
}

TEST(AltimeterFilter, AuxRecordUpdatesReadoutsAndCompassWithChannelOneClosed)
{
    // RouteAux converts a pressure through this function, so a pressure of 10 below reads 7.00m.
    const auto Depth = [](double Psi) { return Psi * 0.7; };
    TAuxDataRec Rec;
    Rec.Text = QStringLiteral("$ALT,12.3,M");
    Rec.AltitudeValid = true;
    Rec.Altitude = 12.3;

    TAuxRouteState Closed;
    Closed.AltitudePanelVisible = true;
    Closed.SubCompassIsGlobal = true;
    // The panel is visible and a global compass is wanted, with channel 1 closed. The altitude
    // reads with three decimals and is passed to the filter.
    TAuxRoute R = RouteAux(Rec, Closed, Depth);
    EXPECT_EQ(R.Readout, "12.300m");
    EXPECT_TRUE(R.FilterAltitude);
    EXPECT_DOUBLE_EQ(R.Altitude, 12.3);
    EXPECT_FALSE(R.RepeatOnChannel1);
    EXPECT_TRUE(R.FeedSubCompass);   // the compass does not wait for an output port

    // A valid pressure outranks the altitude in the read-out. A valid heading outranks both and is
    // shown with one decimal, while the altitude is still filtered.
    Rec.PressureValid = true;
    Rec.Pressure = 10.0;
    EXPECT_EQ(RouteAux(Rec, Closed, Depth).Readout, "7.00m");
    Rec.HeadingValid = true;
    Rec.Heading = 181.24;
    R = RouteAux(Rec, Closed, Depth);
    EXPECT_EQ(R.Readout, QString::fromUtf8("181.2\xc2\xb0"));
    EXPECT_TRUE(R.FilterAltitude);

    // The panel hidden: the read-out still shows, nothing is filtered; no global compass asked.
    TAuxRouteState Hidden;
    // Hidden keeps the default state: panel not visible, compass not global, channel 1 closed.
    Rec.PressureValid = Rec.HeadingValid = false;
    R = RouteAux(Rec, Hidden, Depth);
    EXPECT_EQ(R.Readout, "12.300m");
    EXPECT_FALSE(R.FilterAltitude);
    EXPECT_FALSE(R.FeedSubCompass);

    // Only the repeat needs channel 1 open, with output type 0 or 2.
    for (int Type : {0, 1, 2, 3}) {
        TAuxRouteState Open = Closed;
        Open.Channel1Open = true;
        Open.Channel1Type = Type;
        EXPECT_EQ(RouteAux(Rec, Open, Depth).RepeatOnChannel1, Type == 0 || Type == 2) << Type;
    }
    // A line with no value is still repeated.
    TAuxDataRec Empty;
    TAuxRouteState Open;
    Open.Channel1Open = true;
    R = RouteAux(Empty, Open, Depth);
    EXPECT_TRUE(R.RepeatOnChannel1);
    EXPECT_TRUE(R.Readout.isEmpty());
}
