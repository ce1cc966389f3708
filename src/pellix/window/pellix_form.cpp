/*
 * Builds and runs the sonar window's central pane: the plot with its colour bar and overlays, the
 * toolbar, and the altitude and video docks. It also wires the controller, sonar head, altimeter,
 * tools, logger and screen prints to one another. The constructor works in a fixed order: the
 * store loads first, widgets exist before the head that drives them, settings apply before the
 * controller and head start, and the ticker starts last. Menu clicks, plot mouse and key events
 * and logger callbacks all arrive here and are passed on to the head, tools or panels; MenuState
 * reads the current state back for the Tools menu. FormClose saves the dock and tool-window
 * layout, and the destructor stops the controller before writing the remaining settings and
 * freeing the pieces.
 */
#include "pellix/window/pellix_form.h"

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/app_comms_server.h"
#include "links/con_qelm_group.h"
#include "log/logger.h"
#include "pellix/altimeter/altitude_panel.h"
#include "pellix/channels/channel_manager.h"
#include "pellix/channels/cursor_reporter.h"
#include "pellix/controller/pellix_controller.h"
#include "pellix/docks/dock_layout.h"
#include "pellix/nav_sentence/nav_tool_windows_host.h"
#include "pellix/tools/tools_menu_form.h"
#include "pellix/video/video_panel_form.h"
#include "pellix/window/pellix_host_window.h"
#include "pellix/window/pellix_popups.h"
#include "sensors/aux_processor.h"
#include "sensors/con_globals.h"
#include "shell/pane_form_kit.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/tools/screen_prints.h"
#include "shell/vusk_key_panel.h"
#include "sonar/con_sonar.h"
#include "sonar/son_plot_widget.h"
#include "widgets/head_controls.h"
#include "widgets/img_panel.h"
#include "widgets/son_cols.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <optional>

using Pellix::TToolsItem;

namespace {

constexpr int PellixColBarWidth = 10;
constexpr int PellixInsigniaWidth = 130, PellixInsigniaHeight = 34;
// Both the title edit box and the stored title are cut to this many characters.
constexpr int PellixTitleMaxLength = 100;
constexpr int PellixSchemeBackground = 5;   // the picture's palette entry behind the read-outs
const QColor PellixSkyBlue(0xA6, 0xCA, 0xF0);
const QColor PellixStatusRed(0xFF, 0, 0);
const QColor PellixStatusLime(0, 0xFF, 0);
// The index is the head's pause image number; ShowPause clamps it to 0..2 before reading this
// table.
const char* const PellixPauseCaptions[] = {"Play", "Paused", "Timeout"};

// The settings key serves as the pane's registry path.
TAppFormArgs pellixFormArgs(QWidget* Owner)
{
    TAppFormArgs a;
    a.Owner = Owner;
    a.RegPath = Pellix::PellixSettingsKey;
    a.AppKey = QStringLiteral("Single Sonar");
    return a;
}

QToolButton* pellixButton(QToolBar* Bar, const char* Name, const QString& Text, const QString& Hint)
{
    auto* b = new QToolButton(Bar);
    b->setObjectName(QLatin1String(Name));
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAutoRaise(false);
    Bar->addWidget(b);
    return b;
}

// Only maximized and normal are told apart, so a minimized window is saved as normal.
TWindowState pellixWindowState(const QWidget* w)
{
    if (w->isMaximized())
        return wsMaximized;
    return wsNormal;
}

// The four forms are read in the order GPS, course, depth, speed, which must match the index order
// of Posn and Visible. Size holds only course, depth and speed.
Pellix::TNavToolSettings pellixNavTools(const Pellix::TPellixSettings& S)
{
    Pellix::TNavToolSettings t;
    const Pellix::TToolWindowSettings* forms[] = {&S.GPSForm, &S.NavCourseForm, &S.NavDepthForm, &S.NavSpeedForm};
    for (int i = 0; i < Pellix::NavToolCount; ++i) {
        t.Posn[size_t(i)] = forms[i]->Posn;
        t.Visible[size_t(i)] = forms[i]->Visible;
    }
    t.Size = {S.NavCourseDisplaySize, S.NavDepthDisplaySize, S.NavSpeedDisplaySize};
    return t;
}

// This is the inverse of pellixNavTools: Size[0], Size[1] and Size[2] go back to course, depth and
// speed.
void pellixStoreNavTools(const Pellix::TNavToolSettings& T, Pellix::TPellixSettings& S)
{
    Pellix::TToolWindowSettings* forms[] = {&S.GPSForm, &S.NavCourseForm, &S.NavDepthForm, &S.NavSpeedForm};
    for (int i = 0; i < Pellix::NavToolCount; ++i) {
        forms[i]->Posn = T.Posn[size_t(i)];
        forms[i]->Visible = T.Visible[size_t(i)];
    }
    S.NavCourseDisplaySize = T.Size[0];
    S.NavDepthDisplaySize = T.Size[1];
    S.NavSpeedDisplaySize = T.Size[2];
}

}  // namespace

