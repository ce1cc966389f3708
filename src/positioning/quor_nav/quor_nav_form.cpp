/*
 * Hosts the positioning pane: builds the toolbar, menu, PPI, chart strip and side column of group
 * boxes, then hands all behaviour to a TQuorNavPane, which talks back through the view methods
 * (ShowText, ShowCell, ShowPart, EnableControl and the others) and through its Hooks callbacks.
 * The user features and the test panel are separate pieces. They are created after the pane and
 * swapped in for placeholder widgets, and each reaches the form through a small host class.
 * Construction must build the widgets and display before the pane and install the hooks before
 * pane->Start. The destructor reverses this: it clears callbacks, syncs settings, stops the pane,
 * then deletes the pieces.
 */
#include "positioning/quor_nav/quor_nav_form.h"

#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "links/link_hooks.h"
#include "log/logger.h"
#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/chart_2d/chart_file_boxes.h"
#include "positioning/chart_2d/chart_track.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/chart_features/quor_nav_features.h"
#include "positioning/chart_features/quor_nav_features_host.h"
#include "positioning/chart_features/quor_nav_features_panel.h"
#include "positioning/job_setup/popup_quor_nav_setup.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/popups/popup_chart_display.h"
#include "positioning/quor_nav/nav_panels.h"
#include "positioning/quor_nav/quor_nav_plot_display.h"
#include "positioning/quor_nav/quor_nav_readouts.h"
#include "positioning/recorders/nav_debug_recorder.h"
#include "positioning/test_panel/quor_nav_test_panel.h"
#include "positioning/test_panel/quor_nav_test_panel_form.h"
#include "positioning/test_panel/test_panel_host.h"
#include "positioning/usbl/quor_nav_raw_block.h"
#include "sensors/mercator.h"
#include "shell/pane_form_kit.h"
#include "shell/vusk_key_panel.h"
#include "sonar/basic_son_plot.h"
#include "sonar/con_responder.h"
#include "sonar/popup_ppi_display.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "sonar/son_plot_widget.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"
#include "widgets/head_controls.h"
#include "widgets/son_cols.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

using namespace QuorNavPane;

namespace {

// Pixel sizes: the side column is fixed at this width, and every grid row uses this height, which
// also fixes each grid's overall height.
constexpr int quorNavSideWidth = 250;
constexpr int quorNavRowHeight = 18;

} // namespace

// The user features reach the window, its chart and the navigation calculation through this.
class TbaQuorNavForm::TFeaturesHost : public TQuorNavFeaturesHost
{
public:
    // Holds a reference to the form, so it must not outlive it; the form owns it and destroys the
    // features that use it earlier, in stopPieces.
    explicit TFeaturesHost(TbaQuorNavForm& Form) : f(Form) {}
    TRegistryCtrl* Settings() override { return f.PaneSettings(); }
    TChartView* Chart() override { return &f.chart->View(); }
    void RedrawChart() override { f.chart->update(); }
    bool Replaying() override { return f.Replaying(); }
    // Reads the "LogPath" value under "Log" from the pane settings and falls back to the current
    // directory, also when there are no settings.
    QString LogFolder() override
    {
        TRegistryCtrl* reg = f.PaneSettings();
        return reg ? reg->ReadString(QStringLiteral("Log"), QStringLiteral("LogPath"), QDir::currentPath())
                   : QDir::currentPath();
    }
    TDateTime Now() override
    {
        // Uses the console clock when the parts provide one, otherwise the system time converted
        // to the TDateTime double.
        return f.parts.Clock ? f.parts.Clock->Now() : DateTimeToDouble(QDateTime::currentDateTime());
    }
    TLatLonRec GridToLatLon(const TGridPosRec& Grid) override
    {
        // Starts zeroed, so a conversion that does not fill it leaves a zero position.
        TLatLonRec pos{};
        f.pane->Calc().GridToLatLon(pos, Grid);
        return pos;
    }
    // Asks the form's group geometry, the same test syncSettings stores.
    bool UserFeaturesMinimised() override { return f.groupMinimised(TQuorNavPane::gpFeatures); }
    void UpdateFeatureGroup() override { f.pane->UpdateFeatureGroup(); }
    // The "Chart Overlays" menu item is enabled only while features are listed.
    void FeaturesListed(bool Present) override { f.EnableControl(ctChartOverlays, Present); }
    void FeatureStatus(const QString& Text) override { f.PaneMessage(Text); }
    void Beep() override { LinkBeep(TQuorNavPane::FixBeepHz, TQuorNavPane::BeepMs); }
    QWidget* DialogParent() override { return &f; }

private:
    TbaQuorNavForm& f;
};

// The test panel reaches the window's node, job and chart through this.
class TbaQuorNavForm::TTestPanelHost : public TQuorNavTestPanelHost
{
public:
    explicit TTestPanelHost(TbaQuorNavForm& Form) : f(Form) {}
    TConQuorNav& Node() override { return f.pane->Node(); }
    const TNavJobRec& Job() const override { return f.pane->Job(); }
    TRegistryCtrl* Settings() const override { return f.PaneSettings(); }
    TNavigationValues* Navigation() const override { return &f.pane->Navigation(); }
    bool Replaying() const override { return f.Replaying(); }
    // Empty unless a logger exists and is replaying.
    QString ReplayLogName() const override
    {
        const TLogger* log = f.parts.Logger;
        return log && log->IsReplaying() ? log->ReplayFileName() : QString();
    }
    bool ServiceMode() const override { return f.pane->ServiceMode(); }
    TNodes ResponderNode() const override { return f.pane->Responder().Node; }
    const TChartView* Chart() const override { return &f.chart->View(); }
    QPoint ChartOrigin() const override { return f.chart->pos(); }
    void SetMasterLed(bool On) override
    {
        // Guarded because the LED is only present once the toolbar is built.
        if (f.ledMaster)
            f.ledMaster->SetValue(On);
    }
    void Status(const QString& Text) override { f.PaneMessage(Text); }

private:
    TbaQuorNavForm& f;
};

void RegisterQuorNavApp()
{
    TbaQuorNavForm::Register();
}

void TbaQuorNavForm::Register()
{
    // Registers this form class under atQuorNav; RegisterQuorNavApp is the plain-function entry
    // for the same call.
    SetPaneFormClass<TbaQuorNavForm>(atQuorNav);
}

