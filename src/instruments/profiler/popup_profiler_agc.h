#pragma once

// The Agc popup of a profiler pair: automatic gain on or off, and the active channel's AGC
// set-point (percent) and filter gain.

#include "sonar/popup_head.h"

#include <QPointer>

class QSpinBox;
class TConProfiler;
class THeadBitCheckbox;
class THeadBooCheckbox;

class TfrmPopupProfilerAgc : public TfrmPopupHead
{
    Q_OBJECT
public:
    TfrmPopupProfilerAgc(QWidget* Owner, QObject* Data);

    void Loaded() override;
    void Refresh();   // the active channel's values; what may be edited

    QPointer<TConProfiler> Profiler;
    THeadBitCheckbox* chkAGC;
    THeadBooCheckbox* chkFrequency;
    QSpinBox* seSetpoint;
    QSpinBox* seFilterGain;
};
