#include "instruments/sidescan/popup_side_plot.h"

TfrmPopupSidePlot::TfrmPopupSidePlot(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Plot(qobject_cast<TSidePlot*>(Data))
{
}
