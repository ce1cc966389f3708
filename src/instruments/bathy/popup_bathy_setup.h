#pragma once

// "Bathy Setup": where density, barometer and sound velocity come from, the depth alarm and
// whether the pane shows salinity or conductivity. Edits its TConBathy.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class TConBathy;
class TFloatSpinEdit;

class TfrmPopupBathySetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupBathySetup(QWidget* Owner, QObject* Data);

    QPointer<TConBathy> Bathy;
    QComboBox* cmbManVOS;
    QComboBox* cmbManDens;
    QComboBox* cmbManBaro;
    QGroupBox* grpOnFailure;
    QCheckBox* chkAlarmOn;
    TFloatSpinEdit* seAlarmMin;
    TFloatSpinEdit* seAlarmMax;
    QRadioButton* radSalinity;
    QRadioButton* radConductivity;
};
