#pragma once

// The Position popup: the display's centre and radius in percent, or set with the mouse while
// one of its two buttons is down. While open it hears the display's rebuilds (and passes them
// on to whoever heard them before); it gives the handler and the mouse cursor back when it
// goes, however it goes.

#include "sonar/popup_sonar_plot.h"

class QSpinBox;
class QToolButton;

class TfrmPopupSonarPosition : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    enum : uint8_t { mmNone, mmCentre, mmRadius };

    TfrmPopupSonarPosition(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);
    ~TfrmPopupSonarPosition() override;

    void FillControls();
    void PlotRebuilt(QObject* Sender);
    void SetMouseMode(uint8_t Mode);
    void CursorMoved(int X, int Y);

    uint8_t MouseMode = mmNone;
    TNotifyEvent SavedOnRebuild;

    QToolButton* sbCentre;
    QToolButton* sbRadius;
    QSpinBox* seCentreX;
    QSpinBox* seCentreY;
    QSpinBox* seRadius;

private:
    QPointer<QWidget> cursorHost;   // the window showing the display
};
