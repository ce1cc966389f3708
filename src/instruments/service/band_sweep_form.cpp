#include "instruments/service/band_sweep_form.h"


#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScatterSeries>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>

// Paints the last sweep's levels over the chart; the mouse goes through to the chart.
class TbaSpectrumForm::TLevelOverlay : public QWidget
{
public:
    TLevelOverlay(TbaSpectrumForm* Form, QWidget* Parent) : QWidget(Parent), form(Form)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (const SpectrumPane::TLevel& l : form->ShownLevels())
            p.fillRect(QRectF(form->LevelPosition(l), QSizeF(1, 1)), l.Colour);
    }

private:
    TbaSpectrumForm* form;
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
    overlay = new TLevelOverlay(this, chtSpectrum->viewport());
    overlay->setObjectName(QStringLiteral("panLevels"));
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

void TbaSpectrumForm::ClearLevels()
{
    levels.clear();
    overlay->update();
}

void TbaSpectrumForm::ShowLevels(const QVector<SpectrumPane::TLevel>& Levels)
{
    levels = Levels;
    overlay->update();
}
