#include "sensors/gps_processor.h"
#include "receiver_lines.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

struct GpsSentences : ::testing::Test {
    QDateTime now{QDate(2024, 3, 10), QTime(12, 0, 0), Qt::UTC};
    TGPSProcessor gps{[this] { return now; }};

    static TDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        return DateTimeToDouble(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC));
    }
};

} // namespace

TEST_F(GpsSentences, SentenceKindsAndSources)
{
    struct Case {
        const char* line;
        uint8_t flags, pos, course, heading, time;
    };
    const Case cases[] = {
        {"$GPGLL,5030.5000,N,00012.0000,W,120101.00,A*15", 0x23, 1, 0, 0, 1},
        {"$GPGLL,5030.5000,N,00012.0000,W,120101.00", 0x03, 1, 0, 0, 0},   // 6 fields: valid, no time
        {"$GPGLL,5030.5000,N,00012.0000,W,120101.00,V", 0x00, 0, 0, 0, 0},
        {"$GPRMC,120101,A,5030.5,N,00012.0,W,3.5,271.0,100324,,", 0x2F, 2, 1, 0, 2},
        {"$GNRMC,120101,A,5030.5,N,00012.0,W,3.5,271.0,100324", 0x2F, 2, 1, 0, 2},
        {"$GPRMC,120101,V,5030.5,N,00012.0,W,3.5,271.0,100324", 0x00, 0, 0, 0, 0},
        {"$GPGGA,120101,5030.5,N,00012.0,W,1,08,0.9,45.5,M,47.0,M,,*65", 0x63, 3, 0, 0, 3},
        {"$GPGGA,120101,5030.5,N,00012.0,W,6,08,0.9,45.5", 0x00, 0, 0, 0, 0},
        {"$GPGGA,120101,5030.5,N,00012.0,W,0,08,0.9,45.5", 0x00, 0, 0, 0, 0},   // no fix: no time either
        {"$GPGGA,120101,5030.5,N,00012.0,W,2,08,0.9", 0x23, 3, 0, 0, 3},        // no height field
        {"$GPZDA,120101.00,10,03,2024,00,00", 0x20, 0, 0, 0, 4},
        {"$GPVTG,271.0,T,,M,3.5,N,6.5,K", 0x0C, 0, 2, 0, 0},
        {"$HEHDT,123.4,T", 0x10, 0, 0, 1, 0},
        {"$hehdt,123.4,T", 0x10, 0, 0, 1, 0},
        {"$GPGSV,3,1,11", 0x00, 0, 0, 0, 0},
        {"$GPHDT", 0x00, 0, 0, 0, 0},          // fewer than 3 fields
        {"GPHDT,1,2", 0x00, 0, 0, 0, 0},       // no "$"
        {"$HDT,1,2", 0x10, 0, 0, 1, 0},        // four characters are enough, with no talker
        {"", 0x00, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        gps.ProcessSentence(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(gps.Rec.Flags, c.flags);
        EXPECT_EQ(gps.Rec.PosSource, c.pos);
        EXPECT_EQ(gps.Rec.CourseSource, c.course);
        EXPECT_EQ(gps.Rec.HeadingSource, c.heading);
        EXPECT_EQ(gps.Rec.TimeSource, c.time);
        EXPECT_EQ(gps.HasData(), c.flags != 0);
    }
}

TEST_F(GpsSentences, Values)
{
    gps.ProcessSentence("$GPGGA,120101,5030.5000,S,00012.0000,W,1,08,0.9,45.5,M");
    EXPECT_NEAR(gps.Rec.Latitude, -50.508333333, 1e-9);
    EXPECT_NEAR(gps.Rec.Longitude, -0.2, 1e-12);
    EXPECT_EQ(gps.Rec.Height, 45.5);

    // A position without height sets it back to 0; course and speed keep their old numbers
    // when a sentence does not bring them.
    gps.ProcessSentence("$GPRMC,120101,A,0130.0,N,17959.4,E,3.5,271.0,100324");
    EXPECT_DOUBLE_EQ(gps.Rec.Latitude, 1.5);
    EXPECT_DOUBLE_EQ(gps.Rec.Longitude, 179.99);
    EXPECT_EQ(gps.Rec.Height, 0.0);
    EXPECT_EQ(gps.Rec.Course, 271.0);
    EXPECT_EQ(gps.Rec.Speed, 3.5);
    gps.ProcessSentence("$GPVTG,,T,,M,,N,,K");   // empty fields bring nothing
    EXPECT_EQ(gps.Rec.Flags, 0x00);
    EXPECT_EQ(gps.Rec.Course, 271.0);
    EXPECT_EQ(gps.Rec.Latitude, 1.5);

    // Angles: the two digits before the point start the minutes; no point reads as ddmm.
    EXPECT_DOUBLE_EQ(TGPSProcessor::ReadAngle("5030", "N"), 50.5);
    EXPECT_DOUBLE_EQ(TGPSProcessor::ReadAngle("30.5", "N"), 30.5 / 60);
    EXPECT_DOUBLE_EQ(TGPSProcessor::ReadAngle("x030.0", "S"), -0.5);   // degrees unreadable: 0
    EXPECT_DOUBLE_EQ(TGPSProcessor::ReadAngle("", "W"), 0.0);
    EXPECT_DOUBLE_EQ(TGPSProcessor::ReadAngle("5030.0", "s"), 50.5);   // only "S" and "W" turn it
}

TEST_F(GpsSentences, TimeFields)
{
    struct Case {
        const char* time;
        TDateTime expect;
    };
    const TDateTime present = at(2024, 3, 10, 12, 0, 0);
    const Case cases[] = {
        {"235959.99", at(2024, 3, 10, 23, 59, 59, 990)},
        {"101112.5", at(2024, 3, 10, 10, 11, 12, 500)},   // one decimal is tenths
        {"101112.", at(2024, 3, 10, 10, 11, 12)},
        {"101112", at(2024, 3, 10, 10, 11, 12)},
        {"1011121", at(2024, 3, 10, 10, 11, 12)},         // no point: the rest is not read
        {"246000", present},
        {"236000", present},
        {"235960", present},
        {"10111", present},                                // short
        {"1a1112", present},
        {"101112.x5", present},
    };
    for (const Case& c : cases) {
        gps.ProcessSentence(QString("$GPGGA,%1,5030.5,N,00012.0,W,1").arg(c.time));
        EXPECT_EQ(gps.Rec.Flags & TGPSRec::TimeBit, TGPSRec::TimeBit) << c.time;
        EXPECT_NEAR(gps.Rec.Time, c.expect, 0.5 / MsPerDay) << c.time;
    }
    // An empty time field is no time: the record keeps the last one.
    const TDateTime last = gps.Rec.Time;
    gps.ProcessSentence("$GPGGA,,5030.5,N,00012.0,W,1");
    EXPECT_EQ(gps.Rec.Flags, 0x03);
    EXPECT_EQ(gps.Rec.TimeSource, 0);
    EXPECT_EQ(gps.Rec.Time, last);
}

// Just after midnight, a line timed just before it belongs to yesterday; RMC and ZDA carry
// their own date.
TEST_F(GpsSentences, DateAtMidnight)
{
    now = QDateTime(QDate(2024, 3, 10), QTime(0, 0, 5), Qt::UTC);
    const TDateTime yesterday = at(2024, 3, 9, 23, 59, 58);
    gps.ProcessSentence("$GPGGA,235958,5030.5,N,00012.0,W,1");
    EXPECT_EQ(gps.Rec.Time, yesterday);
    gps.ProcessSentence("$GPGLL,5030.5,N,00012.0,W,235958,A");
    EXPECT_EQ(gps.Rec.Time, yesterday);
    gps.ProcessSentence("$GPGLL,5030.5,N,00012.0,W,000003,A");
    EXPECT_EQ(gps.Rec.Time, at(2024, 3, 10, 0, 0, 3));

    // The other way round: the computer's clock already past midnight of the next day.
    now = QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59), Qt::UTC);
    gps.ProcessSentence("$GPGGA,000001,5030.5,N,00012.0,W,1");
    EXPECT_EQ(gps.Rec.Time, at(2024, 3, 10, 0, 0, 1));

    const struct {
        const char* line;
        TDateTime expect;
    } dated[] = {
        {"$GPRMC,235958,A,5030.5,N,00012.0,W,3.5,271.0,080324", at(2024, 3, 8, 23, 59, 58)},
        {"$GPRMC,235958,A,5030.5,N,00012.0,W,3.5,271.0,080324*00", at(2024, 3, 8, 23, 59, 58)},   // checksum
        {"$GPRMC,235958,A,5030.5,N,00012.0,W,3.5,271.0,310299", at(2024, 3, 9, 23, 59, 58)},    // 31 Feb
        {"$GPRMC,120000,A,5030.5,N,00012.0,W,3.5,271.0,010199", at(1999, 1, 1, 12, 0, 0)},      // not 2099
        {"$GPZDA,235958.00,07,03,2024,00,00", at(2024, 3, 7, 23, 59, 58)},
        {"$GPZDA,235958.00,07,03,2024*66", at(2024, 3, 7, 23, 59, 58)},
        {"$GPZDA,235958.00,xx,03,2024", at(2024, 3, 9, 23, 59, 58)},                           // nearest day
    };
    for (const auto& c : dated) {
        gps.ProcessSentence(c.line);
        EXPECT_EQ(gps.Rec.Time, c.expect) << c.line;
    }
}