TbaPellixForm::TbaPellixForm(TPellixHostWindow& Host, Pellix::TPellixController& Controller, TVideoDevices* Devices)
    : TPaneForm(pellixFormArgs(&Host)), host(Host), controller(Controller), popupParent(this)
{
    setObjectName(QStringLiteral("baPellixForm"));
    // The store loads first: a first start imports the operator's settings file.
    controller.Load();
    // The colour-scheme listener below writes through this store pointer and checks it for null
    // first.
    RegCtrl = controller.Store();
    host.setCentralWidget(this);

    // The colours must exist before buildPicture, which hands them to the plot.
    sonCols = std::make_unique<TSonCols>();
    buildPicture();
    buildToolBar();
    toolsMenu = new Pellix::TToolsMenuForm(this);
    // The docks come after the toolbar, and the video panel needs the controller's logger.
    buildDocks(Devices);
    placeWindow();

    // Picking a scheme from the Colours submenu selects it and then re-checks that submenu so it
    // shows the current scheme.
    AttachColours(*sonCols, toolsMenu->SubMenu(TToolsItem::Colours), [this](int Index) {
        sonCols->SelectScheme(Index);
        sonCols->UpdateSchemeMenu(toolsMenu->SubMenu(TToolsItem::Colours));
    });
    // A scheme chosen is kept at once; the status area and the altitude panel take its
    // background.
    sonCols->AddListener(this, [this](QObject*) {
        if (RegCtrl)
            RegCtrl->WriteInteger(Pellix::PellixSettingsKey, QStringLiteral("ColourScheme"), sonCols->CurrentIndex());
        applySchemeColours();
    });
    // This applies the background once, for the scheme the colours start with.
    applySchemeColours();

    const TConsoleParts parts = controller.Parts();
    // The head is made only after the plot and the toolbar panels it drives, and it uses this
    // window as its view.
    head = std::make_unique<Pellix::TPellixSonarHead>(sonPlot->Plot(), *this, parts);
    head->PopupParent = this;
    sonPlot->Plot().Loaded();
    wireHead();
    // The destructor clears this pointer before it frees the head.
    controller.SetHead(&head->SonClient());

    // When the controller has no clock, the altimeter gets a default TDateTime instead.
    altimeter = std::make_unique<Pellix::TAltimeter>(*altPanel, *this, head->Environment(), head->Navigation(),
                                                     [this] { return controller.Clock() ? controller.Clock()->Now() : TDateTime(); });
    Pellix::TChannelManager* channels = controller.Channels();
    // A type is reported only while channel 1 is open; otherwise the result has no value.
    altimeter->Channel1Type = [channels]() -> std::optional<int> {
        if (!channels->IsOpen(1))
            return std::nullopt;
        return channels->AuxType();
    };
    // The altimeter's text goes out on channel 1 without waiting for the send.
    altimeter->SendOnChannel1 = [channels](const QString& Text) { channels->SendAsync(1, Text); };
    cursorPicture = std::make_unique<Pellix::TSonPlotCursorPicture>(sonPlot->Plot());
    reporter = std::make_unique<Pellix::TCursorReporter>(*channels, *cursorPicture);
    navTools = std::make_unique<Pellix::TNavToolWindowsHost>(&host, parts);

    tools = std::make_unique<Pellix::TPellixTools>(*this, *controller.Logger());
    wireTools();
    wireLogger();

    prints = new TScreenPrints(&host, controller.Store());
    // Quick Print is on for every run; it is never stored.
    prints->SetQuickPrint(true);
    prints->Status = [this](const QString& Text) { ShowStatus(Text, PellixStatusRed); };

    sonarSetup.SetName(QStringLiteral("SonarSetup"));
    sonarSetup.Bind(Pellix::PellixPopupClasses().SonarSetup, head.get());
    sonarSetup.SetParent(&popupParent);

    // applySettings writes to the head, altimeter, tools, reporter, nav tools and docks, so it has
    // to come after all of them exist.
    applySettings();
    host.ShowStatus = [this](const QString& Text) { ShowStatus(Text, PellixStatusRed); };
    host.OnClose = [this] { FormClose(); };
    OnAppMessage = [this](TBasicAppForm*, const QString& Text) { ShowStatus(Text, PellixStatusRed); };

    // The parts come up in the program's order, the head among them; the window's choices go
    // over the head's stored block.
    controller.Start();
    // The head starts after the controller, so its stored block is in place before the window's
    // choices override it.
    head->Start();
    // The panels are bound to the head's client only now, once the head has started.
    for (THeadSpinPanel* p : {spGain, spRange, spResolution, spDynRange, spDir, spWidth}) {
        p->DispProp.SetControl(&head->SonClient());
        p->Loaded();
    }
    bpFrequency->DispProp.SetControl(&head->SonClient());
    bpFrequency->Loaded();
    // The frequency panel starts disabled; ShowFrequencyPanel turns it on when the head asks for
    // that.
    bpFrequency->setEnabled(false);
    colBar->AdLowProp.SetControl(&head->SonClient());
    colBar->AdSpanProp.SetControl(&head->SonClient());
    colBar->Loaded();
    // The low two bits of the head's units choose the Units menu item; for example, units value 6
    // gives 6 & 3 = 2.
    SetItemChecked(Pellix::UnitsItem(head->SonClient().Units() & 3), true);
    sonCols->UpdateSchemeMenu(toolsMenu->SubMenu(TToolsItem::Colours));

    // The ticker calls tick() on every controller tick. The call right after it updates the clock
    // label and the head without waiting for the first interval.
    PaneForm::NewTicker(this, controller.Ticks(), [this] { tick(); });
    tick();
    // What the start could not do (a held port, a settings file refused) stays readable.
    if (!controller.Warnings().isEmpty())
        ShowStatus(controller.Warnings().constLast(), PellixStatusRed);
}

TbaPellixForm::~TbaPellixForm()
{
    // The host's callbacks are cleared first, so nothing reaches this window while it is being
    // torn down.
    host.ShowStatus = nullptr;
    host.OnClose = nullptr;
    // FormClose returns at once when the host's close has already run it.
    FormClose();
    sonarSetup.Free();
    navTools.reset();
    // The parts go down first; then everything the window keeps is written.
    controller.Stop();
    // Saving reads the head, altimeter, reporter and docks, so those are freed only after this
    // call.
    saveFormSettings();
    TLogger* logger = controller.Logger();
    // All six logger callbacks capture this window and reach the tools, so they are cleared before
    // the tools go.
    logger->OnLogOn = nullptr;
    logger->OnLogOff = nullptr;
    logger->OnLog = nullptr;
    logger->OnReplay = nullptr;
    logger->OnReplayOpen = nullptr;
    logger->OnReplayClose = nullptr;
    // The GPS callback reaches the controller's command server through this window.
    head->OnGPSString = nullptr;
    // The panels refer to the logger and to the altimeter: they go with the window's pieces.
    delete dxDockPanel1;
    delete dxDockPanel3;
    reporter.reset();
    cursorPicture.reset();
    altimeter.reset();
    tools.reset();
    // The controller drops its pointer to the head's client before the head itself is freed.
    controller.SetHead(nullptr);
    head.reset();
    // The plot outlives this body, so its pointer to the colours is cleared before the colours
    // member is destroyed.
    sonCols->RemoveListener(this);
    sonPlot->Plot().Colours = nullptr;
}

