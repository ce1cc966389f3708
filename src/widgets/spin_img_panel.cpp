/*
 * Connects a TSpinState to mouse input, a timer and painting. Mouse events turn a position into
 * button 0 or 1 through the two rectangles set in UpdateLayout. The state answers each event and
 * each timeout with an action, and apply carries it out on the timer, the picture and OnSpin in a
 * fixed order. While a button is held, DrawImage tints the matching pressed image over the normal
 * picture.
 */
#include "widgets/spin_img_panel.h"

#include <QMouseEvent>
#include <QPainter>

TSpinImgPanel::TSpinImgPanel(QWidget* parent) : TImgPanel(parent)
{
    // Every timeout goes through the state, which chooses between switching to the repeat interval
    // and spinning.
    connect(&timer, &QTimer::timeout, this, [this] { apply(state.TimerFired()); });
}

void TSpinImgPanel::Spin(int Button)
{
    if (OnSpin)
        OnSpin(this, Button);
}

void TSpinImgPanel::UpdateLayout()
{
    TImgPanel::UpdateLayout();
    const QRect t = TextRect();
    // The buttons are the strips left and right of the text: width 100 with text at 20..79 gives a
    // left button 20 wide at x 0 and a right button 20 wide at x 80; a text rectangle running past
    // either side leaves that button 0 wide.
    leftButton = QRect(0, 0, std::max(t.left(), 0), height());
    rightButton = QRect(t.left() + t.width(), 0, std::max(width() - t.left() - t.width(), 0), height());
}

void TSpinImgPanel::DrawImage(QImage& Image)
{
    TImgPanel::DrawImage(Image);
    if (!state.Pressed())
        return;
    // Image 4 is the pressed right button and image 3 the pressed left one; a null image leaves
    // the normal picture as it is.
    const QImage pressed = FittedImage(state.Button() == 1 ? 4 : 3);
    if (!pressed.isNull())
        TintWhereBlack(Image, pressed, butColor);
}

int TSpinImgPanel::buttonAt(const QPoint& p) const
{
    if (leftButton.contains(p))
        return 0;
    if (rightButton.contains(p))
        return 1;
    return -1;
}

void TSpinImgPanel::apply(const TSpinAction& a)
{
    // Stop comes before start, so the end of the first delay, which asks for both, restarts the
    // timer on the repeat interval.
    if (a.StopTimer)
        timer.stop();
    if (a.StartTimer > 0)
        timer.start(a.StartTimer);
    if (a.Repaint)
        Redraw();
    if (a.Spin)
        Spin(a.Button);
}

void TSpinImgPanel::mousePressEvent(QMouseEvent* e)
{
    const int b = buttonAt(e->position().toPoint());
    // Only the left mouse button over a button starts a press; the base handler sees every press.
    if (e->button() == Qt::LeftButton && b >= 0)
        apply(state.Press(b));
    TImgPanel::mousePressEvent(e);
}

void TSpinImgPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton) {
        const int b = buttonAt(e->position().toPoint());
        // A press while already pressed only switches the button and asks for no repaint, so the
        // state before it is kept to redraw the pressed image when the drag moves to the other
        // button. Dragging off both buttons releases, and dragging back starts a fresh press with
        // the first delay.
        const bool was = state.Pressed();
        const int before = state.Button();
        if (b >= 0) {
            apply(state.Press(b));
            if (was && before != b)
                Redraw();
        } else if (was) {
            apply(state.Release());
        }
    }
    TImgPanel::mouseMoveEvent(e);
}

void TSpinImgPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // A release away from the buttons, after a drag already released, does nothing here.
    if (e->button() == Qt::LeftButton && state.Pressed())
        apply(state.Release());
    TImgPanel::mouseReleaseEvent(e);
}
