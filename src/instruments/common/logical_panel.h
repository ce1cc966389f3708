#pragma once

// TLogicalPanel: a widget that shows a TLogicalCanvas at its own size (the window follows every
// resize) and reports the mouse in logical units.

#include "instruments/common/logical_canvas.h"

#include <QWidget>

#include <functional>

class TLogicalPanel : public QWidget
{
    Q_OBJECT
public:
    using TMouseUpDownEvent =
        std::function<void(TLogicalPanel* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, double X, double Y)>;
    using TMouseMoveEvent = std::function<void(TLogicalPanel* Sender, Qt::KeyboardModifiers Shift, double X, double Y)>;

    explicit TLogicalPanel(QWidget* Parent = nullptr);

    TLogicalCanvas& LogicalCanvas() { return canvas; }
    const TLogicalCanvas& LogicalCanvas() const { return canvas; }

    // The canvas's drawing calls, repainting the panel.
    void DrawPixel(const QColor& Colour, double X, double Y);
    void Scroll(int DX, int DY);
    void Fill();
    // The window, and the picture started afresh in the background colour.
    void SetWindow(double Left, double Right, double Top, double Bottom);

    TMouseUpDownEvent OnLogicalMouseDown;
    TMouseUpDownEvent OnLogicalMouseUp;
    TMouseMoveEvent OnLogicalMouseMove;
    // After each resize, once the canvas has the new size.
    std::function<void(TLogicalPanel* Sender)> OnResized;

    QSize sizeHint() const override { return QSize(200, 100); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    TLogicalCanvas canvas;
};
