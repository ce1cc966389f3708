#include "links/dialogs/doppler_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

TfrmDopplerCfgSetup::TfrmDopplerCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;   // the settings store for the board name
    setWindowTitle(QStringLiteral("Doppler Setup"));
    QWidget* c = ClientArea();

    auto* tx = new QGroupBox(QStringLiteral("Transmitter"), c);
    seTxF = CfgWidgets::Spin(tx, "seTxF", 500000, 1500000);
    seTxPulseLen = CfgWidgets::Spin(tx, "seTxPulseLen", 10, 1000);
    seTxDuty = CfgWidgets::Spin(tx, "seTxDuty", 1, 16);
    auto* txl = new QFormLayout(tx);
    txl->addRow(QStringLiteral("Tx Frequency Hz"), seTxF);
    txl->addRow(QStringLiteral("Pulse Length us"), seTxPulseLen);
    txl->addRow(QStringLiteral("Duty /16"), seTxDuty);

    auto* rx = new QGroupBox(QStringLiteral("Receiver"), c);
    seRxFiltLen = CfgWidgets::Spin(rx, "seRxFiltLen", 10, 100000);
    seRxFiltAlpha = CfgWidgets::Alpha(rx, QStringLiteral("seRxFiltAlpha"), 0.01);
    se_RxTvgSlope = CfgWidgets::Spin(rx, "se_RxTvgSlope", 50, 200);
    se_RxGain = CfgWidgets::Spin(rx, "se_RxGain", 0, 50);
    seRssiOffset = CfgWidgets::Spin(rx, "seRssiOffset", 0, 200);
    auto* rxl = new QFormLayout(rx);
    rxl->addRow(QStringLiteral("Filter Length us"), seRxFiltLen);
    rxl->addRow(QStringLiteral("Filter Alpha"), seRxFiltAlpha);
    rxl->addRow(QStringLiteral("TVG Slope %"), se_RxTvgSlope);
    rxl->addRow(QStringLiteral("Rx Gain"), se_RxGain);
    rxl->addRow(QStringLiteral("RSSI Offset dB"), seRssiOffset);

    auto* det = new QGroupBox(QStringLiteral("Detector"), c);
    se_RxThreshold = CfgWidgets::Spin(det, "se_RxThreshold", 0, 100);
    seRxDetectWidth = CfgWidgets::Spin(det, "seRxDetectWidth", 0, 10000);
    se_Lockout = CfgWidgets::Spin(det, "se_Lockout", 100, 10000);
    se_DetectorBandwidth = CfgWidgets::Spin(det, "se_DetectorBandwidth", 1, 500);
    auto* detl = new QFormLayout(det);
    detl->addRow(QStringLiteral("Threshold dB"), se_RxThreshold);
    detl->addRow(QStringLiteral("Width us"), seRxDetectWidth);
    detl->addRow(QStringLiteral("Lockout us"), se_Lockout);
    detl->addRow(QStringLiteral("Bandwidth kHz"), se_DetectorBandwidth);

    auto* timing = new QGroupBox(QStringLiteral("Timing"), c);
    se_BottomDelay = CfgWidgets::Spin(timing, "se_BottomDelay", 10, 10000);
    se_AcquisitionTime = CfgWidgets::Spin(timing, "se_AcquisitionTime", 10, 10000);
    se_PingInterval = CfgWidgets::Spin(timing, "se_PingInterval", 1, 1000);
    se_ScanTime = CfgWidgets::Spin(timing, "se_ScanTime", 1, 1000);
    se_SampleTime = CfgWidgets::Spin(timing, "se_SampleTime", 10, 1000);
    se_AuxOutputRate = CfgWidgets::Spin(timing, "se_AuxOutputRate", 1, 100);
    auto* timl = new QFormLayout(timing);
    timl->addRow(QStringLiteral("Bottom Delay us"), se_BottomDelay);
    timl->addRow(QStringLiteral("Acquisition us"), se_AcquisitionTime);
    timl->addRow(QStringLiteral("Ping Interval ms"), se_PingInterval);
    timl->addRow(QStringLiteral("Scan Time ms"), se_ScanTime);
    timl->addRow(QStringLiteral("Sample Time us"), se_SampleTime);
    timl->addRow(QStringLiteral("Aux Output Rate"), se_AuxOutputRate);

    auto* modes = new QGroupBox(QStringLiteral("Modes"), c);
    ck_GroundTrack = CfgWidgets::Check(modes, "ck_GroundTrack", QStringLiteral("Ground Track"));
    ck_WaterTrack = CfgWidgets::Check(modes, "ck_WaterTrack", QStringLiteral("Water Track"));
    ck_AutoRange = CfgWidgets::Check(modes, "ck_AutoRange", QStringLiteral("Auto Range"));
    ck_AuxPortOP = CfgWidgets::Check(modes, "ck_AuxPortOP", QStringLiteral("Aux Port Output"));
    ck_AutoRun = CfgWidgets::Check(modes, "ck_AutoRun", QStringLiteral("Auto Run"));
    auto* model = new QVBoxLayout(modes);
    for (QCheckBox* b : {ck_GroundTrack, ck_WaterTrack, ck_AutoRange, ck_AuxPortOP, ck_AutoRun})
        model->addWidget(b);

    auto* transducers = new QGroupBox(QStringLiteral("Transducers"), c);
    gr_AzDec = new QTableWidget(TDopplerCfg::Transducers, 2, transducers);
    gr_AzDec->setObjectName(QStringLiteral("gr_AzDec"));
    gr_AzDec->setHorizontalHeaderLabels({QStringLiteral("Azimuth"), QStringLiteral("Decln")});
    gr_AzDec->setVerticalHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    (new QVBoxLayout(transducers))->addWidget(gr_AzDec);

    auto* general = new QGroupBox(QStringLiteral("General"), c);
    se_VOSmmpersec = CfgWidgets::Spin(general, "se_VOSmmpersec", 1000000, 2000000);
    se_DopClock = CfgWidgets::Spin(general, "se_DopClock", 50000000, 150000000);
    auto* genl = new QFormLayout(general);
    genl->addRow(QStringLiteral("Sound Speed mm/s"), se_VOSmmpersec);
    genl->addRow(QStringLiteral("Clock"), se_DopClock);

    auto* board = new QGroupBox(QStringLiteral("Board Revision"), c);
    lbBoardName = new QLabel(board);
    lbBoardName->setObjectName(QStringLiteral("lbBoardName"));
    panFpgaInfo = new QLabel(board);
    panFpgaInfo->setObjectName(QStringLiteral("panFpgaInfo"));
    auto* boardl = new QVBoxLayout(board);
    boardl->addWidget(lbBoardName);
    boardl->addWidget(panFpgaInfo);

    const CfgWidgets::TFileButtons files = CfgWidgets::SaveLoadRow(this, c, TDopplerCfg::LoadLength);
    btnSaveCfg = files.Save;
    btnLoadCfg = files.Load;

    auto* grid = new QGridLayout(c);
    grid->addWidget(tx, 0, 0);
    grid->addWidget(rx, 1, 0);
    grid->addWidget(det, 2, 0);
    grid->addWidget(timing, 0, 1);
    grid->addWidget(general, 1, 1);
    grid->addWidget(modes, 2, 1);
    grid->addWidget(transducers, 0, 2);
    grid->addWidget(board, 1, 2);
    grid->addLayout(files.Row, 3, 0, 1, 3);
}

void TfrmDopplerCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    TDopplerCfg f;
    f.Load(Cfg);
    CfgWidgets::SetClamped(seRxFiltLen, f.RxFiltLen);
    seRxFiltAlpha->setValue(f.RxFiltAlpha);
    CfgWidgets::SetClamped(se_RxTvgSlope, f.RxTvgSlope);
    CfgWidgets::SetClamped(seRssiOffset, f.RssiOffset);
    CfgWidgets::SetClamped(se_RxThreshold, f.RxThreshold);
    CfgWidgets::SetClamped(seRxDetectWidth, f.RxDetectWidth);
    CfgWidgets::SetClamped(seTxF, f.TxF);
    CfgWidgets::SetClamped(seTxPulseLen, f.TxPulseLen);
    CfgWidgets::SetClamped(seTxDuty, f.TxDuty);
    CfgWidgets::SetClamped(se_RxGain, f.RxGain);
    for (int i = 0; i < TDopplerCfg::Transducers; ++i) {
        gr_AzDec->setItem(i, 0, new QTableWidgetItem(QString::number(f.Azimuth[size_t(i)])));
        gr_AzDec->setItem(i, 1, new QTableWidgetItem(QString::number(f.Decln[size_t(i)])));
    }
    CfgWidgets::SetClamped(se_Lockout, f.Lockout);
    CfgWidgets::SetClamped(se_DetectorBandwidth, f.DetectorBandwidth);
    CfgWidgets::SetClamped(se_BottomDelay, f.BottomDelay);
    CfgWidgets::SetClamped(se_AcquisitionTime, f.AcquisitionTime);
    CfgWidgets::SetClamped(se_PingInterval, f.PingInterval);
    CfgWidgets::SetClamped(se_ScanTime, f.ScanTime);
    CfgWidgets::SetClamped(se_SampleTime, f.SampleTime);
    CfgWidgets::SetClamped(se_AuxOutputRate, f.AuxOutputRate);
    ck_GroundTrack->setChecked(f.GroundTrack);
    ck_WaterTrack->setChecked(f.WaterTrack);
    ck_AutoRange->setChecked(f.AutoRange);
    ck_AuxPortOP->setChecked(f.AuxPortOP);
    ck_AutoRun->setChecked(f.AutoRun);
    CfgWidgets::SetClamped(se_VOSmmpersec, f.SoundSpeed);
    CfgWidgets::SetClamped(se_DopClock, f.DopClock);
    lbBoardName->setText(CfgFields::BoardName(*this));
    ShowFpgaInfo();
}

