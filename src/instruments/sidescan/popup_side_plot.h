#pragma once

// Base of the waterfall's popups: the plot they were opened for (Data, a TSidePlot). Edits run
// only once the popup is filled (Ready) and while the plot lives.

#include "instruments/sidescan/side_plot.h"
#include "widgets/popup.h"

#include <QPointer>

class TfrmPopupSidePlot : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSidePlot(QWidget* Owner, QObject* Data);

    QPointer<TSidePlot> Plot;

protected:
    template <class F>
    void edit(F Change)
    {
        if (Ready && Plot)
            Change(*Plot);
    }
    // Ready is False while Fill runs, so what it sets is not written back.
    template <class F>
    void fill(F Fill)
    {
        const bool was = Ready;
        Ready = false;
        if (Plot)
            Fill(*Plot);
        Ready = was;
    }
};