// --- building ------------------------------------------------------------------------------------

void TbaPellixForm::buildPicture()
{
    panPicture = new QWidget(this);
    panPicture->setObjectName(QStringLiteral("dxDockPanel2"));
    sonPlot = new TSonPlotWidget(panPicture);
    sonPlot->setObjectName(QStringLiteral("SonPlot1"));
    TSonPlot& plot = sonPlot->Plot();
    plot.Colours = sonCols.get();
    plot.SetDisplayMode(TBasicSonPlot::dmCentre);
    plot.SetSectorLL(2400);
    plot.SetSectorRL(4000);
    plot.SetSectorOn(false);
    plot.SetDisplayMax(false);
    // The window filters the plot's events, so eventFilter takes its presses, releases,
    // double-clicks and resizes.
    sonPlot->installEventFilter(this);

    colBar = new THeadColBar(panPicture);
    colBar->setObjectName(QStringLiteral("HeadColBar1"));
    colBar->setFixedWidth(PellixColBarWidth);
    colBar->AdLowProp.IntParam = QStringLiteral("AdLow");
    colBar->AdSpanProp.IntParam = QStringLiteral("AdSpan");
    sonPlot->ColBar = colBar;

    auto* row = new QHBoxLayout(panPicture);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(colBar);
    // The plot has stretch 1, so it takes all the width the fixed 10-pixel bar leaves.
    row->addWidget(sonPlot, 1);

    // As a child of the plot the status label floats over the picture. It stays hidden until
    // ShowStatus is given text, and placeOverlays pins it to the top left.
    statusPanel = new QLabel(sonPlot);
    statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusPanel->setToolTip(QStringLiteral("Status Area"));
    statusPanel->setAutoFillBackground(true);
    QFont bold = statusPanel->font();
    bold.setBold(true);
    bold.setPointSize(16);
    statusPanel->setFont(bold);
    QPalette pal = statusPanel->palette();
    // This navy background is replaced by the scheme's background when the constructor calls
    // applySchemeColours.
    pal.setColor(QPalette::Window, QColor(0, 0, 0x80));
    statusPanel->setPalette(pal);
    statusPanel->setMargin(4);
    statusPanel->hide();

    // The insignia: a still logo in place of the animation.
    panInsignia = new QLabel(QStringLiteral("Pellix"), sonPlot);
    panInsignia->setObjectName(QStringLiteral("panInsignia"));
    panInsignia->setFixedSize(PellixInsigniaWidth, PellixInsigniaHeight);
    panInsignia->setAlignment(Qt::AlignCenter);
    panInsignia->setFrameShape(QFrame::Panel);
    panInsignia->setFrameShadow(QFrame::Raised);
    panInsignia->setAutoFillBackground(true);
    QPalette white = panInsignia->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    panInsignia->setPalette(white);
}

void TbaPellixForm::buildToolBar()
{
    tbMain = new QToolBar(QStringLiteral("Sonar"), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    // The pause button starts with the first caption, "Play"; ShowPause changes it later.
    butPause = pellixButton(tbMain, "butPause", QString::fromLatin1(PellixPauseCaptions[0]), QStringLiteral("Sonar Pause/Go"));
    sbSetup = pellixButton(tbMain, "sbSetup", QStringLiteral("Tools"), QStringLiteral("Tools Popup Menu"));
    spGain = NewHeadSpinPanel(tbMain, "spGain", QStringLiteral("Gain (0 - 100%)"), "Gain", QStringLiteral("%d%%"), 1);
    tbMain->addWidget(spGain);
    spRange = NewHeadSpinPanel(tbMain, "spRange", QStringLiteral("Range Scale"), "RangeIdx", QStringLiteral("%dM"), 0.1f);
    tbMain->addWidget(spRange);
    for (THeadSpinPanel* p : {spGain, spRange})
        p->SetHighlightColor(PellixSkyBlue);
    sbSect = pellixButton(tbMain, "sbSect", QString::fromUtf8("360\u00B0"), QStringLiteral("Scan Sector"));
    sbRes = pellixButton(tbMain, "sbRes", QStringLiteral("Fast"), QStringLiteral("Resolution / Speed"));
    sbZoom = pellixButton(tbMain, "sbZoom", QStringLiteral("Zoom"), QStringLiteral("True Zoom"));
    // Only these four plain buttons are painted sky blue; the two spin panels get the same colour
    // as their highlight instead.
    for (QToolButton* b : {sbSetup, sbSect, sbRes, sbZoom}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, PellixSkyBlue);
        b->setPalette(p);
        b->setAutoFillBackground(true);
    }
    bpFrequency = new THeadBooImgPanel(tbMain);
    bpFrequency->setObjectName(QStringLiteral("bpFrequency"));
    bpFrequency->setToolTip(QStringLiteral("Tx Freq"));
    bpFrequency->setFixedSize(72, 22);
    bpFrequency->DispProp.BooParam = QStringLiteral("Frequency");
    bpFrequency->DispProp.Format = QStringLiteral("%s");
    tbMain->addWidget(bpFrequency);
    tbFreqDev = new QSlider(Qt::Horizontal, tbMain);
    tbFreqDev->setObjectName(QStringLiteral("tbFreqDev"));
    tbFreqDev->setRange(Pellix::FreqDevMin, Pellix::FreqDevMax);
    // Arrow keys and page steps both move the slider by 50.
    tbFreqDev->setSingleStep(50);
    tbFreqDev->setPageStep(50);
    tbFreqDev->setFixedWidth(90);
    tbMain->addWidget(tbFreqDev);
    sbAux = new QToolButton(tbMain);
    sbAux->setObjectName(QStringLiteral("sbAux"));
    sbAux->setToolTip(QStringLiteral("Altitude (metres)"));
    // A widget placed in a toolbar is shown and hidden through the action addWidget returns, so
    // the readout is toggled through sbAuxAction.
    sbAuxAction = tbMain->addWidget(sbAux);
    sbAuxAction->setVisible(false);
    // This expanding spacer pushes the clock label to the toolbar's right end.
    auto* blank = new QWidget(tbMain);
    blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbMain->addWidget(blank);
    lbNow = new QLabel(tbMain);
    lbNow->setObjectName(QStringLiteral("lbNow"));
    tbMain->addWidget(lbNow);

    // Hidden panels inside the picture: they carry what the sector and resolution choices set.
    spResolution = NewHeadSpinPanel(panPicture, "spResolution", QString(), "Resolution", QString());
    spDynRange = NewHeadSpinPanel(panPicture, "spDynRange", QString(), "DynRange", QStringLiteral("%ddB"));
    spDir = NewHeadSpinPanel(panPicture, "spDir", QString(), "ScanDir", QString::fromUtf8("%d\u00B0"));
    spWidth = NewHeadSpinPanel(panPicture, "spWidth", QString(), "ScanWidth", QString::fromUtf8("%d\u00B0"));
    for (THeadSpinPanel* p : {spResolution, spDynRange, spDir, spWidth})
        p->hide();

    // The picture takes all the spare height, and the toolbar sits under it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(panPicture, 1);
    column->addWidget(tbMain);

    connect(butPause, &QToolButton::clicked, this, [this] { head->PauseClick(); });
    connect(sbSetup, &QToolButton::clicked, this, [this] { ToolsButtonClick(); });
    connect(sbSect, &QToolButton::clicked, this, [this] { head->SectorClick(); });
    connect(sbRes, &QToolButton::clicked, this, [this] { head->ResClick(); });
    // The plot is rebuilt even when the head has no zoom tool to toggle.
    connect(sbZoom, &QToolButton::clicked, this, [this] {
        if (TSonarAcoZoomTool* zoom = head->Road().AcoZoom())
            zoom->ToggleForm(QStringLiteral("AcoZoomFormEnable"));
        sonPlot->Plot().Rebuild(false);
    });
    // SetFreqDevPosition blocks this signal, so only user moves and applySettings reach the head
    // through it.
    connect(tbFreqDev, &QSlider::valueChanged, this, [this](int v) { head->FreqDevChange(v); });
    // Any spin of the range panel calls RangeClick; the spin value is ignored.
    spRange->OnSpin = [this](QObject*, int) { head->RangeClick(); };
    bpFrequency->OnClick = [this](QObject*) { head->FrequencyClick(); };
}

