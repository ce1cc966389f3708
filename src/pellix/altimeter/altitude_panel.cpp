/*
 * Builds the "Altitude" panel's widgets and carries out the panel view's calls on them. The
 * constructor puts the chart view and the setup button above the LED frame and attaches both
 * series to the time axis and both value axes. ShowAltChart and SetAltAxisMaximum redraw from
 * points and a scale worked out elsewhere. The LED calls relabel, recolour or hide the frame, and
 * LedText and LedColours read back what was last set.
 */
#include "pellix/altimeter/altitude_panel.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLineSeries>
#include <QSet>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace Pellix {

namespace {

// Both LEDs are made with this many digits, so the all-segments background lines up digit for
// digit with the value drawn over it.
constexpr int LedDigits = 6;
const QString LedAllSegments = QStringLiteral("888888");

// Flat segments, no frame and no filled background let the LED frame's own colour show behind the
// digits.
QLCDNumber* makeLed(QWidget* Parent, const char* Name)
{
    auto* led = new QLCDNumber(LedDigits, Parent);
    led->setObjectName(QLatin1String(Name));
    led->setSegmentStyle(QLCDNumber::Flat);
    led->setSmallDecimalPoint(true);
    led->setFrameShape(QFrame::NoFrame);
    led->setAutoFillBackground(false);
    return led;
}

// Segments are drawn in the palette's WindowText colour, so only the digits change and the
// background does not.
void setSegmentColour(QLCDNumber* Led, const QColor& Colour)
{
    QPalette p = Led->palette();
    p.setColor(QPalette::WindowText, Colour);
    Led->setPalette(p);
}

}  // namespace

TAltitudePanel::TAltitudePanel(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("AltitudePanel"));
    // The chart starts without a parent; passing it to the QChartView below gives the view
    // ownership of it.
    auto* chart = new QChart();
    chart->setBackgroundBrush(Qt::black);
    chart->setPlotAreaBackgroundBrush(QColor(0xC0, 0xC0, 0xC0));
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);

    // The current altitude is an area built on this line series; with no lower series, the area
    // fills beneath the line.
    serAltCurrent = new QLineSeries(chart);
    serAltCurrentArea = new QAreaSeries(serAltCurrent);
    serAltCurrentArea->setName(QStringLiteral("Current Altitude"));
    serAltCurrentArea->setColor(Qt::blue);
    serAltCurrentArea->setBorderColor(Qt::blue);
    serAltAverage = new QLineSeries(chart);
    serAltAverage->setName(QStringLiteral("Average Altitude"));
    serAltAverage->setColor(Qt::red);
    chart->addSeries(serAltCurrentArea);
    chart->addSeries(serAltAverage);

    timeAxis = new QCategoryAxis(chart);
    timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    timeAxis->setLabelsColor(Qt::white);
    timeAxis->setLabelsAngle(-90);   // up to twenty times side by side in a narrow panel
    QFont small = timeAxis->labelsFont();
    small.setPointSize(7);
    timeAxis->setLabelsFont(small);
    leftAxis = new QValueAxis(chart);
    rightAxis = new QValueAxis(chart);
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(leftAxis, Qt::AlignLeft);
    chart->addAxis(rightAxis, Qt::AlignRight);
    // Both value axes start at 0..10, the same as the altimeter's initial chart maximum, until
    // SetAltAxisMaximum sets the top.
    for (QValueAxis* a : {leftAxis, rightAxis}) {
        a->setLabelsColor(Qt::white);
        a->setLabelFormat(QStringLiteral("%.0f"));
        a->setTickCount(3);
        a->setRange(0, 10);
    }
    // Each series is attached to the time axis and to both value axes, so the left and right
    // scales read the same heights.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(serAltCurrentArea), static_cast<QAbstractSeries*>(serAltAverage)}) {
        s->attachAxis(timeAxis);
        s->attachAxis(leftAxis);
        s->attachAxis(rightAxis);
    }

    chartAlt = new QChartView(chart, this);
    chartAlt->setObjectName(QStringLiteral("chartAlt"));
    chartAlt->setRenderHint(QPainter::Antialiasing, false);

    butChartSetup = new QToolButton(this);
    butChartSetup->setObjectName(QStringLiteral("butChartSetup"));
    butChartSetup->setText(QStringLiteral("..."));
    butChartSetup->setToolTip(QStringLiteral("Altitude Setup"));
    connect(butChartSetup, &QToolButton::clicked, this, [this] {
        if (OnChartSetup)
            OnChartSetup();
    });

    panDigAlt = new QFrame(this);
    panDigAlt->setObjectName(QStringLiteral("panDigAlt"));
    // The frame paints its own background from the Window colour that SetBackground sets; the LEDs
    // on it paint none.
    panDigAlt->setAutoFillBackground(true);
    panDigAlt->setMinimumHeight(40);
    auto* stack = new QStackedLayout(panDigAlt);
    // StackAll shows both LEDs at once, one over the other, instead of one page at a time.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(2, 2, 2, 2);
    ledSegments = makeLed(panDigAlt, "ledSegments");
    ledSegments->display(LedAllSegments);
    stDigAlt = makeLed(panDigAlt, "stDigAlt");
    stDigAlt->display(QStringLiteral("00.00"));
    ledText = QStringLiteral("00.00");
    stack->addWidget(ledSegments);
    stack->addWidget(stDigAlt);
    // The value LED goes on top, so its digits cover the always-lit background segments.
    stDigAlt->raise();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(chartAlt, 1);
    top->addWidget(butChartSetup, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top, 1);
    layout->addWidget(panDigAlt);

    // These two calls run last because both reach into the chart view and the LED frame built
    // above.
    SetBackground(Qt::black);
    SetLedColours(*Pellix::LedColours(DefaultLedColour));
}

