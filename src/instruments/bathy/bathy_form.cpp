/*
 * The Qt form of the bathy pane. It builds the toolbar and menus, the value panels and LEDs, the
 * time chart and the profile chart, then hands the logic to a TBathyPane, which it ticks from the
 * timer list and which draws through the view methods at the end. The time chart's series stay
 * empty: the pane's depth and seabed points are kept in timePoints and drawn by TTimeOverlay over
 * a cached picture of the chart. Each change marks the lines as owed, and they are placed again
 * once per pass of the event loop. The profile chart uses its series directly, and its axes only
 * grow.
 */
#include "instruments/bathy/bathy_form.h"

#include "core/registry_ctrl.h"
#include "core/service_mode.h"
#include "core/timer_list.h"
#include "instruments/bathy/bathy_form_app_setup.h"
#include "instruments/bathy/con_bathy.h"
#include "instruments/bathy/popup_bathy_coeffs.h"
#include "instruments/bathy/popup_bathy_diag.h"
#include "instruments/bathy/popup_bathy_offset.h"
#include "instruments/bathy/popup_bathy_setup.h"
#include "instruments/common/plot_picture.h"
#include "links/link_hooks.h"
#include "log/logger.h"
#include "shell/app_list.h"
#include "shell/data_mod.h"
#include "shell/main_window_host.h"
#include "shell/pane_form_kit.h"
#include "widgets/aled.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace BathyPane;

namespace {

// A style sheet set again, even the same one, polishes the label anew and lays out and repaints
// the form around it: the readings come several times a second.
void bathyFormSheet(QWidget* W, const QString& Sheet)
{
    if (W->styleSheet() != Sheet)
        W->setStyleSheet(Sheet);
}

struct TBathyFormPanelDef
{
    const char* name;
    const char* caption;
    int pointSize;
};

// Listed in TPanel order: buildPanels stores entry p at index p and styles it as TPanel(p). The
// captions are UTF-8 and read with fromUtf8.
constexpr std::array<TBathyFormPanelDef, PanelCount> bathyFormPanels = {{
    {"panDepth", "Depth (m)", 20},
    {"panAltimeter", "Altitude (m)", 20},
    {"panConductivity", "Conductivity", 11},
    {"panSalinity", "Salinity (ppt)", 11},
    {"panTemp", "Temp (\xC2\xB0" "C)", 11},
    {"panBaroPress", "Baro (mbar)", 11},
    {"panLocalDensity", "Local Density", 11},
    {"panMeanDensity", "Mean Density", 11},
    {"panVOS", "Local VOS (m/s)", 11},
}};

// In TLed order. The object name takes the first four letters, for example "ledCond".
constexpr std::array<const char*, LedCount> bathyFormLeds = {"Conductivity", "Temperature", "Pressure", "Barometer"};

struct TBathyFormButtonDef
{
    const char* name;
    const char* caption;
};
// The position in this table is the column passed to pane->ShowColumn and the index used as
// psDepth and the other ps values.
constexpr std::array<TBathyFormButtonDef, ProfileShowCount> bathyFormButtons = {{
    {"btnDisplayDepthProf", "Depth"},
    {"btnDisplayTempProf", "Temp (\xC2\xB0" "C)"},
    {"btnDisplaySalProf", "Sal. pts/1000"},
    {"btnDisplayLocVOSProf", "VOS m/s"},
    {"btnDisplayLocDensProf", "Local Density"},
    {"btnDisplayMeanDensProf", "Mean Density"},
}};

// Indexed by TReadout. Each readout is placed under its button through the order array in
// buildCharts.
constexpr std::array<const char*, ReadoutCount> bathyFormReadouts = {
    "panDepthProf", "panPsiProf", "panTempProf", "panSalProf", "panLocVOSProf", "panLocDensProf", "panMeanDensProf"};

// Indexes 0 to 5 are the slots the item helper in buildToolBar fills in mainItems. Slot 6 of
// mainItems holds the Coeffs submenu's action.
constexpr std::array<const char*, 7> bathyFormMainItems = {"Setup", "View &DQ", "View &CT", "&Diag", "Offsets",
                                                            "&App Setup", "&Coeffs"};

// The time axis's labels over a range, as the chart makes them. Its ticks stand evenly over the
// plot whatever the range, so two ranges with the same labels draw the same axis. None: the
// range is not one the chart labels.
QStringList bathyFormTimeLabels(const QDateTimeAxis* Axis, const QLocale& Locale, qreal Min, qreal Max)
{
    // An empty list is what SetTimeAxis treats as "always give the chart the range".
    QStringList labels;
    const int ticks = Axis->tickCount();
    if (Max <= Min || ticks < 2)
        return labels;
    for (int i = 0; i < ticks; ++i) {
        // The ticks are spaced evenly. With 5 ticks over 300000 ms they fall every 75000 ms, each
        // formatted with the axis's own format.
        const qreal value = Min + (i * (Max - Min) / (ticks - 1));
        labels << Locale.toString(QDateTime::fromMSecsSinceEpoch(qint64(value)), Axis->format());
    }
    return labels;
}

} // namespace

