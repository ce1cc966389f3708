// The navigation calculation: the projection modes, the attitude rotation against its expanded
// form, the lever arms from the antenna to the ship and on to the transducer and the target,
// the ship's move between fixes, the range gate, fixes that are not fixes, the target across and
// along the ship's head, and what it does with bad input: NaN, transponder IDs without a filter,
// a filter that cannot solve, short messages.

#include "core/con_msg.h"
#include "positioning/calc/nav_grid_ops.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "sensors/merc_defs.h"
#include "sensors/national_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double NavCalcDay0 = 45000.0;

TUSBLNavRec navCalcRec(double X, double Y, double Z, double Range, uint16_t Id = 3, double Time = NavCalcDay0,
                       uint8_t FixType = TUSBLNavRec::FixTypeUsbl)
{
    TUSBLNavRec r;
    r.FixType = FixType;
    r.PingID = Id;
    r.SlantRange = Range;
    r.PosLocal = {X, Y, Z};
    r.PingTime = Time;
    return r;
}

// As the node runs it: the record in InputRec, the sigmas, then the fix.
void navCalcFix(TQUORNAVCalcProcessor& C, const TUSBLNavRec& R)
{
    C.InputRec = R;
    C.ObsSigma = {1, 1, 1, 0.1};
    C.UpdateFix(C.InputRec);
}

TNAVCoord navCalcShipAt(double E, double N)
{
    TNAVCoord c;
    c.Grid.Grid.Easting = E;
    c.Grid.Grid.Northing = N;
    return c;
}

// The rotation written out term by term, degrees in.
std::array<double, 3> navCalcExpanded(const std::array<double, 3>& v, double RollDeg, double PitchDeg, double HeadDeg)
{
    const double k = std::numbers::pi / 180;
    const double r = RollDeg * k, p = PitchDeg * k, h = HeadDeg * k;
    const double x = v[0], y = v[1], z = v[2];
    using std::cos, std::sin;
    return {cos(r) * cos(h) * x + (cos(p) * sin(h) + sin(r) * sin(p) * cos(h)) * y +
                (sin(p) * sin(h) - sin(r) * cos(p) * cos(h)) * z,
            -cos(r) * sin(h) * x + (cos(p) * cos(h) - sin(r) * sin(p) * sin(h)) * y +
                (sin(p) * cos(h) + sin(r) * cos(p) * sin(h)) * z,
            sin(r) * x - cos(r) * sin(p) * y + cos(r) * cos(p) * z};
}

void navCalcExpectGrid(const TGridPosRec& G, double E, double N, double H, double Tol = 1e-9)
{
    EXPECT_NEAR(G.Easting, E, Tol);
    EXPECT_NEAR(G.Northing, N, Tol);
    EXPECT_NEAR(G.Height, H, Tol);
}

} // namespace

