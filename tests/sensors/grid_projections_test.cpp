/*
 * Checks the grid conversions (UTM zones and bands, the Airy national grid, degree and text forms,
 * and the OSGB pipeline) against PROJ's exact transverse Mercator and against grid files built in
 * the test. ProjTmerc owns one PROJ context and projection for a given ellipsoid and origin, takes
 * degrees and returns metres. The inverse conversions are fed PROJ's coordinates and measured back
 * with apart, so errors in the two directions cannot cancel. zeroShiftGrid and constantGeoid write
 * small NTv2 and geoid-height files whose exact output is known, and the national-grid tests run
 * or skip depending on GiqAvailable.
 */
#include "core/byte_order.h"
#include "sensors/merc_defs.h"
#include "sensors/mercator.h"
#include "sensors/national_grid.h"
#include "support/data_folder_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <proj.h>

#include <cmath>
#include <numbers>

namespace {

// PROJ's tmerc operation takes geographic input in radians, so every angle passed to it goes
// through this factor.
constexpr double DegToRad = std::numbers::pi / 180.0;

// PROJ's exact transverse Mercator (not its +approx series) for one grid.
class ProjTmerc
{
public:
    // The axes, scale and false origin are written with 17 significant digits so PROJ gets them
    // unrounded; the origins passed in are whole degrees, so default formatting loses nothing
    // there.
    ProjTmerc(const TEllipsoidConstRec& e, double lat0, double lon0, double falseN)
    {
        ctx = proj_context_create();
        // Silences PROJ's log, so a definition PROJ rejects shows up only through ok().
        proj_log_level(ctx, PJ_LOG_NONE);
        const QString def = QString("+proj=tmerc +a=%1 +b=%2 +k=%3 +lat_0=%4 +lon_0=%5 +x_0=%6 +y_0=%7")
                                .arg(e.SemiMajorAxis, 0, 'g', 17)
                                .arg(e.SemiMinorAxis, 0, 'g', 17)
                                .arg(e.ScaleFactor, 0, 'g', 17)
                                .arg(lat0)
                                .arg(lon0)
                                .arg(e.FalseEasting, 0, 'g', 17)
                                .arg(falseN, 0, 'g', 17);
        // proj_create returns null on a bad definition; each test asserts ok() before calling
        // forward.
        pj = proj_create(ctx, def.toUtf8().constData());
    }
    ~ProjTmerc()
    {
        // The projection is destroyed before the context it was created in.
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    bool ok() const { return pj != nullptr; }
    void forward(double lat, double lon, double& e, double& n) const
    {
        // proj_coord takes longitude first; the result's east and north components are the grid
        // metres.
        const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(lon * DegToRad, lat * DegToRad, 0, 0));
        e = c.enu.e;
        n = c.enu.n;
    }

private:
    PJ_CONTEXT* ctx;
    PJ* pj;
};

// Metres between two nearby positions.
double apart(double lat1, double lon1, double lat2, double lon2, double a)
{
    // A flat approximation that is enough at millimetre distances: the longitude difference is
    // shrunk by cos(lat). At 60°, a 1e-8° longitude gap gives 6378137 × 1.745e-10 × 0.5 ≈ 0.56 mm.
    return a * std::hypot((lat1 - lat2) * DegToRad, (lon1 - lon2) * DegToRad * std::cos(lat1 * DegToRad));
}

struct GridProjections : ::testing::Test {
    TestSupport::TDataFolderFixture data;
};

} // namespace