// The colour set has no parent and is owned by the unique_ptr; parts gets the form's store merged
// in by PartsWithFormStore.
TbaQuorNavForm::TbaQuorNavForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TAppSetupPaneForm(Args),
      parts(PartsWithFormStore(Parts, Args)),
      colours(std::make_unique<TSonCols>(nullptr, QString::fromLatin1(ColoursRoot)))
{
    setObjectName(QStringLiteral("TbaQuorNavForm"));
    setWindowTitle(QStringLiteral("Positioning"));

    // The PPI widget and its settings must exist before the display and the pane, which are built
    // on its plot.
    ppi = new TSonPlotWidget(this);
    ppi->setObjectName(QStringLiteral("USBLPPIPlot"));
    TSonPlot& plot = ppi->Plot();
    plot.Colours = colours.get();
    plot.SetNRangeRings(4);
    plot.SetRangeLabelsOn(true);
    plot.SetRangeCrossOn(true);
    plot.SetRangeGridOn(false);
    plot.AutoMoveMarkers = true;
    // The settings and the plot point at each other; the destructor clears the plot's pointer
    // before the settings object is destroyed.
    ppiSettings = std::make_unique<TSonPlotSettings>(plot);
    plot.SetSettings(ppiSettings.get());
    ppiSettings->PopupParent = this;
    chart = new TChartTrack(this);
    chart->setObjectName(QStringLiteral("ChartTrack1"));
    chart->View().SetMaxNavPoints(128);
    // The display wraps the PPI and the chart view for the pane; the pane then takes this form as
    // its view, so everything it calls later must exist by pane->Start.
    display = std::make_unique<TQuorNavPlotDisplay>(plot, *ppiSettings, &chart->View());
    pane = std::make_unique<TQuorNavPane>(*this, *display, parts);

    // The toolbar's setup button uses pmuMain only when clicked, so building the menu after the
    // toolbar is fine; attachColourSchemes below does need the menu.
    buildToolBar();
    buildMenu();
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbQuorNav);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("panBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(buildDisplay(), 1);
    row->addWidget(buildSide());
    layout->addWidget(body, 1);
    // A placeholder: createTestPanel replaces it with the test panel form and updates gb_RawData
    // and partWidgets.
    gb_RawData = new QGroupBox(QStringLiteral("Test"), this);
    gb_RawData->setObjectName(QStringLiteral("gb_RawData"));
    partWidgets[ptRawData] = gb_RawData;
    layout->addWidget(gb_RawData);

    AppBar = tbQuorNav;
    attachColourSchemes();

    // The pane asks the form to open or close the PPI display popup and to report whether it is
    // shown, since the form owns that popup.
    pane->OnTogglePPIDisplay = [this] { togglePPIDisplay(); };
    pane->PPIDisplayShown = [this] { return PaneForm::PopupShown(ppiDisplayForm); };
    ppiSettings->OnSnailChange = [this](QObject*) { pane->SnailChange(); };
    // Scale changes from the chart are passed on; the chart and zoom value arguments are dropped.
    chart->OnScrScale = [this](TChartTrack*, float, double Scale, int Idx) { pane->ChartScrScale(Scale, Idx); };
    // A left click on the chart reaches the pane both as a cursor move and as a mouse-down at the
    // screen cursor position.
    chart->OnRealCursor = [this](TChartTrack*, double E, double N, Qt::KeyboardModifiers, bool Click) {
        pane->ChartCursor(E, N);
        if (Click)
            pane->ChartMouseDown(Qt::LeftButton, QCursor::pos());
    };
    // Raw pixel cursor moves go only to the test panel, once it exists.
    chart->OnCursor = [this](TChartTrack*, int X, int Y, Qt::KeyboardModifiers, bool) {
        if (testPanel)
            testPanel->Panel().ChartMouseMoved(X, Y);
    };
    // The chart reports left clicks only; a right click abandons a pending feature.
    chart->installEventFilter(this);
    // Hooks, features and PPI callbacks are installed before pane->Start so the pane finds them
    // when it starts.
    hookPopups();
    createFeatures();
    hookPPIPlacement();

    pane->Start();
    // The features panel colours its current-features heading with the side column's background.
    if (auto* side = findChild<QWidget*>(QStringLiteral("pan_NavSel")))
        featuresPanel->SetCurrentFeaturesHeadingColour(side->palette().color(side->backgroundRole()));
    // Pushes the loaded settings into the boxes with their signals blocked, so the pane is not
    // called back.
    showSettings();
    // Runs after Start because it reads the pane's service mode and installs further hooks.
    createTestPanel();
    // Must follow createFeatures and createTestPanel, which replace the features and snapshot
    // group boxes that groups[] points to.
    applyGroupSettings();
    // Both spin panels are bound to the node before LinkProp.
    spRange->DispProp.SetControl(&pane->Node());
    spRate->DispProp.SetControl(&pane->Node());
    spRange->LinkProp();
    spRate->LinkProp();
    // The PPI draws nothing, not even its background, until it is loaded with its colours; the
    // panels take theirs from its palette once it has them.
    plot.Loaded();
    pane->UpdatePanelColours();
}

// Order matters: callbacks into the pane are cleared first, settings are synced while the groups
// and pieces still exist, the pane stops before its pieces are deleted, and the plot's settings
// and colour pointers are cleared last. The plot widget is a child that the QWidget base deletes
// only after the unique_ptr members are gone.
TbaQuorNavForm::~TbaQuorNavForm()
{
    colours->OnChanged = nullptr;
    CloseAppSetupForm();
    delete jobSetupForm.data();
    delete chartDisplayForm.data();
    delete ppiDisplayForm.data();
    ppiSettings->OnSnailChange = nullptr;
    chart->OnScrScale = nullptr;
    chart->OnRealCursor = nullptr;
    chart->OnCursor = nullptr;
    chart->removeEventFilter(this);
    ppi->Plot().OnCursor = nullptr;
    ppi->Plot().OnMouseDown = nullptr;
    syncSettings();
    // The pane stops while its pieces still answer (settings, feature selection, debug file).
    pane->Stop();
    stopPieces();
    pane.reset();
    ppi->Plot().SetSettings(nullptr);
    ppi->Plot().Colours = nullptr;
}

// --- colour schemes ------------------------------------------------------------------------------

// The PPI's schemes live under the positioning root, apart from the sonar panes'; the pane key
// keeps only which one is in use. The window answers no scheme calls of the command server, so
// the colours are not handed to the base form.
void TbaQuorNavForm::attachColourSchemes()
{
    // The stored scheme index lives under the pane key; without a registry it is 0.
    TRegistryCtrl* store = RegCtrl.data();
    const int stored = store && HasRegistry() ? store->ReadInteger(RegPath(), QStringLiteral("ColourScheme"), 0) : 0;
    if (store)
        colours->AttachRegistry(store, stored);

    mnuColours = pmuMain->addMenu(QStringLiteral("Colours"));
    mnuColours->setObjectName(QStringLiteral("mnuColours"));
    // Selecting a scheme also refreshes the menu's check marks.
    const auto select = [this](int Index) {
        colours->SelectScheme(Index);
        colours->UpdateSchemeMenu(mnuColours);
    };
    colours->FillSchemeMenu(mnuColours, select);
    // The editor may have added or deleted schemes since.
    connect(mnuColours, &QMenu::aboutToShow, this, [this, select] {
        colours->FillSchemeMenu(mnuColours, select);
        colours->UpdateSchemeMenu(mnuColours);
    });
    // The stored scheme is selected only after FillSchemeMenu, because the names are loaded by
    // then.
    if (store)
        colours->SelectScheme(stored);   // the names are loaded only now
    colours->UpdateSchemeMenu(mnuColours);
    // Set last so the setup above does not write the scheme back or recolour panels.
    colours->OnChanged = [this](QObject*) { coloursChanged(); };

    QAction* colourSetup = pmuMain->addAction(QStringLiteral("Colour Setup"));
    colourSetup->setObjectName(QStringLiteral("mnuColourSetup"));
    connect(colourSetup, &QAction::triggered, this, [this] { colours->ShowSetup(); });
}

// A scheme selected or edited: the pane key remembers it, the panels take its colours.
void TbaQuorNavForm::coloursChanged()
{
    // Writes only when the form has a registry; the pane check covers calls made before the pane
    // exists or after it is reset.
    if (HasRegistry())
        RegCtrl->WriteInteger(RegPath(), QStringLiteral("ColourScheme"), colours->CurrentIndex());
    if (pane)
        pane->UpdatePanelColours();
}

// --- widgets -----------------------------------------------------------------------------------

void TbaQuorNavForm::buildToolBar()
{
    tbQuorNav = new QToolBar(QStringLiteral("Positioning"), this);
    tbQuorNav->setObjectName(QStringLiteral("tbQuorNav"));
    // The setup button pops up the main menu at the mouse position.
    PaneForm::AddSetupButton(tbQuorNav, "bbSetup", [this] { pmuMain->popup(QCursor::pos()); });
    // The master LED toggles the pane's master state; its tooltip reads "Pause".
    ledMaster = PaneForm::AddMasterLed(tbQuorNav, parts.Timers, [this] { pane->ToggleMaster(); });
    ledMaster->setToolTip(QStringLiteral("Pause"));
    spRange = NewHeadSpinPanel(tbQuorNav, "spRange", QStringLiteral("Range"), "RangeIdx",
                               QStringLiteral("%dm RangeScale"), 0.1f);
    tbQuorNav->addWidget(spRange);
    spRate = NewHeadSpinPanel(tbQuorNav, "spRate", QStringLiteral("Rate"), "RateIdx", QStringLiteral("%d Sec"), 0.001f);
    // Only the rate panel notifies the pane; the range panel acts through its link to the node.
    spRate->OnChanged = [this](QObject*) { pane->RateChanged(); };
    tbQuorNav->addWidget(spRate);
    ck_Display = new QCheckBox(QStringLiteral("Display Chart"), tbQuorNav);
    ck_Display->setObjectName(QStringLiteral("ck_Display"));
    connect(ck_Display, &QCheckBox::toggled, this, [this](bool On) { pane->SetDisplayChart(On); });
    // Widgets on a toolbar are shown and hidden through their QAction, so ShowPart uses partItems
    // for these instead of partWidgets.
    partItems[ptShowChartItem] = tbQuorNav->addWidget(ck_Display);
    auto* chartCtrl = new QCheckBox(QStringLiteral("ChartCtrl"), tbQuorNav);
    chartCtrl->setObjectName(QStringLiteral("ck_ChartCtrl"));
    // Starts checked; unchecking records ShowChartControl and hides the chart strip.
    chartCtrl->setChecked(true);
    partItems[ptChartControlItem] = tbQuorNav->addWidget(chartCtrl);
    connect(chartCtrl, &QCheckBox::toggled, this, [this](bool On) {
        pane->Settings.ShowChartControl = On;
        ShowPart(ptChartStrip, On);
    });
}

