/*
 * A group box that implements the panel's view: it builds the widgets, then creates the
 * TQuorNavTestPanel with itself as the view and wires every widget signal to a panel handler. The
 * view setters raise the filling flag around each programmatic change, and the handlers skip the
 * panel while it is up, so a value the panel pushes never comes back as a click. Double-clicks on
 * the modem chart and the snapshot image arrive through the event filter. Four widgets are made
 * without a parent for the window to place, and the destructor deletes any that no parent has
 * taken.
 */
#include "positioning/test_panel/quor_nav_test_panel_form.h"

#include "widgets/aled.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <initializer_list>

using namespace QuorNavTestPanel;

namespace {

// The order must match TLabel, since label i takes name i.
const char* const LabelNames[] = {"lbl_RawHsData", "lbl_Dbg1",   "lbl_Dbg2",  "lbl_QUORNAVRec_SDv", "lbl_ModemRx",
                                  "lbl_ModemMode", "lbl_Snap1", "lbl_Snap2", "lbl_Test1"};

} // namespace

TQuorNavTestPanelForm::TQuorNavTestPanelForm(TQuorNavTestPanelHost& Host, QWidget* Parent)
    : QGroupBox(QStringLiteral("Test"), Parent)
{
    setObjectName(QStringLiteral("gb_RawData"));
    build();
    // The panel is made after build, and the signals are connected once it exists, so no handler
    // can run with a null panel.
    panel = std::make_unique<TQuorNavTestPanel>(Host, *this);

    // Changes while filling came from the panel itself and are not passed back to it.
    connect(ckShowRawData, &QCheckBox::toggled, this, [this](bool c) {
        if (!filling)
            panel->ShowRawDataClicked(c);
    });
    connect(seCalc, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!filling)
            panel->CalcThresholdChanged(v);
    });
    connect(seHub, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!filling)
            panel->HubThresholdChanged(v);
    });
    const std::pair<QCheckBox*, void (TQuorNavTestPanel::*)(bool)> boxes[] = {
        {ckMagCal, &TQuorNavTestPanel::MagCalClicked},         {ckDbgLog, &TQuorNavTestPanel::DbgLogClicked},
        {ck4kHz, &TQuorNavTestPanel::Khz4Clicked},             {ckTempCorrect, &TQuorNavTestPanel::TempCorrectClicked},
        {ckLSQ, &TQuorNavTestPanel::LSQFilterClicked},
    };
    for (const auto& [box, handler] : boxes)
        connect(box, &QCheckBox::toggled, this, [this, handler = handler](bool c) {
            if (!filling)
                (panel.get()->*handler)(c);
        });
    for (int c = 0; c < 4; ++c)
        connect(ckPlot[size_t(c)], &QCheckBox::toggled, this, [this, c](bool on) {
            if (!filling)
                panel->PlotChannelClicked(c, on);
        });
    // Buttons are not gated by filling, since no setter clicks them.
    connect(btPng, &QPushButton::clicked, this, [this] { panel->PingClicked(edModem->text()); });
    connect(btRng, &QPushButton::clicked, this, [this] { panel->RangeClicked(edModem->text()); });
    connect(btStm, &QPushButton::clicked, this, [this] { panel->StmClicked(edModem->text()); });
    connect(btModemSave, &QPushButton::clicked, this, [this] { panel->ModemDataSaveClicked(); });
    connect(btFinaliseCal, &QPushButton::clicked, this, [this] { panel->FinaliseCalClicked(); });
    connect(cbMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling)
            panel->SensorModeChanged(i);
    });
    connect(btSnapTest1, &QPushButton::clicked, this, [this] { panel->SnapTestClicked(); });
    connect(btTest1, &QPushButton::clicked, this, [this] { panel->ChartTestClicked(); });
}

TQuorNavTestPanelForm::~TQuorNavTestPanelForm()
{
    // The logic goes first: its sensor and node events reach into this view.
    panel.reset();
    // These four were made without a parent; once one has been adopted, its parent deletes it
    // instead.
    for (QWidget* w : std::initializer_list<QWidget*>{ckShowRawData, gbSnapshots, btTest1, lblTest1})
        if (w && !w->parent())
            delete w;
}

