/*
 * Drives a TAltimeter from head lines and checks what it pushes to its views, to the global values
 * node and to channel 1. RecordingAltView serves as both panel view and read-out view and keeps
 * the last argument of each call. AltimeterRig supplies an active TConGlobals for the altimeter's
 * two globals roles and feeds it altitude lines through HeadAux. The later tests put the real
 * TAltitudePanel widget in the panel role and open TfrmAltOptions, whose controls write each
 * change straight into the altimeter's settings. Every test builds its own rig, so history,
 * settings and globals start afresh.
 */
#include "pellix/altimeter/alt_options_form.h"
#include "pellix/altimeter/altimeter.h"
#include "pellix/altimeter/altitude_panel.h"
#include "pellix/altimeter/aux_route.h"
#include "sensors/con_globals.h"
#include "support/globals_fixture.h"
#include "support/pump.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLineSeries>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Pellix;

namespace {

// 12:34:56 on some day.
constexpr TDateTime PanelTime = 46000 + (12 * 3600 + 34 * 60 + 56) / 86400.0;

// Implements both view interfaces on one object and keeps the last argument of each call. The
// counters show how often the chart and the colours were set, and the optionals stay empty until
// their call comes.
struct RecordingAltView : TAltitudePanelView, TAuxReadoutView
{
    std::vector<TAltChartPoint> chart;
    int charts = 0;
    // Holds -1 until the altimeter first sets the axis.
    double axisMaximum = -1;
    QString led;
    std::optional<TLedColours> colours;
    int colourCalls = 0;
    std::optional<bool> ledVisible;
    QString readout;
    bool readoutShown = false;

    void ShowAltChart(const std::vector<TAltChartPoint>& Points) override
    {
        chart = Points;
        ++charts;
    }
    void SetAltAxisMaximum(double Maximum) override { axisMaximum = Maximum; }
    void ShowLedText(const QString& Text) override { led = Text; }
    void SetLedColours(const TLedColours& C) override
    {
        colours = C;
        ++colourCalls;
    }
    void SetLedVisible(bool Visible) override { ledVisible = Visible; }
    void ShowAuxReadout(const QString& Text) override
    {
        readout = Text;
        readoutShown = true;
    }
    void HideAuxReadout() override { readoutShown = false; }
};

TAltSettings AltSettings(int Gating, int Hold, int Averaging, int LedColour = 0, bool LedEnabled = true)
{
    TAltSettings S;
    S.Gating = Gating;
    S.Hold = Hold;
    S.Averaging = Averaging;
    S.LedColour = LedColour;
    S.LedEnabled = LedEnabled;
    return S;
}

TAuxDataRec AltitudeRec(const QString& Text, double Altitude)
{
    TAuxDataRec R;
    R.Text = Text;
    R.Altitude = Altitude;
    R.AltitudeValid = true;
    return R;
}

// The altimeter on the real global values node of a rig, the views recorded.
class AltimeterRig : public GlobalsFixture::GlobalsRig
{
public:
    AltimeterRig()
    {
        attach(globals);
        globals.SetActive(true);
    }
    ~AltimeterRig() { globals.SetActive(false); }

    // One altitude line from the head.
    void altitude(TAltimeter& A, double Value)
    {
        // The line text and the record text are the same string here; the refused-line test below
        // breaks that on purpose.
        const QString text = QStringLiteral("%1").arg(Value);
        A.HeadAux(text, AltitudeRec(text, Value), PanelTime);
    }

    TConGlobals globals;
};

struct AltimeterPanelRig : AltimeterRig
{
    RecordingAltView view;
    // Members start in declaration order after the base, so the view and the globals exist before
    // the altimeter takes them. The clock always returns PanelTime.
    TAltimeter alt{view, view, globals, globals, [] { return PanelTime; }};
};

} // namespace