// Every zoned ellipsoid, from 80° S to 84° N, up to 3° either side of the central meridian.
TEST_F(GridProjections, UtmAgreesWithProjInsideZones)
{
    // Only the worst error over the whole sweep is checked against the tolerance at the end.
    double worstFwd = 0, worstInv = 0;
    for (int i = 0; i < MercDefs::EllipsoidCount; ++i) {
        const TEllipsoidConstRec& el = MercDefs::Ellipsoids[size_t(i)];
        if (!el.UseZones)
            continue;
        // Index 5 gives zone 31, whose central meridian at the next line is 6 × 31 − 183 = 3° E;
        // the assertion below confirms the code picks the same zone.
        const int zone = 31 + (i - 5);   // a different zone for each ellipsoid
        const double lon0 = 6.0 * zone - 183;
        // The two projections differ only in false northing, and the one for southern latitudes is
        // picked per point; latitude 0 uses the northern one.
        const ProjTmerc north(el, 0, lon0, el.FalseNorthing), south(el, 0, lon0, el.SouthFalseNorthing);
        ASSERT_TRUE(north.ok() && south.ok());
        // Latitudes run −80, −76, …, 84: 42 rows, each at five longitudes.
        for (double lat = -80; lat <= 84; lat += 4) {
            // Offsets stay under 3° so each point lies inside the zone chosen above.
            for (double dlon : {-2.99, -1.5, 0.0, 0.7, 2.99}) {
                const double lon = lon0 + dlon;
                TGridPosRec g;
                LatLonToUtm(g, {lat, lon, 12.5}, uint8_t(i));
                ASSERT_EQ(g.Zone, zone);
                EXPECT_EQ(g.Height, 12.5);
                double e = 0, n = 0;
                (lat < 0 ? south : north).forward(lat, lon, e, n);
                worstFwd = std::max(worstFwd, std::hypot(g.Easting - e, g.Northing - n));

                TLatLonRec back;
                // The band from the forward result tells UtmToLatLon which false northing applies;
                // the height 7.0 must pass through unchanged.
                UtmToLatLon(back, {e, n, 7.0, g.Band, g.Zone}, uint8_t(i));
                worstInv = std::max(worstInv, apart(lat, lon, back.Lat, back.Lon, el.SemiMajorAxis));
                EXPECT_EQ(back.Height, 7.0);
            }
        }
    }
    // Both directions must agree with PROJ to within 2 mm at every point.
    EXPECT_LT(worstFwd, 0.002);
    EXPECT_LT(worstInv, 0.002);
}

// Forward over the whole grid; back within 4° of the central meridian, as far as the series
// reaches (at 8° W it is some 5 cm off).
TEST_F(GridProjections, AiryGridOverGreatBritain)
{
    const TEllipsoidConstRec& airy = MercDefs::Ellipsoids[0];
    // Origin 49° N, 2° W and false northing −100000 m; the code's grid for ellipsoid 0 is expected
    // to share this origin.
    const ProjTmerc pj(airy, 49, -2, -100000);
    ASSERT_TRUE(pj.ok());
    double worstFwd = 0, worstInv = 0;
    // 23 latitudes from 49.9 to 60.9 and 20 longitudes from −8.0 to 1.5.
    for (double lat = 49.9; lat <= 60.9; lat += 0.5) {
        for (double lon = -8.0; lon <= 1.8; lon += 0.5) {
            TGridPosRec g;
            LatLonToUtm(g, {lat, lon, 3.0}, 0);
            double e = 0, n = 0;
            pj.forward(lat, lon, e, n);
            worstFwd = std::max(worstFwd, std::hypot(g.Easting - e, g.Northing - n));
            // West of 6° W is more than 4° from the −2° meridian, where the inverse series drifts,
            // so only the forward direction is checked there.
            if (lon < -6.0)
                continue;
            TLatLonRec back;
            UtmToLatLon(back, {e, n, 3.0, g.Band, g.Zone}, 0);
            worstInv = std::max(worstInv, apart(lat, lon, back.Lat, back.Lon, airy.SemiMajorAxis));
        }
    }
    EXPECT_LT(worstFwd, 0.005);
    EXPECT_LT(worstInv, 0.005);
}

