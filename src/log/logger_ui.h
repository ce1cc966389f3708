#pragma once

// What the logger asks of the user interface: its dialogs, the low-space warning and the replay
// window. The shell fills it in; without one (tests, a console without windows) the logger
// works on: no dialog is shown, and a replay runs until CloseReplay.

#include "core/date_time.h"

#include <QPoint>
#include <QString>

class TLogger;

// The replay window exists exactly while a replay runs; it paces the replay by calling
// TLogger::HandleReplayTurn every ReplaySpeed milliseconds unless paused. Closing it (by the user,
// or through Close) must end with TLogger::ReplayOff.
class TReplayWindow
{
public:
    virtual ~TReplayWindow() = default;
    // Placed at Pos (kept on the screen) and shown: pacing starts.
    virtual void ShowAt(const QPoint& Pos) = 0;
    virtual QPoint Position() const = 0;   // left and top, kept for the next replay
    virtual void ShowPosition(TDateTime Time) = 0;   // after every record played
    // The logger's loop, pause and sync flags; SyncEnabled is false while the replay has sound.
    virtual void ShowFlags(bool Cont, bool Pause, bool Sync, bool SyncEnabled) = 0;
    virtual void Close() = 0;
};

class TLoggerUi
{
public:
    virtual ~TLoggerUi() = default;
    // Save dialog: initial folder and name, "Log files (*.V4LOG)|*.V4LOG", title "Log On". True
    // with the chosen name; Overwrite says the user confirmed replacing an existing file.
    virtual bool AskLogFile(const QString& Folder, QString& FileName, bool& Overwrite) = 0;
    // Open dialog, title "Select Replay File"; True with an existing file chosen.
    virtual bool AskReplayFile(const QString& Folder, QString& FileName) = 0;
    // A warning box kept on top of every window.
    virtual void Warn(const QString& Text, const QString& Caption) = 0;
    virtual void ShowSetup(TLogger* Logger) = 0;   // modal
    virtual void RefreshSetup(TLogger* Logger) = 0;   // the setup dialog, when open, shows the values again
    // The window of the replay that is starting (not shown yet); owned by the shell.
    virtual TReplayWindow* CreateReplayWindow(TLogger* Logger) = 0;
};
