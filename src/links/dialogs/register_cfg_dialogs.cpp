#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/gen_transponder_cfg_setup.h"
#include "links/dialogs/quindar_cfg_setup.h"
#include "links/dialogs/transponder_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmDigQuindarV4CfgSetup", [](TConHead* h) { return new TfrmDigQuindarV4CfgSetup(h); });
    reg.Register("TfrmTransponderV4CfgSetup", [](TConHead* h) { return new TfrmTransponderV4CfgSetup(h); });
    reg.Register("TfrmGenTransponderV4CfgSetup", [](TConHead* h) { return new TfrmGenTransponderV4CfgSetup(h); });
}
