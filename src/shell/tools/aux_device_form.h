#pragma once

// TfrmAuxDevice: the aux device's last line as the global values hold it: its first value, or
// the line itself in the raw view. The LED lights, lime, on a line that brought something and
// goes out on the next tick; a text not refreshed for three ticks greys. One check box is the
// globals' switch that makes every aux line the event string.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class TALed;
class TConGlobals;
class TSensorValuePanel;
class TTimerClient;
struct TConsoleParts;

class TfrmAuxDevice : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmAuxDevice(QWidget* Owner, const TConsoleParts& Parts);
    ~TfrmAuxDevice() override;

    void AuxRecordChanged();
    void Tick();
    bool RawView() const { return rawView; }

    TALed* rxLED;
    TSensorValuePanel* panAuxData;
    QCheckBox* chkAuxIsEvent;
    QCheckBox* chkViewRawData;

private:
    QPointer<TConGlobals> globals;
    TTimerClient* timer;
    bool rawView = false;
};