TEST_F(GpsSentences, CommaTextSplitting)
{
    // Blanks separate fields as commas do; quotes group; the checksum stays on the last field.
    gps.ProcessSentence("  $GPHDT 45.5,T*0D\r\n");
    EXPECT_EQ(gps.Rec.Heading, 45.5);
    gps.ProcessSentence("$GPVTG,\"12.5\",T,,M,\"3\"\"\",N");
    EXPECT_EQ(gps.Rec.Course, 12.5);
    EXPECT_EQ(gps.Rec.Speed, 0.0);   // 3" is no number
    EXPECT_EQ(gps.Rec.Flags, 0x0C);
}

// Receivers send a field empty when they have no value for it (no heading yet, no course at
// rest): the field's bit stays clear and the record keeps its last number. A field that is there
// and 0 is a 0.
TEST_F(GpsSentences, EmptyFieldsBringNoValue)
{
    struct Case {
        bool real;   // as a receiver sent it (data/receiver_lines.nmea)
        const char* line;
        uint8_t flags, course, time;
        double courseDeg, knots, heading, latitude;
    };
    // Before each line: course 77, speed 7, heading 77, latitude 1.
    const Case cases[] = {
        {true, "$GPHDT,,T*1B", 0x00, 0, 0, 77, 7, 77, 1},
        {true, "$GPVTG,,T,,M,,N,,K,N*2C", 0x00, 0, 0, 77, 7, 77, 1},
        {true, "$GPGGA,,,,,,0,,,,M,,M,,*66", 0x00, 0, 0, 77, 7, 77, 1},
        {true, "$GPZDA,193913.00,07,09,2018,00,00*63", 0x20, 0, 4, 77, 7, 77, 1},
        {true, "$GNRMC,171926.00,A,4404.14063,N,12118.85478,W,0.117,,180315,,,A*76", 0x2B, 1, 2, 77, 0.117, 77,
         44 + 4.14063 / 60},
        {true, "$GNVTG,,T,,M,0.117,N,0.216,K,A*3F", 0x08, 2, 0, 77, 0.117, 77, 1},
        {true, "$GPVTG,0.00,T,,,0.00,N,0.00,K,A*70", 0x0C, 2, 0, 0, 0, 77, 1},
        {true, "$GPRMC,120824.76,A,3908.8199,N,00023.0832,W,00.0,000.0,130305,01.,W*62", 0x2F, 1, 2, 0, 0, 77,
         39 + 8.8199 / 60},
        {true, "$APHDM,218.634,M*39", 0x00, 0, 0, 77, 7, 77, 1},   // magnetic: not this processor's
        {false, "$GPRMC,,A,5030.5,N,00012.0,W,3.5,271.0,100324", 0x0F, 1, 0, 271, 3.5, 77, 50.508333333},
        {false, "$GPRMC,120101,A,,N,00012.0,W,,271.0,100324", 0x24, 1, 2, 271, 7, 77, 1},
        {false, "$GPGLL,,,,,120101.00,A", 0x20, 0, 1, 77, 7, 77, 1},
        {false, "$GPHDT,0.0,T", 0x10, 0, 0, 77, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.real) {
            EXPECT_TRUE(TestSupport::IsReceiverLine(c.line));
        }
        gps.Rec.Course = gps.Rec.Heading = 77;
        gps.Rec.Speed = 7;
        gps.Rec.Latitude = 1;
        gps.ProcessSentence(c.line);
        EXPECT_EQ(gps.Rec.Flags, c.flags);
        EXPECT_EQ(gps.Rec.CourseSource, c.course);
        EXPECT_EQ(gps.Rec.TimeSource, c.time);
        EXPECT_EQ(gps.Rec.HeadingSource, (c.flags & TGPSRec::HeadingBit) ? 1 : 0);
        EXPECT_NEAR(gps.Rec.Course, c.courseDeg, 1e-9);
        EXPECT_NEAR(gps.Rec.Speed, c.knots, 1e-9);
        EXPECT_NEAR(gps.Rec.Heading, c.heading, 1e-9);
        EXPECT_NEAR(gps.Rec.Latitude, c.latitude, 1e-9);
    }

    // A GGA without its altitude has a position but no height.
    gps.ProcessSentence("$GPGGA,120101,5030.5,N,00012.0,W,1,08,0.9,,M,47.0,M,,");
    EXPECT_EQ(gps.Rec.Flags, 0x23);
    const QString magellan = "$GPGGA,120824.76,3908.8199,N,00023.0832,W,1,06,2.1,00176,M,,,,*39";
    ASSERT_TRUE(TestSupport::IsReceiverLine(magellan));
    gps.ProcessSentence(magellan);
    EXPECT_EQ(gps.Rec.Flags, 0x63);
    EXPECT_EQ(gps.Rec.Height, 176.0);
}

