/*
 * Builds a popup that shows the ship compass from the shared sensor globals and keeps it current
 * by two paths. The globals' ShipCompassNotify list calls ShipCompassChanged when a record
 * arrives, and a console timer client calls Tick to put the LED out and tick the value panels. The
 * constructor registers both, and the destructor disables the timer and unregisters from the
 * globals if they still exist. The check box writes straight into the globals, not into this form.
 */
#include "shell/tools/compass_form.h"

#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "shell/console_parts.h"
#include "shell/tools/sensor_windows.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

TfrmCompass::TfrmCompass(QWidget* Owner, const TConsoleParts& Parts)
    : TfrmPopup(Owner, &SensorGlobalsOf(Parts)), globals(&SensorGlobalsOf(Parts))
{
    setWindowTitle(QStringLiteral("Compass"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    const char* names[] = {"Heading", "Pitch", "Roll"};
    TSensorValuePanel* panels[3];
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(names[i]), this), i, 0);
        panels[i] = new TSensorValuePanel(QStringLiteral("N/A"), this);
        grid->addWidget(panels[i], i, 1);
    }
    panHeading = panels[0];
    panPitch = panels[1];
    panRoll = panels[2];
    rxLED = new TALed(this);
    rxLED->setFixedSize(16, 16);
    grid->addWidget(rxLED, 0, 2, Qt::AlignRight);

    Attitude = new TAttitudeDisplay(this);
    TAttitudeLook att = Attitude->Look();
    // The attitude picture is set to draw pitch and roll with its own compass off, leaving the
    // heading card to the display below.
    att.PitchRollOn = true;
    att.CompassOn = false;
    Attitude->SetLook(att);
    Attitude->setMinimumSize(120, 120);
    grid->addWidget(Attitude, 3, 0, 1, 3);
    Compass = new TCompassDisplay(this);
    TCompassLook look = Compass->Look();
    look.View = cvHalf;
    Compass->SetLook(look);
    Compass->setMinimumSize(160, 90);
    grid->addWidget(Compass, 4, 0, 1, 3);

    chkIsGlobalAttitude = new QCheckBox(QStringLiteral("Compass is Global Attitude"), this);
    chkIsGlobalAttitude->setChecked(globals->ShipCompassAttitudeIsGlobal);
    grid->addWidget(chkIsGlobalAttitude, 5, 0, 1, 3);
    connect(chkIsGlobalAttitude, &QCheckBox::clicked, this, [this](bool On) {
        if (globals)
            globals->ShipCompassAttitudeIsGlobal = On;
    });

    globals->ShipCompassNotify.Add(this, [this](QObject*) { ShipCompassChanged(); });
    timer = new TTimerClient(this, [this](QObject*) { Tick(); });
    timer->SetTimerList(Parts.Timers);
    timer->SetEnabled(true);
}

TfrmCompass::~TfrmCompass()
{
    timer->SetEnabled(false);
    if (globals)
        globals->ShipCompassNotify.Remove(this);
}

void TfrmCompass::ShipCompassChanged()
{
    if (!globals)
        return;
    const TCompassRec& r = globals->ShipCompass();
    const SensorTexts::TCompassTexts t = SensorTexts::CompassTexts(r);
    // Each item updates only when the record brought text for it, so a missing item keeps its last
    // shown value and drawn position.
    if (t.Heading) {
        panHeading->ShowValue(*t.Heading);
        Compass->SetCompass(r.Heading);
        Attitude->SetCompass(r.Heading);
    }
    if (t.Pitch) {
        panPitch->ShowValue(*t.Pitch);
        Attitude->SetPitch(r.Pitch);
    }
    if (t.Roll) {
        panRoll->ShowValue(*t.Roll);
        Attitude->SetRoll(r.Roll);
    }
    // Both the LED colour and whether it lights come from the record, not from this form.
    const SensorTexts::TLedState led = SensorTexts::CompassLed(r);
    rxLED->SetTrueColor(led.Colour);
    rxLED->SetValue(led.Lit);
}

void TfrmCompass::Tick()
{
    rxLED->SetValue(false);
    for (TSensorValuePanel* p : {panHeading, panPitch, panRoll})
        p->Tick();
}
