#include "sensors/aux_processor.h"
#include "core/con_exchange.h"
#include "sensors/con_globals.h"
#include "sensors/seawater.h"
#include "support/data_folder_fixture.h"
#include "receiver_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

struct Expect {
    std::optional<double> altitude{}, heading{}, pressure{}, turns{};
};

void checkRec(const TAuxDataRec& r, const Expect& e, const char* line)
{
    SCOPED_TRACE(line);
    auto one = [](bool valid, double v, uint8_t flags, uint8_t bit, const std::optional<double>& want) {
        EXPECT_EQ(valid, want.has_value());
        EXPECT_EQ(bool(flags & bit), want.has_value());
        if (want) {
            EXPECT_NEAR(v, *want, 1e-9);
        }
    };
    one(r.AltitudeValid, r.Altitude, r.Flags, TAuxDataRec::AltitudeBit, e.altitude);
    one(r.HeadingValid, r.Heading, r.Flags, TAuxDataRec::HeadingBit, e.heading);
    one(r.PressureValid, r.Pressure, r.Flags, TAuxDataRec::PressureBit, e.pressure);
    one(r.TurnsValid, r.Turns, r.Flags, TAuxDataRec::TurnsBit, e.turns);
}

// A probe whose counts read straight: pressure counts / 1000 bar, conductivity counts / 1000
// mS/cm, temperature counts / 1000 °C.
struct AuxSentences : ::testing::Test {
    TestSupport::TDataFolderFixture data;
    std::optional<TAuxProcessor> probe;

    void loadProbe()
    {
        data.write("Dorvat.txt", "probe\n0\n0.01\n0\n0\n0.001\n0\n0\n0\n0.001\n");
        probe.emplace();
        ASSERT_TRUE(probe->CTD().CoefficientsLoaded);
    }
    // "$CTSTA" and eleven more fields, padded to length with the last field.
    static QString line(const char* p, const char* t, const char* c, int length = 41)
    {
        QString s = QString("$CTSTA,0,%1,%2,%3,0,0,0,0,0,0,").arg(p, t, c);
        while (s.size() < length)
            s += u'0';
        return s;
    }
};

} // namespace

TEST_F(AuxSentences, SingleValueAndNmeaLines)
{
    struct Case {
        const char* line;
        Expect expect;
    };
    const Case cases[] = {
        {"12.5M", {.altitude = 12.5}},
        {"M", {}},
        {"1M", {}},
        {"12.5m\r\n", {.altitude = 12.5}},                   // upper-cased; line ends are blanks
        {"*0001014.52", {.pressure = 14.52}},               // the first five characters go
        {"*000114.52BAR", {.pressure = 14.52 * 14.5037681}},
        {"*00", {}},                                         // too short to hold a value
        {"*0001", {}},
        {"L0012346", {.turns = 12.35}},                      // characters 2..8 / 1000, two decimals
        {"L", {}},                                           // a short line: no value
        {"$SDDBT,40.2,f,12.3,M,6.7,F", {.altitude = 12.3}},
        {"$SDDBT,M,12.3", {}},                               // "M" first: nothing before it
        {"$GPRMC,1,A,2,N,3,E,4.5,123.4,5,6,A", {.heading = 123.4}},
        {"$GPRMC,1,A,2,N,3,E,4.5,123.4,5,6", {}},            // 11 fields
        {"CTA,X,12.5@7", {.turns = 12.5}},                   // the last "@" and after go
        {"$PCTA,X,7.25", {}},                                // first six neither start nor end with CTA
        {"   CTA,X,7.25", {.turns = 7.25}},                  // the first six end with CTA
        {"CTA,X", {}},                                       // no field 2: unreadable
    };
    for (const Case& c : cases) {
        TAuxProcessor aux;
        aux.Rec.Altitude = aux.Rec.Pressure = 99;   // values not read keep their numbers
        EXPECT_TRUE(aux.ParseSentence(c.line));
        EXPECT_EQ(aux.Rec.Text, QString::fromLatin1(c.line));
        checkRec(aux.Rec, c.expect, c.line);
        EXPECT_TRUE(aux.HasData());
    }
}

TEST_F(AuxSentences, RefusedCharacterLeavesEverything)
{
    TAuxProcessor aux;
    ASSERT_TRUE(aux.ParseSentence("12.5M"));
    for (const char* bad : {"10.0\tM", "#12M", "12:5M", "\"1\",2"}) {
        EXPECT_FALSE(aux.ParseSentence(bad)) << bad;
        EXPECT_EQ(aux.Rec.Text, "12.5M");
        EXPECT_TRUE(aux.Rec.AltitudeValid);
    }
}