void TbaPellixForm::buildDocks(TVideoDevices* Devices)
{
    // Both docks are children of the host window, and the destructor deletes them explicitly.
    dxDockPanel1 = new QDockWidget(QStringLiteral("Altitude"), &host);
    altPanel = new Pellix::TAltitudePanel(dxDockPanel1);
    dxDockPanel1->setWidget(altPanel);
    dxDockPanel3 = new QDockWidget(QStringLiteral("Video Input"), &host);
    videoPanel = new Pellix::TVideoPanelForm(dxDockPanel3, *controller.Logger(), Devices);
    dxDockPanel3->setWidget(videoPanel);
    Pellix::AddDockPanels(host, *dxDockPanel1, *dxDockPanel3);

    // When no altitude options popup is registered, the setup button does nothing.
    altPanel->OnChartSetup = [this] {
        if (Pellix::PellixPopupClasses().AltOptions)
            Pellix::PellixPopupClasses().AltOptions(*altimeter, &host);
    };
    videoPanel->OnPanelVisible = [this](bool Visible) { dxDockPanel3->setVisible(Visible); };
    videoPanel->OnStatus = [this](const QString& Text) { ShowStatus(Text, PellixStatusRed); };
    // The value is read at call time, so it follows later changes to the stay-on-top choice.
    videoPanel->MainStaysOnTop = [this] { return alwaysOnTop; };
}

void TbaPellixForm::placeWindow()
{
    // With no screen at all, the placement is based on 800x600 and an empty available area.
    QScreen* screen = host.screen() ? host.screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(800, 600);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const TAppPlacement p = controller.Store()->LoadWindowPlacement(
        Pellix::PellixPlacementApp, screenSize, QString::fromLatin1(TPellixHostWindow::Title), available);
    // An empty stored caption falls back to the window's fixed title; applySettings uses it when
    // no title text is set.
    placementCaption = p.Caption.isEmpty() ? QString::fromLatin1(TPellixHostWindow::Title) : p.Caption;
    host.setGeometry(p.Bounds);
    if (p.State == wsMaximized)
        host.setWindowState(Qt::WindowMaximized);
}

void TbaPellixForm::wireHead()
{
    Pellix::TPellixSonarHead& h = *head;
    h.OnAux = [this](const QString& Text) {
        // The aux text goes to the altimeter together with the processor's current record and
        // timestamp.
        const TAuxProcessor& a = head->SonClient().AuxProcessor();
        altimeter->HeadAux(Text, a.Rec, a.TimeStamp());
    };
    h.OnGPSString = [this](const QString& Sentence) {
        // GPS sentences are forwarded only while a command server exists.
        if (TAppCommsServerSocket* server = controller.CommandServer())
            server->NotifyGPSString(Sentence);
    };
    h.OnToFile = [this] { prints->PrintToFile(); };
    h.OnLogKey = [this] { tools->ProcessLogKey(); };
    h.OnVideoPanel = [this] {
        // The video input is switched to the opposite of its current state, and focus then goes
        // back to the host window.
        const bool on = !videoPanel->Video().Values.VideoInputOn;
        videoPanel->Video().VideoPanelClick(on);
        host.setFocus();
    };
}

