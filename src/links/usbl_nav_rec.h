#pragma once

// TUSBLNavRec: the 184-byte record of one USBL fix, the payload of mtQuorNavData (bytes 15..198
// of its 199-byte message). Logged, replayed and shared with peers as it stands, so the codec
// keeps every byte, the two spare words included.

#include "core/con_msg.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct TUSBLNavRec
{
    static constexpr int Size = 184;
    static constexpr int MsgSize = ConMsgHeaderSize + Size;   // the mtQuorNavData message
    static constexpr uint8_t FixTypeNone = 0, FixTypeUsbl = 30;

    // Byte offsets inside the record.
    struct At
    {
        static constexpr int Stamp = 0, FixType = 4, Angle2 = 5, Angle3 = 9, Angle1 = 13, ErrEst = 17,
                             Quality = 21, Spread = 25, LSQVar = 29, Spare41 = 41, Roll = 45, Pitch = 53,
                             Heading = 61, ReplyFlag = 69, PingID = 70, PosArray = 72, PosStd = 96,
                             Spare108 = 108, CovXY = 112, NavVOS = 116, SlantRange = 120, PosLocal = 128,
                             TargetLon = 152, TargetLat = 160, TargetHeight = 168, PingTime = 176;
    };

    uint32_t Stamp = 0;               // 0 from the positioning node; a replayed record keeps its own
    uint8_t FixType = FixTypeNone;
    float Angle2 = 0, Angle3 = 0, Angle1 = 0;   // arrival angle to each baseline, radians
    float ErrEst = 0;                 // m
    float Quality = 0;
    float Spread = 0;                 // m
    std::array<float, 3> LSQVar{};    // x, y, z observation variances of the solver
    uint32_t Spare41 = 0;
    double Roll = 0, Pitch = 0, Heading = 0;   // attitude used, degrees
    uint8_t ReplyFlag = 0;
    uint16_t PingID = 0;
    std::array<double, 3> PosArray{};   // array frame after the mounting rotation, as (y, x, z)
    std::array<float, 3> PosStd{};
    uint32_t Spare108 = 0;
    float CovXY = 0;
    float NavVOS = 0;
    double SlantRange = 0;
    std::array<double, 3> PosLocal{};   // after the attitude rotation, as (y, x, z)
    double TargetLon = 0, TargetLat = 0, TargetHeight = 0;
    double PingTime = 0;              // date-time of the raw block's first part

    // Writes Size bytes at p.
    void serialize(uint8_t* p) const;
    std::array<uint8_t, Size> bytes() const;
    // Reads up to Size bytes from the n held at p; bytes past n read as zero.
    static TUSBLNavRec deserialize(const uint8_t* p, size_t n);
    // The record carried by an mtQuorNavData message (a short payload reads as zeros).
    static TUSBLNavRec deserialize(const TConMsgView& Msg);

    friend bool operator==(const TUSBLNavRec&, const TUSBLNavRec&) = default;
};
