#pragma once

// The Sidescan pane's "App Setup" popup: the pane's hints at once, and which popups its menu
// offers (editable only in service mode), written back when the popup goes. The boxes are
// filled on creation.

#include "shell/app_setup_boxes.h"

#include <QPointer>

class TbaSidescanForm;

class TfrmPopupSidescanAppSetup : public TfrmPopupAppSetup
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 169, ClientHeight = 121;

    TfrmPopupSidescanAppSetup(QWidget* Owner, QObject* Data);

    QPointer<TbaSidescanForm> Form;
};
