/*
 * The console's main window: it builds the menus, tool bars and status panels, hosts the splitter
 * panel holding the open application's pane forms, and switches among the applications the
 * registry control lists. The constructor wires all of this and, once the registry has loaded,
 * applies the command line and either opens an application or starts a replay. OpenApplication and
 * CloseApplication bracket each application, saving its settings, placement and layout on the way
 * out. Data module signals keep the log and replay items in step, a timer refreshes the clock and
 * the held status message, and command server callbacks let clients query and change the window.
 */
#include "shell/velkor_main_form.h"

#include "core/con_exchange.h"
#include "core/data_folder.h"
#include "core/timer_list.h"
#include "links/app_comms_server.h"
#include "links/con_qelm_group.h"
#include "log/con_sonar_sound.h"
#include "log/logger.h"
#include "platform/hive_codec.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "shell/app_form_classes.h"
#include "shell/applicata.h"
#include "shell/blank_dock_form.h"
#include "shell/data_mod.h"
#include "shell/form_records.h"
#include "shell/main_menus.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/setup/chan_setup_form.h"
#include "shell/setup/save_configs_form.h"
#include "shell/setup/setup_form.h"
#include "shell/tools/about_dialog.h"
#include "shell/tools/screen_prints.h"
#include "shell/tools/system_info.h"
#include "shell/utility_forms.h"
#include "shell/v4_splitter_panel.h"
#include "widgets/popup.h"
#include "widgets/shell_prompts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

// Handed to Applicata1 as its ProgramID.
const QString TVelkorMainForm::ProgramID = QStringLiteral("VKLRMXQSTB");

namespace {

Q_LOGGING_CATEGORY(lcMainForm, "velkor.shell.main", QtWarningMsg)

const QString ToolBarsKey = QStringLiteral("ToolBars");
// Holds Config1 to ConfigN, the names of the saved configurations.
const QString SavedConfigsKey = QStringLiteral("SavedConfigs");
const QString RootKey = QStringLiteral("#ROOT");
const QString UtilitiesKey = QStringLiteral("Utilities");
const QString StayOnTopName = QStringLiteral("StayOnTop");
const QString HelpFileName = QStringLiteral("Velkor.html");

// The utility windows in the order of their fields: value names under "Utilities".
struct TUtilityNames { TUtilityForm Kind; const char* Posn; const char* Visible; };
// Entry i must have the Kind whose value is i: positions are stored by array index, while
// visibility goes through the Kind.
constexpr std::array<TUtilityNames, 3> UtilityNames{{
    {TUtilityForm::GPS, "GPSFormPosn", "GPSFormVisible"},
    {TUtilityForm::Compass, "CompassFormPosn", "CompassFormVisible"},
    {TUtilityForm::AuxDevice, "AuxDeviceFormPosn", "AuxDeviceFormVisible"},
}};

// The serial instruments whose diagnostic windows the Utilities menu offers.
constexpr std::array<TNodes, 4> DiagNodes{NodeGps, NodeCompass, NodeAux, NodeBarometer};

// The application's layout as the shipped default settings hold it.
QString shippedLayout(const QString& App)
{
    // The built-in :/V4Registry resource is decoded once into a hive kept for the rest of the run;
    // if the resource cannot be opened the hive is left as constructed.
    static const Registry::RegHive* shipped = [] {
        auto* hive = new Registry::RegHive;
        QFile f(QStringLiteral(":/V4Registry"));
        if (f.open(QIODevice::ReadOnly))
            Registry::HiveCodec::read(f.readAll(), *hive);
        return hive;
    }();
    // Without the key or its AppConfig value the result is empty.
    const Registry::RegKey* key = const_cast<Registry::RegHive*>(shipped)->openKey(
        Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\Velkor\\Apps\\") + App, false);
    const Registry::RegValue* v = key ? key->value(QStringLiteral("AppConfig")) : nullptr;
    return v ? v->toText() : QString();
}

// Maximised is tested first, so a window reporting both counts as maximised.
TWindowState windowStateOf(const QWidget* w)
{
    if (w->isMaximized())
        return wsMaximized;
    if (w->isMinimized())
        return wsMinimized;
    return wsNormal;
}

} // namespace

// parts falls back to the data module itself when none is given.
TVelkorMainForm::TVelkorMainForm(TDataMod& Data, const QStringList& Args, TAppParts* Parts)
    : data(Data), parts(Parts ? Parts : &Data)
{
    InstallMainWindowHost(this);
    setWindowTitle(QStringLiteral("Velkor"));
    setMinimumSize(20, 20);
    setObjectName(QStringLiteral("VelkorMainForm"));
    ShippedLayout = shippedLayout;
    // The dialog callbacks are members so they can be replaced; the defaults run the dialogs
    // modally.
    ShowChannelSetup = [](TVelkorMainForm* f) {
        // The card group makes its devices again from what the dialog leaves in "Comms"; one
        // that was off (no application, a replay) stays off.
        const bool wasActive = f->data.QelmGroup->Active();
        f->data.QelmGroup->SetActive(false);
        f->lbCom()->setText(QStringLiteral("No Com"));
        {
            // The dialog is scoped so it is destroyed before the group is reactivated.
            TChannelSetupForm dialog(f, f->data.AppReg);
            dialog.exec();
        }
        if (wasActive)
            f->data.QelmGroup->SetActive(true);
    };
    RunDialog = [](QDialog& Dialog) { Dialog.exec(); };
    OpenHelp = [](const QUrl& Url) { return QDesktopServices::openUrl(Url); };
    ShowSaveConfigs = [](TVelkorMainForm* f) {
        TfrmSaveConfigs dialog(f, f->data.AppReg);
        dialog.exec();
    };

    // Order matters: the sidebar item goes into ViewMenu and ScreenPrints into FileMenu and
    // PrintBar, which buildMenus creates, and status messages need the panels of buildStatusBar.
    buildMenus();
    buildSidebarItem();
    buildStatusBar();
    ScreenPrints = new TScreenPrints(this, data.AppReg);
    // Screen print status lines go to the transient message panel.
    ScreenPrints->Status = [this](const QString& Text) { ShowAppMessage(this, Text); };
    ScreenPrints->AddTo(FileMenu, PrintBar);
    spMain = new TV4SplitterPanel(this);
    spMain->SetOrientation(spVertLeft);
    spMain->BarColor = Qt::red;
    spMain->BarWidth = 3;
    spMain->RegCtrl = data.AppReg;
    spMain->OnFormCreate = [this](TV4SplitterPanel* s, TFormDisplay* d, const QString& k) { spMainFormCreate(s, d, k); };
    // Clearing the list before the layout builds any form; OnFormCreate then adds each new form.
    spMain->OnLoading = [this](TV4SplitterPanel*, const QString&) { AppList.Clear(); };
    // The reason stays in view while the application is open: it may have left the window empty.
    spMain->OnLayoutRejected = [this](TV4SplitterPanel*, const QString& App, const QString& Reason) {
        layoutStatus = QStringLiteral("Layout of %1 rejected: %2").arg(App, Reason);
        ShowAppMessage(this, layoutStatus);
    };
    // ShippedLayout is read at call time, so replacing it later still takes effect.
    spMain->DefaultLayout = [this](const QString& App) { return ShippedLayout ? ShippedLayout(App) : QString(); };
    setCentralWidget(spMain);
    bindDataMod();
    bindCommandServer();

    // Each tick of the shared timer list updates the clock, the status hold and the reported
    // window position.
    timerClient = new TTimerClient(this, [this](QObject*) { TimerClientTimer(); });
    timerClient->SetTimerList(data.TimerList);
    timerClient->SetEnabled(true);
    // The window sees keys before the pane that has them, and passes them on.
    qApp->installEventFilter(this);

    Applicata1 = new TApplicata(this);
    Applicata1->Title = QStringLiteral("Velkor");
    Applicata1->ProgramID = ProgramID;
    Applicata1->HivePath = Registry::HiveFile::defaultPath(QStringLiteral("Velkor"));
    Applicata1->OnParams = [this](QObject* s, const QStringList& p) { Applicata1Params(s, p); };

    AppList.Server = data.AppCommsServer;
    serverEnabled = true;
    allowRemote = true;
    loadingConfig = false;
    // ReadCommandLine gets both the stored command line and Args; application names are checked
    // with AppExists.
    const QString cmdLine = data.AppReg->ReadString(QStringLiteral("#ROOT"), QStringLiteral("CmdLine"), QString());
    applyCommandLine(ParseCommandLine(ReadCommandLine(cmdLine, Args),
                                      [this](const QString& n) { return data.AppReg->AppExists(n); }));
    // Without a loaded registry the constructor stops here: created stays false, so the destructor
    // saves nothing, no application opens and the server is not opened.
    if (!data.AppReg->RegistryLoaded()) {
        qCWarning(lcMainForm) << "Registry Not Loaded, Exiting";
        return;
    }
    if (data.SonarSound)
        data.SonarSound->SetupParent = this;
    BuildApplicationsMenu();
    ScreenPrints->Load();
    // Number and date formatting default to the C locale from here on.
    QLocale::setDefault(QLocale::c());
    // Stay-on-top comes from the root key, false when unset.
    StayOnTopAction->setChecked(data.AppReg->ReadBool(RootKey, StayOnTopName, false));
    ApplyStayOnTop();
    // The registry control gets the saved configuration names, 1 to ConfigCount.
    for (int i = 1; i <= TRegistryCtrlV4::ConfigCount; ++i)
        data.AppReg->SetConfigName(i, data.AppReg->ReadString(SavedConfigsKey, QStringLiteral("Config%1").arg(i), QString()));
    // The buffer is sized from the stored value, and the state is restored only when a read
    // returns data.
    QByteArray bars(data.AppReg->BinarySize(ToolBarsKey, QStringLiteral("State")), '\0');
    if (!bars.isEmpty() && data.AppReg->ReadBinary(ToolBarsKey, QStringLiteral("State"), bars.data(), int(bars.size())) > 0)
        restoreState(bars);
    // The first application opened takes its stored window placement.
    loadPlacement = true;
    if (cmdLineApp.isEmpty())
        cmdLineApp = data.AppReg->CurrentApp();
    // With a replay file the application opens here only on failure; a successful replay opens it
    // through ReplayStarted.
    if (!replayFileName.isEmpty()) {
        // A log that cannot be replayed still leaves the console with its application.
        if (!data.Logger->ReplayFromFile(replayFileName)) {
            replayFailed();
            OpenApplication(cmdLineApp);
        }
    } else {
        OpenApplication(cmdLineApp);
    }
    if (serverEnabled)
        data.AppCommsServer->Open();
    Applicata1->Loaded();
    // Set last; the destructor and SaveWithoutClosing save only once it is true.
    created = true;
}

TVelkorMainForm::~TVelkorMainForm()
{
    // Ticks are stopped before anything is torn down.
    if (data.TimerList)
        data.TimerList->SetEnabled(false);
    // Settings are saved only for a fully constructed window; CloseApplication then saves the open
    // application's.
    if (created) {
        ScreenPrints->Save();
        saveFormState();
        CloseApplication();
    }
    // Utility windows and the sidebar are deleted outright before the list is cleared.
    freeUtilities();
    delete sidebarForm.data();
    AppList.Clear();
    // When the command line chose the application, the current application recorded before it is
    // put back.
    if (!savedCurrentApp.isEmpty())
        data.AppReg->SetCurrentApp(savedCurrentApp);
    // Server callbacks capture this, so they are cleared before the window goes.
    unbindCommandServer();
    if (MainWindowHost() == this)
        InstallMainWindowHost(nullptr);
}

// Replay state comes from the parts, which may differ from the data module.
bool TVelkorMainForm::replaying() const
{
    return parts->IsReplaying();
}

bool TVelkorMainForm::logging() const
{
    return data.Logger && data.Logger->IsLogging();
}

// ---- window parts ------------------------------------------------------------------------------

void TVelkorMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->addAction(QStringLiteral("&Exit"), this, &QWidget::close);