void TbaQuorNavForm::buildMenu()
{
    pmuMain = new QMenu(QStringLiteral("Positioning"), this);
    pmuMain->setObjectName(QStringLiteral("pmuMain"));
    QAction* appSetup = pmuMain->addAction(QStringLiteral("Setup App"));
    appSetup->setObjectName(QStringLiteral("bb_AppSetup"));
    connect(appSetup, &QAction::triggered, this, [this] { pane->ToggleAppSetup(); });
    QAction* job = pmuMain->addAction(QStringLiteral("&Setup Job"));
    job->setObjectName(QStringLiteral("mnuSetupJob"));
    connect(job, &QAction::triggered, this, [this] { pane->OpenJobSetup(); });
    QAction* vos = pmuMain->addAction(QStringLiteral("Show VOS"));
    vos->setObjectName(QStringLiteral("bb_ShowVOS"));
    connect(vos, &QAction::triggered, this, [this] { pane->SetShowVOS(!pane->VOSShown()); });
    pmuMain->addSeparator();
    // Records each action in popupItems by its TPopupItem so UpdatePopupItems can refresh the
    // checks and the pane can tell which item was clicked.
    const auto item = [this](TQuorNavPane::TPopupItem I, QMenu* Menu, const char* Name, const char* Caption,
                             bool Checkable) {
        QAction* a = Menu->addAction(QLatin1String(Caption));
        a->setObjectName(QLatin1String(Name));
        a->setCheckable(Checkable);
        connect(a, &QAction::triggered, this, [this, I] { pane->PopupItemClick(I); });
        popupItems[I] = a;
    };
    item(TQuorNavPane::piCursor, pmuMain, "pmCursor", "PPI Cursor", true);
    QMenu* markers = pmuMain->addMenu(QStringLiteral("PPI Markers"));
    markers->setObjectName(QStringLiteral("pmMarkers"));
    // The markers submenu's own action is stored so it can be enabled or hidden as one item.
    popupItems[TQuorNavPane::piMarkers] = markers->menuAction();
    item(TQuorNavPane::piMarkersAB, markers, "pmMarkers1", "A-B", true);
    item(TQuorNavPane::piMarkersCD, markers, "pmMarkers2", "C-D", true);
    item(TQuorNavPane::piMarkersEF, markers, "pmMarkers3", "E-F", true);
    item(TQuorNavPane::piMarkersGH, markers, "pmMarkers4", "G-H", true);
    item(TQuorNavPane::piPPIDisplay, pmuMain, "pmDisplay", "PPI Display", true);
    item(TQuorNavPane::piChartDisplay, pmuMain, "pmChartDisplay", "Chart Display", true);
    item(TQuorNavPane::piChartOverlays, pmuMain, "pmChartOverlay", "Chart Overlays", false);
    // Besides the pane's click handling, this item shows or hides the overlays group directly.
    connect(popupItems[TQuorNavPane::piChartOverlays], &QAction::triggered, this,
            [this] { gb_ChartMark->setVisible(!gb_ChartMark->isVisible()); });
    pmuMain->addSeparator();
    // Check states and enabling are refreshed from the pane each time the menu opens.
    connect(pmuMain, &QMenu::aboutToShow, this, [this] { PaneForm::UpdatePopupItems(popupItems, *pane); });
}

