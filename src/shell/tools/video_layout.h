#pragma once

// Decisions of the video capture tool that need no widget: where the picture goes in the
// control, and which size a camera ends up with when it refuses the one asked for.

#include <QRect>
#include <QSize>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

enum class TDisplayMethod { dmActualSize, dmFitToArea, dmMaintainAspect };

namespace VideoLayout {

// The picture's rectangle in a client area. Without a known video size: the whole area.
QRect VideoRect(TDisplayMethod Method, const QSize& Client, const QSize& Video);

struct TFormatChoice
{
    std::optional<QSize> Applied;   // the size the device took, if any
    int Beeps = 0;                  // each refusal, and a current size that cannot be read
};

// Asks for Requested. When refused: reads the current size, and when that is below Requested on
// both axes and Largest lies between the two on both axes and is exactly 4:3, asks for Largest.
TFormatChoice ChooseFormat(const QSize& Requested, const QSize& Largest,
                           const std::function<bool(const QSize&)>& Apply,
                           const std::function<std::optional<QSize>()>& Current);

// The compressors the capture tool writes with, by their codes: MJPG, then uncompressed.
QStringList CompressorNames();

// The frame interval of a rate, in 100 ns units (400000 at 25 frames per second).
int64_t FrameInterval(int Fps);

} // namespace VideoLayout