    SettingsMenu = bar->addMenu(QStringLiteral("&Settings"));
    LoadSettingsMenu = SettingsMenu->addMenu(QStringLiteral("Load Settings"));
    // The Load Settings submenu is rebuilt each time it opens.
    connect(LoadSettingsMenu, &QMenu::aboutToShow, this, &TVelkorMainForm::buildLoadSettingsMenu);
    SettingsMenu->addAction(QStringLiteral("Save Settings"), this, &TVelkorMainForm::SaveSettingsClick);
    SettingsMenu->addSeparator();
    EnvironmentAction = SettingsMenu->addAction(MenuGlyph(TMenuGlyph::Environment), QStringLiteral("&Environment"));
    EnvironmentAction->setCheckable(true);
    // The check follows the real visibility after the toggle, not the click.
    connect(EnvironmentAction, &QAction::triggered, this, [this] {
        if (data.ConGlobals1)
            data.ConGlobals1->ToggleEnvironment(this);
        EnvironmentAction->setChecked(data.ConGlobals1 && data.ConGlobals1->IsEnvironmentVisible());
    });
    StayOnTopAction = SettingsMenu->addAction(MenuGlyph(TMenuGlyph::StayOnTop), QStringLiteral("&AlwaysOnTop"));
    StayOnTopAction->setCheckable(true);
    connect(StayOnTopAction, &QAction::triggered, this, &TVelkorMainForm::ApplyStayOnTop);
    connect(SettingsMenu, &QMenu::aboutToShow, this, [this] {
        EnvironmentAction->setChecked(data.ConGlobals1 && data.ConGlobals1->IsEnvironmentVisible());
    });

    ApplicationsMenu = bar->addMenu(QStringLiteral("&Applications"));
    ApplicationsGroup = new QActionGroup(this);
    ApplicationsGroup->setExclusive(true);

    UtilitiesMenu = bar->addMenu(QStringLiteral("&Utilities"));
    // Com Setup runs whatever ShowChannelSetup holds; an empty one does nothing.
    ComSetupAction = UtilitiesMenu->addAction(QStringLiteral("Com Setup"), this, [this] {
        if (ShowChannelSetup)
            ShowChannelSetup(this);
    });
    buildUtilityMenuItems();