void TAltitudePanel::SetBackground(const QColor& Colour)
{
    chartAlt->chart()->setBackgroundBrush(Colour);
    QPalette p = panDigAlt->palette();
    p.setColor(QPalette::Window, Colour);
    panDigAlt->setPalette(p);
}

// Each series is replaced in one call, from each point's X paired with Current or with Average.
void TAltitudePanel::ShowAltChart(const std::vector<TAltChartPoint>& Points)
{
    QList<QPointF> current, average;
    current.reserve(qsizetype(Points.size()));
    average.reserve(qsizetype(Points.size()));
    for (const TAltChartPoint& P : Points) {
        current.append(QPointF(P.X, P.Current));
        average.append(QPointF(P.X, P.Average));
    }
    serAltCurrent->replace(current);
    serAltAverage->replace(average);

    // A category axis takes each label once: a time seen already is padded with invisible
    // characters to stay apart.
    for (const QString& l : timeAxis->categoriesLabels())
        timeAxis->remove(l);
    // Example: the labels "12:00", "12:00", "12:00" go onto the axis as "12:00", then with one
    // invisible character added, then with two.
    QSet<QString> used;
    for (const TAltChartPoint& P : Points) {
        QString label = P.Label;
        while (used.contains(label))
            label.append(QChar(0x200B));
        used.insert(label);
        timeAxis->append(label, P.X);
    }
    // The range runs from the first point's X to the last. With no points it is 0..1; with one
    // point it runs from that point's X to 1.
    timeAxis->setRange(Points.empty() ? 0 : Points.front().X, Points.size() > 1 ? Points.back().X : 1);
}

void TAltitudePanel::SetAltAxisMaximum(double Maximum)
{
    leftAxis->setRange(0, Maximum);
    rightAxis->setRange(0, Maximum);
}

void TAltitudePanel::ShowLedText(const QString& Text)
{
    ledText = Text;
    stDigAlt->display(Text);
}

void TAltitudePanel::SetLedColours(const TLedColours& Colours)
{
    // Active colours the value digits; Inactive colours the background segments behind them.
    setSegmentColour(stDigAlt, Colours.Active);
    setSegmentColour(ledSegments, Colours.Inactive);
}

void TAltitudePanel::SetLedVisible(bool Visible)
{
    panDigAlt->setVisible(Visible);
}

TLedColours TAltitudePanel::LedColours() const
{
    // Read back from the two LEDs' palettes in the order SetLedColours takes them: the value
    // digits as Active, the background segments as Inactive.
    return {stDigAlt->palette().color(QPalette::WindowText), ledSegments->palette().color(QPalette::WindowText)};
}

}  // namespace Pellix
