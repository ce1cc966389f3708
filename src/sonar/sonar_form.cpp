/*
 * Builds the Sonar pane's widgets and hands the work to a TSonarPane. The constructor creates the
 * colours, the plot widget with its colour bar, the tool bar, the menus and the hand-controller
 * panel. It then creates and starts the pane, binds the head controls to its controller and starts
 * the ticker. The pane reaches back through the TSonarPaneView overrides to show or enable items,
 * and menu and button actions forward to the pane. Teardown stops ticks and popups, then drops the
 * pane before the colours it used are detached.
 */
#include "sonar/sonar_form.h"

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "shell/main_window_host.h"
#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "sonar/aco_zoom_dock_form.h"
#include "sonar/son_plot_widget.h"
#include "sonar/sonar_form_app_setup.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"
#include "widgets/son_cols.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Key captions for the hand-controller panel, with an extra F6 key captioned Reverse Scan.
constexpr TVuskKeyDefs SonarVuskKeys =
    HeadVuskKeys("Look Left", "Look Down", "Look Right", "Look Up", {"panVuskF6_Rev", "Reverse Scan"});

} // namespace

void TbaSonarForm::Register()
{
    SetPaneFormClass<TbaSonarForm>(atSonar);
}

TbaSonarForm::TbaSonarForm(const TAppFormArgs& Args, const TSonarPaneParts& Parts)
    : THeadPaneForm(Args, Parts)
{
    setObjectName(QStringLiteral("TbaSonarForm"));
    setAttribute(Qt::WA_OpaquePaintEvent);   // the picture covers the whole pane

    sonarColours = std::make_unique<TSonCols>();
    sonPlotter = new TSonPlotWidget(this);
    sonPlotter->setObjectName(QStringLiteral("SonPlotter"));
    // The picture uses the colours owned here; the destructor detaches them only after the pane is
    // gone.
    sonPlotter->Plot().Colours = sonarColours.get();
    controls.AddColBar(sonPlotter, this, QStringLiteral("Move(Left Button), Stretch(Right Button)"));

    buildToolBar();
    buildMenus();
    AddVuskPanel({controls.spWidth, controls.spDir}, SonarVuskKeys);
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbMain);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(sonPlotter, 1);
    row->addWidget(controls.colBar);
    layout->addLayout(row, 1);

    // 1-3: the bar, the head key and the store, the colours with the stored scheme.
    SetPane(std::make_unique<TSonarPane>(sonPlotter->Plot(), *sonarColours, *this, parts), sonPlotter, *sonarColours);
    // The dock is looked up on each call, so one opened later is still found. A missing host or
    // pane list gives null.
    pane->FindZoomDock = []() -> QWidget* {
        const TMainWindowHost* host = MainWindowHost();
        const TAppList* panes = host ? host->Panes() : nullptr;
        return panes ? LastAcoZoomDock(*panes) : nullptr;
    };
    sonPlotter->Plot().Loaded();
    // A plot rebuild re-lays the pane at the picture's current radius.
    sonPlotter->Plot().OnRebuild = [this](QObject*) { pane->PlotRebuild(radius()); };

    // 4-14 in the pane: settings, nodes on, range and bins, the global picture, rotation.
    pane->Start();
    // This comes after Start, so the controls and the Phase3D box are bound to the started pane's
    // head controller.
    bindControls();
    ledMaster->setToolTip(pane->PauseHint);

    StartTicker();
}

TbaSonarForm::~TbaSonarForm()
{
    StopTicksAndPopups();
    // The rebuild callback dereferences pane, so it is cleared before pane is reset. Colours are
    // detached last.
    sonPlotter->Plot().OnRebuild = nullptr;
    pane.reset();
    sonPlotter->Plot().Colours = nullptr;
}

// --- widgets -----------------------------------------------------------------------------------

void TbaSonarForm::buildToolBar()
{
    // The setup button toggles the head client's pause state.
    AddToolBar(QStringLiteral("Sonar"), "tbMain", "sbSetup", [this] { pane->SetPaused(!pane->SonClient().Paused); });
    sbSetup->setToolTip(QStringLiteral("Change Settings"));

    controls.AddTo(tbMain, true, QStringLiteral("Dyn Range"), [this] {
        // Reversing the scan is ignored while replaying.
        if (!Replaying())
            pane->SonClient().ReverseScan();
    });
    spRange = controls.spRange;

    AddAuxPanel();

    ciTilt = tbMain->addWidget(controls.spTilt);
    ciTilt->setText(QStringLiteral("Tilt"));
    // Tilt and Phase3D stay hidden until the pane calls ShowTilt or ShowPhase3D.
    ciTilt->setVisible(false);

    ck_Phase3D = new THeadBitCheckbox(tbMain);
    ck_Phase3D->setObjectName(QStringLiteral("ck_Phase3D"));
    ck_Phase3D->setText(QStringLiteral("3D"));
    ck_Phase3D->setToolTip(QStringLiteral("2D - 3D Control"));
    ck_Phase3D->DispProp.BitParam = QStringLiteral("HeadControls");
    ck_Phase3D->DispProp.Bit = QStringLiteral("toggleadcmux");
    // The box reflects the toggleadcmux bit of HeadControls; each change passes its checked state
    // to the pane.
    ck_Phase3D->OnChanged = [this](QObject*) { pane->Phase3DChanged(ck_Phase3D->isChecked()); };
    ciPhase3D = tbMain->addWidget(ck_Phase3D);
    ciPhase3D->setText(QStringLiteral("2D"));
    ciPhase3D->setVisible(false);
}

