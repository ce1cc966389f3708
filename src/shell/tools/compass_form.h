#pragma once

// TfrmCompass: the ship compass as the global values hold it: heading, pitch and roll as texts,
// on a half compass card and an attitude picture. The LED lights, lime, on a line that brought
// something and goes out on the next tick; a value not refreshed for three ticks greys. The
// check box is the globals' switch that makes this compass's pitch and roll the attitude.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class TALed;
class TAttitudeDisplay;
class TCompassDisplay;
class TConGlobals;
class TSensorValuePanel;
class TTimerClient;
struct TConsoleParts;

class TfrmCompass : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmCompass(QWidget* Owner, const TConsoleParts& Parts);
    ~TfrmCompass() override;

    void ShipCompassChanged();
    void Tick();

    TSensorValuePanel* panHeading;
    TSensorValuePanel* panPitch;
    TSensorValuePanel* panRoll;
    TALed* rxLED;
    TAttitudeDisplay* Attitude;
    TCompassDisplay* Compass;
    QCheckBox* chkIsGlobalAttitude;

private:
    QPointer<TConGlobals> globals;
    TTimerClient* timer;
};
