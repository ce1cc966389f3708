#pragma once

// A narrow vertical bar in a picture's own palette: which part of the echo range (base and
// span, each 0..255, their sum at most 255) is mapped onto the colour scale, with a level meter
// and a falling peak-hold mark. Dragging moves the base (left button) or the span (others);
// the bar reports the drag through Scroll and changes only when its owner sets it.

#include "core/timer_list.h"
#include "widgets/col_bar_picture.h"
#include "widgets/v4_bitmap_control.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class TColBar;
using TDynEvent = std::function<void(TColBar* Sender, int Value)>;
using TScrollEvent = std::function<void(TColBar* Sender, int Base, int Span)>;

class TColBar : public TV4BitmapControl
{
    Q_OBJECT

public:
    explicit TColBar(QWidget* parent = nullptr);

    void Loaded() override;   // also puts the peak-hold tick on TimerList

    int Base() const { return levels.Base; }
    int Span() const { return levels.Span; }
    int Peak() const { return levels.Peak; }
    int Average() const { return levels.Average; }
    int Hold() const { return levels.Hold; }

    // Clamped to 0..255; an overflowing sum moves the base (AutoBase) or else the span. Only
    // the value asked for reports its change, and only when the request differed.
    void SetBase(int Value);
    void SetSpan(int Value);
    void SetBaseSpan(int Base, int Span);   // nothing when both are unchanged; redraws
    void SetPeak(int Peak, int Average);    // nothing when both are unchanged; redraws the meter
    virtual void Scroll(int NewBase, int NewSpan);   // OnScroll
    void Tick();   // the peak-hold mark halves its distance to the peak level

    bool AutoBase = false;
    bool MeterOnLeft() const { return levels.MeterOnLeft; }
    void SetMeterOnLeft(bool On);
    QPointer<TTimerList> TimerList;   // taken at Loaded
    TDynEvent OnBaseChange;
    TDynEvent OnSpanChange;
    TScrollEvent OnScroll;

protected:
    void Resize() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setLevel(int& Field, int Value, const TDynEvent& Event);
    void drawScale();
    void drawMeter();

    TColBarLevels levels;
    std::vector<uint8_t> meterShown;   // the meter's columns before a redraw, row by row
    TTimerClient* tickClient;
    bool dragging = false;
    Qt::MouseButton dragButton = Qt::NoButton;
    int startY = 0, startBase = 0, startSpan = 0;
};
