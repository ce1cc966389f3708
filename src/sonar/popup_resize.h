#pragma once

// TfrmPopupResize: a popup the user may size. Its owner keeps one rectangle for it holding
// left, top, width and height in the x1, y1, x2 and y2 slots (as the settings store it), which
// the popup keeps up to date as it moves and is sized.

#include "shell/popup.h"

#include <QRect>

class TfrmPopupResize : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupResize(QWidget* Owner, QObject* Data);

    QRect* RectRef = nullptr;

    // The popup's geometry from such a rectangle.
    static QRect Geometry(const QRect& Rect) { return QRect(Rect.left(), Rect.top(), Rect.right(), Rect.bottom()); }

    // F, made in Owner, takes the rectangle's place and size, is linked to it and shown.
    static void OpenResizePopup(TfrmPopupResize* F, QRect* Rect);

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
