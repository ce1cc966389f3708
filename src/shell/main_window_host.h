#pragma once

// TMainWindowHost: what a pane and the shell's dialogs need of the program's main window,
// whichever window that is. Each program installs its own; a pane works under any host, or
// under none (keys then go nowhere and dialogs have no parent).

#include <QString>

#include <cstdint>

class QWidget;
class TAppList;

class TMainWindowHost
{
public:
    virtual ~TMainWindowHost() = default;

    // The window that dialogs, file choosers and prompts are shown over.
    virtual QWidget* DialogParent() = 0;
    // A hand-controller key no pane kept for itself (cycle, zoom, the log's auto switch).
    virtual void HandleVuskKey(uint8_t Key) = 0;
    // A short message in the status bar.
    virtual void ShowAppMessage(const QString& Text) = 0;
    // The open application's panes; none where the window keeps no list.
    virtual const TAppList* Panes() const { return nullptr; }
};

// Host: the program's main window, or none. The host uninstalls itself before it goes.
void InstallMainWindowHost(TMainWindowHost* Host);
TMainWindowHost* MainWindowHost();
// The installed host's dialog parent, or none.
QWidget* MainWindowDialogParent();