// A receiver that reports quality 1 from no satellite in use has no fix yet: nothing of the
// sentence is taken, as with quality 0. Its next sentence, from four satellites, is a fix.
TEST_F(GpsSentences, NoSatelliteInUseIsNoFix)
{
    const QString none = "$GPGGA,095304.802,2712.6520,S,15303.1397,E,1,00,17.0,3.0,M,42.2,M,,*7E";
    const QString four = "$GPGGA,095305.802,2712.6547,S,15303.1350,E,1,04,21.1,3.0,M,42.2,M,,*75";
    ASSERT_TRUE(TestSupport::IsReceiverLine(none));
    ASSERT_TRUE(TestSupport::IsReceiverLine(four));
    gps.Rec.Latitude = 1;
    gps.ProcessSentence(none);
    EXPECT_EQ(gps.Rec.Flags, 0x00);
    EXPECT_EQ(gps.Rec.PosSource, 0);
    EXPECT_EQ(gps.Rec.Latitude, 1.0);
    gps.ProcessSentence(four);
    EXPECT_EQ(gps.Rec.Flags, 0x63);
    EXPECT_EQ(gps.Rec.PosSource, 3);
    EXPECT_NEAR(gps.Rec.Latitude, -(27 + 12.6547 / 60), 1e-9);

    // A count left empty says nothing against the fix.
    gps.ProcessSentence("$GPGGA,095305.802,2712.6547,S,15303.1350,E,1,,21.1,3.0,M");
    EXPECT_EQ(gps.Rec.Flags, 0x63);
}

