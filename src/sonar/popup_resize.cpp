#include "sonar/popup_resize.h"

#include <QMoveEvent>
#include <QResizeEvent>

TfrmPopupResize::TfrmPopupResize(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data) {}

void TfrmPopupResize::moveEvent(QMoveEvent* e)
{
    TfrmPopup::moveEvent(e);
    if (RectRef)
        RectRef->moveTopLeft(pos());
}

void TfrmPopupResize::resizeEvent(QResizeEvent* e)
{
    TfrmPopup::resizeEvent(e);
    // A rolled-up popup keeps the size it will unroll to.
    if (RectRef && !RolledUp() && !Rolling())
        RectRef->setSize(size());
}
