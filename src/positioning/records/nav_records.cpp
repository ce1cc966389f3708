/*
 * Writes and reads the little-endian file images of the grid-with-attitude record and the position
 * record laid out in the header. Each record's encode fills a caller's buffer of exactly its Size
 * bytes, bytes() wraps encode into a fixed array, and decode builds a fresh value from such a
 * buffer. The position record nests the grid record at offset 48 through that record's own encode
 * and decode, and its description is neither written nor read.
 */
#include "positioning/records/nav_records.h"

#include "core/byte_order.h"

#include <cstring>

void TNAVGridAtt::encode(uint8_t* p) const
{
    // Zeroing first leaves the pad bytes after the band as zeros, so two equal records always give
    // equal images.
    std::memset(p, 0, Size);
    LE::putF64(p, Grid.Easting);
    LE::putF64(p + 8, Grid.Northing);
    LE::putF64(p + 16, Grid.Height);
    p[24] = uint8_t(Grid.Band);
    LE::put32(p + 28, uint32_t(Grid.Zone));
    LE::putF64(p + 32, Roll);
    LE::putF64(p + 40, Pitch);
    LE::putF64(p + 48, Heading);
}

std::array<uint8_t, TNAVGridAtt::Size> TNAVGridAtt::bytes() const
{
    std::array<uint8_t, Size> b{};
    encode(b.data());
    return b;
}

TNAVGridAtt TNAVGridAtt::decode(const uint8_t* p)
{
    TNAVGridAtt g;
    g.Grid.Easting = LE::getF64(p);
    g.Grid.Northing = LE::getF64(p + 8);
    g.Grid.Height = LE::getF64(p + 16);
    g.Grid.Band = char(p[24]);
    g.Grid.Zone = LE::getI32(p + 28);
    g.Roll = LE::getF64(p + 32);
    g.Pitch = LE::getF64(p + 40);
    g.Heading = LE::getF64(p + 48);
    return g;
}

void TNAVCoord::encode(uint8_t* p) const
{
    std::memset(p, 0, Size);
    LE::put32(p, uint32_t(IdCode));
    LE::putF64(p + 8, Time);
    LE::putF64(p + 24, Geog.Lat);
    LE::putF64(p + 32, Geog.Lon);
    LE::putF64(p + 40, Geog.Height);
    Grid.encode(p + 48);
}

std::array<uint8_t, TNAVCoord::Size> TNAVCoord::bytes() const
{
    std::array<uint8_t, Size> b{};
    encode(b.data());
    return b;
}

TNAVCoord TNAVCoord::decode(const uint8_t* p)
{
    TNAVCoord c;
    c.IdCode = LE::getI32(p);
    c.Time = LE::getF64(p + 8);
    c.Geog.Lat = LE::getF64(p + 24);
    c.Geog.Lon = LE::getF64(p + 32);
    c.Geog.Height = LE::getF64(p + 40);
    c.Grid = TNAVGridAtt::decode(p + 48);
    return c;
}
