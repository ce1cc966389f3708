#pragma once

// The SB profiler pane's "App Setup" popup: hints, which popups the menus offer (service mode
// only, written back when the popup goes), the altitude as the console's global one and the two
// echo strips (applied at once).

#include "shell/app_setup_boxes.h"
#include "shell/popup.h"

#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class TbaSBProfilerForm;

class TfrmPopupSBProfilerAppSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSBProfilerAppSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupSBProfilerAppSetup() override;

    QPointer<TbaSBProfilerForm> Form;
    QCheckBox* Box(const QString& Name) const;   // by object name ("chkHints")
    QGroupBox* MenuVisibility() const { return menuFlags->Group(); }

private:
    void writeBack();

    std::optional<TMenuFlagBoxes> menuFlags;
    QCheckBox* chkHints = nullptr;
};