TEST(NavCalc, RotationMatchesTheExpandedFormula)
{
    struct Case
    {
        double roll, pitch, heading;
        std::array<double, 3> v;
    } cases[] = {
        {0, 0, 0, {1, 2, 3}},
        {0, 0, 90, {1, 0, 0}},      // starboard of a ship heading east is south
        {0, 0, 90, {0, 1, 0}},      // ahead is east
        {30, 0, 0, {1, 0, 0}},
        {0, 20, 0, {0, 1, 0}},
        {10, 5, 90, {1, 2, 5}},
        {-12.5, 33, 241, {-4, 7.5, -30}},
        {179, -89, 359.9, {0.1, -0.2, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roll << " " << c.pitch << " " << c.heading);
        const TGridPosRec out = NavRotate({c.v[0], c.v[1], c.v[2], 'U', 30}, c.roll, c.pitch, c.heading);
        const std::array<double, 3> want = navCalcExpanded(c.v, c.roll, c.pitch, c.heading);
        navCalcExpectGrid(out, want[0], want[1], want[2], 1e-12);
        EXPECT_EQ(out.Band, 'U');
        EXPECT_EQ(out.Zone, 30);
    }
    const TGridPosRec east = NavRotate({0, 1, 0}, 0, 0, 90);
    navCalcExpectGrid(east, 1, 0, 0, 1e-12);
}

TEST(NavCalc, ProjectionModes)
{
    TQUORNAVCalcProcessor fresh;
    EXPECT_EQ(fresh.ProjMode(), 0);
    TGridPosRec g{1, 2, 3, 'U', 30};
    fresh.LatLonToGrid(g, {50, -3, 7});
    navCalcExpectGrid(g, 1, 2, 7, 0);   // mode 0 converts nothing but the height

    struct Case
    {
        int ellipsoid;
        bool llToEN, isUTM;
        int mode;
    } cases[] = {
        {9, false, false, 1}, {0, false, true, 1}, {0, true, true, 2},   {0, true, false, 3},
        {9, true, true, 2},   {9, true, false, 4}, {5, true, false, 2},  {5, true, true, 2},
        {200, true, false, 4},   // past the table: the default ellipsoid, as the series takes it
    };
    GiqRelease();
    const bool grids = GiqAvailable();
    const TLatLonRec p{50.5, -3.5, 12.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ellipsoid << " " << c.llToEN << " " << c.isUTM);
        TQUORNAVCalcProcessor calc;
        calc.Ellipsoid = uint8_t(c.ellipsoid);
        calc.SetLLtoEN(c.llToEN);
        calc.SetIsUTM(c.isUTM);
        ASSERT_EQ(calc.ProjMode(), c.mode);

        TGridPosRec got{}, want{};
        calc.LatLonToGrid(got, p);
        if (c.mode == 4)
            LatLonToOsgb(want, p, calc.VertDatum);
        else
            LatLonToUtm(want, p, calc.Ellipsoid);
        navCalcExpectGrid(got, want.Easting, want.Northing, p.Height, 0);
        if (c.mode == 4 && !grids) {
            // Without the national grid files nothing is projected.
            EXPECT_EQ(got.Easting, 0.0);
            EXPECT_EQ(got.Northing, 0.0);
            continue;
        }
        TLatLonRec back;
        got.Height = -4;
        calc.GridToLatLon(back, got);
        EXPECT_NEAR(back.Lat, p.Lat, 1e-8);
        EXPECT_NEAR(back.Lon, p.Lon, 1e-8);
        EXPECT_EQ(back.Height, -4.0);
    }
    if (!grids)
        std::printf("NavCalc.ProjectionModes: no national grid files here, mode 4 checked for zeros\n");

    // Mode 3 is the series on table entry 0, the national grid's own constants: 2° W is its
    // false easting of 400 km.
    TQUORNAVCalcProcessor national;
    national.Ellipsoid = 0;
    national.SetLLtoEN(true);
    national.SetIsUTM(false);
    TGridPosRec onGrid;
    national.LatLonToGrid(onGrid, {52, -2, 0});
    EXPECT_NEAR(onGrid.Easting, 400000, 1e-6);
}

