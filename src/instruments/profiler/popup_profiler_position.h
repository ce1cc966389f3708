#pragma once

// The Position popup: the picture's centre in percent and, for the chosen head, its position
// (metres), rotation and visibility. While "Dc" or "Hc" is down a left drag over the picture
// moves the centre or that head (the picture does the moving and shows the move cursor); the
// popup shows the result at every redraw and hands the mouse back when it goes.

#include "instruments/profiler/popup_profiler_plot.h"

#include <functional>

class QComboBox;
class QToolButton;

class TfrmPopupProfilerPosition : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    enum : int { mmNone, mmDispCentre, mmHeadCentre };

    TfrmPopupProfilerPosition(QWidget* Owner, QObject* Data);
    ~TfrmPopupProfilerPosition() override;

    void Refresh();
    void SetMouseMode(int Mode);
    int MouseMode() const { return mouseMode; }
    int Head() const;   // the chosen head, 0..3

    QComboBox* lbHead;
    QCheckBox* chkHeadVisible;
    QToolButton* sbDispCentre;
    QSpinBox* seDispCentreX;
    QSpinBox* seDispCentreY;
    QToolButton* sbHeadCentre;
    TFloatSpinEdit* seHeadCentreX;
    TFloatSpinEdit* seHeadCentreY;
    TFloatSpinEdit* seHeadRotation;

private:
    void headEdited(const std::function<void(TPrfHeadPos&)>& Change);

    int mouseMode = mmNone;
};
