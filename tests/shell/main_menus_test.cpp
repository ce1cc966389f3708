#include "shell_fixture.h"

#include "core/data_folder.h"
#include "links/con_qelm_group.h"
#include "links/dc_com_port.h"
#include "links/link_hooks.h"
#include "log/con_sonar_sound.h"
#include "sensors/con_globals.h"
#include "shell/app_form_classes.h"
#include "shell/main_menus.h"
#include "shell/setup/sonar_sound_setup.h"
#include "shell/tools/about_dialog.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "widgets/popup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

using namespace ShellTest;

namespace {

// Records what opening and closing ask of the shared parts, and says whether a replay runs.
class MenuTestParts : public TAppParts
{
public:
    void SetPartActive(TAppPart, bool) override {}
    void SetAllowRemoteConnects(bool) override {}
    bool IsReplaying() const override { return replaying; }
    void LogOff() override {}
    bool replaying = false;
};

// A pane with one widget that keeps the keys it is given and leaves them unused, so that they
// travel on up to the pane and the window as an unused key does.
class KeyPaneForm : public TBasicAppForm
{
public:
    class Recorder : public QWidget
    {
    public:
        using QWidget::QWidget;
        QList<int> keys;

    protected:
        void keyPressEvent(QKeyEvent* e) override
        {
            keys << e->key();
            e->ignore();
        }
    };

    explicit KeyPaneForm(const TAppFormArgs& a) : TBasicAppForm(a.Owner, a.RegCtrl, a.RegPath, a.AppKey, a.Replaying)
    {
        recorder = new Recorder(this);
        recorder->setFocusPolicy(Qt::StrongFocus);
    }
    Recorder* recorder;
};

// A stand-in utility window of one kind.
class StandInUtility : public TfrmPopup
{
public:
    StandInUtility(QWidget* Owner, const QString& Name) : TfrmPopup(Owner, nullptr)
    {
        setObjectName(Name);
        resize(120, 80);
    }
};

// Rejects the next modal dialog as soon as it shows.
void rejectModalWhenShown(QObject* Context)
{
    auto* t = new QTimer(Context);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, t, [t] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            d->reject();
            t->deleteLater();
        }
    });
    t->start();
}

class MainMenus : public ShellFixture
{
protected:
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetAppFormClass(atSpectrum, [](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, atSpectrum); });
        TConSonarSound::InstallUi({});
        TConGlobals::InstallUi({});
    }

    static QStringList titles(const QMenuBar* bar)
    {
        QStringList t;
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible())
                t << a->text();
        return t;
    }

    MenuTestParts parts;
};

} // namespace

TEST_F(MainMenus, MenusComeInOrderAndTheToggleItemsShowTheirState)
{
    bool environmentShown = false;
    TConGlobals::InstallUi({nullptr, [&](TConGlobals&, QObject*, bool Show) { environmentShown = Show; },
                            [&](const TConGlobals&) { return environmentShown; }});
    start();
    EXPECT_EQ(titles(form->menuBar()), (QStringList{"&File", "&Settings", "&Applications", "&Utilities", "&View", "&Log",
                                                    "&Window", "Sound", "&Help"}));
    for (QAction* a : {form->EnvironmentAction, form->StayOnTopAction, form->GPSAction, form->CompassAction,
                       form->AuxDeviceAction, form->PrintBarAction, form->LogBarAction, form->PlayAction,
                       form->RecordAction, form->ZoomAction})
        EXPECT_TRUE(a->isCheckable()) << qPrintable(a->text());
    for (QAction* a : {form->EnvironmentAction, form->StayOnTopAction, form->GPSAction, form->CompassAction,
                       form->AuxDeviceAction, form->ComSetupAction, form->DiagActions[0], form->PlayAction,
                       form->RecordAction, form->StopAction, form->LogSetupAction, form->CycleAction, form->ZoomAction,
                       form->SoundSetupAction, form->AboutAction, form->GuideAction})
        EXPECT_FALSE(a->icon().isNull()) << "no picture: " << qPrintable(a->text());

    // "&Environment" toggles the global values' popup and, on opening, shows whether it is up.
    form->EnvironmentAction->trigger();
    EXPECT_TRUE(environmentShown);
    EXPECT_TRUE(form->EnvironmentAction->isChecked());
    environmentShown = false;   // closed by its own button
    emit form->SettingsMenu->aboutToShow();
    EXPECT_FALSE(form->EnvironmentAction->isChecked());

    // Toolbars: the items hide and show the bars and follow them on opening.
    emit form->ViewMenu->aboutToShow();
    EXPECT_TRUE(form->LogBarAction->isChecked());
    form->LogBarAction->trigger();
    EXPECT_TRUE(form->LogBar->isHidden());
    form->PrintBar->hide();
    form->LogBar->show();
    emit form->ViewMenu->aboutToShow();
    EXPECT_FALSE(form->PrintBarAction->isChecked());
    EXPECT_TRUE(form->LogBarAction->isChecked());

    // "Com Setup" only while no replay runs; no instrument, no Diag item.
    emit form->UtilitiesMenu->aboutToShow();
    EXPECT_TRUE(form->ComSetupAction->isEnabled());
    for (QAction* a : form->DiagActions)
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
}

