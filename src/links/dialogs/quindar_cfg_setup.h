#pragma once

// "Digital Quindar Setup": the digital positioning transceiver's receive and transmit channel,
// its calibration and the receive filter it implies.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/quindar_cfg.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TfrmDigQuindarV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmDigQuindarV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    // The sample rate, taps and MAC time of the filter as entered (kept for the store).
    void GenerateFilter();

    QWidget* panCfg;
    QSpinBox* seRxFStart1;
    QSpinBox* seRxFEnd1;
    QSpinBox* seRxFiltLen1;
    QDoubleSpinBox* seRxFiltAlpha1;
    QSpinBox* seTvgSlope1;
    QSpinBox* seRssiOffset1;
    QSpinBox* seRxThreshold1;
    QSpinBox* seRxDetectWidth1;
    QSpinBox* seRxDetectOffset1;
    QSpinBox* seTxFStart1;
    QSpinBox* seTxFEnd1;
    QSpinBox* seTxPulseLen1;
    QSpinBox* seTxDuty1;
    QCheckBox* chkHalfDuplex;
    QLabel* panRxFrequency1;
    QLabel* panMAC_Blocks1;
    QLabel* panTaps1;
    QLabel* panMacTime1;
    QLabel* panBoardRev;
    QLabel* panFpgaInfo;
    QGroupBox* gbCalibration;
    QLabel* panCalValue;
    QLabel* panCalQuality;
    QLabel* panCalStatus;
    QPushButton* btnCalibrate;
    QPushButton* btnZero;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;

private:
    TQuindarCfg cfg;
};