TEST(AltimeterFilter, LedShowsTheAverageOverFilledEntriesWhileThePanelShows)
{
    AltimeterPanelRig r;
    r.alt.LoadAltSettings(AltSettings(1, 0, 3));   // averaging 20
    r.alt.SetPanelVisible(true);
    // With averaging 20 and one value written, the LED shows the mean of that one value, with two
    // decimals as FormatAltitude writes them.
    r.altitude(r.alt, 10.0);
    EXPECT_EQ(r.view.led, "10.00");   // not a twentieth of it
    EXPECT_EQ(r.view.readout, "10.000m");
    // The chart has as many points as the averaging count, and slots not yet written are drawn at
    // 0.001.
    ASSERT_EQ(r.view.chart.size(), 20u);
    EXPECT_DOUBLE_EQ(r.view.chart.back().Current, 10.0);
    EXPECT_DOUBLE_EQ(r.view.chart.back().Average, 10.0);
    EXPECT_DOUBLE_EQ(r.view.chart.front().Current, 0.001);   // not yet filled: drawn on the axis
    r.altitude(r.alt, 11.0);
    EXPECT_EQ(r.view.led, "10.50");

    // The LED switched off: its text goes at the next value.
    TAltSettings off = r.alt.Settings();
    off.LedEnabled = false;
    // SetSettings hides the LED at once, but its text is cleared only by the next value.
    r.alt.SetSettings(off);
    EXPECT_EQ(r.view.ledVisible, false);
    r.altitude(r.alt, 11.0);
    EXPECT_EQ(r.view.led, "");

    // The panel hidden: the read-out still shows, the history keeps still.
    r.alt.SetPanelVisible(false);
    // Snapshots that show the hidden panel neither writes history nor redraws the chart.
    const int written = r.alt.History().Written;
    const int charts = r.view.charts;
    r.altitude(r.alt, 12.5);
    EXPECT_EQ(r.view.readout, "12.500m");
    EXPECT_EQ(r.alt.History().Written, written);
    EXPECT_EQ(r.view.charts, charts);
}

TEST(AltimeterFilter, ChartMaximumFollowsAcceptedValuesAndHoldsEveryPoint)
{
    AltimeterPanelRig r;
    r.alt.LoadAltSettings(AltSettings(1, 0, 0));   // gate 20 %, no hold, average 5
    r.alt.SetPanelVisible(true);
    // Showing the panel sets the axis to the starting scale of 10 before any value arrives.
    EXPECT_EQ(r.view.axisMaximum, 10);
    struct Row {
        double A;
        int ChartMax;        // the scale the accepted values set
        double Axis;         // what the axes show
    };
    // With hold 0 every value is written, but only accepted ones move ChartMax. The axis covers
    // every point drawn: 12.0 lifts it to 20 while the scale stays 10, and 200 lifts it to 210.
    const Row rows[] = {
        {5.0, 10, 10},     // a first value is taken, never accepted
        {5.5, 10, 10},     // accepted below 10
        {12.0, 10, 20},    // outside the gate: taken, scale kept, axis raised to hold it
        {12.5, 30, 30},    // accepted from 10
        {40.0, 30, 50},
        {41.0, 50, 50},    // accepted from 30
        {200.0, 50, 210},
    };
    for (const Row& R : rows) {
        SCOPED_TRACE(R.A);
        r.altitude(r.alt, R.A);
        EXPECT_EQ(r.alt.ChartMax(), R.ChartMax);
        EXPECT_DOUBLE_EQ(r.view.axisMaximum, R.Axis);
    }
}

