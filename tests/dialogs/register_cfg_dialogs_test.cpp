/*
 * Checks that every configurable head kind maps to a registered setup form with the right caption,
 * and that the remaining kinds map to none. For each table row and subtype it writes the head type
 * and generic subtype bytes into a fresh block and builds a test head on that block with the row's
 * firmware. It then asks CfgFormClassName for the class from type, subtype and firmware, creates
 * that class through the registry singleton and checks the caption. A final list of type/subtype
 * pairs must give an empty class name at firmware 5.
 */
#include "cfg_dialog_fixture.h"

#include "core/user_cfg_form.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/register_cfg_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One head kind and the form it expects; an empty subtype list means the kind is tried with
// subtype 0 alone.
struct TKindDialog {
    int headType;
    std::vector<int> subtypes;   // type 15 only
    // Firmware is part of the lookup: subtype 22 expects TfrmQuor100ModemCfgSetup at firmware 19
    // but TfrmMiniModemV2CfgSetup at firmware 20.
    int firmware;
    const char* className;
    const char* caption;
};

const TKindDialog kindDialogs[] = {
    {0, {}, 5, "TfrmQelmCfgSetup", "Qelm Setup"},
    {6, {}, 5, "TfrmQelmCfgSetup", "Qelm Setup"},
    {1, {}, 5, "TfrmSonarCfgSetup", "Sonar Setup"},
    {2, {}, 5, "TfrmBathyV3CfgSetup", "V3 Bathy Setup"},
    {4, {}, 5, "TfrmBathyV4CfgSetup", "V4 Bathy Setup"},
    {5, {}, 5, "TfrmAttitudeCfgSetup", "Attitude Setup"},
    {8, {}, 5, "TfrmTavixCfgSetup", "Tavix Setup"},
    {10, {}, 5, "TfrmTransponderV4CfgSetup", "V4 Transponder Setup"},
    {11, {}, 5, "TfrmTransponderV4CfgSetup", "V4 Transponder Setup"},
    {15, {1, 2, 3, 5, 6, 15, 25, 30}, 5, "TfrmDigSonV4CfgSetup", "Digital Sonar Setup"},
    {15, {4, 11, 14, 24}, 5, "TfrmMultiHeadCfgSetup", "MultiHead Setup"},
    {15, {7, 8}, 5, "TfrmDopplerCfgSetup", "Doppler Setup"},
    {15, {10, 16, 26}, 5, "TfrmDigEchosounderV4CfgSetup", "Digital Echosounder Setup"},
    {15, {12}, 5, "TfrmDigQuindarV4CfgSetup", "Digital Quindar Setup"},
    {15, {13, 19, 27}, 5, "TfrmMorvelV4CfgSetup", "Morvel Setup"},
    {15, {17, 18}, 5, "TfrmGenTransponderV4CfgSetup", "V4 Generic Transponder Setup"},
    {15, {20}, 5, "TfrmHalvexMDTCfgSetup", "HalvexMDT Setup"},
    {15, {21}, 5, "TfrmDromoCfgSetup", "Dromo Setup"},
    {15, {22}, 19, "TfrmQuor100ModemCfgSetup", "Quor100ModemCfgSetup"},
    {15, {22, 28, 29}, 20, "TfrmMiniModemV2CfgSetup", "MiniModemV2 Cfg Setup"},
    {15, {23}, 5, "TfrmAttSensCfgSetup", "Mini Attitude Sensor Setup"},
};

} // namespace

TEST(CfgDialogRegistry, EveryHeadKindOpensItsDialogAndTheOthersNone)
{
    const CfgTest::TAllCfgDialogs all;
    for (const TKindDialog& k : kindDialogs) {
        // Only type 15 rows list subtypes, so every other kind runs once with the subtype byte set
        // to 0.
        const std::vector<int> subtypes = k.subtypes.empty() ? std::vector<int>{0} : k.subtypes;
        for (int subtype : subtypes) {
            TUserCfg cfg;
            cfg.Bytes[TUserCfg::HeadTypeAt] = uint8_t(k.headType);
            cfg.Bytes[TUserCfg::GenericSubtypeAt] = uint8_t(subtype);
            CfgTest::TDialogHead head(cfg, k.firmware);
            // The class name comes from the numbers alone, not from the block; the block only
            // reaches the form through the head.
            const QString cls = CfgFormClassName(k.headType, subtype, k.firmware);
            ASSERT_EQ(cls, QString(k.className)) << k.headType << "/" << subtype;
            // The unique_ptr owns the created form. If the name is not registered, the null result
            // fails the cast check below with a message naming the class.
            std::unique_ptr<TUserCfgForm> form(TCfgDialogRegistry::Instance().CreateCfgForm(cls, &head.Head));
            auto* dialog = dynamic_cast<TBasicUserCfgSetupForm*>(form.get());
            ASSERT_NE(dialog, nullptr) << k.className << " is not registered";
            EXPECT_EQ(dialog->windowTitle(), QString(k.caption)) << k.className;
        }
    }
    // The kinds without a dialog.
    const std::pair<int, int> none[] = {{3, 0}, {7, 0}, {9, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {15, 9}, {15, 31}, {15, 255}, {16, 0}};
    // Subtypes 9, 31 and 255 of type 15 appear in no table row, and neither does subtype 0.
    for (auto [type, subtype] : none)
        EXPECT_TRUE(CfgFormClassName(type, subtype, 5).isEmpty()) << type << "/" << subtype;
}
