/*
 * Builds the PellixNav pane window: a toolbar with the setup menu, master LED and range and rate
 * spin panels, then a chart group holding a control panel and the 3-D world view, then a side
 * column of readouts, grids and the sound-velocity entry. The form owns the world model and a
 * TPellixNavPane. Widget signals call into the pane, and the pane answers through the Show and
 * Enable view methods, most of which block signals so a value being shown does not return as an
 * edit. World events reach the pane through the callbacks hookWorld installs, and the destructor
 * clears them before it takes down the popups, the pane, the view and the world, in that order.
 */
#include "positioning/window_3d/pellix_nav_form.h"

#include "core/con_defs.h"
#include "positioning/files/map_scales.h"
#include "positioning/job_setup/popup_quor_nav_setup.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/quor_nav_readouts.h"
#include "positioning/window_3d/pellix_nav_texts.h"
#include "positioning/window_3d/popups/popup_cn_chart_display.h"
#include "positioning/window_3d/popups/popup_pellix_nav_app_setup.h"
#include "scene/chart_3d_view/chart_display.h"
#include "scene/simulator/d3d_world_model.h"
#include "scene/simulator/d3d_world_widget.h"
#include "shell/app_form_classes.h"
#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace QuorNavPane;

// The world's picture (its frames, or why there are none), handing the mouse to the world.
class TPellixNavWorldWidget : public TD3DWorldWidget
{
public:
    TPellixNavWorldWidget(TCN_D3DWorldModel& World, QWidget* Parent) : TD3DWorldWidget(World, Parent), world(World)
    {
        // Mouse tracking makes move events arrive with no button held, so the cursor readout
        // follows the pointer freely.
        setObjectName(QStringLiteral("NavWorld"));
        setMouseTracking(true);
    }

protected:
    // Keeps the world's render size equal to the widget's size; AfterFirstPaint makes the same
    // Resize call once the first paint is done.
    void resizeEvent(QResizeEvent*) override { world.Resize(width(), height()); }
    void mouseMoveEvent(QMouseEvent* E) override
    {
        // The form's callback gets the point before the world handles the move.
        if (OnMouseMove)
            OnMouseMove(E->position().toPoint());
        world.MouseMove(E->position().toPoint(), E->modifiers());
    }
    void mousePressEvent(QMouseEvent* E) override
    {
        // Only the right button is passed to the world; other presses are ignored here.
        if (E->button() == Qt::RightButton)
            world.RightButtonDown(E->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* E) override
    {
        if (E->button() == Qt::RightButton)
            world.RightButtonUp(E->position().toPoint());
    }
    void wheelEvent(QWheelEvent* E) override
    {
        // The world handles the wheel step at the pointer and returns a point in widget
        // coordinates; it is mapped to the screen before the cursor is moved there.
        const QPoint to = world.MouseWheel(E->angleDelta().y(), E->position().toPoint());
        QCursor::setPos(mapToGlobal(to));   // best effort: some platforms ignore it
    }
    void leaveEvent(QEvent*) override
    {
        // The world hears of the leave first, then OnExit, which hookWorld points at the pane's
        // FocusLost.
        world.MouseLeave();
        if (OnExit)
            OnExit();
    }

public:
    std::function<void(QPoint)> OnMouseMove;
    std::function<void()> OnExit;

private:
    TCN_D3DWorldModel& world;
};

void TbaPellixNavForm::Register()
{
    // Makes this form the class created for the atPellixNav pane type.
    SetPaneFormClass<TbaPellixNavForm>(atPellixNav);
}

TbaPellixNavForm::TbaPellixNavForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TPaneForm(Args), parts(PartsWithFormStore(Parts, Args)),
      chartNavReg(nullptr, Args.RegCtrl ? &Args.RegCtrl->Hive() : nullptr),
      world(std::make_unique<TCN_D3DWorldModel>())
{
    setObjectName(QStringLiteral("TbaPellixNavForm"));
    setWindowTitle(QStringLiteral("Basic PellixNav"));
    // The world keeps its settings under ChartNavRoot in this registry object. The object exists
    // even without a RegCtrl, in which case it is built on a null hive.
    chartNavReg.SetRegPath(QString::fromLatin1(ChartNavRoot));
    world->setObjectName(QStringLiteral("NavWorld"));
    world->SetRegistry(&chartNavReg);
    // The registry is attached before Loaded runs, and the pane is built only after that, on the
    // loaded world.
    world->Loaded();
    pane = std::make_unique<TPellixNavPane>(*this, *this, *world, parts);

    buildToolBar();
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbPellixNav);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("panBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    gb_Chart = new QGroupBox(QStringLiteral("Chart Display"), body);
    gb_Chart->setObjectName(QStringLiteral("gb_Chart"));
    // Filed as ptChart so that ShowPart can hide or show the whole chart group.
    partWidgets[ptChart] = gb_Chart;
    auto* chartColumn = new QVBoxLayout(gb_Chart);
    chartColumn->setContentsMargins(2, 2, 2, 2);
    chartColumn->addWidget(buildChartPanel());
    // Stretch 1 gives all spare height to the world area; the chart panel above keeps its own
    // height, which ShowChartPanelHeight may fix.
    chartColumn->addWidget(buildWorldArea(), 1);
    row->addWidget(gb_Chart, 1);
    row->addWidget(buildSide());
    layout->addWidget(body, 1);
    AppBar = tbPellixNav;
    buildMenu();
    // Must come after buildWorldArea, because it sets callbacks on worldView, which that call
    // creates.
    hookWorld();

    // The spin panels are tied to the node only after the pane has started. showSettings then
    // copies the loaded settings into the controls without firing their handlers.
    pane->Start();
    spRange->DispProp.SetControl(&pane->Nav().Node());
    spRate->DispProp.SetControl(&pane->Nav().Node());
    spRange->LinkProp();
    spRate->LinkProp();
    showSettings();
}

TbaPellixNavForm::~TbaPellixNavForm()
{
    // Cleared first, so that no world event reaches the pane while it and the form are being
    // destroyed.
    world->OnWorldInit = nullptr;
    world->OnTick = nullptr;
    world->OnScaleZoomIn = nullptr;
    world->OnScaleZoomOut = nullptr;
    world->OnNavCursor = nullptr;
    world->OnNewPos = nullptr;
    // The setup popup writes back as it goes, while the node is still there.
    delete appSetupForm.data();
    delete chartDisplayForm.data();
    delete jobSetupForm.data();
    // The pane is stopped and destroyed before the view and the world it was built on.
    pane->Stop();
    pane.reset();
    // Deleted by hand before world.reset, because the widget holds a reference to the world. As a
    // Qt child it would otherwise be deleted only in the base destructor, after the world member
    // is already gone.
    delete worldView;
    worldView = nullptr;
    world.reset();
}

QCheckBox* TbaPellixNavForm::Box(const char* Name) const
{
    // Searches every descendant by object name and returns null if none matches. Callers here
    // dereference the result at once, so the names must match those set in buildChartPanel.
    return findChild<QCheckBox*>(QLatin1String(Name));
}

// --- widgets -------------------------------------------------------------------------------------

// The 2-D window's menu rules: "Chart Display" and "Chart Overlays" only while a chart shows; the
// popups themselves come through the pane's hooks.
void TbaPellixNavForm::buildMenu()
{
    TQuorNavPane& nav = pane->Nav();
    // Creates the action and files it in popupItems for the aboutToShow check. A click passes its
    // TPopupItem to the pane.
    const auto item = [&](TQuorNavPane::TPopupItem Which, const char* Name, const QString& Caption) {
        QAction* a = pmuMain->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        popupItems[Which] = a;
        connect(a, &QAction::triggered, this, [this, Which] { pane->Nav().PopupItemClick(Which); });
    };
    item(TQuorNavPane::piChartDisplay, "pmChartDisplay", QStringLiteral("Chart Display"));
    item(TQuorNavPane::piChartOverlays, "pmChartOverlays", QStringLiteral("Chart Overlays"));
    QAction* appSetup = pmuMain->addAction(QStringLiteral("App Setup"));
    appSetup->setObjectName(QStringLiteral("bb_AppSetup"));
    connect(appSetup, &QAction::triggered, this, [this] { pane->Nav().ToggleAppSetup(); });
    QAction* setupJob = pmuMain->addAction(QStringLiteral("&Setup Job"));
    setupJob->setObjectName(QStringLiteral("mnuSetupJob"));
    connect(setupJob, &QAction::triggered, this, [this] { pane->Nav().OpenJobSetup(); });
    // Visibility and enabled state are asked of the pane each time the menu opens; nothing else
    // keeps them current.
    connect(pmuMain, &QMenu::aboutToShow, this, [this] {
        for (auto which : {TQuorNavPane::piChartDisplay, TQuorNavPane::piChartOverlays}) {
            popupItems[which]->setVisible(pane->Nav().ItemShown(which));
            popupItems[which]->setEnabled(pane->Nav().ItemEnabled(which));
        }
    });
    nav.Hooks.OpenJobSetup = [this] {
        // Opens a popup only when jobSetupForm is empty, so a second request while one is open
        // does nothing.
        if (!jobSetupForm)
            TfrmPopupQuorNavSetup::Open(*this, this, &pane->Nav().Settings.SetupFormPosn, jobSetupForm);
    };
    nav.Hooks.JobSetupOpen = [this] { return PaneForm::PopupShown(jobSetupForm); };
    nav.Hooks.ToggleAppSetup = [this] {
        // Acts as a toggle: an open popup is released, otherwise a new one opens at the saved
        // AppSetupFormPosn.
        if (appSetupForm)
            appSetupForm->Release();
        else
            TfrmPopup::OpenPopup<TfrmPopupPellixNavAppSetup>(this, this, &pane->Nav().Settings.AppSetupFormPosn,
                                                             appSetupForm, true);
    };
    nav.Hooks.AppSetupVisible = [this] { return PaneForm::PopupShown(appSetupForm); };
    nav.Hooks.ToggleChartDisplay = [this] {
        if (chartDisplayForm)
            chartDisplayForm->Release();
        else
            TfrmPopup::OpenPopup<TfrmCNPopupChartDisplay>(world.get(), this, &pane->Nav().Settings.ChartFormPosn,
                                                          chartDisplayForm, true);
    };
    nav.Hooks.ChartDisplayVisible = [this] { return PaneForm::PopupShown(chartDisplayForm); };
}

// --- TPellixNavAppSetupHost ------------------------------------------------------------------------

TConQuorNav* TbaPellixNavForm::QuorNavNode()
{
    // Null before the pane exists and after the destructor has reset it; the setters below
    // likewise do nothing without a pane.
    return pane ? &pane->Nav().Node() : nullptr;
}

bool TbaPellixNavForm::ShowHint() const
{
    // With no pane this reads as false.
    return pane && pane->Nav().Settings.ShowHints;
}

void TbaPellixNavForm::SetShowHint(bool On)
{
    if (pane)
        pane->Nav().Settings.ShowHints = On;
}

bool TbaPellixNavForm::BeepOnPingOk() const
{
    return pane && pane->Nav().Settings.BeepOnPingOk;
}

void TbaPellixNavForm::SetBeepOnPingOk(bool On)
{
    if (pane)
        pane->Nav().Settings.BeepOnPingOk = On;
}

// --- TCNChartDisplayHost ----------------------------------------------------------------------------

// The popup set the world already; the edit and the settings follow so the length is saved.
void TbaPellixNavForm::ChartSnailLengthChanged(int Length)
{
    {
        // The blocker stops valueChanged, whose handler would refresh the popup that reported this
        // change. The pane then takes the box's value, which the spin box has already clamped to
        // 10..1000, so a Length of 5 reaches the pane as 10.
        const QSignalBlocker quiet(se_SnailLength);
        se_SnailLength->setValue(Length);
    }
    pane->SetSnailLength(se_SnailLength->value());
}

// The base form watches every press of the application: a click on the chart group itself folds
// or unfolds its controls.
bool TbaPellixNavForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only presses whose target is the group box itself count here; presses on its child widgets
    // have the child as the watched object. The event still goes on to the base filter.
    if (Watched == gb_Chart && Event->type() == QEvent::MouseButtonPress)
        ck_ChartSetup->toggle();
    return TPaneForm::eventFilter(Watched, Event);
}

