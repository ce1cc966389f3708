#include "links/dialogs/register_link_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/com_dialog_hooks.h"

void RegisterLinkDialogs()
{
    InstallCfgDialogs();
    InstallComDialogHooks();
}
