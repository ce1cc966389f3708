#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/morvel_cfg_setup.h"
#include "links/dialogs/qelm_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmMorvelV4CfgSetup", [](TConHead* h) { return new TfrmMorvelV4CfgSetup(h); });
    reg.Register("TfrmQelmCfgSetup", [](TConHead* h) { return new TfrmQelmCfgSetup(h); });
}