// The world's picture has its new size by now: the scale and the PPI fit follow it.
void TbaPellixNavForm::resizeEvent(QResizeEvent* Event)
{
    // The base class runs first, so the layouts have settled before the pane reads the new sizes.
    TPaneForm::resizeEvent(Event);
    pane->Resized();
}

TfrmPopupQuorNavSetup* TbaPellixNavForm::JobSetupForm() const
{
    return jobSetupForm.data();
}

TfrmPopupPellixNavAppSetup* TbaPellixNavForm::AppSetupForm() const
{
    return appSetupForm.data();
}

TfrmCNPopupChartDisplay* TbaPellixNavForm::ChartDisplayForm() const
{
    return chartDisplayForm.data();
}

void TbaPellixNavForm::JobSetupClosed()
{
    // The popup is closing but may still count as shown: read the job once it is gone.
    QMetaObject::invokeMethod(this, [this] { pane->Nav().SetupTick(); }, Qt::QueuedConnection);
}

void TbaPellixNavForm::buildToolBar()
{
    tbPellixNav = new QToolBar(QStringLiteral("PellixNav"), this);
    tbPellixNav->setObjectName(QStringLiteral("tbPellixNav"));
    pmuMain = new QMenu(this);
    pmuMain->setObjectName(QStringLiteral("pmuMainPopup"));
    // The setup button pops pmuMain up at the current mouse position.
    PaneForm::AddSetupButton(tbPellixNav, "bbSetup", [this] { pmuMain->popup(QCursor::pos()); });
    // A click on the master LED toggles the pane's master state.
    ledMaster = PaneForm::AddMasterLed(tbPellixNav, parts.Timers, [this] { pane->Nav().ToggleMaster(); });
    ledMaster->setToolTip(QStringLiteral("Pause"));
    spRange = NewHeadSpinPanel(tbPellixNav, "spRange", QStringLiteral("Range"), "RangeIdx",
                               QStringLiteral("%dm RangeScale"), 0.1f);
    // Range changes go through TPellixNavPane, while rate changes go straight to the nav pane
    // below.
    spRange->OnChanged = [this](QObject*) { pane->RangeChanged(); };
    tbPellixNav->addWidget(spRange);
    spRate = NewHeadSpinPanel(tbPellixNav, "spRate", QStringLiteral("Rate"), "RateIdx", QStringLiteral("%d Sec"), 0.001f);
    spRate->OnChanged = [this](QObject*) { pane->Nav().RateChanged(); };
    tbPellixNav->addWidget(spRate);
    ck_ChartSetup = new QCheckBox(QStringLiteral("Chart Setup"), tbPellixNav);
    ck_ChartSetup->setObjectName(QStringLiteral("ck_ChartSetup"));
    // Shows or hides the chart controls through the pane; eventFilter also toggles this box on a
    // click on the chart group.
    connect(ck_ChartSetup, &QCheckBox::toggled, this, [this](bool On) { pane->SetChartSetup(On); });
    tbPellixNav->addWidget(ck_ChartSetup);
    led_Ping = new TALed(tbPellixNav);
    led_Ping->setObjectName(QStringLiteral("led_Ping"));
    led_Ping->SetTimerList(parts.Timers);
    tbPellixNav->addWidget(led_Ping);
    pb_Signal = QuorNavReadouts::NewSignalBar(tbPellixNav);
    pb_Signal->setMaximumWidth(80);
    tbPellixNav->addWidget(pb_Signal);
}

