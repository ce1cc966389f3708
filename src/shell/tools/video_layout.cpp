#include "shell/tools/video_layout.h"

#include <algorithm>
#include <cmath>

namespace VideoLayout {

QRect VideoRect(TDisplayMethod Method, const QSize& Client, const QSize& Video)
{
    const int cw = std::max(Client.width(), 0), ch = std::max(Client.height(), 0);
    const int vw = Video.width(), vh = Video.height();
    if (vw <= 0 || vh <= 0 || Method == TDisplayMethod::dmFitToArea)
        return QRect(0, 0, cw, ch);
    if (Method == TDisplayMethod::dmActualSize)
        return QRect(cw > vw ? (cw - vw) / 2 : 0, ch > vh ? (ch - vh) / 2 : 0, vw, vh);
    const double aspect = double(vw) / double(vh);
    // client width / client height >= aspect, without dividing by a zero height
    if (int64_t(cw) * vh >= int64_t(ch) * vw) {
        const int w = int(std::lround(ch * aspect));
        return QRect((cw - w) / 2, 0, w, ch);
    }
    const int h = int(std::lround(cw / aspect));
    return QRect(0, (ch - h) / 2, cw, h);
}

TFormatChoice ChooseFormat(const QSize& Requested, const QSize& Largest,
                           const std::function<bool(const QSize&)>& Apply,
                           const std::function<std::optional<QSize>()>& Current)
{
    TFormatChoice out;
    if (Apply(Requested)) {
        out.Applied = Requested;
        return out;
    }
    ++out.Beeps;
    const std::optional<QSize> now = Current();
    if (!now) {
        ++out.Beeps;
        return out;
    }
    auto between = [](int v, int lo, int hi) { return lo <= v && v <= hi; };
    const bool below = now->width() < Requested.width() && now->height() < Requested.height();
    const bool fits = between(Largest.width(), now->width(), Requested.width())
        && between(Largest.height(), now->height(), Requested.height());
    const bool fourByThree = Largest.width() > 0 && int64_t(Largest.height()) * 4 == int64_t(Largest.width()) * 3;
    if (below && fits && fourByThree) {
        if (Apply(Largest))
            out.Applied = Largest;
        else
            ++out.Beeps;
    }
    return out;
}

QStringList CompressorNames()
{
    return {QStringLiteral("MJPG"), QStringLiteral("DIB ")};
}

int64_t FrameInterval(int Fps)
{
    return Fps > 0 ? std::llround(1e7 / double(Fps)) : 0;
}

} // namespace VideoLayout