    ViewMenu = bar->addMenu(QStringLiteral("&View"));
    ToolbarsMenu = ViewMenu->addMenu(MenuGlyph(TMenuGlyph::Toolbars), QStringLiteral("Toolbars"));
    PrintBarAction = ToolbarsMenu->addAction(QStringLiteral("Print"));
    LogBarAction = ToolbarsMenu->addAction(QStringLiteral("Log"));
    for (QAction* a : {PrintBarAction, LogBarAction}) {
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, a](bool On) { (a == PrintBarAction ? PrintBar : LogBar)->setVisible(On); });
    }
    // Hidden, not merely off screen with the window.
    const auto showBars = [this] {
        PrintBarAction->setChecked(!PrintBar->isHidden());
        LogBarAction->setChecked(!LogBar->isHidden());
    };
    connect(ViewMenu, &QMenu::aboutToShow, this, showBars);
    connect(ToolbarsMenu, &QMenu::aboutToShow, this, showBars);

    LogMenu = bar->addMenu(QStringLiteral("&Log"));
    PlayAction = LogMenu->addAction(QStringLiteral("&Play"));
    PlayAction->setToolTip(QStringLiteral("Play log file"));
    // Open forms save their settings before the replay starts; the check and Stop then follow the
    // replay state.
    connect(PlayAction, &QAction::triggered, this, [this] {
        AppList.SaveAll();
        data.Logger->Replay();
        PlayAction->setChecked(replaying());
        StopAction->setEnabled(replaying());
    });
    RecordAction = LogMenu->addAction(QStringLiteral("&Record"));
    RecordAction->setToolTip(QStringLiteral("Record log file"));
    // Record toggles logging, saving the forms before it starts; the status text, check and Stop
    // follow the result.
    connect(RecordAction, &QAction::triggered, this, [this] {
        if (logging()) {
            data.Logger->LogOff();
        } else {
            AppList.SaveAll();
            data.Logger->LogOn();
        }
        SetLogStatusText(logging() ? QStringLiteral("Logging") : QString());
        RecordAction->setChecked(logging());
        StopAction->setEnabled(logging());
    });
    StopAction = LogMenu->addAction(QStringLiteral("Stop"));
    StopAction->setToolTip(QStringLiteral("Stop Logging/Playback"));
    // A replay is closed in preference to a log, and auto logging is turned off as well.
    connect(StopAction, &QAction::triggered, this, [this] {
        if (replaying())
            data.Logger->CloseReplay();
        else if (logging())
            data.Logger->LogOff();
        StopAction->setEnabled(false);
        if (data.Logger->AutoLogOn())
            data.Logger->SetAutoLogOn(false);
    });
    LogSetupAction = LogMenu->addAction(QStringLiteral("Setup"));
    LogSetupAction->setToolTip(QStringLiteral("Log file setup"));
    connect(LogSetupAction, &QAction::triggered, this, [this] { data.Logger->ShowSetup(); });

    WindowMenu = bar->addMenu(QStringLiteral("&Window"));
    CycleAction = WindowMenu->addAction(QStringLiteral("Cycle (F1)"), this, [this] { AppList.Cycle(); });
    ZoomAction = WindowMenu->addAction(QStringLiteral("Zoom (F2)"), this, [this] { AppList.ToggleZoom(); });
    ZoomAction->setCheckable(true);
    WindowMenu->addSeparator();
    // Keeps the Zoom check in step when the list zooms.
    AppList.OnZoom = [this](TAppList*, bool Zoomed) { ZoomAction->setChecked(Zoomed); };

    SoundMenu = bar->addMenu(QStringLiteral("Sound"));
    SoundSetupAction = SoundMenu->addAction(MenuGlyph(TMenuGlyph::SoundSetup), QStringLiteral("Setup"), this, [this] {
        // Sound Setup does nothing when the data module has no sonar sound.
        if (data.SonarSound)
            data.SonarSound->ToggleSetup();
    });
    SoundMenu->addSeparator();
    buildHelpMenu();

    // At this point Exit is still the File menu's first action; ScreenPrints adds its items later.
    FileMenu->actions().constFirst()->setIcon(MenuGlyph(TMenuGlyph::Exit));
    PlayAction->setIcon(MenuGlyph(TMenuGlyph::Play));
    RecordAction->setIcon(MenuGlyph(TMenuGlyph::Record));
    StopAction->setIcon(MenuGlyph(TMenuGlyph::Stop));
    LogSetupAction->setIcon(MenuGlyph(TMenuGlyph::LogSetup));
    CycleAction->setIcon(MenuGlyph(TMenuGlyph::Cycle));
    ZoomAction->setIcon(MenuGlyph(TMenuGlyph::Zoom));

    LogBar = addToolBar(QStringLiteral("Log"));
    LogBar->setObjectName(QStringLiteral("Log"));
    LogBar->addActions({PlayAction, RecordAction, StopAction, LogSetupAction});
    // Re-adding the bars with an area moves them to the left edge.
    addToolBar(Qt::LeftToolBarArea, LogBar);
    PrintBar = addToolBar(QStringLiteral("Print"));
    PrintBar->setObjectName(QStringLiteral("Print"));
    addToolBar(Qt::LeftToolBarArea, PrintBar);

    for (QAction* a : {PlayAction, RecordAction})
        a->setCheckable(true);
    StopAction->setEnabled(false);
    // The Log and Window menus stay disabled until OpenApplication.
    LogMenu->setEnabled(false);
    WindowMenu->setEnabled(false);

    // Last in the Help menu: modal, freed when it closes.
    QAction* sysInfo = HelpMenu->addAction(QStringLiteral("System Info"), this,
                                           [this] { TfrmSysInfo::Execute(this, data.TimerList); });
    sysInfo->setToolTip(QStringLiteral("System Info"));
}

void TVelkorMainForm::buildStatusBar()
{
    struct Panel { const char* text; const char* hint; int width; };
    // Seven panels: 0 the clock, 1 to 4 Qelm, Lan, Com and Vusk, 5 application messages and 6 the
    // log status.
    const Panel panels[7] = {
        {"", "Date And Time", 150}, {"Qelm N/A", "Qelm Status", 0}, {"Lan", "Lan Reset Count", 0},
        {"Com N/A", "Com Status", 0}, {"Vusk N/A", "Vusk Status", 0}, {"", "", 150}, {"", "", 50},
    };
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(QString::fromLatin1(panels[i].text), this);
        l->setToolTip(QString::fromLatin1(panels[i].hint));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (panels[i].width > 0)
            l->setMinimumWidth(panels[i].width);
        // Stretch factor 1 on panel 5 lets it take the spare width; the others keep their size.
        statusBar()->addWidget(l, i == 5 ? 1 : 0);
        StatusPanels[size_t(i)] = l;
    }
    // Filled now so the clock is not blank until the first tick.
    StatusPanels[0]->setText(QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd-MMM-yyyy hh:mm:ss")));
}

// ---- command line --------------------------------------------------------------------------------

void TVelkorMainForm::applyCommandLine(const TCommandLine& Line)
{
    // Each call replaces the application and replay file; the server and remote switches only ever
    // turn off.
    cmdLineApp = Line.CmdLineApp;
    replayFileName = Line.ReplayFileName;
    if (Line.ServiceMode && data.ConGlobals1)
        data.ConGlobals1->SetServiceMode(true);
    if (Line.NoServer)
        serverEnabled = false;
    if (Line.NoRemote)
        allowRemote = false;
    if (Line.AppMenuVisible)
        ApplicationsMenu->menuAction()->setVisible(*Line.AppMenuVisible);
    // The current application is kept only the first time one is named, so the destructor can put
    // back the one found at start.
    if (!cmdLineApp.isEmpty() && savedCurrentApp.isEmpty())
        savedCurrentApp = data.AppReg->CurrentApp();
    for (const TStartProgram& p : Line.Programs)
        StartProgram(p);
}

