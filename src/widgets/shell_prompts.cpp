/*
 * Answers the program's questions, notices, and file or folder choices with Qt's standard dialogs,
 * titled with the application's display name. Prompts returns an installed replacement when there
 * is one, else the built-in dialog set. Every dialog is skipped once a quit was signalled.
 */
#include "widgets/shell_prompts.h"

#include "platform/signal_quit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

namespace {

// Once a quit signal came, nothing waits for an answer: questions are declined and notices
// dropped, so no box opens behind the one the quit just closed.
bool quitting()
{
    return SignalQuit::QuitSignalled();
}

class TBoxPrompts : public TShellPrompts
{
public:
    bool Ask(QWidget* Parent, const QString& Text, TKind Kind) override
    {
        if (quitting())
            return false;
        const QString title = QGuiApplication::applicationDisplayName();
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        // Warnings and questions both offer Yes and No, and anything but Yes, including closing
        // the box, counts as No.
        return (Kind == pkWarning ? QMessageBox::warning(Parent, title, Text, buttons)
                                  : QMessageBox::question(Parent, title, Text, buttons)) == QMessageBox::Yes;
    }

    void Tell(QWidget* Parent, const QString& Text, TKind Kind) override
    {
        if (quitting())
            return;
        const QString title = QGuiApplication::applicationDisplayName();
        switch (Kind) {
        case pkWarning: QMessageBox::warning(Parent, title, Text); break;
        case pkError: QMessageBox::critical(Parent, title, Text); break;
        // Kinds other than warning and error show an information box.
        default: QMessageBox::information(Parent, title, Text); break;
        }
    }

    bool AskText(QWidget* Parent, const QString& Title, const QString& Prompt, QString& Value) override
    {
        if (quitting())
            return false;
        bool ok = false;
        const QString v = QInputDialog::getText(Parent, Title, Prompt, QLineEdit::Normal, Value, &ok);
        // On cancel, Value keeps the caller's text.
        if (ok)
            Value = v;
        return ok;
    }

    bool AskFolder(QWidget* Parent, const QString& Title, QString& Folder) override
    {
        if (quitting())
            return false;
        const QString f = QFileDialog::getExistingDirectory(Parent, Title, Folder);
        // An empty result means the dialog was cancelled, and Folder keeps the starting folder.
        if (f.isEmpty())
            return false;
        Folder = f;
        return true;
    }

    bool AskFileName(QWidget* Parent, TFileMode Mode, const QString& Title, const QString& Filter,
                     const QString& Suffix, QString& FileName) override
    {
        if (quitting())
            return false;
        QFileDialog dialog(Parent, Title);
        dialog.setAcceptMode(Mode == fmSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(Mode == fmSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilter(Filter);
        dialog.setDefaultSuffix(Suffix);
        const QFileInfo proposed(FileName);
        // A directory opens the dialog in it with no name chosen. A file name opens its folder
        // with the name filled in, and a bare name keeps the dialog's own starting folder.
        if (proposed.isDir()) {
            dialog.setDirectory(FileName);
        } else {
            if (!proposed.path().isEmpty())
                dialog.setDirectory(proposed.path());
            dialog.selectFile(proposed.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        FileName = dialog.selectedFiles().constFirst();
        return !FileName.isEmpty();
    }
};

TShellPrompts* installed = nullptr;

} // namespace

// A replacement that does not override this declines every file choice.
bool TShellPrompts::AskFileName(QWidget*, TFileMode, const QString&, const QString&, const QString&, QString&)
{
    return false;
}

bool TShellPrompts::AskFileName(const QPointer<QWidget>& Parent, TFileMode Mode, const QString& Title,
                                const QString& Filter, const QString& Suffix, QString& FileName)
{
    // A parent already deleted arrives as null, so the dialog opens without one.
    return AskFileName(Parent.data(), Mode, Title, Filter, Suffix, FileName);
}

TShellPrompts& Prompts()
{
    // A function-local static, made on first use; an installed set takes precedence over it.
    static TBoxPrompts boxes;
    return installed ? *installed : boxes;
}

void InstallPrompts(TShellPrompts* Prompts)
{
    // Passing null brings back the built-in dialogs; the set installed here is not owned.
    installed = Prompts;
}