// Paints the depth and seabed lines over the time chart; the mouse goes through to the chart.
// Each point moves the time axis, for which the chart library would lay out its axis and labels,
// build both lines' outlines and repaint the whole chart. Here the chart's series stay empty and
// the chart is kept as a picture made when it last changed; the lines are drawn over it as the
// chart draws a series, at the time range the pane gave, and a point repaints only the strips of
// the lines that moved.
class TbaBathyForm::TTimeOverlay : public TChartOverlay<QPixmap, QChartView>
{
public:
    // The form pointer gives access to timePoints, the time range and the series pens. The overlay
    // does not own it.
    TTimeOverlay(TbaBathyForm* Form, QChartView* View, QWidget* Parent) : TChartOverlay(View, Parent), form(Form) {}

    // The points or the range changed: the lines are placed again once, when the event loop
    // comes round, for all the changes of a message.
    void LinesChanged()
    {
        // owed coalesces all the changes made before control returns to the event loop into one
        // placement. moveLines runs only once Place has set placed, so nothing moves before the
        // first placement.
        if (owed)
            return;
        owed = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                owed = false;
                if (placed)
                    moveLines();
            },
            Qt::QueuedConnection);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        BeginLinePaint(p, e->region());
        // In the chart's order: the seabed over the depth.
        DrawLine(p, lines[tsDepth], form->lineSeries1->pen());
        DrawLine(p, lines[tsSeabed], form->lineSeries2->pen());
    }

private:
    // Where the lines' points sit in the plot, as the chart reckons them.
    void Place() override
    {
        // Maps each point into plot pixels using timeFrom and timeTo, not the axis's range,
        // because SetTimeAxis moves the axis only when its labels would change. Over 300000 ms and
        // a 600 px plot, dx is 0.002 px/ms, so a point 150000 ms in lands at x = 300.
        PlacePlot();
        const QSizeF plot = view->chart()->plotArea().size();
        const qreal minX = qreal(form->timeFrom), xd = qreal(form->timeTo) - minX;
        const qreal minY = form->depthAxis->min(), yd = form->depthAxis->max() - minY;
        // An empty time or depth range would divide by zero, so the lines are left empty instead.
        const bool flat = qFuzzyIsNull(xd) || qFuzzyIsNull(yd);
        const qreal dx = flat ? 0 : plot.width() / xd, dy = flat ? 0 : plot.height() / yd;
        const bool reverseY = form->depthAxis->isReverse();
        for (size_t s = 0; s < lines.size(); ++s) {
            const QVector<QPointF>& values = form->timePoints[s];
            QVector<QPointF>& line = lines[s];
            line.resize(flat ? 0 : values.size());
            for (qsizetype i = 0; i < line.size(); ++i) {
                const qreal y = (values[i].y() - minY) * dy;
                // On a reversed depth axis, a larger depth sits lower. With 0 to 100 m over 400
                // px, a depth of 25 m lands 100 px from the top.
                line[i] = QPointF((values[i].x() - minX) * dx, reverseY ? y : plot.height() - y);
            }
        }
        placed = true;
    }

    // The lines placed again: the strips of them that moved are repainted, where they were and
    // where they are.
    void moveLines()
    {
        // A copy of the old positions, so the old strips can be invalidated too.
        const std::array<QVector<QPointF>, 2> was = lines;
        Place();
        QRegion moved;
        const std::array<qreal, 2> widths = {form->lineSeries1->pen().widthF(), form->lineSeries2->pen().widthF()};
        for (size_t s = 0; s < lines.size(); ++s) {
            const QVector<QPointF>& a = was[s];
            const QVector<QPointF>& b = lines[s];
            // The line is walked in chunks of Strip segments. A chunk ends on the point where the
            // next one begins, so every segment falls in exactly one chunk. A chunk whose points
            // are identical before and after is skipped.
            for (qsizetype i = 0; i + 1 < std::max(a.size(), b.size()); i += Strip) {
                const qsizetype endA = std::min(i + Strip, a.size() - 1), endB = std::min(i + Strip, b.size() - 1);
                if (endA == endB && std::equal(a.begin() + i, a.begin() + endA + 1, b.begin() + i))
                    continue;
                // i < end is false when that version of the line has no segment in this chunk, for
                // example after points were removed from the front.
                if (i < endA)
                    moved += LineBox(a, i, endA, widths[s]);
                if (i < endB)
                    moved += LineBox(b, i, endB, widths[s]);
            }
        }
        // Only the old and new boxes of the changed chunks are repainted.
        if (!moved.isEmpty())
            update(moved);
    }

    TbaBathyForm* form;
    std::array<QVector<QPointF>, 2> lines;   // depth and seabed, in the plot's own coordinates
    // True while a queued placement is pending.
    bool owed = false;
};

