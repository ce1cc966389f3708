/*
 * Implements the logger's UI hooks with Qt dialogs parented to the main window: save and open
 * dialogs limited to .V4LOG files, an always-on-top warning box, the modal setup dialog, and the
 * replay window. ShowSetup keeps a guarded pointer to its dialog while exec runs, so RefreshSetup
 * can redraw it.
 */
#include "shell/shell_logger_ui.h"

#include "shell/main_window_host.h"
#include "shell/setup/logger_setup_form.h"
#include "shell/tools/replay_form.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString LogFilter = QStringLiteral("Log files (*.V4LOG)");

} // namespace

bool TShellLoggerUi::AskLogFile(const QString& Folder, QString& FileName, bool& Overwrite)
{
    // The dialog asks before an existing file is chosen, so a chosen one is confirmed.
    const QString f = QFileDialog::getSaveFileName(MainWindowDialogParent(), QStringLiteral("Log On"),
                                                   QDir(Folder).filePath(FileName), LogFilter);
    if (f.isEmpty())
        return false;
    // Overwrite reports whether the chosen file already exists.
    Overwrite = QFile::exists(f);
    FileName = f;
    return true;
}

bool TShellLoggerUi::AskReplayFile(const QString& Folder, QString& FileName)
{
    const QString f = QFileDialog::getOpenFileName(MainWindowDialogParent(), QStringLiteral("Select Replay File"), Folder, LogFilter);
    if (f.isEmpty())
        return false;
    FileName = f;
    return true;
}

void TShellLoggerUi::Warn(const QString& Text, const QString& Caption)
{
    QMessageBox box(QMessageBox::Warning, Caption, Text, QMessageBox::Ok, MainWindowDialogParent());
    // Keeps the warning above other windows.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void TShellLoggerUi::ShowSetup(TLogger* Logger)
{
    // The dialog lives on the stack; the QPointer goes null when it is destroyed at the end of
    // this function, so a later RefreshSetup does nothing.
    TfrmLoggerSetup dialog(MainWindowDialogParent(), Logger);
    setup = &dialog;
    dialog.exec();
}

void TShellLoggerUi::RefreshSetup(TLogger*)
{
    // The Logger argument is not used; any open setup dialog is refreshed.
    if (setup)
        setup->ShowSettings();
}

TReplayWindow* TShellLoggerUi::CreateReplayWindow(TLogger* Logger)
{
    // Parented to the main window.
    return new TReplayForm(MainWindowDialogParent(), Logger);
}
