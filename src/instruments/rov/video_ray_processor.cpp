/*
 * Frames the vehicle's serial link. AddData buffers incoming chunks and cuts at most one frame per
 * call, from which the heading and depth words are read. The setters fill an outgoing command that
 * keeps the fixed "#1" header.
 */
#include "instruments/rov/video_ray_processor.h"

#include "core/byte_order.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcRov, "velkor.rov", QtInfoMsg)
}

TVideoRayProcessor::TVideoRayProcessor()
{
    // The header is written once here; the setters fill only bytes 2..7.
    command[0] = '#';
    command[1] = '1';
}

bool TVideoRayProcessor::AddData(QByteArrayView Data)
{
    rxBuffer.append(Data);
    // Only the newest MaxBuffer bytes are kept: for example, 70 buffered bytes lose their oldest
    // 6.
    if (rxBuffer.size() > MaxBuffer) {
        const qsizetype n = rxBuffer.size() - MaxBuffer;
        rxBuffer.remove(0, n);
        dropped += n;
        qCDebug(lcRov, "telemetry buffer full: %lld oldest bytes dropped (%lld so far)", qlonglong(n),
                qlonglong(dropped));
    }
    ParseFrame();
    return frameReady;
}

void TVideoRayProcessor::ParseFrame()
{
    frameReady = false;
    const qsizetype start = rxBuffer.indexOf(FrameStart);
    // Bytes before the first '@' are discarded; when there is no '@', the whole buffer is.
    rxBuffer.remove(0, start < 0 ? rxBuffer.size() : start);
    if (rxBuffer.size() < FrameSize)
        return;
    std::copy_n(reinterpret_cast<const uint8_t*>(rxBuffer.constData()), FrameSize, frame.begin());
    rxBuffer.remove(0, FrameSize);
    frameReady = true;
}

uint16_t TVideoRayProcessor::HeadingWord() const
{
    // Bytes 3..4 hold the heading and bytes 5..6 the depth, each as a little-endian word.
    return LE::get16(frame.data() + 3);
}

uint16_t TVideoRayProcessor::DepthWord() const
{
    return LE::get16(frame.data() + 5);
}

void TVideoRayProcessor::SetControlWord(uint16_t V)
{
    LE::put16(command.data() + 6, V);
}
