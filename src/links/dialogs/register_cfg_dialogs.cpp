#include "links/dialogs/register_cfg_dialogs.h"

#include "links/dialogs/attitude_cfg_setup.h"
#include "links/dialogs/bathy_cfg_setup.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/dig_son_cfg_setup.h"
#include "links/dialogs/doppler_cfg_setup.h"
#include "links/dialogs/dromo_cfg_setup.h"
#include "links/dialogs/echosounder_cfg_setup.h"
#include "links/dialogs/gen_transponder_cfg_setup.h"
#include "links/dialogs/halvex_mdt_cfg_setup.h"
#include "links/dialogs/mini_modem_cfg_setup.h"
#include "links/dialogs/morvel_cfg_setup.h"
#include "links/dialogs/multi_head_cfg_setup.h"
#include "links/dialogs/qelm_cfg_setup.h"
#include "links/dialogs/quindar_cfg_setup.h"
#include "links/dialogs/quor100_modem_cfg_setup.h"
#include "links/dialogs/sonar_cfg_setup.h"
#include "links/dialogs/tavix_cfg_setup.h"
#include "links/dialogs/transponder_cfg_setup.h"

// Maps each class name to a factory that builds that dialog on the given head with no parent
// widget. A name must match exactly the name a head type and subtype open, or that dialog cannot
// be found.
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
    reg.Register("TfrmTavixCfgSetup", [](TConHead* h) { return new TfrmTavixCfgSetup(h); });
    reg.Register("TfrmDromoCfgSetup", [](TConHead* h) { return new TfrmDromoCfgSetup(h); });
    reg.Register("TfrmHalvexMDTCfgSetup", [](TConHead* h) { return new TfrmHalvexMDTCfgSetup(h); });
    reg.Register("TfrmDopplerCfgSetup", [](TConHead* h) { return new TfrmDopplerCfgSetup(h); });
    reg.Register("TfrmAttitudeCfgSetup", [](TConHead* h) { return new TfrmAttitudeCfgSetup(h); });
    // The attitude sensor dialog comes from the same header as TfrmAttitudeCfgSetup.
    reg.Register("TfrmAttSensCfgSetup", [](TConHead* h) { return new TfrmAttSensCfgSetup(h); });
    reg.Register("TfrmDigQuindarV4CfgSetup", [](TConHead* h) { return new TfrmDigQuindarV4CfgSetup(h); });
    reg.Register("TfrmTransponderV4CfgSetup", [](TConHead* h) { return new TfrmTransponderV4CfgSetup(h); });
    reg.Register("TfrmGenTransponderV4CfgSetup", [](TConHead* h) { return new TfrmGenTransponderV4CfgSetup(h); });
    reg.Register("TfrmMorvelV4CfgSetup", [](TConHead* h) { return new TfrmMorvelV4CfgSetup(h); });
    // The Qelm dialog probes for the PCI card when the factory constructs it.
    reg.Register("TfrmQelmCfgSetup", [](TConHead* h) { return new TfrmQelmCfgSetup(h); });
}
