#include "core/head_records.h"

namespace {
template <size_t N>
void copyPayload(const TConMsgView& msg, std::array<uint8_t, N>& out)
{
    msg.copyOut(ConMsgOffset::Payload, out.data(), N);
}

// The first n bytes of p, as many as out holds; the rest stay zero.
template <size_t N>
void copyPrefix(const uint8_t* p, size_t n, std::array<uint8_t, N>& out)
{
    for (size_t i = 0; i < N && i < n; ++i)
        out[i] = p[i];
}

// A record that keeps its payload as bytes.
template <class Rec>
Rec bytesRecord(const TConMsgView& msg)
{
    Rec r;
    copyPayload(msg, r.Bytes);
    return r;
}
} // namespace

std::span<const uint8_t> PayloadOf(const TConMsgView& msg)
{
    if (!msg.valid())
        return {};
    return {msg.data() + ConMsgOffset::Payload, size_t(msg.PayloadSize())};
}

TAliveRec TAliveRec::decode(const TConMsgView& msg)
{
    return bytesRecord<TAliveRec>(msg);
}

TVersionInfo TVersionInfo::decode(const uint8_t* p, size_t n)
{
    std::array<uint8_t, HeadRec::VersionSize> b{};
    copyPrefix(p, n, b);
    TVersionInfo v;
    v.Version = LE::get32(b.data());
    v.Second = LE::get32(b.data() + 4);
    v.Checksum = LE::get16(b.data() + 8);
    v.Node = b[10];
    return v;
}

TVersionInfo TVersionInfo::decode(const TConMsgView& msg)
{
    const auto pl = PayloadOf(msg);
    return decode(pl.data(), pl.size());
}

void TVersionInfo::encode(uint8_t* p) const
{
    LE::put32(p, Version);
    LE::put32(p + 4, Second);
    LE::put16(p + 8, Checksum);
    p[10] = Node;
}

TUserCfg TUserCfg::decode(const TConMsgView& msg)
{
    return bytesRecord<TUserCfg>(msg);
}

TAttData TAttData::decode(const TConMsgView& msg)
{
    std::array<uint8_t, HeadRec::AttSize> b{};
    copyPayload(msg, b);
    return fromBytes(b.data());
}

TAttData TAttData::fromBytes(const uint8_t* p)
{
    TAttData a;
    a.MsOfDay = LE::get32(p);
    for (size_t i = 0; i < a.Other.size(); ++i)
        a.Other[i] = p[4 + i];
    a.Roll1000 = LE::getI32(p + 10);
    a.Pitch1000 = LE::getI32(p + 14);
    return a;
}

void TAttData::toBytes(uint8_t* p) const
{
    LE::put32(p, MsOfDay);
    for (size_t i = 0; i < Other.size(); ++i)
        p[4 + i] = Other[i];
    LE::put32(p + 10, uint32_t(Roll1000));
    LE::put32(p + 14, uint32_t(Pitch1000));
}

TFpgaVersionInfo TFpgaVersionInfo::decode(const uint8_t* p, size_t n)
{
    TFpgaVersionInfo r;
    copyPrefix(p, n, r.Bytes);
    return r;
}

TFpgaVersionInfo TFpgaVersionInfo::decode(const TConMsgView& msg)
{
    return bytesRecord<TFpgaVersionInfo>(msg);
}

TFpgaCalibrationData TFpgaCalibrationData::decode(const TConMsgView& msg)
{
    return bytesRecord<TFpgaCalibrationData>(msg);
}

TPrgReplyRec TPrgReplyRec::decode(const TConMsgView& msg)
{
    std::array<uint8_t, HeadRec::PrgReplySize> b{};
    copyPayload(msg, b);
    return {b[0], LE::get16(b.data() + 1)};
}

TGenericDataRec TGenericDataRec::decode(const TConMsgView& msg)
{
    std::array<uint8_t, 4> b{};
    copyPayload(msg, b);
    TGenericDataRec g;
    g.DataLength = LE::get16(b.data());
    g.Kind = LE::get16(b.data() + 2);
    if (msg.Length() > 19) {
        const size_t held = size_t(msg.Length() - 19);
        g.Data = {msg.data() + 19, std::min<size_t>(held, g.DataLength)};
    }
    return g;
}

THeadReplyScanDataHdrRec THeadReplyScanDataHdrRec::decode(const TConMsgView& msg)
{
    std::array<uint8_t, HeadRec::ScanDataHdrSize> b{};
    copyPayload(msg, b);
    THeadReplyScanDataHdrRec h;
    h.N = LE::get16(b.data());
    h.HeadType = b[2];
    h.Flags = {b[3], b[4]};
    h.Bearing = LE::get16(b.data() + 5);
    h.Samples = LE::get16(b.data() + 7);
    return h;
}
