/*
 * Grid records become Eigen vectors with NaN read as 0, are combined or rotated, and are written
 * back into the record's three coordinates. navOpsRotate converts degrees to radians and chains
 * core's rotation builders with negated angles; NavRotate and the lever-arm helper both use it.
 * Sums and differences start from a default record, so only band and zone come from A. The lever
 * arm rotates the offset by the base's angles, turns any NaN in the result into 0 and adds or
 * subtracts it on a copy of the base, which keeps every other field of the base.
 */
#include "positioning/calc/nav_grid_ops.h"

#include "core/matrix_rot.h"

#include <Eigen/Core>

#include <cmath>
#include <numbers>

namespace {

// Only NaN is replaced; an infinite coordinate passes through unchanged.
double navOpsClean(double V)
{
    return std::isnan(V) ? 0.0 : V;
}

Eigen::Vector3d navOpsVec(const TGridPosRec& G)
{
    return {navOpsClean(G.Easting), navOpsClean(G.Northing), navOpsClean(G.Height)};
}

void navOpsPut(TGridPosRec& G, const Eigen::Vector3d& V)
{
    G.Easting = V.x();
    G.Northing = V.y();
    G.Height = V.z();
}

// Core's builders turn the other way: each of our rotations is theirs by minus the angle.
Eigen::Vector3d navOpsRotate(const Eigen::Vector3d& V, double Roll, double Pitch, double Heading)
{
    constexpr double rad = std::numbers::pi / 180;
    // The rightmost matrix acts first: pitch about X, then roll about Y, then heading about Z.
    return MatrixRotZ(-Heading * rad) * MatrixRotY(-Roll * rad) * MatrixRotX(-Pitch * rad) * V;
}

TNAVGridAtt navOpsLeverArm(const TNAVGridAtt& Base, const TNAVGridAtt& Offset, double Sign)
{
    Eigen::Vector3d r = navOpsRotate(navOpsVec(Offset.Grid), Base.Roll, Base.Pitch, Base.Heading);
    // A NaN angle fills the rotated vector with NaN; zeroing it leaves the base position unmoved
    // on that axis instead.
    for (int i = 0; i < 3; ++i)
        r[i] = navOpsClean(r[i]);
    TNAVGridAtt out = Base;
    navOpsPut(out.Grid, navOpsVec(Base.Grid) + Sign * r);
    return out;
}

} // namespace

TGridPosRec NavRotate(const TGridPosRec& V, double Roll, double Pitch, double Heading)
{
    TGridPosRec out = V;
    // The coordinates go in as they are, not through navOpsVec, so a NaN input stays NaN here.
    navOpsPut(out, navOpsRotate({V.Easting, V.Northing, V.Height}, Roll, Pitch, Heading));
    return out;
}

TNAVGridAtt NavSum(const TNAVGridAtt& A, const TNAVGridAtt& B)
{
    TNAVGridAtt out;
    out.Grid.Band = A.Grid.Band;
    out.Grid.Zone = A.Grid.Zone;
    navOpsPut(out.Grid, navOpsVec(A.Grid) + navOpsVec(B.Grid));
    return out;
}

TNAVGridAtt NavDiff(const TNAVGridAtt& A, const TNAVGridAtt& B)
{
    TNAVGridAtt out;
    out.Grid.Band = A.Grid.Band;
    out.Grid.Zone = A.Grid.Zone;
    navOpsPut(out.Grid, navOpsVec(A.Grid) - navOpsVec(B.Grid));
    return out;
}

double NavDistance(const TNAVGridAtt& A, const TNAVGridAtt& B)
{
    const double sq = (navOpsVec(A.Grid) - navOpsVec(B.Grid)).squaredNorm();
    // A squared norm is never negative; the test gives 0 for a zero vector and also for a NaN
    // square, which infinite coordinates can produce.
    return sq > 0 ? std::sqrt(sq) : 0.0;
}

double NavLength(const TNAVGridAtt& A)
{
    const double sq = navOpsVec(A.Grid).squaredNorm();
    return sq > 0 ? std::sqrt(sq) : 0.0;
}

TNAVGridAtt NavLeverArmAdd(const TNAVGridAtt& Base, const TNAVGridAtt& Offset)
{
    return navOpsLeverArm(Base, Offset, 1.0);
}

TNAVGridAtt NavLeverArmSub(const TNAVGridAtt& Base, const TNAVGridAtt& Offset)
{
    return navOpsLeverArm(Base, Offset, -1.0);
}
