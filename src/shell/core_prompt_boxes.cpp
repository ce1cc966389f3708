#include "shell/core_prompt_boxes.h"

#include "core/core_prompts.h"
#include "platform/signal_quit.h"
#include "shell/main_window_host.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>

namespace {

Q_LOGGING_CATEGORY(lcPromptBoxes, "velkor.prompts", QtInfoMsg)

QMessageBox::Icon iconOf(TCorePrompts::TKind Kind)
{
    switch (Kind) {
    case TCorePrompts::pkWarning: return QMessageBox::Warning;
    case TCorePrompts::pkConfirmation: return QMessageBox::Question;
    case TCorePrompts::pkError: return QMessageBox::Critical;
    default: return QMessageBox::Information;
    }
}

class TCorePromptBoxes : public TCorePrompts
{
public:
    // Once a quit signal came nothing waits for an answer: declined, and notices only logged.
    bool Ask(const QString& Text, TKind Kind, TButtons Buttons) override
    {
        if (SignalQuit::QuitSignalled())
            return false;
        const bool okCancel = Buttons == pbOkCancel;
        QMessageBox box(iconOf(Kind), QGuiApplication::applicationDisplayName(), Text,
                        okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No,
                        MainWindowDialogParent());
        return box.exec() == (okCancel ? QMessageBox::Ok : QMessageBox::Yes);
    }
    void Tell(const QString& Text, const QString& Caption, TKind Kind) override
    {
        if (SignalQuit::QuitSignalled()) {
            qCWarning(lcPromptBoxes).noquote() << Caption + QLatin1String(": ") + Text;
            return;
        }
        QMessageBox box(iconOf(Kind), Caption, Text, QMessageBox::Ok, MainWindowDialogParent());
        box.exec();
    }
};

} // namespace

void InstallCorePromptBoxes()
{
    static TCorePromptBoxes boxes;
    InstallCorePrompts(&boxes);
}