QTableWidget* TbaQuorNavForm::newGrid(TGrid Which, const char* Name, QWidget* Parent)
{
    // Gives GridRows - 1 rows; the label table below has three entries, so GridRows - 1 must not
    // exceed 3.
    auto* t = new QTableWidget(GridRows - 1, GridCols, Parent);
    t->setObjectName(QLatin1String(Name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(quorNavRowHeight);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const char* rows[3] = {"X", "Y", "Z"};
    for (int c = 0; c < GridCols; ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem());
    for (int r = 0; r < GridRows - 1; ++r)
        t->setItem(r, 0, new QTableWidgetItem(QLatin1String(rows[r])));
    // The three columns total 210 pixels, within the 250-pixel side column.
    t->setColumnWidth(0, 30);
    t->setColumnWidth(1, 150);
    t->setColumnWidth(2, 30);
    // Height is fixed to exactly the rows, header and frame; with 3 rows the rows alone take 54
    // pixels. That is why both scroll bars are off.
    t->setFixedHeight((GridRows - 1) * quorNavRowHeight + t->horizontalHeader()->sizeHint().height() +
                      2 * t->frameWidth());
    grids[Which] = t;
    return t;
}

// Every group gets the form's event filter (for double-click minimising) and its Tag, and is
// recorded in groups[] for ToggleGroup and the minimise checks.
QGroupBox* TbaQuorNavForm::newGroup(TQuorNavPane::TGroup Which, const char* Name, const QString& Caption,
                                    QWidget* Parent)
{
    auto* g = new QGroupBox(Caption, Parent);
    g->setObjectName(QLatin1String(Name));
    g->installEventFilter(this);
    g->setProperty("Tag", TQuorNavPane::GroupTags[Which]);
    groups[Which] = g;
    return g;
}

QWidget* TbaQuorNavForm::buildDisplay()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("pan_Display"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(buildAttitude());

    auto* sbl = new QWidget(w);
    sbl->setObjectName(QStringLiteral("pan_SBL"));
    auto* sv = new QVBoxLayout(sbl);
    sv->setContentsMargins(0, 0, 0, 0);
    // The PPI was created in the constructor with the form as parent; it is moved into this panel
    // here.
    ppi->setParent(sbl);
    sv->addWidget(ppi, 1);
    auto* ppiPos = new QLabel(sbl);
    ppiPos->setObjectName(QStringLiteral("pan_PPIPos"));
    // This label is registered as a part here and as the txPPIPos read-out in hookPPIPlacement.
    partWidgets[ptPPIPos] = ppiPos;
    sv->addWidget(ppiPos);
    partWidgets[ptPPI] = sbl;
    v->addWidget(sbl, 1);

    auto* gbChart = new QGroupBox(QStringLiteral("Chart Display"), w);
    gbChart->setObjectName(QStringLiteral("gb_Chart"));
    auto* cv = new QVBoxLayout(gbChart);
    cv->setContentsMargins(2, 2, 2, 2);
    cv->addWidget(buildChartArea(gbChart), 1);
    auto* strip = new QWidget(gbChart);
    strip->setObjectName(QStringLiteral("pan_Chart"));
    auto* sh = new QHBoxLayout(strip);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->addWidget(newChartChooser(strip));
    auto* zoom = sbChartZoom = new QSlider(Qt::Horizontal, strip);
    zoom->setObjectName(QStringLiteral("sbChartZoom"));
    // One slider step per entry of ChartZoomScales.
    zoom->setRange(0, int(ChartZoomScales.size()) - 1);
    connect(zoom, &QSlider::valueChanged, this, [this](int I) { pane->SetMapScaleIdx(I); });
    sh->addWidget(zoom, 1);
    auto* scales = cb_UserMapScale = new QComboBox(strip);
    scales->setObjectName(QStringLiteral("cb_UserMapScale"));
    FillScaleList(scales, DefaultMapScaleIdx);
    // Editable to show a free scale; the operator picks scales with the slider.
    scales->setEditable(true);
    scales->lineEdit()->setReadOnly(true);
    sh->addWidget(scales);
    auto* grid = ck_ChartGrid = new QCheckBox(QStringLiteral("Grid"), strip);
    grid->setObjectName(QStringLiteral("ck_ChartGrid"));
    connect(grid, &QCheckBox::toggled, this, [this](bool On) { pane->SetShowGrid(On); });
    sh->addWidget(grid);
    auto* shown = ck_ShowChart = new QCheckBox(QStringLiteral("Chart"), strip);
    shown->setObjectName(QStringLiteral("ck_ShowChart"));
    shown->setChecked(true);
    connect(shown, &QCheckBox::toggled, this, [this](bool On) { pane->SetShowChart(On); });
    sh->addWidget(shown);
    auto* geog = new QCheckBox(QStringLiteral("Geog"), strip);
    geog->setObjectName(QStringLiteral("ck_CursorGeog"));
    geog->setChecked(pane->Settings.CursorGeog);
    connect(geog, &QCheckBox::toggled, this, [this](bool On) { pane->SetCursorGeog(On); });
    sh->addWidget(geog);
    sh->addWidget(QuorNavReadouts::NewLabel(labels, txChCursor, "lbl_ChCursor", strip));
    partWidgets[ptChartStrip] = strip;
    cv->addWidget(strip);
    // No label for the chart caption: ShowText sets the chart group's title instead.
    labels[txChartCaption] = nullptr;
    partWidgets[ptChart] = gbChart;
    // The chart group starts hidden; the pane shows it through ShowPart.
    gbChart->hide();
    v->addWidget(gbChart, 1);

    // A placeholder that createFeatures replaces with the features panel's overlays group.
    gb_ChartMark = new QGroupBox(QStringLiteral("Chart Overlays"), w);
    gb_ChartMark->setObjectName(QStringLiteral("gb_ChartMark"));
    gb_ChartMark->hide();
    v->addWidget(gb_ChartMark);
    return w;
}

QWidget* TbaQuorNavForm::buildAttitude()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("pan_Attitude"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(2, 2, 2, 2);
    auto* sbl1 = new QWidget(w);
    sbl1->setObjectName(QStringLiteral("pan_SBL1"));
    auto* s1 = new QHBoxLayout(sbl1);
    s1->setContentsMargins(0, 0, 0, 0);
    AttComp = new TCompassDisplay(sbl1);
    AttComp->setObjectName(QStringLiteral("AttComp"));
    AttComp->setFixedSize(160, 40);
    partWidgets[ptCompass] = AttComp;
    s1->addWidget(AttComp);
    AttDisp = new TAttitudeDisplay(sbl1);
    AttDisp->setObjectName(QStringLiteral("AttDisp"));
    AttDisp->setFixedSize(60, 40);
    partWidgets[ptAttitude] = AttDisp;
    s1->addWidget(AttDisp);
    partWidgets[ptSBL1] = sbl1;
    h->addWidget(sbl1);
    // The north reference caption label also serves as the ptSBL2 part.
    auto* sbl2 = QuorNavReadouts::NewLabel(labels, txNorthRef, "pan_SBL2", w);
    partWidgets[ptSBL2] = sbl2;
    h->addWidget(sbl2);

    auto* status = new QWidget(w);
    status->setObjectName(QStringLiteral("pan_SBL1R"));
    auto* g = new QGridLayout(status);
    g->setContentsMargins(0, 0, 0, 0);
    led_Ping = new TALed(status);
    led_Ping->setObjectName(QStringLiteral("led_Ping"));
    led_Ping->SetTimerList(parts.Timers);
    g->addWidget(led_Ping, 0, 0);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txNavHub, "lbl_NavHub", status), 0, 1);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txHS4, "lbl_HS4", status), 0, 2);
    pb_Signal = QuorNavReadouts::NewSignalBar(status);
    pb_Signal->setFixedHeight(10);
    g->addWidget(pb_Signal, 1, 0, 1, 2);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txSignal, "lbl_Signal", status), 1, 2);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txRange, "lbl_Range", status), 2, 0);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txUSBLRng, "lbl_USBLRng", status), 2, 1);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txUSBLRelBrg, "lbl_USBLRelBrg", status), 2, 2);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txUSBLDepth, "lbl_USBLDepth", status), 3, 0);
    g->addWidget(QuorNavReadouts::NewLabel(labels, txUSBLDist, "lbl_USBLDist", status), 3, 1, 1, 2);
    h->addWidget(status, 1);
    return w;
}

