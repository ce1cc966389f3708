#pragma once

// Line settings through the kernel's termios2 interface, the only one that takes any rate
// (14400, 56000 and user rates have no Bxxx constant) and applies everything in one call. Kept
// apart because its header clashes with <termios.h>.

#include "platform/serial_device.h"

#include <cstdint>

namespace Serial {

// Raw bytes with the given framing and rate. 0, or the errno of the failed call (EINVAL for
// rate 0: that would hang the line up).
int ConfigureLine(int fd, const LineSettings& s);
// The output rate the line runs at; 0 when it cannot be read. On a pseudo-terminal's master
// it is the rate its other end was set to.
uint32_t LineRate(int fd);

} // namespace Serial
