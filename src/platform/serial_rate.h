#pragma once

// Sets any line rate, also those without a Bxxx constant (14400, 56000, user rates), through
// the kernel's termios2 interface. Kept apart because its header clashes with <termios.h>.

#include <cstdint>

namespace Serial {

// 0, or the errno of the failed call (EINVAL for rate 0: that would hang the line up).
int SetLineRate(int fd, uint32_t rate);
// The output rate the line runs at; 0 when it cannot be read. On a pseudo-terminal's master
// it is the rate its other end was set to.
uint32_t LineRate(int fd);

} // namespace Serial
