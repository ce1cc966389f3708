#pragma once

// What every application's pane asks of its form: the settings store and keys, and a message for
// the main window. A head application's pane also asks for the hand controller's panel, the
// master LED and the range read-out's format. Each pane's view adds what only that pane shows.

#include <QString>

class TConHead;
class TRegistryCtrl;

class TAppPaneView
{
public:
    virtual ~TAppPaneView() = default;
    // The settings store and the pane's key in it (none: nothing is read or written), the head's
    // settings key, and whether the pane plays a log.
    virtual TRegistryCtrl* PaneSettings() const = 0;
    virtual QString PaneKey() const = 0;
    virtual QString PaneHeadKey() const = 0;
    virtual bool PaneReplaying() const = 0;
    // A short message for the main window.
    virtual void PaneMessage(const QString& Text) = 0;
};

class THeadPaneView : public TAppPaneView
{
public:
    virtual void ShowVuskPanel(bool Show) = 0;
    // The LED lit while the pane may send to its head, blinking while paused.
    virtual void ShowMaster(bool CanSend, bool Paused) = 0;
    virtual void SetRangeFormat(const QString& Format) = 0;
};

// Tells View of the head's alive, version and user-config replies ("Alive From Head 3"); HeadName
// names the head in the text ("Tavix Head"). A pane with more to do on one of them sets that
// handler after this.
void ShowHeadReplies(TConHead& Head, TAppPaneView& View, const QString& HeadName = QStringLiteral("Head"));
