/*
 * Routes the scene engine's status lines, notices and open-file questions to the shell. It uses
 * one function-local static object installed through InstallScenePrompts. Status text goes to the
 * main window host, and the dialogs go through the shell's prompts with the main window as parent.
 */
#include "shell/scene_prompt_route.h"

#include "core/scene_prompts.h"
#include "shell/main_window_host.h"
#include "widgets/shell_prompts.h"

namespace {

class TScenePromptRoute : public TScenePrompts
{
public:
    void ShowStatus(const QString& Text) override
    {
        // With no host installed yet, the status text is dropped.
        if (TMainWindowHost* host = MainWindowHost())
            host->ShowAppMessage(Text);
    }
    void Tell(const QString& Text) override
    {
        Prompts().Tell(MainWindowDialogParent(), Text, TShellPrompts::pkInformation);
    }
    bool AskOpenFile(const QString& Title, const QString& Filter, const QString& Suffix, QString& FileName) override
    {
        return Prompts().AskFileName(MainWindowDialogParent(), TShellPrompts::fmOpen, Title, Filter, Suffix, FileName);
    }
};

} // namespace

void InstallScenePromptRoute()
{
    static TScenePromptRoute route;
    InstallScenePrompts(&route);
}