void TbaPellixForm::wireTools()
{
    Pellix::TPellixTools& t = *tools;
    // The tools give units as an int, which is narrowed to a byte for the head.
    t.SetHeadUnits = [this](int Units) { head->SonClient().SetUnits(uint8_t(Units)); };
    t.AttachHead(head->SonClient(), controller.Globals());
    t.CloseReplayVideo = [this] { videoPanel->Video().ReplayClosed(); };
    connect(toolsMenu, &Pellix::TToolsMenuForm::Triggered, this, [this](TToolsItem Item) { ToolsItemClick(Item); });
    // The tools see the current menu state each time the menu is about to open.
    connect(toolsMenu->Menu(), &QMenu::aboutToShow, this, [this] { tools->MenuOpening(MenuState()); });
}

void TbaPellixForm::wireLogger()
{
    TLogger* logger = controller.Logger();
    // Each logger event is forwarded to the tools; the destructor clears all six before it frees
    // the tools.
    logger->OnLogOn = [this](TLogger*, const QString&) { tools->LogStateChanged(); };
    logger->OnLogOff = [this](TLogger*, const QString&, int64_t) { tools->LogStateChanged(); };
    logger->OnLog = [this](TLogger*, TDateTime) { tools->Logged(); };
    logger->OnReplay = [this](TLogger*, TDateTime) { tools->Replayed(); };
    logger->OnReplayOpen = [this](TLogger*) { tools->ReplayOpened(); };
    logger->OnReplayClose = [this](TLogger*) { tools->ReplayClosed(); };
}

// --- settings ------------------------------------------------------------------------------------

void TbaPellixForm::applySettings()
{
    // The store is dereferenced here without a check, so it must exist when settings are applied.
    TRegistryCtrl& reg = *controller.Store();
    Pellix::LoadPellixSettings(reg, settings);
    const Pellix::TPellixSettings& s = settings;

    titleText = s.TitleText;
    // An empty stored title falls back to the placement caption.
    host.setWindowTitle(titleText.isEmpty() ? placementCaption : titleText);
    altimeter->SubCompassIsGlobal = s.SubCompassIsGlobal;
    showHints = s.ShowHints;
    tools->ApplyMenuVisibility(s.PopupMenuVisibility);

    head->LoadSettings({s.SectorIdx, s.SectorMode, s.ResMode});
    tools->LanguageClicked(s.Language);

    tbFreqDev->setValue(s.FreqDevPos);
    // The head is told directly as well, because setValue emits nothing when the stored position
    // equals the slider's current value.
    head->FreqDevChange(s.FreqDevPos);
    alwaysOnTop = s.AlwaysOnTop;
    UpdateAlwaysOnTop();

    controller.Channels()->SetAuxType(s.AuxType);
    reporter->CursorLeftOn = s.CursorLeftOn;
    reporter->CursorMiddleOn = s.CursorMiddleOn;
    reporter->CursorRightOn = s.CursorRightOn;
    panInsignia->setVisible(s.ShowInsignia);
    // The docks are placed first, and then the altimeter's panel state follows the sounder flag.
    Pellix::ApplyDockSettings(host, *dxDockPanel1, *dxDockPanel3, s.Sounder, s.Video);
    altimeter->SetPanelVisible(s.Sounder.On);

    // The video log's values come from two settings groups: the on flag from Video and the rest
    // from VideoLog.
    Pellix::TVideoSettings v;
    v.VideoInputOn = s.Video.On;
    v.VideoInput = s.VideoLog.VideoInput;
    v.VideoFormat = s.VideoLog.VideoFormat;
    v.VideoSource = s.VideoLog.VideoSource;
    v.AudioInput = s.VideoLog.AudioInput;
    v.VideoCompressorEnable = s.VideoLog.VideoCompressorEnable;
    v.VideoLogFrameRate = s.VideoLog.VideoLogFrameRate;
    v.LogVideoEnable = s.VideoLog.LogVideoEnable;
    v.LogAudioEnable = s.VideoLog.LogAudioEnable;
    v.VideoCodec = s.VideoLog.VideoCodec;
    videoPanel->Video().LoadVideoSettings(v);

    altimeter->LoadAltSettings(s.Alt);
    navTools->Logic.LoadToolWindows(pellixNavTools(s));
}

void TbaPellixForm::gatherSettings()
{
    Pellix::TPellixSettings& s = settings;
    s.TitleText = titleText;
    s.ColourScheme = sonCols->CurrentIndex();
    s.SubCompassIsGlobal = altimeter->SubCompassIsGlobal;
    const Pellix::TSonarHeadSettings h = head->Settings();
    s.SectorIdx = h.SectorIdx;
    s.SectorMode = h.SectorMode;
    s.ResMode = h.ResMode;
    s.Language = tools->Language();
    s.FreqDevPos = tbFreqDev->value();
    s.AlwaysOnTop = alwaysOnTop;

    // ReadDockSettings overwrites both on flags. The sounder flag is kept from settings, and the
    // video flag comes from the video log.
    const bool sounderOn = s.Sounder.On;
    const Pellix::TVideoSettings v = videoPanel->Video().Settings();
    Pellix::ReadDockSettings(host, *dxDockPanel1, *dxDockPanel3, s.Sounder, s.Video);
    s.Sounder.On = sounderOn;
    s.Video.On = v.VideoInputOn;
    s.VideoLog.VideoInput = v.VideoInput;
    s.VideoLog.VideoFormat = v.VideoFormat;
    s.VideoLog.VideoSource = v.VideoSource;
    s.VideoLog.AudioInput = v.AudioInput;
    s.VideoLog.VideoCompressorEnable = v.VideoCompressorEnable;
    s.VideoLog.VideoLogFrameRate = v.VideoLogFrameRate;
    s.VideoLog.LogVideoEnable = v.LogVideoEnable;
    s.VideoLog.LogAudioEnable = v.LogAudioEnable;
    s.VideoLog.VideoCodec = v.VideoCodec;

    s.AuxType = uint8_t(controller.Channels()->AuxType());
    s.CursorLeftOn = reporter->CursorLeftOn;
    s.CursorMiddleOn = reporter->CursorMiddleOn;
    s.CursorRightOn = reporter->CursorRightOn;
    // isHidden reflects the insignia's own hidden flag, so this stays correct even while the
    // window itself is not shown.
    s.ShowInsignia = !panInsignia->isHidden();
    s.AutoLogOn = controller.Logger()->AutoLogOn();
    s.Alt = altimeter->Settings();
}