TEST_F(MainMenus, SoundSetupShowsThePopupThatSetsTheSoundNode)
{
    InstallSonarSoundUi();
    start();
    ASSERT_EQ(form->SoundMenu->actions().value(0), form->SoundSetupAction);
    form->SoundSetupAction->trigger();
    auto* popup = form->findChild<TfrmPopupSonarSoundSetup*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Sonar Sound Setup"));
    EXPECT_TRUE(data->SonarSound->IsSetupVisible());
    EXPECT_EQ(popup->seVolume->value(), data->SonarSound->Volume());
    EXPECT_FALSE(popup->chkEnabled->isChecked());

    popup->chkEnabled->setChecked(true);
    EXPECT_TRUE(data->SonarSound->Enabled());
    EXPECT_TRUE(reg().ReadBool(QStringLiteral("Sound"), QStringLiteral("Enabled"), false));
    popup->seLockout->setValue(120);
    EXPECT_EQ(data->SonarSound->Lockout(), 100) << "the node keeps its own limit";
    popup->seThreshold->setValue(50);
    EXPECT_EQ(data->SonarSound->Threshold(), 50);

    const QPointer<TfrmPopupSonarSoundSetup> guard(popup);
    form->SoundSetupAction->trigger();   // a second time: away
    EXPECT_FALSE(data->SonarSound->IsSetupVisible());
    EXPECT_TRUE(pumpUntil([&] { return guard.isNull(); }));
}

TEST_F(MainMenus, AboutShowsTheModulesVersionTexts)
{
    start();
    data->SetVersionTexts(QStringLiteral("4.2.0.17"), QStringLiteral("Made for the test"));
    QStringList shown;
    form->RunDialog = [&](QDialog& d) {
        auto& about = dynamic_cast<TAboutDialog&>(d);
        shown << about.windowTitle() << about.lbVersion->text() << about.lbBuild->text() << about.lbDescription->text();
        EXPECT_FALSE(about.imgLogo->pixmap().isNull());
    };
    form->AboutAction->trigger();
    EXPECT_EQ(shown, (QStringList{"About Velkor", data->AboutVersion(), data->AboutBuild(), "Made for the test"}));
    EXPECT_FALSE(data->AboutVersion().isEmpty());
}

TEST_F(MainMenus, TheGuideOpensAtItsFirstTopicOrSaysItIsMissing)
{
    start();
    QList<QUrl> opened;
    form->OpenHelp = [&](const QUrl& Url) {
        opened << Url;
        return true;
    };
    form->GuideAction->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(form->StatusPanels[5]->text().contains(QStringLiteral("Velkor.html"))) << qPrintable(form->StatusPanels[5]->text());

    const QString file = DataFolder::Resolve(QStringLiteral("Velkor.html"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    f.close();
    form->GuideAction->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), file);
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("1000"));
}

// A GPS on a serial port of the card group: its Diag item is there while the port is, and
// opens that port's line monitor.
TEST_F(MainMenus, DiagItemsFollowTheInstrumentsOfTheCardGroup)
{
    TestSupport::PortTableScope ports;
    makeData();   // the port table keeps its map in the console's settings from here on
    TestSupport::PtyPair gps(5);
    ASSERT_TRUE(gps.ok());
    reg().WriteByte(QStringLiteral("Comms\\Gps"), QStringLiteral("ComDevice"), 2);
    reg().WriteBool(QStringLiteral("Comms\\Gps"), QStringLiteral("Enabled"), true);
    reg().WriteInteger(QStringLiteral("Comms\\Gps"), QStringLiteral("Port"), 5);
    struct HookScope {
        decltype(TLinkHooks::ShowComDiagnostic) saved = LinkHooks().ShowComDiagnostic;
        ~HookScope() { LinkHooks().ShowComDiagnostic = saved; }
    } hookScope;
    QList<uint32_t> monitored;
    LinkHooks().ShowComDiagnostic = [&](TDcComPort* p) {
        EXPECT_TRUE(p->Connected());
        monitored << p->Port();
    };

    start();
    ASSERT_TRUE(data->QelmGroup->ComDeviceActive(NodeGps));
    emit form->UtilitiesMenu->aboutToShow();
    EXPECT_TRUE(form->DiagActions[0]->isEnabled());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(form->DiagActions[i]->isEnabled()) << qPrintable(form->DiagActions[i]->text());
    form->DiagActions[0]->trigger();
    form->DiagActions[1]->trigger();   // no compass: nothing
    EXPECT_EQ(monitored, QList<uint32_t>{5});

    form->CloseApplication();
    emit form->UtilitiesMenu->aboutToShow();
    EXPECT_FALSE(form->DiagActions[0]->isEnabled());
    form.reset();   // before the port goes
}

