#pragma once

// The Pipetracker popup: the console's pipe tracker record as the picture places it (lateral,
// vertical and altitude moved by the pipe offsets; burial as it comes), a receive LED, and each
// value greyed once it has gone 3 seconds without a record.

#include "instruments/profiler/popup_profiler_plot.h"
#include "instruments/profiler/profiler_picture_popup_logic.h"

class TALed;
class TTimerClient;

class TfrmPopupProfilerPipetracker : public TfrmPopupProfilerPlot
{
    Q_OBJECT
public:
    TfrmPopupProfilerPipetracker(QWidget* Owner, QObject* Data);
    ~TfrmPopupProfilerPipetracker() override;

    void PipeTrackerChanged();
    void Tick();

    QLabel* panLat;
    QLabel* panVer;
    QLabel* panAlt;
    QLabel* panBur;
    TALed* rxLED;
    TTimerClient* Timer;   // on the console's timer list

private:
    void showValues();

    PrfPopupLogic::TPipeReadout values;
    QPointer<TConGlobals> globals;
};
