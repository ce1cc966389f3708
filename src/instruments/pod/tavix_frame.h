#pragma once

// TTavixFrame: when the pod readings reach the screen. A pod reports ten times a second and the
// sonar picture draws fifteen frames: each on its own would repaint the window for both. So
// readings wait for the picture's next frame and go to the screen with it, waiting at most one of
// the picture's frame periods (the gap between its last two frames, 16 to 200 ms). While the
// picture draws no frames (no sonar, or it stopped), readings keep the frame pace of their own:
// shown at the next frame time, at most one every 16 ms, further apart when showing takes long.
// A timer runs only while readings wait. Without an event loop they show at once.

#include "core/frame_pace.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QTimerEvent;

class TTavixFrame : public QObject
{
public:
    // Picture frames further apart than this (or none yet): the picture draws no frames.
    static constexpr int64_t LongestWaitNs = 200'000'000;

    explicit TTavixFrame(std::function<void()> Show, QObject* Parent = nullptr);

    void Owe();            // readings wait to be shown
    void PictureFrame();   // the picture drew a frame: what waits is shown with it
    bool Owed() const { return owed; }
    bool Waiting() const { return timer != 0; }   // the timer runs
    // Nanoseconds of the monotonic clock; a test drives one of its own.
    std::function<int64_t()> Clock = FramePace::NowNs;

protected:
    void timerEvent(QTimerEvent* Event) override;

private:
    void arm(int64_t Now);
    void show();

    std::function<void()> showFn;
    bool owed = false;
    int timer = 0;
    int64_t dueNs = 0;
    std::optional<int64_t> lastFrameNs;   // the picture's last frame
    int64_t frameGapNs = 0;               // between its last two; 0: one frame seen
    int64_t lastShowEnd = 0, lastShowCost = 0;
};
