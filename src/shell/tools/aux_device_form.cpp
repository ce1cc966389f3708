#include "shell/tools/aux_device_form.h"

#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "shell/console_parts.h"
#include "shell/tools/sensor_windows.h"
#include "widgets/aled.h"

#include <QCheckBox>
#include <QGridLayout>

TfrmAuxDevice::TfrmAuxDevice(QWidget* Owner, const TConsoleParts& Parts)
    : TfrmPopup(Owner, &SensorGlobalsOf(Parts)), globals(&SensorGlobalsOf(Parts))
{
    setWindowTitle(QStringLiteral("Aux Device"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    panAuxData = new TSensorValuePanel(QString(), this);
    panAuxData->setMinimumWidth(160);
    grid->addWidget(panAuxData, 0, 0);
    rxLED = new TALed(this);
    rxLED->setFixedSize(16, 16);
    grid->addWidget(rxLED, 0, 1, Qt::AlignRight);
    chkAuxIsEvent = new QCheckBox(QStringLiteral("Use As Remote Event"), this);
    chkAuxIsEvent->setChecked(globals->SerialAuxIsRemoteEvent);
    grid->addWidget(chkAuxIsEvent, 1, 0, 1, 2);
    chkViewRawData = new QCheckBox(QStringLiteral("View Raw Data"), this);
    grid->addWidget(chkViewRawData, 2, 0, 1, 2);
    connect(chkAuxIsEvent, &QCheckBox::clicked, this, [this](bool On) {
        if (globals)
            globals->SerialAuxIsRemoteEvent = On;
    });
    connect(chkViewRawData, &QCheckBox::clicked, this, [this](bool On) { rawView = On; });

    globals->AuxDataNotify.Add(this, [this](QObject*) { AuxRecordChanged(); });
    timer = new TTimerClient(this, [this](QObject*) { Tick(); });
    timer->SetTimerList(Parts.Timers);
    timer->SetEnabled(true);
}

TfrmAuxDevice::~TfrmAuxDevice()
{
    timer->SetEnabled(false);
    if (globals)
        globals->AuxDataNotify.Remove(this);
}

void TfrmAuxDevice::AuxRecordChanged()
{
    if (!globals)
        return;
    const TAuxDataRec& r = globals->AuxData();
    if (const std::optional<QString> text = SensorTexts::AuxText(r, rawView, *globals))
        panAuxData->ShowValue(*text);
    const SensorTexts::TLedState led = SensorTexts::AuxLed(r);
    rxLED->SetTrueColor(led.Colour);
    rxLED->SetValue(led.Lit);
}

void TfrmAuxDevice::Tick()
{
    rxLED->SetValue(false);
    panAuxData->Tick();
}