void TfrmDopplerCfgSetup::readGrid(TCfgInputCheck& Check, TDopplerCfg& Fields) const
{
    constexpr int64_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    for (int i = 0; i < TDopplerCfg::Transducers; ++i) {
        if (auto v = Check.Cell(gr_AzDec, i, 0, lo, hi))
            Fields.Azimuth[size_t(i)] = int16_t(*v);
        if (auto v = Check.Cell(gr_AzDec, i, 1, lo, hi))
            Fields.Decln[size_t(i)] = int16_t(*v);
    }
}

QString TfrmDopplerCfgSetup::ControlsError()
{
    TCfgInputCheck check;
    TDopplerCfg unused;
    readGrid(check, unused);
    return check.Error();
}

void TfrmDopplerCfgSetup::ControlsToCfg()
{
    TDopplerCfg f;
    f.Load(Cfg);
    TCfgInputCheck check;
    readGrid(check, f);   // the base refuses to store while a cell is refused
    f.RxFiltLen = uint32_t(seRxFiltLen->value());
    f.RxFiltAlpha = seRxFiltAlpha->value();
    f.RxTvgSlope = uint16_t(se_RxTvgSlope->value());
    f.RssiOffset = uint8_t(seRssiOffset->value());
    f.RxThreshold = uint8_t(se_RxThreshold->value());
    f.RxDetectWidth = uint16_t(seRxDetectWidth->value());
    f.TxF = uint32_t(seTxF->value());
    f.TxPulseLen = uint32_t(seTxPulseLen->value());
    f.TxDuty = uint8_t(seTxDuty->value());
    f.RxGain = uint8_t(se_RxGain->value());
    f.Lockout = uint16_t(se_Lockout->value());
    f.DetectorBandwidth = uint16_t(se_DetectorBandwidth->value());
    f.BottomDelay = uint16_t(se_BottomDelay->value());
    f.AcquisitionTime = uint16_t(se_AcquisitionTime->value());
    f.PingInterval = uint16_t(se_PingInterval->value());
    f.ScanTime = uint16_t(se_ScanTime->value());
    f.SampleTime = uint16_t(se_SampleTime->value());
    f.AuxOutputRate = uint8_t(se_AuxOutputRate->value());
    f.GroundTrack = ck_GroundTrack->isChecked();
    f.WaterTrack = ck_WaterTrack->isChecked();
    f.AutoRange = ck_AutoRange->isChecked();
    f.AuxPortOP = ck_AuxPortOP->isChecked();
    f.AutoRun = ck_AutoRun->isChecked();
    f.SoundSpeed = uint32_t(se_VOSmmpersec->value());
    f.DopClock = uint32_t(se_DopClock->value());
    f.Store(Cfg);
}
