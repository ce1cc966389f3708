// The rotation builders: each is right-handed about its own axis, the fixed-size forms agree
// with the sized ones, and a matrix that is not 3 by 3 stays the identity of its size.

#include "core/matrix_rot.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace MatrixRotTest {

using Builder = Eigen::Matrix3d (*)(double);
using SizedBuilder = bool (*)(Eigen::MatrixXd&, double);

struct AxisCase
{
    const char* Name;
    Builder Rot;
    SizedBuilder SizedRot;
    Eigen::Vector3d Axis;
};

const AxisCase matrixRotAxes[] = {
    {"X", MatrixRotX, MatrixRotX, Eigen::Vector3d::UnitX()},
    {"Y", MatrixRotY, MatrixRotY, Eigen::Vector3d::UnitY()},
    {"Z", MatrixRotZ, MatrixRotZ, Eigen::Vector3d::UnitZ()},
};

TEST(MatrixRot, EachIsTheRightHandedRotationAboutItsAxis)
{
    for (const AxisCase& c : matrixRotAxes) {
        SCOPED_TRACE(c.Name);
        for (double a : {0.0, 0.3, -1.2, std::numbers::pi / 2, 3.0}) {
            const Eigen::Matrix3d m = c.Rot(a);
            const Eigen::Matrix3d want = Eigen::AngleAxisd(a, c.Axis).toRotationMatrix();
            EXPECT_TRUE(m.isApprox(want, 1e-12)) << "angle " << a << "\n" << m;
            EXPECT_NEAR(m.determinant(), 1.0, 1e-12);
            EXPECT_TRUE((m * c.Axis).isApprox(c.Axis, 1e-12));
        }
    }
    // A quarter turn about z takes x to y, about x takes y to z, about y takes z to x.
    const double q = std::numbers::pi / 2;
    EXPECT_TRUE((MatrixRotZ(q) * Eigen::Vector3d::UnitX()).isApprox(Eigen::Vector3d::UnitY(), 1e-12));
    EXPECT_TRUE((MatrixRotX(q) * Eigen::Vector3d::UnitY()).isApprox(Eigen::Vector3d::UnitZ(), 1e-12));
    EXPECT_TRUE((MatrixRotY(q) * Eigen::Vector3d::UnitZ()).isApprox(Eigen::Vector3d::UnitX(), 1e-12));
}

TEST(MatrixRot, SizedFormsRotateOnlyAThreeByThree)
{
    for (const AxisCase& c : matrixRotAxes) {
        SCOPED_TRACE(c.Name);
        Eigen::MatrixXd m = Eigen::MatrixXd::Constant(3, 3, 7.0);
        EXPECT_TRUE(c.SizedRot(m, 0.7));
        EXPECT_TRUE(m.isApprox(Eigen::MatrixXd(c.Rot(0.7)), 1e-15));

        Eigen::MatrixXd other = Eigen::MatrixXd::Constant(4, 3, 7.0);
        EXPECT_FALSE(c.SizedRot(other, 0.7));
        EXPECT_EQ(other, Eigen::MatrixXd::Identity(4, 3));
    }
    Eigen::MatrixXd m = Eigen::MatrixXd::Constant(2, 5, 3.0);
    MatrixIdentity(m);
    EXPECT_EQ(m, Eigen::MatrixXd::Identity(2, 5));
    EXPECT_EQ(MatrixIdentity(), Eigen::Matrix3d::Identity());
}

} // namespace MatrixRotTest
