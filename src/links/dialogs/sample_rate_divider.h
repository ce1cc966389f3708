#pragma once

// The receive sampling of the transponders' filters on the 40 MHz receive clock.

#include <cstdint>

// For a filter T seconds long (T = 1 / bandwidth): returns the sample rate in Hz, and fills
// Taps (rounded down to a multiple of 8) and the clock Divider. A duration that is not a
// positive finite number, or too long to give a divider, gives 0 for all three.
uint32_t SampleRateDivider(double T, uint32_t& Taps, uint32_t& Divider);
