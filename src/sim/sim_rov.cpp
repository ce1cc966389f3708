/*
 * Builds the simulated vehicle's telemetry frames and rebuilds console commands from bytes that
 * may arrive in any chunks. Receive keeps unfinished input in pending and files each whole
 * command. NextAnswer takes frames from nextFrame, which moves the script step and counts frames
 * sent.
 */
#include "sim/sim_rov.h"

#include "core/byte_order.h"

#include <algorithm>

QByteArray TSimRov::Frame(uint16_t Heading, uint16_t Depth)
{
    // Bytes 1 and 2 stay zero; heading fills bytes 3..4 and depth bytes 5..6.
    uint8_t f[FrameSize] = {'@', 0, 0};
    LE::put16(f + 3, Heading);
    LE::put16(f + 5, Depth);
    return QByteArray(reinterpret_cast<const char*>(f), FrameSize);
}

int TSimRov::Receive(QByteArrayView Bytes)
{
    pending.append(Bytes);
    int n = 0;
    for (;;) {
        const qsizetype start = pending.indexOf("#1");
        if (start < 0) {
            // Keep a last '#' that may begin the next command.
            pending = pending.endsWith('#') ? QByteArray("#") : QByteArray();
            return n;
        }
        // Anything before "#1" is noise and is dropped; a command that is not yet whole waits here
        // for more bytes.
        pending.remove(0, start);
        if (pending.size() < CommandSize)
            return n;
        commands.push_back(pending.left(CommandSize));
        pending.remove(0, CommandSize);
        ++n;
    }
}

QByteArray TSimRov::nextFrame()
{
    TStep s;
    if (!Script.empty()) {
        // Past the end the index stays on the last step, so a two-step script answers step 0, step
        // 1, step 1 ...
        s = Script[std::min(step, Script.size() - 1)];
        ++step;
    }
    ++framesSent;
    return Garbage + Frame(s.Heading, s.Depth);
}

std::vector<QByteArray> TSimRov::NextAnswer()
{
    if (Silent)
        return {};
    QByteArray bytes = nextFrame();
    if (TwoFrames)
        bytes += nextFrame();
    if (!SplitFrame)
        return {bytes};
    // Cut inside the first frame, after its heading's first byte.
    const qsizetype cut = Garbage.size() + 4;
    return {bytes.left(cut), bytes.mid(cut)};
}