// Noise on the serial line flips a digit of a latitude: the checksum the receiver computed no
// longer fits and the sentence is dropped whole. Without a checksum there is nothing to check.
TEST_F(GpsSentences, ChecksumsThatAreThereAreChecked)
{
    const QString sent = "$GNGGA,171926.00,4404.14063,N,12118.85478,W,1,12,0.91,1147.2,M,-21.3,M,,*44";
    ASSERT_TRUE(TestSupport::IsReceiverLine(sent));
    QString flipped = sent;
    flipped.replace("4404.14063", "4414.14063");

    gps.ProcessSentence(sent);
    EXPECT_EQ(gps.Rec.Flags, 0x63);
    const double latitude = 44 + 4.14063 / 60;
    EXPECT_NEAR(gps.Rec.Latitude, latitude, 1e-9);

    gps.ProcessSentence(flipped);
    EXPECT_EQ(gps.Rec.Flags, 0x00);
    EXPECT_EQ(gps.Rec.PosSource, 0);
    EXPECT_EQ(gps.Rec.TimeSource, 0);
    EXPECT_NEAR(gps.Rec.Latitude, latitude, 1e-9);

    gps.ProcessSentence(flipped.left(flipped.indexOf(u'*')));
    EXPECT_EQ(gps.Rec.Flags, 0x63);
    EXPECT_NEAR(gps.Rec.Latitude, 44 + 14.14063 / 60, 1e-9);
}
