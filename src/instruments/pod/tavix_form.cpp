/*
 * Builds the "Basic Tavix" application form. Two pod panels of read-outs flank a centre in which
 * the sonar plot and the video preview share one grid cell; below them is a strip of camera groups
 * with the user texts between them. The methods under TTavixPaneView are the view the pane drives,
 * taking texts, alarms, turns, attitude and camera states per pod number, while the buttons,
 * radios and spins call back into the pane. The pane is made only after every widget exists, and
 * it is destroyed before the plot's colour pointer is cleared.
 */
#include "instruments/pod/tavix_form.h"

#include "core/registry_ctrl.h"
#include "instruments/pod/popup_tavix_app_setup.h"
#include "shell/pane_form_kit.h"
#include "shell/tools/video_tool.h"
#include "shell/vusk_key_panel.h"
#include "sonar/son_plot_widget.h"
#include "sonar/sonar_head_popups.h"
#include "sonar/sonar_plot_popups.h"
#include "sonar/sonar_tools.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"
#include "widgets/head_controls.h"
#include "widgets/son_cols.h"

#include <QAction>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSize>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

using namespace TavixReadouts;

namespace {

// Object-name stems, indexed by TPodReadout. The pod number is appended to each, so "panDepth"
// becomes "panDepth1" for pod 1.
constexpr std::array<const char*, PodReadoutCount> tavixFormReadoutNames = {
    "panDepth", "panPodTemp", "panMainBat", "panWaterAl", "panRoll", "panPitch", "panYaw", "panCpAdc",
    "panWallThicknes", "panBatDepth", "panBatAlt"};
// Label name stems, indexed by TUnitLabel, with the pod number appended in the same way.
constexpr std::array<const char*, UnitLabelCount> tavixFormLabelNames = {"lblDepth", "lblDQDepth", "lblDQAlt",
                                                                         "lblPodTemp", "lblCygnus"};
// The index k of each move button is also the value passed to the pane's CamMove. The pane
// therefore receives Up 0, Down 1, Left 2, Right 3, In 4 and Out 5.
constexpr std::array<const char*, 6> tavixFormMoveNames = {"sbUp", "sbDown", "sbLeft", "sbRight", "sbFocusIn",
                                                           "sbFocusOut"};
constexpr std::array<const char*, 6> tavixFormMoveCaptions = {"Up", "Down", "Left", "Right", "In", "Out"};
// ShowAlarm compares a widget's current sheet against this exact string before setting it.
const QString tavixFormRed = QStringLiteral("background-color: red;");

// The "Line" glyphs: the line shown when both cameras are on.
QIcon tavixFormLineGlyph(int Line)
{
    // The pixmap is 32 by 16, the same as the icon size given to the Line button, so the number is
    // drawn without scaling.
    QPixmap pm(32, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::number(Line));
    return QIcon(pm);
}

// Returns a sunken, right-aligned read-out panel at least 56 px wide that fills its own
// background.
QLabel* tavixFormPanel(QWidget* Parent, const QString& Name)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(56);
    l->setAutoFillBackground(true);
    return l;
}

} // namespace

// Holds one read-out panel, which fills it, and stands for it in the layout. A new text makes a
// label ask its parent for a new layout, and every layout above passes that on: here it goes no
// further unless the sizes the layout would take from the panel moved, so a reading that changes
// at every record does not lay out the whole pane again.
class TTavixReadoutBox : public QWidget
{
public:
    // The box adopts the panel as its child and copies the panel's size policy and its minimum and
    // maximum sizes, so the layout sizes the box as it would the panel. resizeEvent then stretches
    // the panel over the box.
    TTavixReadoutBox(QLabel* Panel, QWidget* Parent) : QWidget(Parent), panel(Panel)
    {
        panel->setParent(this);
        setSizePolicy(panel->sizePolicy());
        setMinimumSize(panel->minimumSize());
        setMaximumSize(panel->maximumSize());
    }

