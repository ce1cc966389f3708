#pragma once

// Little-endian field access on byte buffers. Wire and file records are always read and
// written through these, never by casting a packed struct.

#include <cstdint>
#include <cstring>

namespace LE {

inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (uint16_t(p[1]) << 8)); }
inline uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t get64(const uint8_t* p) { return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32); }
inline int16_t getI16(const uint8_t* p) { return int16_t(get16(p)); }
inline int32_t getI32(const uint8_t* p) { return int32_t(get32(p)); }
inline double getF64(const uint8_t* p)
{
    const uint64_t v = get64(p);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}
inline float getF32(const uint8_t* p)
{
    const uint32_t v = get32(p);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

inline void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void put64(uint8_t* p, uint64_t v) { put32(p, uint32_t(v)); put32(p + 4, uint32_t(v >> 32)); }
inline void putF64(uint8_t* p, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    put64(p, v);
}
inline void putF32(uint8_t* p, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    put32(p, v);
}

// Appends to a byte buffer that takes append(const char*, size), such as QByteArray.
template <class Buf> void append16(Buf& b, uint16_t v)
{
    uint8_t x[2];
    put16(x, v);
    b.append(reinterpret_cast<const char*>(x), 2);
}
template <class Buf> void append32(Buf& b, uint32_t v)
{
    uint8_t x[4];
    put32(x, v);
    b.append(reinterpret_cast<const char*>(x), 4);
}
template <class Buf> void append64(Buf& b, uint64_t v)
{
    uint8_t x[8];
    put64(x, v);
    b.append(reinterpret_cast<const char*>(x), 8);
}

} // namespace LE
