#pragma once

// The Aux Compass popup: heading, pitch and roll read from the head's aux texts by a compass
// reader of its own, on a compass card and an attitude picture. A value not heard for three
// ticks turns grey; the LED lights on every text, lime when something was read, red otherwise.

#include "core/con_msg.h"
#include "sensors/compass_processor.h"
#include "widgets/popup.h"

#include <QPointer>

#include <array>

class QLabel;
class TALed;
class TAttitudeDisplay;
class TCompassDisplay;
class TConSonar;
class TTimerClient;

class TfrmPopupSonarCompass : public TfrmPopup
{
    Q_OBJECT
public:
    static constexpr int Freshness = 3;   // ticks

    TfrmPopupSonarCompass(QWidget* Owner, QObject* Data);
    ~TfrmPopupSonarCompass() override;

    // An aux message of the head: its text (a u16 count and the characters) and time stamp.
    void UpdateAux(const TConMsgView& Msg);
    void Tick();
    void SetCalFile(const QString& FileName);

    QPointer<TConSonar> Sonar;
    QLabel* panHeading;
    QLabel* panPitch;
    QLabel* panRoll;
    TALed* Led;
    TCompassDisplay* CompassCard;
    TAttitudeDisplay* Attitude;
    TCompassProcessor Processor;

private:
    void showValue(int Which, double Value);
    std::array<QLabel*, 3> panels{};
    std::array<int, 3> fresh{};
    TTimerClient* timer;
};
