#pragma once

// The Zoom Setup popup: the magnifier's size in percent of the picture and its factor.

#include "instruments/profiler/popup_profiler_plot.h"

class TfrmPopupProfilerZoom : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerZoom(QWidget* Owner, QObject* Data);

    QSpinBox* seZoomSize;
    QSpinBox* seZoomFactor;
};
