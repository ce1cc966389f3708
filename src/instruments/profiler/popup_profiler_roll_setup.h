#pragma once

// The Roll Setup popup: the roll centre of the profile picture (metres), its symbol, and the
// rotation offset, which is also the console's roll offset. It follows that offset while open.

#include "instruments/profiler/popup_profiler_plot.h"

class TfrmPopupProfilerRollSetup : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerRollSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupProfilerRollSetup() override;

    // The console's roll offset changed: the rotation box takes it unless it is being typed in.
    void RollOffsetChanged();

    TFloatSpinEdit* seHeadCentreX;
    TFloatSpinEdit* seHeadCentreY;
    QCheckBox* chkRollPosEnable;
    TFloatSpinEdit* seHeadRotation;

private:
    QPointer<TConGlobals> globals;   // whose roll offset list this popup is on
};