QWidget* TbaQuorNavForm::buildSide()
{
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("pan_NavSel"));
    w->setFixedWidth(quorNavSideWidth);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);

    QGroupBox* tracked = newGroup(TQuorNavPane::gpTrackPos, "gb_TrackedPos", QStringLiteral("Tracked Position"), w);
    auto* tv = new QVBoxLayout(tracked);
    tv->addWidget(newGrid(grPosQuorNav, "gr_PosQuorNav", tracked));
    cb_TrackedPosType = new QComboBox(tracked);
    cb_TrackedPosType->setObjectName(QStringLiteral("cb_TrackedPosType"));
    cb_TrackedPosType->addItems({QStringLiteral("Relative Position"), QStringLiteral("World Position")});
    // Starts disabled; the pane enables it through EnableControl(ctTrackedPosType).
    cb_TrackedPosType->setEnabled(false);
    controlWidgets[ctTrackedPosType] = cb_TrackedPosType;
    connect(cb_TrackedPosType, &QComboBox::currentIndexChanged, this, [this](int I) { pane->SetTrackedPosType(I); });
    tv->addWidget(cb_TrackedPosType);
    cb_TrackPosStabilised = new QComboBox(tracked);
    cb_TrackPosStabilised->setObjectName(QStringLiteral("cb_TrackPosStabilised"));
    cb_TrackPosStabilised->addItems({QStringLiteral("Ships Head Up"), QStringLiteral("North Up")});
    // TrackedPosStab 1 selects "North Up" and any other value "Ships Head Up". The index is set
    // before the connect, so no change reaches the pane here.
    cb_TrackPosStabilised->setCurrentIndex(pane->Settings.TrackedPosStab == 1 ? 1 : 0);
    cb_TrackPosStabilised->setEnabled(false);
    controlWidgets[ctTrackPosStab] = cb_TrackPosStabilised;
    connect(cb_TrackPosStabilised, &QComboBox::currentIndexChanged, this, [this](int I) { pane->SetTrackPosStab(I); });
    tv->addWidget(cb_TrackPosStabilised);
    v->addWidget(tracked);

    QGroupBox* ship = newGroup(TQuorNavPane::gpShipPos, "gb_ShipPos", QStringLiteral("Ships Position"), w);
    auto* shv = new QVBoxLayout(ship);
    shv->addWidget(newGrid(grShipPos, "gr_ShipPos", ship));
    auto* shipRow = new QWidget(ship);
    shipRow->setObjectName(QStringLiteral("pan_ShipOutline"));
    auto* shr = new QHBoxLayout(shipRow);
    shr->setContentsMargins(0, 0, 0, 0);
    ck_PPIShowShip = new QCheckBox(QStringLiteral("Show Ship Outline"), shipRow);
    ck_PPIShowShip->setObjectName(QStringLiteral("ck_PPIShowShip"));
    ck_PPIShowShip->setChecked(pane->Settings.ShowPPIShip);
    controlWidgets[ctShipOutline] = ck_PPIShowShip;
    connect(ck_PPIShowShip, &QCheckBox::toggled, this, [this](bool On) { pane->SetShowPPIShip(On); });
    shr->addWidget(ck_PPIShowShip);
    ck_DMS = new QCheckBox(QStringLiteral("DMS"), shipRow);
    ck_DMS->setObjectName(QStringLiteral("ck_DMS"));
    ck_DMS->setChecked(pane->Settings.LL_DMS);
    connect(ck_DMS, &QCheckBox::toggled, this, [this](bool On) { pane->SetDms(On); });
    shr->addWidget(ck_DMS);
    partWidgets[ptShipOutlineBox] = shipRow;
    shv->addWidget(shipRow);
    partWidgets[ptShipPos] = ship;
    v->addWidget(ship);

    // A placeholder that createFeatures replaces with the features panel's user group.
    gb_Features = newGroup(TQuorNavPane::gpFeatures, "gb_Features", QStringLiteral("User Chart Features"), w);
    partWidgets[ptFeatures] = gb_Features;
    gb_Features->hide();
    v->addWidget(gb_Features);

    QGroupBox* vos = newGroup(TQuorNavPane::gpVOS, "gb_VOS", QStringLiteral("System Velocity of Sound"), w);
    auto* vh = new QHBoxLayout(vos);
    se_VOS = new QDoubleSpinBox(vos);
    se_VOS->setObjectName(QStringLiteral("se_VOS"));
    se_VOS->setRange(QuorNavPanels::MinVOS, QuorNavPanels::MaxVOS);
    se_VOS->setDecimals(1);
    se_VOS->setEnabled(false);
    controlWidgets[ctVOSEdit] = se_VOS;
    // vosGuard is raised by ShowVOS, so values the pane writes are not sent back to it as edits.
    connect(se_VOS, &QDoubleSpinBox::valueChanged, this, [this](double V) {
        if (!vosGuard)
            pane->VOSEdited(V);
    });
    vh->addWidget(se_VOS);
    ck_JobVOS = new QCheckBox(QStringLiteral("Job m/s"), vos);
    ck_JobVOS->setObjectName(QStringLiteral("ck_JobVOS"));
    // Uses clicked rather than toggled so ShowJobVOS's setChecked does not call the pane.
    connect(ck_JobVOS, &QCheckBox::clicked, this, [this](bool On) { pane->SetJobVOS(On); });
    vh->addWidget(ck_JobVOS);
    partWidgets[ptVOS] = vos;
    labels[txVOSCaption] = nullptr;
    v->addWidget(vos);

    gb_Snapshots = newGroup(TQuorNavPane::gpSonarSnap, "gb_Snapshots", QStringLiteral("Sonar Snapshots"), w);
    v->addWidget(gb_Snapshots);

    QGroupBox* alt = newGroup(TQuorNavPane::gpAltitude, "gb_Altitude", QStringLiteral("Altitude"), w);
    auto* ah = new QHBoxLayout(alt);
    ah->addWidget(QuorNavReadouts::NewLabel(labels, txGlobalAltitude, "lbl_GlobalAltitude", alt));
    ah->addWidget(QuorNavReadouts::NewLabel(labels, txVehDepth, "lbl_VehDepth", alt));
    partWidgets[ptAltitude] = alt;
    alt->hide();
    v->addWidget(alt);

    auto* snails = new QWidget(w);
    snails->setObjectName(QStringLiteral("pan_Snails"));
    auto* sg = new QGridLayout(snails);
    sg->setContentsMargins(0, 0, 0, 0);
    const auto box = [&](const char* Name, const char* Caption, bool On) {
        auto* c = new QCheckBox(QLatin1String(Caption), snails);
        c->setObjectName(QLatin1String(Name));
        c->setChecked(On);
        return c;
    };
    ck_SnailOn = box("ck_SnailOn", "Snail", pane->Settings.ShowSnails);
    ck_SnailSub = box("ck_SnailSub", "Sub", pane->Settings.ShowSnailSub);
    ck_SnailShip = box("ck_SnailShip", "Ship", pane->Settings.ShowSnailShip);
    // All three boxes run the same handler. The sub and ship boxes are visible only while the
    // snail box is checked, and the pane always receives all three states together.
    for (QCheckBox* c : {ck_SnailOn, ck_SnailSub, ck_SnailShip})
        connect(c, &QCheckBox::toggled, this, [this] {
            ck_SnailSub->setVisible(ck_SnailOn->isChecked());
            ck_SnailShip->setVisible(ck_SnailOn->isChecked());
            pane->SetSnails(ck_SnailOn->isChecked(), ck_SnailSub->isChecked(), ck_SnailShip->isChecked());
        });
    sg->addWidget(ck_SnailOn, 0, 0);
    sg->addWidget(ck_SnailSub, 0, 1);
    sg->addWidget(ck_SnailShip, 0, 2);
    cb_AutoCentre = new QComboBox(snails);
    cb_AutoCentre->setObjectName(QStringLiteral("cb_AutoCentre"));
    cb_AutoCentre->addItems(
        {QStringLiteral("AutoCentre Off"), QStringLiteral("AutoCentre Ship"), QStringLiteral("AutoCentre Sub")});
    // Stored indexes outside 0..2 are clamped to the three AutoCentre entries.
    cb_AutoCentre->setCurrentIndex(std::clamp(pane->Settings.AutoCentreChartIdx, 0, 2));
    connect(cb_AutoCentre, &QComboBox::currentIndexChanged, this,
            [this](int I) { pane->Settings.AutoCentreChartIdx = I; });
    sg->addWidget(cb_AutoCentre, 1, 0, 1, 2);
    // A placeholder: createTestPanel swaps in the test panel's own box and deletes this one along
    // with its connection.
    ck_ShowRawData = box("ck_ShowRawData", "Test", pane->Settings.ShowRawDataPlot);
    partWidgets[ptTestBox] = ck_ShowRawData;
    connect(ck_ShowRawData, &QCheckBox::toggled, this, [this](bool On) {
        pane->Settings.ShowRawDataPlot = On;
        gb_RawData->setVisible(On);
    });
    sg->addWidget(ck_ShowRawData, 2, 0);
    v->addWidget(snails);
    v->addStretch(1);
    return w;
}

// --- the minimise rule ---------------------------------------------------------------------------

bool TbaQuorNavForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Right clicks on the chart reach the pane here with a screen position; the event is not
    // consumed and still reaches the chart.
    if (Watched == chart && Event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(Event);
        if (e->button() == Qt::RightButton)
            pane->ChartMouseDown(Qt::RightButton, e->globalPosition().toPoint());
    }
    // A double click on any registered group toggles its minimised state and is consumed.
    if (Event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < TQuorNavPane::GroupCount; ++i)
            if (Watched == groups[size_t(i)]) {
                ToggleGroup(TQuorNavPane::TGroup(i));
                return true;
            }
    return TPaneForm::eventFilter(Watched, Event);
}

void TbaQuorNavForm::ToggleGroup(TQuorNavPane::TGroup Which)
{
    QGroupBox* g = groups[Which];
    if (!g)
        return;
    // The current height is the actual height while the maximum is unbounded, otherwise the fixed
    // maximum the group was given.
    QuorNavPanels::TGroupSize s{TQuorNavPane::GroupTags[Which], g->maximumHeight() >= QWIDGETSIZE_MAX ? g->height()
                                                                                                       : g->maximumHeight(),
                                g->property("ClientAligned").toBool()};
    // A group with a negative tag that has never been sized counts as client-aligned.
    if (s.Tag < 0 && !g->property("Sized").toBool())
        s.ClientAligned = true;   // designed client-aligned
    const QuorNavPanels::TGroupSize t = QuorNavPanels::ToggleGroup(s);
    // The Sized and ClientAligned properties hold the state that groupMinimised and syncSettings
    // read back.
    g->setProperty("Sized", true);
    g->setProperty("ClientAligned", t.ClientAligned);
    if (t.ClientAligned)
        g->setMaximumHeight(QWIDGETSIZE_MAX);
    else
        g->setFixedHeight(t.Height);
}