// Registers the pane form for the bathy app type and gives each TConBathy popup slot its dialog
// class.
void RegisterBathyApp()
{
    TbaBathyForm::Register();
    TConBathy::SetPopupClass<TfrmPopupBathySetup>(TConBathy::bpSetup);
    TConBathy::SetPopupClass<TfrmPopupBathyOffset>(TConBathy::bpOffset);
    TConBathy::SetPopupClass<TfrmPopupBathyDiag>(TConBathy::bpDiag);
    TConBathy::SetPopupClass<TfrmPopupBathyCoeffsDQ>(TConBathy::bpCoeffsDQ);
    TConBathy::SetPopupClass<TfrmPopupBathyCoeffsCT>(TConBathy::bpCoeffsCT);
}

void TbaBathyForm::Register()
{
    SetPaneFormClass<TbaBathyForm>(atBathy);
}

// The order matters. pane is made before the toolbar and charts, which read pane->BatClient() and
// pane->AxisMin(). PopupParent is set before Start. Widget state is taken from the pane after
// Start. The ticker comes last, so Tick never runs on a half-built form.
TbaBathyForm::TbaBathyForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TAppSetupPaneForm(Args), parts(PartsWithFormStore(Parts, Args))
{
    setObjectName(QStringLiteral("TbaBathyForm"));
    setWindowTitle(QStringLiteral("Bathy Form"));

    pane = std::make_unique<TBathyPane>(*this, parts);
    PlaceAppSetup(this, &appSetupPosn);
    buildToolBar();
    panBack = new QWidget(this);
    panBack->setObjectName(QStringLiteral("panBack"));
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbBathy);
    // The split pane decides the size; what does not fit is cut, and narrow panes drop the charts.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(panBack, 1);
    auto* row = new QHBoxLayout(panBack);
    row->setContentsMargins(2, 2, 2, 2);
    buildPanels();
    buildCharts();
    auto* left = new QWidget(panBack);
    left->setObjectName(QStringLiteral("panBathyDataDisplay"));
    auto* grid = new QGridLayout(left);
    grid->setContentsMargins(0, 0, 0, 0);
    // The caption goes in row 2p and its panel in row 2p + 1. The stretch row after the last panel
    // keeps the panels packed at the top.
    for (int p = 0; p < PanelCount; ++p) {
        grid->addWidget(captions[size_t(p)], 2 * p, 0);
        grid->addWidget(panels[size_t(p)], 2 * p + 1, 0);
    }
    grid->setRowStretch(2 * PanelCount, 1);
    row->addWidget(left);
    // A narrow checkable strip that shows or hides the extra-data LEDs through SetShowExtraData.
    cxSplitter1 = new QToolButton(panBack);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->setCheckable(true);
    cxSplitter1->setAutoRaise(true);
    cxSplitter1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    cxSplitter1->setFixedWidth(8);
    connect(cxSplitter1, &QToolButton::clicked, this, [this](bool On) { SetShowExtraData(On); });
    row->addWidget(cxSplitter1);
    row->addWidget(panExtraData);
    auto* charts = new QVBoxLayout();
    charts->addWidget(chartBathyData, 1);
    charts->addWidget(profileBox, 1);
    row->addLayout(charts, 1);

    AppBar = tbBathy;
    pane->PopupParent = this;
    pane->Start();
    ledMaster->setToolTip(QStringLiteral("Pause"));
    scroll->setChecked(pane->ScrollOn);
    SetShowExtraData(pane->ShowExtraData);
    // The Vusk keys are shown only when the host has more than one pane.
    if (const TMainWindowHost* host = MainWindowHost(); host && host->Panes())
        ciVusk->setVisible(host->Panes()->Count() > 1);
    ApplyHints();
    ShowScreenMode(pane->ScreenMode);
    appSetupPosn = pane->AppSetupFormPosn;

    timerClient = PaneForm::NewTicker(this, parts.Timers, [this] { pane->Tick(); });
}

TbaBathyForm::~TbaBathyForm()
{
    // The ticker stops first, so Tick cannot reach the pane while it is being torn down.
    if (timerClient)
        timerClient->SetEnabled(false);
    // The settings written on the way out say whether the popup was open.
    pane->AppSetupFormVisible = AppSetupFormVisible();
    pane->AppSetupFormPosn = appSetupPosn;
    CloseAppSetupForm();
    pane.reset();
}

// --- widgets ---------------------------------------------------------------------------------------