void TVelkorMainForm::Applicata1Params(QObject*, const QStringList& Params)
{
    // New parameters are ignored while logging or replaying. A replay file takes precedence;
    // otherwise only a different application is opened.
    if (logging() || replaying())
        return;
    applyCommandLine(ParseCommandLine(Params, [this](const QString& n) { return data.AppReg->AppExists(n); }));
    if (!replayFileName.isEmpty()) {
        if (!data.Logger->ReplayFromFile(replayFileName))
            replayFailed();
    } else if (!cmdLineApp.isEmpty() && cmdLineApp != data.AppReg->CurrentApp()) {
        OpenApplication(cmdLineApp);
    }
}

// ---- applications --------------------------------------------------------------------------------

void TVelkorMainForm::BuildApplicationsMenu()
{
    // Deleting an action also takes it out of the menu and group, so the list is rebuilt from the
    // registry without duplicates.
    for (QAction* a : ApplicationsGroup->actions())
        delete a;
    QStringList apps;
    data.AppReg->GetApps(&apps);
    for (const QString& app : apps) {
        QAction* a = ApplicationsMenu->addAction(app);
        a->setToolTip(app);
        a->setCheckable(true);
        ApplicationsGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { ApplicationsMenuClick(a); });
    }
}

// The group has already checked whatever was clicked; this puts the check back on the open
// application.
void TVelkorMainForm::markApplication()
{
    for (QAction* a : ApplicationsGroup->actions())
        if (a->text() == openAppName)
            a->setChecked(true);
}

void TVelkorMainForm::ApplicationsMenuClick(QAction* Entry)
{
    const QString name = Entry->text();
    // Clicking the open application reopens nothing.
    if (name == openAppName) {
        markApplication();
        return;
    }
    loadPlacement = true;
    // While logging the user must agree to close the log; refusal keeps the open application and
    // its check.
    if (logging()) {
        if (!Prompts().Ask(this, QStringLiteral("Currently Logging! The Log will close when changing Application... Continue?"),
                           TShellPrompts::pkWarning)) {
            markApplication();
            return;
        }
        data.Logger->LogOff();
        Prompts().Tell(this, QStringLiteral("Log Closed. You will need to start a new Log when the new Application loads."),
                       TShellPrompts::pkInformation);
    }
    OpenApplication(name);
}

void TVelkorMainForm::OpenApplication(const QString& Name)
{
    // CloseApplication runs first, so an empty Name just closes.
    CloseApplication();
    if (Name.isEmpty())
        return;
    openAppName = Name;
    data.AppReg->SetCurrentApp(Name);
    // The parts start before the layout builds any form.
    ActivateAppParts(*parts, allowRemote);

    // The bracket folds the layout and the geometry changes into one Realign at EndUpdate.
    spMain->BeginUpdate();
    spMain->LoadLayoutFromRegistry(Name);
    if (loadPlacement) {
        // Without a screen the size defaults to 800 by 600.
        const QSize screenSize = screen() ? screen()->geometry().size() : QSize(800, 600);
        const QRect available = screen() ? screen()->availableGeometry() : QRect();
        const TAppPlacement p = data.AppReg->LoadWindowPlacement(Name, screenSize, windowTitle(), available);
        // The state is cleared before setGeometry so the bounds apply to the normal window, and
        // maximising comes after.
        setWindowState(Qt::WindowNoState);
        setGeometry(p.Bounds);
        if (p.State == wsMaximized)
            setWindowState(Qt::WindowMaximized);
        setWindowTitle(p.Caption);
        if (!data.AppReg->IconFile().isEmpty())
            setWindowIcon(QIcon(data.AppReg->IconFile()));
        loadPlacement = false;
    }
    spMain->EndUpdate(true);
    // Utilities and the sidebar come after the layout, whose forms decide where the sidebar may
    // go.
    LoadUtilities(UtilitiesKey);
    SetSidebarVisible(DecideSidebarAtOpen(data.AppReg->ReadBool(QStringLiteral("Sidebar"), QStringLiteral("SidebarVisible"), false),
                                          sidebarPanes()).Place != TSidebarPlace::Hidden);

    markApplication();
    LogMenu->setEnabled(true);
    StopAction->setEnabled(false);
    WindowMenu->setEnabled(true);
    // Cycle and Zoom need at least two forms.
    CycleAction->setEnabled(AppList.Count() > 1);
    ZoomAction->setEnabled(AppList.Count() > 1);
    // The first form in the list is activated last, once the menus are set.
    AppList.ActivateFirst();
}

void TVelkorMainForm::spMainFormCreate(TV4SplitterPanel*, TFormDisplay* Display, const QString& AppKey)
{
    // Example: current application A and key K give the path Apps\A\K.
    const QString regPath = QStringLiteral("Apps\\") + data.AppReg->CurrentApp() + u'\\' + AppKey;
    const auto cls = TAppClasses(data.AppReg->GetPaneAppClass(openAppName, AppKey));
    // A class out of range or with no form class makes no form and leaves the display empty.
    if (int(cls) >= AppClassCount)
        return;
    const TAppFormClass& formClass = AppFormClasses()[cls];
    if (!formClass)
        return;
    TBasicAppForm* form = CreateAppForm(
        this, Display, data.AppReg, replaying(), [](TBasicAppForm*) { QApplication::beep(); }, SoundMenu,
        [](TBasicAppForm* f) { f->Activate(); }, WindowMenu, menuBar(), formClass, cls, AppKey, regPath);
    if (!form)
        return;
    // The display's parent is the pane that createPaneForm made it in.
    form->Pane = qobject_cast<TQXSplitterPane*>(Display->parentWidget());
    form->OnAppMessage = [this](TBasicAppForm* s, const QString& t) { ShowAppMessage(s, t); };
    // Added to AppList, the form takes part in Cycle, Zoom, saving and the command server's applet
    // queries.
    AppList.Add(form);
}

void TVelkorMainForm::saveFormState()
{
    // Window-wide settings only: configuration names, tool bar state and stay-on-top.
    for (int i = 1; i <= TRegistryCtrlV4::ConfigCount; ++i)
        data.AppReg->WriteString(SavedConfigsKey, QStringLiteral("Config%1").arg(i), data.AppReg->GetConfigName(i));
    const QByteArray bars = saveState();
    data.AppReg->WriteBinary(ToolBarsKey, QStringLiteral("State"), bars.constData(), int(bars.size()));
    data.AppReg->WriteBool(RootKey, StayOnTopName, StayOnTopAction->isChecked());
}