    // Each hint getter records its fitted value in given, so that Follow can later tell whether
    // the layout would now take something different.
    QSize sizeHint() const override
    {
        const QSize s = panel->sizeHint();
        given.first = fit(s);
        return s;
    }
    QSize minimumSizeHint() const override
    {
        const QSize s = panel->minimumSizeHint();
        given.second = fit(s);
        return s;
    }

    // After the panel's text or style changed: the layout asks again only if what it took moved.
    void Follow()
    {
        // For example, take a panel 56 px minimum wide whose hint grows from 40x20 to 50x20. Both
        // hints fit to 56x20, so no new layout is asked for. A hint of 70x20 would fit to 70x20
        // and would trigger one.
        if (fit(panel->sizeHint()) != given.first || fit(panel->minimumSizeHint()) != given.second)
            updateGeometry();
    }

protected:
    bool event(QEvent* e) override
    {
        // A text or style change inside the panel reaches the box as a LayoutRequest. Follow
        // passes it upward only when the fitted hints have moved.
        if (e->type() == QEvent::LayoutRequest)
            Follow();
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // The panel always covers the whole box.
        panel->setGeometry(rect());
    }

private:
    // A hint as the layout uses it: never below the minimum size, which decides where it is set.
    QSize fit(const QSize& Hint) const { return Hint.expandedTo(minimumSize()); }

    QLabel* const panel;
    // What the layout was last given (sizeHint, minimumSizeHint).
    mutable std::pair<QSize, QSize> given;
};

// Registers this form as the pane form for atTavix, together with the sonar tools and the head and
// plot popups it uses.
void RegisterTavixApp()
{
    SetPaneFormClass<TbaTavixForm>(atTavix);
    RegisterSonarTools();
    RegisterSonarHeadPopups();
    RegisterSonarPlotPopups();
}

// The order of construction matters. The toolbar must exist before NewBarColumn takes tbMain, and
// the menus before AttachColours takes mnuColours. The pane needs the finished plot, the colours
// and this view, and bindControls needs the pane.
TbaTavixForm::TbaTavixForm(const TAppFormArgs& Args, const TConsoleParts& Parts, TVideoDevices* Devices)
    : TAppSetupPaneForm(Args), parts(Parts)
{
    setObjectName(QStringLiteral("TbaTavixForm"));
    setWindowTitle(QStringLiteral("Basic Tavix"));

    sonarColours = std::make_unique<TSonCols>();
    panSonar = new QWidget(this);
    panSonar->setObjectName(QStringLiteral("panSonar"));
    sonPlotter = new TSonPlotWidget(panSonar);
    sonPlotter->setObjectName(QStringLiteral("SonPlotter"));
    sonPlotter->Plot().Colours = sonarColours.get();
    // The filter gives the plot its right-click menu and lets hints be suppressed.
    sonPlotter->installEventFilter(this);
    controls.AddColBar(sonPlotter, panSonar, QStringLiteral("Move(lLeft Button), Stretch(Right Button)"));
    auto* sonarRow = new QHBoxLayout(panSonar);
    sonarRow->setContentsMargins(0, 0, 0, 0);
    sonarRow->setSpacing(0);
    sonarRow->addWidget(sonPlotter, 1);
    sonarRow->addWidget(controls.colBar);

    videoTool1 = new TVideoTool(this, Devices);
    videoTool1->setObjectName(QStringLiteral("VideoTool1"));
    // The video tool previews but starts hidden, so the sonar shows first.
    videoTool1->SetPreview(true);
    videoTool1->hide();

    buildToolBar();
    buildMenus();

    auto* centre = new QWidget(this);
    auto* stack = new QGridLayout(centre);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(panSonar, 0, 0);
    // Both widgets sit in cell 0,0, and ToggleDisplay keeps exactly one of them visible.
    stack->addWidget(videoTool1, 0, 0);

    panCameras = new QWidget(this);
    panCameras->setObjectName(QStringLiteral("panCameras"));
    auto* cams = new QHBoxLayout(panCameras);
    cams->setContentsMargins(0, 0, 0, 0);
    cams->addWidget(buildCameraGroup(1));
    auto* users = new QVBoxLayout();
    for (int i = 0; i < 3; ++i) {
        panUser[size_t(i)] = new QLabel(panCameras);
        panUser[size_t(i)]->setObjectName(QStringLiteral("panUser%1").arg(i + 1));
        panUser[size_t(i)]->setAlignment(Qt::AlignCenter);
        users->addWidget(panUser[size_t(i)]);
    }
    cams->addLayout(users, 1);
    cams->addWidget(buildCameraGroup(2));

    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbMain);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(buildPodPanel(1));
    row->addWidget(centre, 1);
    row->addWidget(buildPodPanel(2));
    layout->addLayout(row, 1);
    layout->addWidget(panCameras);

    // AppBar is the hidden bar whose menus merge into the main window's bar.
    AppBar = bar;
    pane = std::make_unique<TTavixPane>(sonPlotter->Plot(), *sonarColours, *this, parts);
    pane->PopupParent = this;
    OnActivated = [this] { pane->Activated(); };
    AttachColours(*sonarColours, mnuColours, [this](int Index) { sonarColours->SelectScheme(Index); });
    HookAppSetup(*pane, this);
    sonPlotter->Plot().Loaded();
    pane->Start();
    // The first video device is selected only if the tool lists any.
    if (!videoTool1->DeviceNames().isEmpty())
        videoTool1->SetVideoDevice(0);
    bindControls();
}