// A hidden legend and one value axis per direction, shared by every series; the series are
// appended to Out in creation order. The axis ranges are set later by the Show methods, which take
// the first axis of each direction.
QChartView* TQuorNavTestPanelForm::makeChart(int SeriesCount, std::vector<QLineSeries*>& Out, const QString& Name)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (int i = 0; i < SeriesCount; ++i) {
        auto* s = new QLineSeries;
        s->setUseOpenGL(false);
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        Out.push_back(s);
    }
    auto* view = new QChartView(chart, this);
    view->setObjectName(Name);
    view->setMinimumHeight(120);
    return view;
}

void TQuorNavTestPanelForm::build()
{
    ckShowRawData = new QCheckBox(QStringLiteral("Test"));
    ckShowRawData->setObjectName(QStringLiteral("ck_ShowRawData"));
    // Hidden until ShowRawDataBox shows it in service mode.
    ckShowRawData->hide();

    auto* grid = new QGridLayout;
    auto spin = [this](const char* name, double lo, double hi, double v, double step) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setDecimals(3);
        s->setRange(lo, hi);
        s->setSingleStep(step);
        s->setValue(v);
        return s;
    };
    // The spin ranges are the panel's clamp limits and the defaults match the settings' defaults,
    // so the box cannot show a value the panel would change.
    seCalc = spin("se_Ruvel_ThresholdCalc", TQuorNavTestPanel::CalcThresholdMin, TQuorNavTestPanel::ThresholdMax,
                  0.245, 0.005);
    seHub = spin("se_Ruvel_ThresholdHub", TQuorNavTestPanel::HubThresholdMin, TQuorNavTestPanel::ThresholdMax, 0.1,
                 0.005);
    seAttFilter = spin("se_AttFilter", 0.01, 1.0, 0.3, 0.01);
    sePostTrig = new QSpinBox(this);
    sePostTrig->setObjectName(QStringLiteral("se_DataPostTrigLen"));
    sePostTrig->setRange(0, 100000);
    cbMode = new QComboBox(this);
    cbMode->setObjectName(QStringLiteral("cb_MiniAttSenMode"));
    // Each item's index is the mode number SensorModeChanged sends to the sensor, so the order
    // must stay as it is.
    cbMode->addItems({QStringLiteral("Idle"), QStringLiteral("RunRaw"), QStringLiteral("RunProc"), QStringLiteral("Reset"),
                      QStringLiteral("CalMag"), QStringLiteral("CalGrv"), QStringLiteral("CalRate"),
                      QStringLiteral("CalPress"), QStringLiteral("CalTemp"), QStringLiteral("CalCompass")});
    btFinaliseCal = new QPushButton(QStringLiteral("FinaliseCal"), this);
    auto box = [this](const char* name, const QString& text, bool checked) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(checked);
        return b;
    };
    ckMagCal = box("ck_MagCal", QStringLiteral("MagCal"), true);
    ckDbgLog = box("ck_USBLDbgLog", QStringLiteral("USBL DbgLog"), false);
    ck4kHz = box("ck_4kHzBW", QStringLiteral("4kHz B/W"), false);
    ckTempCorrect = box("ck_TempCorrect", QStringLiteral("MATCor"), true);
    ckLSQ = box("ck_LSQFilt", QStringLiteral("LSQFlt"), false);
    ckLSQ->hide();
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btPng = button("bt_TestTxRx", QStringLiteral("png"));
    btRng = button("bt_ModemRng", QStringLiteral("rng"));
    btStm = button("bt_ModemSTM", QStringLiteral("stm"));
    btModemSave = button("bt_ModemDataSave", QStringLiteral("ModemDataSave"));
    edModem = new QLineEdit(this);
    edModem->setObjectName(QStringLiteral("ed_Modem"));
    edModem->hide();
    ledSensor = new TALed(this);
    ledSensor->setObjectName(QStringLiteral("led_MiniAttSenAlive"));

    gbSnapshots = new QGroupBox(QStringLiteral("Sonar Snapshots"));
    gbSnapshots->setObjectName(QStringLiteral("gb_SonarSnapshots"));
    gbSnapshots->hide();
    imgSnapshot = new QLabel(gbSnapshots);
    imgSnapshot->setObjectName(QStringLiteral("Image1"));
    imgSnapshot->setMinimumSize(48, 48);
    imgSnapshot->installEventFilter(this);
    btSnapTest1 = new QPushButton(QStringLiteral("Test1"), gbSnapshots);
    btSnapTest1->setObjectName(QStringLiteral("bt_SnapTest1"));
    btTest1 = new QPushButton(QStringLiteral("Test1"));
    btTest1->setObjectName(QStringLiteral("bt_Test1"));
    btTest1->hide();

    for (size_t i = 0; i < labels.size(); ++i) {
        const auto which = TLabel(i);
        // The Snap labels live in the snapshot group and Test1 has no parent; the rest belong to
        // the form.
        QWidget* parent = which == TLabel::Snap1 || which == TLabel::Snap2 ? static_cast<QWidget*>(gbSnapshots)
                          : which == TLabel::Test1                          ? nullptr
                                                                            : this;
        labels[i] = new QLabel(parent);
        labels[i]->setObjectName(QLatin1String(LabelNames[i]));
    }
    lblTest1 = labels[size_t(TLabel::Test1)];
    lblTest1->hide();
    auto* snapLayout = new QGridLayout(gbSnapshots);
    snapLayout->addWidget(imgSnapshot, 0, 0, 3, 1);
    snapLayout->addWidget(btSnapTest1, 0, 1);
    snapLayout->addWidget(labels[size_t(TLabel::Snap1)], 1, 1);
    snapLayout->addWidget(labels[size_t(TLabel::Snap2)], 2, 1);

    std::vector<QLineSeries*> s4, s1;
    chtScope = makeChart(4, s4, QStringLiteral("chtScope"));
    chtScopeData = makeChart(1, s1, QStringLiteral("chtScopeData"));
    // The four-series chart fills the scope series in order; the other chart's only series is the
    // modem one.
    std::copy(s4.begin(), s4.end(), series.begin());
    modemSeries = s1.front();
    // The chart view's viewport is what receives the mouse events, so the filter goes there.
    chtScopeData->viewport()->installEventFilter(this);

    auto* plotGroup = new QGroupBox(QStringLiteral("Plot"), this);
    plotGroup->setObjectName(QStringLiteral("cg_Plot"));
    auto* plotLayout = new QHBoxLayout(plotGroup);
    for (int c = 0; c < 4; ++c) {
        ckPlot[size_t(c)] = new QCheckBox(QString::number(c + 1), plotGroup);
        ckPlot[size_t(c)]->setChecked(true);
        plotLayout->addWidget(ckPlot[size_t(c)]);
    }

    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Thr"), this), row, 0);
    grid->addWidget(seCalc, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("HubThr"), this), row, 2);
    grid->addWidget(seHub, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("AttFilt"), this), row, 4);
    grid->addWidget(seAttFilter, row, 5);
    grid->addWidget(new QLabel(QStringLiteral("PostTrig"), this), row, 6);
    grid->addWidget(sePostTrig, row, 7);
    ++row;
    grid->addWidget(cbMode, row, 0, 1, 2);
    grid->addWidget(btFinaliseCal, row, 2);
    grid->addWidget(ledSensor, row, 3);
    grid->addWidget(ckMagCal, row, 4);
    grid->addWidget(ckDbgLog, row, 5);
    grid->addWidget(ck4kHz, row, 6);
    grid->addWidget(ckTempCorrect, row, 7);
    ++row;
    grid->addWidget(btPng, row, 0);
    grid->addWidget(btRng, row, 1);
    grid->addWidget(btStm, row, 2);
    grid->addWidget(btModemSave, row, 3);
    grid->addWidget(edModem, row, 4, 1, 2);
    grid->addWidget(ckLSQ, row, 6);
    grid->addWidget(labels[size_t(TLabel::ModemMode)], row, 7);
    ++row;
    for (TLabel l : {TLabel::RawHsData, TLabel::Dbg1, TLabel::Dbg2, TLabel::RecSDv, TLabel::ModemRx})
        grid->addWidget(labels[size_t(l)], row++, 0, 1, 8);
    grid->addWidget(plotGroup, row++, 0, 1, 8);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    auto* charts = new QHBoxLayout;
    charts->addWidget(chtScope, 2);
    charts->addWidget(chtScopeData, 1);
    outer->addLayout(charts, 1);
}

