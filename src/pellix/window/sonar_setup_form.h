#pragma once

// TfrmOEMSonarSetup: the "Sonar Setup" popup of the single-sonar window, a thin form over the
// window's TPellixSonarHead (its data object): the speed of sound, the inverted-head bit, the
// direction a sector points and the picture's mounting rotation. Every change applies at once.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QDoubleSpinBox;
class QToolButton;

namespace Pellix {

class TPellixSonarHead;

class TfrmOEMSonarSetup : public TfrmPopup
{
    Q_OBJECT
public:
    // Data: the window's TPellixSonarHead; with anything else the controls do nothing.
    TfrmOEMSonarSetup(QWidget* Owner, QObject* Data);

    // The controls show the head's, the picture's and the environment's values.
    void FillControls();

    QDoubleSpinBox* seVOS;
    QCheckBox* chkInvert;
    QToolButton* butSectorDir;
    QDoubleSpinBox* seRotation;

private:
    QPointer<TPellixSonarHead> head;
};

// The caption of the sector-direction button for a sector mode ("270°" .. "0°").
QString SectorDirectionCaption(int SectorMode);

}  // namespace Pellix
