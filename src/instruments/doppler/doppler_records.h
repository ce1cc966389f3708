#pragma once

// The four-beam Doppler log's records, coded byte by byte (little endian): the 85-byte
// parameter record (payload of mtDopplerParams, the head's user configuration from byte 46, the
// value "Params"), the 136-byte data record (payload of mtDopplerData) and the 45-byte beam
// summary the processor fills for display. Widget free, shared by the processor, the
// controller, the pane and the simulated log.

#include "core/byte_order.h"
#include "core/con_msg.h"

#include <array>
#include <cstdint>

namespace DopplerMsg {

constexpr int BeamCount = 4;
constexpr int PayloadAt = ConMsgHeaderSize;                // 15
constexpr int ParamsMsgSize = ConMsgHeaderSize + 85;       // 100, mtDopplerParams
constexpr int DataMsgSize = ConMsgHeaderSize + 136;        // 151, mtDopplerData
constexpr int UserCfgParamsAt = 46;                        // the record inside a user configuration
constexpr int ImageTypeDoppler = 15;                       // a generic device
// The first byte of the record (its subtype) that marks a Doppler log's configuration.
constexpr uint8_t SubtypeDoppler7 = 7, SubtypeDoppler8 = 8;

} // namespace DopplerMsg

// TDopplerParams: 85 bytes; the console reads a few fields and keeps every other byte as it is.
struct TDopplerParams {
    static constexpr int Size = 85;
    enum : int {
        SubtypeAt = 0, NominalFrequencyAt = 1, RefFrequencyAt = 30, BeamAzimuthAt = 45, BeamTiltAt = 53,
        CycleCountAt = 67, SoundVelocityAt = 77, ClockFrequencyAt = 81
    };

    std::array<uint8_t, Size> Bytes{};

    // The record a new head key starts from.
    static TDopplerParams Default();
    // At most Size bytes from p; the rest stays zero.
    static TDopplerParams fromBytes(const uint8_t* p, int n);

    uint8_t Subtype() const { return Bytes[SubtypeAt]; }
    uint32_t NominalFrequency() const { return LE::get32(Bytes.data() + NominalFrequencyAt); }
    uint32_t RefFrequency() const { return LE::get32(Bytes.data() + RefFrequencyAt); }
    int16_t BeamAzimuth(int i) const { return LE::getI16(Bytes.data() + BeamAzimuthAt + 2 * i); }
    int16_t BeamTilt(int i) const { return LE::getI16(Bytes.data() + BeamTiltAt + 2 * i); }
    uint16_t CycleCount() const { return LE::get16(Bytes.data() + CycleCountAt); }
    uint32_t SoundVelocity() const { return LE::get32(Bytes.data() + SoundVelocityAt); }   // mm/s
    uint32_t ClockFrequency() const { return LE::get32(Bytes.data() + ClockFrequencyAt); }
    std::array<int16_t, DopplerMsg::BeamCount> BeamAzimuths() const;
    std::array<int16_t, DopplerMsg::BeamCount> BeamTilts() const;

    void SetNominalFrequency(uint32_t v) { LE::put32(Bytes.data() + NominalFrequencyAt, v); }
    void SetRefFrequency(uint32_t v) { LE::put32(Bytes.data() + RefFrequencyAt, v); }
    void SetBeamAzimuth(int i, int16_t v) { LE::put16(Bytes.data() + BeamAzimuthAt + 2 * i, uint16_t(v)); }
    void SetBeamTilt(int i, int16_t v) { LE::put16(Bytes.data() + BeamTiltAt + 2 * i, uint16_t(v)); }
    void SetCycleCount(uint16_t v) { LE::put16(Bytes.data() + CycleCountAt, v); }
    void SetSoundVelocity(uint32_t v) { LE::put32(Bytes.data() + SoundVelocityAt, v); }
    void SetClockFrequency(uint32_t v) { LE::put32(Bytes.data() + ClockFrequencyAt, v); }

    friend bool operator==(const TDopplerParams&, const TDopplerParams&) = default;
};

// TDopplerData: 136 bytes; each group of four holds beams 0..3.
struct TDopplerData {
    static constexpr int Size = 136;
    enum : int {
        Ticks1At = 0, Cycles1At = 16, Check1At = 32, Ticks2At = 48, Cycles2At = 64, Check2At = 80,
        EchoTimeAt = 96, Aux16At = 112, Aux8At = 120, Time1At = 124, Time2At = 128, Time3At = 132
    };

    std::array<uint8_t, Size> Bytes{};

    static TDopplerData fromBytes(const uint8_t* p, int n);   // at most Size bytes, rest zero

