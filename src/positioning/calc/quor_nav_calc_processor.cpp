/*
 * The owner's setters keep ShipCoord current: a compass record gets the correction added and its
 * angles copied onto the ship, and an antenna position is projected to grid and has its lever arm
 * taken off. UpdateFix then builds the target relative to the transducer from the fix's local
 * position plus the ship's move since the last fix, sends USBL fixes through their transponder's
 * filter, places transducer and targets in grid and latitude and longitude, and resolves them
 * across and along the ship's head. Every conversion follows projMode, which only UpdateProjMode
 * sets, so after changing Ellipsoid the owner calls it or one of the two projection setters.
 */
#include "positioning/calc/quor_nav_calc_processor.h"

#include "positioning/calc/nav_grid_ops.h"
#include "sensors/merc_defs.h"
#include "sensors/national_grid.h"

#include <cmath>
#include <numbers>

TQUORNAVCalcProcessor::TQUORNAVCalcProcessor()
{
    // Each of the sixteen filters gets the same setup, so every transponder ID starts its track at
    // the origin.
    for (TNavFiltLSQProcessor& f : Filters)
        InitFilter(f);
}

void TQUORNAVCalcProcessor::InitFilter(TNavFiltLSQProcessor& F)
{
    // The observation order X, Y, Z, range fixes indices 0..3 that filterFix feeds; the state
    // order is position then velocity, 0..5, and the same map is passed for both state arguments.
    const TNavFiltLSQProcessor::TResMapArray obs{plcoordX, plcoordY, plcoordZ, plrange};
    const TNavFiltLSQProcessor::TResMapArray states{plcoordX, plcoordY, plcoordZ, plVelX, plVelY, plVelZ};
    F.SetMaps(obs, states, states);
    const NavFilt::TPLVector origin;   // the range is measured from the transducer
    F.AddObservation(QStringLiteral("pX "), 0, 0, plcoordX, origin, origin, origin, 1.0);
    F.AddObservation(QStringLiteral("pY "), 1, 0, plcoordY, origin, origin, origin, 1.0);
    F.AddObservation(QStringLiteral("pZ "), 2, 0, plcoordZ, origin, origin, origin, 1.0);
    F.AddObservation(QStringLiteral("Rng"), 3, 0, plrange, origin, origin, origin, 0.1);
    F.AddState(QStringLiteral("fpX"), 0, 0, plcoordX, origin, origin, origin, 100.0);
    F.AddState(QStringLiteral("fpY"), 1, 0, plcoordY, origin, origin, origin, 100.0);
    F.AddState(QStringLiteral("fpZ"), 2, 0, plcoordZ, origin, origin, origin, 100.0);
    F.AddState(QStringLiteral("fvX"), 3, 0, plVelX, origin, origin, origin, 1.0);
    F.AddState(QStringLiteral("fvY"), 4, 0, plVelY, origin, origin, origin, 1.0);
    F.AddState(QStringLiteral("fvZ"), 5, 0, plVelZ, origin, origin, origin, 1.0);
    F.SetAccelNoise(0.25, 0.25, 0.25);
    F.RebuildStateCov();
    F.SetTimeStep(0.999);
    F.RefreshWeights();
    F.SetPosition(0, 0, 0);
}

bool TQUORNAVCalcProcessor::WithinRangeGate(double Length, double SlantRange)
{
    // Written as "not greater than" so the boundary passes: with a slant range of 50 the gate is
    // 5, a length of 55 passes and 55.1 fails. A NaN difference also passes, and a zero slant
    // range passes only a length of exactly 0.
    return !(std::fabs(Length - SlantRange) > RangeGate * SlantRange);
}

// --- inputs ------------------------------------------------------------------------------------

void TQUORNAVCalcProcessor::SetShipCompass(const TCompassRec& Rec)
{
    // The correction is a plain sum with no wrapping: a heading of 359 with a correction of 2
    // gives 361.
    ShipCompass = Rec;
    ShipCompass.Roll += CompassCorrection.Roll;
    ShipCompass.Pitch += CompassCorrection.Pitch;
    ShipCompass.Heading += CompassCorrection.Heading;
    // The ship's angles follow each record, so the next SetAntennaPos and UpdateFix rotate lever
    // arms by them.
    ShipCoord.Grid.Roll = ShipCompass.Roll;
    ShipCoord.Grid.Pitch = ShipCompass.Pitch;
    ShipCoord.Grid.Heading = ShipCompass.Heading;
}

void TQUORNAVCalcProcessor::SetCompassCorrection(double Roll, double Pitch, double Heading)
{
    CompassCorrection = {Roll, Pitch, Heading};
}

void TQUORNAVCalcProcessor::SetHeading(double H)
{
    // The heading is taken as given; the compass correction is not added here.
    ShipCompass.Heading = H;
    ShipCoord.Grid.Heading = H;
}

