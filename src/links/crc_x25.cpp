#include "links/crc_x25.h"

namespace {

std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0x8408) : uint16_t(c >> 1);
        t[i] = c;
    }
    return t;
}

} // namespace

TCRC_X25::TCRC_X25() : table([]() -> const std::array<uint16_t, 256>& {
      static const std::array<uint16_t, 256> shared = makeTable();
      return shared;
  }())
{
}

uint16_t TCRC_X25::Of(std::span<const uint8_t> bytes)
{
    TCRC_X25 c;
    c.Add(bytes);
    return c.Result();
}
