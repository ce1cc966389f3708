#pragma once

// The SB profiler pane's "App Setup" popup: hints, which popups the menus offer (service mode
// only, written back when the popup goes), the altitude as the console's global one and the two
// echo strips (applied at once).

#include "shell/popup.h"

#include <QPointer>

#include <functional>
#include <vector>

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
    QGroupBox* MenuVisibility() const { return grpMenu; }

private:
    struct FlagBox
    {
        QCheckBox* Box;
        bool* Flag;
    };
    void writeBack();

    QGroupBox* grpMenu = nullptr;
    std::vector<FlagBox> flags;
    QCheckBox* chkHints = nullptr;
};
