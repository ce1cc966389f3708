#include "links/dialogs/quindar_cfg_setup.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "core/service_mode.h"
#include "links/dialogs/calibration_view.h"
#include "links/dialogs/cfg_fields.h"

#include <QCheckBox>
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

QSpinBox* quindarSpin(QWidget* Parent, const char* Name, int Lo, int Hi)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setRange(Lo, Hi);
    return s;
}

QLabel* quindarPanel(QWidget* Parent, const char* Name)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(QLatin1String(Name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// A stored value outside the edit's range shows at the nearest bound.
void quindarSet(QSpinBox* S, int64_t V)
{
    S->setValue(int(std::clamp<int64_t>(V, S->minimum(), S->maximum())));
}

} // namespace

TfrmDigQuindarV4CfgSetup::TfrmDigQuindarV4CfgSetup(TConHead* head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("Digital Quindar Setup"));
    QWidget* area = ClientArea();

    panBoardRev = quindarPanel(area, "panBoardRev");
    panFpgaInfo = quindarPanel(area, "panFpgaInfo");
    auto* board = new QFormLayout;
    board->addRow(QStringLiteral("Board Rev"), panBoardRev);
    board->addRow(QStringLiteral("FPGA"), panFpgaInfo);

    panCfg = new QWidget(area);
    panCfg->setObjectName(QStringLiteral("panCfg"));

    auto* rx = new QGroupBox(QStringLiteral("Receiver"), panCfg);
    rx->setObjectName(QStringLiteral("gbReceiver"));
    seRxFStart1 = quindarSpin(rx, "seRxFStart1", 1000, 1000000);
    seRxFEnd1 = quindarSpin(rx, "seRxFEnd1", 1000, 1000000);
    seRxFiltLen1 = quindarSpin(rx, "seRxFiltLen1", 10, 100000);
    seRxFiltAlpha1 = new QDoubleSpinBox(rx);
    seRxFiltAlpha1->setObjectName(QStringLiteral("seRxFiltAlpha1"));
    seRxFiltAlpha1->setRange(0, 1);
    seRxFiltAlpha1->setDecimals(3);
    seRxFiltAlpha1->setSingleStep(0.001);
    seTvgSlope1 = quindarSpin(rx, "seTvgSlope1", 10, 300);
    seRssiOffset1 = quindarSpin(rx, "seRssiOffset1", 0, 200);
    seRxThreshold1 = quindarSpin(rx, "seRxThreshold1", 0, 100);
    seRxDetectWidth1 = quindarSpin(rx, "seRxDetectWidth1", 0, 65535);
    seRxDetectOffset1 = quindarSpin(rx, "seRxDetectOffset1", -1000, 1000);
    panRxFrequency1 = quindarPanel(rx, "panRxFrequency1");
    panMAC_Blocks1 = quindarPanel(rx, "panMAC_Blocks1");
    panTaps1 = quindarPanel(rx, "panTaps1");
    panMacTime1 = quindarPanel(rx, "panMacTime1");
    auto* rxl = new QFormLayout(rx);
    rxl->addRow(QStringLiteral("Start (Hz)"), seRxFStart1);
    rxl->addRow(QStringLiteral("End (Hz)"), seRxFEnd1);
    rxl->addRow(QStringLiteral("Filter Len (us)"), seRxFiltLen1);
    rxl->addRow(QStringLiteral("Alpha"), seRxFiltAlpha1);
    rxl->addRow(QStringLiteral("TVG Slope"), seTvgSlope1);
    rxl->addRow(QStringLiteral("RSSI Offset"), seRssiOffset1);
    rxl->addRow(QStringLiteral("Threshold (dB)"), seRxThreshold1);
    rxl->addRow(QStringLiteral("Det Width (us)"), seRxDetectWidth1);
    rxl->addRow(QStringLiteral("Det Offset (us)"), seRxDetectOffset1);
    rxl->addRow(QStringLiteral("Sample Rate"), panRxFrequency1);
    rxl->addRow(QStringLiteral("MAC Blocks"), panMAC_Blocks1);
    rxl->addRow(QStringLiteral("Taps"), panTaps1);
    rxl->addRow(QStringLiteral("MAC Time"), panMacTime1);

    auto* tx = new QGroupBox(QStringLiteral("Transmitter"), panCfg);
    tx->setObjectName(QStringLiteral("gbTransmitter"));
    seTxFStart1 = quindarSpin(tx, "seTxFStart1", 10000, 1000000);
    seTxFEnd1 = quindarSpin(tx, "seTxFEnd1", 10000, 1000000);
    seTxPulseLen1 = quindarSpin(tx, "seTxPulseLen1", 10, 10000);
    seTxDuty1 = quindarSpin(tx, "seTxDuty1", 1, 16);
    chkHalfDuplex = new QCheckBox(QStringLiteral("Half Duplex"), tx);
    chkHalfDuplex->setObjectName(QStringLiteral("chkHalfDuplex"));
    auto* txl = new QFormLayout(tx);
    txl->addRow(QStringLiteral("Start (Hz)"), seTxFStart1);
    txl->addRow(QStringLiteral("End (Hz)"), seTxFEnd1);
    txl->addRow(QStringLiteral("Pulse Len (us)"), seTxPulseLen1);
    txl->addRow(QStringLiteral("Duty (n/16)"), seTxDuty1);
    txl->addRow(chkHalfDuplex);

    auto* cfgl = new QHBoxLayout(panCfg);
    cfgl->setContentsMargins(0, 0, 0, 0);
    cfgl->addWidget(rx);
    cfgl->addWidget(tx, 0, Qt::AlignTop);

    gbCalibration = new QGroupBox(QStringLiteral("Calibration"), area);
    gbCalibration->setObjectName(QStringLiteral("gbCalibration"));
    panCalValue = quindarPanel(gbCalibration, "panCalValue");
    panCalQuality = quindarPanel(gbCalibration, "panCalQuality");
    panCalStatus = quindarPanel(gbCalibration, "panCalStatus");
    btnCalibrate = new QPushButton(QStringLiteral("Calibrate"), gbCalibration);
    btnCalibrate->setObjectName(QStringLiteral("btnCalibrate"));
    btnZero = new QPushButton(QStringLiteral("Zero"), gbCalibration);
    btnZero->setObjectName(QStringLiteral("btnZero"));
    auto* call = new QGridLayout(gbCalibration);
    call->addWidget(new QLabel(QStringLiteral("Value"), gbCalibration), 0, 0);
    call->addWidget(panCalValue, 0, 1);
    call->addWidget(new QLabel(QStringLiteral("Quality"), gbCalibration), 1, 0);
    call->addWidget(panCalQuality, 1, 1);
    call->addWidget(panCalStatus, 2, 0, 1, 2);
    call->addWidget(btnCalibrate, 3, 0);
    call->addWidget(btnZero, 3, 1);

    btnSaveCfg = new QPushButton(QStringLiteral("Save Cfg"), area);
    btnSaveCfg->setObjectName(QStringLiteral("btnSaveCfg"));
    btnLoadCfg = new QPushButton(QStringLiteral("Load Cfg"), area);
    btnLoadCfg->setObjectName(QStringLiteral("btnLoadCfg"));
    auto* files = new QHBoxLayout;
    files->addWidget(btnSaveCfg);
    files->addWidget(btnLoadCfg);
    files->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(gbCalibration);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(panCfg, 1);
    middle->addLayout(side);
    auto* top = new QVBoxLayout(area);
    top->addLayout(board);
    top->addLayout(middle);
    top->addLayout(files);

    for (QSpinBox* s : {seRxFStart1, seRxFEnd1, seRxFiltLen1})
        connect(s, &QSpinBox::valueChanged, this, [this] { GenerateFilter(); });
    connect(btnCalibrate, &QPushButton::clicked, this, [this] {
        if (Head)
            Head->DoCalibrate();
    });
    connect(btnZero, &QPushButton::clicked, this, [this] {
        if (Head)
            Head->DoZeroCalibrate();
    });
    connect(btnSaveCfg, &QPushButton::clicked, this, [this] { SaveCfgFile(); });
    connect(btnLoadCfg, &QPushButton::clicked, this, [this] {
        if (LoadCfgFile())
            LE::put16(Cfg.Bytes.data() + TUserCfg::CfgLengthAt, TQuindarCfg::LoadLength);
    });
}