void TbaBathyForm::buildToolBar()
{
    tbBathy = new QToolBar(QStringLiteral("Bathy"), this);
    tbBathy->setObjectName(QStringLiteral("tbBathy"));

    mnuBathy = new QMenu(QStringLiteral("&Bathy"), this);
    mnuBathy->setObjectName(QStringLiteral("mnuBathy"));
    QAction* config = mnuBathy->addAction(QStringLiteral("Config"));
    config->setObjectName(QStringLiteral("mnuSetup"));
    connect(config, &QAction::triggered, this, [this] { ToggleAppSetupForm(); });

    pmuMain = new QMenu(this);
    pmuMain->setObjectName(QStringLiteral("pmuMain"));
    // The menu lambdas below keep a reference to the pane's client.
    TConBathy& b = pane->BatClient();
    // Adds a checkable action and stores it in mainItems. mainMenuAboutToShow refreshes the check
    // marks each time the menu opens.
    const auto item = [this](int Index, QMenu* Menu, std::function<void()> Click) {
        QAction* a = Menu->addAction(QLatin1String(bathyFormMainItems[size_t(Index)]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, std::move(Click));
        mainItems[size_t(Index)] = a;
    };
    item(0, pmuMain, [&b] { b.ToggleSetup(); });
    QMenu* coeffs = pmuMain->addMenu(QStringLiteral("&Coeffs"));
    // Storing the submenu's action lets the whole Coeffs submenu be hidden as one item.
    mainItems[6] = coeffs->menuAction();
    item(1, coeffs, [&b] { b.ToggleCoeffsDQ(); });
    item(2, coeffs, [&b] { b.ToggleCoeffsCT(); });
    item(3, pmuMain, [&b] { b.ToggleDiag(); });
    item(4, pmuMain, [&b] { b.ToggleOffset(); });
    item(5, pmuMain, [this] { ToggleAppSetupForm(); });
    connect(pmuMain, &QMenu::aboutToShow, this, [this] { mainMenuAboutToShow(); });

    pmuProfile = new QMenu(this);
    pmuProfile->setObjectName(QStringLiteral("pmuProfile"));
    connect(pmuProfile->addAction(QStringLiteral("Start &New")), &QAction::triggered, this, [this] { pane->StartNew(); });
    connect(pmuProfile->addAction(QStringLiteral("&Save")), &QAction::triggered, this, [this] { pane->SaveProfile(); });
    connect(pmuProfile->addAction(QStringLiteral("&Load")), &QAction::triggered, this, [this] { pane->LoadProfile(); });

    auto* bbSetup = new QToolButton(tbBathy);
    bbSetup->setObjectName(QStringLiteral("bbSetup"));
    bbSetup->setText(QStringLiteral("Setup"));
    bbSetup->setMenu(pmuMain);
    bbSetup->setPopupMode(QToolButton::InstantPopup);
    tbBathy->addWidget(bbSetup)->setText(QStringLiteral("Setup"));
    tbBathy->addAction(mnuBathy->menuAction());

    ledMaster = new TALed(tbBathy);
    ledMaster->setObjectName(QStringLiteral("ledMaster"));
    ledMaster->SetTimerList(parts.Timers);
    // Clicking the master LED toggles the client's pause state through the pane.
    ledMaster->OnClick = [this](QObject*) { pane->SetPaused(!pane->BatClient().Paused); };
    tbBathy->addWidget(ledMaster)->setText(QStringLiteral("Led Master"));

    auto* bbProfile = new QToolButton(tbBathy);
    bbProfile->setObjectName(QStringLiteral("bbProfile"));
    bbProfile->setText(QStringLiteral("&Profile"));
    bbProfile->setToolTip(QStringLiteral("Setup Profile"));
    bbProfile->setMenu(pmuProfile);
    bbProfile->setPopupMode(QToolButton::InstantPopup);
    tbBathy->addWidget(bbProfile)->setText(QStringLiteral("&Profile"));

    buildVusk();
    ciVusk = tbBathy->addWidget(panVusk);
    ciVusk->setText(QStringLiteral("Vusk"));
    // Hidden until the constructor sees more than one pane, or key 3 arrives in VuskKey.
    ciVusk->setVisible(false);

    zoomOut = tbBathy->addAction(QStringLiteral("Zoom Out"), this, [this] { pane->ZoomOut(); });
    zoomOut->setObjectName(QStringLiteral("bbZoomOut"));
    zoomIn = tbBathy->addAction(QStringLiteral("Zoom In"), this, [this] { pane->ZoomIn(); });
    zoomIn->setObjectName(QStringLiteral("bbZoomIn"));
    scroll = tbBathy->addAction(QStringLiteral("&Scroll"));
    scroll->setObjectName(QStringLiteral("bbScroll"));
    scroll->setToolTip(QStringLiteral("Toggle Chart Scroll"));
    scroll->setCheckable(true);
    // The constructor's setChecked also fires toggled, which writes the pane's own value back to
    // it.
    connect(scroll, &QAction::toggled, this, [this](bool On) { pane->ScrollOn = On; });
}

void TbaBathyForm::buildPanels()
{
    for (int p = 0; p < PanelCount; ++p) {
        const TBathyFormPanelDef& d = bathyFormPanels[size_t(p)];
        auto* c = new QLabel(QString::fromUtf8(d.caption), panBack);
        auto* l = new QLabel(QStringLiteral("N/A"), panBack);
        l->setObjectName(QLatin1String(d.name));
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPointSize(d.pointSize);
        f.setBold(true);
        l->setFont(f);
        // The large-font panels (depth and altitude, at 20 pt) get more room. Each panel starts
        // white on black and not greyed.
        l->setMinimumWidth(d.pointSize > 12 ? 150 : 110);
        captions[size_t(p)] = c;
        panels[size_t(p)] = l;
        looks[size_t(p)] = {QColor(Qt::white), QColor(Qt::black), false};
        panelStyle(TPanel(p));
    }
    panExtraData = new QWidget(panBack);
    panExtraData->setObjectName(QStringLiteral("panExtraData"));
    auto* g = new QGridLayout(panExtraData);
    for (int l = 0; l < LedCount; ++l) {
        auto* led = new TALed(panExtraData);
        led->setObjectName(QStringLiteral("led%1").arg(QLatin1String(bathyFormLeds[size_t(l)]).left(4)));
        // Dark grey is shown while a LED is off. The on colour is set per call in ShowLed.
        led->SetFalseColor(QColor(64, 64, 64));
        leds[size_t(l)] = led;
        g->addWidget(led, l, 0);
        g->addWidget(new QLabel(QLatin1String(bathyFormLeds[size_t(l)]) + QStringLiteral(" ........"), panExtraData), l, 1);
    }
    g->setRowStretch(LedCount, 1);
}

void TbaBathyForm::buildCharts()
{
    // Time chart: depth and seabed against the time of day, depth downwards.
    auto* chart = new QChart();
    chart->legend()->hide();
    lineSeries1 = new QLineSeries(chart);
    lineSeries1->setName(QStringLiteral("LineSeries1"));
    lineSeries1->setColor(Qt::yellow);
    lineSeries2 = new QLineSeries(chart);
    lineSeries2->setName(QStringLiteral("LineSeries2"));
    lineSeries2->setColor(Qt::magenta);
    chart->addSeries(lineSeries1);
    chart->addSeries(lineSeries2);
    timeAxis = new QDateTimeAxis(chart);
    timeAxis->setFormat(QStringLiteral("hh:mm:ss"));
    timeAxis->setTitleText(QStringLiteral("(time)"));
    const QDateTime now = QDateTime::currentDateTime();
    timeAxis->setRange(now.addSecs(-240), now.addSecs(60));
    depthAxis = new QValueAxis(chart);
    depthAxis->setTitleText(QStringLiteral("(metres)"));
    depthAxis->setReverse(true);
    depthAxis->setRange(pane->AxisMin(), pane->AxisMax());
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(depthAxis, Qt::AlignLeft);
    for (QLineSeries* s : {lineSeries1, lineSeries2}) {
        s->attachAxis(timeAxis);
        s->attachAxis(depthAxis);
    }
    CacheChartBackground(chart);
    // The overlay's range and the label list start from the axis, so the first SetTimeAxis
    // compares against what the chart shows.
    timeFrom = timeAxis->min().toMSecsSinceEpoch();
    timeTo = timeAxis->max().toMSecsSinceEpoch();
    chartTimeLabels = bathyFormTimeLabels(timeAxis, chart->locale(), qreal(timeFrom), qreal(timeTo));
    chartBathyData = new QChartView(chart, panBack);
    chartBathyData->setObjectName(QStringLiteral("chartBathyData"));
    // The viewport filter lets eventFilter resize the overlay with it.
    chartBathyData->viewport()->installEventFilter(this);
    timeOverlay = new TTimeOverlay(this, chartBathyData, chartBathyData->viewport());
    timeOverlay->setObjectName(QStringLiteral("panTimeLines"));
    connect(chart->scene(), &QGraphicsScene::changed, timeOverlay,
            [this](const QList<QRectF>& Rects) { timeOverlay->ChartChangedIn(Rects); });

    // Profile chart: the displayed column against pressure.
    profileBox = new QWidget(panBack);
    profileBox->setObjectName(QStringLiteral("panProfile"));
    auto* box = new QVBoxLayout(profileBox);
    box->setContentsMargins(0, 0, 0, 0);
    auto* pchart = new QChart();
    pchart->legend()->hide();
    lineSeries3 = new QLineSeries(pchart);
    lineSeries3->setName(QStringLiteral("LineSeries3"));
    pchart->addSeries(lineSeries3);
    psiAxis = new QValueAxis(pchart);
    psiAxis->setTitleText(QStringLiteral("(Psi)"));
    profileAxis = new QValueAxis(pchart);
    profileAxis->setReverse(true);
    pchart->addAxis(psiAxis, Qt::AlignBottom);
    pchart->addAxis(profileAxis, Qt::AlignLeft);
    lineSeries3->attachAxis(psiAxis);
    lineSeries3->attachAxis(profileAxis);
    CacheChartBackground(pchart);
    chartBathyProfiles = new QChartView(pchart, profileBox);
    chartBathyProfiles->setObjectName(QStringLiteral("chartBathyProfiles"));
    // Mouse tracking is needed so move events reach eventFilter without a button held, which
    // drives the hover readout.
    chartBathyProfiles->setMouseTracking(true);
    chartBathyProfiles->viewport()->setMouseTracking(true);
    chartBathyProfiles->viewport()->installEventFilter(this);
    box->addWidget(chartBathyProfiles, 1);

    auto* buttons = new QGridLayout();
    // The Psi button is disabled. It only heads the pressure readout, since pressure is always the
    // profile's x axis.
    auto* psi = new QPushButton(QStringLiteral("Psi"), profileBox);
    psi->setObjectName(QStringLiteral("btnDisplayPsiProf"));
    psi->setEnabled(false);
    for (int b = 0; b < ProfileShowCount; ++b) {
        auto* btn = new QPushButton(QString::fromUtf8(bathyFormButtons[size_t(b)].caption), profileBox);
        btn->setObjectName(QLatin1String(bathyFormButtons[size_t(b)].name));
        connect(btn, &QPushButton::clicked, this, [this, b] { pane->ShowColumn(b); });
        profileButtons[size_t(b)] = btn;
    }
    for (int r = 0; r < ReadoutCount; ++r) {
        auto* l = new QLabel(profileBox);
        l->setObjectName(QLatin1String(bathyFormReadouts[size_t(r)]));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        readouts[size_t(r)] = l;
    }
    // Button over its read-out, in the order Depth, Psi, Temp, Sal, VOS, Local, Mean.
    const std::array<QPushButton*, ReadoutCount> order = {profileButtons[psDepth], psi, profileButtons[psTemp],
                                                          profileButtons[psSal], profileButtons[psLocVOS],
                                                          profileButtons[psLocDens], profileButtons[psMeanDens]};
    for (int c = 0; c < ReadoutCount; ++c) {
        buttons->addWidget(order[size_t(c)], 0, c);
        buttons->addWidget(readouts[size_t(c)], 1, c);
    }
    box->addLayout(buttons);
    panProfileInfo = new QLabel(profileBox);
    panProfileInfo->setObjectName(QStringLiteral("panProfileInfo"));
    panProfileStatus = new QLabel(profileBox);
    panProfileStatus->setObjectName(QStringLiteral("panProfileStatus"));
    box->addWidget(panProfileInfo);
    box->addWidget(panProfileStatus);
}

void TbaBathyForm::buildVusk()
{
    // Each button passes its key code to VuskKey, the same path as the keyboard.
    panVusk = new QWidget(tbBathy);
    panVusk->setObjectName(QStringLiteral("panVusk"));
    auto* row = new QHBoxLayout(panVusk);
    row->setContentsMargins(0, 0, 0, 0);
    struct Key {
        const char* name;
        const char* caption;
        const char* hint;
        uint8_t key;
    };
    for (const Key k : {Key{"panVuskF1", "F1", "Cycle Application", 10}, Key{"panVuskF2", "F2", "Expand Application", 9}}) {
        auto* b = new QToolButton(panVusk);
        b->setObjectName(QLatin1String(k.name));
        b->setText(QLatin1String(k.caption));
        b->setToolTip(QLatin1String(k.hint));
        const uint8_t key = k.key;
        connect(b, &QToolButton::clicked, this, [this, key] { VuskKey(this, key); });
        row->addWidget(b);
    }
}

// Keeps the pane's setting, the panel and the toggle button in agreement. It is called both from
// the button and at start.
void TbaBathyForm::SetShowExtraData(bool Value)
{
    pane->ShowExtraData = Value;
    panExtraData->setVisible(Value);
    cxSplitter1->setChecked(Value);
}

void TbaBathyForm::panelStyle(TPanel P)
{
    // Greying overrides the font colour but keeps the frame colour. The depth panel alone turns
    // red while the alarm is on.
    const TPanelLook& l = looks[P];
    const QColor font = l.Grey ? QColor(Qt::gray) : l.Font;
    const QColor back = P == pnDepth && alarmRed ? QColor(Qt::red) : QColor(Qt::black);
    bathyFormSheet(panels[P], QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %3; }")
                                  .arg(back.name(), font.name(), l.Frame.name()));
}

