/*
 * Builds a popup for the GPS fix held in the shared sensor globals and keeps it current through
 * two notification lists and a timer. GPSNotify refreshes the LED and texts, GPSStaleNotify greys
 * panels, and the timer only puts the LED out. The destructor removes the registrations made in
 * the constructor, but only while the globals still exist.
 */
#include "shell/tools/gps_form.h"

#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "shell/console_parts.h"
#include "shell/tools/sensor_windows.h"
#include "widgets/aled.h"

#include <QGridLayout>
#include <QPushButton>

TfrmGPS::TfrmGPS(QWidget* Owner, const TConsoleParts& Parts)
    : TfrmPopup(Owner, &SensorGlobalsOf(Parts)), globals(&SensorGlobalsOf(Parts))
{
    setWindowTitle(QStringLiteral("GPS"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    btnSetup = new QPushButton(QStringLiteral("GPS Setup"), this);
    btnSetup->setToolTip(QStringLiteral("Settings"));
    rxLed = new TALed(this);
    rxLed->setFixedSize(16, 16);
    // Makes a blank value panel; a null hint leaves the position panels without a tool tip.
    const auto panel = [this](const char* Hint) {
        auto* p = new TSensorValuePanel(QString(), this);
        if (Hint)
            p->setToolTip(QString::fromLatin1(Hint));
        return p;
    };
    panLat = panel(nullptr);
    panLon = panel(nullptr);
    panZone = panel(nullptr);
    panCog = panel("Course over ground");
    panSog = panel("Speed over ground");
    panHeading = panel("Heading");
    grid->addWidget(btnSetup, 0, 0);
    grid->addWidget(rxLed, 0, 2, Qt::AlignRight);
    grid->addWidget(panLat, 1, 0);
    grid->addWidget(panLon, 1, 1);
    grid->addWidget(panZone, 1, 2);
    grid->addWidget(panCog, 2, 0);
    grid->addWidget(panSog, 2, 1);
    grid->addWidget(panHeading, 2, 2);
    connect(btnSetup, &QPushButton::clicked, this, [this] {
        // Setup is handed to the globals; the form holds no GPS settings of its own.
        if (globals)
            globals->GPSSetup();
    });

    globals->GPSNotify.Add(this, [this](QObject*) { GPSFixChanged(); });
    globals->GPSStaleNotify.Add(this, [this](QObject*) { GPSFixStale(); });
    timer = new TTimerClient(this, [this](QObject*) { Tick(); });
    timer->SetTimerList(Parts.Timers);
    timer->SetEnabled(true);
}

TfrmGPS::~TfrmGPS()
{
    timer->SetEnabled(false);
    if (globals) {
        globals->GPSNotify.Remove(this);
        globals->GPSStaleNotify.Remove(this);
    }
}

void TfrmGPS::GPSFixChanged()
{
    if (!globals)
        return;
    const SensorTexts::TLedState led = SensorTexts::GPSLed(*globals);
    rxLed->SetTrueColor(led.Colour);
    rxLed->SetValue(led.Lit);
    const SensorTexts::TGPSTexts t = SensorTexts::GPSFixTexts(*globals);
    // Each pair links an optional text to its panel; a panel whose text is empty keeps its
    // previous value.
    for (auto [text, pan] : {std::pair{&t.Lat, panLat}, {&t.Lon, panLon}, {&t.Zone, panZone}, {&t.Cog, panCog},
                             {&t.Sog, panSog}, {&t.Heading, panHeading}})
        if (*text)
            pan->ShowValue(**text);
}

void TfrmGPS::GPSFixStale()
{
    if (!globals)
        return;
    const SensorTexts::TGPSStale s = SensorTexts::GPSStale(*globals);
    // Latitude, longitude and zone grey together as one position item; the other three grey one by
    // one.
    if (s.Position)
        for (TSensorValuePanel* p : {panLat, panLon, panZone})
            p->SetGrey(true);
    if (s.Cog)
        panCog->SetGrey(true);
    if (s.Sog)
        panSog->SetGrey(true);
    if (s.Heading)
        panHeading->SetGrey(true);
}

void TfrmGPS::Tick()
{
    // Unlike the compass form, no panels are ticked here: greying comes only from the stale
    // notification.
    rxLed->SetValue(false);
}