// The open application's settings, as closing it saves them.
void TVelkorMainForm::saveApplication()
{
    // Skipped while replaying and during a configuration load: LoadSettingsClick reopens the
    // application after the registry took the new settings, and saving on the way out would write
    // the forms' old settings over them.
    if (!replaying() && !loadingConfig) {
        AppList.SaveAll();
        if (data.ConGlobals1)
            data.ConGlobals1->SaveSettings();
        SaveUtilities(UtilitiesKey);
        // The sidebar flag is written only when SidebarVisibleIsStored allows it for the current
        // panes.
        if (SidebarVisibleIsStored(sidebarInBlank, sidebarPanes()))
            data.AppReg->WriteBool(QStringLiteral("Sidebar"), QStringLiteral("SidebarVisible"), IsSidebarVisible());
    }
}

// The open application's window placement and pane layout.
void TVelkorMainForm::saveApplicationPlacement()
{
    if (!replaying()) {
        // normalGeometry is the unmaximised frame; when it is invalid the current geometry is
        // used.
        const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
        data.AppReg->SaveWindowPlacement(openAppName, normal, windowStateOf(this));
        // During a configuration load the placement is still saved but the layout is not.
        if (!loadingConfig)
            spMain->SaveLayout();
    }
}

void TVelkorMainForm::SaveWithoutClosing()
{
    if (!created)
        return;
    ScreenPrints->Save();
    saveFormState();
    if (!openAppName.isEmpty()) {
        saveApplication();
        saveApplicationPlacement();
    }
    if (!savedCurrentApp.isEmpty())
        data.AppReg->SetCurrentApp(savedCurrentApp);
}

void TVelkorMainForm::CloseApplication()
{
    if (openAppName.isEmpty())
        return;
    // Settings are saved while the forms still exist.
    saveApplication();
    DeactivateAppParts(*parts);
    spMain->BeginUpdate();
    // Placement and layout are saved before ClearPanes, since an empty panel saves no layout;
    // EndUpdate(false) then skips a Realign of the empty panel.
    saveApplicationPlacement();
    spMain->ClearPanes();
    spMain->EndUpdate(false);
    AppList.Clear();
    DeactivateMainConnection(*parts);
    openAppName.clear();
    // The rejection notice ends with its application; the steady text takes over unless a message
    // is being held.
    if (!layoutStatus.isEmpty()) {
        layoutStatus.clear();
        if (statusHold == 0)
            StatusPanels[5]->setText(steadyStatus());
    }
    if (QAction* a = ApplicationsGroup->checkedAction()) {
        // An exclusive group will not uncheck its checked action, so exclusivity is lifted for the
        // moment.
        ApplicationsGroup->setExclusive(false);
        a->setChecked(false);
        ApplicationsGroup->setExclusive(true);
    }
    LogMenu->setEnabled(false);
    WindowMenu->setEnabled(false);
}

// ---- saved configurations --------------------------------------------------------------------------

void TVelkorMainForm::buildLoadSettingsMenu()
{
    // Names and stored configurations are reconciled each time: a name with no configuration is
    // cleared, and a configuration with no name gets User N. Example: configuration 3 present
    // without a name is listed as User 3.
    LoadSettingsMenu->clear();
    const auto add = [this](const QString& caption, int n) {
        LoadSettingsMenu->addAction(caption, this, [this, n] { LoadSettingsClick(n); });
    };
    add(QStringLiteral("Default"), 0);
    TRegistryCtrlV4* reg = data.AppReg;
    for (int i = 1; i <= TRegistryCtrlV4::ConfigCount; ++i) {
        const bool exists = reg->ConfigExists(i);
        if (!reg->GetConfigName(i).isEmpty() && !exists)
            reg->SetConfigName(i, QString());
        else if (reg->GetConfigName(i).isEmpty() && exists)
            reg->SetConfigName(i, QStringLiteral("User %1").arg(i));
        if (exists)
            add(reg->GetConfigName(i), i);
    }
}

// A missing configuration clears its name, except number 0, the default. After a successful import
// loadingConfig stops the reopen from saving over the new settings, and loadPlacement applies its
// placement.
void TVelkorMainForm::LoadSettingsClick(int Number)
{
    TRegistryCtrlV4* reg = data.AppReg;
    if (!reg->ConfigExists(Number)) {
        if (Number != 0)
            reg->SetConfigName(Number, QString());
        return;
    }
    // A file that does not import leaves the settings as they are and the application open.
    if (!reg->LoadConfig(Number)) {
        ShowAppMessage(this, reg->LastError());
        return;
    }
    loadingConfig = true;
    loadPlacement = true;
    OpenApplication(reg->CurrentApp());
    loadingConfig = false;
}

// Unlike saveApplication this is not gated on replay or a configuration load.
void TVelkorMainForm::saveEverything()
{
    AppList.SaveAll();
    if (data.ConGlobals1)
        data.ConGlobals1->SaveSettings();
    SaveUtilities(UtilitiesKey);
    spMain->SaveLayout();
}

void TVelkorMainForm::SaveSettingsClick()
{
    saveEverything();
    if (ShowSaveConfigs)
        ShowSaveConfigs(this);
}

// ---- status ----------------------------------------------------------------------------------------

void TVelkorMainForm::SetLogStatusText(const QString& Text)
{
    // Panel 6 holds the log status, and GetUserMessage reads the same panel.
    StatusPanels[6]->setText(Text);
}

QString TVelkorMainForm::GetUserMessage() const
{
    return StatusPanels[6]->text();
}

void TVelkorMainForm::ShowAppMessage(QObject*, const QString& Text)
{
    // Panel 5 shows the message for two timer ticks before the steady text returns.
    StatusPanels[5]->setText(Text);
    statusHold = 2;
}

// The logger has said why when it could; the file is named either way.
void TVelkorMainForm::replayFailed()
{
    // A message already starting with this text, such as one the logger wrote, is kept rather than
    // replaced.
    const QString text = QStringLiteral("Replay of %1 failed").arg(replayFileName);
    if (!StatusPanels[5]->text().startsWith(text))
        ShowAppMessage(this, text);
}

void TVelkorMainForm::ShowStatusText(const QString& Text)
{
    // The new text shows at once unless a message is being held; otherwise it waits for the hold
    // to end.
    stickyStatus = Text;
    if (statusHold == 0)
        StatusPanels[5]->setText(steadyStatus());
}

// A rejected layout's reason comes first while its application is open; the hive's state follows
// it, so a failed save is not hidden behind it.
QString TVelkorMainForm::steadyStatus() const
{
    if (layoutStatus.isEmpty())
        return stickyStatus;
    // Example: layoutStatus Layout of A rejected: bad and stickyStatus saved give Layout of A
    // rejected: bad; saved.
    return stickyStatus.isEmpty() ? layoutStatus : layoutStatus + QStringLiteral("; ") + stickyStatus;
}

