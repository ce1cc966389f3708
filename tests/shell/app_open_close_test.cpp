#include "shell_fixture.h"

#include "sensors/con_attitude.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "log/con_sonar_sound.h"
#include "log/logger.h"
#include "links/con_qelm_group.h"
#include "shell/app_form_classes.h"
#include "shell/v4_splitter_panel.h"

#include <QMenuBar>
#include <QToolBar>

using namespace ShellTest;

namespace {

// Records what opening and closing do to the shared parts.
class RecordingParts : public TAppParts
{
public:
    void SetPartActive(TAppPart Part, bool Active) override
    {
        log << QStringLiteral("%1 %2").arg(Active ? "on" : "off", AppPartName(Part));
    }
    void SetAllowRemoteConnects(bool Allow) override { log << QStringLiteral("remote %1").arg(Allow); }
    bool IsReplaying() const override { return replaying; }
    void LogOff() override { log << QStringLiteral("LogOff"); }

    QStringList log;
    bool replaying = false;
};

// A pane form that counts its saves.
class CountingForm : public TBasicAppForm
{
public:
    explicit CountingForm(const TAppFormArgs& a) : TBasicAppForm(a.Owner, a.RegCtrl, a.RegPath, a.AppKey, a.Replaying) {}
    void SaveSettings() override { ++saves; }
    static inline int saves = 0;
};

class AppOpenClose : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SetAppFormClass(atSpectrum, [](const TAppFormArgs& a) { return new CountingForm(a); });
        CountingForm::saves = 0;
        makeData();
        addApp(QStringLiteral("Two"), QStringLiteral("2,2,50,A,B,,"), {{QStringLiteral("A"), atSpectrum}, {QStringLiteral("B"), atSpectrum}});
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetAppFormClass(atSpectrum, [](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, atSpectrum); });
    }

    // Each pane form, when freed, joins the record.
    void watchPanes()
    {
        for (int i = 0; i < form->AppList.Count(); ++i) {
            TBasicAppForm* f = form->AppList.GetApp(i);
            const QString key = f->AppKey();
            QObject::connect(f, &QObject::destroyed, [this, key] { parts.log << QStringLiteral("pane %1 freed").arg(key); });
        }
    }

    RecordingParts parts;
};

const QStringList ClosingOrder = {
    "off SonarSound", "LogOff", "off ConGlobals1", "off ConAttitude1", "off QelmGroup", "off ConGenericGPS",
    "off ConGenericCompass", "off ConGenericPTrk", "off ConGenericAuxDevice", "off ConGenericBarometer",
};

} // namespace

TEST_F(AppOpenClose, PartsFollowTheDocumentedOrder)
{
    start({QStringLiteral("-P"), QStringLiteral("-R"), QStringLiteral("Two")}, &parts);
    EXPECT_EQ(parts.log, (QStringList{
        "remote 0", "on MainConnection", "on ConGlobals1", "on QelmGroup", "on ConAttitude1", "on ConGenericGPS",
        "on ConGenericCompass", "on ConGenericPTrk", "on ConGenericAuxDevice", "on ConGenericBarometer", "on SonarSound"}));
    ASSERT_EQ(form->AppList.Count(), 2);
    watchPanes();
    parts.log.clear();

    form->CloseApplication();
    QStringList closing = ClosingOrder;
    closing << "pane A freed" << "pane B freed" << "off MainConnection";
    // the panes go last first
    closing.swapItemsAt(10, 11);
    EXPECT_EQ(parts.log, closing);
    EXPECT_EQ(CountingForm::saves, 2);
    EXPECT_EQ(form->OpenAppName(), QString());

    parts.log.clear();
    form->CloseApplication();   // none open: nothing
    EXPECT_TRUE(parts.log.isEmpty());
}

