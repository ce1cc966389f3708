/*
 * Builds the spectrum form around TSpectrumPane. It has a top row with the head list, cursor
 * read-out, Chan2 box and start-frequency bar, a vertical gain bar, and a chart whose three empty
 * scatter series serve as the legend. The sweep levels are painted by an overlay that is a child
 * of the chart's viewport, placed through the chart's value-to-position mapping. Viewport events
 * pass through eventFilter: a resize sizes the overlay, moves become axis values for the pane, and
 * double clicks go to the pane. Plot-area or axis changes send the pane the new dB range and
 * geometry.
 */
#include "instruments/service/spectrum_form.h"

#include "core/registry_ctrl.h"
#include "shell/data_mod.h"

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
        // Mouse events pass through to the viewport beneath, so the chart's event filter still
        // sees moves and double clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Each level is one pixel of its own colour at its mapped chart position.
        for (const SpectrumPane::TLevel& l : form->ShownLevels())
            p.fillRect(QRectF(form->LevelPosition(l), QSizeF(1, 1)), l.Colour);
    }

private:
    TbaSpectrumForm* form;
};

void TbaSpectrumForm::Register()
{
    SetAppFormClass(atSpectrum, [](const TAppFormArgs& Args) -> TBasicAppForm* {
        // Without DataMod the form gets default-constructed parts.
        return new TbaSpectrumForm(Args, DataMod ? DataMod->Parts() : TConsoleParts());
    });
}

TbaSpectrumForm::TbaSpectrumForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying)
{
    setObjectName(QStringLiteral("TbaSpectrumForm"));
    setWindowTitle(QStringLiteral("Spectrum"));
    RegCtrl = Args.RegCtrl;
    TConsoleParts parts = Parts;
    // Parts that name no registry fall back to the form's own.
    if (!parts.RegCtrl)
        parts.RegCtrl = Args.RegCtrl;
    pane = std::make_unique<TSpectrumPane>(*this, parts);

    auto* top = new QHBoxLayout;
    cbNode = new QComboBox(this);
    cbNode->setObjectName(QStringLiteral("cbNode"));
    panCursor = new QLabel(this);
    panCursor->setObjectName(QStringLiteral("panCursor"));
    panCursor->setMinimumWidth(150);
    chkChan2 = new QCheckBox(QStringLiteral("Chan2"), this);
    chkChan2->setObjectName(QStringLiteral("chkChan2"));
    pbFrequency = new QProgressBar(this);
    pbFrequency->setObjectName(QStringLiteral("pbFrequency"));
    pbFrequency->setRange(10, 2000);
    for (QWidget* w : std::initializer_list<QWidget*>{cbNode, panCursor, chkChan2, pbFrequency})
        top->addWidget(w);
    top->addStretch(1);

    auto* gain = new QVBoxLayout;
    scrlGain = new QScrollBar(Qt::Vertical, this);
    scrlGain->setObjectName(QStringLiteral("scrlGain"));
    scrlGain->setRange(0, 100);
    panGain = new QLabel(QStringLiteral("100"), this);
    panGain->setObjectName(QStringLiteral("panGain"));
    gain->addWidget(scrlGain, 1);
    gain->addWidget(panGain);

    buildChart();
    auto* body = new QHBoxLayout;
    body->addWidget(chtSpectrum, 1);
    body->addLayout(gain);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    connect(cbNode, &QComboBox::activated, this, [this](int i) { pane->NodeChosen(i); });
    connect(chkChan2, &QCheckBox::clicked, this, [this](bool on) { pane->Chan2Clicked(on); });
    // filling is set while ShowGain moves the bar, so the pane's own update does not come back as
    // a GainMoved.
    connect(scrlGain, &QScrollBar::valueChanged, this, [this](int v) {
        if (!filling)
            pane->GainMoved(v);
    });
    // Start runs once every widget and connection exists, so any view call it makes finds them.
    pane->Start();
    // The bar sits at 0 after setRange, and valueChanged fires only on a change, so GainMoved is
    // reached here only if the start position is not 0.
    scrlGain->setValue(SpectrumPane::StartGainPosition);
}

TbaSpectrumForm::~TbaSpectrumForm()
{
    pane->Stop();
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
        // The first series added, "Max", is also the series that mapToPosition and mapToValue use
        // through series.value(0).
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
    // The overlay is a child of the viewport and is sized to it on each resize in eventFilter.
    overlay = new TLevelOverlay(this, chtSpectrum->viewport());
    overlay->setObjectName(QStringLiteral("panLevels"));
    // Any of these three signals resends the dB range and the plot's pixel width together with the
    // Hz range.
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
    // Chart values map to scene coordinates, and then to view coordinates for the overlay.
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
    // No event is consumed here; the base filter gives the result.
    return TBasicAppForm::eventFilter(Watched, e);
}

void TbaSpectrumForm::MouseAt(const QPointF& Pos)
{
    const QList<QAbstractSeries*> series = chtSpectrum->chart()->series();
    // The viewport position goes to the scene and then to axis values through the first series.
    const QPointF v = chtSpectrum->chart()->mapToValue(chtSpectrum->mapToScene(Pos.toPoint()), series.value(0));
    pane->MouseAt(v.x(), v.y());
}

void TbaSpectrumForm::AddNode(int Node) { cbNode->addItem(QString::number(Node), Node); }
void TbaSpectrumForm::SelectNode(int Index) { cbNode->setCurrentIndex(Index); }

void TbaSpectrumForm::ShowGain(int Percent)
{
    panGain->setText(QString::number(Percent));
    filling = true;
    // The bar runs inverted: 70 percent puts it at 30.
    scrlGain->setValue(100 - Percent);
    filling = false;
}

// Clamped to the bar's own 10..2000 range.
void TbaSpectrumForm::ShowStartKHz(int KHz) { pbFrequency->setValue(std::clamp(KHz, 10, 2000)); }

void TbaSpectrumForm::ClearLevels()
{
    levels.clear();
    // Clearing only repaints the overlay; the chart's series stay empty.
    overlay->update();
}

void TbaSpectrumForm::ShowLevels(const QVector<SpectrumPane::TLevel>& Levels)
{
    levels = Levels;
    overlay->update();
}

void TbaSpectrumForm::ShowCursor(const QString& Text) { panCursor->setText(Text); }
