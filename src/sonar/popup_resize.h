#pragma once

// TfrmPopupResize: a popup the user may size. Its owner keeps one rectangle for it, left, top,
// width and height, which the popup keeps up to date as it moves and is sized.

#include "shell/popup.h"

#include <QPointer>
#include <QRect>

class TfrmPopupResize : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupResize(QWidget* Owner, QObject* Data);

    QRect* RectRef = nullptr;

    // Made in Owner for Data at the rectangle, linked to it and to Form, and shown.
    template <class T>
    static T* OpenResizePopup(QWidget* Owner, QObject* Data, QRect* Rect, QPointer<T>& Form)
    {
        T* f = new T(Owner, Data);
        Form = f;
        f->Loaded();
        if (Rect)
            f->setGeometry(*Rect);
        f->RectRef = Rect;
        f->show();
        return f;
    }

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
