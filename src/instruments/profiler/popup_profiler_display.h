#pragma once

// The Display popup: grid, labels, interpolation and the sizes the profile picture draws with.
// The interpolation settings count from the next scan line: they redraw nothing.

#include "instruments/profiler/popup_profiler_plot.h"

class TfrmPopupProfilerDisplay : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerDisplay(QWidget* Owner, QObject* Data);

    QCheckBox* chkGridOn;
    QCheckBox* chkLabelsOn;
    QCheckBox* chkInterpolated;
    QSpinBox* seDotSize;
    QSpinBox* seTickSize;
    QSpinBox* seHeadSize;
    QSpinBox* seNGrid;
    QSpinBox* seInterpolateDelta;
};
