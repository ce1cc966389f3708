/*
 * Builds the digital echosounder setup dialog and moves values between its widgets and the user
 * block through the TEchosounderCfg member fields. CfgToControls loads fields from Cfg, shows or
 * enables groups by subtype and service mode, and fills the edits. ControlsToCfg copies fields,
 * overwrites the copy from the widgets and stores it. Values no widget holds, such as the
 * channel's MAC block count and sample rate, therefore go back as loaded or as GenerateFilter last
 * set them. GenerateFilter reruns whenever the receive start, end or filter length changes,
 * refreshing the derived filter read-outs.
 */
#include "links/dialogs/echosounder_cfg_setup.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "core/service_mode.h"
#include "links/dialogs/calibration_view.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/channel_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The spin box has no parent until addRow puts it into the group box that owns Form, which then
// owns it.
QSpinBox* echoSpin(QFormLayout* Form, const QString& Name, const QString& Caption, int Lo, int Hi)
{
    auto* e = new QSpinBox;
    e->setObjectName(Name);
    e->setRange(Lo, Hi);
    Form->addRow(Caption, e);
    return e;
}

QDoubleSpinBox* echoFloatSpin(QFormLayout* Form, const QString& Name, const QString& Caption, double Lo, double Hi,
                              int Decimals)
{
    auto* e = new QDoubleSpinBox;
    e->setObjectName(Name);
    e->setDecimals(Decimals);
    e->setRange(Lo, Hi);
    // With the C locale the edit shows and accepts '.' as the decimal point whatever the system
    // locale is.
    e->setLocale(QLocale::c());
    Form->addRow(Caption, e);
    return e;
}

QCheckBox* echoCheck(QFormLayout* Form, const QString& Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption);
    c->setObjectName(Name);
    Form->addRow(c);
    return c;
}

QComboBox* echoCombo(QFormLayout* Form, const QString& Name, const QString& Caption, const QStringList& Items)
{
    auto* c = new QComboBox;
    c->setObjectName(Name);
    c->addItems(Items);
    Form->addRow(Caption, c);
    return c;
}

QLabel* echoText(QFormLayout* Form, const QString& Name, const QString& Caption)
{
    auto* l = new QLabel;
    l->setObjectName(Name);
    l->setMinimumWidth(90);
    Form->addRow(Caption, l);
    return l;
}

// Form is an out-parameter. Each call replaces the caller's layout pointer, so rows added after a
// call land in the newest group.
QGroupBox* echoGroup(const QString& Caption, QFormLayout*& Form)
{
    auto* g = new QGroupBox(Caption);
    Form = new QFormLayout(g);
    return g;
}

// A stored value shows at the nearest end of its edit's range.
void echoSetSpin(QSpinBox* Edit, int64_t Value)
{
    // The value is clamped to the edit's own range before the int cast. A stored TvgSlope of 5
    // shows as 10, and ControlsToCfg would then store 10.
    Edit->setValue(int(std::clamp<int64_t>(Value, Edit->minimum(), Edit->maximum())));
}

// A stored index beyond the list shows no item, and then stays as stored.
void echoSetItem(QComboBox* Combo, uint8_t Stored)
{
    Combo->setCurrentIndex(Stored < Combo->count() ? int(Stored) : -1);
}

uint8_t echoItem(const QComboBox* Combo, uint8_t Stored)
{
    // Index -1, which echoSetItem leaves for an out-of-range byte, returns the loaded byte, so an
    // unlisted mode such as 7 is written back unchanged.
    return Combo->currentIndex() < 0 ? Stored : uint8_t(Combo->currentIndex());
}

template <class T>
void echoPut(T& Field, int64_t Value)
{
    // A plain conversion to the field's type with no range check. Each caller relies on its edit's
    // range, such as seAddress's 1 to 15 for the uint8_t Address.
    Field = T(Value);
}

} // namespace

