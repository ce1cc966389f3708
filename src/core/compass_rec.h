#pragma once

// The compass record: what the compass processor makes of one line, kept by the global values as
// ship and vehicle compass and carried by the application command protocol. On the wire it is
// 88 bytes, little-endian: f64 Heading@0, Roll@8, Pitch@16, TrhThird@24; Flags@32 (7 pad
// bytes); f64 MagX@40, MagY@48, MagZ@56, Temperature@64; i32 Error@72; 12 bytes nobody reads.

#include <array>
#include <cstddef>
#include <cstdint>

struct TCompassRec
{
    static constexpr int Size = 88;

    // Flags: which values the last line brought.
    static constexpr uint8_t HeadingFlag = 0x01, RollFlag = 0x02, PitchFlag = 0x04, TemperatureFlag = 0x08,
                             MagFlag = 0x10, TrhThirdFlag = 0x20;

    double Heading = 0;    // degrees
    double Roll = 0;
    double Pitch = 0;
    double TrhThird = 0;   // third value of a TRH sentence x 9.80665
    uint8_t Flags = 0;
    double MagX = 0;
    double MagY = 0;
    double MagZ = 0;
    double Temperature = 0;
    int32_t Error = 0;

    // Writes Size bytes; padding and the unread tail are zero.
    void encode(uint8_t* p) const;
    std::array<uint8_t, Size> bytes() const;
    // False, leaving Rec untouched, when fewer than Size bytes are held or a value is not finite.
    static bool decode(const uint8_t* p, size_t n, TCompassRec& Rec);

    bool operator==(const TCompassRec&) const = default;
};