void TbaSonarForm::buildMenus()
{
    mnuSonar = AddPaneMenu(QStringLiteral("Sonar"), *sonarColours);
    mnuSonar->addSeparator();
    mnuVBeam = mnuSonar->addAction(QStringLiteral("VBeam"));
    mnuVBeam->setCheckable(true);
    mnuVBeam->setVisible(false);
    connect(mnuVBeam, &QAction::triggered, this, [this](bool On) { pane->SetVBeam(On); });

    AddPopupMenu(false);
    for (int i = 0; i < TSonarPane::PopupItemCount; ++i) {
        const auto item = TSonarPane::TPopupItem(i);
        const QString caption = QLatin1String(TSonarPane::PopupCaptions[size_t(i)]);
        // The markers entry opens a submenu instead of being a checkable item, and pmItems holds
        // that submenu's action.
        if (item == TSonarPane::pmMarkers) {
            pmMarkers = pmuMain->addMenu(caption);
            pmItems[size_t(i)] = pmMarkers->menuAction();
            static constexpr std::array<const char*, 4> Names = {"A-B", "C-D", "E-F", "G-H"};
            for (int m = 0; m < TSonarPane::MarkerMenus; ++m) {
                QAction* a = pmMarkers->addAction(QLatin1String(Names[size_t(m)]));
                a->setCheckable(true);
                // m is captured by value, so each marker item reports its own index.
                connect(a, &QAction::triggered, this, [this, m] { pane->MarkerItemClick(m); });
                pmMarkerItems[size_t(m)] = a;
            }
            continue;
        }
        QAction* a = pmuMain->addAction(caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, item] { pane->ItemClick(item); });
        pmItems[size_t(i)] = a;
    }
}

void TbaSonarForm::bindControls()
{
    TConSonar& s = pane->SonClient();
    controls.Bind(s);
    ck_Phase3D->DispProp.SetControl(&s);
    ck_Phase3D->Loaded();
    pane->SonClientMaster();
}

// --- TSonarPaneView ----------------------------------------------------------------------------

void TbaSonarForm::EnableHeadControls(bool Value, bool Frequency)
{
    controls.Enable(Value, Frequency);
}

void TbaSonarForm::RefreshFrequency()
{
    controls.bpFrequency->DispProp.Update();
}

void TbaSonarForm::ShowTilt(bool Show)
{
    ciTilt->setVisible(Show);
}

void TbaSonarForm::ShowPhase3D(bool Show)
{
    ciPhase3D->setVisible(Show);
    ck_Phase3D->setVisible(Show);
    ck_Phase3D->setEnabled(Show);
}

void TbaSonarForm::ShowVBeamItem()
{
    mnuVBeam->setVisible(true);
}

bool TbaSonarForm::FrequencyEnabled() const
{
    return controls.bpFrequency->isEnabled();
}

// --- operations ------------------------------------------------------------------------------------

int TbaSonarForm::radius() const
{
    return sonPlotter->Plot().RadiusPixels();
}

void TbaSonarForm::Activate()
{
    THeadPaneForm::Activate();
    // The hand tool takes control only when a pane exists and has one.
    if (TSonarHandTool* hand = pane ? pane->Hand() : nullptr)
        hand->TakeControl();
}

void TbaSonarForm::HighlightHeadControls(bool On)
{
    controls.Highlight(On);
}

void TbaSonarForm::UpdatePopupMenu()
{
    THeadPaneForm::UpdatePopupMenu();
    // Marker items follow the pane's shown and down state each time the menu is refreshed.
    for (int m = 0; m < TSonarPane::MarkerMenus; ++m) {
        pmMarkerItems[size_t(m)]->setVisible(pane->MarkerItemShown(m));
        pmMarkerItems[size_t(m)]->setChecked(pane->MarkerItemDown(m));
    }
}

bool TbaSonarForm::MouseOverHeadControls() const
{
    return PaneForm::CursorOnAny(
               {controls.spGain, controls.spDynRange, controls.spRange, controls.spResolution, controls.bpFrequency})
           || (ciTilt->isVisible() && PaneForm::CursorOn(controls.spTilt, QCursor::pos()));
}

void TbaSonarForm::resizeEvent(QResizeEvent* e)
{
    TBasicAppForm::resizeEvent(e);
    // The null check covers a resize that arrives while there is no pane.
    if (pane)
        pane->PlotRebuild(radius());
}

bool TbaSonarForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == sonPlotter) {
        // A right press on the picture opens the pane menu and is consumed. A double click
        // rebuilds the plot. All other events fall through to the base filter.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            PopupAtCursor();
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            sonPlotter->Plot().Rebuild(false);
            return true;
        }
    }
    return THeadPaneForm::eventFilter(watched, e);
}