TEST_F(GridProjections, ZonesBandsAndFalseNorthing)
{
    struct Case {
        double lat, lon;
        char band;
        int zone;
    };
    // Latitudes past the band range clamp to C or X, ±180° fall in zones 60 and 1, and a point
    // just west of Greenwich is in zone 30.
    const Case cases[] = {
        {0, 0, 'N', 31},      {-0.0001, 0, 'M', 31}, {84.5, 10, 'X', 32},  {-79.9, -1, 'C', 30},
        {-85, 0, 'C', 31},    {-90, 0, 'C', 31},     {90, 0, 'X', 31},     {0, 180, 'N', 60},
        {0, -180, 'N', 1},    {0, -0.0001, 'N', 30}, {51.5, -0.12, 'U', 30}, {std::nan(""), 1e300, 'N', 60},
    };
    for (const Case& c : cases) {
        char band = 0;
        int zone = 0;
        UtmZoneOf(band, zone, {c.lat, c.lon, 0});
        EXPECT_EQ(band, c.band) << c.lat << "," << c.lon;
        EXPECT_EQ(zone, c.zone) << c.lat << "," << c.lon;
    }

    TGridPosRec g;
    LatLonToUtm(g, {0, 0, 0}, MercDefs::DefaultEllipsoid);
    // The equator at 0° is 3° west of zone 31's meridian, so the easting falls well below 500000,
    // at 166021.4 m.
    EXPECT_NEAR(g.Easting, 166021.4, 0.05);
    EXPECT_NEAR(g.Northing, 0, 1e-6);
    EXPECT_EQ(FormatUtmZone(g), "31N");
    LatLonToUtm(g, {-0.0001, 0, 0}, MercDefs::DefaultEllipsoid);
    EXPECT_EQ(g.Band, 'M');
    // South of the equator the false northing is 10,000,000 m; 0.0001° of latitude there is about
    // 11.06 m.
    EXPECT_NEAR(g.Northing, 10000000 - 11.06, 0.01);

    // Back again: a band before "N" is south; a zone past 60 is read as 31T.
    TLatLonRec p;
    UtmToLatLon(p, g, MercDefs::DefaultEllipsoid);
    EXPECT_NEAR(p.Lat, -0.0001, 1e-9);
    // Easting 500000 lies on the central meridian of zone 31, so the longitude is exactly 3°, and
    // a northing of 5,000,000 m in the north lands past 45°.
    UtmToLatLon(p, {500000, 5000000, 0, 'C', 99}, MercDefs::DefaultEllipsoid);
    EXPECT_NEAR(p.Lon, 3.0, 1e-9);
    EXPECT_GT(p.Lat, 45);
}

TEST_F(GridProjections, TextForms)
{
    TDmsPosRec d;
    LatLonToDms(d, {50 + 30.5 / 60, -(12.25 / 60), 4.5});
    EXPECT_EQ(FormatLat(d), QString::fromUtf8("50°30.500\"N"));
    EXPECT_EQ(FormatLon(d), QString::fromUtf8("000°12.250\"W"));
    EXPECT_EQ(d.Height, 4.5);
    LatLonToDms(d, {-5.5, 179.75, 0});
    EXPECT_EQ(FormatLat(d), QString::fromUtf8("05°30.000\"S"));
    EXPECT_EQ(FormatLon(d), QString::fromUtf8("179°45.000\"E"));
    // Minutes that round to 60 are the next whole degree.
    LatLonToDms(d, {53.99999999, -179.9999999});
    EXPECT_EQ(FormatLat(d), QString::fromUtf8("54°00.000\"N"));
    EXPECT_EQ(FormatLon(d), QString::fromUtf8("180°00.000\"W"));
    // −7.99999° is 7° 59.9994′, which rounds to 59.999 and does not carry, unlike the case above.
    LatLonToDms(d, {-7.99999, 2.99999});
    EXPECT_EQ(FormatLat(d), QString::fromUtf8("07°59.999\"S"));
    EXPECT_EQ(FormatLon(d), QString::fromUtf8("002°59.999\"E"));

    EXPECT_EQ(FormatEasting(166021.443), "166021.4E");
    // Easting and northing keep one decimal, knots also one, and angles are whole degrees padded
    // to three digits.
    EXPECT_EQ(FormatNorthing(-12.26), "-12.3N");
    EXPECT_EQ(FormatCourse(5.4), QString::fromUtf8("005°"));
    EXPECT_EQ(FormatHeading(359.5), QString::fromUtf8("360°"));   // halves to even
    EXPECT_EQ(FormatHeading(2.5), QString::fromUtf8("002°"));
    EXPECT_EQ(FormatKnots(3.26), "3.3knt");
}

