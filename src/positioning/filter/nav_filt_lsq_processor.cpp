/*
 * Iterated weighted least squares: SetMaps sizes every matrix, the Add and Set calls fill entries
 * and weights, Update turns elapsed time into a step and loads the observation vector, and Solve
 * relinearizes and adds corrections to y0 until they settle. W is block-diagonal, W1 from the
 * observation sigmas over (H + G2)⁻¹ for the pseudo-observations, and dirty flags let
 * RefreshWeights rebuild only a changed block. stateIndex gives each kind its 1-based state column
 * throughout.
 */
#include "positioning/filter/nav_filt_lsq_processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The axis (0..2) of a coordinate, velocity or acceleration kind; -1 for any other.
int navFiltAxis(TPLTypes Kind, TPLTypes First)
{
    // An offset from First, so the three kinds must follow First in enum order.
    const int d = int(Kind) - int(First);
    return d >= 0 && d < 3 ? d : -1;
}

double navFiltAxisOf(const NavFilt::TPLVector& V, int Axis)
{
    return Axis == 0 ? V.X : Axis == 1 ? V.Y : V.Z;
}

} // namespace

TNavFiltLSQProcessor::TNavFiltLSQProcessor()
{
    // A 1×1 zero shape and one pivot slot keep the accessors and invert valid before SetMaps.
    for (Eigen::MatrixXd* m : {&obs, &calc, &a, &b, &x, &result, &y0, &w1, &h, &g2, &w2, &w, &at, &atw, &atwb, &normal,
                               &normalT, &ntn, &ainv})
        m->setZero(1, 1);
    pivRow.assign(1, 0);
    pivCol.assign(1, 0);
    pivDone.assign(1, 0);
}

void TNavFiltLSQProcessor::SetMaps(const TResMapArray& ObsKinds, const TResMapArray& StateKinds,
                                   const TResMapArray& PseudoKinds)
{
    obsKinds = ObsKinds;
    stateKinds = StateKinds;
    nObs = int(obsKinds.size());
    nStates = int(stateKinds.size());
    stateIndex.fill(0);
    for (int j = nStates - 1; j >= 0; --j)   // the first entry of a kind wins
        if (stateKinds[size_t(j)] < PLTypeCount)
            stateIndex[stateKinds[size_t(j)]] = j + 1;
    // Pseudo-observations are the leading states; more than there are states would index none.
    nPseudo = std::min(int(PseudoKinds.size()), nStates);
    // Only the count of PseudoKinds is used: the pseudo-observation kinds are copied from the
    // leading state kinds. Example: states X, Y, Z, VX, VY, VZ with six pseudo kinds give nPseudo
    // 6 and nRows = nObs + 6.
    pseudoKinds.assign(stateKinds.begin(), stateKinds.begin() + nPseudo);
    nRows = nObs + nPseudo;

    const int n = nObs, s = nStates, m = nRows;
    obs.setZero(m, 1);
    calc.setZero(m, 1);
    a.setZero(m, s);
    b.setZero(m, 1);
    x.setZero(s, 1);
    result.setZero(s, 1);
    y0.setZero(s, 1);
    w1.setZero(n, n);
    h.setZero(s, s);
    g2.setZero(s, s);
    w2.setZero(s, s);
    // W holds W1 (n×n) at the top left and W2 (s×s) below it; RefreshWeights fails unless n + s
    // equals nRows, so nPseudo must equal nStates for the weights to build.
    w.setZero(m, m);
    at.setZero(s, m);
    atw.setZero(s, m);
    atwb.setZero(s, 1);
    normal.setZero(s, s);
    normalT.setZero(s, s);
    ntn.setZero(s, s);
    ainv.setZero(s, s);
    pivRow.assign(size_t(std::max(1, s)), 0);
    pivCol.assign(size_t(std::max(1, s)), 0);
    pivDone.assign(size_t(std::max(1, s)), 0);

    minSigma = DefaultMinSigma;
    obsStations.assign(size_t(n), TStationPoint{});
    stateStations.assign(size_t(nPseudo), TStationPoint{});
    for (TStationPoint& e : stateStations)
        e.IsState = true;
    w1Dirty = hDirty = g2Dirty = false;
    time = 0;
    prevTime = 0;
    coord = vel = acc = TPLVector{};
    status = fsOk;
}