// A field sent empty is no value: its flag stays clear and the value keeps its number. A field
// that is there and 0 is 0.
TEST_F(AuxSentences, EmptyFieldsBringNoValue)
{
    struct Case {
        bool real;   // as a receiver sent it (data/receiver_lines.nmea)
        const char* line;
        Expect expect;
    };
    const Case cases[] = {
        {false, "$SDDBT,,f,,M,,F*28", {}},
        {false, "$SDDBT,0.0,f,0.0,M,0.0,F", {.altitude = 0}},
        {false, "$GPRMC,120101,A,5030.5,N,00012.0,W,0.0,,100324,,", {}},
        {true, "$GPRMC,120824.76,A,3908.8199,N,00023.0832,W,00.0,000.0,130305,01.,W*62", {.heading = 0}},
        {true, "$GPRMC,225308,A,4527.458,S,16709.165,E,000.0,094.5,060601,024.1,E*6D", {.heading = 94.5}},
        {false, "L", {}},
        {false, "CTA,X,", {}},
        {false, "*0001", {}},
    };
    for (const Case& c : cases) {
        if (c.real) {
            EXPECT_TRUE(TestSupport::IsReceiverLine(c.line)) << c.line;
        }
        TAuxProcessor aux;
        aux.Rec.Altitude = aux.Rec.Heading = aux.Rec.Pressure = aux.Rec.Turns = 99;
        EXPECT_TRUE(aux.ParseSentence(c.line));
        checkRec(aux.Rec, c.expect, c.line);
        const TAuxDataRec& r = aux.Rec;
        for (auto [valid, value] : {std::pair{r.AltitudeValid, r.Altitude}, std::pair{r.HeadingValid, r.Heading},
                                    std::pair{r.PressureValid, r.Pressure}, std::pair{r.TurnsValid, r.Turns}})
            if (!valid) {
                EXPECT_EQ(value, 99) << c.line;
            }
    }
}

// A sentence damaged on its way (its checksum no longer fits) is refused like a line with a
// character the aux device never sends; one without a checksum is taken.
TEST_F(AuxSentences, WrongChecksumIsRefused)
{
    TAuxProcessor aux;
    ASSERT_TRUE(aux.ParseSentence("$SDDBT,40.2,f,12.3,M,6.7,F*01"));
    EXPECT_EQ(aux.Rec.Altitude, 12.3);
    EXPECT_FALSE(aux.ParseSentence("$SDDBT,40.2,f,19.3,M,6.7,F*01"));
    EXPECT_EQ(aux.Rec.Text, "$SDDBT,40.2,f,12.3,M,6.7,F*01");
    EXPECT_EQ(aux.Rec.Altitude, 12.3);
    EXPECT_TRUE(aux.Rec.AltitudeValid);
    EXPECT_TRUE(aux.ParseSentence("$SDDBT,40.2,f,19.3,M,6.7,F"));
    EXPECT_EQ(aux.Rec.Altitude, 19.3);
}

TEST_F(AuxSentences, PayloadCountIsChecked)
{
    TAuxProcessor aux;
    const uint8_t good[] = {5, 0, '1', '2', '.', '5', 'M', 'x'};
    EXPECT_TRUE(aux.ProcessAux(good, 44.5));
    EXPECT_EQ(aux.Rec.Text, "12.5M");
    EXPECT_EQ(aux.TimeStamp(), 44.5);

    const uint8_t past[] = {9, 0, '1', 'M'};
    EXPECT_FALSE(aux.ProcessAux(past, 45.0));
    EXPECT_FALSE(aux.ProcessAux(std::span<const uint8_t>(past, 1), 45.0));
    EXPECT_EQ(aux.Rec.Text, "12.5M");
    EXPECT_EQ(aux.TimeStamp(), 44.5);

    // As a message: the count at 15 against Length.
    TConMsg m(17 + 3);
    m.setMsgType(mtAuxData);
    m.setU16(15, 3);
    m.setBytes(17, "7.5", 3);
    QString text;
    EXPECT_TRUE(ReadAuxText(m, text));
    EXPECT_EQ(text, "7.5");
    m.setU16(15, 4);
    EXPECT_FALSE(ReadAuxText(m, text));
}