TEST_F(MainMenus, ComSetupLeavesTheCardGroupAsItFoundIt)
{
    start();
    ASSERT_TRUE(data->QelmGroup->Active());
    rejectModalWhenShown(form.get());
    form->ComSetupAction->trigger();
    EXPECT_TRUE(data->QelmGroup->Active());
    EXPECT_EQ(form->lbCom()->text(), QStringLiteral("No Com"));

    form->CloseApplication();
    ASSERT_FALSE(data->QelmGroup->Active());
    rejectModalWhenShown(form.get());
    form->ComSetupAction->trigger();
    EXPECT_FALSE(data->QelmGroup->Active()) << "off before the dialog: off after it";
}

TEST_F(MainMenus, AlwaysOnTopIsKeptAtTheRoot)
{
    start();
    EXPECT_FALSE(form->StayOnTopAction->isChecked());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->StayOnTopAction->trigger();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.reset();
    EXPECT_TRUE(reg().ReadBool(QStringLiteral("#ROOT"), QStringLiteral("StayOnTop"), false));
    EXPECT_EQ(reg().BinarySize(QStringLiteral("#ROOT"), QStringLiteral("StayOnTop")), 1);

    start();
    EXPECT_TRUE(form->StayOnTopAction->isChecked());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->StayOnTopAction->trigger();
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.reset();
    EXPECT_FALSE(reg().ReadBool(QStringLiteral("#ROOT"), QStringLiteral("StayOnTop"), true));
}

// F7 on the window and key 11 of the hand controller do the same.
TEST_F(MainMenus, F7AndKey11ToggleAutomaticLoggingOnlyWhenAllowed)
{
    start({QStringLiteral("-P"), QStringLiteral("-R")}, &parts);
    struct Case { const char* name; bool f7On; bool logging; bool replaying; bool autoAfter; bool loggingAfter; };
    const Case cases[] = {
        {"not allowed, idle", false, false, false, false, false},
        {"not allowed, logging", false, true, false, true, true},
        {"logging: stops, automatic off", true, true, false, false, false},
        {"idle: automatic on", true, false, false, true, false},
        {"replaying: not on", true, false, true, false, false},
    };
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"F7", [&] {
             // Where the window delivers a key: its focused widget, else itself.
             QKeyEvent e(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
             QApplication::sendEvent(form->focusWidget() ? form->focusWidget() : form.get(), &e);
         }},
        {"key 11", [&] { form->HandleVuskKey(11); }},
    };
    int n = 0;
    for (const auto& [how, press] : presses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how) + ": " + c.name);
            data->Logger->SetAutoLogOn(false);
            if (data->Logger->IsLogging())
                data->Logger->LogOff();
            data->Logger->VuskF7On = c.f7On;
            parts.replaying = c.replaying;
            if (c.logging) {
                ASSERT_TRUE(data->Logger->LogOnFile(dir.filePath(QStringLiteral("k%1.V4LOG").arg(n++)), true));
                data->Logger->SetAutoLogOn(true);
            }
            press();
            EXPECT_EQ(data->Logger->AutoLogOn(), c.autoAfter);
            EXPECT_EQ(data->Logger->IsLogging(), c.loggingAfter);
        }
    }
    data->Logger->SetAutoLogOn(false);
    if (data->Logger->IsLogging())
        data->Logger->LogOff();
}

