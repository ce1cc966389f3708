/*
 * Tests the GPS, compass and aux-device windows by feeding sentences or records into a shared
 * TConGlobals and reading back panel texts, grey state and LED colour. The fixture wires that
 * globals node into the console parts together with the rig's timers, registry and clock. As a
 * result, each timers.Tick() call drives LED switch-off and the greying of stale values. Sentences
 * reach the windows only through the globals and their notify lists, never by calling a window
 * directly. The last test checks that each window holds one notify subscription and one timer
 * client for exactly as long as it lives.
 */
#include "sensors/aux_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/con_globals.h"
#include "sensors/mercator.h"
#include "shell/console_parts.h"
#include "shell/sensor_texts.h"
#include "shell/tools/aux_device_form.h"
#include "shell/tools/compass_form.h"
#include "shell/tools/gps_form.h"
#include "shell/tools/sensor_windows.h"
#include "shell/utility_forms.h"
#include "support/globals_fixture.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <memory>
#include <optional>

namespace {

using SensorTexts::FormatFixed;

// The global values node on a rig of its own, active, with the windows' parts.
class SensorWindows : public ::testing::Test, public GlobalsFixture::GlobalsRig
{
protected:
    SensorWindows()
    {
        attach(g);
        // A clock setter that always declines and fills in its reason, so nothing a test triggers
        // can change the host clock through the globals.
        g.ClockSetter = [](qint64, QString& Why) {
            Why = QStringLiteral("not in tests");
            return false;
        };
        g.SetActive(true);
        parts.Globals = &g;
        parts.Timers = &timers;
        parts.RegCtrl = &reg;
        parts.Clock = &clock;
    }
    // InstallUi hooks are static, so one set by a test would outlive its fixture; clearing them
    // here keeps tests independent.
    ~SensorWindows() override { TConGlobals::InstallUi({}); }

    // A compass line as the ship compass's serial link delivers it.
    void compassLine(const QString& Line)
    {
        // A line the processor rejects or that yields no data leaves the globals unchanged, so no
        // window is notified.
        compass.ProcessSentence(Line, 0);
        if (compass.HasData())
            g.SetShipCompass(compass.Rec);
    }
    // An aux line as the aux device's serial link delivers it.
    void auxLine(const QString& Line)
    {
        // As with the compass, the record is published only when the line parses and carries data;
        // the short-circuit skips HasData on a parse failure.
        if (aux.ParseSentence(Line) && aux.HasData())
            g.SetAuxData(aux.Rec);
    }
    // True only when the LED is on and its on-colour matches; an unlit LED with the right colour
    // does not count.
    static bool lit(const TALed* Led, const QColor& Colour) { return Led->Value() && Led->TrueColor() == Colour; }

    TConGlobals g;
    TConsoleParts parts;
    TCompassProcessor compass;
    TAuxProcessor aux;
};

// --- texts ----------------------------------------------------------------------------------

TEST_F(SensorWindows, FixedFormatsHaveTwoDecimalsUnlessToldOtherwise)
{
    // The cases show that bare %f gets two decimals, an explicit precision and width are kept
    // (-2.26 at width 6, one decimal, gives two spaces then -2.3), and %% becomes one percent
    // sign.
    const struct {
        const char* format;
        double value;
        const char* expect;
    } cases[] = {
        {"%f", 1.0 / 3, "0.33"},
        {"%.1f\u00B0", 123.46, "123.5\u00B0"},
        {"Depth: %.2fm", 10.006, "Depth: 10.01m"},
        {"%6.1f|", -2.26, "  -2.3|"},
        {"100%% %.0f", 7.6, "100% 8"},
        {"%d %", 1, "%d %"},                       // no float directive: copied
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expect)) << c.format;
}

