#pragma once

// Pictures as the payloads of AVI frames: JPEG for "MJPG" files, bottom-up 24-bit rows padded
// to four bytes for "DIB " files. No widgets.

#include "core/avi_file.h"

#include <QByteArray>
#include <QImage>

struct TVideoFrame;

namespace VideoFrames {

// A captured frame as a picture of its own; a null image when the frame is incomplete.
QImage FromCapture(const TVideoFrame& Frame);

QByteArray EncodeJpeg(const QImage& Image, int Quality = 75);
// Bottom-up BGR rows, each padded to a multiple of four bytes.
QByteArray EncodeDib(const QImage& Image);
QByteArray Encode(const QImage& Image, Avi::TCodec Codec);

// A null image when the payload is no picture of the format (a DIB of the wrong size).
QImage Decode(const QByteArray& Payload, const Avi::TFormat& Format);

} // namespace VideoFrames
