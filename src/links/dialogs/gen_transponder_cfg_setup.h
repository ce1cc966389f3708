#pragma once

// "V4 Generic Transponder Setup": the generic transponder's receivers (DDS and two look-up
// tables, which this dialog keeps off), transmitter, timing and pinger.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/gen_transponder_cfg.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TfrmGenTransponderV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmGenTransponderV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    // Rate, taps and MAC time of the filter on the page shown, over the MAC blocks of the
    // receiver of the transmit mode.
    void ShowFilter();

    // One page of pgRxCfg: its controls end in Dds, Lut0, Lut1.
    struct TRxPage {
        QSpinBox* seRxFStart;
        QSpinBox* seRxFEnd;
        QSpinBox* seRxFiltLen;
        QDoubleSpinBox* seRxFiltAlpha;
        QSpinBox* seRssiOffset;
        QSpinBox* seRxThreshold;
        QSpinBox* seRxDetectWidth;
        QSpinBox* seRxDetectOffset;
        QSpinBox* seTurnAroundTime;
        QSpinBox* seLockoutTime;
        QSpinBox* seResponderTMOTime;
    };

    QLabel* panBoardRev;
    QTabWidget* pgRxCfg;
    std::array<TRxPage, TGenTransponderCfg::Receivers> RxPages;
    QLabel* panRxFrequency;
    QLabel* panTaps;
    QLabel* panMacTime;
    QLabel* panMAC_Blocks;
    QSpinBox* seTxFStart;
    QSpinBox* seTxFEnd;
    QSpinBox* seTxPulseLen;
    QSpinBox* seTxDuty;
    QLabel* lblTxVoltage;
    QComboBox* cmbTxVoltage;
    QSpinBox* seTxPulseInterval;
    QSpinBox* seNTxPulses;
    QComboBox* cmbTxMode;
    QCheckBox* cbRxGain1;
    QCheckBox* cbRxGain2;
    QCheckBox* chkInhibitMk1;
    QCheckBox* chkMk1OverWrite;
    QCheckBox* chkSendStatusOnPing;
    QCheckBox* chkInhibitRx;
    QCheckBox* chkHalfDuplex;
    QCheckBox* chkDebugTestMode;
    QCheckBox* chkDebugShowInfo;
    QCheckBox* chkEnablePinger;
    QSpinBox* sePingerTMOTime;
    QSpinBox* sePingerIntervalTime;
    QSpinBox* seStartupDelay;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;

private:
    TGenTransponderCfg cfg;
    bool filterReleased = false;   // the filter display waits for the whole load
};