QLabel* TQuorNavTestPanelForm::Label(TLabel L) const { return labels[size_t(L)]; }

QCheckBox* TQuorNavTestPanelForm::Box(TBox B) const
{
    switch (B) {
    case TBox::ShowRawData: return ckShowRawData;
    case TBox::MagCal: return ckMagCal;
    case TBox::USBLDbgLog: return ckDbgLog;
    case TBox::Khz4BW: return ck4kHz;
    case TBox::TempCorrect: return ckTempCorrect;
    case TBox::LSQFilt: return ckLSQ;
    case TBox::Plot1: return ckPlot[0];
    case TBox::Plot2: return ckPlot[1];
    case TBox::Plot3: return ckPlot[2];
    case TBox::Plot4: return ckPlot[3];
    }
    // Reached only for a value outside TBox, and SetChecked would then dereference null.
    return nullptr;
}

bool TQuorNavTestPanelForm::eventFilter(QObject* Watched, QEvent* e)
{
    // Checking the panel skips events that arrive after the destructor has reset it; every event
    // is still passed on.
    if (e->type() == QEvent::MouseButtonDblClick && panel) {
        if (Watched == chtScopeData->viewport())
            panel->ModemChartDoubleClicked();
        else if (Watched == imgSnapshot)
            panel->SnapshotDoubleClicked(imgSnapshot->size());
    }
    return QGroupBox::eventFilter(Watched, e);
}

