#pragma once

// The Sonar pane's "App Setup" popup: which popups and menu items the pane offers, whether the
// head's aux compass and CTD values feed the console's global values, the attitude sensor's
// depth offset. Boxes are filled on creation; the hints and the global CTD and depth-offset
// choices apply at once, everything is written back when the popup goes. The menu flags are
// editable only in service mode.

#include "shell/popup.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TbaSonarForm;

class TfrmPopupSonarAppSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSonarAppSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupSonarAppSetup() override;

    QPointer<TbaSonarForm> Form;
    QCheckBox* Box(const QString& Name) const;   // by object name ("chkHints")
    QGroupBox* MenuVisibility() const { return grpMenu; }
    QPushButton* ZeroButton() const { return butZero; }

private:
    struct FlagBox
    {
        QCheckBox* Box;
        QString Flag;
    };
    void writeBack();

    QGroupBox* grpMenu = nullptr;
    QPushButton* butZero = nullptr;
    std::vector<FlagBox> flags;
    QCheckBox* chkHints = nullptr;
    QCheckBox* chkIsGlobalCompass = nullptr;
    QCheckBox* chkIsGlobalAttitude = nullptr;
    QCheckBox* chkIsGlobalCTD = nullptr;
    QCheckBox* chkAttitudeDepthOffset = nullptr;
};