void TbaBathyForm::ApplyHints()
{
    // -1 is Qt's default duration, which depends on the text length.
    setToolTipDuration(pane->ShowHints ? -1 : 0);
    tbBathy->setToolTipDuration(pane->ShowHints ? -1 : 0);
}

void TbaBathyForm::mainMenuAboutToShow()
{
    TConBathy& b = pane->BatClient();
    // The check marks follow the popups' actual visibility, not the last click.
    mainItems[0]->setChecked(b.IsSetupVisible());
    mainItems[1]->setChecked(b.IsCoeffsDQVisible());
    mainItems[2]->setChecked(b.IsCoeffsCTVisible());
    mainItems[3]->setChecked(b.IsDiagVisible());
    mainItems[4]->setChecked(b.IsOffsetVisible());
    mainItems[5]->setChecked(AppSetupFormVisible());
    // Menu order: Setup, Coeffs, Diag, Offsets, App Setup; "PopupMenuVisibility" follows it.
    const std::array<QAction*, 5> inOrder = {mainItems[0], mainItems[6], mainItems[3], mainItems[4], mainItems[5]};
    for (size_t i = 0; i < inOrder.size(); ++i)
        inOrder[i]->setVisible(pane->MenuItemVisible(int(i)));
    // Setup is also hidden when its popup slot is disabled, even if the flag shows it.
    mainItems[0]->setVisible(mainItems[0]->isVisible() && b.PopupSlot(TConBathy::bpSetup).Enable);
}