void TbaQuorNavForm::applyGroupSettings()
{
    const TQuorNavSettings& s = pane->Settings;
    const std::array<std::pair<TQuorNavPane::TGroup, bool>, 5> minimised = {{{TQuorNavPane::gpTrackPos, s.TrackPosMin},
                                                                             {TQuorNavPane::gpVOS, s.VOSMin},
                                                                             {TQuorNavPane::gpShipPos, s.ShipPosMin},
                                                                             {TQuorNavPane::gpSonarSnap, s.SonarSnapMin},
                                                                             {TQuorNavPane::gpFeatures, s.ChartFeatureMin}}};
    // Only minimised groups are touched; the others keep their layout size.
    for (const auto& [g, min] : minimised) {
        if (!min)
            continue;
        groups[g]->setProperty("Sized", true);
        groups[g]->setProperty("ClientAligned", false);
        // The features group's minimised height is the absolute value of its tag, the others use
        // MinimisedHeight. syncSettings and groupMinimised test the same heights.
        groups[g]->setFixedHeight(g == TQuorNavPane::gpFeatures ? std::abs(TQuorNavPane::GroupTags[g])
                                                                 : QuorNavPanels::MinimisedHeight);
    }
}

void TbaQuorNavForm::showSettings()
{
    const TQuorNavSettings& s = pane->Settings;
    const auto check = [](QCheckBox* C, bool On) {
        const QSignalBlocker block(C);
        C->setChecked(On);
    };
    check(ck_PPIShowShip, s.ShowPPIShip);
    check(ck_DMS, s.LL_DMS);
    check(ck_SnailOn, s.ShowSnails);
    check(ck_SnailSub, s.ShowSnailSub);
    check(ck_SnailShip, s.ShowSnailShip);
    // The blocked signals skip the snail handler, so the sub and ship boxes' visibility is set
    // here by hand; the same holds for the raw data group below.
    ck_SnailSub->setVisible(s.ShowSnails);
    ck_SnailShip->setVisible(s.ShowSnails);
    check(ck_ShowRawData, s.ShowRawDataPlot);
    gb_RawData->setVisible(s.ShowRawDataPlot);
    // These boxes are not kept as members, so they are looked up by object name.
    if (auto* geog = findChild<QCheckBox*>(QStringLiteral("ck_CursorGeog")))
        check(geog, s.CursorGeog);
    if (auto* ctrl = findChild<QCheckBox*>(QStringLiteral("ck_ChartCtrl")))
        check(ctrl, s.ShowChartControl);
    const QSignalBlocker b1(cb_AutoCentre);
    cb_AutoCentre->setCurrentIndex(std::clamp(s.AutoCentreChartIdx, 0, 2));
    const QSignalBlocker b2(cb_TrackPosStabilised);
    cb_TrackPosStabilised->setCurrentIndex(s.TrackedPosStab == 1 ? 1 : 0);
}

void TbaQuorNavForm::syncSettings()
{
    TQuorNavSettings& s = pane->Settings;
    const auto minimised = [this](TQuorNavPane::TGroup G) {
        QGroupBox* g = groups[G];
        // A group counts as minimised only if it was sized, is not client-aligned and its maximum
        // height equals the minimised height applyGroupSettings uses.
        return g->property("Sized").toBool() && !g->property("ClientAligned").toBool() &&
               g->maximumHeight() == (G == TQuorNavPane::gpFeatures ? std::abs(TQuorNavPane::GroupTags[G])
                                                                    : QuorNavPanels::MinimisedHeight);
    };
    s.TrackPosMin = minimised(TQuorNavPane::gpTrackPos);
    s.VOSMin = minimised(TQuorNavPane::gpVOS);
    s.ShipPosMin = minimised(TQuorNavPane::gpShipPos);
    s.SonarSnapMin = minimised(TQuorNavPane::gpSonarSnap);
    s.ChartFeatureMin = minimised(TQuorNavPane::gpFeatures);
    // The pieces' own settings are copied into the pane settings after the group flags.
    takeSettingsOfPieces();
}

bool TbaQuorNavForm::groupMinimised(TQuorNavPane::TGroup G) const
{
    const QGroupBox* g = groups[G];
    // The same test as syncSettings, but safe while the group pointer is still null.
    return g && g->property("Sized").toBool() && !g->property("ClientAligned").toBool() &&
           g->maximumHeight() == (G == TQuorNavPane::gpFeatures ? std::abs(TQuorNavPane::GroupTags[G])
                                                                : QuorNavPanels::MinimisedHeight);
}

// --- the window's other pieces -------------------------------------------------------------------

void TbaQuorNavForm::replaceGroup(QWidget* Placeholder, QWidget* Piece)
{
    // The piece takes the placeholder's layout slot and hidden state; the old layout item from
    // replaceWidget is deleted, and the placeholder with its connections goes too.
    QWidget* parent = Placeholder->parentWidget();
    const bool hidden = Placeholder->isHidden();
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(Placeholder, Piece);
    else
        Piece->setParent(parent);
    Piece->setHidden(hidden);
    delete Placeholder;
}

void TbaQuorNavForm::createFeatures()
{
    featuresHost = std::make_unique<TFeaturesHost>(*this);
    // The panel is built first, the features logic is built on the host and panel, and then the
    // panel is bound back to it.
    featuresPanel = new TQuorNavFeaturesPanel(this, parts.Timers);
    features = std::make_unique<TQuorNavFeatures>(*featuresHost, *featuresPanel);
    featuresPanel->Bind(features.get());

    QGroupBox* user = featuresPanel->UserGroup();
    // The user group replaces the placeholder and gets the same filter and tag newGroup gave it;
    // groups[] and partWidgets are updated so minimising and ShowPart reach the new box.
    replaceGroup(gb_Features, user);
    user->installEventFilter(this);
    user->setProperty("Tag", TQuorNavPane::GroupTags[TQuorNavPane::gpFeatures]);
    gb_Features = user;
    groups[TQuorNavPane::gpFeatures] = user;
    partWidgets[ptFeatures] = user;
    QGroupBox* overlays = featuresPanel->OverlaysGroup();
    replaceGroup(gb_ChartMark, overlays);
    gb_ChartMark = overlays;
    hookFeatures();
}

void TbaQuorNavForm::hookFeatures()
{
    TQuorNavPieceHooks& h = pane->Hooks;
    // The features folder comes from the job key's "FeaturesDir" value. Without settings or a job
    // key it is the job path plus "/Features", so a job path "/jobs/A" gives "/jobs/A/Features".
    h.JobLoaded = [this] {
        const TNavJobRec& j = pane->Job();
        TRegistryCtrl* reg = PaneSettings();
        const QString own = j.JobPath + QStringLiteral("/Features");
        const QString dir =
            reg && !j.JobKey.isEmpty() ? reg->ReadString(j.JobKey, QStringLiteral("FeaturesDir"), own) : own;
        features->LoadFeatureList({j.JobKey, j.JobPath, dir, uint8_t(j.GPS.Ellipsoid)});
    };
    h.StoreFeatureSelection = [this] { features->SaveFeatureSelection(); };
    h.LoadMarkers = [this] {
        // The user's plot options are applied before the markers load.
        features->SetUserOptions(pane->Settings.PlotNewFeatures, pane->Settings.PlotNewFeatureText);
        features->LoadMarkers();
    };
    h.MarkerImagesLoaded = [this] { return features->MarkersLoaded(); };
    h.HasReferenceFeatures = [this] { return features->FeaturesPresent(); };
    h.PlaceFeature = [this](Qt::MouseButton Button, const TGridPosRec& Grid, QPoint At) {
        features->MouseDown(Button, Grid, At);
    };
}