// The antenna's grid position carries the ship's attitude, so taking its lever arm off leaves
// the reference point, which is put at the waterline.
void TQUORNAVCalcProcessor::SetAntennaPos(const TLatLonRec& P)
{
    AntennaCoord.Geog = P;
    LatLonToGrid(AntennaCoord.Grid.Grid, P);
    AntennaCoord.Grid.Grid.Height = AntennaOffset.Pos.Grid.Height;
    // The angles are copied before the lever arm, so a compass record set before this position is
    // the one that rotates the offset.
    AntennaCoord.Grid.Roll = ShipCoord.Grid.Roll;
    AntennaCoord.Grid.Pitch = ShipCoord.Grid.Pitch;
    AntennaCoord.Grid.Heading = ShipCoord.Grid.Heading;

    // The result keeps the antenna's angles, so ShipCoord keeps the ship's attitude; only
    // ShipCoord.Grid is replaced, its Time stays.
    ShipCoord.Grid = NavLeverArmSub(AntennaCoord.Grid, AntennaOffset.Pos);
    ShipCoord.Grid.Grid.Height = 0;
    GridToLatLon(ShipCoord.Geog, ShipCoord.Grid.Grid);
    ShipCoord.Geog.Height = 0;
}

// --- projection --------------------------------------------------------------------------------

void TQUORNAVCalcProcessor::SetLLtoEN(bool B)
{
    llToEN = B;
    UpdateProjMode();
}

void TQUORNAVCalcProcessor::SetIsUTM(bool B)
{
    isUTM = B;
    UpdateProjMode();
}

// An ellipsoid past the table is the default one, as the series takes it.
void TQUORNAVCalcProcessor::UpdateProjMode()
{
    // Without llToEN the mode is still the series, so conversion still runs on the job's
    // ellipsoid; pmNone holds only until the first call.
    projMode = pmSeries;
    if (!llToEN)
        return;
    // An index at or past EllipsoidCount is read as DefaultEllipsoid, which then picks the
    // national modes like that ellipsoid itself.
    const int e = Ellipsoid < MercDefs::EllipsoidCount ? Ellipsoid : MercDefs::DefaultEllipsoid;
    // Ellipsoid 0 with isUTM false gives mode 3, the default ellipsoid with isUTM false gives mode
    // 4, and any other ellipsoid gives UTM whatever isUTM says.
    if (e == 0)
        projMode = isUTM ? pmUtm : pmNationalSeries;
    else if (e == MercDefs::DefaultEllipsoid)
        projMode = isUTM ? pmUtm : pmNationalGrid;
    else
        projMode = pmUtm;
}

void TQUORNAVCalcProcessor::LatLonToGrid(TGridPosRec& Grid, const TLatLonRec& Pos) const
{
    // Modes 1 to 3 use the UTM routine on Ellipsoid, mode 4 the national grid with VertDatum, and
    // mode 0 leaves easting and northing as they were.
    if (projMode >= pmSeries && projMode <= pmNationalSeries)
        LatLonToUtm(Grid, Pos, Ellipsoid);
    else if (projMode == pmNationalGrid)
        LatLonToOsgb(Grid, Pos, VertDatum);
    Grid.Height = Pos.Height;
}

void TQUORNAVCalcProcessor::GridToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid) const
{
    if (projMode >= pmSeries && projMode <= pmNationalSeries)
        UtmToLatLon(Pos, Grid, Ellipsoid);
    else if (projMode == pmNationalGrid)
        OsgbToLatLon(Pos, Grid, VertDatum);
    Pos.Height = Grid.Height;
}

// --- fixes -------------------------------------------------------------------------------------

