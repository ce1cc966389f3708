/*
 * Builds the default array block, reads hydrophone positions from any block and gives the fixed
 * mounting rotation.
 */
#include "positioning/usbl/usbl_array.h"

#include "core/byte_order.h"
#include "core/matrix_rot.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int PositionsAt = 16;
constexpr float Hydrophones[4][3] = {
    {0.0f, 0.0f, 0.0f}, {-0.01225f, -0.02121f, 0.01732f}, {0.0245f, 0.0f, 0.01732f}, {-0.01225f, 0.02121f, 0.01732f}};

} // namespace

TUSBLArrayConfig DefaultUSBLArrayConfig()
{
    TUSBLArrayConfig c{};
    for (int h = 0; h < 4; ++h)
        for (int k = 0; k < 3; ++k)
            LE::putF32(c.data() + PositionsAt + 12 * h + 4 * k, Hydrophones[h][k]);
    return c;
}

Eigen::Vector3d USBLHydrophone(const TUSBLArrayConfig& Cfg, int h)
{
    // Each hydrophone takes 12 bytes after the 16-byte header, so hydrophone 2 starts at byte 40.
    const uint8_t* p = Cfg.data() + PositionsAt + 12 * h;
    return {LE::getF32(p), LE::getF32(p + 4), LE::getF32(p + 8)};
}

Eigen::Matrix3d USBLMountRotation()
{
    const double quarter = std::numbers::pi / 4;
    // The last factor, RotZ(0), is the identity.
    return MatrixRotY(-std::atan(std::sin(quarter))) * MatrixRotX(quarter) * MatrixRotZ(0.0);
}
