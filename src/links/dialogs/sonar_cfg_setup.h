#pragma once

// "Sonar Setup": the configuration dialog of the older scanning sonar heads (head type 1):
// sensor fits, per-channel calibration, transducer geometry, scanning axes and parametric
// transmit settings. The bytes are TSonarCfg's; this is only the view of them.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/sonar_cfg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class TCfgInputCheck;

class TfrmSonarCfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmSonarCfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    // grChan's rows, in order.
    enum {
        rowPrfCal, rowSonCal, rowTxF, rowRxF, rowSlope,
        rowXdcrA, rowXdcrB = rowXdcrA + 6, rowAdLow = rowXdcrB + 6,
        ChanRows
    };
    // grAxis's columns; grParametric's columns.
    enum { colSpR, colSpd, colLL, colRL, colGain, AxisCols };
    enum { colCFStart, colCFEnd, colCFOpCycles, colTxVolts, ParametricCols };

    QCheckBox* chkHasMotor;
    QCheckBox* chkHasAux;
    QCheckBox* chkRollSensor;
    QCheckBox* chkPressure;
    QCheckBox* chkFireBothChans;
    QCheckBox* chkEmuV18;
    QSpinBox* seV18Node;
    QComboBox* cbBoardRev;
    QCheckBox* chkAux1Sec;
    QCheckBox* chkDualAxis;
    QCheckBox* chkStabilised;
    QCheckBox* chkHalfDuplex;
    QCheckBox* chkDualSynth;
    QLineEdit* edtElScanCode;
    QTableWidget* grMDO;
    QTableWidget* grChan;
    QTableWidget* grAxis;
    QTableWidget* grParametric;

private:
    // Reads the controls into Son; a cell the check refuses keeps Son's value.
    void ReadControls(TSonarCfg& Son, TCfgInputCheck& Check) const;
};