void TbaPellixForm::saveFormSettings()
{
    // The head writes its own block even when there is no store to save the window's settings to.
    gatherSettings();
    head->SaveSettings();
    TRegistryCtrlV4* reg = controller.Store();
    if (!reg)
        return;
    // Tool windows are left out here; FormClose and SaveWithoutClosing store them.
    Pellix::SavePellixSettings(*reg, settings, Pellix::sgWindow | Pellix::sgAltimeter | Pellix::sgVideo | Pellix::sgLog);
    // A maximized window saves its normal bounds, so it restores to that size the next time.
    const QRect normal = host.normalGeometry().isValid() ? host.normalGeometry() : host.geometry();
    reg->SaveWindowPlacement(Pellix::PellixPlacementApp, normal, pellixWindowState(&host));
}

void TbaPellixForm::SaveWithoutClosing()
{
    // Unlike FormClose, this keeps the window open and leaves replay and logging running.
    pellixStoreNavTools(navTools->Logic.SaveToolWindows(), settings);
    if (TRegistryCtrl* reg = controller.Store())
        Pellix::SavePellixSettings(*reg, settings, Pellix::sgToolWindows);
    saveFormSettings();
}

void TbaPellixForm::FormClose()
{
    // The guard makes this run once, whether the host's close or the destructor calls it first.
    if (closed)
        return;
    closed = true;
    TLogger* logger = controller.Logger();
    // Replay is closed and logging stopped before anything is saved.
    if (logger->IsReplaying())
        logger->CloseReplay();
    if (logger->IsLogging())
        logger->LogOff();
    // The panels as the operator left them, read while the window still shows them.
    const bool sounderOn = settings.Sounder.On;
    // Both on flags are kept as the settings hold them, because ReadDockSettings overwrites them.
    const bool videoOn = settings.Video.On;
    Pellix::ReadDockSettings(host, *dxDockPanel1, *dxDockPanel3, settings.Sounder, settings.Video);
    settings.Sounder.On = sounderOn;
    settings.Video.On = videoOn;
    pellixStoreNavTools(navTools->Logic.SaveToolWindows(), settings);
    if (TRegistryCtrl* reg = controller.Store())
        Pellix::SavePellixSettings(*reg, settings, Pellix::sgToolWindows);
}

void TbaPellixForm::AfterFirstPaint()
{
    TBasicAppForm::AfterFirstPaint();
    // The head receives the plot's radius in pixels once the first paint is done.
    head->AfterFirstPaint(sonPlot->Plot().RadiusPixels());
}

void TbaPellixForm::applySchemeColours()
{
    const QColor back = QColor::fromRgb(sonCols->GetColour(PellixSchemeBackground));
    QPalette pal = statusPanel->palette();
    pal.setColor(QPalette::Window, back);
    statusPanel->setPalette(pal);
    altPanel->SetBackground(back);
}

// --- the window's operations ---------------------------------------------------------------------

bool TbaPellixForm::PaneReplaying() const
{
    return controller.Logger()->IsReplaying();
}

bool TbaPellixForm::QuickPrintOn() const
{
    return prints->QuickPrint();
}

void TbaPellixForm::ShowStatus(const QString& Text, const QColor& Colour)
{
    // Empty text hides the panel; HideStatus uses this through the head.
    if (Text.isEmpty()) {
        statusPanel->hide();
        return;
    }
    QPalette pal = statusPanel->palette();
    pal.setColor(QPalette::WindowText, Colour);
    statusPanel->setPalette(pal);
    statusPanel->setText(Text);
    // The panel is sized to the text and raised above the plot and the insignia.
    statusPanel->adjustSize();
    statusPanel->show();
    statusPanel->raise();
}

void TbaPellixForm::EditTitle()
{
    QString text = host.windowTitle();
    bool ok = false;
    // A hook set by the owner replaces the input dialog.
    if (OnEditTitle) {
        ok = OnEditTitle(text);
    } else {
        QInputDialog dialog(&host);
        dialog.setWindowTitle(QStringLiteral("Edit Title Bar"));
        dialog.setLabelText(QString());
        dialog.setTextValue(text);
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->setMaxLength(PellixTitleMaxLength);
        ok = dialog.exec() == QDialog::Accepted;
        text = dialog.textValue();
    }
    if (!ok)
        return;
    // The text is cut to 100 characters, so 120 typed characters keep the first 100. An accepted
    // empty title is stored, and on the next start applySettings shows the placement caption
    // instead.
    titleText = text.left(PellixTitleMaxLength);
    host.setWindowTitle(titleText);
}

void TbaPellixForm::SetAlwaysOnTop(bool Value)
{
    alwaysOnTop = Value;
    UpdateAlwaysOnTop();
}

void TbaPellixForm::UpdateAlwaysOnTop()
{
    const bool wasVisible = host.isVisible();
    // Changing a window flag hides a visible top-level window in Qt, so the window is shown again.
    host.setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop);
    if (wasVisible)
        host.show();
    // Floating docks are separate windows; each visible one is hidden and shown again after the
    // flag changes.
    for (QDockWidget* d : {dxDockPanel1, dxDockPanel3})
        if (d->isVisible() && d->isFloating()) {
            d->hide();
            d->show();
        }
}