void TQUORNAVCalcProcessor::UpdateFix(const TUSBLNavRec& Rec)
{
    FixRec = Rec;
    // Cleared first, so only the local position and the sub's angles carry over; band and zone
    // stay at their defaults.
    TargetRel = TNAVGridAtt{};
    TargetRel.Grid.Easting = Rec.PosLocal[0];
    TargetRel.Grid.Northing = Rec.PosLocal[1];
    TargetRel.Grid.Height = Rec.PosLocal[2];
    TargetRel.Roll = SubCompass.Roll;
    TargetRel.Pitch = SubCompass.Pitch;
    TargetRel.Heading = SubCompass.Heading;

    // Before the first fix the previous position is all zero, so that fix sees no move.
    if (NavDistance(PrevShipCoord.Grid, ShipCoord.Grid) > MaxShipMove)
        ShipMove = TNAVGridAtt{};
    else
        ShipMove = NavDiff(ShipCoord.Grid, PrevShipCoord.Grid);

    // The ship's move is added to the local position: a ship that moved 3 m east since the last
    // fix and a target 10 m east give a raw relative easting of 13.
    RawRelCoord.Grid = NavSum(ShipMove, TargetRel);
    // NavSum leaves the angles 0, so the sub's attitude is put back.
    RawRelCoord.Grid.Roll = SubCompass.Roll;
    RawRelCoord.Grid.Pitch = SubCompass.Pitch;
    RawRelCoord.Grid.Heading = SubCompass.Heading;

    // Only USBL fixes touch the filter; any other fix type keeps FiltRelCoord from the previous
    // fix, and that older position feeds FiltTargetCoord below.
    if (FixRec.FixType == TUSBLNavRec::FixTypeUsbl)
        filterFix();

    // The transducer is the ship's reference point plus its offset rotated by the ship's attitude.
    TransducerCoord.Grid = NavLeverArmAdd(ShipCoord.Grid, TransducerOffset);
    GridToLatLon(TransducerCoord.Geog, TransducerCoord.Grid.Grid);

    // Only the grid position is replaced, so the target records keep their earlier angles; the
    // relative position is added as it is, without rotation.
    RawTargetCoord.Grid.Grid = NavSum(TransducerCoord.Grid, RawRelCoord.Grid).Grid;
    FiltTargetCoord.Grid.Grid = NavSum(TransducerCoord.Grid, FiltRelCoord.Grid).Grid;
    GridToLatLon(RawTargetCoord.Geog, RawTargetCoord.Grid.Grid);
    GridToLatLon(FiltTargetCoord.Geog, FiltTargetCoord.Grid.Grid);

    calcShipRelative(FiltShipRelCoord, FiltRelCoord, FiltTargetCoord);
    calcShipRelative(RawShipRelCoord, RawRelCoord, RawTargetCoord);

    // All four outputs take the ping time of the inherited InputRec, not FixRec's.
    const TDateTime t = InputRec.PingTime;
    FiltTargetCoord.Time = FiltShipRelCoord.Time = RawTargetCoord.Time = RawShipRelCoord.Time = t;
    // Saved last, so the next fix measures the ship's move from this one.
    PrevShipCoord = ShipCoord;
}

// The fix through its transponder's filter into FiltRelCoord. An ID the hub or a log makes up
// past the sixteen filters has none: the raw position stands, as for a failed solve. A failed
// solve leaves the filter's state wherever the last pass threw it, so the track starts again at
// the raw position; otherwise one bad solve can keep every later one failing.
void TQUORNAVCalcProcessor::filterFix()
{
    // FixRec.PingID indexes Filters directly, so IDs 16 and above stop here with the raw position.
    if (FixRec.PingID >= FilterCount) {
        FiltRelCoord = RawRelCoord;
        return;
    }
    TNavFiltLSQProcessor& f = Filters[FixRec.PingID];
    const TGridPosRec& raw = RawRelCoord.Grid.Grid;
    const TDateTime t = FixRec.PingTime;
    // Index order matches the observation map from InitFilter: easting, northing, height, slant
    // range.
    const double values[4] = {raw.Easting, raw.Northing, raw.Height, FixRec.SlantRange};
    for (int i = 0; i < 4; ++i) {
        f.SetObservation(i, t, values[i]);
        f.SetSigma(i, ObsSigma[size_t(i)]);
    }
    // When Update fails, FiltRelCoord keeps whatever the previous fix left in it.
    if (!f.Update(t))
        return;
    if (!f.Solve()) {
        FiltRelCoord = RawRelCoord;
        // The filter restarts at the raw position, so the next fix of this ID begins from there.
        f.Reset(raw.Easting, raw.Northing, raw.Height);
        return;
    }
    // Copying the raw record first keeps its angles, band and zone; only the three coordinates
    // come from the filter.
    FiltRelCoord.Grid = RawRelCoord.Grid;
    FiltRelCoord.Grid.Grid.Easting = f.Coord().X;
    FiltRelCoord.Grid.Grid.Northing = f.Coord().Y;
    FiltRelCoord.Grid.Grid.Height = f.Coord().Z;
    // With a slant range of 100, a filtered length of 112 fails the 10 m gate and the raw position
    // stands; the filter itself is not reset.
    if (!WithinRangeGate(NavLength(FiltRelCoord.Grid), FixRec.SlantRange))
        FiltRelCoord = RawRelCoord;
}

// Across (starboard +) and along (ahead +) the ship's head, from the horizontal part of a
// relative position; the height is the target's own.
void TQUORNAVCalcProcessor::calcShipRelative(TNAVCoord& Out, const TNAVCoord& Rel, const TNAVCoord& Target) const
{
    constexpr double pi = std::numbers::pi;
    const double h = ShipCoord.Grid.Heading * pi / 180;
    const double x = Rel.Grid.Grid.Easting, y = Rel.Grid.Grid.Northing;
    // atan2(x, y) is the bearing clockwise from north. A target 10 m due east with heading 90
    // gives delta 0, so 0 across and 10 along; with heading 0 it gives delta 90 degrees, so 10
    // across to starboard and 0 along.
    double delta = std::atan2(x, y) - h;
    if (delta < 0)
        delta += 2 * pi;
    const double rho = std::sqrt(x * x + y * y);
    Out.Grid.Grid.Easting = rho * std::sin(delta);
    Out.Grid.Grid.Northing = rho * std::cos(delta);
    // The height is the target's absolute grid height, not the relative one.
    Out.Grid.Grid.Height = Target.Grid.Grid.Height;
}