// --- TBasicAppForm -----------------------------------------------------------------------------------

void TbaBathyForm::AfterFirstPaint()
{
    pane->AfterFirstPaint();
    // Reopens the app setup popup that was open when the settings were last written, unless it is
    // already open.
    if (pane->AppSetupFormVisible && !AppSetupForm())
        ToggleAppSetupForm();
}

void TbaBathyForm::SaveSettings()
{
    // The popup position is handed to the pane before it writes its settings.
    pane->AppSetupFormPosn = appSetupPosn;
    pane->SaveSettings(AppSetupFormVisible());
}

void TbaBathyForm::VuskKey(QObject* Sender, uint8_t Key)
{
    TBasicAppForm::VuskKey(Sender, Key);
    // Key 3 also reveals the Vusk buttons when they are hidden.
    if (Key == 3 && !ciVusk->isVisible())
        ciVusk->setVisible(true);
}

void TbaBathyForm::resizeEvent(QResizeEvent* e)
{
    TBasicAppForm::resizeEvent(e);
    AppZoomed();
}

void TbaBathyForm::AppZoomed()
{
    // Passes the size left under the toolbar. It does nothing once the pane is gone or before it
    // exists.
    if (pane)
        pane->Resized(width(), height() - (tbBathy ? tbBathy->sizeHint().height() : 0));
}

