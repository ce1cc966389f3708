#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/multi_head_cfg_setup.h"
#include "links/dialogs/sonar_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmSonarCfgSetup", [](TConHead* h) { return new TfrmSonarCfgSetup(h); });
    reg.Register("TfrmMultiHeadCfgSetup", [](TConHead* h) { return new TfrmMultiHeadCfgSetup(h); });
}
