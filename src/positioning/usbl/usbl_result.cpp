/*
 * Converts a TUSBLResult to its fixed-size little-endian byte image and back. Out and In are
 * cursors: each call writes or reads one field, then moves the pointer on by that field's width (8
 * bytes for f64, 4 for f32 and i32, 1 for u8, 24 for a three-vector). serialize and deserialize
 * walk the fields in the same order. A field added to one must therefore go in at the same place
 * in the other, or every later field shifts. The image is zeroed first, so bytes after the last
 * field stay zero.
 */
#include "positioning/usbl/usbl_result.h"

#include "core/byte_order.h"

#include <cstring>

namespace {

// Writes fields one after another.
struct Out
{
    // Points at the next byte to write. Each call writes from here and moves on, so the
    // destination must hold every field from the start.
    uint8_t* p;
    void f64(double v) { LE::putF64(p, v); p += 8; }
    void f32(float v) { LE::putF32(p, v); p += 4; }
    void i32(int32_t v) { LE::put32(p, uint32_t(v)); p += 4; }
    void u8(uint8_t v) { *p++ = v; }
    void vec(const std::array<double, 3>& v) { for (double x : v) f64(x); }
};

struct In
{
    // Points at the next byte to read. Each call returns one field and moves on; the caller must
    // supply Size readable bytes, as nothing here checks the length.
    const uint8_t* p;
    double f64() { const double v = LE::getF64(p); p += 8; return v; }
    float f32() { const float v = LE::getF32(p); p += 4; return v; }
    int32_t i32() { const int32_t v = LE::getI32(p); p += 4; return v; }
    uint8_t u8() { return *p++; }
    void vec(std::array<double, 3>& v) { for (double& x : v) x = f64(); }
};

} // namespace

void TUSBLResult::serialize(uint8_t* p) const
{
    // Zeroing the whole image first leaves the two padding slots and the tail after the last field
    // at zero, so equal results give identical images.
    std::memset(p, 0, Size);
    Out o{p};
    o.f64(PingTime);
    // Valid is the only single-byte field; every count and index in the image is an i32.
    o.u8(Valid);
    o.f64(SlantRange);
    o.vec(PosSolved);
    o.vec(PosMounted);
    o.vec(PosLocal);
    o.vec(Attitude);
    o.i32(FirstArrival);
    for (const TUSBLBaseline& b : Baselines) {
        o.vec(b.Vector);
        o.f64(b.Angle);
        o.f64(b.Phase);
        o.f64(b.C);
        o.f64(b.S);
        o.f64(b.PhaseDeg);
        o.f64(b.Length);
        o.f64(b.Weight);
    }
    const TUSBLDetection& d = Detection;
    o.i32(d.FirstArrival);
    o.f64(d.FirstLevel);
    o.f64(d.CorrPeak);
    o.i32(d.CorrPeakIdx);
    o.f64(d.NoiseMax);
    o.i32(d.NoiseIdx);
    o.f64(d.SNR);
    o.f64(d.SpreadTime);
    for (const TUSBLChannel& c : d.Channels) {
        o.i32(c.Arrival);
        o.f64(c.DetLevel);
        o.i32(c.PeakOfs);
        o.f64(c.PeakLevel);
        o.f64(c.CorrPeak);
        o.i32(c.CorrPeakIdx);
        o.f64(c.NoiseMax);
        o.i32(c.NoiseIdx);
        o.f64(c.SNR);
    }
    for (double r : d.RangeOffset)
        o.f64(r);
    o.f64(Threshold);
    o.f64(RefLevel);
    o.i32(ChannelCount);
    o.f64(Spread);
    o.f64(Quality);
    for (float v : LSQVar)
        o.f32(v);
    // A zero f32 after the three variances, and another after the three standard deviations, fills
    // a fourth slot in each group; deserialize reads both and drops them.
    o.f32(0);
    for (float v : PosStd)
        o.f32(v);
    o.f32(0);
    o.f32(CovXY);
    o.f32(VOS);
}

std::array<uint8_t, TUSBLResult::Size> TUSBLResult::bytes() const
{
    std::array<uint8_t, Size> b{};
    serialize(b.data());
    return b;
}

TUSBLResult TUSBLResult::deserialize(const uint8_t* p)
{
    TUSBLResult r;
    In i{p};
    r.PingTime = i.f64();
    r.Valid = i.u8();
    r.SlantRange = i.f64();
    i.vec(r.PosSolved);
    i.vec(r.PosMounted);
    i.vec(r.PosLocal);
    i.vec(r.Attitude);
    r.FirstArrival = i.i32();
    for (TUSBLBaseline& b : r.Baselines) {
        i.vec(b.Vector);
        b.Angle = i.f64();
        b.Phase = i.f64();
        b.C = i.f64();
        b.S = i.f64();
        b.PhaseDeg = i.f64();
        b.Length = i.f64();
        b.Weight = i.f64();
    }
    TUSBLDetection& d = r.Detection;
    d.FirstArrival = i.i32();
    d.FirstLevel = i.f64();
    d.CorrPeak = i.f64();
    d.CorrPeakIdx = i.i32();
    d.NoiseMax = i.f64();
    d.NoiseIdx = i.i32();
    d.SNR = i.f64();
    d.SpreadTime = i.f64();
    for (TUSBLChannel& c : d.Channels) {
        c.Arrival = i.i32();
        c.DetLevel = i.f64();
        c.PeakOfs = i.i32();
        c.PeakLevel = i.f64();
        c.CorrPeak = i.f64();
        c.CorrPeakIdx = i.i32();
        c.NoiseMax = i.f64();
        c.NoiseIdx = i.i32();
        c.SNR = i.f64();
    }
    for (double& v : d.RangeOffset)
        v = i.f64();
    r.Threshold = i.f64();
    r.RefLevel = i.f64();
    r.ChannelCount = i.i32();
    r.Spread = i.f64();
    r.Quality = i.f64();
    for (float& v : r.LSQVar)
        v = i.f32();
    // Skips the padding f32 written after LSQVar; the second skip below does the same after
    // PosStd.
    i.f32();
    for (float& v : r.PosStd)
        v = i.f32();
    i.f32();
    r.CovXY = i.f32();
    r.VOS = i.f32();
    return r;
}
