#include "core/scene_prompts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScenePrompts, "velkor.prompts", QtInfoMsg)

namespace {

class LoggedScenePrompts : public TScenePrompts
{
public:
    void ShowStatus(const QString& Text) override { qCInfo(lcScenePrompts).noquote() << Text; }
    void Tell(const QString& Text) override { qCWarning(lcScenePrompts).noquote() << Text; }
    bool AskOpenFile(const QString& Title, const QString&, const QString&, QString&) override
    {
        qCInfo(lcScenePrompts).noquote() << "Declined (no operator):" << Title;
        return false;
    }
};

LoggedScenePrompts loggedScenePrompts;
TScenePrompts* installedScenePrompts = nullptr;

} // namespace

TScenePrompts& ScenePrompts()
{
    return installedScenePrompts ? *installedScenePrompts : loggedScenePrompts;
}

void InstallScenePrompts(TScenePrompts* Prompts)
{
    installedScenePrompts = Prompts;
}