void TVelkorMainForm::TimerClientTimer()
{
    StatusPanels[0]->setText(QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd-MMM-yyyy hh:mm:ss")));
    // The hold counts down per tick: a message shown with 2 gives way on the second tick.
    if (statusHold > 0 && --statusHold == 0)
        StatusPanels[5]->setText(steadyStatus());
    reportFormPos();
}

// State 2 maximised, 0 shown, 1 anything else; the normal bounds. Sent when either changed.
void TVelkorMainForm::reportFormPos()
{
    // Example: a visible maximised window gives 2; a hidden one gives 1 whatever its state. The
    // five values are compared with the last report so the server hears only changes.
    const int state = isVisible() ? (isMaximized() ? 2 : (isMinimized() ? 1 : 0)) : 1;
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    const std::array<int, 5> now{state, r.x(), r.y(), r.width(), r.height()};
    if (now == lastFormPos)
        return;
    lastFormPos = now;
    TAppCmdFormPos pos;
    pos.WindowState = uint8_t(state);
    pos.Left = r.x();
    pos.Top = r.y();
    pos.Width = r.width();
    pos.Height = r.height();
    data.AppCommsServer->NotifyFormPos(pos);
}

void TVelkorMainForm::FormKeyDown(int Key)
{
    // F1, F2 and F7 become codes 10, 9 and 11 for HandleVuskKey.
    switch (Key) {
    case Qt::Key_F1: HandleVuskKey(10); break;
    case Qt::Key_F2: HandleVuskKey(9); break;
    case Qt::Key_F7: HandleVuskKey(11); break;
    default: break;
    }
}

void TVelkorMainForm::HandleVuskKey(uint8_t Key)
{
    switch (Key) {
    case 10: AppList.Cycle(); break;
    case 9: AppList.ToggleZoom(); break;
    case 11:
        // Code 11 toggles auto logging only when the logger's VuskF7On is set.
        if (data.Logger->VuskF7On)
            ToggleAutoLog();
        break;
    default: break;
    }
}

void TVelkorMainForm::ToggleAutoLog()
{
    // Logging: auto logging off and the log closed. Otherwise, unless replaying, auto logging is
    // switched on.
    if (logging()) {
        data.Logger->SetAutoLogOn(false);
        data.Logger->LogOff();
    } else if (!replaying()) {
        data.Logger->SetAutoLogOn(true);
    }
}

// ---- the sidebar -------------------------------------------------------------------------------------

void TVelkorMainForm::buildSidebarItem()
{
    SidebarAction = new QAction(QStringLiteral("Sidebar"), this);
    SidebarAction->setCheckable(true);
    // Clicking flips the sidebar from its real state, not from the check.
    connect(SidebarAction, &QAction::triggered, this, [this] { SetSidebarVisible(!IsSidebarVisible()); });
    // Inserted before the View menu's first action; its check is refreshed each time the menu
    // opens.
    ViewMenu->insertAction(ViewMenu->actions().value(0), SidebarAction);
    connect(ViewMenu, &QMenu::aboutToShow, this, [this] { SidebarAction->setChecked(IsSidebarVisible()); });
}

// The panes that decide where the sidebar goes; Blank: the last blank dock pane.
TSidebarPanes TVelkorMainForm::sidebarPanes(TbaBlankDockForm** Blank) const
{
    TSidebarPanes panes;
    for (int i = 0; i < AppList.Count(); ++i) {
        TBasicAppForm* f = AppList.GetApp(i);
        if (!f)
            continue;
        // The blank dock test matches that exact class only, while the setup test also accepts
        // subclasses; the last blank dock found wins.
        if (f->metaObject() == &TbaBlankDockForm::staticMetaObject) {
            panes.HasBlankDock = true;
            if (Blank)
                *Blank = static_cast<TbaBlankDockForm*>(f);
        }
        if (qobject_cast<TbaSetupForm*>(f))
            panes.HasSetup = true;
    }
    return panes;
}

void TVelkorMainForm::SetSidebarVisible(bool Show)
{
    TbaBlankDockForm* blank = nullptr;
    // A shown sidebar is always recreated, so it moves between the dock and a blank pane as the
    // decision changes; sidebarInBlank records where it went.
    const TSidebarDecision d = DecideSidebar(Show, sidebarPanes(&blank));
    SidebarAction->setEnabled(d.ItemEnabled);
    if (d.Place != TSidebarPlace::Hidden) {
        if (sidebarForm)
            sidebarForm->Release();
        sidebarForm.clear();
        OpenSidebar(d.Place == TSidebarPlace::InBlank ? blank : nullptr);
    } else if (sidebarForm) {
        sidebarForm->Release();
        sidebarForm.clear();
    }
    sidebarInBlank = d.Place == TSidebarPlace::InBlank;
}

// Docked at the right at a width of its own (panels there are not widened sideways), or, in a
// blank dock pane, without its caption, filling the pane.
void TVelkorMainForm::OpenSidebar(TbaBlankDockForm* Blank)
{
    // The parent is the blank pane's dock host or this window.
    TfrmPopup* f = CreateUtilityForm(TUtilityForm::Sidebar, data.Parts(), Blank ? Blank->DockHost() : this);
    if (!f)
        return;
    sidebarForm = f;
    f->Loaded();
    if (Blank) {
        f->SetCaptionShown(false);
        Blank->Host(f);
        f->show();
        return;
    }
    // The width is fixed before docking so the dock keeps the form's own width.
    f->setFixedWidth(f->width());
    TfrmPopup::OpenDockedPopup(f, this, &sidebarPos, true);
    if (f->DockPanel)
        f->DockPanel->setObjectName(QStringLiteral("SidebarPanel"));
}

TfrmPopup* TVelkorMainForm::SidebarForm() const
{
    return sidebarForm;
}

bool TVelkorMainForm::IsSidebarVisible() const
{
    // Its own flag: the window hidden while closing does not count.
    return sidebarForm && !sidebarForm->isHidden() && (!sidebarForm->DockPanel || !sidebarForm->DockPanel->isHidden());
}

// ---- Utilities, Settings and Help items -------------------------------------------------------------

void TVelkorMainForm::buildUtilityMenuItems()
{
    // The toggles go before Com Setup; each check follows the real visibility after the toggle.
    const auto toggle = [this](TMenuGlyph Glyph, const QString& Caption, TUtilityForm Kind) {
        auto* a = new QAction(MenuGlyph(Glyph), Caption, this);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a, Kind] {
            ToggleUtility(Kind);
            a->setChecked(IsUtilityVisible(Kind));
        });
        UtilitiesMenu->insertAction(ComSetupAction, a);
        return a;
    };
    GPSAction = toggle(TMenuGlyph::GPS, QStringLiteral("&GPS"), TUtilityForm::GPS);
    CompassAction = toggle(TMenuGlyph::Compass, QStringLiteral("Compass"), TUtilityForm::Compass);
    AuxDeviceAction = toggle(TMenuGlyph::AuxDevice, QStringLiteral("Aux Device"), TUtilityForm::AuxDevice);
    UtilitiesMenu->insertSeparator(ComSetupAction);
    ComSetupAction->setIcon(MenuGlyph(TMenuGlyph::ComSetup));
    UtilitiesMenu->addSeparator();
    const std::array<QString, 4> captions{QStringLiteral("GPS Diag"), QStringLiteral("Compass Diag"),
                                          QStringLiteral("Aux Device Diag"), QStringLiteral("Barometer Diag")};
    // One diagnostic action per DiagNodes entry, captioned in the same order.
    for (size_t i = 0; i < DiagActions.size(); ++i) {
        const TNodes node = DiagNodes[i];
        DiagActions[i] = UtilitiesMenu->addAction(MenuGlyph(TMenuGlyph::Diag), captions[i], this, [this, node] {
            // A diagnostic item does nothing when the data module has no card group.
            if (data.QelmGroup)
                data.QelmGroup->ShowComDiag(node);
        });
    }
    connect(UtilitiesMenu, &QMenu::aboutToShow, this, &TVelkorMainForm::updateUtilitiesMenu);
}