    uint32_t Ticks1(int i) const { return u32(Ticks1At, i); }
    uint32_t Cycles1(int i) const { return u32(Cycles1At, i); }
    uint32_t Check1(int i) const { return u32(Check1At, i); }
    uint32_t Ticks2(int i) const { return u32(Ticks2At, i); }
    uint32_t Cycles2(int i) const { return u32(Cycles2At, i); }
    uint32_t Check2(int i) const { return u32(Check2At, i); }
    uint32_t EchoTime(int i) const { return u32(EchoTimeAt, i); }   // two-way, microseconds
    uint16_t Aux16(int i) const { return LE::get16(Bytes.data() + Aux16At + 2 * i); }
    uint8_t Aux8(int i) const { return Bytes[size_t(Aux8At + i)]; }
    uint32_t Time1() const { return LE::get32(Bytes.data() + Time1At); }   // ms of day
    uint32_t Time2() const { return LE::get32(Bytes.data() + Time2At); }
    uint32_t Time3() const { return LE::get32(Bytes.data() + Time3At); }

    void SetTicks1(int i, uint32_t v) { setU32(Ticks1At, i, v); }
    void SetCycles1(int i, uint32_t v) { setU32(Cycles1At, i, v); }
    void SetCheck1(int i, uint32_t v) { setU32(Check1At, i, v); }
    void SetTicks2(int i, uint32_t v) { setU32(Ticks2At, i, v); }
    void SetCycles2(int i, uint32_t v) { setU32(Cycles2At, i, v); }
    void SetCheck2(int i, uint32_t v) { setU32(Check2At, i, v); }
    void SetEchoTime(int i, uint32_t v) { setU32(EchoTimeAt, i, v); }
    void SetAux16(int i, uint16_t v) { LE::put16(Bytes.data() + Aux16At + 2 * i, v); }
    void SetAux8(int i, uint8_t v) { Bytes[size_t(Aux8At + i)] = v; }
    void SetTime1(uint32_t v) { LE::put32(Bytes.data() + Time1At, v); }
    void SetTime2(uint32_t v) { LE::put32(Bytes.data() + Time2At, v); }
    void SetTime3(uint32_t v) { LE::put32(Bytes.data() + Time3At, v); }

    friend bool operator==(const TDopplerData&, const TDopplerData&) = default;

private:
    uint32_t u32(int at, int i) const { return LE::get32(Bytes.data() + at + 4 * i); }
    void setU32(int at, int i, uint32_t v) { LE::put32(Bytes.data() + at + 4 * i, v); }
};

// TBeamSummary: 45 bytes for display: set-2 velocities (i16, mm/s), set-2 qualities (u16),
// set-1 velocities, set-1 qualities, bottom ranges (u16, cm), four bytes nothing fills, and the
// low byte of Time1.
struct TBeamSummary {
    static constexpr int Size = 45;
    enum : int { Vel2At = 0, Quality2At = 8, Vel1At = 16, Quality1At = 24, RangeAt = 32, SpareAt = 40, TimeAt = 44 };

    std::array<uint8_t, Size> Bytes{};

    int16_t Vel2(int i) const { return LE::getI16(Bytes.data() + Vel2At + 2 * i); }
    uint16_t Quality2(int i) const { return LE::get16(Bytes.data() + Quality2At + 2 * i); }
    int16_t Vel1(int i) const { return LE::getI16(Bytes.data() + Vel1At + 2 * i); }
    uint16_t Quality1(int i) const { return LE::get16(Bytes.data() + Quality1At + 2 * i); }
    uint16_t Range(int i) const { return LE::get16(Bytes.data() + RangeAt + 2 * i); }
    uint8_t Spare(int i) const { return Bytes[size_t(SpareAt + i)]; }
    uint8_t TimeByte() const { return Bytes[TimeAt]; }
    std::array<uint16_t, DopplerMsg::BeamCount> Quality2s() const;

    void SetVel2(int i, int16_t v) { LE::put16(Bytes.data() + Vel2At + 2 * i, uint16_t(v)); }
    void SetQuality2(int i, uint16_t v) { LE::put16(Bytes.data() + Quality2At + 2 * i, v); }
    void SetVel1(int i, int16_t v) { LE::put16(Bytes.data() + Vel1At + 2 * i, uint16_t(v)); }
    void SetQuality1(int i, uint16_t v) { LE::put16(Bytes.data() + Quality1At + 2 * i, v); }
    void SetRange(int i, uint16_t v) { LE::put16(Bytes.data() + RangeAt + 2 * i, v); }
    void SetTimeByte(uint8_t v) { Bytes[TimeAt] = v; }
};
