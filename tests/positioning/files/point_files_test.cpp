/*
 * Tests point files: text files with "*" header lines (type and default identifier, record type,
 * coordinate type, ellipsoid, pen) followed by one point per line: name, position, identifier,
 * date, time, height and a joined flag. AppendPointToFile writes the header only when it creates
 * the file and then adds the line that PointFileLine builds. ReadPointFile fills a TNAVPointRec
 * and, with the ellipsoid it is given, works out each point's grid position from its latitude and
 * longitude, or the reverse for grid files. The tests compare written files with a golden file,
 * read hand-typed lines of every shape, and check the rounding of minutes and times both ways.
 */
#include "positioning/nav_files_support.h"

#include "positioning/files/point_file.h"

#include <QDate>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

class PointFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // A file of the header lines and then Lines, as a text editor would leave it (CR LF).
    QString pointFile(const QByteArray& lines, const QByteArray& coordType = "0")
    {
        const QString f = file("typed.txt");
        EXPECT_TRUE(NavFilesTest::writeAll(f, "*POINTFILEA,42,Typed\r\n*COORDTYPE," + coordType + "\r\n" + lines));
        return f;
    }
};

// A TDateTime is a day count plus a fraction of a day. For example, 12:34:56 adds 45296 / 86400,
// about 0.52426.
TDateTime at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return EncodeDate(QDate(y, mo, d)) + ((h * 60 + mi) * 60 + s) / 86400.0;
}

// A set with a pen, so the header gains a pen line; DefaultId -1 is written and read back.
TNAVPointRec featureSet()
{
    TNAVPointRec set;
    set.Title = QStringLiteral("New_Features");
    set.RecType = 2;
    set.DefaultId = -1;
    set.Pen = TPen{0x123456, TPen::pmCopy, TPen::psDot, 3};
    return set;
}

} // namespace

TEST_F(PointFiles, WrittenPointsReadBackWithEveryItem)
{
    TNAVPoint a;
    a.Name = QStringLiteral("Feature 1");
    a.Geog = {50.5123456, -1.2345678, 12.3};
    a.IdCode = 7;
    a.Time = at(2024, 3, 10, 12, 34, 56);
    TNAVPoint b;
    // A comma and quotes inside the name check that the written name is quoted and escaped so it
    // reads back whole.
    b.Name = QStringLiteral("Wreck, \"big\"");
    b.Geog = {-33.9, 151.25, -5.5};
    b.IdCode = 3;
    b.Time = at(2024, 3, 11, 0, 5, 9);
    b.Line = true;
    const QString f = file("NewFeatures.txt");
    // The first append creates the file with featureSet's header; the second adds only the point
    // line.
    ASSERT_TRUE(AppendPointToFile(f, 9, featureSet(), a));
    ASSERT_TRUE(AppendPointToFile(f, 9, featureSet(), b));
    NavFilesTest::expectGolden(NavFilesTest::readAll(f), QStringLiteral("point_file.txt"));

    TNAVPointRec set;
    ASSERT_TRUE(ReadPointFile(f, 9, set));
    EXPECT_EQ(set.FileName, f);
    EXPECT_EQ(set.Title, QStringLiteral("New_Features"));
    EXPECT_EQ(set.DefaultId, -1);
    EXPECT_EQ(set.RecType, 2);
    EXPECT_EQ(set.CoordType, 0);
    EXPECT_EQ(set.Ellipsoid, 9);
    ASSERT_TRUE(set.Pen);
    EXPECT_EQ(*set.Pen, (TPen{0x123456, TPen::pmCopy, TPen::psDot, 3}));
    ASSERT_EQ(set.Points.size(), 2u);
    const TNAVPoint& ra = set.Points[0];
    const TNAVPoint& rb = set.Points[1];
    EXPECT_EQ(ra.Name, a.Name);
    EXPECT_EQ(rb.Name, b.Name);
    // Minutes carry six decimals: a millionth of a minute is 2e-8 degrees.
    EXPECT_NEAR(ra.Geog.Lat, a.Geog.Lat, 2e-8);
    EXPECT_NEAR(ra.Geog.Lon, a.Geog.Lon, 2e-8);
    EXPECT_NEAR(rb.Geog.Lat, b.Geog.Lat, 2e-8);
    EXPECT_NEAR(rb.Geog.Lon, b.Geog.Lon, 2e-8);
    EXPECT_EQ(ra.IdCode, 7);
    EXPECT_EQ(rb.IdCode, 3);
    EXPECT_DOUBLE_EQ(ra.Time, at(2024, 3, 10, 12, 34, 56));
    EXPECT_DOUBLE_EQ(rb.Time, at(2024, 3, 11, 0, 5, 9));
    EXPECT_DOUBLE_EQ(ra.Geog.Height, 12.3);
    EXPECT_DOUBLE_EQ(rb.Geog.Height, -5.5);
    EXPECT_FALSE(ra.Line);
    EXPECT_TRUE(rb.Line);
    // On reading, the grid is worked out from the geographic position with ellipsoid 9: 50.5 N,
    // 1.23 W lies in zone 30, band U.
    TGridPosRec g;
    LatLonToUtm(g, ra.Geog, 9);
    EXPECT_EQ(ra.Grid.Easting, g.Easting);
    EXPECT_EQ(ra.Grid.Northing, g.Northing);
    EXPECT_EQ(ra.Grid.Zone, 30);
    EXPECT_EQ(ra.Grid.Band, 'U');
}

