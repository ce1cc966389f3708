/*
 * Finds a position by iterative weighted least squares from station observations: ranges,
 * coordinate differences and direction angles. Setup sizes every matrix from the observation and
 * extra counts and from the unknowns in ResMap. AddStation, SetSigma and SetObservation then fill
 * the station table, and SetInitial gives the start point. Solve repeatedly linearises around the
 * current position and applies corrections until the step is small, then derives residuals, the
 * variance factor and the covariances. Every failure leaves its reason in status.
 */
#include "positioning/usbl/nav_lsq_processor.h"

#include <Eigen/LU>

#include <algorithm>
#include <cmath>

TNavLSQProcessor::TNavLSQProcessor()
{
    // With no stations and no unknowns, Solve reports lsqSingular until Setup is called with a
    // real map.
    Setup(0, {});
}

void TNavLSQProcessor::Setup(int ObsCount, const TResMapArray& ResMap, const TResMapArray& Extra)
{
    // A negative ObsCount counts as 0. For example, 4 observations, one extra and 3 unknowns give
    // 5 rows and a redundancy of 2.
    const int n = std::max(0, ObsCount) + int(Extra.size());
    const int u = int(ResMap.size());
    resMap = ResMap;
    extraMap = Extra;
    // Every earlier station is discarded, and minSigma goes back to its default.
    stations.assign(size_t(n), TStationPoint{});
    A = Eigen::MatrixXd::Zero(n, u);
    l = Eigen::MatrixXd::Zero(n, 1);
    W = Eigen::MatrixXd::Zero(n, n);
    X = Eigen::MatrixXd::Zero(u, 1);
    dX = Eigen::MatrixXd::Zero(u, 1);
    N = Eigen::MatrixXd::Zero(u, u);
    g = Eigen::MatrixXd::Zero(u, 1);
    v = Eigen::MatrixXd::Zero(n, 1);
    paramCov = Eigen::MatrixXd::Zero(u, u);
    obsCov = Eigen::MatrixXd::Zero(n, n);
    minSigma = DefaultMinSigma;
    redundancy = n - u;
    varFactor = 0;
    iterations = 0;
    status = lsqSolved;
    pos = {};
    solution = {};
}

bool TNavLSQProcessor::indexOk(int Index)
{
    if (Index >= 0 && Index < int(stations.size()))
        return true;
    // The bad index leaves the stations as they were. The status stays lsqBadIndex until Setup or
    // Solve sets another.
    status = lsqBadIndex;
    return false;
}

void TNavLSQProcessor::rebuildWeights()
{
    // The weight matrix is diagonal with 1/sigma² per station, so a sigma of 0.5 weighs 4.
    // Inactive stations weigh zero, so their rows add nothing to N or g.
    W.setZero();
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[i].Active)
            W(long(i), long(i)) = 1.0 / (stations[i].Sigma * stations[i].Sigma);
}

void TNavLSQProcessor::AddStation(const QString& Name, int Index, double Sigma, const std::array<double, 3>& Pos,
                                  uint8_t ObsType, const TStationExtras& Extras)
{
    if (!indexOk(Index))
        return;
    TStationPoint& s = stations[size_t(Index)];
    s = TStationPoint{};
    s.Name = Name;
    s.Extras = Extras;
    s.ObsType = ObsType;
    s.Pos = Pos;
    s.Active = true;
    s.HasObs = false;
    // The floor at minSigma keeps the weight finite when a zero sigma is passed.
    s.Sigma = std::max(Sigma, minSigma);
    rebuildWeights();
}

void TNavLSQProcessor::SetSigma(int Index, double Sigma)
{
    if (!indexOk(Index))
        return;
    stations[size_t(Index)].Sigma = Sigma < minSigma ? minSigma : Sigma;
    rebuildWeights();
}

void TNavLSQProcessor::SetObservation(int Index, double Value)
{
    if (!indexOk(Index))
        return;
    TStationPoint& s = stations[size_t(Index)];
    // An observation for an index that was never added is dropped without a status.
    if (!s.Active)
        return;
    s.ObsValue = Value;
    s.HasObs = true;
}

void TNavLSQProcessor::SetInitial(double X0, double Y0, double Z0)
{
    pos = {X0, Y0, Z0};
}

void TNavLSQProcessor::SetRotations(const Eigen::Matrix3d& Mount, const Eigen::Matrix3d& Attitude)
{
    mount = Mount;
    attitude = Attitude;
}

int TNavLSQProcessor::column(TResTypes Type) const
{
    for (size_t c = 0; c < resMap.size(); ++c)
        if (resMap[c] == Type)
            return int(c);
    return -1;
}