TEST(AltimeterFilter, LedColoursFollowTheIndexAndAnyIndexSetsVisibility)
{
    AltimeterPanelRig r;
    // Index 6 is one past the colour table. Even indexes enable the LED and odd ones disable it.
    for (int index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        // Reset so that each load's colour calls are counted alone.
        r.view.colourCalls = 0;
        r.alt.LoadAltSettings(AltSettings(1, 0, 3, index, index % 2 == 0));
        EXPECT_EQ(r.view.ledVisible, index % 2 == 0);
        if (index < LedColourCount) {
            ASSERT_EQ(r.view.colourCalls, 1);
            EXPECT_EQ(r.view.colours->Active, LedColours(index)->Active);
            EXPECT_EQ(r.view.colours->Inactive, LedColours(index)->Inactive);
        } else {
            EXPECT_EQ(r.view.colourCalls, 0);   // an unknown colour only shows or hides the LED
        }
    }
    // Stored indexes outside their tables take the defaults; the LED colour is kept.
    r.alt.LoadAltSettings(AltSettings(10, 6, 4, 9));
    EXPECT_EQ(r.alt.Settings().Gating, 1);
    EXPECT_EQ(r.alt.Settings().Hold, 0);
    EXPECT_EQ(r.alt.Settings().Averaging, 3);
    EXPECT_EQ(r.alt.Settings().LedColour, 9);
}

TEST(AltimeterFilter, AuxLineFeedsEnvironmentCompassAndChannelOne)
{
    AltimeterPanelRig r;
    r.alt.LoadAltSettings(AltSettings(1, 0, 3));
    r.alt.SubCompassIsGlobal = true;
    // nullopt means channel 1 is closed. The lambdas below read and record through these locals.
    std::optional<int> channel1;   // closed
    std::vector<QString> sent;
    r.alt.Channel1Type = [&] { return channel1; };
    r.alt.SendOnChannel1 = [&](const QString& Text) { sent.push_back(Text); };

    // Channel 1 closed: the barometer and the course still show, the compass still turns.
    TAuxDataRec baro;
    baro.Text = QStringLiteral("H123.4R1.0P2.0");
    baro.Pressure = 100.0;
    baro.PressureValid = true;
    r.alt.HeadAux(baro.Text, baro, PanelTime);
    EXPECT_EQ(r.view.readout, QLocale::c().toString(r.globals.PressureToDepth(100.0), 'f', 2) + "m");
    EXPECT_NEAR(r.globals.SubCompass().Heading, 123.4, 1e-9);
    EXPECT_TRUE(sent.empty());

    // The heading now outranks the pressure in the read-out, and the compass follows the H field
    // of the new text.
    TAuxDataRec course = baro;
    course.Text = QStringLiteral("H45.0R0P0");
    course.Heading = 45.04;
    course.HeadingValid = true;
    r.alt.HeadAux(course.Text, course, PanelTime);
    EXPECT_EQ(r.view.readout, QString::fromUtf8("45.0\xc2\xb0"));
    EXPECT_NEAR(r.globals.SubCompass().Heading, 45.0, 1e-9);

    // Open: the unchanged line goes out for "Sonar Aux" and "Aux + Cursor" only.
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        sent.clear();
        // Setting the optional opens channel 1 with that output type. The text, carriage return
        // included, is repeated unchanged for types 0 and 2 only.
        channel1 = type;
        r.alt.HeadAux(QStringLiteral("12.5,M\r"), AltitudeRec(QStringLiteral("12.5,M\r"), 12.5), PanelTime);
        if (type == 0 || type == 2) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], "12.5,M\r");
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }

    // Without "SubCompassIsGlobal" the vehicle compass is left alone.
    r.alt.SubCompassIsGlobal = false;
    // An empty record with a heading in its text: with the flag off, the compass keeps 45.
    r.alt.HeadAux(QStringLiteral("H270.0R0P0"), TAuxDataRec{}, PanelTime);
    EXPECT_NEAR(r.globals.SubCompass().Heading, 45.0, 1e-9);
}