void TbaQuorNavForm::createTestPanel()
{
    testPanelHost = std::make_unique<TTestPanelHost>(*this);
    // The test panel form replaces the raw data placeholder, and its own show box replaces
    // ck_ShowRawData.
    testPanel = new TQuorNavTestPanelForm(*testPanelHost, this);
    replaceGroup(gb_RawData, testPanel);
    gb_RawData = testPanel;
    partWidgets[ptRawData] = testPanel;
    QCheckBox* box = testPanel->ShowRawDataBox();
    replaceGroup(ck_ShowRawData, box);
    ck_ShowRawData = box;
    partWidgets[ptTestBox] = box;

    // The snapshot floats over the chart; the side column's place goes.
    QWidget* over = chart->parentWidget();
    // The side column's snapshot group is taken out of its layout and deleted; the test panel's
    // snapshot group is reparented over the chart, hidden, and given the same filter and tag.
    if (QLayout* l = gb_Snapshots->parentWidget()->layout())
        l->removeWidget(gb_Snapshots);
    delete gb_Snapshots;
    QGroupBox* snaps = testPanel->SnapshotGroup();
    snaps->setParent(over);
    snaps->hide();
    snaps->installEventFilter(this);
    snaps->setProperty("Tag", TQuorNavPane::GroupTags[TQuorNavPane::gpSonarSnap]);
    gb_Snapshots = snaps;
    groups[TQuorNavPane::gpSonarSnap] = snaps;
    // The chart test button and label are also placed over the chart and start hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{testPanel->ChartTestButton(), testPanel->ChartTestLabel()}) {
        w->setParent(over);
        w->hide();
    }

    TQuorNavTestPanel& tp = testPanel->Panel();
    const TQuorNavSettings& s = pane->Settings;
    TQuorNavTestPanelSettings t;
    t.Det1Thr = s.Det1Thr;
    t.Det1ThrHub = s.Det1ThrHub;
    t.UseMagCal = s.UseMagCal;
    t.USBLDbgLog = s.USBLDbgLog;
    t.Khz4BW = s.Khz4BW;
    // "LSQFilterOn" is the test panel's "LSQFlt": the one box it loads into and saves from.
    t.LSQFilterOn = s.LSQFilterOn;
    t.ShowRawDataPlot = s.ShowRawDataPlot;
    // Settings are applied before Start, and the service mode is passed after it.
    tp.ApplySettings(t);
    tp.Start();
    tp.ServiceModeChanged(pane->ServiceMode());

    TQuorNavPieceHooks& h = pane->Hooks;
    // Only the block header goes to the test panel; the payload pointer is ignored.
    h.RawHsData = [this](const TQuorNavRawBlock& Hdr, const uint8_t*) { testPanel->Panel().RawHsData(Hdr); };
    // After each fix the test panel refreshes its read-outs and writes its debug record.
    h.NavData = [this] {
        testPanel->Panel().FixReadouts();
        testPanel->Panel().DebugRecord();
    };
    h.ServiceModeChanged = [this](bool On) { testPanel->Panel().ServiceModeChanged(On); };
    h.PingSent = [this](int ID) { testPanel->Panel().NavPingID(ID); };
    h.CloseDebugFile = [this] { testPanel->Panel().Recorder().CloseDebugFile(); };
}

void TbaQuorNavForm::takeSettingsOfPieces()
{
    TQuorNavSettings& s = pane->Settings;
    // Each piece is checked because this also runs from the destructor, and the pieces may not
    // exist.
    if (features) {
        s.PlotNewFeatures = features->ShowUserFeatures();
        s.PlotNewFeatureText = features->ShowFeatureText();
    }
    if (testPanel) {
        const TQuorNavTestPanelSettings t = testPanel->Panel().Settings();
        s.Det1Thr = t.Det1Thr;
        s.Det1ThrHub = t.Det1ThrHub;
        s.UseMagCal = t.UseMagCal;
        s.USBLDbgLog = t.USBLDbgLog;
        s.Khz4BW = t.Khz4BW;
        s.LSQFilterOn = t.LSQFilterOn;
        s.ShowRawDataPlot = t.ShowRawDataPlot;
    }
}

void TbaQuorNavForm::stopPieces()
{
    // Clearing the hooks first stops the pane from calling into pieces that are being deleted.
    pane->Hooks = TQuorNavPieceHooks();
    // The test panel's logic reaches the node as it goes: before the pane.
    delete testPanel;
    testPanel = nullptr;
    // The chart view's feature pointers are cleared before the features object that owns them is
    // destroyed.
    chart->View().RefFeatures = nullptr;
    chart->View().NewFeatures = nullptr;
    if (featuresPanel)
        featuresPanel->Bind(nullptr);
    features.reset();
}

// --- popups --------------------------------------------------------------------------------------

void TbaQuorNavForm::togglePPIDisplay()
{
    // A second toggle releases the open popup instead of opening another.
    if (ppiDisplayForm) {
        ppiDisplayForm->Release();
        return;
    }
    auto* f = new TfrmPopupPPIDisplay(this, &ppi->Plot(), ppiSettings.get());
    ppiDisplayForm = f;
    f->Loaded();
    TfrmPopup::PlaceAt(f, pane->Settings.PPIFormPosn);
    // The popup writes its position back into the pane settings through this pointer.
    f->PosnRef = &pane->Settings.PPIFormPosn;
    f->show();
}

void TbaQuorNavForm::hookPopups()
{
    // The app setup popup opens at, and records into, the stored position.
    PlaceAppSetup(this, &pane->Settings.AppSetupFormPosn);
    TQuorNavPieceHooks& h = pane->Hooks;
    h.ToggleAppSetup = [this] { ToggleAppSetupForm(); };
    h.AppSetupVisible = [this] { return AppSetupFormVisible(); };
    h.ToggleChartDisplay = [this] { toggleChartDisplay(); };
    h.ChartDisplayVisible = [this] { return PaneForm::PopupShown(chartDisplayForm); };
    h.OpenJobSetup = [this] { openJobSetup(); };
    h.JobSetupOpen = [this] { return PaneForm::PopupShown(jobSetupForm); };
}

TfrmPopupChartDisplay* TbaQuorNavForm::ChartDisplayForm() const
{
    return chartDisplayForm.data();
}

TfrmPopupQuorNavSetup* TbaQuorNavForm::JobSetupForm() const
{
    return jobSetupForm.data();
}

void TbaQuorNavForm::toggleChartDisplay()
{
    // Toggles like the PPI display: release if open, otherwise open at the stored chart form
    // position.
    if (chartDisplayForm)
        chartDisplayForm->Release();
    else
        TfrmPopup::OpenPopup<TfrmPopupChartDisplay>(chart, this, &pane->Settings.ChartFormPosn, chartDisplayForm, true);
}

void TbaQuorNavForm::openJobSetup()
{
    // Opens only if no job setup popup exists, so repeated requests do not stack popups.
    if (!jobSetupForm)
        TfrmPopupQuorNavSetup::Open(*this, this, &pane->Settings.SetupFormPosn, jobSetupForm);
}

// --- TQuorNavAppSetupHost ------------------------------------------------------------------------

TConQuorNav* TbaQuorNavForm::QuorNavNode()
{
    // Null before the pane is created and after it is reset.
    return pane ? &pane->Node() : nullptr;
}

bool TbaQuorNavForm::ShowHint() const
{
    return pane->Settings.ShowHints;
}

void TbaQuorNavForm::SetShowHint(bool On)
{
    pane->Settings.ShowHints = On;
}

bool TbaQuorNavForm::BeepOnPingOk() const
{
    return pane->Settings.BeepOnPingOk;
}

void TbaQuorNavForm::SetBeepOnPingOk(bool On)
{
    pane->Settings.BeepOnPingOk = On;
}

void TbaQuorNavForm::USBLPPIPlotSnailChange()
{
    // Guarded for calls made while the pane does not exist.
    if (pane)
        pane->SnailChange();
}

// --- TQuorNavJobSetupHost ------------------------------------------------------------------------

TRegistryCtrl* TbaQuorNavForm::JobSettings()
{
    return PaneSettings();
}

bool TbaQuorNavForm::JobServiceMode()
{
    return pane->ServiceMode();
}

void TbaQuorNavForm::JobSetupClosed()
{
    // The popup is closing but may still count as shown: read the job once it is gone.
    QMetaObject::invokeMethod(this, [this] { pane->SetupTick(); }, Qt::QueuedConnection);
}

// --- TBasicAppForm -------------------------------------------------------------------------------

void TbaQuorNavForm::AfterFirstPaint()
{
    TPaneForm::AfterFirstPaint();
    // The base form's first-paint handling runs before the pane's.
    pane->AfterFirstPaint();
}

void TbaQuorNavForm::SaveSettings()
{
    // Syncs first so the pane saves the current group sizes and the pieces' settings.
    syncSettings();
    pane->SaveSettings();
}

