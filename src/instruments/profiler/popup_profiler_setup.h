#pragma once

// The Setup popup of a profiler pair: sync, scan and detect modes, units, lockout, threshold,
// the two enables, inversion and mirroring. Only the master of the heads edits the modes,
// units, lockout, inversion and mirror; the balance is shown, never moved.

#include "sonar/popup_head.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class TConProfiler;
class TFloatSpinEdit;
class THeadBitCheckbox;
class THeadBooCheckbox;

class TfrmPopupProfilerSetup : public TfrmPopupHead
{
    Q_OBJECT
public:
    TfrmPopupProfilerSetup(QWidget* Owner, QObject* Data);

    void Loaded() override;
    void Refresh();       // lockout, units and what may be edited
    void RefreshModes();  // the three mode lists from the control words

    QPointer<TConProfiler> Profiler;
    THeadBitCheckbox* chkInvert;
    THeadBitCheckbox* chkMirror;
    THeadBooCheckbox* chkMasterEn;
    THeadBooCheckbox* chkSlaveEn;
    THeadBitCheckbox* chkIgnoreSensor;
    THeadBooCheckbox* chkFrequency;
    TFloatSpinEdit* seLockout;
    QComboBox* cbSyncMode;
    QComboBox* cbScanMode;
    QComboBox* cbDetectMode;
    QComboBox* cbUnits;
    QSpinBox* seThreshold;
    QSlider* scrlBalance;
    QLabel* panBalance;
};