TEST_F(AppOpenClose, NothingIsSavedAndTheCardGroupStaysOffWhileReplaying)
{
    start({QStringLiteral("-P"), QStringLiteral("Two")}, &parts);
    parts.log.clear();
    parts.replaying = true;
    form->OpenApplication(QStringLiteral("Two"));
    EXPECT_TRUE(parts.log.contains("off QelmGroup"));
    EXPECT_FALSE(parts.log.contains("on QelmGroup"));
    EXPECT_TRUE(parts.log.contains("remote 1"));

    form->spMain->Bar(0).PosPercent = 20;
    const int savesBefore = CountingForm::saves;
    form->CloseApplication();
    EXPECT_EQ(CountingForm::saves, savesBefore);
    EXPECT_EQ(layoutOf(QStringLiteral("Two")), QStringLiteral("2,2,50,A,B,,"));
    EXPECT_FALSE(reg().ValueExists(QStringLiteral("Apps\\Two"), QStringLiteral("Position")));
}

TEST_F(AppOpenClose, LoadingAConfigurationSavesOnlyThePlacement)
{
    start({QStringLiteral("-P"), QStringLiteral("Two")}, &parts);
    ASSERT_TRUE(reg().SaveConfig(1));
    form->spMain->Bar(0).PosPercent = 20;
    reg().DeleteValue(QStringLiteral("Apps\\Two"), QStringLiteral("Position"));
    const int savesBefore = CountingForm::saves;

    form->LoadSettingsClick(1);
    EXPECT_EQ(CountingForm::saves, savesBefore) << "panes save nothing";
    EXPECT_EQ(layoutOf(QStringLiteral("Two")), QStringLiteral("2,2,50,A,B,,")) << "the layout is the loaded one";
    EXPECT_TRUE(reg().ValueExists(QStringLiteral("Apps\\Two"), QStringLiteral("Position")));
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Two"));
    EXPECT_FALSE(form->LoadingConfig());
}

// The real module with the simulated card: the node objects are up while an application is
// open, and down after.
TEST_F(AppOpenClose, TheModulesNodesFollowTheApplication)
{
    start({QStringLiteral("-P"), QStringLiteral("-R"), QStringLiteral("Two")});
    EXPECT_TRUE(data->QelmGroup->Active());
    EXPECT_TRUE(ShellTest::pumpUntil([&] { return data->QelmGroup->CardActive(); }));
    EXPECT_TRUE(data->MainConnection->Active());
    EXPECT_FALSE(data->MainConnection->AllowRemoteConnects);
    EXPECT_TRUE(data->ConGlobals1->Active());
    for (TConGeneric* g : {data->ConGenericGPS, data->ConGenericCompass, data->ConGenericPTrk,
                           data->ConGenericAuxDevice, data->ConGenericBarometer}) {
        EXPECT_TRUE(g->Active()) << int(g->Node());
        EXPECT_TRUE(g->IsRegistered()) << int(g->Node());
        EXPECT_FALSE(data->MainConnection->IsMaster(g)) << "priority 0: never master";
    }

    form->CloseApplication();
    EXPECT_FALSE(data->QelmGroup->Active());
    EXPECT_FALSE(data->MainConnection->Active());
    EXPECT_FALSE(data->ConGlobals1->Active());
    EXPECT_FALSE(data->SonarSound->Active());
    EXPECT_FALSE(data->ConAttitude1->Active());
    for (TConGeneric* g : {data->ConGenericGPS, data->ConGenericBarometer})
        EXPECT_FALSE(g->Active());
}

