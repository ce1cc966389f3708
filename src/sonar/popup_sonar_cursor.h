#pragma once

// The Cursor popup: where the pointer is on the sonar display, as range and bearing or as X
// and Y, and its geographic position when the ping under it has one.

#include "sonar/popup_sonar_plot.h"

class QCheckBox;
class QLabel;

class TfrmPopupSonarCursor : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    static constexpr int ClientHeight = 45;

    TfrmPopupSonarCursor(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    void ShowCursor();
    void CursorMoved(int X, int Y);

    QCheckBox* chkPolar;
    QLabel* panRange;
    QLabel* panBearing;
    QLabel* panPosX;
    QLabel* panPosY;
};
