#pragma once

// "V4 Transponder Setup": the five receiver configurations of a V4 transponder (DDS and four
// look-up tables) with their timing, and its transmitter.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/transponder_cfg.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TfrmTransponderV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmTransponderV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    // Rate, taps and their time for the bandwidth of the page shown.
    void ShowRxDisplay();

    // One page of pgRxCfg: its controls end in Dds, Lut0 .. Lut3.
    struct TRxPage {
        QSpinBox* seRxFStart;
        QSpinBox* seRxFEnd;
        QSpinBox* seRxFiltBW;
        QDoubleSpinBox* seRxFiltAlpha;
        QSpinBox* seRxThreshold;
        QSpinBox* seRxDetectWidth;
        QSpinBox* seTurnAroundTime;
        QSpinBox* seLockoutTime;
        QSpinBox* seResponderTMOTime;
    };

    QLabel* panBoardRev;
    QTabWidget* pgRxCfg;
    std::array<TRxPage, TTransponderCfg::Receivers> RxPages;
    QLabel* panRxFrequency;
    QLabel* panRxTaps;
    QLabel* panRxTime;
    QSpinBox* seTxFStart;
    QSpinBox* seTxFEnd;
    QSpinBox* seTxPulseLen;
    QSpinBox* seTxPulseInterval;
    QSpinBox* seNTxPulses;
    QComboBox* cmbTxVoltage;
    QSpinBox* seTxDuty;
    QCheckBox* cbRxGain1;
    QCheckBox* cbRxGain2;
    QSpinBox* seRxADCOffset;
    QComboBox* cmbTxMode;
    QCheckBox* chkInhibitMk1;
    QCheckBox* chkMk1OverWrite;
    QCheckBox* chkSendStatusOnPing;
    QCheckBox* chkInhibitRx;
    QCheckBox* chkHalfDuplex;
    QCheckBox* chkDebugTestMode;
    QCheckBox* chkDebugShowInfo;
    QSpinBox* seStartupDelay;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;

private:
    TTransponderCfg cfg;
};
