/*
 * Builds parameter, data and summary records from raw bytes and gathers per-beam fields into
 * arrays. Default copies a fixed byte image, and fromBytes copies at most Size bytes, leaving the
 * rest zero; a null pointer or a non-positive length gives an all-zero record. The array getters
 * read each beam through the header's single-beam accessors.
 */
#include "instruments/doppler/doppler_records.h"

#include <algorithm>

namespace {

// The record a new head key starts from, byte for byte.
constexpr std::array<uint8_t, TDopplerParams::Size> DopplerRecordsDefault = {
    0x08, 0x40, 0x42, 0x0F, 0x00, 0x40, 0x42, 0x0F, 0x00, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x10, 0x27, 0x78, 0x00, 0x01, 0x00, 0x00, 0x78, 0x14, 0x64, 0x00, 0x00, 0x00, 0x40, 0x42, 0x0F, 0x00,
    0x40, 0x42, 0x0F, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x05, 0xFF, 0x00, 0x6C, 0xEE, 0x94, 0x11, 0xBC, 0x34,
    0x44, 0xCB, 0x6C, 0xEE, 0x6C, 0xEE, 0x6C, 0xEE, 0x6C, 0xEE, 0xE8, 0x03, 0x0A, 0x00, 0x32, 0x00, 0x90,
    0x01, 0x0A, 0x00, 0x14, 0x00, 0x32, 0x00, 0x0A, 0x0F, 0x60, 0xE3, 0x16, 0x00, 0x00, 0xE1, 0xF5, 0x05};

} // namespace

TDopplerParams TDopplerParams::Default()
{
    TDopplerParams p;
    p.Bytes = DopplerRecordsDefault;
    return p;
}

TDopplerParams TDopplerParams::fromBytes(const uint8_t* p, int n)
{
    TDopplerParams r;
    if (p && n > 0)
        std::copy_n(p, std::min(n, Size), r.Bytes.begin());
    return r;
}

std::array<int16_t, DopplerMsg::BeamCount> TDopplerParams::BeamAzimuths() const
{
    std::array<int16_t, DopplerMsg::BeamCount> a{};
    // Beam i is read as a little-endian int16 two bytes further on than beam i - 1, in hundredths
    // of a degree.
    for (int i = 0; i < DopplerMsg::BeamCount; ++i)
        a[size_t(i)] = BeamAzimuth(i);
    return a;
}

std::array<int16_t, DopplerMsg::BeamCount> TDopplerParams::BeamTilts() const
{
    std::array<int16_t, DopplerMsg::BeamCount> a{};
    for (int i = 0; i < DopplerMsg::BeamCount; ++i)
        a[size_t(i)] = BeamTilt(i);
    return a;
}

TDopplerData TDopplerData::fromBytes(const uint8_t* p, int n)
{
    TDopplerData r;
    if (p && n > 0)
        std::copy_n(p, std::min(n, Size), r.Bytes.begin());
    return r;
}

std::array<uint16_t, DopplerMsg::BeamCount> TBeamSummary::Quality2s() const
{
    std::array<uint16_t, DopplerMsg::BeamCount> a{};
    // These are the set-2 qualities ProcessBeams wrote, already scaled by K and capped at 32767.
    for (int i = 0; i < DopplerMsg::BeamCount; ++i)
        a[size_t(i)] = Quality2(i);
    return a;
}