TEST(AltimeterFilter, ReadoutHidesAtTheTenthTickAndALineTheProcessorRefusedBringsNothing)
{
    AltimeterPanelRig r;
    r.alt.LoadAltSettings(AltSettings(1, 0, 3));
    r.alt.SetPanelVisible(true);
    r.altitude(r.alt, 3.0);
    // The read-out stays up for AuxHoldTicks - 1 ticks and goes at tick AuxHoldTicks.
    for (int tick = 1; tick < AuxHoldTicks; ++tick) {
        r.alt.Tick();
        ASSERT_TRUE(r.view.readoutShown) << tick;
    }
    r.alt.Tick();
    EXPECT_FALSE(r.view.readoutShown);

    // The processor kept the record of an earlier line: this one brings no altitude, so the
    // last value is neither shown again nor filtered twice.
    std::vector<QString> sent;
    r.alt.Channel1Type = [] { return std::optional<int>(0); };
    r.alt.SendOnChannel1 = [&](const QString& Text) { sent.push_back(Text); };
    const int written = r.alt.History().Written;
    // The record's text is not the line's. No read-out appears and no history is written, but
    // channel 1, open with type 0, still gets the line.
    r.alt.HeadAux(QStringLiteral("#garbled\x01"), AltitudeRec(QStringLiteral("3"), 3.0), PanelTime);
    EXPECT_FALSE(r.view.readoutShown);
    EXPECT_EQ(r.alt.History().Written, written);
    ASSERT_EQ(sent.size(), 1u);   // still repeated as it came
}

// --- the panel's widgets -------------------------------------------------------------------

struct AltitudePanelRig : AltimeterRig
{
    // The real panel widget takes the panel role, and the recording view takes only the read-out
    // role.
    RecordingAltView readout;
    TAltitudePanel panel;
    TAltimeter alt{panel, readout, globals, globals, [] { return PanelTime; }};
};

TEST(AltimeterFilter, PanelDrawsTheLedAverageAndTheChart)
{
    AltitudePanelRig r;
    r.panel.resize(200, 350);
    r.panel.show();
    // Averaging index 1 gives ten points, and colour index 5 is red: full red when lit, 0x80 red
    // when unlit.
    r.alt.LoadAltSettings(AltSettings(1, 0, 1, 5));   // average 10, red
    r.alt.SetPanelVisible(true);
    EXPECT_EQ(r.panel.LedColours().Active, QColor(0xFF, 0, 0));
    EXPECT_EQ(r.panel.LedColours().Inactive, QColor(0x80, 0, 0));

    for (double a : {20.0, 21.0, 22.0})
        r.altitude(r.alt, a);
    // The mean of 20, 21 and 22 shows on the LED text and the LCD. The current series ends with 22
    // at X 10, and the average series starts at 21 at X 1 though that slot was never written.
    EXPECT_EQ(r.panel.LedText(), "21.00");
    EXPECT_DOUBLE_EQ(r.panel.stDigAlt->value(), 21.0);
    ASSERT_EQ(r.panel.serAltCurrent->count(), 10);
    ASSERT_EQ(r.panel.serAltAverage->count(), 10);
    EXPECT_EQ(r.panel.serAltCurrent->at(9), QPointF(10, 22.0));
    EXPECT_EQ(r.panel.serAltAverage->at(0), QPointF(1, 21.0));
    // Both axes take ChartMax, which accepted values between 10 and 30 set to 30.
    EXPECT_EQ(r.panel.leftAxis->max(), 30);
    EXPECT_EQ(r.panel.rightAxis->max(), 30);

    TAltSettings s = r.alt.Settings();
    s.LedEnabled = false;
    r.alt.SetSettings(s);
    EXPECT_TRUE(r.panel.panDigAlt->isHidden());
}

