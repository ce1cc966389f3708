#pragma once

// The hydrophone array both USBL processings work on: the 64-byte array configuration block
// (16 header bytes, then four hydrophone positions as three f32 each, metres) and the mounting
// rotation, whose columns are the unit baselines 2, 3 and 1, so a position worked out in
// direction cosines of the baselines lands in the element frame.

#include <Eigen/Core>

#include <array>
#include <cstdint>

using TUSBLArrayConfig = std::array<uint8_t, 64>;

// Hydrophone 0 at the origin, three 30 mm baselines from it.
TUSBLArrayConfig DefaultUSBLArrayConfig();
// Hydrophone h (0..3) of a block, in metres.
Eigen::Vector3d USBLHydrophone(const TUSBLArrayConfig& Cfg, int h);
// RotY(-arctan(sin(pi/4))) x RotX(pi/4) x RotZ(0).
Eigen::Matrix3d USBLMountRotation();