TEST_F(AuxSentences, SondeLinePairs)
{
    TAuxProcessor aux;
    ASSERT_TRUE(aux.ParseSentence("$XXYSI,1,12.5,20,14.5037681,99,junk,32,1025.5"));
    const TAuxCTDProcessor& ctd = aux.CTD();
    EXPECT_TRUE(ctd.Updated);
    EXPECT_EQ(ctd.Temperature, 12.5);
    EXPECT_NEAR(ctd.Pressure, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(ctd.Density, 1.0255);

    // A code that is no number ends the line; what came before stays.
    ASSERT_TRUE(aux.ParseSentence("$XXYSI,6,44.1,X,1,22,9"));
    EXPECT_EQ(ctd.Conductivity, 44.1);
    EXPECT_EQ(ctd.Depth, 0.0);
    // So does a known code's value that is no number, or a missing one.
    ASSERT_TRUE(aux.ParseSentence("$XXYSI,12,abc,22,9"));
    EXPECT_EQ(ctd.Salinity, 0.0);
    ASSERT_TRUE(aux.ParseSentence("$XXYSI,22"));
    EXPECT_EQ(ctd.Depth, 0.0);
}

TEST_F(AuxSentences, ProbeLineRunsTheWholeChain)
{
    loadProbe();
    const TConGlobals& g = TConGlobals::Current();
    ASSERT_TRUE(probe->ParseSentence(line("011000", "15000", "42914")));
    const TAuxCTDProcessor& ctd = probe->CTD();
    EXPECT_TRUE(ctd.Updated);
    EXPECT_DOUBLE_EQ(ctd.Pressure, 11.0);
    EXPECT_DOUBLE_EQ(ctd.SeaPressure, 11.0 + 1 - g.Barometer() / 1000);
    EXPECT_DOUBLE_EQ(ctd.Conductivity, 42.914);
    EXPECT_DOUBLE_EQ(ctd.Temperature, 15.0);
    double s = 0;
    ASSERT_TRUE(Seawater::PracticalSalinity(1.0, 15, ctd.SeaPressure * 10, s));
    EXPECT_DOUBLE_EQ(ctd.Salinity, s);
    EXPECT_DOUBLE_EQ(ctd.SoundVelocity, Seawater::SoundSpeed(s, 15, ctd.SeaPressure));
    EXPECT_DOUBLE_EQ(ctd.Density, Seawater::Density(s, 15, ctd.SeaPressure) / 1000);
    EXPECT_EQ(ctd.ProfileIndex(), 11);
    EXPECT_DOUBLE_EQ(ctd.MeanDensity, ctd.Density);
    EXPECT_DOUBLE_EQ(ctd.Depth, ctd.SeaPressure / ctd.MeanDensity * 10.19734607 * 9.80665 / g.Gravity());
}

TEST_F(AuxSentences, ProbeLineChecks)
{
    loadProbe();
    const TAuxCTDProcessor& ctd = probe->CTD();
    ASSERT_TRUE(probe->ParseSentence(line("011000", "15000", "42914", 40)));   // one short
    EXPECT_FALSE(ctd.Updated);
    ASSERT_TRUE(probe->ParseSentence(line("011000", "", "42914")));              // empty field
    EXPECT_FALSE(ctd.Updated);

    // Unreadable counts end the chain where they stand.
    ASSERT_TRUE(probe->ParseSentence(line("011000", "15X00", "42914")));
    EXPECT_TRUE(ctd.Updated);
    EXPECT_DOUBLE_EQ(ctd.Pressure, 11.0);
    EXPECT_EQ(ctd.Salinity, 0.0);

    TestSupport::TDataFolderFixture empty;   // no coefficient file: probe lines are ignored
    TAuxProcessor noProbe;
    ASSERT_TRUE(noProbe.ParseSentence(line("011000", "15000", "42914")));
    EXPECT_FALSE(noProbe.CTD().Updated);
}

TEST(AuxReadout, ShowsTheLastValueTheRecordCarries)
{
    const auto depth = [](double Psi) { return Psi / 2; };
    struct Row {
        std::optional<double> altitude, pressure, heading;
        bool withDepth;
        const char* want;   // UTF-8
    };
    const Row rows[] = {
        {{}, {}, {}, true, ""},
        {12.3456, {}, {}, true, "12.346m"},
        {12.3456, 7.0, {}, true, "3.50m"},
        {12.3456, 7.0, {}, false, "12.346m"},   // no depth from the pressure: the altitude stays
        {{}, 7.0, {}, false, ""},
        {12.3456, 7.0, 181.24, true, "181.2\xc2\xb0"},
    };
    for (const Row& r : rows) {
        TAuxDataRec rec;
        rec.AltitudeValid = r.altitude.has_value();
        rec.Altitude = r.altitude.value_or(99);
        rec.PressureValid = r.pressure.has_value();
        rec.Pressure = r.pressure.value_or(99);
        rec.HeadingValid = r.heading.has_value();
        rec.Heading = r.heading.value_or(99);
        const std::function<double(double)> toDepth = r.withDepth ? std::function<double(double)>(depth) : nullptr;
        EXPECT_EQ(AuxReadout(rec, toDepth), QString::fromUtf8(r.want)) << r.want;
    }
}
