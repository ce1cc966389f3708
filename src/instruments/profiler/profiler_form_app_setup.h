#pragma once

// The Profiler pane's "App Setup" popup: the pane's hints at once, and which popups its menu
// offers (editable only in service mode), written back when the popup goes. The boxes are
// filled on creation.

#include "shell/app_setup_boxes.h"

#include <QPointer>

class TbaProfilerForm;

class TfrmPopupProfilerAppSetup : public TfrmPopupAppSetup
{
    Q_OBJECT
public:
    TfrmPopupProfilerAppSetup(QWidget* Owner, QObject* Data);

    QPointer<TbaProfilerForm> Form;
};
