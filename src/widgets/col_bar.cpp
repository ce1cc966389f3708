/*
 * Holds the bar's levels and draws them into its palette bitmap through the col_bar_picture
 * functions. The scale is redrawn in full, while the meter is redrawn by comparing rows so that
 * only changed pixels are repainted. A timer client, which runs only after Loaded hands it
 * TimerList, calls Tick to let the peak-hold mark fall. Drags turn vertical mouse motion into a
 * proposed base or span and pass it to Scroll; the levels change only through the setters.
 */
#include "widgets/col_bar.h"

#include "core/sys_utils.h"
#include "widgets/index_raster.h"

#include <QMouseEvent>

#include <algorithm>

TColBar::TColBar(QWidget* parent)
    : TV4BitmapControl(parent), tickClient(new TTimerClient(this, [this](QObject*) { Tick(); }))
{
    setMinimumWidth(4);
}

void TColBar::Loaded()
{
    tickClient->SetTimerList(TimerList.data());
    tickClient->SetEnabled(true);
    TV4BitmapControl::Loaded();
}

void TColBar::setLevel(int& Field, int Value, const TDynEvent& Event)
{
    // Compared before clamping, so asking for 300 when the field is already 255 still reports a
    // change.
    const bool differed = Value != Field;
    Field = LimitInt(0, 255, Value);
    // Base 200 with span 100 exceeds 255 by 45: AutoBase lowers the base to 155, otherwise the
    // span drops to 55.
    if (const int excess = levels.Base + levels.Span - 255; excess > 0)
        (AutoBase ? levels.Base : levels.Span) -= excess;
    if (differed && Event)
        Event(this, Field);
}

void TColBar::SetBase(int Value)
{
    setLevel(levels.Base, Value, OnBaseChange);
}

void TColBar::SetSpan(int Value)
{
    setLevel(levels.Span, Value, OnSpanChange);
}

void TColBar::SetBaseSpan(int Base, int Span)
{
    if (Base == levels.Base && Span == levels.Span)
        return;
    // The base goes first, so the sum correction made in SetSpan can move the base that was just
    // set.
    SetBase(Base);
    SetSpan(Span);
    // SetBase and SetSpan on their own leave the picture as it is; only this call redraws the
    // scale.
    drawScale();
}

void TColBar::SetPeak(int Peak, int Average)
{
    if (Peak == levels.Peak && Average == levels.Average)
        return;
    levels.Peak = LimitInt(0, 255, Peak);
    // The hold mark only rises here; Tick is what lowers it.
    levels.Hold = std::max(levels.Hold, levels.Peak);
    levels.Average = LimitInt(0, 255, Average);
    drawMeter();
}

void TColBar::Scroll(int NewBase, int NewSpan)
{
    if (OnScroll)
        OnScroll(this, NewBase, NewSpan);
}

void TColBar::Tick()
{
    if (levels.Hold <= levels.Peak)
        return;
    // Hold 100 over a peak of 20 falls to 60, then 40, 30, 25 and so on; the step of at least 1
    // lets it reach the peak.
    const int gap = std::max((levels.Hold - levels.Peak) / 2, 1);
    levels.Hold = std::max(levels.Hold - gap, levels.Peak);
    drawMeter();
}

void TColBar::SetMeterOnLeft(bool On)
{
    levels.MeterOnLeft = On;
    drawScale();
}

void TColBar::Resize()
{
    drawScale();
}

void TColBar::drawScale()
{
    DrawColBarScale(Bitmap().Raster(), levels);
    Invalidate();
}

// The meter is two columns at one side, and a new level moves only a few of their rows: the
// rows that changed are shown again, none when the level stayed within its row.
void TColBar::drawMeter()
{
    TIndexRaster& r = Bitmap().Raster();
    const int x = levels.MeterOnLeft ? 1 : r.Width() - 1;
    const int h = r.Height();
    if (r.Width() < 2) {
        DrawColBarMeter(r, levels);
        // A bar narrower than two columns has no full meter to compare, so it is drawn and
        // repainted whole.
        update(QRect(x - 1, 0, 2, h));
        return;
    }
    meterShown.resize(size_t(2 * h));
    for (int y = 0; y < h; ++y)
        std::copy_n(r.Row(y) + x - 1, 2, meterShown.begin() + 2 * y);
    DrawColBarMeter(r, levels);
    int first = h, last = -1;
    for (int y = 0; y < h; ++y)
        if (!std::equal(meterShown.begin() + 2 * y, meterShown.begin() + 2 * y + 2, r.Row(y) + x - 1)) {
            first = std::min(first, y);
            last = y;
        }
    if (last >= first)
        update(QRect(x - 1, first, 2, last - first + 1));
}

void TColBar::mousePressEvent(QMouseEvent* e)
{
    dragging = true;
    dragButton = e->button();
    startY = e->position().toPoint().y();
    startBase = levels.Base;
    startSpan = levels.Span;
}

void TColBar::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging || height() <= 0)
        return;
    // From the start of the drag, upwards positive.
    const int delta = int(int64_t(startY - e->position().toPoint().y()) * 255 / height());
    if (delta == 0)
        return;
    // The left button moves the base; any other button moves the span.
    const int newBase = dragButton == Qt::LeftButton ? startBase + delta : startBase;
    const int newSpan = dragButton == Qt::LeftButton ? startSpan : startSpan + delta;
    // Negative proposals are dropped; an overflowing sum is left to the setters when the owner
    // applies it.
    if (newBase >= 0 && newSpan >= 0)
        Scroll(newBase, newSpan);
}

void TColBar::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
}
