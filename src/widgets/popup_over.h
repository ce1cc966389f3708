#pragma once

// TfrmPopupOver<T, Base>: base of the popups that edit one object, the Data they were opened
// for (a T), built on Base (TfrmPopup or one of its kinds). Edits run only once the popup is
// filled (Ready) and while the object lives.

#include "widgets/popup.h"

#include <QObject>
#include <QPointer>

class QWidget;

template <class T, class Base = TfrmPopup>
class TfrmPopupOver : public Base
{
public:
    TfrmPopupOver(QWidget* Owner, QObject* Data) : Base(Owner, Data), Plot(qobject_cast<T*>(Data)) {}

    QPointer<T> Plot;

protected:
    template <class F>
    void edit(F Change)
    {
        if (this->Ready && Plot)
            Change(*Plot);
    }
    // Ready is False while Fill runs, so what it sets is not written back.
    template <class F>
    void fill(F Fill)
    {
        const bool was = this->Ready;
        this->Ready = false;
        if (Plot)
            Fill(*Plot);
        this->Ready = was;
    }
};
