#pragma once

// TfrmGPS: the GPS fix as the global values hold it: position (latitude and longitude, or grid
// easting, northing and zone), course and speed over ground and heading. The LED lights on each
// sentence, lime when it brought something, and goes out on the next tick; a value greys when
// the globals report its item stale.

#include "widgets/popup.h"

#include <QPointer>

class QPushButton;
class TALed;
class TConGlobals;
class TSensorValuePanel;
class TTimerClient;
struct TConsoleParts;

class TfrmGPS : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmGPS(QWidget* Owner, const TConsoleParts& Parts);
    ~TfrmGPS() override;

    void GPSFixChanged();
    void GPSFixStale();
    void Tick();

    QPushButton* btnSetup;
    TALed* rxLed;
    TSensorValuePanel* panLat;
    TSensorValuePanel* panLon;
    TSensorValuePanel* panZone;
    TSensorValuePanel* panCog;
    TSensorValuePanel* panSog;
    TSensorValuePanel* panHeading;

private:
    QPointer<TConGlobals> globals;
    TTimerClient* timer;
};
