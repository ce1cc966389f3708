// What every pane's logic sets up through the kit: where its settings go, the App Setup popup's
// keys, and the colour scheme the operator picks.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "shell/head_pane_view.h"
#include "shell/pane_logic_kit.h"
#include "support/recording_pane_view.h"
#include "widgets/son_cols.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString KitPaneKey = QStringLiteral("Apps\\Sonar\\Pane1");

struct KitRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TestSupport::TRecordingPaneView<TAppPaneView> view;

    KitRig()
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        view.Settings = &reg;
        view.Key = KitPaneKey;
    }
    std::optional<bool> readBool(const char* Name)
    {
        if (!reg.ValueExists(KitPaneKey, QString::fromLatin1(Name)))
            return std::nullopt;
        return reg.ReadBool(KitPaneKey, QString::fromLatin1(Name), false);
    }
};

// The App Setup members of a pane that keeps the popup's last visibility, and of one that does not.
struct KeepingPane
{
    bool ShowHints = true;
    bool AppSetupFormEnable = true;
    bool AppSetupFormVisible = false;
    QPoint AppSetupFormPosn{12, 34};
    std::function<bool()> AppSetupVisible;
};
struct PlainPane
{
    bool ShowHints = false;
    bool AppSetupFormEnable = true;
    QPoint AppSetupFormPosn{12, 34};
    std::function<bool()> AppSetupVisible;
};

} // namespace

TEST(PaneLogicKit, SettingsAreSavedOnlyToAStoreAndKeyOutsideAReplay)
{
    struct Case {
        bool store;
        const char* key;
        bool replaying;
        bool saves;
    };
    const Case cases[] = {
        {true, "Apps\\Sonar\\Pane1", false, true},
        {true, "Apps\\Sonar\\Pane1", true, false},   // a replay leaves the operator's settings alone
        {true, "", false, false},
        {false, "Apps\\Sonar\\Pane1", false, false},
    };
    for (const Case& c : cases) {
        KitRig rig;
        rig.view.Settings = c.store ? &rig.reg : nullptr;
        rig.view.Key = QString::fromLatin1(c.key);
        rig.view.Replaying = c.replaying;
        const TPaneSaveStore store = PaneSaveStore(rig.view);
        EXPECT_EQ(store.Reg, c.saves ? &rig.reg : nullptr) << c.store << c.key << c.replaying;
        if (c.saves) {
            EXPECT_EQ(store.Key, KitPaneKey);
        }
    }
}

TEST(PaneLogicKit, AppSetupPopupFlags)
{
    {
        // Hooked: the form says whether the popup is open, and a keeping pane keeps the answer.
        KitRig rig;
        KeepingPane p;
        p.AppSetupVisible = [] { return true; };
        p.AppSetupFormEnable = false;
        SaveAppSetupForm(p, rig.reg, KitPaneKey, true);
        EXPECT_EQ(rig.readBool("ShowHints"), true);
        EXPECT_EQ(rig.readBool("AppSetupFormVisible"), true);
        EXPECT_TRUE(p.AppSetupFormVisible);
        EXPECT_EQ(rig.readBool("AppSetupFormEnable"), false);
        EXPECT_EQ(rig.reg.ReadPoint(KitPaneKey, QStringLiteral("AppSetupFormPosn"), QPoint()), QPoint(12, 34));
    }
    {
        // Not hooked: a keeping pane writes what it read; a plain one says closed.
        KitRig rig;
        KeepingPane keeping;
        keeping.AppSetupFormVisible = true;
        SaveAppSetupForm(keeping, rig.reg, KitPaneKey, true);
        EXPECT_EQ(rig.readBool("AppSetupFormVisible"), true);
        PlainPane plain;
        SaveAppSetupForm(plain, rig.reg, KitPaneKey, true);
        EXPECT_EQ(rig.readBool("AppSetupFormVisible"), false);
        EXPECT_EQ(rig.readBool("ShowHints"), false);
    }
    {
        // Without the enable flag (service mode), the stored one stays as it was.
        KitRig rig;
        rig.reg.WriteBool(KitPaneKey, QStringLiteral("AppSetupFormEnable"), false);
        PlainPane p;
        p.AppSetupVisible = [] { return false; };
        SaveAppSetupForm(p, rig.reg, KitPaneKey, false);
        EXPECT_EQ(rig.readBool("AppSetupFormEnable"), false);
        EXPECT_EQ(rig.readBool("AppSetupFormVisible"), false);
    }
}

TEST(PaneLogicKit, APickedSchemeIsKeptUnderThePaneKeyWhileThePaneLives)
{
    KitRig rig;
    TSonCols colours;
    colours.AttachRegistry(&rig.reg, 0);
    colours.SaveSchemeAs(QStringLiteral("Mine"));
    ASSERT_EQ(colours.SchemeNames().size(), 2);
    const auto stored = [&] { return rig.reg.ReadInteger(KitPaneKey, QStringLiteral("ColourScheme"), -1); };

    auto pane = std::make_unique<QObject>();
    KeepColourScheme(colours, pane.get(), rig.view);
    colours.SelectScheme(1);
    EXPECT_EQ(stored(), 1);
    colours.SelectScheme(0);
    EXPECT_EQ(stored(), 0);

    rig.view.Key.clear();   // no key: nothing is written
    colours.SelectScheme(1);
    EXPECT_EQ(rig.reg.ReadInteger(KitPaneKey, QStringLiteral("ColourScheme"), -1), 0);
    rig.view.Key = KitPaneKey;

    pane.reset();   // the pane gone, a pick reaches nothing of it
    colours.SelectScheme(1);
    EXPECT_EQ(stored(), 0);
}
