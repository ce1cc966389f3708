#pragma once

// The Interpolate popup: interpolation on and off. A head without step sizes has no gaps to
// fill; the popup says so.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TSonarInterpolator;

class TfrmPopupSonarInterpolate : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSonarInterpolate(QWidget* Owner, QObject* Data);

    void FillControls();

    QPointer<TSonarInterpolator> Interpolator;
    QCheckBox* chkInterploateOn;
    QLabel* lblNoSteps;
};
