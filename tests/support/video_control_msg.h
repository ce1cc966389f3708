#pragma once

// Video control commands (type 68) as a peer would send them: nothing in the console sends
// them, so the tests make their own (header-only, for the fuzz targets too).

#include "core/byte_order.h"
#include "core/con_defs.h"
#include "core/con_msg.h"
#include "core/con_video_control.h"

#include <QByteArray>

#include <cstdint>

namespace TestSupport {

struct TVideoVec
{
    float x = 0, y = 0, z = 0;
};

// A type-68 message from Tx to Rx with sub-type SubType and Data after it.
inline TConMsg videoControlMsg(TNodes Rx, uint8_t SubType, const QByteArray& Data = {}, TNodes Tx = NodeConsole)
{
    const int len = VideoControlCommand::DataAt + int(Data.size());
    TConMsg m{uint16_t(len)};
    m.setTx(Tx);
    m.setRx(Rx);
    m.setMsgType(mtVideoControlCommand);
    m.setSeq(SeqSingle);
    m.setNode(Tx);
    m.setU8(VideoControlCommand::SubTypeAt, SubType);
    for (int i = 0; i < Data.size(); ++i)
        m.setU8(size_t(VideoControlCommand::DataAt + i), uint8_t(Data[i]));
    return m;
}

// The scene name as the message carries it: its bytes, no terminator.
inline TConMsg loadSimulationMsg(TNodes Rx, const QByteArray& Name, TNodes Tx = NodeConsole)
{
    return videoControlMsg(Rx, VideoControlCommand::stLoadSimulation, Name, Tx);
}

inline TConMsg loadVideoMsg(TNodes Rx, TNodes Tx = NodeConsole)
{
    return videoControlMsg(Rx, VideoControlCommand::stLoadVideo, {}, Tx);
}

// A world command list, command by command; Msg ends it with code 0 unless told not to.
class TWorldCommandList
{
public:
    TWorldCommandList& PlaceBody(int32_t Vehicle, TVideoVec Position, TVideoVec Direction, TVideoVec Up)
    {
        code(1).i32(Vehicle).vec(Position).vec(Direction).vec(Up);
        return *this;
    }
    TWorldCommandList& PlaceCamera(int32_t Vehicle, int32_t Camera, TVideoVec Position, TVideoVec Direction,
                                   TVideoVec Up, float Field)
    {
        code(2).i32(Vehicle).i32(Camera).vec(Position).vec(Direction).vec(Up).f32(Field);
        return *this;
    }
    TWorldCommandList& VehicleLight(int32_t Vehicle, int32_t Light, float Intensity)
    {
        code(3).i32(Vehicle).i32(Light).f32(Intensity);
        return *this;
    }
    TWorldCommandList& WorldLight(float Level)
    {
        code(4).f32(Level);
        return *this;
    }
    TWorldCommandList& SelectCamera(int32_t Vehicle, int32_t Camera)
    {
        code(5).i32(Vehicle).i32(Camera);
        return *this;
    }
    TWorldCommandList& SelectVehicle(int32_t Vehicle)
    {
        code(6).i32(Vehicle);
        return *this;
    }
    TWorldCommandList& Fog(bool On, float Start, float End, uint32_t Colour)
    {
        code(7).u8(On ? 1 : 0).f32(Start).f32(End).u32(Colour);
        return *this;
    }
    TWorldCommandList& Particles(bool On, int32_t Density)
    {
        code(8).u8(On ? 1 : 0).i32(Density);
        return *this;
    }
    // Any bytes as they stand (unknown codes, cut commands).
    TWorldCommandList& Raw(const QByteArray& Bytes)
    {
        bytes += Bytes;
        return *this;
    }

    const QByteArray& Bytes() const { return bytes; }
    TConMsg Msg(TNodes Rx, bool Terminated = true, TNodes Tx = NodeConsole) const
    {
        return videoControlMsg(Rx, VideoControlCommand::stWorldCommands, Terminated ? bytes + char(0) : bytes, Tx);
    }

private:
    TWorldCommandList& code(uint8_t C) { return u8(C); }
    TWorldCommandList& u8(uint8_t V)
    {
        bytes.append(char(V));
        return *this;
    }
    TWorldCommandList& u32(uint32_t V)
    {
        uint8_t b[4];
        LE::put32(b, V);
        bytes.append(reinterpret_cast<const char*>(b), 4);
        return *this;
    }
    TWorldCommandList& i32(int32_t V) { return u32(uint32_t(V)); }
    TWorldCommandList& f32(float V)
    {
        uint8_t b[4];
        LE::putF32(b, V);
        bytes.append(reinterpret_cast<const char*>(b), 4);
        return *this;
    }
    TWorldCommandList& vec(TVideoVec V) { return f32(V.x).f32(V.y).f32(V.z); }

    QByteArray bytes;
};

} // namespace TestSupport
