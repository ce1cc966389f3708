/*
 * Registers the node configuration dialogs, installs them as core's provider, then installs the
 * serial port hooks.
 */
#include "links/dialogs/register_link_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/com_dialog_hooks.h"
#include "links/dialogs/register_cfg_dialogs.h"

void RegisterLinkDialogs()
{
    RegisterCfgDialogs();
    InstallCfgDialogs();
    InstallComDialogHooks();
}