TEST_F(SensorWindows, AuxTextIsTheFirstValueThatApplies)
{
    // The expected depth comes from the same conversion the code uses, so the case follows
    // whatever PressureToDepth returns for 29.4.
    const double depth = g.PressureToDepth(29.4);
    struct Case {
        const char* name;
        std::optional<double> altitude, heading, pressure, turns;
        const char* text;
        bool raw;
        std::optional<QString> expect;
    };
    // The precedence is altitude, then heading, then depth from pressure, then turns, then the raw
    // line. An empty line with no valid value gives nullopt, meaning nothing to show. In raw view
    // the line wins even over a valid altitude, and an empty line again gives nullopt.
    const Case cases[] = {
        {"altitude first", 12.5, 45.0, 29.4, 3.0, "line", false, QStringLiteral("Altitude: 12.50m")},
        {"heading before depth", {}, 45.0, 29.4, 3.0, "line", false, QString::fromUtf8("Heading: 45.0\u00B0")},
        {"depth from pressure", {}, {}, 29.4, 3.0, "line", false, FormatFixed("Depth: %.2fm", depth)},
        {"turns carry no unit", {}, {}, {}, 1.25, "line", false, QStringLiteral("Turns: 1.25")},
        {"no value: the line", {}, {}, {}, {}, "hello", false, QStringLiteral("hello")},
        {"nothing at all", {}, {}, {}, {}, "", false, std::nullopt},
        {"raw view: the line", 12.5, {}, {}, {}, "12.5M", true, QStringLiteral("12.5M")},
        {"raw view, no line", 12.5, {}, {}, {}, "", true, std::nullopt},
    };
    for (const Case& c : cases) {
        TAuxDataRec r;
        r.Text = QString::fromLatin1(c.text);
        r.AltitudeValid = c.altitude.has_value();
        r.Altitude = c.altitude.value_or(0);
        r.HeadingValid = c.heading.has_value();
        r.Heading = c.heading.value_or(0);
        r.PressureValid = c.pressure.has_value();
        r.Pressure = c.pressure.value_or(0);
        r.TurnsValid = c.turns.has_value();
        r.Turns = c.turns.value_or(0);
        EXPECT_EQ(SensorTexts::AuxText(r, c.raw, g), c.expect) << c.name;
    }
    // Guards the depth case against passing trivially: had the conversion given zero, the
    // expectation would be a plain 0.00.
    EXPECT_NE(FormatFixed("%.2f", depth), "0.00");   // the depth case shows a real conversion
}

// --- GPS ------------------------------------------------------------------------------------

TEST_F(SensorWindows, GpsCourseWithoutSpeedUpdatesCourseOnly)
{
    // A VTG record carrying only the course bit must fill the course panel and leave every other
    // panel empty; the tooltip names whichever panel fails.
    TfrmGPS w(nullptr, parts);
    TGPSRec rec;
    rec.CourseSource = TGPSRec::CourseVTG;
    rec.Course = 84.4;
    rec.Flags = TGPSRec::CourseBit;
    g.ApplyGPSRecord(QStringLiteral("$GPVTG"), rec);
    EXPECT_EQ(w.panCog->text(), FormatCourse(84.4));
    for (QLabel* p : {w.panSog, w.panHeading, w.panLat, w.panLon, w.panZone})
        EXPECT_TRUE(p->text().isEmpty()) << p->toolTip().toStdString();
}

