/*
 * Packs a TCompassRec into the fixed little-endian layout at the offsets below and unpacks it
 * again; CompassRecBytes wraps the encoder in a returned array. Decoding fills a local record and
 * copies it to the caller's only after every double proves finite.
 */
#include "sensors/compass_rec_codec.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int HeadingAt = 0, RollAt = 8, PitchAt = 16, TrhThirdAt = 24, FlagsAt = 32, MagXAt = 40, MagYAt = 48,
              MagZAt = 56, TemperatureAt = 64, ErrorAt = 72;
}

void EncodeCompassRec(const TCompassRec& Rec, uint8_t* p)
{
    std::fill(p, p + CompassRecSize, uint8_t(0));
    LE::putF64(p + HeadingAt, Rec.Heading);
    LE::putF64(p + RollAt, Rec.Roll);
    LE::putF64(p + PitchAt, Rec.Pitch);
    LE::putF64(p + TrhThirdAt, Rec.TrhThird);
    // Flags is a single byte; the seven bytes after it keep the zero written by the fill.
    p[FlagsAt] = Rec.Flags;
    LE::putF64(p + MagXAt, Rec.MagX);
    LE::putF64(p + MagYAt, Rec.MagY);
    LE::putF64(p + MagZAt, Rec.MagZ);
    LE::putF64(p + TemperatureAt, Rec.Temperature);
    // The signed Error goes out as its two's-complement bits and getI32 reads it back signed, so
    // -5 round-trips as -5.
    LE::put32(p + ErrorAt, uint32_t(Rec.Error));
}

std::array<uint8_t, CompassRecSize> CompassRecBytes(const TCompassRec& Rec)
{
    std::array<uint8_t, CompassRecSize> b;
    EncodeCompassRec(Rec, b.data());
    return b;
}

bool DecodeCompassRec(const uint8_t* p, size_t n, TCompassRec& Rec)
{
    if (!p || n < size_t(CompassRecSize))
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
    // Any NaN or infinity rejects the whole record, so Rec is never left half-updated.
    for (double v : {r.Heading, r.Roll, r.Pitch, r.TrhThird, r.MagX, r.MagY, r.MagZ, r.Temperature})
        if (!std::isfinite(v))
            return false;
    Rec = r;
    return true;
}
