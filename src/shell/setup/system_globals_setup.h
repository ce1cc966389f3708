#pragma once

// TfrmSystemGlobalsSetup: the "Environment" popup of the global values node. Every edit goes
// straight into the node through its clamped setters, and the popup follows values changed
// elsewhere (the command server, a peer console) while it exists.

#include "sensors/con_globals.h"
#include "widgets/popup.h"

#include <QPointer>

#include <array>

class QLabel;
class TFloatSpinEdit;
class TNotifyList;

class TfrmSystemGlobalsSetup : public TfrmPopup
{
    Q_OBJECT
public:
    // Data is the global values node (the current one when it is not).
    TfrmSystemGlobalsSetup(QWidget* Owner, QObject* Data);
    ~TfrmSystemGlobalsSetup() override;

    TFloatSpinEdit *seManualVOS, *seDensity, *seManualBarometer, *seLatitude, *seBarometerOffset,
        *seBarometerHeight;
    QLabel* panLocGravity;

    TConGlobals* Globals() const { return globals.data(); }

private:
    // The node's lists this popup listens to.
    std::array<TNotifyList*, 5> lists() const;
    // Sets Edit from the node unless the operator is typing in it.
    void showValue(TFloatSpinEdit* Edit, double Value);

    QPointer<TConGlobals> globals;
};

// The node's hooks: open (at the main form) or release the popup, and whether it is open.
void ShowSystemGlobalsSetup(TConGlobals& Globals, QObject* MainForm, bool Show);
bool SystemGlobalsSetupVisible(const TConGlobals& Globals);

// Installs the node's shell hooks: the GPS setup dialog and this popup.
void InstallGlobalsUi();
