#include "instruments/service/head_test_form.h"

#include "core/registry_ctrl.h"
#include "instruments/service/band_sweep_form.h"
#include "instruments/service/service_frame.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <utility>

namespace {

// The chart's own background: a gradient over the whole chart, filled again under every new
// line. Kept as a picture, it is painted by copying; the pixels are the same.
void cacheChartBackground(QChart* Chart)
{
    for (QGraphicsItem* item : Chart->childItems()) {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        if (rect && rect->brush() == Chart->backgroundBrush()) {
            rect->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            return;
        }
    }
}

} // namespace

void RegisterHeadTestApps()
{
    TbaTestForm::Register();
    TbaSpectrumForm::Register();
}

void TbaTestForm::Register()
{
    SetPaneFormClass<TbaTestForm>(atTestSonar);
}

TbaTestForm::TbaTestForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TServiceHeadForm(Args, Parts)
{
    setObjectName(QStringLiteral("TbaTestForm"));
    setWindowTitle(QStringLiteral("Test Form"));
    frame = new TServiceFrame(
        [this] {
            if (std::exchange(dbOwed, false))
                dbSeries->replace(std::exchange(nextDb, {}));
            if (std::exchange(detectsOwed, false))
                detectSeries->replace(std::exchange(nextDetects, {}));
        },
        this);
    QHBoxLayout* top = MakePane();
    sbFrequency = new QSpinBox(this);
    sbFrequency->setObjectName(QStringLiteral("sbFrequency"));
    sbFrequency->setRange(HeadTestPane::MinKHz, HeadTestPane::MaxKHz);
    panFrequency = new QLabel(this);
    panFrequency->setObjectName(QStringLiteral("panFrequency"));
    chkTvgOn = new QCheckBox(QStringLiteral("TVG On"), this);
    chkTvgOn->setObjectName(QStringLiteral("chkTvgOn"));
    chkTxOn = new QCheckBox(QStringLiteral("Tx On"), this);
    chkTxOn->setObjectName(QStringLiteral("chkTxOn"));
    for (QWidget* w : std::initializer_list<QWidget*>{sbFrequency, panFrequency, chkTvgOn, chkTxOn})
        top->addWidget(w);

    auto* gains = new QVBoxLayout;
    Panel1 = new QLabel(QStringLiteral("GL, GR"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panGain = new QLabel(QStringLiteral("255,255"), this);
    panGain->setObjectName(QStringLiteral("panGain"));
    auto* bars = new QHBoxLayout;
    scrlGainL = new QScrollBar(Qt::Vertical, this);
    scrlGainL->setObjectName(QStringLiteral("scrlGainL"));
    scrlGainR = new QScrollBar(Qt::Vertical, this);
    scrlGainR->setObjectName(QStringLiteral("scrlGainR"));
    for (QScrollBar* b : {scrlGainL, scrlGainR}) {
        b->setRange(0, 255);
        bars->addWidget(b);
    }
    gains->addWidget(Panel1);
    gains->addLayout(bars, 1);
    gains->addWidget(panGain);
    Panel1->installEventFilter(this);
    panGain->installEventFilter(this);

    buildChart();
    LayOut(top, chtTest, gains);

    connect(sbFrequency, &QSpinBox::valueChanged, this, [this](int kHz) {
        panFrequency->setText(QStringLiteral("%1KHz").arg(kHz));
        if (!filling)
            pane->FrequencyChanged(kHz);
    });
    connect(chkTvgOn, &QCheckBox::clicked, this, [this](bool on) { pane->TvgClicked(on); });
    connect(chkTxOn, &QCheckBox::clicked, this, [this](bool on) { pane->TxClicked(on); });
    for (QScrollBar* b : {scrlGainL, scrlGainR})
        connect(b, &QScrollBar::valueChanged, this, [this] {
            if (!filling)
                pane->GainsMoved(scrlGainL->value(), scrlGainR->value());
        });
    pane->Start();
}

void TbaTestForm::buildChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    dbSeries = new QLineSeries;
    dbSeries->setName(QStringLiteral("Db"));
    detectSeries = new QScatterSeries;
    detectSeries->setName(QStringLiteral("Detects"));
    detectSeries->setMarkerSize(8);
    chart->addSeries(dbSeries);
    chart->addSeries(detectSeries);
    std::vector<QLineSeries*> marks;
    for (const auto& seg : {std::pair{QPointF(HeadTestPane::CalX, -80), QPointF(HeadTestPane::CalX, 20)},
                            std::pair{QPointF(0, HeadTestPane::CalDb), QPointF(500, HeadTestPane::CalDb)}}) {
        auto* s = new QLineSeries;
        s->setName(QStringLiteral("Calibration"));
        s->setColor(Qt::red);
        s->append(seg.first);
        s->append(seg.second);
        chart->addSeries(s);
        marks.push_back(s);
    }
    timeAxis = new QCategoryAxis;
    timeAxis->setTitleText(QStringLiteral("ms"));
    timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    timeAxis->setStartValue(-1e-9);
    for (int n = 0; n <= int(HeadTestPane::AxisMaxX); n += 50)
        if (const QString label = HeadTestPane::AxisLabel(n); !label.isEmpty())
            timeAxis->append(label, n);
    timeAxis->setRange(0, HeadTestPane::AxisMaxX);
    dbAxis = new QValueAxis;
    dbAxis->setTitleText(QStringLiteral("Db"));
    dbAxis->setRange(HeadTestPane::AxisMinDb, HeadTestPane::AxisMaxDb);
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(dbAxis, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(timeAxis);
        s->attachAxis(dbAxis);
    }
    cacheChartBackground(chart);
    chtTest = new QChartView(chart, this);
    chtTest->setObjectName(QStringLiteral("chtTest"));
    chtTest->setMouseTracking(true);
    chtTest->viewport()->installEventFilter(this);
}

bool TbaTestForm::eventFilter(QObject* Watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (Watched == panGain)
            pane->GainPanelDoubleClick();
        else if (Watched == Panel1)
            pane->GainCaptionDoubleClick();
    } else if (e->type() == QEvent::MouseMove && chtTest && Watched == chtTest->viewport()) {
        MouseAt(static_cast<QMouseEvent*>(e)->position());
    }
    return TBasicAppForm::eventFilter(Watched, e);
}