Pellix::TToolsMenuState TbaPellixForm::MenuState() const
{
    Pellix::TToolsMenuState m;
    // Without a picture tool, all three of its popups read as not visible.
    const TSonarPictureTool* picture = head->Road().PictureTool();
    m.CursorPopupVisible = picture && picture->FormVisible(QStringLiteral("CursorFormEnable"));
    m.MarkersPopupVisible = picture && picture->FormVisible(QStringLiteral("MarkerFormEnable"));
    m.ZoomSetupVisible = picture && picture->FormVisible(QStringLiteral("ZoomFormEnable"));
    m.QuickPrintOn = prints->QuickPrint();
    // This reads the flag actually on the host rather than alwaysOnTop.
    m.StayOnTop = host.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    m.SonarSetupVisible = sonarSetup.Visible();
    // The sounder entry follows the stored flag, while the two panel entries follow the docks'
    // hidden state.
    m.SounderChartOn = settings.Sounder.On;
    m.AltitudePanelVisible = !dxDockPanel1->isHidden();
    m.CursorLeftOn = reporter->CursorLeftOn;
    m.CursorMiddleOn = reporter->CursorMiddleOn;
    m.CursorRightOn = reporter->CursorRightOn;
    m.VideoInputOn = videoPanel->Video().Values.VideoInputOn;
    m.VideoPanelVisible = !dxDockPanel3->isHidden();
    m.GpsWindowVisible = navTools->Logic.Checked(Pellix::TNavTool::GPS);
    m.CourseWindowVisible = navTools->Logic.Checked(Pellix::TNavTool::Course);
    m.DepthWindowVisible = navTools->Logic.Checked(Pellix::TNavTool::Depth);
    m.SpeedWindowVisible = navTools->Logic.Checked(Pellix::TNavTool::Speed);
    return m;
}

void TbaPellixForm::ToolsButtonClick()
{
    // The tools update the menu before it pops up at the button's top-left corner.
    tools->ToolsButtonClicked(MenuState());
    toolsMenu->Menu()->popup(sbSetup->mapToGlobal(QPoint(0, 0)));
}

bool TbaPellixForm::menuItemChecked(TToolsItem Item) const
{
    QAction* a = toolsMenu->Action(Item);
    // An item without an action reads as unchecked.
    return a && a->isChecked();
}

void TbaPellixForm::setAltitudePanel(bool On)
{
    // The stored flag, the dock and the altimeter's panel are kept in step.
    settings.Sounder.On = On;
    dxDockPanel1->setVisible(On);
    altimeter->SetPanelVisible(On);
}

void TbaPellixForm::ToolsItemClick(TToolsItem Item)
{
    using Pellix::TNavTool;
    // down is the item's checked state as the menu holds it when the click arrives.
    const bool down = menuItemChecked(Item);
    TSonarPictureTool* picture = head->Road().PictureTool();
    const auto togglePicture = [picture](const char* Flag) {
        if (picture)
            picture->ToggleForm(QLatin1String(Flag));
    };
    switch (Item) {
    case TToolsItem::About:
        if (OnAbout)
            OnAbout();
        else
            QMessageBox::about(&host, QStringLiteral("About"), QString::fromLatin1(TPellixHostWindow::Title));
        return;
    case TToolsItem::AlwaysOnTop: SetAlwaysOnTop(down); return;
    case TToolsItem::CursorOn: togglePicture("CursorFormEnable"); return;
    case TToolsItem::CursorLeft: reporter->CursorLeftOn = down; return;
    case TToolsItem::CursorMiddle: reporter->CursorMiddleOn = down; return;
    case TToolsItem::CursorRight: reporter->CursorRightOn = down; return;
    case TToolsItem::MarkersOn: togglePicture("MarkerFormEnable"); return;
    case TToolsItem::EchosounderChart: setAltitudePanel(down); return;
    case TToolsItem::VideoPanel: videoPanel->Video().VideoPanelClick(down); return;
    case TToolsItem::GpsInput: navTools->Logic.Toggle(TNavTool::GPS); return;
    case TToolsItem::NavCourse: navTools->Logic.Toggle(TNavTool::Course); return;
    case TToolsItem::NavDepth: navTools->Logic.Toggle(TNavTool::Depth); return;
    case TToolsItem::NavSpeed: navTools->Logic.Toggle(TNavTool::Speed); return;
    case TToolsItem::LogPlay: tools->PlayClicked(); return;
    case TToolsItem::LogRecord: tools->RecordClicked(); return;
    case TToolsItem::QuickPrintOn: prints->ToggleQuickPrint(); return;
    case TToolsItem::SetupPrinter: prints->SetupPrinter(); return;
    case TToolsItem::ToFile: prints->PrintToFile(); return;
    case TToolsItem::ToPrinter: prints->PrintToPrinter(); return;
    case TToolsItem::TitleBar: EditTitle(); return;
    // Languages are passed as 0 for UK and 1 for US; units are 0 to 3 for metres, feet, fathoms
    // and yards.
    case TToolsItem::LanguageUK: tools->LanguageClicked(0); return;
    case TToolsItem::LanguageUS: tools->LanguageClicked(1); return;
    case TToolsItem::UnitsMetres: tools->UnitsClicked(0); return;
    case TToolsItem::UnitsFeet: tools->UnitsClicked(1); return;
    case TToolsItem::UnitsFathoms: tools->UnitsClicked(2); return;
    case TToolsItem::UnitsYards: tools->UnitsClicked(3); return;
    case TToolsItem::ZoomSetup: togglePicture("ZoomFormEnable"); return;
    case TToolsItem::SonarSetup: sonarSetup.Toggle(); return;
    case TToolsItem::ComPort: {
        // The card group builds its serial links again from the keys the dialog wrote.
        TConQelmGroup* group = controller.CardGroup();
        // The card group stays inactive while the port dialog runs, and it is reactivated even
        // when no dialog is registered.
        group->SetActive(false);
        if (Pellix::PellixPopupClasses().PortSetup)
            Pellix::PellixPopupClasses().PortSetup(*controller.Channels(), &host);
        group->SetActive(true);
        // The port item is a command, so it is unchecked after each use.
        SetItemChecked(TToolsItem::ComPort, false);
        return;
    }
    default: return;
    }
}

// --- TPellixSonarView ----------------------------------------------------------------------------

void TbaPellixForm::SetRangeFormat(const QString& Format)
{
    PaneForm::SetRangeFormat(spRange, Format);
}

