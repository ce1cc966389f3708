/*
 * Builds the Pipetracker popup: four read-outs and a receive LED fed by a TPipeReadout. Each
 * PipeTrackerNotify from the picture's globals records a new tracker value with the current pipe
 * offsets. Each tick of a timer on the globals' timer list ages the readout. Both paths end in
 * showValues, which copies text, greying and LED state out of the readout.
 */
#include "instruments/profiler/popup_profiler_pipetracker.h"

#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "widgets/aled.h"

#include <QGridLayout>
#include <QLabel>

TfrmPopupProfilerPipetracker::TfrmPopupProfilerPipetracker(QWidget* Owner, QObject* Data)
    : TfrmPopupProfilerPlot(Owner, Data)
{
    setWindowTitle(QStringLiteral("Pipetracker"));
    panLat = readout("Lateral Distance (m)");
    panVer = readout("Vertical Distance (m)");
    panAlt = readout("Altitude (m)");
    panBur = readout("Vertical Depth of Burial (m)");
    addRow("Lat", panLat);
    addRow("Vert", panVer);
    addRow("Alt", panAlt);
    addRow("Bur", panBur);
    rxLED = new TALed(this);
    grid->addWidget(rxLED, 0, 2);

    // The timer is always created, but it joins a timer list only when a picture exists.
    Timer = new TTimerClient(this, [this](QObject*) { Tick(); });
    if (Plot) {
        globals = &Plot->Globals();
        // The subscription is keyed by this, and the destructor removes it by that key.
        globals->PipeTrackerNotify.Add(this, [this](QObject*) { PipeTrackerChanged(); });
        Timer->SetTimerList(globals->TimerList);
    }
    Timer->SetEnabled(true);
}

TfrmPopupProfilerPipetracker::~TfrmPopupProfilerPipetracker()
{
    // The timer is stopped first, so no tick reaches a popup that is being torn down.
    Timer->SetEnabled(false);
    if (globals)
        globals->PipeTrackerNotify.Remove(this);
}

void TfrmPopupProfilerPipetracker::PipeTrackerChanged()
{
    if (!globals || !Plot)
        return;
    // The offsets are read at each record, so an offset change shows only when the next record
    // arrives.
    values.Record(globals->PipeTracker(), Plot->PipeXOffset(), Plot->PipeYOffset());
    showValues();
}

void TfrmPopupProfilerPipetracker::Tick()
{
    values.Tick();
    showValues();
}

void TfrmPopupProfilerPipetracker::showValues()
{
    using R = PrfPopupLogic::TPipeReadout;
    // The order of this array fixes which readout index each label shows.
    QLabel* const panels[R::PanelCount] = {panLat, panVer, panAlt, panBur};
    for (int i = 0; i < R::PanelCount; ++i) {
        panels[i]->setText(values.Text(i));
        // An empty style sheet restores the default text colour once a value is fresh again.
        panels[i]->setStyleSheet(values.Grey(i) ? QStringLiteral("color: grey") : QString());
    }
    rxLED->SetTrueColor(values.LedColour());
    rxLED->SetValue(values.LedOn());
}
