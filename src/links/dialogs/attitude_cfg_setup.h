#pragma once

// "Attitude Setup" (attitude heads, board type 5) and "Mini Attitude Sensor Setup" (generic
// subtype 23).

#include "links/dialogs/attitude_cfg.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTableWidget;
class TCfgInputCheck;

class TfrmAttitudeCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmAttitudeCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;

    QSpinBox* seUpdateRate;
    QCheckBox* chkPassThrough;
    QCheckBox* chkAllowBroadcast;
};

class TfrmAttSensCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmAttSensCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    QCheckBox* ck_V4Mode;
    QCheckBox* ck_ForceDefaults;
    QCheckBox* ck_AutoRun;
    QCheckBox* ck_Inverted;
    QComboBox* cb_OpFormat;
    QSpinBox* se_SerialNumber;
    QSpinBox* se_IntervalTime;
    QComboBox* cb_Sensor;
    QTableWidget* gr_Cal;
    QTableWidget* gr_CompassCal;
    QPushButton* btnSaveCfg;
    QPushButton* btnLoadCfg;

private:
    void showGroup(int Index);
    void sensorChanged(int Index);
    void calEdited();
    // Reads the shown group's cells into Fields. A Scale cell that still shows the stored value
    // keeps it, so that the seven decimals shown lose nothing. A refusal goes to Check, or to
    // ScaleError for a number no 32-bit float holds.
    void readCal(TCfgInputCheck& Check, QString& ScaleError, TAttSensCfg& Fields) const;

    int shownGroup = 0;
    bool filling = false;
};