void TbaPellixForm::ShowPause(int Image, bool HandCursor)
{
    // An out-of-range image is clamped; for example, 5 shows "Timeout" and -1 shows "Play".
    butPause->setText(QString::fromLatin1(PellixPauseCaptions[std::clamp(Image, 0, 2)]));
    butPause->setCursor(HandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TbaPellixForm::EnableFreqDev(bool Value)
{
    // The slider stays disabled during replay even when the head enables it.
    tbFreqDev->setEnabled(Value && !PaneReplaying());
}

void TbaPellixForm::SetFreqDevPosition(int Value)
{
    // The signal is blocked, so the head's own position is not sent back to it through
    // FreqDevChange.
    const QSignalBlocker quiet(tbFreqDev);
    tbFreqDev->setValue(Value);
}

void TbaPellixForm::ShowFrequencyPanel(bool Enabled)
{
    bpFrequency->setEnabled(Enabled);
    bpFrequency->SetHighlight(Enabled);
    bpFrequency->DispProp.Update();
}

void TbaPellixForm::ShowSectorCaption(const QString& Caption)
{
    sbSect->setText(Caption);
}

void TbaPellixForm::ShowResCaption(const QString& Caption)
{
    sbRes->setText(Caption);
}

// --- TPellixToolsView ----------------------------------------------------------------------------

void TbaPellixForm::SetItemVisible(TToolsItem Item, bool Visible)
{
    toolsMenu->SetItemVisible(Item, Visible);
}

void TbaPellixForm::SetItemChecked(TToolsItem Item, bool Checked)
{
    toolsMenu->SetItemChecked(Item, Checked);
}

void TbaPellixForm::SetItemEnabled(TToolsItem Item, bool Enabled)
{
    toolsMenu->SetItemEnabled(Item, Enabled);
}

void TbaPellixForm::SetItemCaption(TToolsItem Item, const QString& Caption)
{
    toolsMenu->SetItemCaption(Item, Caption);
}

void TbaPellixForm::ShowLogStatus(const QString& Text)
{
    // Log status is routed through the head and shown in lime; HideStatus sends empty text the
    // same way.
    head->ShowStatus(Text, PellixStatusLime);
}

void TbaPellixForm::HideStatus()
{
    head->ShowStatus(QString(), PellixStatusRed);
}

void TbaPellixForm::SetReplayLocked(bool Locked)
{
    // During replay the user can neither pause the sonar nor move the frequency slider.
    butPause->setEnabled(!Locked);
    tbFreqDev->setEnabled(!Locked);
}

// --- TAuxReadoutView -----------------------------------------------------------------------------

void TbaPellixForm::ShowAuxReadout(const QString& Text)
{
    sbAux->setText(Text);
    // The readout shows and hides through its toolbar action.
    sbAuxAction->setVisible(true);
}

void TbaPellixForm::HideAuxReadout()
{
    sbAuxAction->setVisible(false);
}

// --- events --------------------------------------------------------------------------------------

void TbaPellixForm::tick()
{
    head->Tick();
    altimeter->Tick();
    // The C locale keeps the month abbreviation the same whatever the system locale is.
    lbNow->setText(QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yyyy hh:mm:ss")));
}

void TbaPellixForm::placeOverlays()
{
    statusPanel->move(4, 4);
    // The insignia sits at the plot's top-right corner and stays at x = 0 when the plot is
    // narrower than the insignia's 130 pixels.
    panInsignia->move(std::max(0, sonPlot->width() - panInsignia->width()), 0);
}

void TbaPellixForm::resizeEvent(QResizeEvent* e)
{
    TPaneForm::resizeEvent(e);
    placeOverlays();
}

void TbaPellixForm::SetHighlight(bool Value)
{
    // The highlight follows the host window's activation, as set in eventFilter.
    for (TImgPanel* p : std::initializer_list<TImgPanel*>{spRange, spGain, spDynRange, spResolution, spDir, spWidth,
                                                          bpFrequency})
        p->SetHighlight(Value);
}

void TbaPellixForm::plotMouse(QEvent* e)
{
    // The picture takes the press or release first: its cursor and a dragged marker are where
    // the report reads them.
    static_cast<QObject*>(sonPlot)->event(e);
    const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
    // Only presses and releases reach this method, so anything that is not a press is treated as a
    // release.
    if (e->type() == QEvent::MouseButtonPress)
        reporter->MouseDown(b);
    else
        reporter->MouseUp(b);
}

bool TbaPellixForm::eventFilter(QObject* watched, QEvent* e)
{
    // Events come from the application's filter before the pieces are made and while they go.
    if (!head || !reporter)
        return TPaneForm::eventFilter(watched, e);
    // A hint that showHints turns off is swallowed here.
    if (PaneForm::HintSuppressed(this, watched, e, showHints))
        return true;
    // The toolbar panels are highlighted while the host window is active and unhighlighted when it
    // loses focus.
    if (watched == &host && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
        SetHighlight(e->type() == QEvent::WindowActivate);
    // A panel closed by its own button is switched off.
    if (e->type() == QEvent::Close && !closed) {
        // The closed guard keeps the closes during shutdown from switching the panels off in
        // settings.
        if (watched == dxDockPanel1)
            setAltitudePanel(false);
        else if (watched == dxDockPanel3)
            videoPanel->Video().PanelClosed();
    }
    if (watched == sonPlot) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            plotMouse(e);
            // Plot clicks are consumed here, so the plot sees them only through plotMouse.
            return true;
        case QEvent::MouseButtonDblClick:
            head->PlotDblClick();
            return true;
        case QEvent::Resize:
            // The head's bins follow the picture's radius.
            placeOverlays();
            head->Resized();
            // A resize still goes on to the base filter and then to the plot.
            break;
        default: break;
        }
    }
    // A key press anywhere in the host window goes to the head first, and a key the head handles
    // goes no further.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == &host) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (head->KeyDown(k->key(), k->modifiers()))
            return true;
    }
    return TPaneForm::eventFilter(watched, e);
}
