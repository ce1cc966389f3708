#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/bathy_cfg_setup.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/echosounder_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmDigEchosounderV4CfgSetup", [](TConHead* h) { return new TfrmDigEchosounderV4CfgSetup(h); });
    reg.Register("TfrmBathyV4CfgSetup", [](TConHead* h) { return new TfrmBathyV4CfgSetup(h); });
    reg.Register("TfrmBathyV3CfgSetup", [](TConHead* h) { return new TfrmBathyV3CfgSetup(h); });
}
