#pragma once

// TVelkorMainForm: the console's one main window. It hosts the panes of the open application in
// spMain, reads the command line (also a later start's), opens and closes applications in the
// fixed order of the shared parts, and keeps the status bar, the Applications, Window and Sound
// menus and the saved configurations. It is the console's main-window host from its making to its
// end, and binds the data module's log, card and command signals.

#include "shell/app_list.h"
#include "shell/app_parts.h"
#include "shell/command_line.h"
#include "shell/main_window_host.h"
#include "shell/sidebar_placement.h"
#include "shell/utility_forms.h"

#include <QMainWindow>
#include <QPointer>
#include <QPoint>
#include <QRect>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;
class QUrl;
class TApplicata;
class TbaBlankDockForm;
class TDataMod;
class TfrmPopup;
class TFormDisplay;
class TScreenPrints;
class TTimerClient;
class TfrmPopup;
class TV4SplitterPanel;

class TVelkorMainForm : public QMainWindow, public TMainWindowHost
{
    Q_OBJECT
public:
    // The console's program identifier: the same in every build that is to find another.
    static const QString ProgramID;

    // Args: the program's arguments (without the program itself). Parts drives opening and
    // closing; none is the data module itself.
    TVelkorMainForm(TDataMod& Data, const QStringList& Args, TAppParts* Parts = nullptr);
    ~TVelkorMainForm() override;

    // False when the settings did not load: the program must end ("Registry Not Loaded, Exiting").
    bool Created() const { return created; }

    void OpenApplication(const QString& Name);
    void CloseApplication();
    // What closing would save, with every window left as it is: for an end that cannot close
    // them (the display is gone).
    void SaveWithoutClosing();
    QString OpenAppName() const { return openAppName; }
    void SetLogStatusText(const QString& Text);
    void SetUserMessage(const QString& Text) { SetLogStatusText(Text); }
    QString GetUserMessage() const;
    // Panel 5 for two ticks.
    void ShowAppMessage(QObject* Sender, const QString& Text);

    // --- TMainWindowHost ------------------------------------------------------------------------
    QWidget* DialogParent() override { return this; }
    void ShowAppMessage(const QString& Text) override { ShowAppMessage(this, Text); }
    const TAppList* Panes() const override { return &AppList; }

    // Panel 5 until another status replaces it (the hive's state); while the open application's
    // layout stands rejected, after its reason.
    void ShowStatusText(const QString& Text);
    void HandleVuskKey(uint8_t Key) override;
    // A later start's arguments.
    void Applicata1Params(QObject* Sender, const QStringList& Params);
    void ApplicationsMenuClick(QAction* Entry);
    void LoadSettingsClick(int Number);
    void SaveSettingsClick();
    // One tick of the shared timer list.
    void TimerClientTimer();
    void ToggleAutoLog();
    // F1 cycles, F2 zooms, F7 toggles automatic logging (when the logger allows it); the key
    // still goes on to the pane that has it.
    void FormKeyDown(int Key);

    // --- utility windows (GPS, compass, aux device) -----------------------------------------
    // Made at their stored positions when shown, released when hidden.
    bool IsUtilityVisible(TUtilityForm Kind) const;
    void SetUtilityVisible(TUtilityForm Kind, bool Show);
    void ToggleUtility(TUtilityForm Kind) { SetUtilityVisible(Kind, !IsUtilityVisible(Kind)); }
    TfrmPopup* UtilityForm(TUtilityForm Kind) const;
    QPoint UtilityPos(TUtilityForm Kind) const;
    // Positions and visibility under Key; reading shows or hides the windows.
    void LoadUtilities(const QString& Key);
    void SaveUtilities(const QString& Key);

    // Stay-on-top as "&AlwaysOnTop" says.
    void ApplyStayOnTop();
    void ShowAbout();
    // The guide's first topic; a timed status when the file is not there.
    void ShowGuide();

    // --- the sidebar: docked at the right, or filling the application's blank dock pane ---
    void SetSidebarVisible(bool Show);
    bool IsSidebarVisible() const;
    void OpenSidebar(TbaBlankDockForm* Blank);
    bool SidebarInBlank() const { return sidebarInBlank; }
    TfrmPopup* SidebarForm() const;
    QAction* SidebarAction = nullptr;   // View > "Sidebar"

    TAppList AppList;
    bool Closing = false;
    bool LoadingConfig() const { return loadingConfig; }
    bool ServerEnabled() const { return serverEnabled; }
    bool AllowRemote() const { return allowRemote; }
    QString CmdLineApp() const { return cmdLineApp; }
    QString SavedCurrentApp() const { return savedCurrentApp; }

