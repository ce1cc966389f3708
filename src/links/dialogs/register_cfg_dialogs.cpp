#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/bathy_cfg_setup.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/dig_son_cfg_setup.h"
#include "links/dialogs/echosounder_cfg_setup.h"
#include "links/dialogs/mini_modem_cfg_setup.h"
#include "links/dialogs/multi_head_cfg_setup.h"
#include "links/dialogs/quor100_modem_cfg_setup.h"
#include "links/dialogs/sonar_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmDigEchosounderV4CfgSetup", [](TConHead* h) { return new TfrmDigEchosounderV4CfgSetup(h); });
    reg.Register("TfrmBathyV4CfgSetup", [](TConHead* h) { return new TfrmBathyV4CfgSetup(h); });
    reg.Register("TfrmBathyV3CfgSetup", [](TConHead* h) { return new TfrmBathyV3CfgSetup(h); });
    reg.Register("TfrmMiniModemV2CfgSetup", [](TConHead* h) { return new TfrmMiniModemV2CfgSetup(h); });
    reg.Register("TfrmQuor100ModemCfgSetup", [](TConHead* h) { return new TfrmQuor100ModemCfgSetup(h); });
    reg.Register("TfrmDigSonV4CfgSetup", [](TConHead* h) { return new TfrmDigSonV4CfgSetup(h); });
    reg.Register("TfrmSonarCfgSetup", [](TConHead* h) { return new TfrmSonarCfgSetup(h); });
    reg.Register("TfrmMultiHeadCfgSetup", [](TConHead* h) { return new TfrmMultiHeadCfgSetup(h); });
}