TEST_F(SensorWindows, GpsPositionAsLatLonUtmOrNationalGrid)
{
    // A GGA fix at 49 degrees north, 12 degrees east, at 545.4 m, processed three times under
    // different output settings.
    const QString gga = QStringLiteral("$GPGGA,123520,4900.000,N,01200.000,E,1,08,0.9,545.4,M,46.9,M,,*41");
    TfrmGPS w(nullptr, parts);

    g.ProcessGPS(gga);
    TDmsPosRec dms;
    LatLonToDms(dms, {49, 12, 545.4});
    EXPECT_EQ(w.panLat->text(), FormatLat(dms));
    EXPECT_EQ(w.panLon->text(), FormatLon(dms));
    // In latitude/longitude mode the zone panel stays empty.
    EXPECT_EQ(w.panZone->text(), "");

    // LLtoEN switches the latitude and longitude panels to easting and northing.
    g.GPS.LLtoEN = true;
    g.ProcessGPS(gga);
    TGridPosRec utm;
    LatLonToUtm(utm, {49, 12, 545.4}, uint8_t(g.GPS.Ellipsoid));
    EXPECT_EQ(w.panLat->text(), FormatEasting(utm.Easting));
    EXPECT_EQ(w.panLon->text(), FormatNorthing(utm.Northing));
    // UTM zone number is floor((12 + 180) / 6) + 1 = 33, and band U covers 48 to 56 degrees north,
    // so 49 degrees north gives 33U.
    EXPECT_EQ(w.panZone->text(), "33U");

    g.GPS.IsUTM = false;   // the national grid has no zone: the old one goes
    g.ProcessGPS(gga);
    EXPECT_EQ(w.panZone->text(), "");
    // The latitude panel no longer shows the UTM easting, proving the national grid produced its
    // own figure.
    EXPECT_NE(w.panLat->text(), FormatEasting(utm.Easting));
}

// A valid RMC lights the LED lime and fills the position; after that, only timer ticks drive what
// follows.
TEST_F(SensorWindows, GpsGreysOnTheStaleReportAfterItsItemRanOut)
{
    TfrmGPS w(nullptr, parts);
    g.ProcessGPS(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
    const QString lat = w.panLat->text();
    ASSERT_FALSE(lat.isEmpty());
    EXPECT_TRUE(lit(w.rxLed, SensorTexts::Lime));

    // The LED is a one-tick flash.
    timers.Tick();
    EXPECT_FALSE(w.rxLed->Value());            // off on the next tick
    EXPECT_TRUE(w.panHeading->Grey());         // no heading came: greyed by the first report
    // Ticks two and three are still within the items' lifetime, so nothing the RMC did update is
    // grey yet.
    for (int tick = 2; tick <= 3; ++tick) {
        timers.Tick();
        EXPECT_FALSE(w.panLat->Grey()) << tick;
        EXPECT_FALSE(w.panCog->Grey()) << tick;
    }
    timers.Tick();                             // the fourth: the items run out
    for (TSensorValuePanel* p : {w.panLat, w.panLon, w.panZone, w.panCog, w.panSog}) {
        EXPECT_TRUE(p->Grey());
        EXPECT_EQ(p->TextColour(), SensorTexts::Grey);
    }
    // Greying keeps the last value visible instead of clearing it.
    EXPECT_EQ(w.panLat->text(), lat);          // still shown

    // A fresh report un-greys the panels straight away, without waiting for a tick.
    g.ProcessGPS(QStringLiteral("$GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*60"));
    EXPECT_FALSE(w.panLat->Grey());
    EXPECT_NE(w.panLat->TextColour(), SensorTexts::Grey);
}

// A notification whose record has no flags lights the LED red rather than lime, and it still goes
// out on the next tick.
TEST_F(SensorWindows, GpsLedRedWhenTheRecordBroughtNothing)
{
    TfrmGPS w(nullptr, parts);
    g.GPSNotify.Notify();   // no sentence yet: the record has no flags
    EXPECT_TRUE(lit(w.rxLed, SensorTexts::Red));
    timers.Tick();
    EXPECT_FALSE(w.rxLed->Value());
}

// Only the first of the three hooks is set. The test then checks that clicking Setup runs it once,
// and that the LLtoEN change it makes reaches the registry. The read default is false, so a
// missing key fails the test.
TEST_F(SensorWindows, GpsSetupButtonCallsTheHookAndSavesTheSettings)
{
    int calls = 0;
    TConGlobals::InstallUi({[&](TConGlobals& G) {
                                ++calls;
                                G.GPS.LLtoEN = true;
                            },
                            {}, {}});
    TfrmGPS w(nullptr, parts);
    w.btnSetup->click();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("GPS"), QStringLiteral("LLtoEN"), false));
}

// --- compass --------------------------------------------------------------------------------

