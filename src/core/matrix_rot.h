#pragma once

// Rotation builders of the positioning maths: right-handed rotations about the first, second
// and third axis, row by column (RotX rows (1,0,0), (0,c,-s), (0,s,c); RotY (c,0,s), (0,1,0),
// (-s,0,c); RotZ (c,-s,0), (s,c,0), (0,0,1)). Angles in radians.

#include <Eigen/Core>

Eigen::Matrix3d MatrixIdentity();
Eigen::Matrix3d MatrixRotX(double Angle);
Eigen::Matrix3d MatrixRotY(double Angle);
Eigen::Matrix3d MatrixRotZ(double Angle);

// On a matrix of any size: M becomes the identity of its own size; only a 3 by 3 matrix then
// gets the rotation, and only then the result is True.
void MatrixIdentity(Eigen::MatrixXd& M);
bool MatrixRotX(Eigen::MatrixXd& M, double Angle);
bool MatrixRotY(Eigen::MatrixXd& M, double Angle);
bool MatrixRotZ(Eigen::MatrixXd& M, double Angle);
