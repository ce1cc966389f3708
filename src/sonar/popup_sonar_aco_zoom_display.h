#pragma once

// The acoustic zoom's Display popup: the range marks of the zoom picture, either the main
// display's or its own with a ring interval in half metres. It is opened on the zoom picture's
// window, whose parent is the acoustic zoom popup.

#include "sonar/popup_sonar_plot.h"

class QCheckBox;
class QGroupBox;
class TFloatSpinEdit;
class TfrmPopupSonarAcoZoom;

class TfrmPopupSonarAcoZoomDisplay : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    TfrmPopupSonarAcoZoomDisplay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    void FillControls();
    void EnableControls();
    static double SnapInterval(double Metres);   // to the nearest half metre

    bool UseMainPlot = true;
    QPointer<TfrmPopupSonarAcoZoom> AcoZoom;
    QCheckBox* chkUseMainPlot;
    QGroupBox* grpAcoZoomDisplay;
    TFloatSpinEdit* seRings;
    QCheckBox* chkRangeLabels;
    QCheckBox* chkRangeCross;
    QCheckBox* chkRingsOn;
    QCheckBox* chkGridOn;

private:
    void storeRangeMarks();
};