TEST_F(SensorWindows, CompassShowsEachValueByItsFlag)
{
    // A heading-only HDT line sets the heading text and the compass dial; pitch and roll, never
    // flagged, show N/A.
    TfrmCompass w(nullptr, parts);
    compassLine(QStringLiteral("$HCHDT,271.5,T"));   // heading only
    EXPECT_EQ(w.panHeading->text(), QString::fromUtf8("271.5\u00B0"));
    EXPECT_EQ(w.panPitch->text(), "N/A");
    EXPECT_EQ(w.panRoll->text(), "N/A");
    EXPECT_DOUBLE_EQ(w.Compass->Compass(), 271.5);
    EXPECT_TRUE(lit(w.rxLED, SensorTexts::Lime));

    compassLine(QStringLiteral("P12R345"));           // pitch 12, roll 34 (its last digit unread)
    // The exact flag set proves this line brought no heading, so the unchanged heading text below
    // shows that panels update only for flagged values.
    ASSERT_EQ(g.ShipCompass().Flags, TCompassRec::PitchBit | TCompassRec::RollBit);
    EXPECT_EQ(w.panPitch->text(), QString::fromUtf8("12.0\u00B0"));
    EXPECT_EQ(w.panRoll->text(), QString::fromUtf8("34.0\u00B0"));
    EXPECT_DOUBLE_EQ(w.Attitude->Pitch(), g.ShipCompass().Pitch);
    EXPECT_DOUBLE_EQ(w.Attitude->Roll(), g.ShipCompass().Roll);
    EXPECT_EQ(w.panHeading->text(), QString::fromUtf8("271.5\u00B0"));
}

// Both windows run against one timer list. Each LED goes out on the first tick, and every panel
// stays fresh through three ticks and greys on the fourth, keeping its text.
TEST_F(SensorWindows, CompassAndAuxGreyOnTheFourthTickAndLedGoesOut)
{
    TfrmCompass c(nullptr, parts);
    TfrmAuxDevice a(nullptr, parts);
    compassLine(QStringLiteral("$C123.4R-1.5P2.5T21.0*7F"));
    auxLine(QStringLiteral("12.5M"));
    EXPECT_TRUE(lit(c.rxLED, SensorTexts::Lime));
    EXPECT_TRUE(lit(a.rxLED, SensorTexts::Lime));
    for (int tick = 1; tick <= 3; ++tick) {
        timers.Tick();
        EXPECT_FALSE(c.rxLED->Value());
        EXPECT_FALSE(a.rxLED->Value());
        for (TSensorValuePanel* p : {c.panHeading, c.panPitch, c.panRoll, a.panAuxData})
            EXPECT_FALSE(p->Grey()) << tick;
    }
    timers.Tick();
    for (TSensorValuePanel* p : {c.panHeading, c.panPitch, c.panRoll, a.panAuxData}) {
        EXPECT_TRUE(p->Grey());
        EXPECT_EQ(p->TextColour(), SensorTexts::Grey);
    }
    EXPECT_EQ(c.panHeading->text(), QString::fromUtf8("123.4\u00B0"));
    EXPECT_EQ(c.panRoll->text(), QString::fromUtf8("-1.5\u00B0"));
    EXPECT_EQ(a.panAuxData->text(), "Altitude: 12.50m");

    // Staleness is per window: new aux data un-greys the aux panel while the compass stays grey.
    auxLine(QStringLiteral("13.0M"));
    EXPECT_FALSE(a.panAuxData->Grey());
    EXPECT_TRUE(c.panHeading->Grey());
}

// --- aux device -----------------------------------------------------------------------------