TfrmDigEchosounderV4CfgSetup::TfrmDigEchosounderV4CfgSetup(TConHead* Head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("Digital Echosounder Setup"));
    QFormLayout* f = nullptr;

    // Channel, receiver, transmitter and AGC: service settings.
    panCfg = new QWidget(ClientArea());
    // panCfg holds the channel, receiver, transmitter and AGC groups so CfgToControls can enable
    // or disable them together.
    panCfg->setObjectName(QStringLiteral("panCfg"));
    auto* cfgLayout = new QGridLayout(panCfg);
    cfgLayout->setContentsMargins(0, 0, 0, 0);

    QGroupBox* gChannel = echoGroup(QStringLiteral("Channel"), f);
    gChannel->setObjectName(QStringLiteral("gbChannel"));
    seRxFStart = echoSpin(f, QStringLiteral("seRxFStart"), QStringLiteral("Rx F Start"), 1000, 1000000);
    seRxFEnd = echoSpin(f, QStringLiteral("seRxFEnd"), QStringLiteral("Rx F End"), 1000, 1000000);
    seRxFiltLen = echoSpin(f, QStringLiteral("seRxFiltLen"), QStringLiteral("Filt Len (us)"), 10, 100000);
    // Four decimals match the stored resolution of one ten-thousandth: 0.1234 stores as 1234.
    seRxFiltAlpha = echoFloatSpin(f, QStringLiteral("seRxFiltAlpha"), QStringLiteral("Alpha"), 0, 1, 4);
    seRxFiltAlpha->setSingleStep(0.01);
    // These four are read-only labels that CfgToControls and GenerateFilter fill.
    panRxFrequency = echoText(f, QStringLiteral("panRxFrequency"), QStringLiteral("Sample Rate"));
    panMAC_Blocks = echoText(f, QStringLiteral("panMAC_Blocks"), QStringLiteral("MAC Blocks"));
    panRxTaps = echoText(f, QStringLiteral("panRxTaps"), QStringLiteral("Taps"));
    panMacTime = echoText(f, QStringLiteral("panMacTime"), QStringLiteral("MAC Time"));

    QGroupBox* gReceiver = echoGroup(QStringLiteral("Receiver"), f);
    gReceiver->setObjectName(QStringLiteral("gbReceiver"));
    seTvgSlope = echoSpin(f, QStringLiteral("seTvgSlope"), QStringLiteral("TVG Slope (%)"), 10, 300);
    seRssiOffset = echoSpin(f, QStringLiteral("seRssiOffset"), QStringLiteral("RSSI Offset"), 0, 200);
    seRxThreshold = echoSpin(f, QStringLiteral("seRxThreshold"), QStringLiteral("Threshold (dB)"), 0, 100);
    seRxDetectWidth = echoSpin(f, QStringLiteral("seRxDetectWidth"), QStringLiteral("Det Width (us)"), 0, 65535);
    seRxDetectOffset = echoSpin(f, QStringLiteral("seRxDetectOffset"), QStringLiteral("Det Offset (us)"), -1000, 1000);
    seRxDetectTimeout = echoSpin(f, QStringLiteral("seRxDetectTimeout"), QStringLiteral("Rx Det TMO"), 0, 1000);

    QGroupBox* gTransmitter = echoGroup(QStringLiteral("Transmitter"), f);
    gTransmitter->setObjectName(QStringLiteral("gbTransmitter"));
    seTxFStart = echoSpin(f, QStringLiteral("seTxFStart"), QStringLiteral("Tx F Start"), 10000, 1000000);
    seTxFEnd = echoSpin(f, QStringLiteral("seTxFEnd"), QStringLiteral("Tx F End"), 10000, 1000000);
    seTxPulseLen = echoSpin(f, QStringLiteral("seTxPulseLen"), QStringLiteral("Pulse Len (us)"), 10, 10000);
    seTxDuty = echoSpin(f, QStringLiteral("seTxDuty"), QStringLiteral("Duty (n/16)"), 1, 16);
    cmbTxVoltage = echoCombo(f, QStringLiteral("cmbTxVoltage"), QStringLiteral("Tx Voltage"),
                             {QStringLiteral("Off"), QStringLiteral("2V"), QStringLiteral("3V"), QStringLiteral("6V"),
                              QStringLiteral("12V"), QStringLiteral("20V")});
    // labelForField returns the row's label widget; qobject_cast gives null if it is not a QLabel,
    // and CfgToControls checks for that before hiding it.
    lblTxVoltage = qobject_cast<QLabel*>(f->labelForField(cmbTxVoltage));

    QGroupBox* gAgc = echoGroup(QStringLiteral("AGC"), f);
    gAgc->setObjectName(QStringLiteral("gbAgc"));
    seAgcSetpoint = echoSpin(f, QStringLiteral("seAgcSetpoint"), QStringLiteral("Set Point (dB)"), 0, 100);
    seAgcMin = echoSpin(f, QStringLiteral("seAgcMin"), QStringLiteral("Min (dB)"), 0, 100);
    seAgcMax = echoSpin(f, QStringLiteral("seAgcMax"), QStringLiteral("Max (dB)"), 0, 100);
    seAgcGain = echoSpin(f, QStringLiteral("seAgcGain"), QStringLiteral("Gain (%)"), 1, 100);
    seAgcMinTxDuty = echoSpin(f, QStringLiteral("seAgcMinTxDuty"), QStringLiteral("Min Tx Duty"), 1, 15);
    chkAgcOn = echoCheck(f, QStringLiteral("chkAgcOn"), QStringLiteral("AgcOn"));
    chkAgcTxDutyOn = echoCheck(f, QStringLiteral("chkAgcTxDutyOn"), QStringLiteral("TxD On"));
    chkTvgOn = echoCheck(f, QStringLiteral("chkTvgOn"), QStringLiteral("TvgOn"));

    cfgLayout->addWidget(gChannel, 0, 0);
    cfgLayout->addWidget(gReceiver, 0, 1);
    cfgLayout->addWidget(gTransmitter, 1, 0);
    cfgLayout->addWidget(gAgc, 1, 1);

    // Output and network settings.
    QGroupBox* gOutput = echoGroup(QStringLiteral("Output"), f);
    gOutput->setObjectName(QStringLiteral("gbOutput"));
    cmbOutputFormat = echoCombo(f, QStringLiteral("cmbOutputFormat"), QStringLiteral("Format"),
                                {QStringLiteral("Debug"), QStringLiteral("3P2"), QStringLiteral("3P3"),
                                 QStringLiteral("mm"), QStringLiteral("us"), QStringLiteral("NMEA")});
    // Range is edited in whole metres within TEchosounderCfg's limits and converted to decimetres
    // only on store.
    seRange = echoSpin(f, QStringLiteral("seRange"), QStringLiteral("Range (m)"), TEchosounderCfg::RangeMinM,
                       TEchosounderCfg::RangeMaxM);
    seLockout = echoSpin(f, QStringLiteral("seLockout"), QStringLiteral("Lockout (mm)"), 0, 50000);
    seRepeatRate = echoSpin(f, QStringLiteral("seRepeatRate"), QStringLiteral("Output Rate"), 10, 10000);
    // Three decimals match the millimetre-per-second storage that VosToMm produces by multiplying
    // by 1000.
    seVOS = echoFloatSpin(f, QStringLiteral("seVOS"), QStringLiteral("VOS"), TEchosounderCfg::VosMin,
                          TEchosounderCfg::VosMax, 3);
    chkFishFilter = echoCheck(f, QStringLiteral("chkFishFilter"), QStringLiteral("Fish Filter"));
    chkMaxNoEcho = echoCheck(f, QStringLiteral("chkMaxNoEcho"), QStringLiteral("Max No Echo"));
    chkInterrogate = echoCheck(f, QStringLiteral("chkInterrogate"), QStringLiteral("Interrogate"));
    chkV4Mode = echoCheck(f, QStringLiteral("chkV4Mode"), QStringLiteral("V4 Mode"));

    QGroupBox* gNetwork = echoGroup(QStringLiteral("Network"), f);
    gNetwork->setObjectName(QStringLiteral("gbNetwork"));
    chkNetworded = echoCheck(f, QStringLiteral("chkNetworded"), QStringLiteral("Netwoked"));
    seAddress = echoSpin(f, QStringLiteral("seAddress"), QStringLiteral("Address"), 1, 15);
    seAuxCommRate = echoSpin(f, QStringLiteral("seAuxCommRate"), QStringLiteral("Aux Rate"), 10, 10000);
    chkHalfDuplex = echoCheck(f, QStringLiteral("chkHalfDuplex"), QStringLiteral("Half Duplex"));

    gbCommsMode = echoGroup(QStringLiteral("Comms Mode"), f);
    gbCommsMode->setObjectName(QStringLiteral("gbCommsMode"));
    cbCommsModeMain = echoCombo(f, QStringLiteral("cbCommsModeMain"), QStringLiteral("Main"),
                                {QStringLiteral("RS232"), QStringLiteral("RS485"), QStringLiteral("ARCNET")});
    cbCommsModeAux = echoCombo(f, QStringLiteral("cbCommsModeAux"), QStringLiteral("Aux"),
                               {QStringLiteral("RS232"), QStringLiteral("RS485")});

    // Board, FPGA and calibration.
    gbFpga = echoGroup(QStringLiteral("FPGA"), f);
    gbFpga->setObjectName(QStringLiteral("gbFpga"));
    panFpgaInfo = echoText(f, QStringLiteral("panFpgaInfo"), QString());
    QGroupBox* gBoard = echoGroup(QStringLiteral("Board"), f);
    panBoardRev = echoText(f, QStringLiteral("panBoardRev"), QStringLiteral("Board Rev"));

    gbCalibration = echoGroup(QStringLiteral("Calibration"), f);
    gbCalibration->setObjectName(QStringLiteral("gbCalibration"));
    panCalOffset = echoText(f, QStringLiteral("panCalOffset"), QStringLiteral("Offset"));
    panCalQuality = echoText(f, QStringLiteral("panCalQuality"), QStringLiteral("Quality"));
    panCalStatus = echoText(f, QStringLiteral("panCalStatus"), QString());
    btnCalibrate = new QPushButton(QStringLiteral("Calibrate"));
    btnCalibrate->setObjectName(QStringLiteral("btnCalibrate"));
    btnZeroCalibrate = new QPushButton(QStringLiteral("Zero"));
    btnZeroCalibrate->setObjectName(QStringLiteral("btnZeroCalibrate"));
    auto* calButtons = new QHBoxLayout;
    calButtons->addWidget(btnCalibrate);
    calButtons->addWidget(btnZeroCalibrate);
    // f points at the calibration group's layout at this point, so the buttons sit under the
    // calibration read-outs.
    f->addRow(calButtons);

    btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"));
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"));
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(btnLoadCfg);
    fileButtons->addWidget(btnSaveCfg);
    fileButtons->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(gOutput);
    side->addWidget(gNetwork);
    side->addWidget(gbCommsMode);
    side->addStretch();
    auto* info = new QVBoxLayout;
    info->addWidget(gBoard);
    info->addWidget(gbFpga);
    info->addWidget(gbCalibration);
    info->addStretch();
    // Column 0 holds the service panel, column 1 output, network and comms mode, and column 2
    // board, FPGA and calibration; the file buttons span all three columns on row 1.
    auto* grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(panCfg, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addLayout(info, 0, 2);
    grid->addLayout(fileButtons, 1, 0, 1, 3);

    // Any change to these three edits reruns GenerateFilter, including a change made by the
    // setValue calls in CfgToControls.
    for (QSpinBox* e : {seRxFStart, seRxFEnd, seRxFiltLen})
        connect(e, &QSpinBox::valueChanged, this, [this] { GenerateFilter(); });
    connect(btnCalibrate, &QPushButton::clicked, this, [this] {
        // Calibration needs a head; with none the buttons do nothing.
        if (this->Head)
            this->Head->DoCalibrate();
    });
    connect(btnZeroCalibrate, &QPushButton::clicked, this, [this] {
        if (this->Head)
            this->Head->DoZeroCalibrate();
    });
    // Loading goes through btnLoadCfgClick so the length word is set afterwards; saving calls
    // SaveCfgFile directly.
    connect(btnLoadCfg, &QPushButton::clicked, this, [this] { btnLoadCfgClick(); });
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
}

