#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/dig_son_cfg_setup.h"
#include "links/dialogs/gen_transponder_cfg_setup.h"
#include "links/dialogs/mini_modem_cfg_setup.h"
#include "links/dialogs/quindar_cfg_setup.h"
#include "links/dialogs/quor100_modem_cfg_setup.h"
#include "links/dialogs/transponder_cfg_setup.h"

void RegisterCfgDialogs()
{
    [[maybe_unused]] TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    reg.Register("TfrmMiniModemV2CfgSetup", [](TConHead* h) { return new TfrmMiniModemV2CfgSetup(h); });
    reg.Register("TfrmQuor100ModemCfgSetup", [](TConHead* h) { return new TfrmQuor100ModemCfgSetup(h); });
    reg.Register("TfrmDigSonV4CfgSetup", [](TConHead* h) { return new TfrmDigSonV4CfgSetup(h); });
    reg.Register("TfrmDigQuindarV4CfgSetup", [](TConHead* h) { return new TfrmDigQuindarV4CfgSetup(h); });
    reg.Register("TfrmTransponderV4CfgSetup", [](TConHead* h) { return new TfrmTransponderV4CfgSetup(h); });
    reg.Register("TfrmGenTransponderV4CfgSetup", [](TConHead* h) { return new TfrmGenTransponderV4CfgSetup(h); });
}
