// The position filter on the calculation's set-up: a constant-velocity track as the filter was
// specified (the first solve throws the velocity off and the next ones fail) and with a restart
// at a failure, a forced divergence, time steps, sigma floors, weight blocks, rows it cannot
// compute and set-ups whose weights do not fit.

#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/filter/nav_filt_lsq_processor.h"

#include <Eigen/Core>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double NavFilterDay0 = 45000.0;   // a date-time; steps below are exact binary fractions

struct NavFilterFix
{
    double X, Y, Z;
};

// Noise-free fix k of a target from (10, 50, −20) m at (0.5, −0.2, 0) m/s, 1 s apart.
NavFilterFix navFilterTrack(int k)
{
    return {10 + 0.5 * k, 50 - 0.2 * k, -20};
}

double navFilterTime(int k)
{
    return NavFilterDay0 + k / 86400.0;
}

void navFilterObserve(TNavFiltLSQProcessor& F, double T, const NavFilterFix& P, double Range)
{
    const double v[4] = {P.X, P.Y, P.Z, Range};
    const double sigma[4] = {1, 1, 1, 0.1};
    for (int i = 0; i < 4; ++i) {
        F.SetObservation(i, T, v[i]);
        F.SetSigma(i, sigma[i]);
    }
}

double navFilterRange(const NavFilterFix& P)
{
    return std::sqrt(P.X * P.X + P.Y * P.Y + P.Z * P.Z);
}

TNavFiltLSQProcessor navFilterMade()
{
    TNavFiltLSQProcessor f;
    TQUORNAVCalcProcessor::InitFilter(f);
    return f;
}

} // namespace

// As specified, the first solve starts from the origin with 100 m position sigmas and puts most
// of the jump into the velocity; the next fixes then fail to converge until the track settles.
// Restarting the track at the raw fix whenever a solve fails costs one fix.
TEST(NavFilter, ConstantVelocityTrackWithAndWithoutRestart)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart at a failure" : "as specified");
        TNavFiltLSQProcessor f = navFilterMade();
        std::vector<int> failed;
        for (int k = 0; k <= 20; ++k) {
            const NavFilterFix p = navFilterTrack(k);
            navFilterObserve(f, navFilterTime(k), p, navFilterRange(p));
            ASSERT_TRUE(f.Update(navFilterTime(k))) << k;
            if (!f.Solve()) {
                failed.push_back(k);
                if (restart)
                    f.Reset(p.X, p.Y, p.Z);
            }
            if (k == 0) {
                EXPECT_NEAR(f.Vel().X, 8.6, 0.05);
                EXPECT_NEAR(f.Vel().Y, 43.1, 0.05);
                EXPECT_NEAR(f.Vel().Z, -17.2, 0.05);
            }
            if (restart && (k == 10 || k == 20)) {
                const double tol = k == 10 ? 0.02 : 0.001;
                EXPECT_NEAR(f.Vel().X, 0.5, tol) << k;
                EXPECT_NEAR(f.Vel().Y, -0.2, tol) << k;
                EXPECT_NEAR(f.Vel().Z, 0.0, tol) << k;
                EXPECT_NEAR(f.Coord().X, p.X, 10 * tol) << k;
                EXPECT_NEAR(f.Coord().Y, p.Y, 10 * tol) << k;
            }
        }
        EXPECT_EQ(failed, restart ? std::vector<int>{1} : (std::vector<int>{1, 2, 3, 4}));
    }
}

// A fix 10¹³ m off throws a correction past ±10¹²: the solve stops at once as diverged and the
// state stays where that pass left it. A reset tracks again from the next fix.
TEST(NavFilter, ForcedDivergenceThenResetTracksAgain)
{
    TNavFiltLSQProcessor f = navFilterMade();
    for (int k = 0; k < 12; ++k) {
        const NavFilterFix p = navFilterTrack(k);
        navFilterObserve(f, navFilterTime(k), p, navFilterRange(p));
        f.Update(navFilterTime(k));
        f.Solve();
    }
    const TNavFiltLSQProcessor::TPLVector before = f.Coord();

    const NavFilterFix wild{1e13, 50, -20};
    navFilterObserve(f, navFilterTime(12), wild, 1e13);
    ASSERT_TRUE(f.Update(navFilterTime(12)));
    EXPECT_FALSE(f.Solve());
    EXPECT_EQ(f.PassCount(), TNavFiltLSQProcessor::MaxPass + 2) << "stopped on the first pass";
    EXPECT_GT(std::fabs(f.Y0()(0, 0)), 1e12) << "the failed pass stays in the state";
    EXPECT_EQ(f.Coord().X, before.X) << "the estimate keeps the last solution";

    f.Reset(16, 47.6, -20);
    EXPECT_EQ(f.PrevTime(), 0.0);
    EXPECT_EQ(f.Y0()(0, 0), 16.0);
    EXPECT_EQ(f.Y0()(3, 0), 0.0) << "velocity";
    EXPECT_EQ(f.H()(0, 0), 100.0 * 100.0) << "covariance from the state sigmas";
    EXPECT_EQ(f.H()(3, 3), 1.0);
    EXPECT_EQ(f.H()(0, 3), 0.0);
    for (int k = 13; k <= 30; ++k) {
        const NavFilterFix p = navFilterTrack(k);
        navFilterObserve(f, navFilterTime(k), p, navFilterRange(p));
        ASSERT_TRUE(f.Update(navFilterTime(k)));
        ASSERT_TRUE(f.Solve()) << k;
    }
    EXPECT_NEAR(f.Coord().X, navFilterTrack(30).X, 0.02);
    EXPECT_NEAR(f.Vel().X, 0.5, 0.005);
    EXPECT_NEAR(f.Vel().Y, -0.2, 0.005);
}