// The antenna's lever arm comes off at the ship's attitude (compass plus its corrections), the
// reference point goes to the waterline; the transducer's goes on at the same attitude, and the
// target lies at the transducer plus its local position.
TEST(NavCalc, LeverArmsFromAntennaToTarget)
{
    TQUORNAVCalcProcessor c;
    c.Ellipsoid = MercDefs::DefaultEllipsoid;
    c.SetLLtoEN(true);
    c.SetIsUTM(true);
    c.AntennaOffset.Pos.Grid = {1, 2, 5};
    c.SetCompassCorrection(1, 2, 3);
    TCompassRec compass;
    compass.Heading = 87;
    compass.Roll = 9;
    compass.Pitch = 3;
    c.SetShipCompass(compass);
    EXPECT_EQ(c.GetHeading(), 90.0);
    EXPECT_EQ(c.ShipCompass.Roll, 10.0);
    EXPECT_EQ(c.ShipCoord.Grid.Pitch, 5.0);

    const TLatLonRec antenna{50.5, -3.5, 40};
    c.SetShipTime(NavCalcDay0);
    c.SetAntennaPos(antenna);
    TGridPosRec ant;
    LatLonToUtm(ant, antenna, MercDefs::DefaultEllipsoid);
    navCalcExpectGrid(c.AntennaCoord.Grid.Grid, ant.Easting, ant.Northing, 5);
    EXPECT_EQ(c.AntennaCoord.Grid.Heading, 90.0);

    const std::array<double, 3> arm = navCalcExpanded({1, 2, 5}, 10, 5, 90);
    const TGridPosRec& ship = c.ShipCoord.Grid.Grid;
    navCalcExpectGrid(ship, ant.Easting - arm[0], ant.Northing - arm[1], 0);
    EXPECT_EQ(ship.Zone, 30);
    EXPECT_EQ(ship.Band, ant.Band);
    EXPECT_EQ(c.ShipCoord.Grid.Roll, 10.0);
    EXPECT_EQ(c.ShipCoord.Time, NavCalcDay0);
    TLatLonRec shipGeog;
    UtmToLatLon(shipGeog, ship, MercDefs::DefaultEllipsoid);
    EXPECT_NEAR(c.ShipCoord.Geog.Lat, shipGeog.Lat, 1e-12);
    EXPECT_NEAR(c.ShipCoord.Geog.Lon, shipGeog.Lon, 1e-12);
    EXPECT_EQ(c.ShipCoord.Geog.Height, 0.0);

    TNAVGridAtt xdcr;
    xdcr.Grid = {0, -3, -4};
    xdcr.Roll = 45;   // the mounting's angles do not turn the lever arm
    c.SetTransducerOffset(xdcr);
    navCalcFix(c, navCalcRec(20, -30, -50, 62, 16));
    const std::array<double, 3> down = navCalcExpanded({0, -3, -4}, 10, 5, 90);
    const TGridPosRec& t = c.TransducerCoord.Grid.Grid;
    navCalcExpectGrid(t, ship.Easting + down[0], ship.Northing + down[1], down[2]);
    EXPECT_EQ(c.TransducerCoord.Grid.Heading, 90.0);
    navCalcExpectGrid(c.RawTargetCoord.Grid.Grid, t.Easting + 20, t.Northing - 30, t.Height - 50);
    EXPECT_EQ(c.RawTargetCoord.Grid.Grid.Zone, 30);
    TLatLonRec targetGeog;
    UtmToLatLon(targetGeog, c.RawTargetCoord.Grid.Grid, MercDefs::DefaultEllipsoid);
    EXPECT_NEAR(c.RawTargetCoord.Geog.Lat, targetGeog.Lat, 1e-12);
    EXPECT_NEAR(c.RawTargetCoord.Geog.Lon, targetGeog.Lon, 1e-12);
    EXPECT_EQ(c.RawTargetCoord.Geog.Height, t.Height - 50);

    // SetHeading turns the ship (the window's north reference) without touching roll and pitch.
    c.SetHeading(0);
    EXPECT_EQ(c.ShipCoord.Grid.Heading, 0.0);
    EXPECT_EQ(c.ShipCoord.Grid.Roll, 10.0);
    EXPECT_EQ(c.GetHeading(), 0.0);
}

// The ship's move since the last fix is added to the target's relative position, up to 20 m.
TEST(NavCalc, ShipMoveUpToTwentyMetres)
{
    struct Step
    {
        double northing;
        double moved;   // added to the relative northing
    } steps[] = {
        {2000, 0},         // from the all-zero start: far more than 20 m
        {2020, 20},        // exactly 20.0 m
        {2040.01, 0},      // 20.01 m
        {2030, -10.01},
    };
    TQUORNAVCalcProcessor c;
    int k = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.northing);
        c.SetShipCoord(navCalcShipAt(1000, s.northing));
        navCalcFix(c, navCalcRec(5, 6, -7, 11, 16, NavCalcDay0 + k++ / 86400.0));
        navCalcExpectGrid(c.RawRelCoord.Grid.Grid, 5, 6 + s.moved, -7, 1e-9);
        EXPECT_EQ(c.PrevShipCoord.Grid.Grid.Northing, s.northing);
    }
}

