#include "core/compass_rec.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int HeadingAt = 0, RollAt = 8, PitchAt = 16, TrhThirdAt = 24, FlagsAt = 32, MagXAt = 40, MagYAt = 48,
              MagZAt = 56, TemperatureAt = 64, ErrorAt = 72;
}

void TCompassRec::encode(uint8_t* p) const
{
    std::fill(p, p + Size, uint8_t(0));
    LE::putF64(p + HeadingAt, Heading);
    LE::putF64(p + RollAt, Roll);
    LE::putF64(p + PitchAt, Pitch);
    LE::putF64(p + TrhThirdAt, TrhThird);
    p[FlagsAt] = Flags;
    LE::putF64(p + MagXAt, MagX);
    LE::putF64(p + MagYAt, MagY);
    LE::putF64(p + MagZAt, MagZ);
    LE::putF64(p + TemperatureAt, Temperature);
    LE::put32(p + ErrorAt, uint32_t(Error));
}

std::array<uint8_t, TCompassRec::Size> TCompassRec::bytes() const
{
    std::array<uint8_t, Size> b;
    encode(b.data());
    return b;
}

bool TCompassRec::decode(const uint8_t* p, size_t n, TCompassRec& Rec)
{
    if (!p || n < size_t(Size))
        return false;
    TCompassRec r;
    r.Heading = LE::getF64(p + HeadingAt);
    r.Roll = LE::getF64(p + RollAt);
    r.Pitch = LE::getF64(p + PitchAt);
    r.TrhThird = LE::getF64(p + TrhThirdAt);
    r.Flags = p[FlagsAt];
    r.MagX = LE::getF64(p + MagXAt);
    r.MagY = LE::getF64(p + MagYAt);
    r.MagZ = LE::getF64(p + MagZAt);
    r.Temperature = LE::getF64(p + TemperatureAt);
    r.Error = LE::getI32(p + ErrorAt);
    for (double v : {r.Heading, r.Roll, r.Pitch, r.TrhThird, r.MagX, r.MagY, r.MagZ, r.Temperature})
        if (!std::isfinite(v))
            return false;
    Rec = r;
    return true;
}