QCheckBox* TbaPellixNavForm::newBox(QWidget* Parent, const char* Name, const QString& Caption,
                                    void (TPellixNavPane::*Set)(bool))
{
    auto* b = new QCheckBox(Caption, Parent);
    b->setObjectName(QLatin1String(Name));
    // A null Set leaves the box unconnected, either for callers that wire it themselves (the snail
    // pair) or for a box with no handler at all (ck_IsOrtho).
    if (Set)
        connect(b, &QCheckBox::toggled, this, [this, Set](bool On) { (pane.get()->*Set)(On); });
    return b;
}

QWidget* TbaPellixNavForm::buildChartPanel()
{
    pan_Chart = new QWidget(gb_Chart);
    pan_Chart->setObjectName(QStringLiteral("pan_Chart"));
    auto* g = new QGridLayout(pan_Chart);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(2);
    cbCharts = new QComboBox(pan_Chart);
    cbCharts->setObjectName(QStringLiteral("cbCharts"));
    cbCharts->setPlaceholderText(QStringLiteral("Charts"));
    // activated fires only on a user's choice, not when ShowCharts sets the index, so updates from
    // the pane do not come back to it.
    connect(cbCharts, &QComboBox::activated, this, [this](int I) { pane->ChartsChange(I); });
    g->addWidget(cbCharts, 0, 0, 1, 2);
    cb_UserMapScale = new QComboBox(pan_Chart);
    cb_UserMapScale->setObjectName(QStringLiteral("cb_UserMapScale"));
    cb_UserMapScale->addItems(MapScales::WorldScaleTexts());
    cb_UserMapScale->setVisible(false);
    cb_UserMapScale->setEnabled(false);
    cb_AutoCentre = new QComboBox(pan_Chart);
    cb_AutoCentre->setObjectName(QStringLiteral("cb_AutoCentre"));
    cb_AutoCentre->addItems({QStringLiteral("AutoCentre Off"), QStringLiteral("AutoCentre Ship"),
                             QStringLiteral("AutoCentre Sub"), QStringLiteral("Always Centre Ship"),
                             QStringLiteral("Always Centre Sub")});
    // currentIndexChanged also fires when the index is set in code, which is why ShowAutoCentre
    // sets it under a signal blocker.
    connect(cb_AutoCentre, &QComboBox::currentIndexChanged, this, [this](int I) { pane->SetAutoCentre(I); });
    g->addWidget(cb_AutoCentre, 0, 2, 1, 2);

    int col = 0;
    // Places a widget in the given row at the next column, modulo 8, and col is reset before each
    // new row. Rows 1 and 2 each get eight widgets, in columns 0 to 7.
    const auto put = [&](QWidget* W, int Row) { g->addWidget(W, Row, col++ % 8); };
    put(newBox(pan_Chart, "ck_ShowChart", QStringLiteral("Chart On"), &TPellixNavPane::SetShowChart), 1);
    put(newBox(pan_Chart, "ck_ChartGrid", QStringLiteral("Grid On"), &TPellixNavPane::SetGridOn), 1);
    QCheckBox* sub = newBox(pan_Chart, "ck_SnailSub", QStringLiteral("Sub Snails"), nullptr);
    QCheckBox* ship = newBox(pan_Chart, "ck_SnailShip", QStringLiteral("Ship Snail"), nullptr);
    // Either snail box sends both states, so the pane always receives the full pair.
    const auto snails = [this, sub, ship] { pane->SetSnails(sub->isChecked(), ship->isChecked()); };
    connect(sub, &QCheckBox::toggled, this, snails);
    connect(ship, &QCheckBox::toggled, this, snails);
    put(sub, 1);
    put(ship, 1);
    put(newBox(pan_Chart, "ck_CursorGeog", QStringLiteral("Geog"), &TPellixNavPane::SetCursorGeog), 1);
    QCheckBox* dms = newBox(pan_Chart, "ck_DMS", QStringLiteral("DMS"), &TPellixNavPane::SetDms);
    // The DMS box is visible only while Geog is checked. showSettings sets this visibility itself,
    // because its blocked update of ck_CursorGeog does not reach this connection.
    connect(Box("ck_CursorGeog"), &QCheckBox::toggled, dms, &QWidget::setVisible);
    put(dms, 1);
    put(newBox(pan_Chart, "ck_ShowPPI", QStringLiteral("PPI On"), &TPellixNavPane::SetShowPPI), 1);
    put(newBox(pan_Chart, "ck_PPIFullScreen", QStringLiteral("PPI Max"), &TPellixNavPane::SetPPIMax), 1);
    col = 0;
    put(newBox(pan_Chart, "ck_ShowShip", QStringLiteral("ShowShip"), &TPellixNavPane::SetShowShip), 2);
    put(newBox(pan_Chart, "ck_ShowSub", QStringLiteral("ShowSub"), &TPellixNavPane::SetShowSub), 2);
    put(newBox(pan_Chart, "ck_ShowDTM", QStringLiteral("DTM On"), &TPellixNavPane::SetShowDTM), 2);
    put(newBox(pan_Chart, "ck_GridTicks", QStringLiteral("GridTicks"), &TPellixNavPane::SetGridTicks), 2);
    // ShowShip and DTM start disabled until EnableShowShip and EnableDTM turn them on.
    Box("ck_ShowShip")->setEnabled(false);
    Box("ck_ShowDTM")->setEnabled(false);

    sb_MarkerSize = new QScrollBar(Qt::Horizontal, pan_Chart);
    sb_MarkerSize->setObjectName(QStringLiteral("sb_MarkerSize"));
    sb_MarkerSize->setRange(PellixNavTexts::MarkerSizeMin, PellixNavTexts::MarkerSizeMax);
    // The value is set before the connect below, so the default does not reach the pane;
    // showSettings later puts in the saved size.
    sb_MarkerSize->setValue(PellixNavTexts::MarkerSizeDefault);
    sb_MarkerSize->setToolTip(QStringLiteral("MarkerSize"));
    connect(sb_MarkerSize, &QScrollBar::valueChanged, this, [this](int V) { pane->SetMarkerSize(V); });
    put(sb_MarkerSize, 2);
    // Each float edit runs from 0.0 to 1.0 in steps of 0.1 and starts at 1.0, which is set before
    // its connect, with the label shown as a prefix inside the box.
    const auto newFloat = [&](const char* Name, const QString& Label) {
        auto* e = new QDoubleSpinBox(pan_Chart);
        e->setObjectName(QLatin1String(Name));
        e->setRange(0, 1);
        e->setSingleStep(0.1);
        e->setDecimals(1);
        e->setValue(1);
        e->setPrefix(Label + QStringLiteral(" "));
        return e;
    };
    se_MapAlpha = newFloat("se_MapAlpha", QStringLiteral("Density"));
    connect(se_MapAlpha, &QDoubleSpinBox::valueChanged, this, [this](double V) { pane->SetMapAlpha(V); });
    put(se_MapAlpha, 2);
    se_AmbientLight = newFloat("se_AmbientLight", QStringLiteral("Brightness"));
    connect(se_AmbientLight, &QDoubleSpinBox::valueChanged, this, [this](double V) { pane->SetAmbientLight(V); });
    put(se_AmbientLight, 2);
    se_SnailLength = new QSpinBox(pan_Chart);
    se_SnailLength->setObjectName(QStringLiteral("se_SnailLength"));
    se_SnailLength->setRange(10, 1000);
    se_SnailLength->setSingleStep(10);
    se_SnailLength->setValue(20);
    se_SnailLength->setPrefix(QStringLiteral("Snail Length "));
    // The chart display popup reports its own changes through ChartSnailLengthChanged, which
    // blocks this handler so the popup is not refreshed in return.
    connect(se_SnailLength, &QSpinBox::valueChanged, this, [this](int V) {
        pane->SetSnailLength(V);
        if (chartDisplayForm)
            chartDisplayForm->Refresh();
    });
    put(se_SnailLength, 2);
    col = 0;
    colbox_Fog = new QComboBox(pan_Chart);
    colbox_Fog->setObjectName(QStringLiteral("colbox_Fog"));
    colbox_Fog->setToolTip(QStringLiteral("Background Colour"));
    // One item per background colour, each with a 12-pixel swatch; the item's index is what
    // SetBackground receives.
    for (const auto& [name, colour] : PellixNav::BackgroundColours()) {
        QPixmap swatch(12, 12);
        swatch.fill(colour);
        colbox_Fog->addItem(QIcon(swatch), name);
    }
    // Set before the connect below, so the default index does not reach the pane; showSettings
    // later applies the saved index.
    colbox_Fog->setCurrentIndex(PellixNav::DefaultColourIdx);
    connect(colbox_Fog, &QComboBox::currentIndexChanged, this, [this](int I) { pane->SetBackground(I); });
    put(colbox_Fog, 3);
    lbl_ChCursor = new QLabel(pan_Chart);
    lbl_ChCursor->setObjectName(QStringLiteral("lbl_ChCursor"));
    QFont bold = lbl_ChCursor->font();
    bold.setBold(true);
    lbl_ChCursor->setFont(bold);
    // The cursor text spans columns 1 to 4 of row 3, between the fog colour box at column 0 and
    // the depth label at column 5.
    g->addWidget(lbl_ChCursor, 3, 1, 1, 4);
    // Filed under txChCursor as well, so cursor text can arrive both through ShowText and through
    // ShowCursorText.
    labels[txChCursor] = lbl_ChCursor;
    labels[txVehDepth] = new QLabel(QStringLiteral("Depth"), pan_Chart);
    labels[txVehDepth]->setObjectName(QStringLiteral("lbl_VehDepth"));
    g->addWidget(labels[txVehDepth], 3, 5);
    // The box stays hidden and has no handler; it only holds the state that ShowIsOrtho gives it.
    ck_IsOrtho = newBox(pan_Chart, "ck_IsOrtho", QStringLiteral("Is Ortho"), nullptr);
    ck_IsOrtho->setChecked(true);
    ck_IsOrtho->setVisible(false);
    return pan_Chart;
}