TbaTavixForm::~TbaTavixForm()
{
    // The setup popup is closed while the pane still exists, because its handlers write into the
    // pane.
    CloseAppSetupForm();
    pane.reset();
    // The plot is a child widget, so it is deleted by the QWidget base only after the sonarColours
    // member has been destroyed. Clearing Colours keeps it from holding a pointer to freed colours
    // in the meantime.
    sonPlotter->Plot().Colours = nullptr;
}

// --- widgets -------------------------------------------------------------------------------------

void TbaTavixForm::buildToolBar()
{
    tbMain = new QToolBar(QStringLiteral("Tavix"), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    // The master LED is given an action that does nothing.
    ledMaster = PaneForm::AddMasterLed(tbMain, parts.Timers, [] {});
    ledMaster->setToolTip(QStringLiteral("Pause"));
    ledMaster->setFixedSize(16, 16);
    sbToggleDisplay = new QToolButton(tbMain);
    sbToggleDisplay->setObjectName(QStringLiteral("sbToggleDisplay"));
    sbToggleDisplay->setText(QStringLiteral("Video"));
    sbToggleDisplay->setToolTip(QStringLiteral("Change Settings"));
    connect(sbToggleDisplay, &QToolButton::clicked, this, [this] { ToggleDisplay(); });
    tbMain->addWidget(sbToggleDisplay);

    // ciTilt holds the tilt action so that ShowTilt can hide or show it. It starts hidden.
    controls.AddTo(tbMain, false, QStringLiteral("DynRange"), [this] { pane->ReverseScan(); });
    ciTilt = tbMain->addWidget(controls.spTilt);
    ciTilt->setVisible(false);
    tbMain->addWidget(controls.spWidth);
    tbMain->addWidget(controls.spDir);
}

void TbaTavixForm::buildMenus()
{
    bar = new QMenuBar(this);
    bar->hide();   // its actions merge into the main window's bar
    mnuTavix = bar->addMenu(QStringLiteral("Tavix"));
    const PaneForm::TColourMenus colours = PaneForm::AddColourMenus(
        mnuTavix, *sonarColours, [this](int Index) { sonarColours->SelectScheme(Index); });
    mnuColours = colours.Colours;
    mnuTavix->addSeparator();
    const std::array<const char*, 3> video = {"Video Format", "Video Source", "Video Display"};
    for (size_t i = 0; i < video.size(); ++i) {
        videoItems[i] = mnuTavix->addAction(QLatin1String(video[i]));
        // These items stay disabled until ToggleDisplay asks the video tool which dialogs it has.
        videoItems[i]->setEnabled(false);
    }
    connect(videoItems[0], &QAction::triggered, this, [this] { videoTool1->ShowFormatDialog(); });
    connect(videoItems[1], &QAction::triggered, this, [this] { videoTool1->ShowSourceDialog(); });
    connect(videoItems[2], &QAction::triggered, this, [this] { videoTool1->ShowDisplayDialog(); });

    pmuMain = new QMenu(this);
    pmuMain->setObjectName(QStringLiteral("pmuMain"));
    PaneForm::AddPopupItems(pmuMain, TTavixPane::PopupCaptions, pmItems,
                            [this](int Item) { pane->ItemClick(TTavixPane::TPopupItem(Item)); });
    // Separators are placed before the Cursor, Bathy 1 Setup and Tavix 1 Diag items.
    for (TTavixPane::TPopupItem before : {TTavixPane::pmCursor, TTavixPane::pmBathy1Setup, TTavixPane::pmDiagTavix1})
        pmuMain->insertSeparator(pmItems[before]);
    // The enabled states are refreshed from the pane each time the menu opens.
    connect(pmuMain, &QMenu::aboutToShow, this, [this] { UpdatePopupMenu(); });
}

// P is the pod number, 1 or 2, and pod(P) gives its widgets. The panel holds the Nav, Tavix, Pod,
// CP Ref and thickness groups.
QWidget* TbaTavixForm::buildPodPanel(int P)
{
    TPodWidgets& w = pod(P);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panTavix%1").arg(P));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(2, 2, 2, 2);
    w.panID = new QLabel(panel);
    w.panID->setObjectName(QStringLiteral("panID%1").arg(P));
    w.panID->setAlignment(Qt::AlignCenter);
    col->addWidget(w.panID);
    for (int r = 0; r < PodReadoutCount; ++r) {
        w.readouts[size_t(r)] = tavixFormPanel(panel, QString::fromLatin1(tavixFormReadoutNames[size_t(r)]) + QString::number(P));
        // Each read-out panel is placed in the layout through its box, never directly.
        w.boxes[size_t(r)] = new TTavixReadoutBox(w.readouts[size_t(r)], panel);
    }
    for (int l = 0; l < UnitLabelCount; ++l) {
        w.labels[size_t(l)] = new QLabel(panel);
        w.labels[size_t(l)]->setObjectName(QString::fromLatin1(tavixFormLabelNames[size_t(l)]) + QString::number(P));
    }
    const auto group = [&](const QString& Caption) {
        auto* g = new QGroupBox(Caption, panel);
        col->addWidget(g);
        auto* grid = new QGridLayout(g);
        grid->setContentsMargins(2, 2, 2, 2);
        return std::make_pair(g, grid);
    };
    const auto row = [](QGridLayout* Grid, QWidget* Value, QWidget* Unit) {
        const int r = Grid->rowCount();
        Grid->addWidget(Value, r, 0);
        if (Unit)
            Grid->addWidget(Unit, r, 1);
    };
    const auto caption = [panel](const QString& Text) { return new QLabel(Text, panel); };

    auto [nav, navGrid] = group(QStringLiteral("Nav"));
    (void)nav;
    row(navGrid, w.boxes[roPodDepth], w.labels[ulDepth]);
    w.btnZeroDepth = new QPushButton(QStringLiteral("0"), panel);
    w.btnZeroDepth->setObjectName(QStringLiteral("btnZeroDepth%1").arg(P));
    connect(w.btnZeroDepth, &QPushButton::clicked, this, [this, P] { pane->ZeroDepthClick(P); });
    // The zero button goes in column 2 of the row just added for the depth.
    navGrid->addWidget(w.btnZeroDepth, navGrid->rowCount() - 1, 2);
    row(navGrid, w.boxes[roYaw], caption(QString::fromUtf8("° Yaw")));
    w.attitude = new TAttitudeDisplay(panel);
    w.attitude->setObjectName(QStringLiteral("AttitudeDisplay%1").arg(P));
    w.attitude->setMinimumSize(64, 64);
    navGrid->addWidget(w.attitude, navGrid->rowCount(), 0, 1, 3);
    row(navGrid, w.boxes[roPitch], caption(QString::fromUtf8("° Pitch")));
    row(navGrid, w.boxes[roRoll], caption(QString::fromUtf8("° Roll")));
    w.seTurns = new QDoubleSpinBox(panel);
    w.seTurns->setObjectName(QStringLiteral("seTurns%1").arg(P));
    w.seTurns->setRange(TurnsMin, TurnsMax);
    w.seTurns->setDecimals(TurnsDecimals);
    w.seTurns->setSingleStep(1);
    // With the text read-only, the turns change only through the spin buttons or through
    // ShowTurns.
    if (auto* edit = w.seTurns->findChild<QLineEdit*>())
        edit->setReadOnly(true);   // spin buttons only
    w.seTurns->setAutoFillBackground(true);
    // ShowTurns raises settingTurns while it sets a value, so only the operator's steps reach
    // SetTurnsFromEdit.
    connect(w.seTurns, &QDoubleSpinBox::valueChanged, this, [this, P](double Value) {
        if (!pod(P).settingTurns)
            pane->Readouts().SetTurnsFromEdit(P, Value);
    });
    row(navGrid, w.seTurns, caption(QStringLiteral("Turns")));

    auto [tavix, tavixGrid] = group(QStringLiteral("Tavix"));
    (void)tavix;
    row(tavixGrid, w.boxes[roMainBat], caption(QStringLiteral("BatV")));
    row(tavixGrid, w.boxes[roWaterAl], caption(QStringLiteral("Leak")));
    row(tavixGrid, w.boxes[roBatDepth], w.labels[ulDQDepth]);
    row(tavixGrid, w.boxes[roBatAlt], w.labels[ulDQAlt]);

    auto [podGroup, podGrid] = group(QStringLiteral("Pod"));
    (void)podGroup;
    row(podGrid, w.boxes[roPodTemp], w.labels[ulPodTemp]);

    auto [cp, cpGrid] = group(QStringLiteral("CP Ref"));
    (void)cp;
    const std::array<const char*, 3> refs = {"2.5", "Probe", "Ext"};
    for (int r = 0; r < 3; ++r) {
        // The three radios share the pod panel as their parent, so they are exclusive within one
        // pod and separate from the other pod's radios.
        auto* b = new QRadioButton(QLatin1String(refs[size_t(r)]), panel);
        b->setObjectName(QStringLiteral("rbCpRef%1_%2").arg(P).arg(r));
        // The "2.5" reference starts checked until ShowCameras selects the pane's CpRef.
        b->setChecked(r == 0);
        connect(b, &QRadioButton::clicked, this, [this, P, r] { pane->CpRefClick(P, r); });
        w.cpRef[size_t(r)] = b;
        cpGrid->addWidget(b, 0, r);
    }
    cpGrid->addWidget(w.boxes[roCpAdc], 1, 0, 1, 2);
    cpGrid->addWidget(caption(QStringLiteral("V")), 1, 2);

    // The title starts as the Cygnus caption, and ShowThicknessCaption can change it later.
    auto [cygnus, cygnusGrid] = group(ThicknessCaption(thCygnus));
    w.gbCygnus = cygnus;
    w.gbCygnus->setObjectName(QStringLiteral("gbCygnus%1").arg(P));
    row(cygnusGrid, w.boxes[roWallThickness], w.labels[ulCygnus]);
    col->addStretch(1);
    return panel;
}

QGroupBox* TbaTavixForm::buildCameraGroup(int P)
{
    TPodWidgets& w = pod(P);
    w.gbCamera = new QGroupBox(QStringLiteral("Cameras"), panCameras);
    w.gbCamera->setObjectName(QStringLiteral("gbCamera%1").arg(P));
    auto* grid = new QGridLayout(w.gbCamera);
    grid->setContentsMargins(2, 2, 2, 2);
    const auto camButton = [&](int Camera) {
        auto* b = new QToolButton(w.gbCamera);
        b->setObjectName(QStringLiteral("sbCam%1Enable").arg(Camera + 1));
        b->setText(QStringLiteral("Cam %1").arg(Camera + 1));
        b->setCheckable(true);
        // The button's checked state after the click goes to the pane as Down. ShowCameras then
        // sets both camera buttons from the pane's look.
        connect(b, &QToolButton::clicked, this, [this, P, Camera](bool Down) { pane->CamEnableClick(P, Camera, Down); });
        return b;
    };
    w.sbCam1Enable = camButton(0);
    w.sbCam2Enable = camButton(1);
    grid->addWidget(w.sbCam1Enable, 0, 0);
    grid->addWidget(w.sbCam2Enable, 1, 0);
    w.btnLineSelect = new QPushButton(QStringLiteral("Line"), w.gbCamera);
    w.btnLineSelect->setObjectName(QStringLiteral("btnLineSelect"));
    w.btnLineSelect->setIcon(tavixFormLineGlyph(0));
    w.btnLineSelect->setIconSize(QSize(32, 16));
    connect(w.btnLineSelect, &QPushButton::clicked, this, [this, P] { pane->LineSelectClick(P); });
    grid->addWidget(w.btnLineSelect, 2, 0);
    // Up, down, left, right around the middle; focus in and out below.
    const std::array<std::pair<int, int>, 6> at = {{{0, 2}, {2, 2}, {1, 1}, {1, 3}, {3, 1}, {3, 3}}};
    for (int k = 0; k < 6; ++k) {
        auto* b = new QToolButton(w.gbCamera);
        b->setObjectName(QLatin1String(tavixFormMoveNames[size_t(k)]));
        b->setText(QLatin1String(tavixFormMoveCaptions[size_t(k)]));
        // The move buttons start disabled until a camera look enables them.
        b->setEnabled(false);
        // A move runs while the button is held: pressing sends the move and releasing sends its
        // stop.
        connect(b, &QToolButton::pressed, this, [this, P, k] { pane->CamMove(P, k, true); });
        connect(b, &QToolButton::released, this, [this, P, k] { pane->CamMove(P, k, false); });
        w.moves[size_t(k)] = b;
        grid->addWidget(b, at[size_t(k)].first, at[size_t(k)].second);
    }
    grid->addWidget(new QLabel(QStringLiteral("Focus"), w.gbCamera), 3, 2, Qt::AlignCenter);
    // This small frame is the indicator that ShowVuskPod paints red for one pod.
    w.panCamVuskCtrl = new QFrame(w.gbCamera);
    w.panCamVuskCtrl->setObjectName(QStringLiteral("panCamVuskCtrl"));
    w.panCamVuskCtrl->setFixedSize(12, 12);
    w.panCamVuskCtrl->setAutoFillBackground(true);
    grid->addWidget(w.panCamVuskCtrl, 1, 2, Qt::AlignCenter);
    return w.gbCamera;
}

void TbaTavixForm::bindControls()
{
    // Binds the sonar controls to the pane's sonar client, then draws both pods' cameras from the
    // pane's current looks.
    controls.Bind(pane->SonClient());
    pane->SonClientMaster();
    for (int p : {1, 2})
        ShowCameras(p, pane->CameraLook(p));
}

// --- TTavixPaneView ------------------------------------------------------------------------------

void TbaTavixForm::SetRangeFormat(const QString& Format)
{
    PaneForm::SetRangeFormat(controls.spRange, Format);
}

void TbaTavixForm::ShowReadout(int Pod, TPodReadout Readout, const QString& Text)
{
    TPodWidgets& w = pod(Pod);
    w.readouts[Readout]->setText(Text);
    // After the new text, the box asks for a new layout only if the panel's fitted sizes moved.
    w.boxes[Readout]->Follow();
}

void TbaTavixForm::ShowAlarm(int Pod, TAlarm Alarm, bool Red)
{
    TPodWidgets& w = pod(Pod);
    QWidget* c = nullptr;
    TTavixReadoutBox* box = nullptr;
    const auto readout = [&](TPodReadout R) {
        c = w.readouts[R];
        box = w.boxes[R];
    };
    switch (Alarm) {
    case alPodTemp: readout(roPodTemp); break;
    case alMainBat: readout(roMainBat); break;
    case alWaterAl: readout(roWaterAl); break;
    // The turns alarm colours the spin box itself, which has no read-out box to follow.
    case alTurns: c = w.seTurns; break;
    }
    // Set again, even unchanged, a sheet polishes the widget anew: pods report ten times a second.
    if (!c || c->styleSheet() == (Red ? tavixFormRed : QString()))
        return;
    // Red sets the red background; otherwise the sheet is cleared.
    c->setStyleSheet(Red ? tavixFormRed : QString());
    if (box)
        box->Follow();
}

void TbaTavixForm::ShowTurns(int Pod, double Value)
{
    TPodWidgets& w = pod(Pod);
    // The flag stops this pane-driven value from coming back to the pane as an edit.
    w.settingTurns = true;
    w.seTurns->setValue(Value);
    w.settingTurns = false;
}

void TbaTavixForm::ShowAttitude(int Pod, double Pitch, double Roll, double Heading)
{
    pod(Pod).attitude->SetAttitude(Pitch, Roll, Heading);
}

void TbaTavixForm::ShowThicknessCaption(int Pod, const QString& Caption)
{
    pod(Pod).gbCygnus->setTitle(Caption);
}

void TbaTavixForm::ShowUnitLabel(int Pod, TUnitLabel Label, const QString& Text)
{
    pod(Pod).labels[Label]->setText(Text);
}

void TbaTavixForm::ShowCameras(int Pod, const TTavixCameraLook& Look)
{
    TPodWidgets& w = pod(Pod);
    for (QToolButton* b : w.moves)
        b->setEnabled(Look.MovesEnabled);
    w.sbCam1Enable->setChecked(Look.Cam1Down);
    w.sbCam2Enable->setChecked(Look.Cam2Down);
    w.btnLineSelect->setEnabled(Look.LineEnabled);
    // The icon is redrawn only when the glyph number changes.
    if (w.glyph != Look.LineGlyph) {
        w.glyph = Look.LineGlyph;
        w.btnLineSelect->setIcon(tavixFormLineGlyph(w.glyph));
    }
    // A CpRef outside 0..2 leaves the radios as they are.
    if (Look.CpRef >= 0 && Look.CpRef < 3)
        w.cpRef[size_t(Look.CpRef)]->setChecked(true);
}

void TbaTavixForm::ShowVuskPod(int Pod)
{
    for (int p : {1, 2}) {
        QFrame* f = pod(p).panCamVuskCtrl;
        QPalette pal = f->palette();
        // Only the given pod's indicator is red; the other takes the form's button colour. A Pod
        // of neither 1 nor 2 clears both.
        pal.setColor(QPalette::Window, p == Pod ? QColor(Qt::red) : palette().color(QPalette::Button));
        f->setPalette(pal);
    }
}

bool TbaTavixForm::VuskIndicatorRed(int Pod) const
{
    // Reads the indicator state back from the palette that ShowVuskPod set.
    return pod(Pod).panCamVuskCtrl->palette().color(QPalette::Window) == QColor(Qt::red);
}

int TbaTavixForm::LineGlyph(int Pod) const
{
    return pod(Pod).glyph;
}

void TbaTavixForm::EnableSonarControls(bool Value, bool Frequency)
{
    controls.Enable(Value, Frequency);
}

void TbaTavixForm::HighlightSonarControls(bool Value)
{
    controls.Highlight(Value);
}

void TbaTavixForm::ShowTilt(bool Show)
{
    ciTilt->setVisible(Show);
}

void TbaTavixForm::RefreshFrequency()
{
    controls.bpFrequency->DispProp.Update();
}

void TbaTavixForm::EnableHeadMenus(bool Sonar, bool Bathy1, bool Bathy2)
{
    pmItems[TTavixPane::pmSonarSetup]->setEnabled(Sonar);
    pmItems[TTavixPane::pmBathy1Setup]->setEnabled(Bathy1);
    pmItems[TTavixPane::pmBathy2Setup]->setEnabled(Bathy2);
}

void TbaTavixForm::ShowUserTexts(const std::array<QString, 5>& Texts)
{
    for (int i = 0; i < 5; ++i)
        UserPanel(i)->setText(Texts[size_t(i)]);
}

QLabel* TbaTavixForm::UserPanel(int Index) const
{
    // Indexes 0 and 1 are the two pods' ID panels, and 2..4 are the three user panels. Anything
    // else is clamped: 7 gives panUser[2] and -1 gives panUser[0].
    if (Index == 0 || Index == 1)
        return pod(Index + 1).panID;
    return panUser[size_t(std::clamp(Index - 2, 0, 2))];
}

void TbaTavixForm::ShowHints(bool On)
{
    showHints = On;
}

QToolButton* TbaTavixForm::CamEnableButton(int Pod, int Camera) const
{
    // Camera 1 gives the second camera's button; any other value gives the first.
    return Camera == 1 ? pod(Pod).sbCam2Enable : pod(Pod).sbCam1Enable;
}

// --- menus, display ------------------------------------------------------------------------------

void TbaTavixForm::UpdatePopupMenu()
{
    PaneForm::UpdatePopupItems(pmItems, *pane);
}

void TbaTavixForm::ToggleDisplay()
{
    // Swaps the sonar and the video, then enables each video menu item only if the tool has that
    // dialog.
    panSonar->setVisible(!panSonar->isVisible());
    videoTool1->setVisible(!panSonar->isVisible());
    videoItems[0]->setEnabled(videoTool1->HasFormatDialog());
    videoItems[1]->setEnabled(videoTool1->HasSourceDialog());
    videoItems[2]->setEnabled(videoTool1->HasDisplayDialog());
}

void TbaTavixForm::popupAtCursor()
{
    pmuMain->popup(QCursor::pos());
}

// --- TBasicAppForm -------------------------------------------------------------------------------

void TbaTavixForm::AfterFirstPaint()
{
    TBasicAppForm::AfterFirstPaint();
    pane->AfterFirstPaint();
}

void TbaTavixForm::SaveSettings()
{
    // Nothing is saved without a registry or while replaying.
    if (!HasRegistry() || Replaying())
        return;
    TBasicAppForm::SaveSettings();
    pane->SaveSettings();
}

void TbaTavixForm::Activate()
{
    TBasicAppForm::Activate();
}

void TbaTavixForm::Deactivate()
{
    TBasicAppForm::Deactivate();
    // Losing activation also removes the highlight from the sonar controls.
    HighlightSonarControls(false);
}

void TbaTavixForm::resizeEvent(QResizeEvent* e)
{
    TBasicAppForm::resizeEvent(e);
    // The user texts get the width left after both camera groups and 6 px, never below 0. For
    // example, 600 − 200 − 200 − 6 gives 194.
    const int w = std::max(0, panCameras->width() - pod(1).gbCamera->width() - pod(2).gbCamera->width() - 6);
    for (QLabel* l : panUser)
        l->setFixedWidth(w);
}

bool TbaTavixForm::eventFilter(QObject* watched, QEvent* e)
{
    // Hint suppression is checked first and consumes the event when it applies.
    if (PaneForm::HintSuppressed(this, watched, e, showHints))
        return true;
    // A right press on the plot opens the menu at the cursor. The event still goes on to the base
    // filter.
    if (watched == sonPlotter && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        popupAtCursor();
    return TBasicAppForm::eventFilter(watched, e);
}
