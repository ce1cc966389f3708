#include "pellix/altimeter/alt_options_form.h"
#include "pellix/altimeter/altimeter.h"
#include "pellix/altimeter/altitude_panel.h"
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
constexpr TDateTime Noon = 46000 + (12 * 3600 + 34 * 60 + 56) / 86400.0;

struct RecordingAltView : TAltitudePanelView, TAuxReadoutView
{
    std::vector<TAltChartPoint> chart;
    int charts = 0;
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

TAltSettings Settings(int Gating, int Hold, int Averaging, int LedColour = 0, bool LedEnabled = true)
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
        const QString text = QStringLiteral("%1").arg(Value);
        A.HeadAux(text, AltitudeRec(text, Value), Noon);
    }

    TConGlobals globals;
};

class AltimeterPanel : public ::testing::Test, public AltimeterRig
{
protected:
    RecordingAltView view;
    TAltimeter alt{view, view, globals, globals, [] { return Noon; }};
};

} // namespace

TEST_F(AltimeterPanel, LedShowsTheAverageOverFilledEntriesWhileThePanelShows)
{
    alt.LoadAltSettings(Settings(1, 0, 3));   // averaging 20
    alt.SetPanelVisible(true);
    altitude(alt, 10.0);
    EXPECT_EQ(view.led, "10.00");   // not a twentieth of it
    EXPECT_EQ(view.readout, "10.000m");
    ASSERT_EQ(view.chart.size(), 20u);
    EXPECT_DOUBLE_EQ(view.chart.back().Current, 10.0);
    EXPECT_DOUBLE_EQ(view.chart.back().Average, 10.0);
    EXPECT_DOUBLE_EQ(view.chart.front().Current, 0.001);   // not yet filled: drawn on the axis
    altitude(alt, 11.0);
    EXPECT_EQ(view.led, "10.50");

    // The LED switched off: its text goes at the next value.
    TAltSettings off = alt.Settings();
    off.LedEnabled = false;
    alt.SetSettings(off);
    EXPECT_EQ(view.ledVisible, false);
    altitude(alt, 11.0);
    EXPECT_EQ(view.led, "");

    // The panel hidden: the read-out still shows, the history keeps still.
    alt.SetPanelVisible(false);
    const int written = alt.History().Written;
    const int charts = view.charts;
    altitude(alt, 12.5);
    EXPECT_EQ(view.readout, "12.500m");
    EXPECT_EQ(alt.History().Written, written);
    EXPECT_EQ(view.charts, charts);
}

TEST_F(AltimeterPanel, ChartMaximumFollowsAcceptedValuesAndHoldsEveryPoint)
{
    alt.LoadAltSettings(Settings(1, 0, 0));   // gate 20 %, no hold, average 5
    alt.SetPanelVisible(true);
    EXPECT_EQ(view.axisMaximum, 10);
    struct Row {
        double A;
        int ChartMax;        // the scale the accepted values set
        double Axis;         // what the axes show
    };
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
        altitude(alt, R.A);
        EXPECT_EQ(alt.ChartMax(), R.ChartMax);
        EXPECT_DOUBLE_EQ(view.axisMaximum, R.Axis);
    }
}

TEST_F(AltimeterPanel, LedColoursFollowTheIndexAndAnyIndexSetsVisibility)
{
    for (int index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        view.colourCalls = 0;
        alt.LoadAltSettings(Settings(1, 0, 3, index, index % 2 == 0));
        EXPECT_EQ(view.ledVisible, index % 2 == 0);
        if (index < LedColourCount) {
            ASSERT_EQ(view.colourCalls, 1);
            EXPECT_EQ(view.colours->Active, LedColours(index)->Active);
            EXPECT_EQ(view.colours->Inactive, LedColours(index)->Inactive);
        } else {
            EXPECT_EQ(view.colourCalls, 0);   // an unknown colour only shows or hides the LED
        }
    }
    // Stored indexes outside their tables take the defaults; the LED colour is kept.
    alt.LoadAltSettings(Settings(10, 6, 4, 9));
    EXPECT_EQ(alt.Settings().Gating, 1);
    EXPECT_EQ(alt.Settings().Hold, 0);
    EXPECT_EQ(alt.Settings().Averaging, 3);
    EXPECT_EQ(alt.Settings().LedColour, 9);
}

