/*
 * Coalesces redraw requests. Owe marks a drawing as owed and starts a single timer, whose wait
 * FramePace derives from the last draw's end and cost. draw kills that timer, runs the callback if
 * something is owed, and records the new end and cost. Settle forces an owed draw at once.
 */
#include "instruments/service/service_frame.h"

#include "core/frame_pace.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <utility>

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
    timer = startTimer(FramePace::WaitMs(lastEnd, lastCost, FramePace::NowNs()));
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
    const int64_t start = FramePace::NowNs();
    if (drawFn)
        drawFn();
    lastEnd = FramePace::NowNs();
    lastCost = lastEnd - start;
}
