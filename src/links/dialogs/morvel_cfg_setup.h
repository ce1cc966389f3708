#pragma once

// TfrmMorvelV4CfgSetup: the surface hub's configuration dialog ("Morvel Setup"; "Zru Setup" for
// subtype 27). The USBL hub (subtype 19) adds the daughter board's page and the FPGA
// calibration; every hub shows a second FPGA line for the daughter board when one is fitted.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/morvel_cfg.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class TfrmMorvelV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmMorvelV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    void ShowFpgaInfo() override;
    QString ControlsError() override;

    void btnCalibrateClick();
    void btnZeroCalibrateClick();
    bool btnLoadCfgClick();   // true when a file was loaded

    QTabWidget* pcMorvel;
    QWidget* tsMorvel;
    QWidget* tsRuvel100;
    QWidget* tsCalibration;
    QComboBox* cbPortAMode;
    QComboBox* cbPortBMode;
    QComboBox* cbPortCMode;
    QComboBox* cbPortDMode;
    QComboBox* cbAvrAuxMode;
    QSpinBox* seBrightness;
    QGroupBox* rgArcnetMode;
    std::array<QRadioButton*, 2> rbArcnetMode;   // "Normal Analog", "TTL"
    QCheckBox* cbLedsOn;
    QLabel* panFpgaInfo;
    QGroupBox* gbDaughterFpga;
    QLabel* panDaughterFpgaInfo;
    QLabel* panRuvelBoardRev;
    QCheckBox* chkHasTransmit;
    QComboBox* cb_AttSenFit;
    QGroupBox* cgReceivers;
    std::array<QCheckBox*, TMorvelCfg::ReceiverCount> chkReceivers;   // "Rx0".."Rx3"
    QTableWidget* gr_Xdcrs;
    QTableWidget* grCalibrationData;
    QLabel* panCalStatus;
    QPushButton* btnCalibrate;
    QPushButton* btnZeroCalibrate;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;

private:
    TMorvelCfg fields;   // as last loaded: what a control that shows nothing keeps
};
