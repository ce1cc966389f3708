#pragma once

// The Roll Correction popup of a profiler pair: the roll correction switch and a live read-out
// of the global pitch and roll, greyed when no fresh attitude has come for three ticks.

#include "instruments/profiler/profiler_head_popup_logic.h"
#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TALed;
class TAttitudeDisplay;
class TConGlobals;
class TConProfiler;
class TTimerClient;

class TfrmPopupProfilerRollCorrect : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupProfilerRollCorrect(QWidget* Owner, QObject* Data);
    ~TfrmPopupProfilerRollCorrect() override;

    void AttitudeChanged();   // from the global values node
    void Tick();              // once a second, from the controller's timer list

    QPointer<TConProfiler> Profiler;
    QCheckBox* chkRollCorrect;
    TAttitudeDisplay* AttitudeDisplay1;
    TALed* ledAttitudeStatus;
    QLabel* panPitch;
    QLabel* panRoll;
    const ProfilerPopups::TRollReadout& Readout() const { return readout; }

private:
    void show_();

    ProfilerPopups::TRollReadout readout;
    TTimerClient* timer = nullptr;
    QPointer<TConGlobals> globals;   // whose attitude list we are on
};