// The window acts on F1, F2 and F7 first, once each, and the pane that has the keys still gets
// them.
TEST_F(MainMenus, F1F2AndF7StillReachTheFocusedPane)
{
    SetAppFormClass(atSpectrum, [](const TAppFormArgs& a) { return new KeyPaneForm(a); });
    makeData();
    addApp(QStringLiteral("Two"), QStringLiteral("2,2,50,A,B,,"), {{QStringLiteral("A"), atSpectrum}, {QStringLiteral("B"), atSpectrum}});
    start({QStringLiteral("-P"), QStringLiteral("-R"), QStringLiteral("Two")});
    ASSERT_EQ(form->AppList.Count(), 2);
    data->Logger->VuskF7On = true;
    auto* pane = dynamic_cast<KeyPaneForm*>(form->AppList.GetApp(1));
    ASSERT_NE(pane, nullptr);
    form->show();
    pane->recorder->setFocus();
    ASSERT_EQ(form->focusWidget(), pane->recorder);
    const int current = form->AppList.Current;

    const auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(pane->recorder, &e);
    };
    press(Qt::Key_F1);
    EXPECT_EQ(form->AppList.Current, 1 - current) << "F1 cycled once";
    press(Qt::Key_F2);
    EXPECT_TRUE(form->AppList.Zoomed) << "F2 zoomed once, though the key went on up to the window";
    EXPECT_TRUE(form->ZoomAction->isChecked());
    press(Qt::Key_F7);
    EXPECT_TRUE(data->Logger->AutoLogOn()) << "F7";
    EXPECT_EQ(pane->recorder->keys, (QList<int>{Qt::Key_F1, Qt::Key_F2, Qt::Key_F7}));
    data->Logger->SetAutoLogOn(false);

    QKeyEvent other(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(pane->recorder, &other);
    EXPECT_TRUE(form->AppList.Zoomed) << "another key does nothing";
}

TEST(MenuGlyphs, EveryGlyphIsDrawn)
{
    for (int g = int(TMenuGlyph::Exit); g <= int(TMenuGlyph::Guide); ++g) {
        const QImage img = DrawnMenuGlyph(TMenuGlyph(g)).toImage();
        bool painted = false;
        for (int y = 0; y < img.height() && !painted; ++y)
            for (int x = 0; x < img.width() && !painted; ++x)
                painted = qAlpha(img.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << g;
        EXPECT_FALSE(MenuGlyph(TMenuGlyph(g)).isNull()) << g;
    }
}

// ---- utility windows ------------------------------------------------------------------------------

namespace {

class UtilityWindows : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (auto [kind, name] : {std::pair{TUtilityForm::GPS, "GPS"}, std::pair{TUtilityForm::Compass, "Compass"},
                                  std::pair{TUtilityForm::AuxDevice, "AuxDevice"}})
            SetUtilityFormFactory(kind, [this, name = QString::fromLatin1(name)](const TConsoleParts& p, QWidget* Owner) {
                partsSeen = p.RegCtrl;
                return new StandInUtility(Owner, name);
            });
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        for (TUtilityForm k : {TUtilityForm::GPS, TUtilityForm::Compass, TUtilityForm::AuxDevice})
            SetUtilityFormFactory(k, {});
    }

    QPoint storedPoint(const QString& Name)
    {
        int32_t xy[2] = {-1, -1};
        EXPECT_EQ(reg().BinarySize(QStringLiteral("Utilities"), Name), 8) << qPrintable(Name);
        reg().ReadBinary(QStringLiteral("Utilities"), Name, xy, 8);
        return {xy[0], xy[1]};
    }
    bool storedVisible(const QString& Name) { return reg().ReadBool(QStringLiteral("Utilities"), Name, false); }

    TRegistryCtrl* partsSeen = nullptr;
    MenuTestParts parts;
};

} // namespace

