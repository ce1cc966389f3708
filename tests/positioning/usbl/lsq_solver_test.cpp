// The least-squares solver: a set of observations that already fits, ranges from several
// stations, angles from one, sigmas held to their floor, indexes out of range, rows of unknown
// kinds and a set-up that cannot fix the position.

#include "positioning/usbl/nav_lsq_processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const TResMapArray Xyz = {rtX, rtY, rtZ};

} // namespace

TEST(LsqSolver, ObservationsThatFitConvergeAtOnce)
{
    TNavLSQProcessor s;
    s.Setup(4, Xyz);
    const uint8_t types[4] = {otX, otY, otZ, otRange};
    const double values[4] = {3, 4, 0, 5};
    for (int i = 0; i < 4; ++i) {
        s.AddStation(QString::number(i), i, 0.5, {0, 0, 0}, types[i]);
        s.SetObservation(i, values[i]);
    }
    s.SetInitial(3, 4, 0);
    ASSERT_TRUE(s.Solve());
    EXPECT_EQ(s.Status(), TNavLSQProcessor::lsqSolved);
    EXPECT_EQ(s.Iterations(), 0);
    EXPECT_EQ(s.Solution(), (std::array<double, 3>{3, 4, 0}));
    EXPECT_EQ(s.Residuals().norm(), 0.0);
    EXPECT_EQ(s.Redundancy(), 1);
    EXPECT_EQ(s.VarFactor(), 0.0);
    // Three direct coordinates at sigma 0.5 and a range along (0.6, 0.8, 0): the covariance of
    // x and y shrinks along that line only.
    const Eigen::MatrixXd& P = s.ParamCovariance();
    EXPECT_NEAR(P(2, 2), 0.25, 1e-12);
    EXPECT_LT(P(0, 0), 0.25);
    EXPECT_LT(P(1, 0), 0.0);
    EXPECT_NEAR(s.ObsCovariance()(3, 3), 0.125, 1e-12) << "the range observation's adjusted variance";
}

TEST(LsqSolver, RangesFromFourStationsFindThePoint)
{
    const Eigen::Vector3d truth(12.0, -7.0, 30.0);
    const std::array<double, 3> stations[4] = {{0, 0, 0}, {50, 0, 0}, {0, 50, 0}, {0, 0, -40}};
    TNavLSQProcessor s;
    s.Setup(4, Xyz);
    for (int i = 0; i < 4; ++i) {
        s.AddStation(QStringLiteral("r%1").arg(i), i, 0.1, stations[i], otRange);
        const Eigen::Vector3d d = truth - Eigen::Vector3d(stations[i][0], stations[i][1], stations[i][2]);
        s.SetObservation(i, d.norm());
    }
    s.SetInitial(20, 5, 10);
    ASSERT_TRUE(s.Solve()) << "status " << int(s.Status());
    EXPECT_GT(s.Iterations(), 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(s.Solution()[size_t(c)], truth[c], 1e-3);
    EXPECT_NEAR(s.Station(1).Computed, (truth - Eigen::Vector3d(50, 0, 0)).norm(), 0.05) << "as of the last step";
}

TEST(LsqSolver, AnglesToTheAxesAndARangeFixThePoint)
{
    // An angle to an axis changes with every coordinate: a gradient along its own axis alone
    // settles on a point that fits neither the angles nor the range.
    const Eigen::Vector3d truth(3.0, 4.0, 12.0);   // 13 m from the origin
    TNavLSQProcessor s;
    s.Setup(4, Xyz);
    const uint8_t types[4] = {otAngleX, otAngleY, otAngleZ, otRange};
    const double values[4] = {std::acos(3.0 / 13), std::acos(4.0 / 13), std::acos(12.0 / 13), 13};
    for (int i = 0; i < 4; ++i) {
        s.AddStation(QString::number(i), i, i < 3 ? 0.001 : 0.1, {0, 0, 0}, types[i]);
        s.SetObservation(i, values[i]);
    }
    s.SetInitial(3.5, 3.5, 11);
    ASSERT_TRUE(s.Solve()) << "status " << int(s.Status());
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(s.Solution()[size_t(c)], truth[c], 0.01);
}

TEST(LsqSolver, SigmasHeldToTheFloorAndIndexesChecked)
{
    TNavLSQProcessor s;
    s.Setup(4, Xyz);
    s.AddStation(QStringLiteral("0"), 0, 0.0, {0, 0, 0}, otX);
    EXPECT_EQ(s.Station(0).Sigma, 0.001);
    s.SetSigma(0, 1e-9);
    EXPECT_EQ(s.Station(0).Sigma, 0.001);
    s.SetSigma(0, 2.0);
    EXPECT_EQ(s.Station(0).Sigma, 2.0);
    EXPECT_EQ(s.Status(), TNavLSQProcessor::lsqSolved);

    s.AddStation(QStringLiteral("4"), 4, 1.0, {1, 2, 3}, otX);
    EXPECT_EQ(s.Status(), TNavLSQProcessor::lsqBadIndex);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.Station(i).Pos, (i == 0 ? std::array<double, 3>{0, 0, 0} : std::array<double, 3>{})) << "nothing stored";
    for (int bad : {-1, 4}) {
        s.Setup(4, Xyz);
        s.SetObservation(bad, 1.0);
        EXPECT_EQ(s.Status(), TNavLSQProcessor::lsqBadIndex);
        s.Setup(4, Xyz);
        s.SetSigma(bad, 1.0);
        EXPECT_EQ(s.Status(), TNavLSQProcessor::lsqBadIndex);
    }
    s.Setup(2, Xyz);
    s.SetObservation(1, 5.0);
    EXPECT_FALSE(s.Station(1).HasObs) << "only an added station takes an observation";
}