TEST_F(AltimeterPanel, AuxLineFeedsEnvironmentCompassAndChannelOne)
{
    alt.LoadAltSettings(Settings(1, 0, 3));
    alt.SubCompassIsGlobal = true;
    std::optional<int> channel1;   // closed
    std::vector<QString> sent;
    alt.Channel1Type = [&] { return channel1; };
    alt.SendOnChannel1 = [&](const QString& Text) { sent.push_back(Text); };

    // Channel 1 closed: the barometer and the course still show, the compass still turns.
    TAuxDataRec baro;
    baro.Text = QStringLiteral("H123.4R1.0P2.0");
    baro.Pressure = 100.0;
    baro.PressureValid = true;
    alt.HeadAux(baro.Text, baro, Noon);
    EXPECT_EQ(view.readout, QLocale::c().toString(globals.PressureToDepth(100.0), 'f', 2) + "m");
    EXPECT_NEAR(globals.SubCompass().Heading, 123.4, 1e-9);
    EXPECT_TRUE(sent.empty());

    TAuxDataRec course = baro;
    course.Text = QStringLiteral("H45.0R0P0");
    course.Heading = 45.04;
    course.HeadingValid = true;
    alt.HeadAux(course.Text, course, Noon);
    EXPECT_EQ(view.readout, QString::fromUtf8("45.0\xc2\xb0"));
    EXPECT_NEAR(globals.SubCompass().Heading, 45.0, 1e-9);

    // Open: the unchanged line goes out for "Sonar Aux" and "Aux + Cursor" only.
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        sent.clear();
        channel1 = type;
        alt.HeadAux(QStringLiteral("12.5,M\r"), AltitudeRec(QStringLiteral("12.5,M\r"), 12.5), Noon);
        if (type == 0 || type == 2) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], "12.5,M\r");
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }

    // Without "SubCompassIsGlobal" the vehicle compass is left alone.
    alt.SubCompassIsGlobal = false;
    alt.HeadAux(QStringLiteral("H270.0R0P0"), TAuxDataRec{}, Noon);
    EXPECT_NEAR(globals.SubCompass().Heading, 45.0, 1e-9);
}

TEST_F(AltimeterPanel, ReadoutHidesAtTheTenthTickAndALineTheProcessorRefusedBringsNothing)
{
    alt.LoadAltSettings(Settings(1, 0, 3));
    alt.SetPanelVisible(true);
    altitude(alt, 3.0);
    for (int tick = 1; tick < AuxHoldTicks; ++tick) {
        alt.Tick();
        ASSERT_TRUE(view.readoutShown) << tick;
    }
    alt.Tick();
    EXPECT_FALSE(view.readoutShown);

    // The processor kept the record of an earlier line: this one brings no altitude, so the
    // last value is neither shown again nor filtered twice.
    std::vector<QString> sent;
    alt.Channel1Type = [] { return std::optional<int>(0); };
    alt.SendOnChannel1 = [&](const QString& Text) { sent.push_back(Text); };
    const int written = alt.History().Written;
    alt.HeadAux(QStringLiteral("#garbled\x01"), AltitudeRec(QStringLiteral("3"), 3.0), Noon);
    EXPECT_FALSE(view.readoutShown);
    EXPECT_EQ(alt.History().Written, written);
    ASSERT_EQ(sent.size(), 1u);   // still repeated as it came
}

// --- the panel's widgets -------------------------------------------------------------------

class AltitudePanelWidget : public ::testing::Test, public AltimeterRig
{
protected:
    RecordingAltView readout;
    TAltitudePanel panel;
    TAltimeter alt{panel, readout, globals, globals, [] { return Noon; }};
};