void TbaQuorNavForm::Activate()
{
    TPaneForm::Activate();
    // Range and rate panels are highlighted only while the pane is active.
    spRange->SetHighlight(true);
    spRate->SetHighlight(true);
}

void TbaQuorNavForm::Deactivate()
{
    TPaneForm::Deactivate();
    spRange->SetHighlight(false);
    spRate->SetHighlight(false);
}

// --- TQuorNavPaneView ----------------------------------------------------------------------------

void TbaQuorNavForm::ShowText(TText Which, const QString& Text)
{
    // Three texts are titles of group boxes; all the others go to the labels and rate panel
    // through QuorNavReadouts.
    switch (Which) {
    case txChartCaption:
        if (partWidgets[ptChart])
            static_cast<QGroupBox*>(partWidgets[ptChart])->setTitle(Text);
        return;
    case txShipPosCaption:
        if (groups[TQuorNavPane::gpShipPos])
            groups[TQuorNavPane::gpShipPos]->setTitle(Text);
        return;
    case txVOSCaption:
        if (groups[TQuorNavPane::gpVOS])
            groups[TQuorNavPane::gpVOS]->setTitle(Text);
        return;
    default:
        QuorNavReadouts::ShowText(labels, spRate, Which, Text);
        return;
    }
}

// --- the chart strip and the PPI's placement ------------------------------------------------------

QWidget* TbaQuorNavForm::buildChartArea(QWidget* Parent)
{
    auto* area = new QWidget(Parent);
    area->setObjectName(QStringLiteral("pan_ChartArea"));
    auto* g = new QGridLayout(area);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    chart->setParent(area);
    g->addWidget(chart, 0, 0);
    sbChartN = new QScrollBar(Qt::Vertical, area);
    sbChartN->setObjectName(QStringLiteral("sbChartN"));
    g->addWidget(sbChartN, 0, 1);
    sbChartE = new QScrollBar(Qt::Horizontal, area);
    sbChartE->setObjectName(QStringLiteral("sbChartE"));
    g->addWidget(sbChartE, 1, 0);
    g->setRowStretch(0, 1);
    g->setColumnStretch(0, 1);
    // Either scroll bar moving sends both current values to the pane as the new chart centre.
    const auto moved = [this] { pane->ChartCentreChange(sbChartE->value(), sbChartN->value()); };
    connect(sbChartE, &QScrollBar::valueChanged, this, moved);
    connect(sbChartN, &QScrollBar::valueChanged, this, moved);
    return area;
}

QComboBox* TbaQuorNavForm::newChartChooser(QWidget* Parent)
{
    cbCharts = new QComboBox(Parent);
    cbCharts->setObjectName(QStringLiteral("cbCharts"));
    cbCharts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(cbCharts, &QComboBox::activated, this, [this](int Index) { pane->ChartsChange(Index); });
    return cbCharts;
}

void TbaQuorNavForm::hookPPIPlacement()
{
    TSonPlot& plot = ppi->Plot();
    plot.OnCursor = [this](TBasicSonPlot*, double, double) { pane->PPICursor(); };
    plot.OnMouseDown = [this](TBasicSonPlot*, Qt::MouseButton Button, int X, int Y) {
        pane->PPIMouseDown(Button, ppi->mapToGlobal(QPoint(X, Y)));
    };
    labels[txPPIPos] = static_cast<QLabel*>(partWidgets[ptPPIPos]);
}

void TbaQuorNavForm::ShowCharts(const QStringList& Names, int Index)
{
    QuorNavReadouts::ShowCharts(*cbCharts, Names, Index);
}

void TbaQuorNavForm::ShowChartBars(const TChartBar& East, const TChartBar& North)
{
    // The pane ignores the bars' changes meanwhile.
    sbChartE->setRange(East.Min, East.Max);
    sbChartE->setValue(East.Position);
    sbChartN->setRange(North.Min, North.Max);
    sbChartN->setValue(North.Position);
}

void TbaQuorNavForm::ShowChartZoom(int Position)
{
    sbChartZoom->setValue(Position);
}

void TbaQuorNavForm::ShowMapScale(int Index, const QString& Text)
{
    // Signals are blocked so the pane does not see its own update. An index of -1 leaves no list
    // entry selected and shows Text as a free scale in the editable box.
    const QSignalBlocker quiet(cb_UserMapScale);
    cb_UserMapScale->setCurrentIndex(Index);
    if (Index < 0)
        cb_UserMapScale->setEditText(Text);
}

void TbaQuorNavForm::ShowChartOptions(bool ShowChart, bool ShowGrid)
{
    const QSignalBlocker quietChart(ck_ShowChart);
    const QSignalBlocker quietGrid(ck_ChartGrid);
    // Blocked so these settings from the pane do not call SetShowChart or SetShowGrid back.
    ck_ShowChart->setChecked(ShowChart);
    ck_ChartGrid->setChecked(ShowGrid);
}

void TbaQuorNavForm::ShowCell(TGrid Grid, int Col, int Row, const QString& Text)
{
    QuorNavReadouts::ShowCell(grids[Grid], Col, Row, Text);
}

void TbaQuorNavForm::ShowPart(TPart Which, bool Show)
{
    // Toolbar parts are hidden through their action, the rest through their widget.
    if (QAction* a = partItems[Which])
        a->setVisible(Show);
    else if (QWidget* w = partWidgets[Which])
        w->setVisible(Show);
    // Hiding the test box also unchecks it, so its toggled handler runs.
    if (Which == ptTestBox && ck_ShowRawData && !Show)
        ck_ShowRawData->setChecked(false);
}

void TbaQuorNavForm::EnableControl(TControl Which, bool Enable)
{
    // The spin panels and the overlays menu item are not in controlWidgets and are handled first.
    if (Which == ctSpinPanels) {
        QuorNavReadouts::EnableSpinPanels(spRange, spRate, Enable);
        return;
    }
    if (Which == ctChartOverlays) {
        popupItems[TQuorNavPane::piChartOverlays]->setEnabled(Enable);
        return;
    }
    if (QWidget* w = controlWidgets[Which])
        w->setEnabled(Enable);
}

void TbaQuorNavForm::ShowPingLed(const QuorNavStatus::TStatusOut& Led)
{
    QuorNavReadouts::ShowPingLed(*led_Ping, Led);
}

void TbaQuorNavForm::ShowSignalBar(int Position)
{
    pb_Signal->setValue(Position);
}

void TbaQuorNavForm::ShowCompass(double Heading)
{
    AttComp->SetCompass(Heading);
}

void TbaQuorNavForm::ShowAttitude(double Pitch, double Roll)
{
    AttDisp->SetAttitude(Pitch, Roll, 0);
}

void TbaQuorNavForm::ShowVOS(double Value)
{
    // The guard keeps the spin box's valueChanged from reaching pane->VOSEdited.
    vosGuard = true;
    se_VOS->setValue(Value);
    vosGuard = false;
}

void TbaQuorNavForm::ShowJobVOS(bool Checked)
{
    // setChecked emits toggled, not clicked, so this does not call SetJobVOS.
    ck_JobVOS->setChecked(Checked);
}

void TbaQuorNavForm::ShowPanelColours(QRgb Background, QRgb Text)
{
    // Only the low 24 bits are used, as six hex digits: 0xFF102030 gives "#102030".
    const QString style = QStringLiteral("background-color: #%1; color: #%2;")
                              .arg(Background & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                              .arg(Text & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    // Only the attitude strip takes these colours.
    for (const char* name : {"pan_Attitude"})
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setStyleSheet(style);
}

void TbaQuorNavForm::ShowDisplayChart(bool Checked)
{
    const QSignalBlocker block(ck_Display);
    ck_Display->setChecked(Checked);
}

void TbaQuorNavForm::ShowTrackedPosType(int Index)
{
    const QSignalBlocker block(cb_TrackedPosType);
    // Index 1 selects "World Position"; any other value selects "Relative Position". Signals are
    // blocked so the pane is not called back.
    cb_TrackedPosType->setCurrentIndex(Index == 1 ? 1 : 0);
}
