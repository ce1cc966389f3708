#pragma once

// The Sonar pane's "App Setup" popup: which popups and menu items the pane offers, whether the
// head's aux compass and CTD values feed the console's global values, the attitude sensor's
// depth offset. Boxes are filled on creation; the hints and the global CTD and depth-offset
// choices apply at once, everything is written back when the popup goes. The menu flags are
// editable only in service mode.

#include "shell/app_setup_boxes.h"

#include <QPointer>


class QCheckBox;
class QPushButton;
class TbaSonarForm;

class TfrmPopupSonarAppSetup : public TfrmPopupAppSetup
{
    Q_OBJECT
public:
    TfrmPopupSonarAppSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupSonarAppSetup() override;

    QPointer<TbaSonarForm> Form;
    QPushButton* ZeroButton() const { return butZero; }

private:
    void writeBack();

    QPushButton* butZero = nullptr;
    QCheckBox* chkIsGlobalCompass = nullptr;
    QCheckBox* chkIsGlobalAttitude = nullptr;
    QCheckBox* chkIsGlobalCTD = nullptr;
    QCheckBox* chkAttitudeDepthOffset = nullptr;
};
