/*
 * Supplies the process-wide joystick, which is the installed device or else a fallback with no
 * devices, and maps raw axis readings to the range the vehicle control uses.
 */
#include "log/joystick_device.h"

#include <algorithm>
#include <cmath>

namespace {

TJoystickDevice* installedJoystick = nullptr;

} // namespace

TJoystickDevice& TJoystickDevice::Current()
{
    static TNoJoystickDevice none;
    return installedJoystick ? *installedJoystick : none;
}

void TJoystickDevice::Install(TJoystickDevice* Device)
{
    installedJoystick = Device;
}

int JoystickAxisValue(int16_t Raw)
{
    // -32768..32767 onto -1..1 (both ends reached), then the dead zone's edge onto 0.
    const double f = (double(Raw) + 32768.0) * 2.0 / 65535.0 - 1.0;
    constexpr double zone = 0.1;
    const double a = std::abs(f);
    if (a <= zone)
        return 0;
    // For example, a raw value of 16384 gives f ≈ 0.50002, and (0.50002 − 0.1) / 0.9 × 1000 rounds
    // to 444. A raw value of 32767 gives f = 1 and so 1000. The min clamps any rounding overshoot.
    const int v = std::min(int(std::lround((a - zone) / (1.0 - zone) * 1000.0)), 1000);
    return f < 0 ? -v : v;
}
