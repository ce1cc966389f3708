#pragma once

// TfrmDigEchosounderV4CfgSetup: "Digital Echosounder Setup", the configuration dialog of the
// digital echosounder and altimeter heads (head type 15, subtypes 10, 16 and 26). The fields and
// their rules are in TEchosounderCfg; the receive filter is recomputed through the head on
// every change of the receive edits.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/echosounder_cfg.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TfrmDigEchosounderV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmDigEchosounderV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;

    void GenerateFilter();
    void btnLoadCfgClick();

    QWidget* panCfg;
    QGroupBox* gbFpga;
    QGroupBox* gbCalibration;
    QGroupBox* gbCommsMode;
    QLabel* panFpgaInfo;
    QLabel* panBoardRev;
    QLabel* panCalOffset;
    QLabel* panCalQuality;
    QLabel* panCalStatus;
    QLabel* panRxFrequency;
    QLabel* panMAC_Blocks;
    QLabel* panRxTaps;
    QLabel* panMacTime;
    QLabel* lblTxVoltage;

    QSpinBox* seRxFStart;
    QSpinBox* seRxFEnd;
    QSpinBox* seRxFiltLen;
    QDoubleSpinBox* seRxFiltAlpha;
    QSpinBox* seTvgSlope;
    QSpinBox* seRssiOffset;
    QSpinBox* seRxThreshold;
    QSpinBox* seRxDetectWidth;
    QSpinBox* seRxDetectOffset;
    QSpinBox* seRxDetectTimeout;
    QSpinBox* seTxFStart;
    QSpinBox* seTxFEnd;
    QSpinBox* seTxPulseLen;
    QSpinBox* seTxDuty;
    QComboBox* cmbTxVoltage;

    QCheckBox* chkHalfDuplex;
    QComboBox* cbCommsModeMain;
    QComboBox* cbCommsModeAux;
    QComboBox* cmbOutputFormat;
    QCheckBox* chkFishFilter;
    QCheckBox* chkMaxNoEcho;
    QSpinBox* seRange;
    QSpinBox* seLockout;
    QSpinBox* seAgcSetpoint;
    QSpinBox* seAgcMin;
    QSpinBox* seAgcMax;
    QSpinBox* seAgcGain;
    QSpinBox* seAgcMinTxDuty;
    QCheckBox* chkAgcOn;
    QCheckBox* chkAgcTxDutyOn;
    QCheckBox* chkTvgOn;
    QCheckBox* chkInterrogate;
    QSpinBox* seRepeatRate;
    QDoubleSpinBox* seVOS;
    QCheckBox* chkNetworded;
    QSpinBox* seAddress;
    QSpinBox* seAuxCommRate;
    QCheckBox* chkV4Mode;

    QPushButton* btnCalibrate;
    QPushButton* btnZeroCalibrate;
    QPushButton* btnLoadCfg;
    QPushButton* btnSaveCfg;

private:
    TEchosounderCfg fields;   // as loaded: what the controls do not edit rides along
};
