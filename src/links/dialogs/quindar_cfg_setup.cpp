/*
 * Builds the "Digital Quindar Setup" dialog: board information, the receiver and transmitter
 * edits, calibration read-outs and buttons, and a save and load row. cfg is the state its methods
 * share. CfgToControls enables editing only in service mode, shows board and FPGA calibration
 * data, loads the block into cfg and the edits, then calls GenerateFilter. GenerateFilter derives
 * the sample rate, taps and MAC time from the head, the loaded MAC block count and the filter
 * length, and writes the rate into cfg. ControlsToCfg takes the edits into that same cfg and
 * stores it, so CfgToControls must run first.
 */
#include "links/dialogs/quindar_cfg_setup.h"

#include "core/con_head.h"
#include "core/service_mode.h"
#include "links/dialogs/calibration_view.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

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

// Maps this dialog's edits onto the shared channel edit set, so ShowChannel and TakeChannel move
// the same fields in both directions. The designated initializers must follow the member order of
// TChannelEdits.
CfgWidgets::TChannelEdits quindarChannelEdits(const TfrmDigQuindarV4CfgSetup& F)
{
    return {
        .RxFStart = F.seRxFStart1,
        .RxFEnd = F.seRxFEnd1,
        .RxFiltLen = F.seRxFiltLen1,
        .RxFiltAlpha = F.seRxFiltAlpha1,
        .TvgSlope = F.seTvgSlope1,
        .RssiOffset = F.seRssiOffset1,
        .RxThreshold = F.seRxThreshold1,
        .RxDetectWidth = F.seRxDetectWidth1,
        .RxDetectOffset = F.seRxDetectOffset1,
        .TxFStart = F.seTxFStart1,
        .TxFEnd = F.seTxFEnd1,
        .TxPulseLen = F.seTxPulseLen1,
        .TxDuty = F.seTxDuty1,
    };
}

} // namespace

TfrmDigQuindarV4CfgSetup::TfrmDigQuindarV4CfgSetup(TConHead* head, QWidget* parent)
    : TBasicUserCfgSetupForm(parent)
{
    Head = head;
    setWindowTitle(QStringLiteral("Digital Quindar Setup"));
    QWidget* area = ClientArea();

    panBoardRev = CfgWidgets::Panel(area, "panBoardRev");
    panFpgaInfo = CfgWidgets::Panel(area, "panFpgaInfo");
    auto* board = new QFormLayout;
    board->addRow(QStringLiteral("Board Rev"), panBoardRev);
    board->addRow(QStringLiteral("FPGA"), panFpgaInfo);

    // Holds both the receiver and transmitter boxes, so one setEnabled call in CfgToControls gates
    // every edit.
    panCfg = new QWidget(area);
    panCfg->setObjectName(QStringLiteral("panCfg"));

    auto* rx = new QGroupBox(QStringLiteral("Receiver"), panCfg);
    rx->setObjectName(QStringLiteral("gbReceiver"));
    seRxFStart1 = CfgWidgets::Spin(rx, "seRxFStart1", 1000, 1000000);
    seRxFEnd1 = CfgWidgets::Spin(rx, "seRxFEnd1", 1000, 1000000);
    seRxFiltLen1 = CfgWidgets::Spin(rx, "seRxFiltLen1", 10, 100000);
    seRxFiltAlpha1 = CfgWidgets::Alpha(rx, QStringLiteral("seRxFiltAlpha1"), 0.001);
    seTvgSlope1 = CfgWidgets::Spin(rx, "seTvgSlope1", 10, 300);
    seRssiOffset1 = CfgWidgets::Spin(rx, "seRssiOffset1", 0, 200);
    seRxThreshold1 = CfgWidgets::Spin(rx, "seRxThreshold1", 0, 100);
    seRxDetectWidth1 = CfgWidgets::Spin(rx, "seRxDetectWidth1", 0, 65535);
    seRxDetectOffset1 = CfgWidgets::Spin(rx, "seRxDetectOffset1", -1000, 1000);
    // Read-only results that GenerateFilter fills; none of them is taken back into the record by
    // ControlsToCfg.
    panRxFrequency1 = CfgWidgets::Panel(rx, "panRxFrequency1");
    panMAC_Blocks1 = CfgWidgets::Panel(rx, "panMAC_Blocks1");
    panTaps1 = CfgWidgets::Panel(rx, "panTaps1");
    panMacTime1 = CfgWidgets::Panel(rx, "panMacTime1");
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
    seTxFStart1 = CfgWidgets::Spin(tx, "seTxFStart1", 10000, 1000000);
    seTxFEnd1 = CfgWidgets::Spin(tx, "seTxFEnd1", 10000, 1000000);
    seTxPulseLen1 = CfgWidgets::Spin(tx, "seTxPulseLen1", 10, 10000);
    // The duty is in sixteenths, per its label, so 1-16 spans one sixteenth to full duty.
    seTxDuty1 = CfgWidgets::Spin(tx, "seTxDuty1", 1, 16);
    chkHalfDuplex = CfgWidgets::Check(tx, QStringLiteral("chkHalfDuplex"), QStringLiteral("Half Duplex"));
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
    panCalValue = CfgWidgets::Panel(gbCalibration, "panCalValue");
    panCalQuality = CfgWidgets::Panel(gbCalibration, "panCalQuality");
    panCalStatus = CfgWidgets::Panel(gbCalibration, "panCalStatus");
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

    // Builds the save and load buttons and their row with the block length of 90 bytes.
    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, area, TQuindarCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;

    auto* side = new QVBoxLayout;
    side->addWidget(gbCalibration);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(panCfg, 1);
    middle->addLayout(side);
    // Stacked from top to bottom: board information, then the channel edits beside calibration,
    // then the file buttons.
    auto* top = new QVBoxLayout(area);
    top->addLayout(board);
    top->addLayout(middle);
    top->addLayout(files.Row);

    // Any change to these three spin boxes reruns GenerateFilter, so the read-outs follow the
    // edits without a store.
    for (QSpinBox* s : {seRxFStart1, seRxFEnd1, seRxFiltLen1})
        connect(s, &QSpinBox::valueChanged, this, [this] { GenerateFilter(); });
    // Without a head, Calibrate and Zero do nothing.
    connect(btnCalibrate, &QPushButton::clicked, this, [this] {
        if (Head)
            Head->DoCalibrate();
    });
    connect(btnZero, &QPushButton::clicked, this, [this] {
        if (Head)
            Head->DoZeroCalibrate();
    });
}