TEST_F(PointFiles, AnExistingFileGetsThePointLineOnly)
{
    // Hand-typed, its last line without a line end.
    const QString f = file("typed.txt");
    // The last line has no line end; the append adds CR LF first, so the new point starts on its
    // own line.
    ASSERT_TRUE(NavFilesTest::writeAll(f, "*POINTFILEA,5,Old\r\n\"Buoy\",5000.000000,N,00100.000000,W"));
    TNAVPointRec other = featureSet();
    other.Title = QStringLiteral("Other");
    TNAVPoint p;
    p.Name = QStringLiteral("Added");
    p.Geog = {50.25, -1.5, 0};
    ASSERT_TRUE(AppendPointToFile(f, 9, other, p));
    // 50.25 degrees is 50 degrees and 15 minutes, giving "5015.000000", and 1.5 W gives
    // "00130.000000,W". A zero time leaves the date and time empty, a zero height is written as
    // "0.0", and the final "0" means not joined. The existing header is kept, and the Title
    // "Other" is not written.
    EXPECT_EQ(NavFilesTest::readAll(f), QByteArray("*POINTFILEA,5,Old\r\n\"Buoy\",5000.000000,N,00100.000000,W\r\n"
                                     "\"Added\",5015.000000,N,00130.000000,W,0,,,0.0,0\r\n"));
    TNAVPointRec set;
    ASSERT_TRUE(ReadPointFile(f, 9, set));
    ASSERT_EQ(set.Points.size(), 2u);
    EXPECT_EQ(set.Points[0].IdCode, 5) << "five items: the default identifier";
    EXPECT_EQ(set.Points[1].Name, QStringLiteral("Added"));

    // A set without a pen writes no pen line; a title with blanks is quoted to read back whole.
    TNAVPointRec plain;
    plain.Title = QStringLiteral("Survey lines, day 2");
    const QString g = file("plain.txt");
    // Ellipsoid 200 is outside the table, so the header names 9 and WGS-84.
    ASSERT_TRUE(AppendPointToFile(g, 200, plain, p));
    const QByteArray text = NavFilesTest::readAll(g);
    EXPECT_FALSE(text.contains("*PENCOLOR"));
    EXPECT_TRUE(text.contains("\r\n*ELLIPSOID,9\r\n*ELLIPSOID_ID,WGS-84\r\n")) << "index outside the table";
    ASSERT_TRUE(ReadPointFile(g, 9, set));
    EXPECT_EQ(set.Title, plain.Title);

    // A folder that does not exist cannot be created, so the append fails.
    EXPECT_FALSE(AppendPointToFile(dir.filePath(QStringLiteral("no/such/folder.txt")), 9, plain, p));
}

