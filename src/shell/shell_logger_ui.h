/*
 * Declares the console's TLoggerUi, which shows the logger's dialogs and replay window.
 */
#pragma once

// The logger's dialogs and replay window as the console shows them.

#include "log/logger_ui.h"

#include <QPointer>

class TfrmLoggerSetup;

class TShellLoggerUi : public TLoggerUi
{
public:
    bool AskLogFile(const QString& Folder, QString& FileName, bool& Overwrite) override;
    bool AskReplayFile(const QString& Folder, QString& FileName) override;
    void Warn(const QString& Text, const QString& Caption) override;
    void ShowSetup(TLogger* Logger) override;
    void RefreshSetup(TLogger* Logger) override;
    TReplayWindow* CreateReplayWindow(TLogger* Logger) override;


private:
    // Set only while ShowSetup's dialog exists; null at all other times.
    QPointer<TfrmLoggerSetup> setup;
};