TEST_F(AltitudePanelWidget, AltimeterFilterDrawsTheLedAndTheChart)
{
    panel.resize(200, 350);
    panel.show();
    alt.LoadAltSettings(Settings(1, 0, 1, 5));   // average 10, red
    alt.SetPanelVisible(true);
    EXPECT_EQ(panel.LedColours().Active, QColor(0xFF, 0, 0));
    EXPECT_EQ(panel.LedColours().Inactive, QColor(0x80, 0, 0));

    for (double a : {20.0, 21.0, 22.0})
        altitude(alt, a);
    EXPECT_EQ(panel.LedText(), "21.00");
    EXPECT_DOUBLE_EQ(panel.stDigAlt->value(), 21.0);
    ASSERT_EQ(panel.serAltCurrent->count(), 10);
    ASSERT_EQ(panel.serAltAverage->count(), 10);
    EXPECT_EQ(panel.serAltCurrent->at(9), QPointF(10, 22.0));
    EXPECT_EQ(panel.serAltAverage->at(0), QPointF(1, 21.0));
    EXPECT_EQ(panel.leftAxis->max(), 30);
    EXPECT_EQ(panel.rightAxis->max(), 30);

    TAltSettings s = alt.Settings();
    s.LedEnabled = false;
    alt.SetSettings(s);
    EXPECT_TRUE(panel.panDigAlt->isHidden());
}

TEST_F(AltitudePanelWidget, AltimeterOptionsShowTheSettingsAndGateGatingOnHold)
{
    alt.LoadAltSettings(Settings(4, 0, 2, 3, false));
    TfrmAltOptions dialog(alt, &panel);
    EXPECT_EQ(dialog.windowTitle(), "Altimeter Options");
    EXPECT_EQ(dialog.cbGating->currentText(), "50%");
    EXPECT_EQ(dialog.cbLastHold->currentText(), "0");
    EXPECT_EQ(dialog.cbAveraging->currentText(), "15");
    EXPECT_EQ(dialog.cbLedColour->currentText(), "Green");
    EXPECT_FALSE(dialog.cbLedEnabled->isChecked());
    EXPECT_FALSE(dialog.cbGating->isEnabled());   // hold 0: every rejected value is taken anyway
    EXPECT_EQ(dialog.cbGating->count(), 10);
    EXPECT_EQ(dialog.cbGating->itemText(9), "100%");

    alt.LoadAltSettings(Settings(0, 3, 0, 7));
    TfrmAltOptions unknown(alt, &panel);
    EXPECT_EQ(unknown.cbLedColour->currentIndex(), -1);
    EXPECT_TRUE(unknown.cbGating->isEnabled());
}

TEST_F(AltitudePanelWidget, AltimeterOptionsApplyEachChangeAtOnce)
{
    alt.LoadAltSettings(Settings(1, 0, 3, 0));
    alt.SetPanelVisible(true);
    altitude(alt, 8.0);
    TfrmAltOptions dialog(alt, &panel);

    dialog.cbLedColour->setCurrentIndex(4);
    EXPECT_EQ(alt.Settings().LedColour, 4);
    EXPECT_EQ(panel.LedColours().Active, QColor(0xFF, 0, 0xFF));

    dialog.cbLastHold->setCurrentIndex(2);
    EXPECT_EQ(alt.Settings().Hold, 2);
    EXPECT_TRUE(dialog.cbGating->isEnabled());
    dialog.cbGating->setCurrentIndex(9);
    EXPECT_EQ(alt.Settings().Gating, 9);

    dialog.cbAveraging->setCurrentIndex(0);
    EXPECT_EQ(alt.Settings().Averaging, 0);
    EXPECT_EQ(panel.serAltCurrent->count(), 5);   // drawn again over the new count

    dialog.cbLedEnabled->setChecked(false);
    EXPECT_FALSE(alt.Settings().LedEnabled);
    EXPECT_TRUE(panel.panDigAlt->isHidden());

    // Closing undoes nothing: there is no Cancel.
    dialog.reject();
    EXPECT_EQ(alt.Settings().LedColour, 4);
    EXPECT_EQ(alt.Settings().Hold, 2);
}

TEST_F(AltitudePanelWidget, AltimeterOptionsRunModallyFromTheSetupButton)
{
    panel.OnChartSetup = [this] { RunAltOptions(alt, &panel); };
    panel.show();
    bool seen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TfrmAltOptions*>(QApplication::activeModalWidget())) {
            seen = true;
            d->reject();
        }
    });
    closer.start(10);
    QTimer::singleShot(TestSupport::DefaultPatienceMs, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    panel.butChartSetup->click();   // returns once the dialog is closed
    EXPECT_TRUE(seen);
}
