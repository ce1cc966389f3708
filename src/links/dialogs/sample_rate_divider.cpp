/*
 * Rounds the square root of the filter clock over T to get n, sets the divider one above the
 * receive clock's quotient by n, and derives the integer rate and a tap count cut to a multiple of
 * 8.
 */
#include "links/dialogs/sample_rate_divider.h"

#include "links/dialogs/cfg_fields.h"

#include <cmath>

namespace {
constexpr uint32_t SrdClock = 40000000;
constexpr double SrdFilterClock = 800000000.0;
} // namespace

uint32_t SampleRateDivider(double T, uint32_t& Taps, uint32_t& Divider)
{
    Taps = 0;
    Divider = 0;
    if (!std::isfinite(T) || !(T > 0))
        return 0;
    const double q = std::sqrt(SrdFilterClock / T);
    if (!std::isfinite(q))
        return 0;
    // Above the clock the quotient's whole part is 0 whatever n is.
    const double n = q > double(SrdClock) ? q : double(CfgFields::Round(q));
    if (n < 1)
        return 0;
    // For T = 1e-4: q ≈ 2828427, Divider = 14 + 1 = 15, rate = 2666666 Hz and Taps = 266 & ~7 =
    // 264.
    Divider = uint32_t(std::trunc(double(SrdClock) / n)) + 1;
    const uint32_t rate = SrdClock / Divider;
    Taps = uint32_t(std::trunc(double(rate) * T)) & ~7u;
    return rate;
}