TEST_F(PointFiles, PointLinesAsTyped)
{
    // The smallest position the reader gives: a latitude or longitude read as zero comes back as
    // this value (case "Wreck").
    const double min = 0.000001;
    struct Case {
        const char* line;
        const char* name;
        double lat, lon;
        int id;
        TDateTime time;
        double depth;
        bool joined;
    };
    // Hemisphere X reads as 0; "hhmm" without seconds is a time.
    const Case cases[] = {
        {"\"Pier head\", 5030.000000 ,N, 00115.000000, W", "Pier head", 50.5, -1.25, 42, 0, 0, false},
        {"Wreck,0000.000000,N,00000.000000,E,9", "Wreck", min, min, 9, 0, 0, false},
        {"a,5030.0,X,00115.0,W,1,10032024,1234,7.5,1", "a", 0, -1.25, 1, at(2024, 3, 10, 12, 34), 7.5, true},
        {"b,5030.0,S,00115.0,E,1,,,,", "b", -50.5, 1.25, 1, 0, 0, false},                  // empty items
        {"c,5030.0,N,00115.0,E,1,,", "c", 50.5, 1.25, 1, 0, 0, false},                     // trailing empty
        {"d,9130.0,N,18115.0,E", "d", 0, 0, 42, 0, 0, false},                              // out of range
        {"e,5030,N,0.5,E", "e", 0, 0.5 / 60, 42, 0, 0, false},                             // no point; point first
        {"f,5030.x,N,1.5.5,E", "f", 0, 0, 42, 0, 0, false},                                // minutes do not convert
        {"g,xx30.0,N,00115.0,E,z", "g", 0.5, 1.25, 0, 0, 0, false},                        // degrees, id no number
        {"h,5030.0,N,00115.0,E,1,31022024,1200Z,2", "h", 50.5, 1.25, 1, 0, 2, false},      // 31 February
        {"i,5030.0,N,00115.0,E,1,10032024,2560Z,2", "i", 50.5, 1.25, 1, 0, 2, false},      // 25:60
        {"j,5030.0,N,00115.0,E,1,1032024,1200Z", "j", 50.5, 1.25, 1, 0, 0, false},         // seven digits
        {"k,5030.0,N,00115.0,E,1,10032024,123456Z,-3.25,0", "k", 50.5, 1.25, 1, at(2024, 3, 10, 12, 34, 56), -3.25, false},
        {"l,5030.0,N,00115.0,E,1,01011900,0000Z,x,2", "l", 50.5, 1.25, 1, 2, 0, false},
        {"\"\",5030.0,N,00115.0,E,-4", "", 50.5, 1.25, -4, 0, 0, false},
        {"m,5030.0,N", "", 0, 0, 42, 0, 0, false},                                         // no position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TNAVPointRec set;
        ASSERT_TRUE(ReadPointFile(pointFile(QByteArray(c.line) + "\r\n"), 9, set));
        ASSERT_EQ(set.Points.size(), 1u);
        const TNAVPoint& p = set.Points[0];
        EXPECT_EQ(p.Name, QString::fromLatin1(c.name));
        EXPECT_NEAR(p.Geog.Lat, c.lat, 1e-12);
        EXPECT_NEAR(p.Geog.Lon, c.lon, 1e-12);
        EXPECT_EQ(p.IdCode, c.id);
        EXPECT_DOUBLE_EQ(p.Time, c.time);
        EXPECT_EQ(p.Geog.Height, c.depth);
        EXPECT_EQ(p.Line, c.joined);
    }
}

TEST_F(PointFiles, WholeFileAsAnEditorLeavesIt)
{
    const QByteArray longName(1500, 'N');
    // The comment line before *POINTFILEA and the empty and blank lines are skipped. COORDTYPE 1
    // makes the two numbers an easting and a northing.
    const QByteArray text = ";*HeaderID,Type,Title\r\n"
                            "*POINTFILEA,7,\"Reference marks\"\r\n"
                            "*RECTYPE,5\r\n"
                            "*COORDTYPE,1\r\n"
                            "*ELLIPSOID,3\r\n"
                            "*ELLIPSOID_ID,Clarke1866\r\n"
                            "*PENCOLOR,255\r\n"
                            "\r\n"
                            "   \r\n"
                            "; a comment, with \"quotes\"\r\n"
                            "\"Grid A\",612345.7,N,5551234,E\n"   // a lone LF ends a line; no whole number
                            "\"" + longName + "\",612000,N,5550000,E,3\r\n"
                            "\"x;y\",1,N,1,E\r\n";                 // a ";" makes a comment
    const QString f = file("reference.txt");
    ASSERT_TRUE(NavFilesTest::writeAll(f, text));
    TNAVPointRec set;
    // Set beforehand to show that ReadPointFile leaves Visible as it was.
    set.Visible = true;
    ASSERT_TRUE(ReadPointFile(f, 6, set));
    EXPECT_EQ(set.Title, QStringLiteral("Reference marks"));
    EXPECT_EQ(set.DefaultId, 7);
    EXPECT_EQ(set.RecType, 5);
    EXPECT_EQ(set.CoordType, 1);
    EXPECT_EQ(set.Ellipsoid, 6) << "the caller's, once a point is read";
    EXPECT_EQ(set.Pen->Color, 255);
    EXPECT_EQ(set.Pen->Width, 1) << "items not given keep the new pen's";
    EXPECT_TRUE(set.Visible) << "not the reader's";
    ASSERT_EQ(set.Points.size(), 2u);
    EXPECT_EQ(set.Points[0].Name, QStringLiteral("Grid A"));
    EXPECT_EQ(set.Points[0].Grid.Easting, 0) << "grid items are whole numbers";
    EXPECT_EQ(set.Points[0].Grid.Northing, 5551234);
    EXPECT_EQ(set.Points[0].IdCode, 7);
    EXPECT_EQ(set.Points[1].Name, QString::fromLatin1(longName)) << "a line of any length is read whole";
    EXPECT_EQ(set.Points[1].Grid.Easting, 612000);
    EXPECT_EQ(set.Points[1].IdCode, 3);
    TLatLonRec geog;
    // Grid points get their latitude and longitude through UtmToLatLon with the caller's ellipsoid
    // 6, not the header's 3.
    UtmToLatLon(geog, set.Points[1].Grid, 6);
    EXPECT_EQ(set.Points[1].Geog.Lat, geog.Lat);
}