void TfrmDigQuindarV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    const bool service = ServiceModeOn();
    panCfg->setEnabled(service);
    gbCalibration->setEnabled(service);
    panBoardRev->setText(CfgFields::BoardName(*this));
    panCalValue->setText(QString::number(CalibrationView::Value(FpgaCalibration, 0)));
    panCalQuality->setText(QString::number(CalibrationView::Quality(FpgaCalibration, 0)));
    panCalStatus->setText(CalibrationView::Status(FpgaCalibration));

    cfg.Load(Cfg);
    const TChannelRecord& c = cfg.Channel;
    quindarSet(seRxFStart1, c.RxFStart);
    quindarSet(seRxFEnd1, c.RxFEnd);
    quindarSet(seRxFiltLen1, c.RxFiltLen);
    seRxFiltAlpha1->setValue(c.RxFiltAlpha / 10000.0);
    quindarSet(seTvgSlope1, c.TvgSlope);
    quindarSet(seRssiOffset1, c.RssiOffset);
    quindarSet(seRxThreshold1, c.RxThreshold);
    quindarSet(seRxDetectWidth1, c.RxDetectWidth);
    quindarSet(seRxDetectOffset1, c.RxDetectOffset);
    quindarSet(seTxFStart1, c.TxFStart);
    quindarSet(seTxFEnd1, c.TxFEnd);
    quindarSet(seTxPulseLen1, c.TxPulseLen);
    quindarSet(seTxDuty1, c.TxDuty);
    GenerateFilter();
}