void TVelkorMainForm::updateUtilitiesMenu()
{
    GPSAction->setChecked(IsUtilityVisible(TUtilityForm::GPS));
    CompassAction->setChecked(IsUtilityVisible(TUtilityForm::Compass));
    AuxDeviceAction->setChecked(IsUtilityVisible(TUtilityForm::AuxDevice));
    // Refreshed each time the menu opens: Com Setup is off while replaying and each diagnostic
    // item needs its device active.
    ComSetupAction->setEnabled(!replaying());
    for (size_t i = 0; i < DiagActions.size(); ++i)
        DiagActions[i]->setEnabled(data.QelmGroup && data.QelmGroup->ComDeviceActive(DiagNodes[i]));
}

void TVelkorMainForm::buildHelpMenu()
{
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    AboutAction = HelpMenu->addAction(MenuGlyph(TMenuGlyph::About), QStringLiteral("&About Velkor"), this,
                                      &TVelkorMainForm::ShowAbout);
    AboutAction->setToolTip(QStringLiteral("About Velkor"));
    GuideAction = HelpMenu->addAction(MenuGlyph(TMenuGlyph::Guide), QStringLiteral("Velkor Guide"), this,
                                      &TVelkorMainForm::ShowGuide);
    GuideAction->setToolTip(QStringLiteral("Velkor Guide"));
}