void TfrmDigEchosounderV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    const uint8_t subtype = Cfg.GenericSubtype();
    // Outside service mode the channel, receiver, transmitter, AGC and calibration controls are
    // disabled but still filled.
    const bool service = ServiceModeOn();
    panCfg->setEnabled(service);
    gbCalibration->setEnabled(service);
    gbFpga->setVisible(TEchosounderCfg::HasFpga(subtype));
    panBoardRev->setText(CfgFields::BoardName(*this));
    const bool voltage = TEchosounderCfg::HasVoltage(subtype);
    cmbTxVoltage->setVisible(voltage);
    // lblTxVoltage may be null, as noted in the constructor.
    if (lblTxVoltage)
        lblTxVoltage->setVisible(voltage);
    panCalOffset->setText(QString::number(CalibrationView::Value(FpgaCalibration, 0)));
    panCalQuality->setText(QString::number(CalibrationView::Quality(FpgaCalibration, 0)));
    panCalStatus->setText(CalibrationView::Status(FpgaCalibration));
    gbCommsMode->setEnabled(TEchosounderCfg::HasCommsMode(subtype));

    // fields must be loaded before any edit is set, because a setValue on a filter edit fires
    // GenerateFilter, which reads fields.Channel.MacBlocks.
    fields.Load(Cfg);
    const TChannelRecord& ch = fields.Channel;
    panRxFrequency->setText(CfgFields::FormatHz(ch.SampleRate));
    // Cleared so that, with no Head, they stay empty after GenerateFilter returns early.
    panRxTaps->clear();
    panMacTime->clear();
    echoSetSpin(seRxFStart, ch.RxFStart);
    echoSetSpin(seRxFEnd, ch.RxFEnd);
    echoSetSpin(seRxFiltLen, ch.RxFiltLen);
    // Stored as ten-thousandths: 2500 shows as 0.25.
    seRxFiltAlpha->setValue(ch.RxFiltAlpha / 10000.0);
    echoSetSpin(seTvgSlope, ch.TvgSlope);
    echoSetSpin(seRssiOffset, ch.RssiOffset);
    echoSetSpin(seRxThreshold, ch.RxThreshold);
    echoSetSpin(seRxDetectWidth, ch.RxDetectWidth);
    echoSetSpin(seRxDetectOffset, ch.RxDetectOffset);
    echoSetSpin(seTxFStart, ch.TxFStart);
    echoSetSpin(seTxFEnd, ch.TxFEnd);
    echoSetSpin(seTxPulseLen, ch.TxPulseLen);
    echoSetSpin(seTxDuty, ch.TxDuty);
    // A voltage index beyond the list shows the last item: 9 with six items shows index 5, 20V.
    cmbTxVoltage->setCurrentIndex(std::min<int>(ch.TxVoltage, cmbTxVoltage->count() - 1));

    chkHalfDuplex->setChecked(fields.HalfDuplex);
    echoSetItem(cbCommsModeMain, fields.CommsModeMain);
    echoSetItem(cbCommsModeAux, fields.CommsModeAux);
    echoSetItem(cmbOutputFormat, fields.OutputFormat);
    chkFishFilter->setChecked(fields.FishFilter);
    chkMaxNoEcho->setChecked(fields.MaxNoEcho);
    seRange->setValue(TEchosounderCfg::RangeToMetres(fields.RangeDm));
    echoSetSpin(seLockout, fields.LockoutMm);
    echoSetSpin(seAgcSetpoint, fields.AgcSetpoint);
    echoSetSpin(seAgcMin, fields.AgcMin);
    echoSetSpin(seAgcMax, fields.AgcMax);
    echoSetSpin(seAgcGain, fields.AgcGain);
    echoSetSpin(seAgcMinTxDuty, fields.AgcMinTxDuty);
    chkAgcOn->setChecked(fields.AgcOn);
    chkAgcTxDutyOn->setChecked(fields.AgcTxDutyOn);
    chkTvgOn->setChecked(fields.TvgOn);
    chkInterrogate->setChecked(fields.Interrogate);
    echoSetSpin(seRepeatRate, fields.RepeatRateMs);
    seVOS->setValue(TEchosounderCfg::VosToMetres(fields.VosMmPerS));
    chkNetworded->setChecked(fields.Networked);
    echoSetSpin(seAddress, fields.Address);
    echoSetSpin(seAuxCommRate, fields.AuxCommRateMs);
    chkV4Mode->setChecked(fields.V4Mode);
    echoSetSpin(seRxDetectTimeout, fields.RxDetectTimeoutUs);

    // Run once more because valueChanged fires only on a change, so the read-outs would otherwise
    // stay stale when the loaded values match the edits.
    GenerateFilter();
}

