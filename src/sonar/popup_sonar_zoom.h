#pragma once

// The Zoom Setup popup: the magnifier's size in percent of the display and its magnification.

#include "sonar/popup_sonar_plot.h"

class QSpinBox;

class TfrmPopupSonarZoom : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    TfrmPopupSonarZoom(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    QSpinBox* seZoomSize;
    QSpinBox* seZoomFactor;
};