void TfrmDigQuindarV4CfgSetup::GenerateFilter()
{
    const uint8_t blocks = cfg.Channel.MacBlocks;
    panMAC_Blocks1->setText(QString::number(blocks));
    if (!Head)
        return;
    const TRxFilterResult r = RxFilter(*Head, blocks, uint32_t(seRxFiltLen1->value()));
    panRxFrequency1->setText(r.RateText);
    panTaps1->setText(r.TapsText);
    panMacTime1->setText(r.MacTimeText);
    cfg.Channel.SampleRate = r.Rate;
}

void TfrmDigQuindarV4CfgSetup::ControlsToCfg()
{
    TChannelRecord& c = cfg.Channel;
    c.RxFStart = uint32_t(seRxFStart1->value());
    c.RxFEnd = uint32_t(seRxFEnd1->value());
    c.RxFiltLen = uint32_t(seRxFiltLen1->value());
    c.RxFiltAlpha = uint16_t(CfgFields::Round(seRxFiltAlpha1->value() * 10000));
    c.TvgSlope = uint16_t(seTvgSlope1->value());
    c.RssiOffset = uint8_t(seRssiOffset1->value());
    c.RxThreshold = uint8_t(seRxThreshold1->value());
    c.RxDetectWidth = uint16_t(seRxDetectWidth1->value());
    c.RxDetectOffset = int16_t(seRxDetectOffset1->value());
    c.TxFStart = uint32_t(seTxFStart1->value());
    c.TxFEnd = uint32_t(seTxFEnd1->value());
    c.TxPulseLen = uint32_t(seTxPulseLen1->value());
    c.TxDuty = uint8_t(seTxDuty1->value());
    cfg.Store(Cfg);
}