TEST(LsqSolver, AnUnknownObservationKindAddsAZeroRow)
{
    TNavLSQProcessor s;
    s.Setup(4, Xyz);
    const uint8_t types[4] = {otX, 7, otY, otZ};
    const double values[4] = {1.5, 99, -2.5, 4};
    for (int i = 0; i < 4; ++i) {
        s.AddStation(QString::number(i), i, 0.2, {0, 0, 0}, types[i]);
        s.SetObservation(i, values[i]);
    }
    s.SetInitial(0, 0, 0);
    ASSERT_TRUE(s.Solve());
    EXPECT_NEAR(s.Solution()[0], 1.5, 1e-9);
    EXPECT_NEAR(s.Solution()[1], -2.5, 1e-9);
    EXPECT_NEAR(s.Solution()[2], 4.0, 1e-9);
    EXPECT_EQ(s.ObsCovariance()(1, 1), 0.0);
}

TEST(LsqSolver, ASetUpThatCannotFixThePointIsSingular)
{
    TNavLSQProcessor s;
    s.Setup(2, Xyz);
    s.AddStation(QStringLiteral("0"), 0, 0.1, {0, 0, 0}, otX);
    s.AddStation(QStringLiteral("1"), 1, 0.1, {0, 0, 0}, otRange);
    s.SetObservation(0, 1.0);
    s.SetObservation(1, 2.0);
    s.SetInitial(1, 1, 1);
    EXPECT_FALSE(s.Solve());
    EXPECT_EQ(s.Status(), TNavLSQProcessor::lsqSingular);
    EXPECT_EQ(s.Solution(), (std::array<double, 3>{})) << "no solution is kept";

    // After a good solve, a singular one leaves that solution and its covariance in place.
    TNavLSQProcessor t;
    t.Setup(3, Xyz);
    for (int i = 0; i < 3; ++i) {
        t.AddStation(QString::number(i), i, 0.5, {0, 0, 0}, uint8_t(otX + i));
        t.SetObservation(i, 2.0 + i);
    }
    ASSERT_TRUE(t.Solve());
    const Eigen::MatrixXd cov = t.ParamCovariance();
    t.AddStation(QStringLiteral("1"), 1, 0.5, {0, 0, 0}, 7);   // y is no longer observed
    t.SetInitial(0, 0, 0);
    EXPECT_FALSE(t.Solve());
    EXPECT_EQ(t.Status(), TNavLSQProcessor::lsqSingular);
    EXPECT_EQ(t.Solution(), (std::array<double, 3>{2, 3, 4}));
    EXPECT_EQ(t.ParamCovariance(), cov);
}
