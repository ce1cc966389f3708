#include "instruments/service/head_test_form.h"

#include "core/registry_ctrl.h"
#include "instruments/common/plot_picture.h"
#include "instruments/service/band_sweep_form.h"
#include "instruments/service/service_frame.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSpinBox>
#include <QTransform>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

// Paints the "Db" line over the chart; the mouse goes through to the chart. The chart library
// would build the line's outline and repaint every item under it for each new reply; here the
// chart (its line series empty) is kept as a picture made when it last changed, and a new line
// repaints a copy of it and the line, only in the strips the line left and took. The line and
// the detections' markers (their series empty in the chart too) are drawn as the chart draws a
// series: its pen, its plot's scale and clip; the calibration marks go over them, in the
// chart's order.
class TbaTestForm::TTraceOverlay : public TChartOverlay<QPixmap, QChartView>
{
public:
    TTraceOverlay(TbaTestForm* Form, QChartView* View, QWidget* Parent) : TChartOverlay(View, Parent), form(Form) {}

    // A new line: the strips of the line gone and the line come are repainted.
    void LineChanged()
    {
        const QRegion gone = area;
        Place();
        update(gone | area);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        BeginLinePaint(p, e->region());
        DrawLine(p, line, form->dbSeries->pen());
        // The series after the line lie over it, as in the chart: the detections' markers and
        // the calibration marks.
        const QList<QAbstractSeries*> series = view->chart()->series();
        for (qsizetype k = series.indexOf(form->dbSeries) + 1; k < series.size(); ++k) {
            if (series[k] == form->detectSeries)
                drawMarkers(p);
            else if (auto* marks = qobject_cast<QLineSeries*>(series[k]))
                DrawLine(p, toPlot(marks->points()), marks->pen());
        }
    }

private:
    // The detections' markers as the chart draws a scatter series: each centred on the box of
    // its outline.
    void drawMarkers(QPainter& p) const
    {
        const QScatterSeries* series = form->detectSeries;
        const QPen pen = series->pen();
        const qreal size = series->markerSize();
        const qreal box = size + (pen.style() == Qt::NoPen ? 0.0 : pen.widthF());
        p.save();
        p.setPen(pen);
        p.setBrush(series->brush());
        for (const QPointF& m : markers) {
            p.setTransform(QTransform::fromTranslate(m.x() - box / 2, m.y() - box / 2) * itemTransform);
            p.drawEllipse(QRectF(0, 0, size, size));
        }
        p.restore();
    }

    // Axis values to the plot's coordinates, as the chart reckons them.
    QVector<QPointF> toPlot(const QList<QPointF>& Values) const
    {
        QVector<QPointF> out(Values.size());
        for (qsizetype i = 0; i < Values.size(); ++i)
            out[i] = QPointF((Values[i].x() - minX) * dx, (Values[i].y() - minY) * -dy + plotHeight);
        return out;
    }

    // Where the line's points sit in the plot, as the chart reckons them, and the strips they
    // cover in the overlay.
    void Place() override
    {
        PlacePlot();
        const QRectF plot = view->chart()->plotArea();
        minX = form->timeAxis->min();
        minY = form->dbAxis->min();
        dx = plot.width() / (form->timeAxis->max() - minX);
        dy = plot.height() / (form->dbAxis->max() - minY);
        plotHeight = plot.height();
        line = toPlot(form->shownDb);
        // A detection off the axes shows no marker.
        QList<QPointF> onAxes;
        for (const QPointF& v : form->shownDetects)
            if (v.x() >= minX && v.x() <= form->timeAxis->max() && v.y() >= minY && v.y() <= form->dbAxis->max())
                onAxes.append(v);
        markers = toPlot(onAxes);
        QRegion strips = LineStrips(line, form->dbSeries->pen().widthF());
        const QPen pen = form->detectSeries->pen();
        const int reach = int(std::ceil(form->detectSeries->markerSize() + pen.widthF())) + 2;
        for (const QPointF& m : markers)
            strips += QRect(itemTransform.map(m).toPoint() - QPoint(reach, reach), QSize(2 * reach, 2 * reach)) & rect();
        area = strips;
        placed = true;
    }

    TbaTestForm* form;
    QVector<QPointF> line, markers;   // in the plot's own coordinates, the markers on the axes
    qreal minX = 0, minY = 0, dx = 1, dy = 1, plotHeight = 0;   // axis values to those
};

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
                shownDb = std::exchange(nextDb, {});
            if (std::exchange(detectsOwed, false))
                shownDetects = std::exchange(nextDetects, {});
            if (traceOverlay)
                traceOverlay->LineChanged();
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
    CacheChartBackground(chart);
    chtTest = new QChartView(chart, this);
    chtTest->setObjectName(QStringLiteral("chtTest"));
    chtTest->setMouseTracking(true);
    chtTest->viewport()->installEventFilter(this);
    traceOverlay = new TTraceOverlay(this, chtTest, chtTest->viewport());
    trace = traceOverlay;
    trace->setObjectName(QStringLiteral("panTrace"));
    connect(chart->scene(), &QGraphicsScene::changed, traceOverlay, [this] { traceOverlay->ChartChanged(); });
}

bool TbaTestForm::eventFilter(QObject* Watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (Watched == panGain)
            pane->GainPanelDoubleClick();
        else if (Watched == Panel1)
            pane->GainCaptionDoubleClick();
    } else if (chtTest && Watched == chtTest->viewport()) {
        if (e->type() == QEvent::MouseMove)
            MouseAt(static_cast<QMouseEvent*>(e)->position());
        else if (e->type() == QEvent::Resize)
            trace->resize(static_cast<QResizeEvent*>(e)->size());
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

const QVector<QPointF>& TbaTestForm::DbPoints() const
{
    frame->Settle();
    return shownDb;
}

const QVector<QPointF>& TbaTestForm::DetectPoints() const
{
    frame->Settle();
    return shownDetects;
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
