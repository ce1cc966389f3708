#pragma once

// The compass record as the application command protocol carries it: 88 bytes, little-endian.
// f64 Heading@0, Roll@8, Pitch@16, TrhThird@24; Flags@32 (7 pad bytes); f64 MagX@40, MagY@48,
// MagZ@56, Temperature@64; i32 Error@72; 12 bytes nobody reads.

#include "sensors/sensor_records.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int CompassRecSize = 88;

// Writes CompassRecSize bytes; padding and the unread tail are zero.
void EncodeCompassRec(const TCompassRec& Rec, uint8_t* p);
std::array<uint8_t, CompassRecSize> CompassRecBytes(const TCompassRec& Rec);
// False, leaving Rec untouched, when fewer than CompassRecSize bytes are held or a value is
// not finite.
bool DecodeCompassRec(const uint8_t* p, size_t n, TCompassRec& Rec);