TEST_F(SensorWindows, AuxAltitudeWinsOverPressureAndRawViewShowsTheLine)
{
    // A record with both altitude and pressure valid is published directly, bypassing the parser;
    // the altitude text wins.
    TfrmAuxDevice w(nullptr, parts);
    TAuxDataRec both;
    both.Text = QStringLiteral("alt and pressure");
    both.Altitude = 7.25;
    both.AltitudeValid = true;
    both.Pressure = 30;
    both.PressureValid = true;
    both.Flags = TAuxDataRec::AltitudeBit | TAuxDataRec::PressureBit;
    g.SetAuxData(both);
    EXPECT_EQ(w.panAuxData->text(), "Altitude: 7.25m");

    auxLine(QStringLiteral("L0012346"));
    EXPECT_EQ(w.panAuxData->text(), "Turns: 12.35");

    // Each click toggles RawView. While it is on, the next line is shown verbatim; after the
    // second click, the same line is formatted again.
    w.chkViewRawData->click();
    EXPECT_TRUE(w.RawView());
    auxLine(QStringLiteral("12.5M"));
    EXPECT_EQ(w.panAuxData->text(), "12.5M");
    w.chkViewRawData->click();
    auxLine(QStringLiteral("12.5M"));
    EXPECT_EQ(w.panAuxData->text(), "Altitude: 12.50m");
}

// A line with no values still shows through the text fallback, but the LED lights only for records
// that carry values.
TEST_F(SensorWindows, AuxLedStaysDarkForALineWithoutValues)
{
    TfrmAuxDevice w(nullptr, parts);
    auxLine(QStringLiteral("no values here"));
    EXPECT_EQ(w.panAuxData->text(), "no values here");
    EXPECT_FALSE(w.rxLED->Value());
}

// Each checkbox starts from its global flag, and clicking it flips that flag. The registry reads
// use the opposite default, so a key that SaveSettings failed to write makes the check fail.
TEST_F(SensorWindows, BothSwitchesAreWrittenWithTheSettings)
{
    g.ShipCompassAttitudeIsGlobal = true;
    TfrmCompass c(nullptr, parts);
    TfrmAuxDevice a(nullptr, parts);
    EXPECT_TRUE(c.chkIsGlobalAttitude->isChecked());
    EXPECT_FALSE(a.chkAuxIsEvent->isChecked());

    c.chkIsGlobalAttitude->click();
    a.chkAuxIsEvent->click();
    EXPECT_FALSE(g.ShipCompassAttitudeIsGlobal);
    EXPECT_TRUE(g.SerialAuxIsRemoteEvent);
    ASSERT_TRUE(g.SaveSettings());
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("Utilities"), QStringLiteral("ShipCompassAttitudeIsGlobal"), true));
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Utilities"), QStringLiteral("SerialAuxIsRemoteEvent"), false));

    auxLine(QStringLiteral("12.5M"));   // with the switch on, the line is the event string
    EXPECT_EQ(g.EventStr(), "12.5M");
}

// --- registration ---------------------------------------------------------------------------

TEST_F(SensorWindows, RegisteredWindowsSubscribeWhileTheyLive)
{
    // After registration, each kind's factory builds a hidden form with the expected caption. That
    // form adds exactly one notify subscriber and one timer client, and both are removed when the
    // form is destroyed.
    RegisterSensorWindows();
    const struct {
        TUtilityForm kind;
        const char* caption;
        TNotifyList* list;
    } cases[] = {{TUtilityForm::GPS, "GPS", &g.GPSNotify},
                 {TUtilityForm::Compass, "Compass", &g.ShipCompassNotify},
                 {TUtilityForm::AuxDevice, "Aux Device", &g.AuxDataNotify}};
    for (const auto& c : cases) {
        const int before = c.list->Count();
        const int clients = timers.ClientCount();
        std::unique_ptr<TfrmPopup> f(CreateUtilityForm(c.kind, parts, nullptr));
        ASSERT_TRUE(f) << c.caption;
        EXPECT_EQ(f->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(c.list->Count(), before + 1);
        EXPECT_EQ(timers.ClientCount(), clients + 1);
        f.reset();
        EXPECT_EQ(c.list->Count(), before);
        EXPECT_EQ(timers.ClientCount(), clients);
    }
    // The factories are cleared so the registration does not carry over into later tests.
    for (TUtilityForm k : {TUtilityForm::GPS, TUtilityForm::Compass, TUtilityForm::AuxDevice})
        SetUtilityFormFactory(k, {});
}

} // namespace
