#include "log/joystick_device.h"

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
