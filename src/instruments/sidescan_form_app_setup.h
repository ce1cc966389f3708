#pragma once

// The Sidescan pane's "App Setup" popup: the pane's hints at once, and which popups its menu
// offers (editable only in service mode), written back when the popup goes. The boxes are
// filled on creation.

#include "shell/popup.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QGroupBox;
class TbaSidescanForm;

class TfrmPopupSidescanAppSetup : public TfrmPopup
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 169, ClientHeight = 121;

    TfrmPopupSidescanAppSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupSidescanAppSetup() override;

    QPointer<TbaSidescanForm> Form;
    QCheckBox* Box(const QString& Name) const;   // by object name ("chkHints")
    QGroupBox* MenuVisibility() const { return gbMenu; }

private:
    struct FlagBox
    {
        QCheckBox* Box;
        QString Flag;
    };
    void writeBack();

    QGroupBox* gbMenu = nullptr;
    QCheckBox* chkHints = nullptr;
    std::vector<FlagBox> flags;
};
