#pragma once

// The Display popup: range marks, sector, rotation and maximised display of a sonar display,
// and its turn count. Sector limits are shown in whole degrees and kept in steps.

#include "sonar/popup_sonar_plot.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TFloatSpinEdit;

class TfrmPopupSonarDisplay : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    TfrmPopupSonarDisplay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    void FillControls();
    void ShowTurnCount(int Count);

    static int StepsToSectorDeg(int Steps);   // Round(steps * 0.9 / 16)
    static int SectorDegToSteps(int Deg);     // Round(deg * 16 / 0.9)

    QSpinBox* seRings;
    QCheckBox* chkDispMax;
    QCheckBox* chkRangeLabels;
    QCheckBox* chkRangeCross;
    QCheckBox* chkSectorOn;
    QCheckBox* chkRingsOn;
    QCheckBox* chkGridOn;
    QSpinBox* seSectorLL;
    QSpinBox* seSectorRL;
    TFloatSpinEdit* seRotation;
    QLineEdit* cxtTurnCount;
};
