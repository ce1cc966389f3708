#pragma once

// What start-up needs before there is an application object.

// A display to open: DISPLAY or WAYLAND_DISPLAY set, or a platform chosen by QT_QPA_PLATFORM.
bool HasDisplay();