bool TbaBathyForm::eventFilter(QObject* Watched, QEvent* e)
{
    // Profile moves drive the hover readout, and leaving the chart clears it. A resize of the time
    // chart's viewport resizes the overlay to cover it. Every event is still passed on.
    if (chartBathyProfiles && Watched == chartBathyProfiles->viewport()) {
        if (e->type() == QEvent::MouseMove)
            ProfileMouseAt(static_cast<QMouseEvent*>(e)->position());
        else if (e->type() == QEvent::Leave)
            pane->ProfileHover(false, 0, 0);
    } else if (chartBathyData && Watched == chartBathyData->viewport() && e->type() == QEvent::Resize) {
        timeOverlay->resize(static_cast<QResizeEvent*>(e)->size());
    }
    return TBasicAppForm::eventFilter(Watched, e);
}

QWidget* TbaBathyForm::TimeOverlay() const
{
    return timeOverlay;
}

void TbaBathyForm::ProfileMouseAt(const QPointF& Pos)
{
    QChart* c = chartBathyProfiles->chart();
    // Viewport position, then scene, then chart coordinates. Only points inside the plot area are
    // turned into values, on lineSeries3's axes.
    const QPointF scene = chartBathyProfiles->mapToScene(Pos.toPoint());
    const QPointF at = c->mapFromScene(scene);
    if (!c->plotArea().contains(at)) {
        pane->ProfileHover(false, 0, 0);
        return;
    }
    const QPointF v = c->mapToValue(at, lineSeries3);
    pane->ProfileHover(true, v.x(), v.y());
}

// --- TBathyPaneView ----------------------------------------------------------------------------------

TRegistryCtrl* TbaBathyForm::PaneSettings() const
{
    // Null when the form has no registry, in which case the pane has nowhere to keep its settings.
    return HasRegistry() ? RegCtrl.data() : nullptr;
}

bool TbaBathyForm::PaneReplayAtStart() const
{
    // True when a logger exists and is at or before its first record.
    return DataMod && DataMod->Logger && DataMod->Logger->CurrentRecord() <= 1;
}

bool TbaBathyForm::PaneServiceMode() const
{
    return ServiceModeOn();
}

void TbaBathyForm::ShowDisplayConductivity(bool Conductivity)
{
    // Conductivity and salinity share a place: exactly one of the pair is shown.
    panels[pnConductivity]->setVisible(Conductivity);
    captions[pnConductivity]->setVisible(Conductivity);
    panels[pnSalinity]->setVisible(!Conductivity);
    captions[pnSalinity]->setVisible(!Conductivity);
}

void TbaBathyForm::ShowPanel(TPanel Panel, const QString& Text, TFrame Frame)
{
    panels[Panel]->setText(Text);
    looks[Panel].Frame = FrameColour(Frame);
    // The frOther frame also dims the text to light grey. Showing a value always ends any greying.
    looks[Panel].Font = Frame == frOther ? QColor(Qt::lightGray) : QColor(Qt::white);
    looks[Panel].Grey = false;
    panelStyle(Panel);
}

void TbaBathyForm::GreyPanels()
{
    // The text stays as it was. Only the font turns grey, until the next ShowPanel.
    for (int p = 0; p < PanelCount; ++p) {
        looks[size_t(p)].Grey = true;
        panelStyle(TPanel(p));
    }
}

void TbaBathyForm::ShowLed(TLed Led, bool On, const QColor& Colour)
{
    leds[Led]->SetTrueColor(Colour);
    leds[Led]->SetValue(On);
}

void TbaBathyForm::ShowDepthAlarm(bool Red)
{
    // An unchanged state returns early to avoid restyling the depth panel.
    if (Red == alarmRed)
        return;
    alarmRed = Red;
    panelStyle(pnDepth);
}

bool TbaBathyForm::DepthAlarmRed() const
{
    return alarmRed;
}

void TbaBathyForm::Beep()
{
    LinkBeep();
}

