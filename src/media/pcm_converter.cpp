#include "media/pcm_converter.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

float readSample(const uint8_t* p, QAudioFormat::SampleFormat f)
{
    switch (f) {
    case QAudioFormat::UInt8:
        return (float(p[0]) - 128.0f) / 128.0f;
    case QAudioFormat::Int16:
        return float(LE::getI16(p)) / 32768.0f;
    case QAudioFormat::Int32:
        return float(double(LE::getI32(p)) / 2147483648.0);
    case QAudioFormat::Float:
        return LE::getF32(p);
    default:
        return 0;
    }
}

void writeSample(uint8_t* p, QAudioFormat::SampleFormat f, float v)
{
    v = std::clamp(v, -1.0f, 1.0f);
    switch (f) {
    case QAudioFormat::UInt8:
        p[0] = uint8_t(std::lround(std::min(v * 128.0f + 128.0f, 255.0f)));
        break;
    case QAudioFormat::Int16:
        LE::put16(p, uint16_t(int16_t(std::lround(std::min(v * 32768.0f, 32767.0f)))));
        break;
    case QAudioFormat::Int32:
        LE::put32(p, uint32_t(int32_t(std::llround(std::min(double(v) * 2147483648.0, 2147483647.0)))));
        break;
    case QAudioFormat::Float:
        LE::putF32(p, v);
        break;
    default:
        break;
    }
}

} // namespace

void TPcmConverter::Configure(const QAudioFormat& From, const QAudioFormat& To)
{
    from = From;
    to = To;
    Reset();
}

void TPcmConverter::Reset()
{
    pending.clear();
    outCount = 0;
    inBase = 0;
}

QByteArray TPcmConverter::Convert(const QByteArray& Data)
{
    if (Passthrough() || !from.isValid() || !to.isValid())
        return Data;
    const int inFrame = from.bytesPerFrame();
    const int outFrame = to.bytesPerFrame();
    const QByteArray in = pending + Data;
    const qsizetype frames = in.size() / inFrame;
    pending = in.mid(frames * inFrame);
    if (frames == 0)
        return {};

    const int64_t inRate = from.sampleRate(), outRate = to.sampleRate();
    const int inCh = from.channelCount(), outCh = to.channelCount();
    const int inBytes = from.bytesPerSample(), outBytes = to.bytesPerSample();
    const auto* src = reinterpret_cast<const uint8_t*>(in.constData());
    QByteArray out;
    out.reserve(qsizetype((frames * outRate) / inRate + 2) * outFrame);
    std::vector<float> frame(static_cast<size_t>(inCh));
    for (;;) {
        // The input frame nearest to output frame outCount, counted from the stream's start in
        // whole numbers, so pieces convert exactly as the whole would.
        const int64_t at = (2 * outCount * inRate + outRate) / (2 * outRate) - inBase;
        if (at >= frames)
            break;
        const uint8_t* f = src + at * inFrame;
        float mix = 0;
        for (int c = 0; c < inCh; ++c) {
            frame[size_t(c)] = readSample(f + c * inBytes, from.sampleFormat());
            mix += frame[size_t(c)];
        }
        const qsizetype pos = out.size();
        out.resize(pos + outFrame);
        auto* dst = reinterpret_cast<uint8_t*>(out.data()) + pos;
        for (int c = 0; c < outCh; ++c) {
            // Down to mono: the mean; otherwise channels in turn.
            const float v = outCh == 1 ? mix / float(inCh) : frame[size_t(c % inCh)];
            writeSample(dst + c * outBytes, to.sampleFormat(), v);
        }
        ++outCount;
    }
    inBase += frames;
    return out;
}

QAudioFormat TPcmConverter::ToQt(const TWaveFormat& Format)
{
    QAudioFormat f;
    if (Format.FormatTag != TWaveFormat::PcmTag || Format.Channels == 0 || Format.SamplesPerSec == 0)
        return f;
    switch (Format.BitsPerSample) {
    case 8:
        f.setSampleFormat(QAudioFormat::UInt8);
        break;
    case 16:
        f.setSampleFormat(QAudioFormat::Int16);
        break;
    case 32:
        f.setSampleFormat(QAudioFormat::Int32);
        break;
    default:
        return QAudioFormat();
    }
    f.setChannelCount(Format.Channels);
    f.setSampleRate(int(Format.SamplesPerSec));
    return f;
}
