#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/dig_son_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmDigSonV4CfgSetup", [](TConHead* h) { return new TfrmDigSonV4CfgSetup(h); });
}
