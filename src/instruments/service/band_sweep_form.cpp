#include "instruments/service/band_sweep_form.h"

#include "instruments/service/service_frame.h"


#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScatterSeries>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <utility>

// Paints the last sweep's levels over the chart; the mouse goes through to the chart. It covers
// the chart's viewport and paints the chart itself from a picture made when the chart last
// changed, so a sweep repaints a copy and its dots rather than every axis, label and grid line.
class TbaSpectrumForm::TLevelOverlay : public QWidget
{
public:
    TLevelOverlay(TbaSpectrumForm* Form, QGraphicsView* View, QWidget* Parent) : QWidget(Parent), form(Form), view(View)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // The chart changed: its picture is made again at the next paint.
    void ChartChanged()
    {
        stale = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (stale || chart.size() != pixels) {
            chart = QPixmap(pixels);
            chart.setDevicePixelRatio(ratio);
            QWidget* port = view->viewport();
            chart.fill(port->palette().color(port->backgroundRole()));
            QPainter cp(&chart);
            cp.setRenderHints(view->renderHints());
            view->render(&cp, QRectF(QPointF(0, 0), QSizeF(size())), rect());
            stale = false;
        }
        QPainter p(this);
        p.setClipRegion(e->region());
        p.drawPixmap(0, 0, chart);
        // What the last frame took: a sweep still waiting comes with its own frame.
        for (const SpectrumPane::TLevel& l : form->levels)
            p.fillRect(QRectF(form->LevelPosition(l), QSizeF(1, 1)), l.Colour);
    }

private:
    TbaSpectrumForm* form;
    QGraphicsView* view;
    QPixmap chart;
    bool stale = true;
};

void TbaSpectrumForm::Register()
{
    SetPaneFormClass<TbaSpectrumForm>(atSpectrum);
}

TbaSpectrumForm::TbaSpectrumForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TServiceHeadForm(Args, Parts)
{
    setObjectName(QStringLiteral("TbaSpectrumForm"));
    setWindowTitle(QStringLiteral("Spectrum"));
    frame = new TServiceFrame(
        [this] {
            levels = std::exchange(nextLevels, {});
            overlay->update();
        },
        this);
    QHBoxLayout* top = MakePane();
    pbFrequency = new QProgressBar(this);
    pbFrequency->setObjectName(QStringLiteral("pbFrequency"));
    pbFrequency->setRange(10, 2000);
    top->addWidget(pbFrequency);

    auto* gain = new QVBoxLayout;
    scrlGain = new QScrollBar(Qt::Vertical, this);
    scrlGain->setObjectName(QStringLiteral("scrlGain"));
    scrlGain->setRange(0, 100);
    panGain = new QLabel(QStringLiteral("100"), this);
    panGain->setObjectName(QStringLiteral("panGain"));
    gain->addWidget(scrlGain, 1);
    gain->addWidget(panGain);

    buildChart();
    LayOut(top, chtSpectrum, gain);

    connect(scrlGain, &QScrollBar::valueChanged, this, [this](int v) {
        if (!filling)
            pane->GainMoved(v);
    });
    pane->Start();
    scrlGain->setValue(SpectrumPane::StartGainPosition);
}

void TbaSpectrumForm::buildChart()
{
    auto* chart = new QChart;
    hzAxis = new QValueAxis;
    hzAxis->setTitleText(QStringLiteral("Hz"));
    hzAxis->setRange(SpectrumPane::AxisMinHz, SpectrumPane::AxisMaxHz);
    hzAxis->setLabelFormat(QStringLiteral("%.0f"));
    dbAxis = new QValueAxis;
    dbAxis->setRange(SpectrumPane::AxisMinDb, SpectrumPane::AxisMaxDb);
    chart->addAxis(hzAxis, Qt::AlignBottom);
    chart->addAxis(dbAxis, Qt::AlignLeft);
    // For the legend only: the levels themselves are painted over the plot.
    for (const auto& [name, colour] : {std::pair{"Max", Qt::red}, std::pair{"Avg", Qt::yellow},
                                       std::pair{"Min", Qt::blue}}) {
        auto* s = new QScatterSeries;
        s->setName(QString::fromLatin1(name));
        s->setColor(colour);
        chart->addSeries(s);
        s->attachAxis(hzAxis);
        s->attachAxis(dbAxis);
    }
    chtSpectrum = new QChartView(chart, this);
    chtSpectrum->setObjectName(QStringLiteral("chtSpectrum"));
    chtSpectrum->setMouseTracking(true);
    chtSpectrum->viewport()->installEventFilter(this);
    auto* levelOverlay = new TLevelOverlay(this, chtSpectrum, chtSpectrum->viewport());
    overlay = levelOverlay;
    overlay->setObjectName(QStringLiteral("panLevels"));
    connect(chart->scene(), &QGraphicsScene::changed, overlay, [levelOverlay] { levelOverlay->ChartChanged(); });
    connect(chart, &QChart::plotAreaChanged, this, [this] { PlotLaidOut(); });
    connect(hzAxis, &QValueAxis::rangeChanged, this, [this] { PlotLaidOut(); });
    connect(dbAxis, &QValueAxis::rangeChanged, this, [this] { PlotLaidOut(); });
}

void TbaSpectrumForm::PlotLaidOut()
{
    pane->SetDbRange(dbAxis->min(), dbAxis->max());
    pane->PlotGeometry(hzAxis->min(), hzAxis->max(), int(chtSpectrum->chart()->plotArea().width()));
}

QPointF TbaSpectrumForm::LevelPosition(const SpectrumPane::TLevel& L) const
{
    const QList<QAbstractSeries*> series = chtSpectrum->chart()->series();
    const QPointF scene = chtSpectrum->chart()->mapToPosition(QPointF(L.Hz, L.Db), series.value(0));
    return QPointF(chtSpectrum->mapFromScene(scene));
}

bool TbaSpectrumForm::eventFilter(QObject* Watched, QEvent* e)
{
    if (chtSpectrum && Watched == chtSpectrum->viewport()) {
        if (e->type() == QEvent::Resize)
            overlay->resize(static_cast<QResizeEvent*>(e)->size());
        else if (e->type() == QEvent::MouseButtonDblClick)
            pane->DoubleClick();
        else if (e->type() == QEvent::MouseMove)
            MouseAt(static_cast<QMouseEvent*>(e)->position());
    }
    return TBasicAppForm::eventFilter(Watched, e);
}

void TbaSpectrumForm::MouseAt(const QPointF& Pos)
{
    const QList<QAbstractSeries*> series = chtSpectrum->chart()->series();
    const QPointF v = chtSpectrum->chart()->mapToValue(chtSpectrum->mapToScene(Pos.toPoint()), series.value(0));
    pane->MouseAt(v.x(), v.y());
}

void TbaSpectrumForm::ShowGain(int Percent)
{
    panGain->setText(QString::number(Percent));
    filling = true;
    scrlGain->setValue(100 - Percent);
    filling = false;
}

void TbaSpectrumForm::ShowStartKHz(int KHz) { pbFrequency->setValue(std::clamp(KHz, 10, 2000)); }

const QVector<SpectrumPane::TLevel>& TbaSpectrumForm::ShownLevels() const
{
    frame->Settle();
    return levels;
}

void TbaSpectrumForm::ClearLevels()
{
    // A sweep still waiting for its frame belongs to the plot as it was.
    nextLevels.clear();
    frame->Settle();
    levels.clear();
    overlay->update();
}

void TbaSpectrumForm::ShowLevels(const QVector<SpectrumPane::TLevel>& Levels)
{
    nextLevels = Levels;
    frame->Owe();
}