TEST_F(PointFiles, DatesReadTheSameUnderAMonthFirstLocale)
{
    // The default locale is saved and restored at the end, so the other tests parse under the
    // locale they started with.
    const QLocale before;
    const QString f = pointFile("a,5030.0,N,00115.0,E,1,05032024,0930Z\r\n");
    for (const QLocale& l : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                             QLocale(QLocale::Japanese, QLocale::Japan)}) {
        QLocale::setDefault(l);
        TNAVPointRec set;
        ASSERT_TRUE(ReadPointFile(f, 9, set));
        ASSERT_EQ(set.Points.size(), 1u);
        EXPECT_DOUBLE_EQ(set.Points[0].Time, at(2024, 3, 5, 9, 30)) << l.name().toStdString();
        TNAVPoint p = set.Points[0];
        p.Time = at(2024, 3, 5, 9, 30, 15);
        // Written back, the date stays day first and the time gains seconds with a trailing "Z",
        // whatever the locale.
        EXPECT_TRUE(PointFileLine(p).contains(",05032024,093015Z,")) << l.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(PointFiles, MissingAndHeaderlessFiles)
{
    TNAVPointRec set = featureSet();
    set.Points.resize(3);
    set.Pen->Width = 9;
    // A missing file fails, yet the points are cleared, FileName is recorded, and Pen and Brush
    // return to their defaults; the Pen width of 9 set above is gone.
    EXPECT_FALSE(ReadPointFile(file("missing.txt"), 9, set));
    EXPECT_TRUE(set.Points.empty());
    EXPECT_EQ(set.FileName, file("missing.txt"));
    EXPECT_EQ(*set.Pen, TPen{});
    EXPECT_EQ(*set.Brush, TBrush{});

    const QString f = file("plain.txt");
    ASSERT_TRUE(NavFilesTest::writeAll(f, "\"a\",5030.0,N,00115.0,E\r\n\"b\",5030.0,N,00115.0,E\r\n"));
    // Without a *POINTFILEA header the call fails, but the two points already parsed are kept.
    EXPECT_FALSE(ReadPointFile(f, 9, set));
    EXPECT_EQ(set.Points.size(), 2u) << "the points read stay";

    EXPECT_FALSE(ReadPointFile(dir.path(), 9, set)) << "a folder";
    EXPECT_TRUE(set.Points.empty());
}

// Minutes rounded to their six decimals before degrees and minutes are split; times with seconds.
using PointFileDdmm = PointFiles;

TEST_F(PointFileDdmm, MinutesCarryIntoTheDegreesAndReadBack)
{
    struct Case {
        double lat, lon;
        const char* text;   // the position's items as written
    };
    // 53.9999999999 gives 59.999999994 minutes, which round to 60.000000 and carry into 54 degrees
    // 00 minutes. 53.99999999 gives 59.9999994 minutes, which round to 59.999999 with no carry.
    const Case cases[] = {
        {53.9999999999, -7.99999999999, "5400.000000,N,00800.000000,W"},
        {-53.9999999999, 7.99999999999, "5400.000000,S,00800.000000,E"},
        {0.99999999999, -0.99999999999, "0100.000000,N,00100.000000,W"},
        {89.99999999999, 179.99999999999, "9000.000000,N,18000.000000,E"},
        {-89.99999999999, -179.99999999999, "9000.000000,S,18000.000000,W"},
        {90, -180, "9000.000000,N,18000.000000,W"},
        {53.99999999, -7.99999999, "5359.999999,N,00759.999999,W"},   // just short of the carry
        {12.5, 3.0000000001, "1230.000000,N,00300.000000,E"},
        {-0.0, -0.0, "0000.000000,N,00000.000000,E"},
    };
    const QString f = file("carry.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TNAVPoint p;
        p.Name = QStringLiteral("p");
        p.Geog = {c.lat, c.lon, 0};
        EXPECT_TRUE(PointFileLine(p).startsWith(QByteArray("\"p\",") + c.text + ",0,")) << PointFileLine(p).toStdString();
        ASSERT_TRUE(AppendPointToFile(f, 9, featureSet(), p));
    }
    TNAVPointRec set;
    ASSERT_TRUE(ReadPointFile(f, 9, set));
    ASSERT_EQ(set.Points.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        // Half a millionth of a minute; a zero reads as the reader's smallest position.
        const double near = 0.5e-6 / 60 + 1e-12;
        EXPECT_NEAR(set.Points[i].Geog.Lat, cases[i].lat == 0 ? 0.000001 : cases[i].lat, near);
        EXPECT_NEAR(set.Points[i].Geog.Lon, cases[i].lon == 0 ? 0.000001 : cases[i].lon, near);
    }
}

TEST_F(PointFileDdmm, TimesWithAndWithoutSeconds)
{
    struct Case {
        const char* time;
        TDateTime want;
    };
    const Case cases[] = {
        {"123456Z", at(2024, 3, 10, 12, 34, 56)},
        {"235959Z", at(2024, 3, 10, 23, 59, 59)},
        {"000001", at(2024, 3, 10, 0, 0, 1)},
        {"1234Z", at(2024, 3, 10, 12, 34)},
        {"1234", at(2024, 3, 10, 12, 34)},
        // What follows the minutes and is no second leaves whole minutes, as it always did.
        {"123475Z", at(2024, 3, 10, 12, 34)},
        {"12345Z", at(2024, 3, 10, 12, 34)},
        {"1234.5Z", at(2024, 3, 10, 12, 34)},
        // Refused: the point has no time.
        {"2560Z", 0},
        {"245959Z", 0},
        {"12Z", 0},
        {"1a3456Z", 0},
        {"-12345Z", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        TNAVPointRec set;
        ASSERT_TRUE(ReadPointFile(pointFile(QByteArray("a,5030.0,N,00115.0,E,1,10032024,") + c.time + ",2\r\n"), 9, set));
        ASSERT_EQ(set.Points.size(), 1u);
        EXPECT_DOUBLE_EQ(set.Points[0].Time, c.want);
        // Even when the time is refused, the height after it is read (2).
        EXPECT_EQ(set.Points[0].Geog.Height, 2) << "the items after the time";
    }

    // Written and read again: the time to its whole second.
    const QString f = file("times.txt");
    // Fractions of a second are dropped, not rounded: 23:59:59.999 on 31 December stays on that
    // day instead of rolling into the next year.
    const TDateTime times[] = {at(2024, 3, 10, 12, 34, 56) + 0.7 / 86400, at(2024, 12, 31, 23, 59, 59) + 0.999 / 86400,
                               at(2000, 1, 1, 0, 0, 0)};
    for (const TDateTime t : times) {
        TNAVPoint p;
        p.Name = QStringLiteral("t");
        p.Geog = {50.5, -1.25, 0};
        p.Time = t;
        ASSERT_TRUE(AppendPointToFile(f, 9, featureSet(), p));
    }
    TNAVPointRec set;
    ASSERT_TRUE(ReadPointFile(f, 9, set));
    ASSERT_EQ(set.Points.size(), std::size(times));
    EXPECT_DOUBLE_EQ(set.Points[0].Time, at(2024, 3, 10, 12, 34, 56));
    EXPECT_DOUBLE_EQ(set.Points[1].Time, at(2024, 12, 31, 23, 59, 59));
    EXPECT_DOUBLE_EQ(set.Points[2].Time, at(2000, 1, 1, 0, 0, 0));
}