QWidget* TbaPellixNavForm::buildWorldArea()
{
    auto* area = new QWidget(gb_Chart);
    area->setObjectName(QStringLiteral("pan_Chart1"));
    auto* g = new QGridLayout(area);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    sb_MapScales = new QScrollBar(Qt::Vertical, area);
    sb_MapScales->setObjectName(QStringLiteral("sb_MapScales"));
    sb_MapScales->setToolTip(QStringLiteral("Slider to Change Chart Scale"));
    // A starting range of 0 to 15 at position 8; ShowScaleSlider later replaces the range with the
    // pane's maximum.
    sb_MapScales->setRange(0, 15);
    sb_MapScales->setValue(8);
    connect(sb_MapScales, &QScrollBar::valueChanged, this, [this](int V) { pane->MapScalesChange(V); });
    g->addWidget(sb_MapScales, 0, 0);
    worldView = new TPellixNavWorldWidget(*world, area);
    g->addWidget(worldView, 0, 1);
    sb_PosY = new QScrollBar(Qt::Vertical, area);
    sb_PosY->setObjectName(QStringLiteral("sb_PosY"));
    sb_PosX = new QScrollBar(Qt::Horizontal, area);
    sb_PosX->setObjectName(QStringLiteral("sb_PosX"));
    for (QScrollBar* b : {sb_PosX, sb_PosY}) {
        b->setSingleStep(10);
        b->setPageStep(100);
        // Both bars share one handler that sends both positions, so the pane always gets an east
        // and north pair.
        connect(b, &QScrollBar::valueChanged, this, [this] { pane->PosXYChange(sb_PosX->value(), sb_PosY->value()); });
    }
    g->addWidget(sb_PosY, 0, 2);
    g->addWidget(sb_PosX, 1, 1);
    // The sonar snapshot floats over the world, out of the layout.
    pan_Sonsnap = new QGroupBox(area);
    pan_Sonsnap->setObjectName(QStringLiteral("pan_Sonsnap"));
    pan_Sonsnap->setStyleSheet(QStringLiteral("QGroupBox#pan_Sonsnap { background: white; border: none; }"));
    auto* snapColumn = new QVBoxLayout(pan_Sonsnap);
    snapColumn->setContentsMargins(1, 1, 1, 1);
    img_SonSnap = new QLabel(pan_Sonsnap);
    img_SonSnap->setObjectName(QStringLiteral("img_SonSnap"));
    snapColumn->addWidget(img_SonSnap);
    // Hidden until ShowSonarSnapshot gives it an image and a place. With no layout slot, its
    // geometry is in the area's coordinates.
    pan_Sonsnap->hide();
    // Row 0 and column 1 take all the stretch, so the world view fills the area while the scroll
    // bars keep their thickness.
    g->setRowStretch(0, 1);
    g->setColumnStretch(1, 1);
    return area;
}

