#include "core/core_prompts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCorePrompts, "velkor.prompts", QtInfoMsg)

namespace {

class LoggedPrompts : public TCorePrompts
{
public:
    bool Ask(const QString& Text, TKind, TButtons) override
    {
        qCInfo(lcCorePrompts).noquote() << "Declined (no operator):" << Text;
        return false;
    }
    void Tell(const QString& Text, const QString& Caption, TKind) override
    {
        qCWarning(lcCorePrompts).noquote() << Caption + QLatin1String(": ") + Text;
    }
};

LoggedPrompts loggedPrompts;
TCorePrompts* installed = nullptr;

} // namespace

TCorePrompts& CorePrompts()
{
    return installed ? *installed : loggedPrompts;
}

void InstallCorePrompts(TCorePrompts* Prompts)
{
    installed = Prompts;
}
