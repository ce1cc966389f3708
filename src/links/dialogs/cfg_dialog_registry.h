#pragma once

// The node configuration dialogs by class name, as the head picks them by head type and
// subtype. Each dialog registers its factory; the registry is core's dialog provider once
// installed.

#include "core/user_cfg_form.h"

#include <QHash>
#include <QStringList>

#include <functional>

class TBasicUserCfgSetupForm;

class TCfgDialogRegistry : public TCfgFormProvider
{
public:
    using TFactory = std::function<TBasicUserCfgSetupForm*(TConHead* Head)>;

    static TCfgDialogRegistry& Instance();

    // False (and nothing registered) for a name no head type or subtype opens.
    bool Register(const QString& ClassName, TFactory Factory);
    void Unregister(const QString& ClassName);
    TUserCfgForm* CreateCfgForm(const QString& ClassName, TConHead* Head) override;
    QStringList Names() const { return factories.keys(); }

private:
    QHash<QString, TFactory> factories;
};

// Makes the registry the dialog provider of every head (the program calls it at start).
void InstallCfgDialogs();