QTableWidget* TbaPellixNavForm::newGrid(TGrid Which, const char* Name, QWidget* Parent)
{
    // Creates GridRows - 1 body rows and GridCols columns, read-only, with an empty header item in
    // every column, and files the table in grids for ShowCell.
    auto* t = new QTableWidget(GridRows - 1, GridCols, Parent);
    t->setObjectName(QLatin1String(Name));
    t->verticalHeader()->setVisible(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < GridCols; ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem());
    t->setMaximumHeight(110);
    grids[Which] = t;
    return t;
}

QWidget* TbaPellixNavForm::buildSide()
{
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("pan_NavSel"));
    side->setMaximumWidth(300);
    auto* col = new QVBoxLayout(side);
    col->setContentsMargins(0, 0, 0, 0);
    // Each readout label is created, filed in labels under its text id and stacked in this order.
    for (auto [which, name] : {std::pair{txNavHub, "lbl_NavHub"}, {txHS4, "lbl_HS4"}, {txSignal, "lbl_Signal"},
                               {txRange, "lbl_Range"}, {txUSBLRng, "lbl_USBLRng"}, {txUSBLRelBrg, "lbl_USBLRelBrg"},
                               {txUSBLDepth, "lbl_USBLDepth"}, {txUSBLDist, "lbl_USBLDist"},
                               {txRecSDv, "lbl_RecSDv"}, {txNorthRef, "lbl_NorthRef"}})
        col->addWidget(QuorNavReadouts::NewLabel(labels, which, name, side));
    lbl_Heading = new QLabel(side);
    lbl_Heading->setObjectName(QStringLiteral("lbl_Heading"));
    // Filed as ptCompass, so ShowPart hides the heading together with its pitch and roll tooltip.
    partWidgets[ptCompass] = lbl_Heading;
    col->addWidget(lbl_Heading);
    auto* tracked = new QGroupBox(QStringLiteral("Tracked Position"), side);
    tracked->setObjectName(QStringLiteral("gb_TrackPos"));
    auto* tcol = new QVBoxLayout(tracked);
    cb_TrackedPosType = new QComboBox(tracked);
    cb_TrackedPosType->setObjectName(QStringLiteral("cb_TrackedPosType"));
    cb_TrackedPosType->addItems({QStringLiteral("Relative Position"), QStringLiteral("World Position")});
    connect(cb_TrackedPosType, &QComboBox::currentIndexChanged, this, [this](int I) { pane->Nav().SetTrackedPosType(I); });
    // Filed in controlWidgets so that EnableControl can switch it by its control id.
    controlWidgets[ctTrackedPosType] = cb_TrackedPosType;
    tcol->addWidget(cb_TrackedPosType);
    cb_TrackPosStabilised = new QComboBox(tracked);
    cb_TrackPosStabilised->setObjectName(QStringLiteral("cb_TrackPosStabilised"));
    cb_TrackPosStabilised->addItems({QStringLiteral("Ships Head Up"), QStringLiteral("North Up")});
    connect(cb_TrackPosStabilised, &QComboBox::currentIndexChanged, this, [this](int I) { pane->SetTrackPosStab(I); });
    controlWidgets[ctTrackPosStab] = cb_TrackPosStabilised;
    tcol->addWidget(cb_TrackPosStabilised);
    tcol->addWidget(newGrid(grPosQuorNav, "gr_PosQuorNav", tracked));
    col->addWidget(tracked);
    gb_ShipPos = new QGroupBox(QStringLiteral("Ships Position"), side);
    gb_ShipPos->setObjectName(QStringLiteral("gb_ShipPos"));
    partWidgets[ptShipPos] = gb_ShipPos;
    (new QVBoxLayout(gb_ShipPos))->addWidget(newGrid(grShipPos, "gr_ShipPos", gb_ShipPos));
    col->addWidget(gb_ShipPos);
    gb_VOS = new QGroupBox(QStringLiteral("Velocity of Sound"), side);
    gb_VOS->setObjectName(QStringLiteral("gb_VOS"));
    partWidgets[ptVOS] = gb_VOS;
    auto* vrow = new QHBoxLayout(gb_VOS);
    se_VOS = new QDoubleSpinBox(gb_VOS);
    se_VOS->setObjectName(QStringLiteral("se_VOS"));
    // Values outside 1300 to 1700 are clamped by the spin box, so a VOS of 1750 sent to ShowVOS
    // shows as 1700.0.
    se_VOS->setRange(1300, 1700);
    se_VOS->setDecimals(1);
    // Only user edits reach the nav, because ShowVOS writes the value under a blocker.
    connect(se_VOS, &QDoubleSpinBox::valueChanged, this, [this](double V) { pane->Nav().VOSEdited(V); });
    controlWidgets[ctVOSEdit] = se_VOS;
    ck_JobVOS = new QCheckBox(QStringLiteral("Job m/s"), gb_VOS);
    ck_JobVOS->setObjectName(QStringLiteral("ck_JobVOS"));
    connect(ck_JobVOS, &QCheckBox::toggled, this, [this](bool On) { pane->Nav().SetJobVOS(On); });
    vrow->addWidget(se_VOS);
    vrow->addWidget(ck_JobVOS);
    col->addWidget(gb_VOS);
    auto* snaps = new QGroupBox(QStringLiteral("Sonar Snapshots"), side);
    snaps->setObjectName(QStringLiteral("gb_Snapshots"));
    auto* srow = new QHBoxLayout(snaps);
    auto* snapTest = new QPushButton(QStringLiteral("Test1"), snaps);
    snapTest->setObjectName(QStringLiteral("bt_SnapTest1"));
    connect(snapTest, &QPushButton::clicked, this, [this] { pane->SnapTest(); });
    srow->addWidget(snapTest);
    lbl_Snap2 = new QLabel(snaps);
    lbl_Snap2->setObjectName(QStringLiteral("lbl_Snap2"));
    srow->addWidget(lbl_Snap2, 1);
    col->addWidget(snaps);
    col->addStretch(1);
    return side;
}