bool TNavFiltLSQProcessor::indexOk(int Index, int Count)
{
    status = Index >= 0 && Index < Count ? fsOk : fsBadIndex;
    return status == fsOk;
}

// NaN falls to the floor too: a weight must be a number.
double TNavFiltLSQProcessor::floorSigma(double Sigma) const
{
    return Sigma >= minSigma ? Sigma : minSigma;
}

void TNavFiltLSQProcessor::fillEntry(TStationPoint& E, const QString& Name, TDateTime Time, TPLTypes Kind,
                                     const TPLVector& Pos, const TPLVector& Rate, const TPLVector& Acc, double Sigma,
                                     bool IsState) const
{
    E = TStationPoint{};
    E.Name = Name;
    E.Time = Time;
    E.Kind = Kind;
    E.Used = true;
    E.IsState = IsState;
    E.HasValue = false;
    E.StationPos = Pos;
    E.StationRate = Rate;
    E.StationAcc = Acc;
    E.Sigma = floorSigma(Sigma);
}

void TNavFiltLSQProcessor::AddObservation(const QString& Name, int Index, TDateTime Time, TPLTypes Kind,
                                          const TPLVector& Pos, const TPLVector& Rate, const TPLVector& Acc,
                                          double Sigma)
{
    if (!indexOk(Index, nObs))
        return;
    fillEntry(obsStations[size_t(Index)], Name, Time, Kind, Pos, Rate, Acc, Sigma, false);
    // Re-floors the sigma and rebuilds W1 so the new entry's weight takes effect.
    SetSigma(Index, Sigma);
}

void TNavFiltLSQProcessor::AddState(const QString& Name, int Index, TDateTime Time, TPLTypes Kind, const TPLVector& Pos,
                                    const TPLVector& Rate, const TPLVector& Acc, double Sigma)
{
    // Out-of-range state indexes are dropped without touching status; H picks up the sigma only
    // through RebuildStateCov.
    if (Index < 0 || Index >= nPseudo)
        return;
    fillEntry(stateStations[size_t(Index)], Name, Time, Kind, Pos, Rate, Acc, Sigma, true);
}

void TNavFiltLSQProcessor::SetSigma(int Index, double Sigma)
{
    if (!indexOk(Index, nObs))
        return;
    obsStations[size_t(Index)].Sigma = floorSigma(Sigma);
    rebuildObsWeights();
}

void TNavFiltLSQProcessor::rebuildObsWeights()
{
    // Rebuilt whole from every entry: weight 1/σ², so σ 0.5 m weighs 4, and an entry never defined
    // keeps weight 0.
    w1.setZero();
    for (int i = 0; i < nObs; ++i) {
        const TStationPoint& e = obsStations[size_t(i)];
        if (e.Used)
            w1(i, i) = 1.0 / (e.Sigma * e.Sigma);
    }
    w1Dirty = true;
}

void TNavFiltLSQProcessor::SetObservation(int Index, TDateTime Time, double Value)
{
    if (!indexOk(Index, nObs))
        return;
    TStationPoint& e = obsStations[size_t(Index)];
    if (!e.Used)
        return;
    e.Time = Time;
    e.Value = Value;
    e.HasValue = true;
}

void TNavFiltLSQProcessor::SetAccelNoise(double X, double Y, double Z)
{
    accelNoise = {X, Y, Z};
}

void TNavFiltLSQProcessor::RebuildStateCov()
{
    // Diagonal σ² of the pseudo states only; the cross terms come from Solve, which overwrites H.
    h.setZero();
    const int k = std::min(nPseudo, int(h.rows()));
    for (int j = 0; j < k; ++j)
        h(j, j) = stateStations[size_t(j)].Sigma * stateStations[size_t(j)].Sigma;
    hDirty = true;
}

