#pragma once

// The Ship and Ship Setup popups: the ship outline on the sonar display, its heading, and its
// centre offset and size in metres (the display keeps tenths).

#include "sonar/popup_sonar_plot.h"

class QCheckBox;
class QSpinBox;
class TFloatSpinEdit;

class TfrmPopupSonarShip : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    TfrmPopupSonarShip(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    QCheckBox* chkShipOn;
    QSpinBox* seShipHeading;
};

class TfrmPopupSonarShipSetup : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    TfrmPopupSonarShipSetup(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    TFloatSpinEdit* seCentreX;
    TFloatSpinEdit* seCentreY;
    TFloatSpinEdit* seLength;
    TFloatSpinEdit* seWidth;
    TFloatSpinEdit* seBow;
};