void TbaPellixNavForm::hookWorld()
{
    TCN_D3DWorldModel& w = *world;
    // Each world event becomes the matching pane call; the world pointer and the extra arguments
    // (tick count, modifiers, flag) are dropped.
    w.OnWorldInit = [this](TD3DWorldModel*) { pane->WorldInit(); };
    w.OnTick = [this](TD3DWorldModel*, int) { pane->Tick(); };
    w.OnScaleZoomIn = [this](TCN_D3DWorldModel*) { pane->ScaleZoomIn(); };
    w.OnScaleZoomOut = [this](TCN_D3DWorldModel*) { pane->ScaleZoomOut(); };
    w.OnNavCursor = [this](TCN_D3DWorldModel*, const TNAVGeogGrid& Pos, Qt::KeyboardModifiers, bool) {
        pane->NavCursor(Pos);
    };
    w.OnNewPos = [this](TCN_D3DWorldModel*, const TNAVGeogGrid&) { pane->NewPos(); };
    // The view's pointer position is split into x and y for the pane.
    worldView->OnMouseMove = [this](QPoint At) { pane->MouseMove(At.x(), At.y()); };
    worldView->OnExit = [this] { pane->FocusLost(); };
}

// The controls take the values read, without their handlers: the pane applied them already.
void TbaPellixNavForm::showSettings()
{
    const TQuorNavSettings& s = pane->Nav().Settings;
    const TQuorNavWorldValues& w = s.World;
    // Sets one check box by object name with its signals blocked, so that the pane, which has
    // already applied the value, is not called again.
    const auto set = [this](const char* Name, bool On) {
        QCheckBox* b = Box(Name);
        const QSignalBlocker quiet(b);
        b->setChecked(On);
    };
    set("ck_ShowChart", w.ChartShowChart);
    set("ck_ChartGrid", w.ChartShowGrid);
    set("ck_SnailSub", s.ShowSnailSub);
    set("ck_SnailShip", s.ShowSnailShip);
    set("ck_CursorGeog", s.CursorGeog);
    // Set by hand, because the blocked change to ck_CursorGeog does not fire the visibility
    // connection.
    Box("ck_DMS")->setVisible(s.CursorGeog);
    set("ck_DMS", s.LL_DMS);
    set("ck_ShowPPI", w.ChartShowPPI);
    set("ck_PPIFullScreen", w.ChartShowFullPPI);
    set("ck_ShowShip", s.ShowPPIShip);
    set("ck_ShowSub", pane->ShowSub());
    set("ck_ShowDTM", w.ChartShowDTM);
    set("ck_GridTicks", w.ChartGridTicks);
    {
        const QSignalBlocker q1(ck_ChartSetup), q2(sb_MarkerSize), q3(se_MapAlpha), q4(se_AmbientLight),
            q5(se_SnailLength), q6(colbox_Fog), q7(cb_TrackPosStabilised);
        ck_ChartSetup->setChecked(s.ShowChartControl);
        sb_MarkerSize->setValue(w.MarkerSize);
        se_MapAlpha->setValue(w.ChartAlpha);
        se_AmbientLight->setValue(w.ChartAmbientLight);
        se_SnailLength->setValue(w.SnailLength);
        colbox_Fog->setCurrentIndex(w.ChartColourIdx);
        // std::max turns a negative stored index such as -1 into 0, the Ships Head Up entry.
        cb_TrackPosStabilised->setCurrentIndex(std::max(0, s.TrackedPosStab));
    }
}

