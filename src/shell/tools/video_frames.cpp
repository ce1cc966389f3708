#include "shell/tools/video_frames.h"

#include "log/video_devices.h"

#include <QBuffer>

namespace VideoFrames {

QImage FromCapture(const TVideoFrame& Frame)
{
    if (Frame.Width <= 0 || Frame.Height <= 0 || Frame.BytesPerLine < int64_t(Frame.Width) * 4
        || Frame.Pixels.size() < int64_t(Frame.BytesPerLine) * Frame.Height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(Frame.Pixels.constData()), Frame.Width, Frame.Height,
                  Frame.BytesPerLine, QImage::Format_RGB32)
        .copy();
}

QByteArray EncodeJpeg(const QImage& Image, int Quality)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!Image.save(&buf, "JPEG", Quality))
        return {};
    return out;
}

QByteArray EncodeDib(const QImage& Image)
{
    if (Image.isNull())
        return {};
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    const int stride = (w * 3 + 3) & ~3;
    QByteArray out(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const uchar* src = rgb.constScanLine(y);
        auto* dst = reinterpret_cast<uchar*>(out.data()) + qsizetype(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}

QByteArray Encode(const QImage& Image, Avi::TCodec Codec)
{
    return Codec == Avi::TCodec::Dib ? EncodeDib(Image) : EncodeJpeg(Image);
}

QImage Decode(const QByteArray& Payload, const Avi::TFormat& Format)
{
    if (Format.Codec == Avi::TCodec::Mjpeg)
        return QImage::fromData(Payload, "JPEG");
    const int w = int(Format.Width), h = int(Format.Height);
    const qsizetype stride = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
    if (w <= 0 || h <= 0 || Payload.size() < stride * h)
        return {};
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const uchar*>(Payload.constData()) + qsizetype(h - 1 - y) * stride;
        uchar* dst = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return img;
}

} // namespace VideoFrames
