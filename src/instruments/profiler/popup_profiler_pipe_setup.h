#pragma once

// The Pipe Setup popup: where the pipe tracker's datum sits, the pipe's diameter (metres), the
// pen of its circle and whether the picture draws it.

#include "instruments/profiler/popup_profiler_plot.h"

class TfrmPopupProfilerPipetrackerSetup : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerPipetrackerSetup(QWidget* Owner, QObject* Data);

    TFloatSpinEdit* seXOffset;
    TFloatSpinEdit* seYOffset;
    TFloatSpinEdit* seDiameter;
    QSpinBox* seThickness;
    QCheckBox* chkEnabled;
};