void TVelkorMainForm::ApplyStayOnTop()
{
    const bool on = StayOnTopAction->isChecked();
    // Nothing changes when the flag already matches.
    if (on == windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags hides a shown window; the window manager may still ignore the hint.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

void TVelkorMainForm::ShowAbout()
{
    TAboutDialog dialog(this, {data.AboutVersion(), data.AboutBuild(), data.AboutDescription()});
    // RunDialog can be replaced; without it the dialog is built but not shown.
    if (RunDialog)
        RunDialog(dialog);
}

void TVelkorMainForm::ShowGuide()
{
    const QString file = DataFolder::Resolve(HelpFileName);
    // A missing file and a failed open each leave a status message naming the path.
    if (!QFileInfo(file).isFile()) {
        ShowAppMessage(this, QStringLiteral("Help file %1 not found").arg(file));
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(QStringLiteral("1000"));
    if (!OpenHelp || !OpenHelp(url))
        ShowAppMessage(this, QStringLiteral("Help file %1 could not be opened").arg(file));
}

// ---- utility windows -------------------------------------------------------------------------------

TfrmPopup* TVelkorMainForm::UtilityForm(TUtilityForm Kind) const
{
    const auto i = size_t(Kind);
    // Kinds at or past UtilityCount give null.
    return i < UtilityCount ? utilityForms[i].data() : nullptr;
}

QPoint TVelkorMainForm::UtilityPos(TUtilityForm Kind) const
{
    const auto i = size_t(Kind);
    return i < UtilityCount ? utilityPos[i] : QPoint();
}

bool TVelkorMainForm::IsUtilityVisible(TUtilityForm Kind) const
{
    // Shown, though the main window may not be yet.
    const TfrmPopup* f = UtilityForm(Kind);
    return f && !f->isHidden();
}

void TVelkorMainForm::SetUtilityVisible(TUtilityForm Kind, bool Show)
{
    const auto i = size_t(Kind);
    // No change, or an unknown Kind, returns at once. Each show makes a fresh form after releasing
    // any old one, places it at the stored position and gives it a pointer to that slot.
    if (i >= UtilityCount || Show == IsUtilityVisible(Kind))
        return;
    QPointer<TfrmPopup>& form = utilityForms[i];
    if (form) {
        form->Release();
        form = nullptr;
    }
    if (!Show)
        return;
    TfrmPopup* f = CreateUtilityForm(Kind, data.Parts(), this);
    if (!f)
        return;
    form = f;
    f->Loaded();
    TfrmPopup::PlaceAt(f, utilityPos[i]);
    f->PosnRef = &utilityPos[i];
    f->show();
}

void TVelkorMainForm::LoadUtilities(const QString& Key)
{
    TRegistryCtrlV4* reg = data.AppReg;
    for (size_t i = 0; i < UtilityCount; ++i)
        utilityPos[i] = reg->ReadPoint(Key, QLatin1String(UtilityNames[i].Posn), QPoint(0, 20));
    for (const TUtilityNames& n : UtilityNames)
        SetUtilityVisible(n.Kind, reg->ReadBool(Key, QLatin1String(n.Visible), false));
}

void TVelkorMainForm::SaveUtilities(const QString& Key)
{
    TRegistryCtrlV4* reg = data.AppReg;
    for (size_t i = 0; i < UtilityCount; ++i) {
        reg->WritePoint(Key, QLatin1String(UtilityNames[i].Posn), utilityPos[i]);
        reg->WriteBool(Key, QLatin1String(UtilityNames[i].Visible), IsUtilityVisible(UtilityNames[i].Kind));
    }
}

// Gone with the window, now: they read the console's parts, which outlive it only a little.
void TVelkorMainForm::freeUtilities()
{
    // delete on the data of a null QPointer does nothing, so forms already gone are skipped.
    for (QPointer<TfrmPopup>& form : utilityForms)
        delete form.data();
}

// ---- window events ---------------------------------------------------------------------------------

void TVelkorMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The first form is activated each time the window is shown.
    AppList.ActivateFirst();
}

bool TVelkorMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        // Once per press: not again as an unused key travels on up to the parents of the widget
        // that had it (the action may itself have moved the focus).
        auto* w = qobject_cast<QWidget*>(Watched);
        // The application-wide filter sees a press again at each parent an unused key reaches; the
        // same event at an ancestor of the last widget is that passing on and is skipped. Example:
        // a key unused by an edit box reaches its pane, which contains the box, so FormKeyDown
        // runs once. The filter never consumes the key.
        if (w && w->window() == this) {
            const bool passedUp =
                Event == lastKeyEvent && lastKeyWidget && w != lastKeyWidget && w->isAncestorOf(lastKeyWidget);
            lastKeyEvent = Event;
            lastKeyWidget = w;
            if (!passedUp)
                FormKeyDown(static_cast<QKeyEvent*>(Event)->key());
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TVelkorMainForm::closeEvent(QCloseEvent* e)
{
    if (replaying()) {
        // Closing is set before CloseReplay so the ReplayFinished handler does not reopen the
        // application.
        Closing = true;
        data.Logger->CloseReplay();
    }
    e->accept();
}

// ---- the data module's events -----------------------------------------------------------------------

void TVelkorMainForm::bindDataMod()
{
    connect(&data, &TDataMod::LogStarted, this, [this] {
        // A new log begins with the forms' settings saved; Play is disabled while recording.
        AppList.SaveAll();
        RecordAction->setChecked(true);
        PlayAction->setEnabled(false);
        StopAction->setEnabled(true);
    });
    connect(&data, &TDataMod::LogStopped, this, [this] {
        RecordAction->setChecked(false);
        PlayAction->setEnabled(true);
        StopAction->setEnabled(false);
        SetLogStatusText(QString());
    });
    connect(&data, &TDataMod::ReplayOpened, this, [this] {
        // Opening a replay closes the application and locks Record, Play and the Applications
        // menu.
        for (QAction* a : {RecordAction, PlayAction, ApplicationsMenu->menuAction()})
            a->setEnabled(false);
        PlayAction->setChecked(true);
        CloseApplication();
    });
    connect(&data, &TDataMod::ReplayStarted, this, [this] {
        // A log written by another program may carry no application of ours: it plays on.
        const QString app = data.AppReg->CurrentApp();
        if (app.isEmpty() || !data.AppReg->AppExists(app))
            ShowAppMessage(this, QStringLiteral("The log names no application to open; it replays without one"));
        // An empty name makes OpenApplication only close.
        OpenApplication(app);
        // Play is down while replaying, and with it the Stop items work.
        StopAction->setEnabled(PlayAction->isChecked());
    });
    connect(&data, &TDataMod::ReplayClosed, this, [this] {
        CloseApplication();
        SetLogStatusText(QString());
    });
    connect(&data, &TDataMod::ReplayFinished, this, [this] {
        // While the window is closing no application is reopened; otherwise Record, Play and
        // Applications come back.
        if (Closing)
            return;
        OpenApplication(data.AppReg->CurrentApp());
        for (QAction* a : {RecordAction, PlayAction, ApplicationsMenu->menuAction()})
            a->setEnabled(true);
        PlayAction->setChecked(false);
        StopAction->setEnabled(false);
    });
    connect(&data, &TDataMod::LogStatusText, this, &TVelkorMainForm::SetLogStatusText);
    connect(&data, &TDataMod::AppMessage, this, [this](const QString& Text) { ShowAppMessage(this, Text); });
    connect(&data, &TDataMod::CardStatus, this, [this](TDataMod::TCardPanel Panel, const QString& Text) {
        // Each card report goes to its own status panel.
        switch (Panel) {
        case TDataMod::cpQelm: lbQelm()->setText(Text); break;
        case TDataMod::cpLan: lbLan()->setText(Text); break;
        case TDataMod::cpCom: lbCom()->setText(Text); break;
        case TDataMod::cpVusk: lbVusk()->setText(Text); break;
        }
    });
    connect(&data, &TDataMod::CaptionSet, this, &QWidget::setWindowTitle);
    connect(&data, &TDataMod::IconSet, this, [this](const QString& File) { setWindowIcon(QIcon(File)); });
}

// The command clients' questions about the window and its panes; unanswered once it is gone.
void TVelkorMainForm::bindCommandServer()
{
    TAppCommsServerSocket* s = data.AppCommsServer;
    // A client's close-down request closes the window as a user would, through closeEvent.
    s->Closedown = [this](TAppCommsServerSocket*) { close(); };
    s->OnSetApp = [this](TAppCommsServerSocket*, const QString& Name) {
        // Refused while logging or replaying, and for the application already current.
        if (!data.Logger->IsLogging() && !data.Logger->IsReplaying() && Name != data.AppReg->CurrentApp())
            OpenApplication(Name);
    };
    // Applet keys go out as one comma-joined string.
    s->OnGetApplets = [this](TAppCommsServerSocket*) {
        QStringList keys;
        AppList.GetAppKeys(&keys);
        return JoinCommaText(keys);
    };
    s->OnAppletGetColours = [this](TAppCommsServerSocket*, int Index) {
        QString names;
        AppList.GetColours(Index, names);
        return names;
    };
    s->OnAppletGetColour = [this](TAppCommsServerSocket*, int Index) { return AppList.GetColour(Index); };
    s->OnAppletSetColour = [this](TAppCommsServerSocket*, int Index, int Scheme) { AppList.SetColour(Index, Scheme); };
    s->OnAppletDesignColour = [this](TAppCommsServerSocket*, int Index) { AppList.DesignColour(Index); };
    s->OnGetCaption = [this](TAppCommsServerSocket*) { return windowTitle(); };
    s->OnGetUserMsg = [this](TAppCommsServerSocket*) { return GetUserMessage(); };
    s->OnSetUserMsg = [this](TAppCommsServerSocket*, const QString& Text) { SetUserMessage(Text); };
    s->OnGetFormPos = [this](TAppCommsServerSocket*) {
        TAppCmdFormPos pos;
        ReadFormPos(this, pos);
        return pos;
    };
    // The position actually reached is read back and announced, as it may differ from the request.
    s->OnSetFormPos = [this, s](TAppCommsServerSocket*, const TAppCmdFormPos& Pos) {
        ApplyFormPos(this, Pos);
        TAppCmdFormPos now;
        ReadFormPos(this, now);
        s->NotifyFormPos(now);
    };
    s->OnGetFormBorder = [this](TAppCommsServerSocket*) {
        TAppCmdFormBorder border;
        ReadFormBorder(this, border);
        return border;
    };
    s->OnSetFormBorder = [this, s](TAppCommsServerSocket*, const TAppCmdFormBorder& Border) {
        ApplyFormBorder(this, Border);
        TAppCmdFormBorder now;
        ReadFormBorder(this, now);
        s->NotifyFormBorder(now);
    };
    s->OnGetMenu = [this](TAppCommsServerSocket*) {
        TAppCmdMenu menu;
        menu.MainMenu = menuBar()->isVisible();
        menu.LogBar = LogBar->isVisible();
        menu.PrintBar = PrintBar->isVisible();
        menu.StatusBar = statusBar()->isVisible();
        return menu;
    };
    s->OnSetMenu = [this](TAppCommsServerSocket*, const TAppCmdMenu& Menu) {
        // Any nonzero field shows its bar.
        menuBar()->setVisible(Menu.MainMenu != 0);
        LogBar->setVisible(Menu.LogBar != 0);
        PrintBar->setVisible(Menu.PrintBar != 0);
        statusBar()->setVisible(Menu.StatusBar != 0);
    };
    // Node positions are answered by the forms through AppList.
    s->OnGetNodePos = [this](TAppCommsServerSocket*, TNodes nd) {
        TAppCmdNodePos pos;
        pos.Node = nd;
        AppList.GetNodePos(pos);
        return pos;
    };
    s->OnSetNodePos = [this](TAppCommsServerSocket*, const TAppCmdNodePos& Pos) { AppList.SetNodePos(Pos); };
}

void TVelkorMainForm::unbindCommandServer()
{
    TAppCommsServerSocket* s = data.AppCommsServer;
    // Skipped when the data module has no server.
    if (!s)
        return;
    s->Closedown = nullptr;
    s->OnSetApp = nullptr;
    s->OnGetApplets = nullptr;
    s->OnAppletGetColours = nullptr;
    s->OnAppletGetColour = nullptr;
    s->OnAppletSetColour = nullptr;
    s->OnAppletDesignColour = nullptr;
    s->OnGetCaption = nullptr;
    s->OnGetUserMsg = nullptr;
    s->OnSetUserMsg = nullptr;
    s->OnGetFormPos = nullptr;
    s->OnSetFormPos = nullptr;
    s->OnGetFormBorder = nullptr;
    s->OnSetFormBorder = nullptr;
    s->OnGetMenu = nullptr;
    s->OnSetMenu = nullptr;
    s->OnGetNodePos = nullptr;
    s->OnSetNodePos = nullptr;
}
