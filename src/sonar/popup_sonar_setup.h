#pragma once

// The Setup popup of a scanning head: control bits, screen lock, lockout, units and bins. What
// a control may change depends on who we are: only the master of the head edits it, some bits
// need service mode, and a sidescan head has no centre sensor, inversion, flyback, motor or
// stare switches.

#include "sonar/popup_head.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TConBasicSonar;
class TFloatSpinEdit;
class THeadBitCheckbox;
class THeadBooCheckbox;
class THeadSpinPanel;

class TfrmPopupSonarSetup : public TfrmPopupHead
{
    Q_OBJECT
public:
    TfrmPopupSonarSetup(QWidget* Owner, QObject* Data);

    void Loaded() override;
    void Refresh();    // screen lock, lockout, units and what is enabled
    void ShowBins();   // requested and actual bins

    THeadBitCheckbox* chk8Bit;
    THeadBitCheckbox* chkIgnoreSensor;
    THeadBitCheckbox* chkInvert;
    THeadBitCheckbox* chkSendDetects;
    QCheckBox* chkScreenLock;
    THeadBitCheckbox* chkFlyback;
    THeadBitCheckbox* chkMotorOff;
    THeadBitCheckbox* chkXmitOff;
    THeadBitCheckbox* chkStareLL;
    THeadBooCheckbox* chkFrequency;
    TFloatSpinEdit* seLockout;
    QComboBox* cbUnits;
    THeadSpinPanel* spBins;
    QLabel* panDataBins;

private:
    TConBasicSonar* sonar() const;
};