void TNavFiltLSQProcessor::SetTimeStep(double Seconds)
{
    // Random-acceleration noise per axis q: position variance q²dt⁴/4, velocity q²dt² and a cross
    // term of size q²dt³/2. Example: q 0.1, dt 1 s gives 0.0025, 0.01 and 0.005.
    dt = Seconds;
    g2.setZero();
    const double dt2 = dt * dt;
    // Positions are scanned first so each velocity can find its axis's position row for the cross
    // term; an axis with no position state gets none.
    std::array<int, 3> posRow{-1, -1, -1};
    for (int j = 0; j < nStates; ++j) {
        const int ax = navFiltAxis(stateKinds[size_t(j)], plcoordX);
        if (ax < 0)
            continue;
        const double q = navFiltAxisOf(accelNoise, ax);
        g2(j, j) = q * q * dt2 * dt2 / 4;
        posRow[size_t(ax)] = j;
    }
    for (int k = 0; k < nStates; ++k) {
        const int ax = navFiltAxis(stateKinds[size_t(k)], plVelX);
        if (ax < 0)
            continue;
        const double q = navFiltAxisOf(accelNoise, ax);
        g2(k, k) = q * q * dt2;
        if (const int j = posRow[size_t(ax)]; j >= 0)
            g2(j, k) = g2(k, j) = -q * q * dt2 * dt / 2;
    }
    g2Dirty = true;
}

bool TNavFiltLSQProcessor::RefreshWeights()
{
    // W2 = (H + G2)⁻¹, inverted in place; if the shapes differ, the previous W2 is placed
    // unchanged.
    if (hDirty || g2Dirty) {
        if (h.rows() == g2.rows() && h.cols() == g2.cols()) {
            w2 = h;
            w2 += g2;
            if (!invert(w2))
                return false;
        }
        // Flags are cleared only after the block is written, so a failed inversion or size check
        // leaves them set for the next call.
        if (w1.rows() + w2.rows() != w.rows())
            return false;
        w.block(w1.rows(), w1.rows(), w2.rows(), w2.cols()) = w2;
        hDirty = g2Dirty = false;
    }
    if (w1Dirty) {
        w.topLeftCorner(w1.rows(), w1.cols()) = w1;
        w1Dirty = false;
    }
    return true;
}

void TNavFiltLSQProcessor::SetPosition(double X, double Y, double Z)
{
    initPos = {X, Y, Z};
    const double v[3] = {X, Y, Z};
    for (int ax = 0; ax < 3; ++ax)
        if (const int c = stateIndex[plcoordX + ax]; c > 0 && c <= y0.rows())
            y0(c - 1, 0) = v[ax];
}

bool TNavFiltLSQProcessor::Update(TDateTime T)
{
    double step = DefaultDT;
    // TDateTime counts days, truncated here to whole milliseconds: 1.5 s is 1.5/86400 days, 1500
    // ms, step 1.5. A time not after the previous one, or a gap of an hour or more, takes
    // DefaultDT.
    if (T > prevTime && T - prevTime < MaxGap)
        step = std::trunc(std::fabs(T - prevTime) * MsPerDay) * 0.001;
    // A gap under one millisecond truncates to 0 and is refused, leaving time and prevTime as they
    // were.
    if (!(step > 0))
        return false;
    time = T;
    calcDT = step;
    prevTime = T;
    // G2 is recomputed only when the step changes; the forced flag below still rebuilds the pseudo
    // block from the current H.
    if (step != dt)
        SetTimeStep(step);
    g2Dirty = true;
    // Its result goes unchecked; Solve calls it again and fails on the same condition.
    RefreshWeights();
    for (int i = 0; i < nObs; ++i)
        obs(i, 0) = obsStations[size_t(i)].Value;
    // The pseudo-observations are the previous solution's states; buildDesign compares them with
    // the current estimate propagated back by dt.
    for (int j = 0; j < nPseudo; ++j)
        obs(nObs + j, 0) = y0(j, 0);
    return true;
}

double TNavFiltLSQProcessor::estimate(TPLTypes Kind) const
{
    const int c = stateIndex[Kind];
    return c > 0 && c <= y0.rows() ? y0(c - 1, 0) : 0.0;
}

