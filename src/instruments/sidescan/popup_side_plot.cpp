/*
 * Constructs the waterfall popup base by passing the owner and plot data to TfrmPopupOver.
 */
#include "instruments/sidescan/popup_side_plot.h"

TfrmPopupSidePlot::TfrmPopupSidePlot(QWidget* Owner, QObject* Data) : TfrmPopupOver(Owner, Data)
{
}
