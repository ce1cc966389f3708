#pragma once

// "App Setup" of the Tavix pane: hints, units, the operator texts, the depth divisor and its
// reset, the alarms, beeps and remembered turns, and the head enables (a head without a key name
// has its box disabled). Filled from the pane at creation; the change handlers act only once the
// popup is ready, so the filling changes nothing. Spin values outside a control's range are not
// applied.

#include "shell/app_setup_boxes.h"

#include <QPointer>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFloatSpinEdit;
class TbaTavixForm;

class TfrmPopupTavixAppSetup : public TfrmPopupAppSetup
{
    Q_OBJECT
public:
    TfrmPopupTavixAppSetup(QWidget* Owner, QObject* Data);

    QPointer<TbaTavixForm> Form;

    QComboBox* cbUnits = nullptr;
    std::array<QLineEdit*, 5> edtTexts{};   // ID1, ID2, User1..User3
    TFloatSpinEdit* seDensity = nullptr;
    QPushButton* btnResetDepth = nullptr;
    QSpinBox* seTurnAlarm = nullptr;
    QSpinBox* seTempAlarm = nullptr;
    QSpinBox* seBatVAlarm = nullptr;
    QSpinBox* seWaterAlarm = nullptr;
    QCheckBox* chkAlarmBeeps = nullptr;
    QCheckBox* chkRememberTurns = nullptr;
    std::array<QCheckBox*, 5> chkEnables{};   // Tavix 1, Tavix 2, Sonar 1, Bathy 1, Bathy 2
};