void TbaTestForm::MouseAt(const QPointF& Pos)
{
    const QPointF v = chtTest->chart()->mapToValue(chtTest->mapToScene(Pos.toPoint()), dbSeries);
    pane->MouseAt(v.x(), v.y());
}

void TbaTestForm::ShowFrequency(int KHz)
{
    filling = true;
    sbFrequency->setValue(KHz);
    panFrequency->setText(QStringLiteral("%1KHz").arg(sbFrequency->value()));
    filling = false;
}

void TbaTestForm::EnableChan2(bool Enabled, bool Checked)
{
    chkChan2->setEnabled(Enabled);
    chkChan2->setChecked(Checked);
}

void TbaTestForm::EnableGainR(bool Enabled) { scrlGainR->setEnabled(Enabled); }

void TbaTestForm::ShowGains(int GainL, int GainR)
{
    filling = true;
    scrlGainL->setValue(255 - GainL);
    scrlGainR->setValue(255 - GainR);
    filling = false;
    panGain->setText(QStringLiteral("%1,%2").arg(GainL).arg(GainR));
}

QLineSeries* TbaTestForm::DbSeries() const
{
    frame->Settle();
    return dbSeries;
}

QScatterSeries* TbaTestForm::DetectSeries() const
{
    frame->Settle();
    return detectSeries;
}

void TbaTestForm::ShowDb(const QVector<QPointF>& Points)
{
    nextDb = Points;
    dbOwed = true;
    frame->Owe();
}

void TbaTestForm::ShowDetects(const QVector<QPointF>& Points)
{
    nextDetects = Points;
    detectsOwed = true;
    frame->Owe();
}