void TNavLSQProcessor::linearise()
{
    A.setZero();
    l.setZero();
    // A column of -1 means that coordinate is not solved for. Its derivatives are skipped, and the
    // coordinate keeps its starting value.
    const int cols[3] = {column(rtX), column(rtY), column(rtZ)};
    for (size_t i = 0; i < stations.size(); ++i) {
        TStationPoint& s = stations[i];
        const long r = long(i);
        for (int c = 0; c < 3; ++c)
            s.Diff[size_t(c)] = pos[size_t(c)] - s.Pos[size_t(c)];
        const double dist = std::sqrt(s.Diff[0] * s.Diff[0] + s.Diff[1] * s.Diff[1] + s.Diff[2] * s.Diff[2]);
        switch (s.ObsType) {
        case otRange:
            s.Computed = dist;
            // The range's gradient is the unit vector from the station. For example, a position of
            // (3,4,0) and a station at the origin give a distance of 5 and a row of (0.6, 0.8, 0).
            if (dist > 0) {
                l(r, 0) = s.ObsValue - dist;
                for (int c = 0; c < 3; ++c)
                    if (cols[c] >= 0)
                        A(r, cols[c]) = s.Diff[size_t(c)] / dist;
            }
            break;
        case otX:
        case otY:
        case otZ: {
            // otX..otZ are taken as consecutive values, so c is the axis index. The computed value
            // is the raw difference, with a derivative of 1.
            const int c = s.ObsType - otX;
            s.Computed = s.Diff[size_t(c)];
            l(r, 0) = s.ObsValue - s.Computed;
            if (cols[c] >= 0)
                A(r, cols[c]) = 1.0;
            break;
        }
        case otAngleX:
        case otAngleY:
        case otAngleZ: {
            const int c = s.ObsType - otAngleX;
            // A station at the position has no direction: its row stays zero.
            if (dist > 0) {
                // Clamping keeps rounding from pushing acos past ±1.
                const double cosine = std::clamp(s.Diff[size_t(c)] / dist, -1.0, 1.0);
                s.Computed = std::acos(cosine);
                l(r, 0) = s.ObsValue - s.Computed;
                // d acos(u_c) / dP_j = -(delta_cj - u_c u_j) / (D sin): the angle moves with every
                // coordinate, not only its own axis; along the axis it has no gradient.
                const double sine = std::sqrt(1 - cosine * cosine);
                if (sine > 1e-12) {
                    for (int j = 0; j < 3; ++j) {
                        if (cols[j] < 0)
                            continue;
                        const double u = s.Diff[size_t(j)] / dist;
                        A(r, cols[j]) = -((j == c ? 1.0 : 0.0) - cosine * u) / (dist * sine);
                    }
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

bool TNavLSQProcessor::Solve()
{
    iterations = 0;
    const int cols[3] = {column(rtX), column(rtY), column(rtZ)};
    // Only the coordinate unknowns are seeded from pos. Every other unknown starts each Solve at
    // zero.
    X.setZero();
    for (int c = 0; c < 3; ++c)
        if (cols[c] >= 0)
            X(cols[c], 0) = pos[size_t(c)];
    double previous = 0;
    for (;;) {
        linearise();
        const Eigen::MatrixXd At = A.transpose();
        N = At * W * A;
        g = At * W * l;
        const Eigen::MatrixXd NtN = N.transpose() * N;
        // The correction is (NᵀN)⁻¹Nᵀg, which equals N⁻¹g when N is invertible. An empty map gives
        // a zero-sized matrix and ends as lsqSingular.
        Eigen::FullPivLU<Eigen::MatrixXd> lu(NtN);
        if (NtN.size() == 0 || !lu.isInvertible()) {
            status = lsqSingular;
            return false;
        }
        dX = lu.inverse() * N.transpose() * g;
        X += dX;
        // The step is the squared length of the coordinate correction only.
        double step = 0;
        for (int c = 0; c < 3; ++c) {
            const double d = cols[c] >= 0 ? dX(cols[c], 0) : 0.0;
            pos[size_t(c)] += d;
            step += d * d;
        }
        // The first pass has nothing to compare with. On a later growing step, pos already holds
        // that step, but solution is left unchanged.
        if (iterations > 0 && step > previous) {
            status = lsqDiverging;
            return false;
        }
        previous = step;
        if (step < ConvergedStep) {
            solution = pos;
            // The residuals come from the last linearisation and the last correction.
            v = A * dX - l;
            // The normal equations hold at the solution: what is left is rounding.
            if (std::fabs((At * W * v).sum()) > 0.001) {
                status = lsqResidualCheck;
                return false;
            }
            varFactor = (v.transpose() * W * v)(0, 0);
            // With no redundancy, the raw weighted sum is kept undivided.
            if (redundancy > 0)
                varFactor /= redundancy;
            Eigen::FullPivLU<Eigen::MatrixXd> nlu(N);
            if (!nlu.isInvertible()) {
                status = lsqCovariance;
                return false;
            }
            // The parameter covariance is N⁻¹ without scaling by varFactor, and the observation
            // covariance is A N⁻¹ Aᵀ.
            paramCov = nlu.inverse();
            obsCov = A * paramCov * At;
            status = lsqSolved;
            return true;
        }
        // The check comes after a pass that did not converge, so up to MaxIterations + 1
        // linearisations run before lsqTooManyIterations.
        if (++iterations > MaxIterations) {
            status = lsqTooManyIterations;
            return false;
        }
    }
}
