#pragma once

// The Markers popup: drops or clears markers A and B of the profile picture and reads out their
// positions and the step from A to B; the line A-B shows while both do. It follows the cursor,
// since markers are dragged with it.

#include "instruments/profiler/popup_profiler_plot.h"

class QToolButton;

class TfrmPopupProfilerMarkers : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerMarkers(QWidget* Owner, QObject* Data);

    void UpdateReadouts();

    QToolButton* sbMarker1;
    QToolButton* sbMarker2;
    QLabel* panMarker1Range;
    QLabel* panMarker1Bearing;
    QLabel* panMarker2Range;
    QLabel* panMarker2Bearing;
    QLabel* panDeltaRange;
    QLabel* panDeltaBearing;

private:
    void drawGlyphs();
};