TEST_F(AppOpenClose, CycleAndZoomNeedTwoPanes)
{
    addApp(QStringLiteral("One"), QStringLiteral("1,2,A,"), {{QStringLiteral("A"), atSpectrum}});
    start({QStringLiteral("-P"), QStringLiteral("One")});
    EXPECT_FALSE(form->CycleAction->isEnabled());
    EXPECT_FALSE(form->ZoomAction->isEnabled());
    form->AppList.Cycle();   // F1 with one pane: no division by zero, nothing happens
    form->AppList.ToggleZoom();
    EXPECT_FALSE(form->AppList.Zoomed);

    form->OpenApplication(QStringLiteral("Empty"));   // no such layout: no pane at all
    EXPECT_EQ(form->AppList.Count(), 0);
    form->AppList.Cycle();
    form->HandleVuskKey(10);
    form->HandleVuskKey(9);
    EXPECT_FALSE(form->AppList.Zoomed);

    addApp(QStringLiteral("Three"), QStringLiteral("3,2,50,50,A,Blank,C,,,"),
           {{QStringLiteral("A"), atSpectrum}, {QStringLiteral("Blank"), atSpectrum}, {QStringLiteral("C"), atSpectrum}});
    form->OpenApplication(QStringLiteral("Three"));
    EXPECT_TRUE(form->CycleAction->isEnabled());
    form->AppList.Cycle();   // skips "Blank"
    EXPECT_EQ(form->AppList.Current, 2);
    EXPECT_EQ(TBasicAppForm::ActiveAppForm(), form->AppList.GetApp(2));
    form->AppList.ToggleZoom();
    EXPECT_TRUE(form->ZoomAction->isChecked());
    EXPECT_TRUE(form->AppList.GetPane(1)->isHidden());
    EXPECT_FALSE(form->AppList.GetPane(0)->isHidden()) << "no pane has a bar merged: pane 0 zooms";
    form->AppList.Cycle();   // zoomed: the next pane shows alone
    EXPECT_TRUE(form->AppList.GetPane(0)->isHidden());
    form->AppList.ToggleZoom();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form->AppList.GetPane(i)->isHidden());
}

namespace {

// A pane with a bar of its own.
class BarForm : public TBasicAppForm
{
public:
    explicit BarForm(const TAppFormArgs& a) : TBasicAppForm(a.Owner, a.RegCtrl, a.RegPath, a.AppKey, a.Replaying)
    {
        auto* bar = new QToolBar(this);
        bar->addAction(a.AppKey + QStringLiteral(" One"));
        bar->addAction(a.AppKey + QStringLiteral(" Two"));
        AppBar = bar;
    }
};

QStringList menuTexts(QMenuBar* bar)
{
    QStringList out;
    for (QAction* a : bar->actions())
        out << a->text();
    return out;
}

} // namespace

TEST_F(AppOpenClose, TheActivePanesBarJoinsTheMenuBarAtPositionSix)
{
    SetAppFormClass(atSonar, [](const TAppFormArgs& a) { return new BarForm(a); });
    addApp(QStringLiteral("Mixed"), QStringLiteral("3,2,50,50,S1,Plain,S2,,,"),
           {{QStringLiteral("S1"), atSonar}, {QStringLiteral("Plain"), atSpectrum}, {QStringLiteral("S2"), atSonar}});
    start({QStringLiteral("-P"), QStringLiteral("Mixed")});
    const QStringList bare = {"&File", "&Settings", "&Applications", "&Utilities", "&View", "&Log", "&Window", "Sound", "&Help"};
    QStringList s1 = bare;
    s1.insert(6, "S1 One");
    s1.insert(7, "S1 Two");
    EXPECT_EQ(menuTexts(form->menuBar()), s1) << "the first pane is active";

    form->AppList.GetApp(2)->Activate();
    QStringList s2 = bare;
    s2.insert(6, "S2 One");
    s2.insert(7, "S2 Two");
    EXPECT_EQ(menuTexts(form->menuBar()), s2);
    form->AppList.GetApp(1)->Activate();   // no bar of its own: the other's items still go
    EXPECT_EQ(menuTexts(form->menuBar()), bare);
    EXPECT_EQ(TBasicAppForm::ActiveAppForm(), form->AppList.GetApp(1));

    // Only Sonar panes have a Sound menu entry; every pane a Window menu entry.
    QStringList sound, window;
    for (QAction* a : form->SoundMenu->actions())
        sound << a->text();
    for (QAction* a : form->WindowMenu->actions())
        window << a->text();
    EXPECT_EQ(sound, (QStringList{"Setup", "", "S1", "S2"})) << "after the fixed item and its separator";
    EXPECT_EQ(window.mid(window.size() - 3), (QStringList{"S1", "Plain", "S2"}));

    form->AppList.GetApp(0)->Activate();
    form->CloseApplication();   // the panes go and take their items and entries with them
    EXPECT_EQ(menuTexts(form->menuBar()), bare);
    EXPECT_EQ(form->SoundMenu->actions().size(), 2) << "\"Setup\" and its separator stay";
    SetAppFormClass(atSonar, [](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, atSonar); });
}