void TNavFiltLSQProcessor::buildDesign()
{
    status = fsOk;
    a.setZero();
    b.setZero();
    const double est[3] = {estimate(plcoordX), estimate(plcoordY), estimate(plcoordZ)};
    const double estVel[3] = {estimate(plVelX), estimate(plVelY), estimate(plVelZ)};
    const int s = nStates;
    // Also true for NaN, so a non-number estimate or offset drops a range row.
    auto big = [](double v) { return !(v > -DivergeLimit && v < DivergeLimit); };

    for (int i = 0; i < nObs; ++i) {
        const TStationPoint& st = obsStations[size_t(i)];
        const TPLTypes kind = obsKinds[size_t(i)];
        if (kind == plrange) {
            const double d[3] = {est[0] - st.StationPos.X, est[1] - st.StationPos.Y, est[2] - st.StationPos.Z};
            const double sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            const int c = stateIndex[plcoordX];
            // On the station, or off any scale: no direction, so the row stays zero.
            if (big(d[0]) || big(d[1]) || big(d[2]) || big(est[0]) || big(est[1]) || big(est[2]) || !(sq > 0) ||
                c < 1 || c + 2 > s)
                continue;
            // Linearized range: the partials are the unit vector from station to estimate.
            // Example: estimate (3, 4, 0), station at the origin, r 5, row 0.6, 0.8, 0.
            const double r = std::sqrt(sq);
            calc(i, 0) = r;
            b(i, 0) = obs(i, 0) - r;
            for (int ax = 0; ax < 3; ++ax)
                a(i, c - 1 + ax) = d[ax] / r;
        } else if (const int ax = navFiltAxis(kind, plcoordX); ax >= 0) {
            calc(i, 0) = est[ax] - navFiltAxisOf(st.StationPos, ax);
            b(i, 0) = obs(i, 0) - calc(i, 0);
            if (const int c = stateIndex[kind]; c > 0)
                a(i, c - 1) = 1;
        } else {
            // The row stays zero and status records the kind, but the pass still runs.
            status = fsBadKind;
        }
    }

    for (int j = 0; j < nPseudo; ++j) {
        const int row = nObs + j;
        const TPLTypes kind = pseudoKinds[size_t(j)];
        if (const int ax = navFiltAxis(kind, plcoordX); ax >= 0) {
            // The previous position predicted back from the estimate as p − v·dt, with partials 1
            // for position and −dt for velocity.
            calc(row, 0) = est[ax] - estVel[ax] * dt;
            b(row, 0) = obs(row, 0) - calc(row, 0);
            const int c = stateIndex[kind];
            if (c > 0)
                a(row, c - 1) = 1;
            if (c > 0 && c + 3 <= s)   // the velocity column is three after the position's
                a(row, c + 2) = -dt;
        } else if (const int av = navFiltAxis(kind, plVelX); av >= 0) {
            calc(row, 0) = estVel[av];
            b(row, 0) = obs(row, 0) - calc(row, 0);
            if (const int c = stateIndex[kind]; c > 0)
                a(row, c - 1) = 1;
        } else {
            status = fsBadKind;
        }
    }
}

void TNavFiltLSQProcessor::takeEstimate()
{
    result = y0;
    coord = {estimate(plcoordX), estimate(plcoordY), estimate(plcoordZ)};
    vel = {estimate(plVelX), estimate(plVelY), estimate(plVelZ)};
}

