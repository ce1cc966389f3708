#pragma once

// CRC-16/X.25 as SDLC frames carry it: reflected polynomial 0x8408, start 0xFFFF, the result
// complemented. The frame ends with the result, low byte first.

#include <array>
#include <cstdint>
#include <span>

class TCRC_X25
{
public:
    TCRC_X25();

    void Reset() { crc = 0xFFFF; }
    void Add(uint8_t b) { crc = uint16_t((crc >> 8) ^ table[(crc ^ b) & 0xFF]); }
    void Add(std::span<const uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            Add(b);
    }
    uint16_t Result() const { return uint16_t(~crc); }

    static uint16_t Of(std::span<const uint8_t> bytes);

private:
    const std::array<uint16_t, 256>& table;   // shared by every calculator
    uint16_t crc = 0xFFFF;
};
