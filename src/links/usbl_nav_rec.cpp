#include "links/usbl_nav_rec.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cstring>

namespace {

using At = TUSBLNavRec::At;

template <size_t N> void putF32s(uint8_t* p, const std::array<float, N>& v)
{
    for (size_t i = 0; i < N; ++i)
        LE::putF32(p + 4 * i, v[i]);
}
template <size_t N> void putF64s(uint8_t* p, const std::array<double, N>& v)
{
    for (size_t i = 0; i < N; ++i)
        LE::putF64(p + 8 * i, v[i]);
}
template <size_t N> void getF32s(const uint8_t* p, std::array<float, N>& v)
{
    for (size_t i = 0; i < N; ++i)
        v[i] = LE::getF32(p + 4 * i);
}
template <size_t N> void getF64s(const uint8_t* p, std::array<double, N>& v)
{
    for (size_t i = 0; i < N; ++i)
        v[i] = LE::getF64(p + 8 * i);
}

} // namespace

void TUSBLNavRec::serialize(uint8_t* p) const
{
    LE::put32(p + At::Stamp, Stamp);
    p[At::FixType] = FixType;
    LE::putF32(p + At::Angle2, Angle2);
    LE::putF32(p + At::Angle3, Angle3);
    LE::putF32(p + At::Angle1, Angle1);
    LE::putF32(p + At::ErrEst, ErrEst);
    LE::putF32(p + At::Quality, Quality);
    LE::putF32(p + At::Spread, Spread);
    putF32s(p + At::LSQVar, LSQVar);
    LE::put32(p + At::Spare41, Spare41);
    LE::putF64(p + At::Roll, Roll);
    LE::putF64(p + At::Pitch, Pitch);
    LE::putF64(p + At::Heading, Heading);
    p[At::ReplyFlag] = ReplyFlag;
    LE::put16(p + At::PingID, PingID);
    putF64s(p + At::PosArray, PosArray);
    putF32s(p + At::PosStd, PosStd);
    LE::put32(p + At::Spare108, Spare108);
    LE::putF32(p + At::CovXY, CovXY);
    LE::putF32(p + At::NavVOS, NavVOS);
    LE::putF64(p + At::SlantRange, SlantRange);
    putF64s(p + At::PosLocal, PosLocal);
    LE::putF64(p + At::TargetLon, TargetLon);
    LE::putF64(p + At::TargetLat, TargetLat);
    LE::putF64(p + At::TargetHeight, TargetHeight);
    LE::putF64(p + At::PingTime, PingTime);
}

std::array<uint8_t, TUSBLNavRec::Size> TUSBLNavRec::bytes() const
{
    std::array<uint8_t, Size> b{};
    serialize(b.data());
    return b;
}

TUSBLNavRec TUSBLNavRec::deserialize(const uint8_t* p, size_t n)
{
    std::array<uint8_t, Size> b{};
    if (p)
        std::memcpy(b.data(), p, std::min(n, b.size()));
    const uint8_t* q = b.data();
    TUSBLNavRec r;
    r.Stamp = LE::get32(q + At::Stamp);
    r.FixType = q[At::FixType];
    r.Angle2 = LE::getF32(q + At::Angle2);
    r.Angle3 = LE::getF32(q + At::Angle3);
    r.Angle1 = LE::getF32(q + At::Angle1);
    r.ErrEst = LE::getF32(q + At::ErrEst);
    r.Quality = LE::getF32(q + At::Quality);
    r.Spread = LE::getF32(q + At::Spread);
    getF32s(q + At::LSQVar, r.LSQVar);
    r.Spare41 = LE::get32(q + At::Spare41);
    r.Roll = LE::getF64(q + At::Roll);
    r.Pitch = LE::getF64(q + At::Pitch);
    r.Heading = LE::getF64(q + At::Heading);
    r.ReplyFlag = q[At::ReplyFlag];
    r.PingID = LE::get16(q + At::PingID);
    getF64s(q + At::PosArray, r.PosArray);
    getF32s(q + At::PosStd, r.PosStd);
    r.Spare108 = LE::get32(q + At::Spare108);
    r.CovXY = LE::getF32(q + At::CovXY);
    r.NavVOS = LE::getF32(q + At::NavVOS);
    r.SlantRange = LE::getF64(q + At::SlantRange);
    getF64s(q + At::PosLocal, r.PosLocal);
    r.TargetLon = LE::getF64(q + At::TargetLon);
    r.TargetLat = LE::getF64(q + At::TargetLat);
    r.TargetHeight = LE::getF64(q + At::TargetHeight);
    r.PingTime = LE::getF64(q + At::PingTime);
    return r;
}

TUSBLNavRec TUSBLNavRec::deserialize(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return {};
    return deserialize(Msg.data() + ConMsgOffset::Payload, size_t(Msg.PayloadSize()));
}