void TfrmDigEchosounderV4CfgSetup::GenerateFilter()
{
    // The MAC block count comes from the loaded channel record, not from an edit.
    panMAC_Blocks->setText(QString::number(fields.Channel.MacBlocks));
    const auto filtLen = uint32_t(seRxFiltLen->value());
    // With no head, the rate label keeps the stored sample rate that CfgToControls showed, and the
    // taps and MAC time labels stay cleared.
    if (!Head || filtLen == 0)
        return;
    // RxFilter gets the loaded MAC block count and the edit's filter length. Its rate replaces the
    // channel's sample rate in fields, and since ControlsToCfg starts from fields, that rate is
    // what gets stored.
    const TRxFilterResult r = RxFilter(*Head, fields.Channel.MacBlocks, filtLen);
    fields.Channel.SampleRate = r.Rate;   // stored with the channel
    panRxFrequency->setText(r.RateText);
    panRxTaps->setText(r.TapsText);
    panMacTime->setText(r.MacTimeText);
}

void TfrmDigEchosounderV4CfgSetup::ControlsToCfg()
{
    // Starting from fields keeps every value no widget edits, such as MAC blocks and the phase
    // bytes, along with any rate GenerateFilter computed.
    TEchosounderCfg f = fields;
    TChannelRecord& ch = f.Channel;
    echoPut(ch.RxFStart, seRxFStart->value());
    echoPut(ch.RxFEnd, seRxFEnd->value());
    echoPut(ch.RxFiltLen, seRxFiltLen->value());
    // 0.1234 in the edit becomes 1234.
    echoPut(ch.RxFiltAlpha, CfgFields::Round(seRxFiltAlpha->value() * 10000));
    echoPut(ch.TvgSlope, seTvgSlope->value());
    echoPut(ch.RssiOffset, seRssiOffset->value());
    echoPut(ch.RxThreshold, seRxThreshold->value());
    echoPut(ch.RxDetectWidth, seRxDetectWidth->value());
    echoPut(ch.RxDetectOffset, seRxDetectOffset->value());
    echoPut(ch.TxFStart, seTxFStart->value());
    echoPut(ch.TxFEnd, seTxFEnd->value());
    echoPut(ch.TxPulseLen, seTxPulseLen->value());
    echoPut(ch.TxDuty, seTxDuty->value());
    // On subtypes without the voltage combo, the loaded voltage is kept.
    if (TEchosounderCfg::HasVoltage(Cfg.GenericSubtype()))
        echoPut(ch.TxVoltage, cmbTxVoltage->currentIndex());

    f.HalfDuplex = chkHalfDuplex->isChecked();
    // Passing the loaded byte lets an unlisted mode survive while the combo shows nothing.
    f.CommsModeMain = echoItem(cbCommsModeMain, fields.CommsModeMain);
    f.CommsModeAux = echoItem(cbCommsModeAux, fields.CommsModeAux);
    f.OutputFormat = echoItem(cmbOutputFormat, fields.OutputFormat);
    f.FishFilter = chkFishFilter->isChecked();
    f.MaxNoEcho = chkMaxNoEcho->isChecked();
    // RangeToDm(25) gives 250.
    f.RangeDm = TEchosounderCfg::RangeToDm(seRange->value());
    echoPut(f.LockoutMm, seLockout->value());
    echoPut(f.AgcSetpoint, seAgcSetpoint->value());
    echoPut(f.AgcMin, seAgcMin->value());
    echoPut(f.AgcMax, seAgcMax->value());
    echoPut(f.AgcGain, seAgcGain->value());
    echoPut(f.AgcMinTxDuty, seAgcMinTxDuty->value());
    f.AgcOn = chkAgcOn->isChecked();
    f.AgcTxDutyOn = chkAgcTxDutyOn->isChecked();
    f.TvgOn = chkTvgOn->isChecked();
    f.Interrogate = chkInterrogate->isChecked();
    echoPut(f.RepeatRateMs, seRepeatRate->value());
    // VosToMm(1480.123) gives 1480123.
    f.VosMmPerS = TEchosounderCfg::VosToMm(seVOS->value());
    f.Networked = chkNetworded->isChecked();
    echoPut(f.Address, seAddress->value());
    echoPut(f.AuxCommRateMs, seAuxCommRate->value());
    f.V4Mode = chkV4Mode->isChecked();
    echoPut(f.RxDetectTimeoutUs, seRxDetectTimeout->value());
    f.Store(Cfg);
}

void TfrmDigEchosounderV4CfgSetup::btnLoadCfgClick()
{
    // The length word at TUserCfg::CfgLengthAt is set only when loading succeeds. It becomes 123,
    // one past byte 122, the last byte Store writes.
    if (LoadCfgFile())
        LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, TEchosounderCfg::CfgLength);
}