// --- TQuorNavTestPanelView -------------------------------------------------------------------------

void TQuorNavTestPanelForm::SetText(TLabel Label, const QString& Text)
{
    if (QLabel* l = labels[size_t(Label)])
        l->setText(Text);
}

void TQuorNavTestPanelForm::SetChecked(TBox B, bool Checked)
{
    // Holding filling around the change stops the toggled handler from calling back into the
    // panel, which has already updated its own state.
    filling = true;
    Box(B)->setChecked(Checked);
    filling = false;
}

void TQuorNavTestPanelForm::ShowRawDataBox(bool Visible) { ckShowRawData->setVisible(Visible); }

void TQuorNavTestPanelForm::ShowTestGroup(bool Visible) { setVisible(Visible); }

void TQuorNavTestPanelForm::SetThresholds(double Calc, double Hub)
{
    filling = true;
    seCalc->setValue(Calc);
    seHub->setValue(Hub);
    filling = false;
}

void TQuorNavTestPanelForm::SetPostTrigLen(int Samples)
{
    filling = true;
    sePostTrig->setValue(Samples);
    filling = false;
}

void TQuorNavTestPanelForm::SetSensorMode(int Index)
{
    filling = true;
    cbMode->setCurrentIndex(Index);
    filling = false;
}

// The LED flips on each alive message, so a steady sensor makes it blink.
void TQuorNavTestPanelForm::ToggleSensorLed() { ledSensor->SetValue(!ledSensor->Value()); }

void TQuorNavTestPanelForm::ShowRawChannels(const TRawChannelPoints& Points)
{
    // The ranges start at 0..1 across and -1..1 up and only widen, e.g. points between -0.2 and
    // 0.5 still show -1..1. Each channel's last point gives its x extent.
    double maxX = 1, lo = -1, hi = 1;
    for (size_t c = 0; c < Points.size(); ++c) {
        series[c]->replace(Points[c]);
        if (!Points[c].isEmpty())
            maxX = std::max(maxX, Points[c].back().x());
        for (const QPointF& p : Points[c]) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    QChart* chart = chtScope->chart();
    chart->axes(Qt::Horizontal).front()->setRange(0, maxX);
    chart->axes(Qt::Vertical).front()->setRange(lo, hi);
}

void TQuorNavTestPanelForm::ShowModemArray(const QList<QPointF>& Points)
{
    modemSeries->replace(Points);
    double lo = -1, hi = 1;
    for (const QPointF& p : Points) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    QChart* chart = chtScopeData->chart();
    // The x range is at least 1, even with no points.
    chart->axes(Qt::Horizontal).front()->setRange(0, Points.isEmpty() ? 1.0 : std::max(1.0, Points.back().x()));
    chart->axes(Qt::Vertical).front()->setRange(lo, hi);
}

void TQuorNavTestPanelForm::SetScopeVisible(bool Visible) { chtScope->setVisible(Visible); }

void TQuorNavTestPanelForm::ShowSnapshot(const QImage& Image) { imgSnapshot->setPixmap(QPixmap::fromImage(Image)); }

void TQuorNavTestPanelForm::PlaceSnapshot(const QRect& Panel, const QImage& Image)
{
    // The group is moved to the rectangle the panel worked out, shown and raised above its
    // siblings.
    gbSnapshots->setGeometry(Panel);
    gbSnapshots->show();
    gbSnapshots->raise();
    imgSnapshot->setPixmap(QPixmap::fromImage(Image));
}