TEST(AltimeterOptions, ShowTheSettingsAndGateGatingOnHold)
{
    AltitudePanelRig r;
    // Gating index 4, hold 0, averaging index 2, colour 3 (green), LED off.
    r.alt.LoadAltSettings(AltSettings(4, 0, 2, 3, false));
    TfrmAltOptions dialog(r.alt, &r.panel);
    EXPECT_EQ(dialog.windowTitle(), "Altimeter Options");
    EXPECT_EQ(dialog.cbGating->currentText(), "50%");
    EXPECT_EQ(dialog.cbLastHold->currentText(), "0");
    EXPECT_EQ(dialog.cbAveraging->currentText(), "15");
    EXPECT_EQ(dialog.cbLedColour->currentText(), "Green");
    EXPECT_FALSE(dialog.cbLedEnabled->isChecked());
    EXPECT_FALSE(dialog.cbGating->isEnabled());   // hold 0: every rejected value is taken anyway
    EXPECT_EQ(dialog.cbGating->count(), 10);
    EXPECT_EQ(dialog.cbGating->itemText(9), "100%");

    // Colour 7 has no entry, so the combo selects none; hold 3 enables the gating choice.
    r.alt.LoadAltSettings(AltSettings(0, 3, 0, 7));
    TfrmAltOptions unknown(r.alt, &r.panel);
    EXPECT_EQ(unknown.cbLedColour->currentIndex(), -1);
    EXPECT_TRUE(unknown.cbGating->isEnabled());
}

TEST(AltimeterOptions, ApplyEachChangeAtOnce)
{
    AltitudePanelRig r;
    r.alt.LoadAltSettings(AltSettings(1, 0, 3, 0));
    r.alt.SetPanelVisible(true);
    r.altitude(r.alt, 8.0);
    TfrmAltOptions dialog(r.alt, &r.panel);

    // Index 4 is fuchsia, and the panel's LED colours change as soon as the setting does.
    dialog.cbLedColour->setCurrentIndex(4);
    EXPECT_EQ(r.alt.Settings().LedColour, 4);
    EXPECT_EQ(r.panel.LedColours().Active, QColor(0xFF, 0, 0xFF));

    dialog.cbLastHold->setCurrentIndex(2);
    EXPECT_EQ(r.alt.Settings().Hold, 2);
    EXPECT_TRUE(dialog.cbGating->isEnabled());
    // Gating is enabled once hold is non-zero; the last entry is 100 %.
    dialog.cbGating->setCurrentIndex(9);
    EXPECT_EQ(r.alt.Settings().Gating, 9);

    dialog.cbAveraging->setCurrentIndex(0);
    EXPECT_EQ(r.alt.Settings().Averaging, 0);
    EXPECT_EQ(r.panel.serAltCurrent->count(), 5);   // drawn again over the new count

    dialog.cbLedEnabled->setChecked(false);
    EXPECT_FALSE(r.alt.Settings().LedEnabled);
    EXPECT_TRUE(r.panel.panDigAlt->isHidden());

    // Closing undoes nothing: there is no Cancel.
    dialog.reject();
    EXPECT_EQ(r.alt.Settings().LedColour, 4);
    EXPECT_EQ(r.alt.Settings().Hold, 2);
}

TEST(AltimeterOptions, RunModallyFromTheSetupButton)
{
    AltitudePanelRig r;
    // The setup button calls RunAltOptions, which returns only after the modal dialog closes.
    r.panel.OnChartSetup = [&r] { RunAltOptions(r.alt, &r.panel); };
    r.panel.show();
    bool seen = false;
    QTimer closer;
    // Polls every 10 ms for the options dialog as the active modal widget and rejects it, which
    // lets the click below return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TfrmAltOptions*>(QApplication::activeModalWidget())) {
            seen = true;
            d->reject();
        }
    });
    closer.start(10);
    QTimer giveUp;   // a dialog that never showed must not hold the test
    giveUp.setSingleShot(true);
    // After the patience time any modal widget is closed, so a dialog that never appeared fails on
    // seen instead of hanging.
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    giveUp.start(TestSupport::DefaultPatienceMs);
    r.panel.butChartSetup->click();   // returns once the dialog is closed
    EXPECT_TRUE(seen);
}