bool TNavFiltLSQProcessor::Solve()
{
    passCount = 0;
    bool solved = false;
    do {
        buildDesign();
        if (!RefreshWeights())
            return false;
        at = a.transpose();
        atw.noalias() = at.lazyProduct(w);
        normal.noalias() = atw.lazyProduct(a);
        // With PseudoInverseCov off, H becomes N⁻¹ where N = AᵀWA; setting hDirty makes the next
        // pass's RefreshWeights reweight the pseudo rows from it.
        if (!PseudoInverseCov) {
            h = normal;
            if (!invert(h))
                return false;
            hDirty = true;
        }
        atwb.noalias() = atw.lazyProduct(b);
        normalT = normal.transpose();
        ntn.noalias() = normalT.lazyProduct(normal);
        // ntn is inverted in place, so ainv = (NᵀN)⁻¹Nᵀ, which equals N⁻¹ when N is invertible; x
        // then solves N·x = AᵀWb.
        if (!invert(ntn))
            return false;
        ainv.noalias() = ntn.lazyProduct(normalT);
        if (PseudoInverseCov) {
            h = ainv;
            hDirty = true;
        }
        x.noalias() = ainv.lazyProduct(atwb);
        y0 += x;

        double sum = 0;
        // Only coordinate and velocity states count toward convergence. Example: corrections of
        // 0.05 on each position axis and 0 on velocity sum to 0.0075, below 0.01, so the pass
        // converges.
        for (int j = 0; j < nStates; ++j) {
            const TPLTypes kind = stateKinds[size_t(j)];
            if (kind < plcoordX || kind > plVelZ)
                continue;
            const double v = x(j, 0);
            if (!(v > -DivergeLimit && v < DivergeLimit)) {
                sum = -1;
                break;
            }
            sum += v * v;
        }
        if (sum <= -1) {
            passCount = MaxPass + 1;
        } else if (sum < ConvergedSq) {
            takeEstimate();
            solved = true;
        }
        ++passCount;
    } while (passCount <= MaxPass && !solved);
    return solved;
}

void TNavFiltLSQProcessor::Reset(double X, double Y, double Z)
{
    y0.setZero();
    SetPosition(X, Y, Z);
    takeEstimate();
    RebuildStateCov();
    prevTime = 0;
}

// Gauss-Jordan with full pivoting, in place. A pivot below the matrix's rounding noise means
// the matrix is singular as far as its numbers can tell.
bool TNavFiltLSQProcessor::invert(Eigen::MatrixXd& M)
{
    // Needs a square matrix no larger than the pivot tables, which SetMaps sizes to the state
    // count.
    const int sz = int(M.rows());
    if (M.cols() != sz || sz > int(pivDone.size()))
        return false;
    double scale = 0;
    for (int r = 0; r < sz; ++r)
        for (int c = 0; c < sz; ++c) {
            if (!std::isfinite(M(r, c)))
                return false;
            scale = std::max(scale, std::fabs(M(r, c)));
        }
    // Example: a largest entry of 10⁶ in a 6×6 matrix gives a threshold of about 1.3·10⁻⁹.
    const double tiny = scale * sz * std::numeric_limits<double>::epsilon();
    // pivDone marks used pivot columns; after the swap the pivot sits on the diagonal, so the same
    // mark also retires its row.
    std::fill(pivDone.begin(), pivDone.begin() + sz, 0);
    for (int i = 0; i < sz; ++i) {
        double big = 0;
        int ir = -1, ic = -1;
        for (int r = 0; r < sz; ++r) {
            if (pivDone[size_t(r)])
                continue;
            for (int c = 0; c < sz; ++c)
                if (!pivDone[size_t(c)] && std::fabs(M(r, c)) > big) {
                    big = std::fabs(M(r, c));
                    ir = r;
                    ic = c;
                }
        }
        if (ir < 0 || !(big > tiny))
            return false;
        pivDone[size_t(ic)] = 1;
        if (ir != ic)
            M.row(ir).swap(M.row(ic));
        pivRow[size_t(i)] = ir;
        pivCol[size_t(i)] = ic;
        const double piv = M(ic, ic);
        M(ic, ic) = 1.0;
        M.row(ic) /= piv;
        for (int r = 0; r < sz; ++r) {
            if (r == ic)
                continue;
            const double f = M(r, ic);
            // Zeroing before the subtraction leaves −f/piv in that column, the in-place inverse's
            // entry.
            M(r, ic) = 0;
            M.row(r) -= f * M.row(ic);
        }
    }
    // Row swaps become column swaps of the inverse, undone in reverse pivot order.
    for (int i = sz - 1; i >= 0; --i)
        if (pivRow[size_t(i)] != pivCol[size_t(i)])
            M.col(pivRow[size_t(i)]).swap(M.col(pivCol[size_t(i)]));
    return true;
}