TEST(NavCalc, RangeGatePassesAtExactlyTenPercent)
{
    const double above = std::nextafter(11.0, 100.0), below = std::nextafter(9.0, 0.0);
    struct Case
    {
        double length, range;
        bool passes;
    } cases[] = {
        {11, 10, true}, {9, 10, true}, {10, 10, true}, {above, 10, false}, {below, 10, false}, {12, 10, false},
        {0, 0, true},   {1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQUORNAVCalcProcessor::WithinRangeGate(c.length, c.range), c.passes) << c.length << " " << c.range;

    // Through fixes of a still target: once its track has settled a range that fits keeps the
    // smoothed position; a range 50 % short of the position gives the raw one.
    TQUORNAVCalcProcessor c;
    for (int k = 0; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const bool fits = k < 6;
        navCalcFix(c, navCalcRec(30, 40, 0, fits ? 50 : 25, 3, NavCalcDay0 + k / 86400.0));
        const TGridPosRec& f = c.FiltRelCoord.Grid.Grid;
        if (k == 5) {
            EXPECT_FALSE(f.Easting == 30 && f.Northing == 40 && f.Height == 0) << "smoothed";
            EXPECT_NEAR(std::hypot(f.Easting, f.Northing), 50, 0.5);
        } else if (k == 6) {
            navCalcExpectGrid(f, 30, 40, 0, 0);
        }
    }
}

// A record that is not a fix leaves the filters alone and keeps the filtered relative position,
// but both targets follow the ship and every time is the record's.
TEST(NavCalc, RecordThatIsNotAFix)
{
    TQUORNAVCalcProcessor c;
    c.SetShipCoord(navCalcShipAt(1000, 2000));
    navCalcFix(c, navCalcRec(30, 40, -10, std::sqrt(2600.0), 3));
    const TNAVCoord filtRel = c.FiltRelCoord;
    const TNavFiltLSQProcessor& f = c.Filters[3];
    const double filterTime = f.PrevTime();
    ASSERT_EQ(filterTime, NavCalcDay0);

    c.SetShipCoord(navCalcShipAt(1003, 2004));
    c.SetHeading(90);
    const double t = NavCalcDay0 + 2 / 86400.0;
    navCalcFix(c, navCalcRec(-8, 6, -1, 10, 3, t, TUSBLNavRec::FixTypeNone));
    EXPECT_EQ(f.PrevTime(), filterTime);
    EXPECT_EQ(c.FiltRelCoord.Grid.Grid.Easting, filtRel.Grid.Grid.Easting);
    navCalcExpectGrid(c.RawRelCoord.Grid.Grid, -5, 10, -1);
    navCalcExpectGrid(c.RawTargetCoord.Grid.Grid, 998, 2014, -1);
    navCalcExpectGrid(c.FiltTargetCoord.Grid.Grid, 1003 + filtRel.Grid.Grid.Easting,
                      2004 + filtRel.Grid.Grid.Northing, filtRel.Grid.Grid.Height);
    // Heading east, 10 m north is to port and 5 m west astern.
    navCalcExpectGrid(c.RawShipRelCoord.Grid.Grid, -10, -5, -1);
    for (const TNAVCoord* p : {&c.RawTargetCoord, &c.FiltTargetCoord, &c.RawShipRelCoord, &c.FiltShipRelCoord})
        EXPECT_EQ(p->Time, t);
}

TEST(NavCalc, TargetNorthOfAShipHeadingEastIsToPort)
{
    TQUORNAVCalcProcessor c;
    c.SetHeading(90);
    navCalcFix(c, navCalcRec(0, 25, -5, 25.5, 16));
    EXPECT_NEAR(c.RawShipRelCoord.Grid.Grid.Easting, -25, 1e-9) << "across: port";
    EXPECT_NEAR(c.RawShipRelCoord.Grid.Grid.Northing, 0, 1e-9) << "along";
    EXPECT_EQ(c.RawShipRelCoord.Grid.Grid.Height, c.RawTargetCoord.Grid.Grid.Height);
    EXPECT_EQ(c.RawShipRelCoord.Grid.Grid.Height, -5.0);
}

// NaN coordinates count as 0; a NaN range cannot be solved, so the raw fix stands and the filter
// starts again.
TEST(NavCalc, NotANumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TQUORNAVCalcProcessor c;
    c.SetShipCoord(navCalcShipAt(nan, 2000));
    navCalcFix(c, navCalcRec(nan, 3, nan, nan, 2));
    navCalcExpectGrid(c.RawRelCoord.Grid.Grid, 0, 3, 0, 0);
    navCalcExpectGrid(c.FiltRelCoord.Grid.Grid, 0, 3, 0, 0);
    navCalcExpectGrid(c.RawTargetCoord.Grid.Grid, 0, 2003, 0, 0);
    EXPECT_EQ(c.Filters[2].Y0()(0, 0), 0.0) << "reset at the raw position";
    EXPECT_EQ(c.Filters[2].Y0()(1, 0), 3.0);
    EXPECT_EQ(c.Filters[2].PrevTime(), 0.0);
    EXPECT_EQ(NavDistance(c.PrevShipCoord.Grid, c.ShipCoord.Grid), 0.0);

    // The next fix, a good one 1 s later, is filtered again.
    c.SetShipCoord(navCalcShipAt(0, 2000));
    navCalcFix(c, navCalcRec(0, 3.5, 0, 3.5, 2, NavCalcDay0 + 1 / 86400.0));
    EXPECT_NE(c.FiltRelCoord.Grid.Grid.Northing, 3.5);
    EXPECT_NEAR(c.FiltRelCoord.Grid.Grid.Northing, 3.5, 0.5);
}

// The hub or a log may carry any 16-bit ID; only 0..15 have a filter.
TEST(NavCalc, TransponderIdsWithoutAFilter)
{
    for (const uint16_t id : {uint16_t(16), uint16_t(65535)}) {
        SCOPED_TRACE(id);
        TQUORNAVCalcProcessor c;
        c.FiltRelCoord.Grid.Grid.Easting = 99;
        navCalcFix(c, navCalcRec(30, 40, -10, 51, id));
        navCalcExpectGrid(c.FiltRelCoord.Grid.Grid, 30, 40, -10, 0);
        navCalcExpectGrid(c.FiltTargetCoord.Grid.Grid, 30, 40, -10, 0);
        for (const TNavFiltLSQProcessor& f : c.Filters)
            EXPECT_EQ(f.PrevTime(), 0.0);
    }
}

// A target from (10, 50, −20) m at (0.5, −0.2, 0) m/s: the first fix's smoothed position falls
// outside the range gate and the second cannot be solved, which gives the raw fix and starts
// that transponder's track there; from then on every fix is smoothed and the velocity settles.
// Left as it was, the next three fixes failed as well.
TEST(NavCalc, FilterThatCannotSolveStartsAgainAtTheRawFix)
{
    TQUORNAVCalcProcessor c;
    std::vector<int> raw;
    for (int k = 0; k <= 20; ++k) {
        const double x = 10 + 0.5 * k, y = 50 - 0.2 * k, z = -20;
        navCalcFix(c, navCalcRec(x, y, z, std::sqrt(x * x + y * y + z * z), 7, NavCalcDay0 + k / 86400.0));
        const TGridPosRec& f = c.FiltRelCoord.Grid.Grid;
        if (f.Easting == x && f.Northing == y && f.Height == z)
            raw.push_back(k);
        if (k == 1) {
            EXPECT_EQ(c.Filters[7].Y0()(0, 0), x) << "reset at the raw fix";
            EXPECT_EQ(c.Filters[7].Y0()(3, 0), 0.0);
        }
        if (k == 10 || k == 20) {
            const double tol = k == 10 ? 0.02 : 0.001;
            EXPECT_NEAR(c.Filters[7].Vel().X, 0.5, tol) << k;
            EXPECT_NEAR(c.Filters[7].Vel().Y, -0.2, tol) << k;
            EXPECT_NEAR(f.Easting, x, 10 * tol) << k;
        }
    }
    EXPECT_EQ(raw, (std::vector<int>{0, 1}));
}

TEST(NavCalc, StoreNavMessage)
{
    TUSBLNavRec rec = navCalcRec(1, 2, 3, 4, 5, 0.5);
    auto message = [&](int Length, size_t Held) {
        TConMsg m(uint16_t(std::max<size_t>(Held, ConMsgHeaderSize)));
        m.setTime(NavCalcDay0 + 0.25);
        if (Held >= size_t(TUSBLNavRec::MsgSize))
            rec.serialize(m.data() + ConMsgHeaderSize);
        m.setLength(uint16_t(Length));
        return m;
    };
    TQUORNAVCalcProcessor c;
    c.InputRec.PingID = 77;
    const TConMsg shortOne = message(TUSBLNavRec::MsgSize - 1, TUSBLNavRec::MsgSize);
    EXPECT_FALSE(c.StoreNavMessage(shortOne.view(), true));
    const TConMsg pastHeld = message(TUSBLNavRec::MsgSize, 150);
    EXPECT_FALSE(c.StoreNavMessage(TConMsgView(pastHeld.data(), 150), true));
    EXPECT_EQ(c.InputRec.PingID, 77) << "unchanged";

    const TConMsg whole = message(TUSBLNavRec::MsgSize, TUSBLNavRec::MsgSize);
    ASSERT_TRUE(c.StoreNavMessage(whole.view(), false));
    EXPECT_EQ(c.InputRec, rec);
    ASSERT_TRUE(c.StoreNavMessage(whole.view(), true));
    EXPECT_EQ(c.InputRec.PingTime, NavCalcDay0 + 0.25) << "no time of its own: the message's";
    rec.PingTime = NavCalcDay0;
    const TConMsg timed = message(TUSBLNavRec::MsgSize + 20, TUSBLNavRec::MsgSize + 20);
    ASSERT_TRUE(c.StoreNavMessage(timed.view(), true));
    EXPECT_EQ(c.InputRec, rec);
}
