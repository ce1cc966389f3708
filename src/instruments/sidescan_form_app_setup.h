#pragma once

// The Sidescan pane's "App Setup" popup: the pane's hints at once, and which popups its menu
// offers (editable only in service mode), written back when the popup goes. The boxes are
// filled on creation.

#include "shell/app_setup_boxes.h"
#include "shell/popup.h"

#include <QPointer>

#include <optional>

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
    QGroupBox* MenuVisibility() const { return menuFlags->Group(); }

private:
    void writeBack();

    QCheckBox* chkHints = nullptr;
    std::optional<TMenuFlagBoxes> menuFlags;
};