// --- TBasicAppForm --------------------------------------------------------------------------------

void TbaPellixNavForm::AfterFirstPaint()
{
    TPaneForm::AfterFirstPaint();
    // The world takes the view's real size before the pane does its own first-paint work.
    world->Resize(worldView->width(), worldView->height());
    pane->AfterFirstPaint();
}

void TbaPellixNavForm::SaveSettings()
{
    pane->SaveSettings();
    // The world writes its settings only when a registry exists and no replay is running; the pane
    // decides this for itself.
    if (HasRegistry() && !Replaying())
        world->SaveSettings();
}

// --- TQuorNavPaneView ------------------------------------------------------------------------------

void TbaPellixNavForm::ShowText(TText Which, const QString& Text)
{
    // Two captions go to their group box titles, the chart caption is dropped, and every other
    // text goes through QuorNavReadouts with the labels map and spRate.
    switch (Which) {
    case txChartCaption:
        return;   // the world's caption names chart and scale
    case txShipPosCaption:
        gb_ShipPos->setTitle(Text);
        return;
    case txVOSCaption:
        gb_VOS->setTitle(Text);
        return;
    default:
        QuorNavReadouts::ShowText(labels, spRate, Which, Text);
        return;
    }
}

void TbaPellixNavForm::ShowCell(TGrid Grid, int Col, int Row, const QString& Text)
{
    QuorNavReadouts::ShowCell(grids[Grid], Col, Row, Text);
}

void TbaPellixNavForm::ShowPart(TPart Which, bool Show)
{
    // Parts without a widget in partWidgets are ignored.
    if (QWidget* w = partWidgets[Which])
        w->setVisible(Show);
}

void TbaPellixNavForm::EnableControl(TControl Which, bool Enable)
{
    // ctSpinPanels covers both spin panels. Any other control needs an entry in controlWidgets;
    // without one, nothing happens.
    if (Which == ctSpinPanels)
        QuorNavReadouts::EnableSpinPanels(spRange, spRate, Enable);
    else if (QWidget* w = controlWidgets[Which])
        w->setEnabled(Enable);
}

