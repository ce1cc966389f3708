#pragma once

// TServiceFrame: a head in an engineering mode answers each request at once, so its replies can
// come faster than a screen shows them. A form keeps the latest reply and draws it once a frame:
// at most every 16 ms, less often when drawing takes long (it takes a fifth of the time at most),
// so the chart costs the frame rate rather than the reply rate. Without an event loop (or with
// Settle) the owed drawing happens at once.

#include <QObject>

#include <cstdint>
#include <functional>

class QTimerEvent;

class TServiceFrame : public QObject
{
public:
    TServiceFrame(std::function<void()> Draw, QObject* Parent);

    void Owe();      // something new to draw, at the next frame
    void Settle();   // draws what is owed now (for a reader of the chart)
    bool Owed() const { return owed; }

protected:
    void timerEvent(QTimerEvent* Event) override;

private:
    void draw();

    std::function<void()> drawFn;
    bool owed = false;
    int timer = 0;
    int64_t lastEnd = 0, lastCost = 0;   // ns of the monotonic clock
};