void TbaBathyForm::ClearTimeSeries()
{
    // The point lists change at once. The overlay moves its lines later, once for all the changes
    // of a pass.
    for (QVector<QPointF>& s : timePoints)
        s.clear();
    timeOverlay->LinesChanged();
}

void TbaBathyForm::RemoveTimePoints(TSeries Series, int Count)
{
    QVector<QPointF>& s = timePoints[Series];
    // The count is clamped to the list. 10 on 4 points removes 4, and a negative count removes
    // none.
    s.remove(0, std::clamp(qsizetype(Count), qsizetype(0), s.size()));
    timeOverlay->LinesChanged();
}

void TbaBathyForm::AppendTimePoint(TSeries Series, const QPointF& P)
{
    timePoints[Series].append(P);
    timeOverlay->LinesChanged();
}

void TbaBathyForm::SetDepthAxis(double Min, double Max)
{
    // The depth axis is drawn by the chart itself. The overlay then places the lines on the new
    // scale.
    depthAxis->setRange(Min, Max);
    timeOverlay->LinesChanged();
}

void TbaBathyForm::SetTimeAxis(double FromMs, double ToMs)
{
    const qint64 from = qint64(FromMs), to = qint64(ToMs);
    // Compared in whole ms. An unchanged range skips both the overlay and the axis.
    if (from == timeFrom && to == timeTo)
        return;
    timeFrom = from;
    timeTo = to;
    timeOverlay->LinesChanged();
    // The chart lays out its axis and labels again at each new range: it is given one only when
    // a label would read differently.
    const QStringList labels = bathyFormTimeLabels(timeAxis, chartBathyData->chart()->locale(), qreal(from), qreal(to));
    // With 5 ticks over 300000 ms, every tick is a whole number of seconds apart, so a shift from
    // .000 to .300 keeps the same hh:mm:ss labels and the chart is left alone. An empty label list
    // always sets the range.
    if (labels.isEmpty() || labels != chartTimeLabels) {
        chartTimeLabels = labels;
        timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    }
}

void TbaBathyForm::ShowProfile(const QString& Title, const QColor& Colour, const QVector<QPointF>& Points)
{
    profileAxis->setTitleText(Title);
    profileAxis->setLinePenColor(Colour);
    profileAxis->setTitleBrush(Colour);
    lineSeries3->setColor(Colour);
    lineSeries3->replace(Points);
    // The extents restart at x up to 1 and y at 0, then grow to cover every point. The axes are
    // fitted once at the end.
    profileXMax = 1;
    profileYMin = profileYMax = 0;
    for (const QPointF& p : Points)
        extendProfile(p);
    fitProfileAxes();
}

void TbaBathyForm::InsertProfilePoint(int Index, const QPointF& P)
{
    lineSeries3->insert(Index, P);
    // The axes are refitted only when the point widens an extent.
    if (extendProfile(P))
        fitProfileAxes();
}

void TbaBathyForm::ReplaceProfilePoint(int Index, const QPointF& P)
{
    lineSeries3->replace(Index, P);
    if (extendProfile(P))
        fitProfileAxes();
}

// The axes only grow while live points come, so the chart keeps its scale through a session.
bool TbaBathyForm::extendProfile(const QPointF& P)
{
    const double x = profileXMax, lo = profileYMin, hi = profileYMax;
    profileXMax = std::max(profileXMax, P.x());
    profileYMin = std::min(profileYMin, P.y());
    profileYMax = std::max(profileYMax, P.y());
    // True when any of the three extents moved.
    return profileXMax != x || profileYMin != lo || profileYMax != hi;
}

void TbaBathyForm::fitProfileAxes()
{
    psiAxis->setRange(0, profileXMax);
    // x always starts at 0. The y axis spans at least 1, so all-zero values give 0 to 1.
    profileAxis->setRange(profileYMin, profileYMax > profileYMin ? profileYMax : profileYMin + 1);
}

void TbaBathyForm::ShowReadout(TReadout Readout, const QString& Text)
{
    readouts[Readout]->setText(Text);
}

void TbaBathyForm::ShowProfileInfo(const QString& Text, const QString& Hint, TInfoKind Kind)
{
    panProfileInfo->setText(Text);
    panProfileInfo->setToolTip(Hint);
    switch (Kind) {
    case ikUnsaved: bathyFormSheet(panProfileInfo, QStringLiteral("QLabel { background: palette(highlight); color: palette(highlighted-text); }")); break;
    case ikError: bathyFormSheet(panProfileInfo, QStringLiteral("QLabel { color: red; }")); break;
    // An empty sheet puts the label back to its default look.
    case ikNormal: bathyFormSheet(panProfileInfo, QString()); break;
    }
}

void TbaBathyForm::ShowScreenMode(int Mode)
{
    // Mode 0 shows only the panels. Mode 1 adds the time chart and its zoom and scroll actions.
    // Mode 2 also shows the profile.
    chartBathyData->setVisible(Mode >= 1);
    zoomOut->setVisible(Mode >= 1);
    zoomIn->setVisible(Mode >= 1);
    scroll->setVisible(Mode >= 1);
    profileBox->setVisible(Mode >= 2);
}
