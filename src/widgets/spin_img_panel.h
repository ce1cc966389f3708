#pragma once

// TSpinImgPanel: an image panel with a decrease button on its left and an increase button on its
// right (the parts left and right of the text area) that repeat and accelerate while held.

#include "widgets/img_panel.h"
#include "widgets/spin_state.h"

#include <QTimer>

#include <functional>

class TSpinImgPanel : public TImgPanel
{
    Q_OBJECT
public:
    explicit TSpinImgPanel(QWidget* parent = nullptr);

    int Speed() const { return state.Speed; }
    void SetSpeed(int Value) { state.Speed = Value; }
    int Delay() const { return state.Delay; }
    void SetDelay(int Value) { state.Delay = Value; }
    int Increment() const { return state.Increment; }
    void SetIncrement(int Value) { state.Increment = Value; }
    int AccelDelay() const { return state.AccelDelay; }
    void SetAccelDelay(int Value) { state.AccelDelay = Value; }
    int AccelIncrement() const { return state.AccelIncrement; }
    void SetAccelIncrement(int Value) { state.AccelIncrement = Value; }
    QColor ButColor() const { return butColor; }
    void SetButColor(const QColor& Value) { butColor = Value; }

    std::function<void(QObject* Sender, int Button)> OnSpin;   // 0 left, 1 right

    QRect LeftButton() const { return leftButton; }
    QRect RightButton() const { return rightButton; }
    bool Pressed() const { return state.Pressed(); }

    virtual void Spin(int Button);

    void DrawImage(QImage& Image) override;
    void UpdateLayout() override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int buttonAt(const QPoint& p) const;   // -1 outside both
    void apply(const TSpinAction& a);

    TSpinState state;
    QTimer timer;
    QColor butColor = QColor(128, 128, 128);
    QRect leftButton;
    QRect rightButton;
};