    // --- parts of the window ----------------------------------------------------------------
    TV4SplitterPanel* spMain = nullptr;
    std::array<QLabel*, 7> StatusPanels{};
    QLabel* lbQelm() const { return StatusPanels[1]; }
    QLabel* lbLan() const { return StatusPanels[2]; }
    QLabel* lbCom() const { return StatusPanels[3]; }
    QLabel* lbVusk() const { return StatusPanels[4]; }
    QMenu* FileMenu = nullptr;
    QMenu* SettingsMenu = nullptr;
    QMenu* LoadSettingsMenu = nullptr;
    QMenu* ApplicationsMenu = nullptr;
    QActionGroup* ApplicationsGroup = nullptr;
    QMenu* UtilitiesMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* LogMenu = nullptr;
    QMenu* WindowMenu = nullptr;
    QMenu* SoundMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* PlayAction = nullptr;      // "&Play", tool button "Play"
    QAction* RecordAction = nullptr;    // "&Record", tool button "Record"
    QAction* StopAction = nullptr;      // "Stop"
    QAction* LogSetupAction = nullptr;  // "Setup"
    QAction* CycleAction = nullptr;     // "Cycle (F1)"
    QAction* ZoomAction = nullptr;      // "Zoom (F2)"
    QAction* ComSetupAction = nullptr;  // "Com Setup"
    QAction* EnvironmentAction = nullptr;   // "&Environment"
    QAction* StayOnTopAction = nullptr;     // "&AlwaysOnTop"
    QAction* GPSAction = nullptr;           // "&GPS"
    QAction* CompassAction = nullptr;       // "Compass"
    QAction* AuxDeviceAction = nullptr;     // "Aux Device"
    // "GPS Diag", "Compass Diag", "Aux Device Diag", "Barometer Diag", for nodes 245, 246, 248, 229.
    std::array<QAction*, 4> DiagActions{};
    QMenu* ToolbarsMenu = nullptr;
    QAction* PrintBarAction = nullptr;      // View > Toolbars > "Print"
    QAction* LogBarAction = nullptr;        // View > Toolbars > "Log"
    QAction* SoundSetupAction = nullptr;    // Sound > "Setup"
    QAction* AboutAction = nullptr;         // "&About Velkor"
    QAction* GuideAction = nullptr;         // "Velkor Guide"
    QToolBar* LogBar = nullptr;
    QToolBar* PrintBar = nullptr;
    // Prints of the window to file and printer: the File > Print submenu and PrintBar's buttons.
    TScreenPrints* ScreenPrints = nullptr;
    TApplicata* Applicata1 = nullptr;

    // Settings text of the application as the shipped defaults hold it (for a stored layout that
    // is rejected); empty when none.
    std::function<QString(const QString& App)> ShippedLayout;
    // Shows the channel setup (the card group is set inactive around it).
    std::function<void(TVelkorMainForm* Sender)> ShowChannelSetup;
    // Shows the saved-configurations dialog (after everything was saved).
    std::function<void(TVelkorMainForm* Sender)> ShowSaveConfigs;
    // Runs a modal dialog of the window (the About dialog).
    std::function<void(QDialog& Dialog)> RunDialog;
    // Opens a help document in the desktop's viewer; false when it could not.
    std::function<bool(const QUrl& Url)> OpenHelp;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void applyCommandLine(const TCommandLine& Line);
    void BuildApplicationsMenu();
    void buildLoadSettingsMenu();
    void spMainFormCreate(TV4SplitterPanel* Sender, TFormDisplay* Display, const QString& AppKey);
    void markApplication();
    void saveEverything();
    void saveFormState();
    void saveApplication();
    void saveApplicationPlacement();
    void reportFormPos();
    void replayFailed();
    bool replaying() const;
    bool logging() const;
    void bindDataMod();
    void buildUtilityMenuItems();
    void buildHelpMenu();
    void updateUtilitiesMenu();
    void freeUtilities();
    void bindCommandServer();
    void unbindCommandServer();

    TDataMod& data;
    TAppParts* parts;
    TTimerClient* timerClient = nullptr;
    bool created = false;
    QString openAppName;
    QString cmdLineApp;
    QString savedCurrentApp;
    QString replayFileName;
    bool serverEnabled = true;
    // The window position last reported to command clients: state, then normal bounds.
    std::array<int, 5> lastFormPos{-1, 0, 0, 0, 0};
    bool allowRemote = true;
    bool loadPlacement = false;
    bool loadingConfig = false;
    int statusHold = 0;
    QString stickyStatus;
    // Why the open application's stored layout was rejected; empty when it was not.
    QString layoutStatus;
    QString steadyStatus() const;
    void buildSidebarItem();
    TSidebarPanes sidebarPanes(TbaBlankDockForm** Blank = nullptr) const;
    QPointer<TfrmPopup> sidebarForm;
    QPoint sidebarPos;
    bool sidebarInBlank = false;
    static constexpr size_t UtilityCount = 3;   // GPS, compass, aux device
    std::array<QPointer<TfrmPopup>, UtilityCount> utilityForms;
    // The key press last seen and the widget it was at.
    const QEvent* lastKeyEvent = nullptr;
    QPointer<QWidget> lastKeyWidget;
    std::array<QPoint, UtilityCount> utilityPos{QPoint(0, 20), QPoint(0, 20), QPoint(0, 20)};
};
