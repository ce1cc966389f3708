#include "core/matrix_rot.h"

#include <cmath>

Eigen::Matrix3d MatrixIdentity()
{
    return Eigen::Matrix3d::Identity();
}

Eigen::Matrix3d MatrixRotX(double Angle)
{
    const double c = std::cos(Angle), s = std::sin(Angle);
    Eigen::Matrix3d m;
    m << 1, 0, 0, 0, c, -s, 0, s, c;
    return m;
}

Eigen::Matrix3d MatrixRotY(double Angle)
{
    const double c = std::cos(Angle), s = std::sin(Angle);
    Eigen::Matrix3d m;
    m << c, 0, s, 0, 1, 0, -s, 0, c;
    return m;
}

Eigen::Matrix3d MatrixRotZ(double Angle)
{
    const double c = std::cos(Angle), s = std::sin(Angle);
    Eigen::Matrix3d m;
    m << c, -s, 0, s, c, 0, 0, 0, 1;
    return m;
}

void MatrixIdentity(Eigen::MatrixXd& M)
{
    M.setIdentity();
}

namespace {

bool matrixRotSet(Eigen::MatrixXd& M, const Eigen::Matrix3d& Rot)
{
    M.setIdentity();
    if (M.rows() != 3 || M.cols() != 3)
        return false;
    M = Rot;
    return true;
}

} // namespace

bool MatrixRotX(Eigen::MatrixXd& M, double Angle)
{
    return matrixRotSet(M, MatrixRotX(Angle));
}

bool MatrixRotY(Eigen::MatrixXd& M, double Angle)
{
    return matrixRotSet(M, MatrixRotY(Angle));
}

bool MatrixRotZ(Eigen::MatrixXd& M, double Angle)
{
    return matrixRotSet(M, MatrixRotZ(Angle));
}