void TfrmDigQuindarV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    // Outside service mode every channel edit and the calibration buttons are disabled but still
    // show their values.
    const bool service = ServiceModeOn();
    panCfg->setEnabled(service);
    gbCalibration->setEnabled(service);
    panBoardRev->setText(CfgFields::BoardName(*this));
    // Reads entry 0 of the FPGA calibration for both the value and the quality.
    panCalValue->setText(QString::number(CalibrationView::Value(FpgaCalibration, 0)));
    panCalQuality->setText(QString::number(CalibrationView::Quality(FpgaCalibration, 0)));
    panCalStatus->setText(CalibrationView::Status(FpgaCalibration));

    // Reloaded on every call, so ControlsToCfg starts from the block as it was last shown.
    cfg.Load(Cfg);
    const TChannelRecord& c = cfg.Channel;
    CfgWidgets::ShowChannel(quindarChannelEdits(*this), c);
    // Runs after the edits are filled, so the filter uses the loaded filter length.
    GenerateFilter();
}

void TfrmDigQuindarV4CfgSetup::GenerateFilter()
{
    // The MAC block count comes from the loaded record, not from an edit, and is shown even when
    // there is no head.
    const uint8_t blocks = cfg.Channel.MacBlocks;
    panMAC_Blocks1->setText(QString::number(blocks));
    // Without a head the rate, taps and MAC time labels keep their text and SampleRate keeps its
    // loaded value.
    if (!Head)
        return;
    const TRxFilterResult r = RxFilter(*Head, blocks, uint32_t(seRxFiltLen1->value()));
    panRxFrequency1->setText(r.RateText);
    panTaps1->setText(r.TapsText);
    panMacTime1->setText(r.MacTimeText);
    // Keeping the rate in cfg means the next ControlsToCfg stores the rate of the filter as last
    // generated.
    cfg.Channel.SampleRate = r.Rate;
}

void TfrmDigQuindarV4CfgSetup::ControlsToCfg()
{
    // TakeChannel overwrites only the mapped fields; MacBlocks and SampleRate keep what cfg holds.
    TChannelRecord& c = cfg.Channel;
    CfgWidgets::TakeChannel(quindarChannelEdits(*this), c);
    cfg.Store(Cfg);
}
