#include "instruments/service/band_sweep_form.h"

#include "instruments/common/plot_picture.h"
#include "instruments/service/service_frame.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QRect>
#include <QRegion>
#include <QScatterSeries>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <utility>
#include <vector>

// Paints the last sweep's levels over the chart; the mouse goes through to the chart. It covers
// the chart's viewport and paints the chart itself from a picture made when the chart last
// changed, so a sweep repaints a copy and its dots rather than every axis, label and grid line.
// The dots are written into a copy of that picture once a sweep (the last sweep's dots put back
// from the picture first), so a paint only copies; a new sweep repaints only the strips its dots
// and the last sweep's dots lie in, and each dot's place is reckoned once a sweep.
class TbaSpectrumForm::TLevelOverlay : public TChartOverlay<QImage, QGraphicsView>
{
public:
    TLevelOverlay(TbaSpectrumForm* Form, QGraphicsView* View, QWidget* Parent) : TChartOverlay(View, Parent), form(Form) {}

    // The form's levels changed: the strips of the dots gone and the dots come are repainted.
    void LevelsChanged()
    {
        const QRegion gone = area;
        const bool drawn = placed && !stale;
        if (drawn)
            putBack();
        Place();
        if (drawn)
            drawDots();
        update(gone | area);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        RenderChartIfStale();
        if (!placed) {
            Place();
            shown = chart.copy();
            drawDots();
        }
        QPainter p(this);
        CopyInBands(p, e->region(), shown);
    }

private:
    struct TDot
    {
        QPoint At;
        QColor Colour;
    };

    // Where each of the form's levels sits now, and the strips they fill.
    void Place() override
    {
        const QVector<QPoint> at = form->LevelPositions(form->levels);
        dots.resize(size_t(at.size()));
        // The levels come by frequency: a strip holds the dots of a few columns, so a sweep
        // along a flat floor repaints a thin band rather than its whole box.
        constexpr int StripWidth = 16;
        QRegion strips;
        QRect strip;
        int stripEnd = 0;
        for (qsizetype i = 0; i < at.size(); ++i) {
            dots[size_t(i)] = TDot{at[i], form->levels[i].Colour};
            const QRect dot(at[i], QSize(1, 1));
            if (!strip.isEmpty() && at[i].x() >= strip.left() && at[i].x() < stripEnd) {
                strip |= dot;
                continue;
            }
            strips += strip;
            strip = dot;
            stripEnd = at[i].x() + StripWidth;
        }
        strips += strip;
        area = strips;
        placed = true;
    }

    // The dots into the shown picture, the later of two on one pixel on top.
    void drawDots()
    {
        if (shown.devicePixelRatio() == 1.0) {
            const QRect bounds = shown.rect();
            uchar* bits = shown.bits();
            const qsizetype line = shown.bytesPerLine();
            for (const TDot& d : dots)
                if (bounds.contains(d.At))
                    reinterpret_cast<QRgb*>(bits + d.At.y() * line)[d.At.x()] = d.Colour.rgb();
            return;
        }
        QPainter p(&shown);
        for (const TDot& d : dots)
            p.fillRect(QRect(d.At, QSize(1, 1)), d.Colour);
    }

    // The chart's own pixels where the dots were.
    void putBack()
    {
        if (shown.devicePixelRatio() == 1.0) {
            const QRect bounds = shown.rect();
            uchar* bits = shown.bits();
            const uchar* from = chart.constBits();
            const qsizetype line = shown.bytesPerLine();
            for (const TDot& d : dots)
                if (bounds.contains(d.At))
                    reinterpret_cast<QRgb*>(bits + d.At.y() * line)[d.At.x()] =
                        reinterpret_cast<const QRgb*>(from + d.At.y() * line)[d.At.x()];
            return;
        }
        QPainter p(&shown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const TDot& d : dots)
            p.drawImage(QRect(d.At, QSize(1, 1)), chart, QRect(d.At, QSize(1, 1)));
    }

    TbaSpectrumForm* form;
    QImage shown;   // the chart with the dots
    std::vector<TDot> dots;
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
            if (levelOverlay)
                levelOverlay->LevelsChanged();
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
    levelOverlay = new TLevelOverlay(this, chtSpectrum, chtSpectrum->viewport());
    overlay = levelOverlay;
    overlay->setObjectName(QStringLiteral("panLevels"));
    connect(chart->scene(), &QGraphicsScene::changed, overlay, [this] { levelOverlay->ChartChanged(); });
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
    return QPointF(LevelPositions({L}).value(0));
}

QVector<QPoint> TbaSpectrumForm::LevelPositions(const QVector<SpectrumPane::TLevel>& Levels) const
{
    // The series is looked up once: a sweep has thousands of levels.
    QChart* chart = chtSpectrum->chart();
    QAbstractSeries* series = chart->series().value(0);
    QVector<QPoint> out;
    out.reserve(Levels.size());
    for (const SpectrumPane::TLevel& l : Levels)
        out.append(chtSpectrum->mapFromScene(chart->mapToPosition(QPointF(l.Hz, l.Db), series)));
    return out;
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
    if (levelOverlay)
        levelOverlay->LevelsChanged();
}

void TbaSpectrumForm::ShowLevels(const QVector<SpectrumPane::TLevel>& Levels)
{
    nextLevels = Levels;
    frame->Owe();
}
