#pragma once

// TVideoRayProcessor: the framing of the vehicle's serial link. Telemetry comes in as 7-byte
// frames ('@', two bytes we do not use, heading and depth as little-endian words) cut from
// whatever chunks the link delivers; commands go out as 8 bytes ("#1", port, starboard,
// vertical, lights, control word). One frame leaves per AddData: a device that sends faster
// than that would pile bytes up, so the buffer keeps only the newest MaxBuffer bytes.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

class TVideoRayProcessor
{
public:
    static constexpr int FrameSize = 7, CommandSize = 8;
    static constexpr int MaxBuffer = 64;
    static constexpr char FrameStart = '@';

    TVideoRayProcessor();

    // Appends Data, then takes one frame at most; whether it did.
    bool AddData(QByteArrayView Data);
    void ParseFrame();

    bool FrameReady() const { return frameReady; }
    const std::array<uint8_t, FrameSize>& Frame() const { return frame; }
    uint16_t HeadingWord() const;
    uint16_t DepthWord() const;
    const QByteArray& RxBuffer() const { return rxBuffer; }
    // Bytes thrown away to keep the buffer within MaxBuffer, since creation.
    qint64 Dropped() const { return dropped; }

    void SetPortThrust(uint8_t V) { command[2] = V; }
    void SetStbdThrust(uint8_t V) { command[3] = V; }
    void SetVertThrust(uint8_t V) { command[4] = V; }
    void SetLights(uint8_t V) { command[5] = V; }
    void SetControlWord(uint16_t V);
    const std::array<uint8_t, CommandSize>& Command() const { return command; }

private:
    QByteArray rxBuffer;
    std::array<uint8_t, FrameSize> frame{};
    std::array<uint8_t, CommandSize> command{};
    bool frameReady = false;
    qint64 dropped = 0;
};
