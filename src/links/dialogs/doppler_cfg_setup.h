/*
 * Declares the Doppler setup dialog on top of TBasicUserCfgSetupForm. The constructor fills the
 * public widget pointers, and CfgToControls shows a TDopplerCfg loaded from the block.
 * ControlsError reports the first refused grid cell, and ControlsToCfg writes the widgets back
 * through TDopplerCfg::Store. The forward declarations keep Qt widget headers out of files that
 * include this one.
 */
#pragma once

// "Doppler Setup": the board-user block of a Doppler log head (generic subtypes 7 and 8).

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/doppler_cfg.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class TCfgInputCheck;

class TfrmDopplerCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmDopplerCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    QSpinBox* seRxFiltLen;
    QDoubleSpinBox* seRxFiltAlpha;
    QSpinBox* se_RxTvgSlope;
    QSpinBox* seRssiOffset;
    QSpinBox* se_RxThreshold;
    QSpinBox* seRxDetectWidth;
    QSpinBox* seTxF;
    QSpinBox* seTxPulseLen;
    QSpinBox* seTxDuty;
    QSpinBox* se_RxGain;
    // Rows are transducers and the columns are azimuth then declination; readGrid checks each cell
    // against the int16 range.
    QTableWidget* gr_AzDec;
    QSpinBox* se_Lockout;
    QSpinBox* se_DetectorBandwidth;
    QSpinBox* se_BottomDelay;
    QSpinBox* se_AcquisitionTime;
    QSpinBox* se_PingInterval;
    QSpinBox* se_ScanTime;
    QSpinBox* se_SampleTime;
    QSpinBox* se_AuxOutputRate;
    QCheckBox* ck_GroundTrack;
    QCheckBox* ck_WaterTrack;
    QCheckBox* ck_AutoRange;
    QCheckBox* ck_AuxPortOP;
    QCheckBox* ck_AutoRun;
    QSpinBox* se_VOSmmpersec;
    QSpinBox* se_DopClock;
    QLabel* lbBoardName;
    QLabel* panFpgaInfo;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;

private:
    // Reads the grid into Fields; the first refusal is in Check.
    void readGrid(TCfgInputCheck& Check, TDopplerCfg& Fields) const;
};