void TbaPellixNavForm::ShowPingLed(const QuorNavStatus::TStatusOut& Led)
{
    QuorNavReadouts::ShowPingLed(*led_Ping, Led);
}

void TbaPellixNavForm::ShowSignalBar(int Position)
{
    pb_Signal->setValue(Position);
}

void TbaPellixNavForm::ShowCompass(double Heading)
{
    // The C locale always gives a point as the decimal sign, and one decimal place turns 123.456
    // into 123.5°.
    lbl_Heading->setText(QLocale::c().toString(Heading, 'f', 1) + QStringLiteral("°"));
}

void TbaPellixNavForm::ShowAttitude(double Pitch, double Roll)
{
    lbl_Heading->setToolTip(QStringLiteral("Pitch ") + QLocale::c().toString(Pitch, 'f', 1) +
                            QStringLiteral("  Roll ") + QLocale::c().toString(Roll, 'f', 1));
}

void TbaPellixNavForm::ShowVOS(double Value)
{
    const QSignalBlocker quiet(se_VOS);
    se_VOS->setValue(Value);
}

void TbaPellixNavForm::ShowJobVOS(bool Checked)
{
    const QSignalBlocker quiet(ck_JobVOS);
    ck_JobVOS->setChecked(Checked);
}

void TbaPellixNavForm::ShowPanelColours(QRgb Background, QRgb Text)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(Background));
    p.setColor(QPalette::WindowText, QColor(Text));
    // Only the side column takes the new colours; the toolbar and the chart group keep theirs.
    if (auto* side = findChild<QWidget*>(QStringLiteral("pan_NavSel")))
        side->setPalette(p);
}

void TbaPellixNavForm::ShowTrackedPosType(int Index)
{
    const QSignalBlocker quiet(cb_TrackedPosType);
    cb_TrackedPosType->setCurrentIndex(Index);
}

void TbaPellixNavForm::ShowCharts(const QStringList& Names, int Index)
{
    QuorNavReadouts::ShowCharts(*cbCharts, Names, Index);
}

// --- TPellixNavView ---------------------------------------------------------------------------------

void TbaPellixNavForm::ShowScaleSlider(int Position, int Max)
{
    const QSignalBlocker quiet(sb_MapScales);
    // The range goes first, so a position above the old maximum is not clamped. With a range of 0
    // to 15, Max 20 and Position 18, setting the value first would leave 15.
    sb_MapScales->setRange(0, Max);
    sb_MapScales->setValue(Position);
}

void TbaPellixNavForm::ShowScaleIndex(int Index)
{
    // No signal blocker is needed, because no handler is connected to this hidden box.
    cb_UserMapScale->setCurrentIndex(Index);
}

void TbaPellixNavForm::ShowPositionBars(const TBarRange& East, const TBarRange& North)
{
    // Both bars are blocked, so showing the pane's position does not send PosXYChange back to it.
    // Each range is set before its value for the same clamping reason as the scale slider.
    const QSignalBlocker quietE(sb_PosX), quietN(sb_PosY);
    sb_PosX->setRange(East.Min, East.Max);
    sb_PosX->setValue(East.Position);
    sb_PosY->setRange(North.Min, North.Max);
    sb_PosY->setValue(North.Position);
}

void TbaPellixNavForm::ShowAutoCentre(int Index)
{
    const QSignalBlocker quiet(cb_AutoCentre);
    cb_AutoCentre->setCurrentIndex(Index);
}

void TbaPellixNavForm::ShowChartCaption(const QString& Text)
{
    // The chart group's title is set only here; ShowText drops txChartCaption.
    gb_Chart->setTitle(Text);
}

void TbaPellixNavForm::ShowCursorText(const QString& Text)
{
    lbl_ChCursor->setText(Text);
}

void TbaPellixNavForm::ShowIsOrtho(bool On)
{
    ck_IsOrtho->setChecked(On);
}

void TbaPellixNavForm::ShowChartPanelHeight(int Height)
{
    pan_Chart->setFixedHeight(Height);
}

void TbaPellixNavForm::EnableDTM(bool Enable)
{
    Box("ck_ShowDTM")->setEnabled(Enable);
}

void TbaPellixNavForm::EnableShowShip(bool Enable)
{
    Box("ck_ShowShip")->setEnabled(Enable);
}

void TbaPellixNavForm::ShowChartOn(bool Checked)
{
    QCheckBox* b = Box("ck_ShowChart");
    const QSignalBlocker quiet(b);
    b->setChecked(Checked);
}

void TbaPellixNavForm::ShowTrackPosStab(int Index)
{
    const QSignalBlocker quiet(cb_TrackPosStabilised);
    cb_TrackPosStabilised->setCurrentIndex(Index);
}

double TbaPellixNavForm::ScreenPixelsPerInch() const
{
    const QScreen* s = screen();
    // Falls back to 96 dots per inch while the form has no screen.
    return s ? s->logicalDotsPerInch() : 96.0;
}

QPoint TbaPellixNavForm::WorldOrigin() const
{
    // The position is relative to the world view's parent area, not to the form.
    return worldView->pos();
}

void TbaPellixNavForm::ShowSonarSnapshot(const QRect& Panel, const QImage& Image, const QString& Label)
{
    img_SonSnap->setPixmap(QPixmap::fromImage(Image));
    // Panel is in the world area's coordinates, since pan_Sonsnap is a child of that area; raise
    // keeps it above the world view.
    pan_Sonsnap->setGeometry(Panel);
    pan_Sonsnap->show();
    pan_Sonsnap->raise();
    lbl_Snap2->setText(Label);
}
