#pragma once

// The Profiler pane's "App Setup" popup: the pane's hints at once, and which popups its menu
// offers (editable only in service mode), written back when the popup goes. The boxes are
// filled on creation.

#include "shell/popup.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QGroupBox;
class TbaProfilerForm;

class TfrmPopupProfilerAppSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupProfilerAppSetup(QWidget* Owner, QObject* Data);
    ~TfrmPopupProfilerAppSetup() override;

    QPointer<TbaProfilerForm> Form;
    QCheckBox* Box(const QString& Name) const;   // by object name ("chkHints")
    QGroupBox* MenuVisibility() const { return grpMenu; }

private:
    struct FlagBox
    {
        QCheckBox* Box;
        QString Flag;
    };
    void writeBack();

    QGroupBox* grpMenu = nullptr;
    QCheckBox* chkHints = nullptr;
    std::vector<FlagBox> flags;
};
