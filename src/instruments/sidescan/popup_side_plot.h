#pragma once

// Base of the waterfall's popups: the plot they were opened for (Data, a TSidePlot). Edits run
// only once the popup is filled (Ready) and while the plot lives.

#include "instruments/sidescan/side_plot.h"
#include "widgets/popup_over.h"

class TfrmPopupSidePlot : public TfrmPopupOver<TSidePlot>
{
    Q_OBJECT
public:
    TfrmPopupSidePlot(QWidget* Owner, QObject* Data);
};
