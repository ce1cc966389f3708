#include "instruments/service/service_frame.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

int64_t serviceFrameNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TServiceFrame::TServiceFrame(std::function<void()> Draw, QObject* Parent) : QObject(Parent), drawFn(std::move(Draw))
{
}

void TServiceFrame::Owe()
{
    owed = true;
    if (!QCoreApplication::instance()) {
        draw();
        return;
    }
    if (timer != 0)
        return;
    constexpr int64_t MinGap = 16'000'000, MaxGap = 200'000'000;
    const int64_t gap = std::clamp<int64_t>(4 * lastCost, MinGap, MaxGap);
    const int64_t wait = std::max<int64_t>(0, lastEnd + gap - serviceFrameNowNs());
    timer = startTimer(int(wait / 1'000'000));
}

void TServiceFrame::Settle()
{
    if (owed)
        draw();
}

void TServiceFrame::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() == timer)
        draw();
    else
        QObject::timerEvent(Event);
}

void TServiceFrame::draw()
{
    if (timer != 0) {
        killTimer(timer);
        timer = 0;
    }
    if (!owed)
        return;
    owed = false;
    const int64_t start = serviceFrameNowNs();
    if (drawFn)
        drawFn();
    lastEnd = serviceFrameNowNs();
    lastCost = lastEnd - start;
}
