#pragma once

// The Cursor popup: where the pointer is on the profile picture, X and Y in display units.

#include "instruments/profiler/popup_profiler_plot.h"

class TfrmPopupProfilerCursor : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerCursor(QWidget* Owner, QObject* Data);

    void CursorMoved();

    QLabel* panX;
    QLabel* panY;
};
