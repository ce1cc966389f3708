#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/dig_son_cfg_setup.h"
#include "links/dialogs/mini_modem_cfg_setup.h"
#include "links/dialogs/morvel_cfg_setup.h"
#include "links/dialogs/qelm_cfg_setup.h"
#include "links/dialogs/quor100_modem_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmMiniModemV2CfgSetup", [](TConHead* h) { return new TfrmMiniModemV2CfgSetup(h); });
    reg.Register("TfrmQuor100ModemCfgSetup", [](TConHead* h) { return new TfrmQuor100ModemCfgSetup(h); });
    reg.Register("TfrmDigSonV4CfgSetup", [](TConHead* h) { return new TfrmDigSonV4CfgSetup(h); });
    reg.Register("TfrmMorvelV4CfgSetup", [](TConHead* h) { return new TfrmMorvelV4CfgSetup(h); });
    reg.Register("TfrmQelmCfgSetup", [](TConHead* h) { return new TfrmQelmCfgSetup(h); });
}
