#pragma once

// The PPI Display popup of a positioning pane's plan display: its range marks and the snail
// trails the pane draws from the display's settings.

#include "sonar/popup_sonar_plot.h"

class QCheckBox;
class QSpinBox;

class TfrmPopupPPIDisplay : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    TfrmPopupPPIDisplay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    void Refresh();

    QCheckBox* ckPPIShipSnail;
    QCheckBox* ckPPISubSnail;
    QSpinBox* seSnailPoints;
    QCheckBox* chkRingsOn;
    QSpinBox* seRings;
    QCheckBox* chkRangeCross;
    QCheckBox* chkRangeLabels;
    QCheckBox* chkGridOn;
};
