#pragma once

// A simulated tethered vehicle on its serial link: it hears 8-byte commands ("#1", port,
// starboard, vertical, lights, control word) and answers each with a 7-byte telemetry frame
// ('@', two spare bytes, heading and depth as little-endian words) from a script of headings and
// depths. Ways a real link misbehaves can be asked for: bytes before the '@', a frame split over
// two writes, two frames in one write, or no answer at all. No transport of its own: whoever
// carries the bytes writes the answer's chunks in order.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

class TSimRov
{
public:
    static constexpr int FrameSize = 7, CommandSize = 8;

    struct TStep
    {
        uint16_t Heading = 0;   // heading word
        uint16_t Depth = 0;     // depth word, tenths of a metre above the console's zero
    };

    // Answers step through the script and keep its last step; empty: heading 0, depth 0.
    std::vector<TStep> Script{{90, 350}};
    QByteArray Garbage;          // written before each frame's '@'
    bool SplitFrame = false;     // each frame in two writes
    bool TwoFrames = false;      // the answer is two frames in one write
    bool Silent = false;         // hears, never answers

    static QByteArray Frame(uint16_t Heading, uint16_t Depth);

    // Bytes from the console; how many commands they completed (one answer due for each).
    int Receive(QByteArrayView Bytes);
    // The next answer as the writes to make, in order; none while silent.
    std::vector<QByteArray> NextAnswer();

    // Every whole command heard, oldest first.
    const std::vector<QByteArray>& Commands() const { return commands; }
    int FramesSent() const { return framesSent; }

private:
    QByteArray nextFrame();

    QByteArray pending;
    std::vector<QByteArray> commands;
    size_t step = 0;
    int framesSent = 0;
};
