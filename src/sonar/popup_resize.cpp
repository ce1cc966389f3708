#include "sonar/popup_resize.h"

#include <QMoveEvent>
#include <QResizeEvent>

TfrmPopupResize::TfrmPopupResize(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data) {}

void TfrmPopupResize::OpenResizePopup(TfrmPopupResize* F, QRect* Rect)
{
    F->Loaded();
    if (Rect)
        F->setGeometry(Geometry(*Rect));
    F->RectRef = Rect;
    F->show();
}

void TfrmPopupResize::moveEvent(QMoveEvent* e)
{
    TfrmPopup::moveEvent(e);
    if (RectRef) {
        RectRef->setLeft(x());
        RectRef->setTop(y());
    }
}

void TfrmPopupResize::resizeEvent(QResizeEvent* e)
{
    TfrmPopup::resizeEvent(e);
    // A rolled-up popup keeps the size it will unroll to.
    if (RectRef && !RolledUp() && !Rolling()) {
        RectRef->setRight(width());
        RectRef->setBottom(height());
    }
}