TEST_F(GridProjections, NationalGridWithoutGrids)
{
    GiqRelease();
    if (GiqAvailable())
        GTEST_SKIP() << "national grid files are installed here";
    // Non-zero starting values make the zeroing visible; band and zone are expected to stay as
    // they were.
    TGridPosRec g{1, 2, 3, 'U', 30};
    LatLonToOsgb(g, {52, -1, 100}, 0);
    EXPECT_EQ(g.Easting, 0.0);
    EXPECT_EQ(g.Northing, 0.0);
    EXPECT_EQ(g.Height, 0.0);
    EXPECT_EQ(g.Band, 'U');
    EXPECT_EQ(g.Zone, 30);
    TLatLonRec p{1, 2, 3};
    OsgbToLatLon(p, {400000, 300000, 10, 'U', 30}, 0);
    EXPECT_EQ(p.Lat, 0.0);
    EXPECT_EQ(p.Lon, 0.0);
    EXPECT_EQ(p.Height, 0.0);
}

namespace {

// A zero-shift NTv2 grid over Great Britain (1° cells).
QByteArray zeroShiftGrid()
{
    QByteArray b;
    // Each NTv2 header record is 16 bytes: the key padded with spaces to 8, then the value padded
    // with zero bytes to 8.
    auto rec = [&](const char* key, const QByteArray& value) {
        b += QByteArray(key).leftJustified(8, ' ');
        b += value.leftJustified(8, '\0');
    };
    auto i32 = [](int v) {
        QByteArray x(8, '\0');
        // Integers and doubles in the header are written little-endian.
        LE::put32(reinterpret_cast<uint8_t*>(x.data()), uint32_t(v));
        return x;
    };
    auto f64 = [](double v) {
        QByteArray x(8, '\0');
        LE::putF64(reinterpret_cast<uint8_t*>(x.data()), v);
        return x;
    };
    // 48..61° N at 1° steps is 14 rows and 10° W..2° E is 13 columns, with steps of 3600 seconds.
    const int rows = 14, cols = 13;   // 48..61 N, 10 W..2 E
    // 11 overview and 11 subgrid records, matching the records written below.
    rec("NUM_OREC", i32(11));
    rec("NUM_SREC", i32(11));
    rec("NUM_FILE", i32(1));
    rec("GS_TYPE", "SECONDS ");
    rec("VERSION", "NTv2.0  ");
    rec("SYSTEM_F", "OSGB36  ");
    rec("SYSTEM_T", "ETRS89  ");
    rec("MAJOR_F", f64(6377563.396));
    rec("MINOR_F", f64(6356256.909));
    rec("MAJOR_T", f64(6378137.0));
    rec("MINOR_T", f64(6356752.314));
    rec("SUB_NAME", "GB      ");
    rec("PARENT", "NONE    ");
    rec("CREATED", "        ");
    rec("UPDATED", "        ");
    rec("S_LAT", f64(48 * 3600.0));
    rec("N_LAT", f64(61 * 3600.0));
    rec("E_LONG", f64(-2 * 3600.0));   // longitudes count west
    rec("W_LONG", f64(10 * 3600.0));
    rec("LAT_INC", f64(3600.0));
    rec("LONG_INC", f64(3600.0));
    rec("GS_COUNT", i32(rows * cols));
    // Each node is 16 bytes, four floats, all zero, so the grid shifts nothing: 182 nodes, 2912
    // bytes.
    b += QByteArray(rows * cols * 16, '\0');
    rec("END", QByteArray(8, '\0'));
    return b;
}

// A geoid model of constant height over the same area.
QByteArray constantGeoid(float n)
{
    // A 40-byte big-endian header: south latitude, west longitude and both steps as doubles, then
    // the row and column counts, then one float per node.
    QByteArray b(40, '\0');
    auto be64 = [&](int at, double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            b[at + i] = char(u >> (56 - 8 * i));
    };
    auto be32 = [](QByteArray& out, int at, uint32_t u) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char(u >> (24 - 8 * i));
    };
    be64(0, 48.0);
    be64(8, -10.0);
    be64(16, 1.0);
    be64(24, 1.0);
    const int rows = 14, cols = 13;
    be32(b, 32, rows);
    be32(b, 36, cols);
    uint32_t u;
    std::memcpy(&u, &n, 4);
    for (int i = 0; i < rows * cols; ++i) {
        // The buffer grows by four bytes before each value, because be32 only overwrites bytes
        // that already exist.
        b += QByteArray(4, '\0');
        be32(b, 40 + 4 * i, u);
    }
    return b;
}

} // namespace

