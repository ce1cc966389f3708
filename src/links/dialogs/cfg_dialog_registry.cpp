/*
 * Maps dialog class names to factories; once installed, the head asks the registry, as its form
 * provider, for a dialog by name.
 */
#include "links/dialogs/cfg_dialog_registry.h"

#include "links/dialogs/basic_user_cfg_setup_form.h"

namespace {

bool isDialogClass(const QString& ClassName)
{
    // Accepts only names CfgFormClassName gives for types 0 to 15, with subtypes 0 to 31 for type
    // 15 alone and 0 elsewhere, under firmware 0 or 20.
    for (int type = 0; type < 16; ++type)
        for (int sub = 0; sub < (type == 15 ? 32 : 1); ++sub)
            for (int firmware : {0, 20})
                if (CfgFormClassName(type, sub, firmware) == ClassName)
                    return true;
    return false;
}

} // namespace

TCfgDialogRegistry& TCfgDialogRegistry::Instance()
{
    static TCfgDialogRegistry registry;
    return registry;
}

bool TCfgDialogRegistry::Register(const QString& ClassName, TFactory Factory)
{
    if (!Factory || !isDialogClass(ClassName))
        return false;
    // A second registration under the same name replaces the first.
    factories.insert(ClassName, std::move(Factory));
    return true;
}

void TCfgDialogRegistry::Unregister(const QString& ClassName)
{
    factories.remove(ClassName);
}

TUserCfgForm* TCfgDialogRegistry::CreateCfgForm(const QString& ClassName, TConHead* Head)
{
    const auto it = factories.constFind(ClassName);
    return it == factories.constEnd() ? nullptr : (*it)(Head);
}

void InstallCfgDialogs()
{
    InstallCfgFormProvider(&TCfgDialogRegistry::Instance());
}
