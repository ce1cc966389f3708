/*
 * Decides when owed pod readings are shown. Owe starts at most one timer; its due time follows the
 * picture's last frame gap, or FramePace when the picture is idle. PictureFrame records that gap
 * and shows at once. show runs the callback only when something is owed and times it, so a slow
 * show pushes the next FramePace wait out.
 */
#include "instruments/pod/tavix_frame.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

TTavixFrame::TTavixFrame(std::function<void()> Show, QObject* Parent) : QObject(Parent), showFn(std::move(Show))
{
}

void TTavixFrame::Owe()
{
    owed = true;
    if (!QCoreApplication::instance()) {
        show();
        return;
    }
    // Already waiting: the earlier due time stands, so repeated readings never postpone the show.
    if (timer != 0)
        return;
    const int64_t now = Clock();
    constexpr int64_t minGap = FramePace::FrameMs * 1'000'000;
    // A 66 ms gap between picture frames with the last frame recent gives due = now + 66 ms. A gap
    // below the frame minimum is raised to it, and one above LongestWaitNs is capped.
    if (frameGapNs > 0 && lastFrameNs && now - *lastFrameNs < LongestWaitNs)
        dueNs = now + std::clamp(frameGapNs, minGap, LongestWaitNs);
    else
        dueNs = now + int64_t(FramePace::WaitMs(lastShowEnd, lastShowCost, now)) * 1'000'000;
    arm(now);
}

void TTavixFrame::PictureFrame()
{
    const int64_t now = Clock();
    frameGapNs = lastFrameNs ? now - *lastFrameNs : 0;
    lastFrameNs = now;
    show();
}

void TTavixFrame::arm(int64_t Now)
{
    // The wait is rounded up to whole milliseconds: 1.2 ms arms a 2 ms timer, so the timer never
    // fires before dueNs on that account.
    const int64_t wait = std::max<int64_t>(0, dueNs - Now);
    // Precise: a coarse timer may come a little early, and then again for the rest.
    timer = startTimer(int((wait + 999'999) / 1'000'000), Qt::PreciseTimer);
}

void TTavixFrame::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != timer) {
        QObject::timerEvent(Event);
        return;
    }
    killTimer(timer);
    timer = 0;
    // Fired early: wait again for the rest instead of showing ahead of time.
    if (const int64_t now = Clock(); now < dueNs) {
        arm(now);
        return;
    }
    show();
}

void TTavixFrame::show()
{
    // PictureFrame can show while a timer still waits; killing it here stops a second, empty show.
    if (timer != 0) {
        killTimer(timer);
        timer = 0;
    }
    if (!owed)
        return;
    owed = false;
    const int64_t start = Clock();
    if (showFn)
        showFn();
    lastShowEnd = Clock();
    lastShowCost = lastShowEnd - start;
}
