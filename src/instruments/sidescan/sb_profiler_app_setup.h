#pragma once

// The SB profiler pane's "App Setup" popup: hints, which popups the menus offer (service mode
// only, written back when the popup goes), the altitude as the console's global one and the two
// echo strips (applied at once).

#include "shell/app_setup_boxes.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class TbaSBProfilerForm;

class TfrmPopupSBProfilerAppSetup : public TfrmPopupAppSetup
{
    Q_OBJECT
public:
    TfrmPopupSBProfilerAppSetup(QWidget* Owner, QObject* Data);

    QPointer<TbaSBProfilerForm> Form;
};