TEST_F(UtilityWindows, PositionsAndVisibilityComeBackWhenAnApplicationOpens)
{
    makeData();
    reg().WritePoint(QStringLiteral("Utilities"), QStringLiteral("GPSFormPosn"), QPoint(130, 140));
    reg().WriteBool(QStringLiteral("Utilities"), QStringLiteral("GPSFormVisible"), true);
    reg().WriteBool(QStringLiteral("Utilities"), QStringLiteral("CompassFormVisible"), false);
    start();
    form->resize(800, 600);
    form->show();   // moves reach a shown window only
    ASSERT_FALSE(form->OpenAppName().isEmpty());

    TfrmPopup* gps = form->UtilityForm(TUtilityForm::GPS);
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->parentWidget(), form.get());
    EXPECT_EQ(partsSeen, data->AppReg) << "made with the console's parts";
    EXPECT_EQ(gps->pos(), QPoint(130, 140));
    EXPECT_TRUE(form->IsUtilityVisible(TUtilityForm::GPS));
    EXPECT_FALSE(form->IsUtilityVisible(TUtilityForm::Compass));
    EXPECT_EQ(form->UtilityForm(TUtilityForm::AuxDevice), nullptr);
    EXPECT_EQ(form->UtilityPos(TUtilityForm::AuxDevice), QPoint(0, 20)) << "default";
    emit form->UtilitiesMenu->aboutToShow();
    EXPECT_TRUE(form->GPSAction->isChecked());
    EXPECT_FALSE(form->CompassAction->isChecked());

    // Moved and toggled by the operator; closing writes where they are and which are up.
    gps->move(200, 210);
    form->AuxDeviceAction->trigger();
    ASSERT_TRUE(form->IsUtilityVisible(TUtilityForm::AuxDevice));
    EXPECT_EQ(form->UtilityForm(TUtilityForm::AuxDevice)->pos(), QPoint(0, 20));
    EXPECT_TRUE(form->AuxDeviceAction->isChecked());
    form->CloseApplication();
    EXPECT_EQ(storedPoint(QStringLiteral("GPSFormPosn")), QPoint(200, 210));
    EXPECT_EQ(storedPoint(QStringLiteral("CompassFormPosn")), QPoint(0, 20));
    EXPECT_EQ(storedPoint(QStringLiteral("AuxDeviceFormPosn")), QPoint(0, 20));
    EXPECT_TRUE(storedVisible(QStringLiteral("GPSFormVisible")));
    EXPECT_FALSE(storedVisible(QStringLiteral("CompassFormVisible")));
    EXPECT_TRUE(storedVisible(QStringLiteral("AuxDeviceFormVisible")));

    // The next opening applies what is stored then: hiding releases the window.
    reg().WriteBool(QStringLiteral("Utilities"), QStringLiteral("GPSFormVisible"), false);
    reg().WritePoint(QStringLiteral("Utilities"), QStringLiteral("CompassFormPosn"), QPoint(300, 50));
    reg().WriteBool(QStringLiteral("Utilities"), QStringLiteral("CompassFormVisible"), true);
    const QPointer<TfrmPopup> oldGps(gps);
    form->OpenApplication(reg().CurrentApp());
    EXPECT_TRUE(pumpUntil([&] { return oldGps.isNull(); }));
    EXPECT_FALSE(form->IsUtilityVisible(TUtilityForm::GPS));
    ASSERT_TRUE(form->IsUtilityVisible(TUtilityForm::Compass));
    EXPECT_EQ(form->UtilityForm(TUtilityForm::Compass)->pos(), QPoint(300, 50));
    EXPECT_TRUE(form->IsUtilityVisible(TUtilityForm::AuxDevice));

    // The menu item hides an open window.
    const QPointer<TfrmPopup> compass(form->UtilityForm(TUtilityForm::Compass));
    form->CompassAction->trigger();
    EXPECT_FALSE(form->CompassAction->isChecked());
    EXPECT_TRUE(pumpUntil([&] { return compass.isNull(); }));
}

TEST_F(UtilityWindows, ClosingTheMainWindowFreesThemAfterSavingThem)
{
    start({QStringLiteral("-P"), QStringLiteral("-R")}, &parts);
    form->SetUtilityVisible(TUtilityForm::GPS, true);
    form->SetUtilityVisible(TUtilityForm::Compass, true);
    const QPointer<TfrmPopup> gps(form->UtilityForm(TUtilityForm::GPS));
    const QPointer<TfrmPopup> compass(form->UtilityForm(TUtilityForm::Compass));
    ASSERT_TRUE(gps && compass);
    form->SetUtilityVisible(TUtilityForm::GPS, true);   // open already: the same window
    EXPECT_EQ(form->UtilityForm(TUtilityForm::GPS), gps.data());

    form->close();
    form.reset();
    EXPECT_TRUE(gps.isNull());
    EXPECT_TRUE(compass.isNull());
    EXPECT_TRUE(storedVisible(QStringLiteral("GPSFormVisible")));
    EXPECT_TRUE(storedVisible(QStringLiteral("CompassFormVisible")));
    EXPECT_FALSE(storedVisible(QStringLiteral("AuxDeviceFormVisible")));
}

// A replay's application saves nothing of the console's own, the utility windows included.
TEST_F(UtilityWindows, NothingIsWrittenWhileReplaying)
{
    start({QStringLiteral("-P"), QStringLiteral("-R")}, &parts);
    parts.replaying = true;
    form->OpenApplication(reg().CurrentApp());
    form->SetUtilityVisible(TUtilityForm::AuxDevice, true);
    form->CloseApplication();
    EXPECT_FALSE(storedVisible(QStringLiteral("AuxDeviceFormVisible")));
}