// Steps are whole milliseconds of the gap, the default step outside (0, 1 h).
TEST(NavFilter, TimeSteps)
{
    const double day = 1.0;
    struct Case
    {
        const char* what;
        double gap;     // days after the previous update
        bool updates;
        double dt;      // s
    } cases[] = {
        {"84.375 s", day / 1024, true, 84.375},
        {"1.3 ms: truncated", day / (1 << 26), true, 0.001},
        {"0.64 ms: below a millisecond", day / (1 << 27), false, 0},
        {"the same time", 0, true, TNavFiltLSQProcessor::DefaultDT},
        {"earlier", -day / 1024, true, TNavFiltLSQProcessor::DefaultDT},
        {"45 min", day / 32, true, 2700},
        {"90 min", day / 16, true, TNavFiltLSQProcessor::DefaultDT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNavFiltLSQProcessor f = navFilterMade();
        ASSERT_TRUE(f.Update(NavFilterDay0));
        EXPECT_EQ(f.CalcDT(), TNavFiltLSQProcessor::DefaultDT) << "the first update";
        navFilterObserve(f, NavFilterDay0, {1, 2, 3}, 4);
        const Eigen::MatrixXd obs = f.Obs();
        const double dt = f.DT();
        EXPECT_EQ(f.Update(NavFilterDay0 + c.gap), c.updates);
        if (c.updates) {
            EXPECT_DOUBLE_EQ(f.CalcDT(), c.dt);
            EXPECT_DOUBLE_EQ(f.DT(), c.dt);
            EXPECT_EQ(f.PrevTime(), NavFilterDay0 + c.gap);
            EXPECT_EQ(f.Obs()(3, 0), 4.0);
        } else {
            EXPECT_EQ(f.PrevTime(), NavFilterDay0) << "unchanged";
            EXPECT_EQ(f.Time(), NavFilterDay0);
            EXPECT_EQ(f.DT(), dt);
            EXPECT_EQ(f.Obs(), obs);
        }
    }
}

// Weights: observations 1/σ² on the diagonal, σ never below 0.001 (NaN included); the
// pseudo-observations (H + G2)⁻¹, G2 the noise of a random acceleration over the step.
TEST(NavFilter, WeightsAndSigmaFloor)
{
    TNavFiltLSQProcessor f = navFilterMade();
    ASSERT_TRUE(f.RefreshWeights());
    const Eigen::MatrixXd& w = f.W();
    ASSERT_EQ(w.rows(), 10);
    EXPECT_EQ(w(0, 0), 1.0);
    EXPECT_NEAR(w(3, 3), 100.0, 1e-9) << "range sigma 0.1";

    const double q = 0.25, dt = 0.999;
    const Eigen::MatrixXd& g2 = f.G2();
    EXPECT_DOUBLE_EQ(g2(0, 0), q * q * std::pow(dt, 4) / 4);
    EXPECT_DOUBLE_EQ(g2(3, 3), q * q * dt * dt);
    EXPECT_DOUBLE_EQ(g2(0, 3), -q * q * std::pow(dt, 3) / 2);
    EXPECT_DOUBLE_EQ(g2(3, 0), g2(0, 3));
    EXPECT_EQ(g2(0, 4), 0.0) << "no coupling across axes";
    const Eigen::MatrixXd hg = f.H() + g2;
    EXPECT_TRUE((f.W2() * hg).isIdentity(1e-9));
    EXPECT_TRUE(w.bottomRightCorner(6, 6).isApprox(f.W2()));
    EXPECT_TRUE(w.topRightCorner(4, 6).isZero());

    struct Case
    {
        double sigma, stored;
    } cases[] = {{0.0001, 0.001}, {0.0, 0.001}, {-5, 0.001}, {NAN, 0.001}, {2.0, 2.0}};
    for (const Case& c : cases) {
        f.SetSigma(1, c.sigma);
        EXPECT_EQ(f.Status(), TNavFiltLSQProcessor::fsOk);
        EXPECT_EQ(f.Observation(1).Sigma, c.stored) << c.sigma;
        EXPECT_DOUBLE_EQ(f.W1()(1, 1), 1 / (c.stored * c.stored)) << c.sigma;
    }

    // Entries out of range: status 1 and nothing changes.
    for (const int bad : {-1, 4}) {
        f.SetSigma(bad, 7);
        EXPECT_EQ(f.Status(), TNavFiltLSQProcessor::fsBadIndex);
        f.SetObservation(bad, 1, 7);
        EXPECT_EQ(f.Status(), TNavFiltLSQProcessor::fsBadIndex);
        f.AddObservation(QStringLiteral("bad"), bad, 0, plcoordX, {}, {}, {}, 7);
        EXPECT_EQ(f.Status(), TNavFiltLSQProcessor::fsBadIndex);
    }
    EXPECT_EQ(f.Observation(3).Sigma, 0.1);
    EXPECT_EQ(f.Observation(3).Name, "Rng");
}

// A range row whose estimate sits on the station has no direction: its derivatives stay zero and
// nothing is divided by zero. A state it cannot compute sets status 2 and leaves its row zero.
TEST(NavFilter, RowsWithoutDerivatives)
{
    TNavFiltLSQProcessor f = navFilterMade();   // the estimate starts at the station (origin)
    navFilterObserve(f, NavFilterDay0, {3, 4, 0}, 5);
    ASSERT_TRUE(f.Update(NavFilterDay0));
    ASSERT_TRUE(f.Solve());
    EXPECT_EQ(f.Status(), TNavFiltLSQProcessor::fsOk);
    EXPECT_TRUE(std::isfinite(f.Coord().X));
    EXPECT_GT(f.Coord().X, 2.5);

    TNavFiltLSQProcessor g;
    g.SetMaps({plcoordX, plrange}, {plcoordX, plcoordY, plcoordZ, plAccX}, {plcoordX, plcoordY, plcoordZ, plAccX});
    g.AddObservation(QStringLiteral("x"), 0, 0, plcoordX, {}, {}, {}, 1);
    g.AddObservation(QStringLiteral("r"), 1, 0, plrange, {}, {}, {}, 1);
    for (int j = 0; j < 4; ++j)
        g.AddState(QStringLiteral("s"), j, 0, j < 3 ? TPLTypes(plcoordX + j) : plAccX, {}, {}, {}, 10);
    g.RebuildStateCov();
    g.SetTimeStep(1);
    ASSERT_TRUE(g.RefreshWeights());
    g.SetObservation(0, 0, 0);   // the estimate stays on the station
    g.SetObservation(1, 0, 2);
    ASSERT_TRUE(g.Update(NavFilterDay0));
    g.Solve();
    EXPECT_EQ(g.Status(), TNavFiltLSQProcessor::fsBadKind);
    EXPECT_TRUE(g.A().row(5).isZero()) << "the acceleration's pseudo-observation row";
    EXPECT_EQ(g.A()(1, 0), 0.0) << "range from the station to an estimate on it";
    EXPECT_TRUE(g.B().allFinite());
}

// Pseudo-observations fewer than the states leave the weight blocks of unequal size: no weights,
// no solve.
TEST(NavFilter, WeightBlocksThatDoNotFit)
{
    TNavFiltLSQProcessor f;
    EXPECT_FALSE(f.Solve()) << "before any set-up";
    f.SetMaps({plcoordX}, {plcoordX, plVelX}, {plcoordX});
    f.AddObservation(QStringLiteral("x"), 0, 0, plcoordX, {}, {}, {}, 1);
    f.AddState(QStringLiteral("p"), 0, 0, plcoordX, {}, {}, {}, 1);
    EXPECT_EQ(f.NRows(), 2);
    f.SetAccelNoise(1, 1, 1);
    f.SetTimeStep(1);   // H + G2 can be inverted: only the sizes are wrong
    f.RebuildStateCov();
    EXPECT_FALSE(f.RefreshWeights());
    f.SetObservation(0, NavFilterDay0, 1);
    EXPECT_TRUE(f.Update(NavFilterDay0));
    EXPECT_FALSE(f.Solve());

    // More pseudo-observations than states are held to the states.
    f.SetMaps({plcoordX}, {plcoordX}, {plcoordX, plVelX, plVelY});
    EXPECT_EQ(f.NPseudo(), 1);
    EXPECT_EQ(f.NRows(), 2);
}