// Grids of our own making show the pipeline's shape: no horizontal shift leaves the plain Airy
// grid, and the height comes out above the geoid.
TEST_F(GridProjections, NationalGridPipeline)
{
    const QString shift = data.write("shift.gsb", zeroShiftGrid());
    const QString geoid = data.write("geoid.gtx", constantGeoid(50.0f));
    const TOsgbGrid grid(shift, geoid);
    ASSERT_TRUE(grid.Valid());
    // Without its geoid file the grid is not valid.
    EXPECT_FALSE(TOsgbGrid(shift, geoid + ".missing").Valid());

    TGridPosRec g;
    ASSERT_TRUE(grid.Forward({52.5, -1.5, 120.0}, g));
    TGridPosRec plain;
    LatLonToUtm(plain, {52.5, -1.5, 0}, 0);
    // With zero shift the national grid must match the plain Airy grid to within 5 mm.
    EXPECT_NEAR(g.Easting, plain.Easting, 0.005);
    EXPECT_NEAR(g.Northing, plain.Northing, 0.005);
    // Height above the geoid: 120 m ellipsoid height minus the 50 m geoid gives 70 m.
    EXPECT_NEAR(g.Height, 70.0, 1e-6);

    TLatLonRec back;
    ASSERT_TRUE(grid.Inverse(g, back));
    EXPECT_NEAR(back.Lat, 52.5, 1e-9);
    EXPECT_NEAR(back.Lon, -1.5, 1e-9);
    // The way back adds the geoid again: 70 + 50 = 120 m.
    EXPECT_NEAR(back.Height, 120.0, 1e-6);

    // Outside the grids nothing comes out.
    TGridPosRec far{1, 2, 3, 'N', 31};
    // A point at 10° N, 10° E is outside both grids; Forward fails and leaves the record
    // untouched.
    EXPECT_FALSE(grid.Forward({10, 10, 0}, far));
    EXPECT_EQ(far.Easting, 1.0);
}

// With the national grids installed (PROJ's data or the data folder), a known point.
TEST_F(GridProjections, NationalGridWithInstalledGrids)
{
    GiqRelease();
    if (!GiqAvailable())
        GTEST_SKIP() << "national grid files " << TOsgbGrid::ShiftGridName << " and " << TOsgbGrid::GeoidGridName
                     << " not found in " << TOsgbGrid::SearchPaths().join(":").toStdString();
    // OSGB36 lies within a couple of hundred metres of the plain Airy grid of the same numbers,
    // and the geoid some 50 m above the ellipsoid; the way back is exact.
    const TLatLonRec blackpool{53.7791102576, -3.0404549069, 64.94};
    TGridPosRec g, plain;
    LatLonToOsgb(g, blackpool, 0);
    LatLonToUtm(plain, blackpool, 0);
    // The datum shift must stay under 200 m, and the height must drop by 40 to 60 m.
    EXPECT_LT(std::hypot(g.Easting - plain.Easting, g.Northing - plain.Northing), 200.0);
    EXPECT_GT(blackpool.Height - g.Height, 40.0);
    EXPECT_LT(blackpool.Height - g.Height, 60.0);
    TLatLonRec p;
    OsgbToLatLon(p, g, 0);
    EXPECT_NEAR(p.Lat, blackpool.Lat, 1e-8);
    EXPECT_NEAR(p.Lon, blackpool.Lon, 1e-8);
    EXPECT_NEAR(p.Height, blackpool.Height, 1e-3);
    // VertDatumCount is one past the last datum index, so the conversion gives a zero easting.
    LatLonToOsgb(g, blackpool, VertDatumCount);   // not on the datum list
    EXPECT_EQ(g.Easting, 0.0);
    GiqRelease();
}
