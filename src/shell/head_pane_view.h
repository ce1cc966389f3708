#pragma once

// What every head application's pane asks of its form, whatever the head: the settings store and
// keys, a message for the main window, the hand controller's panel, the master LED and the
// range read-out's format. Each pane's view adds what only that pane shows.

#include <QString>

class TRegistryCtrl;

class THeadPaneView
{
public:
    virtual ~THeadPaneView() = default;
    // The settings store and the pane's key in it (none: nothing is read or written), the head's
    // settings key, and whether the pane plays a log.
    virtual TRegistryCtrl* PaneSettings() const = 0;
    virtual QString PaneKey() const = 0;
    virtual QString PaneHeadKey() const = 0;
    virtual bool PaneReplaying() const = 0;
    // A short message for the main window.
    virtual void PaneMessage(const QString& Text) = 0;

    virtual void ShowVuskPanel(bool Show) = 0;
    // The LED lit while the pane may send to its head, blinking while paused.
    virtual void ShowMaster(bool CanSend, bool Paused) = 0;
    virtual void SetRangeFormat(const QString& Format) = 0;
};
