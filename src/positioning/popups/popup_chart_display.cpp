#include "positioning/popups/popup_chart_display.h"

#include "positioning/chart/chart_track.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmPopupChartDisplay::TfrmPopupChartDisplay(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), chart(qobject_cast<TChartTrack*>(Data)),
      setup(*this, chart ? &chart->View() : nullptr)
{
    Q_ASSERT_X(!Data || chart, "TfrmPopupChartDisplay", "the data object is not a chart");
    Ready = false;
    setObjectName(QStringLiteral("TfrmPopupChartDisplay"));
    setWindowTitle(QStringLiteral("Chart "));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    Label1 = new QLabel(QStringLiteral("Chart Snail Length"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    seSnailPoints = new QSpinBox(this);
    seSnailPoints->setObjectName(QStringLiteral("seSnailPoints"));
    seSnailPoints->setRange(ChartDisplaySetup::MinSnailPoints, ChartDisplaySetup::MaxSnailPoints);
    seSnailPoints->setValue(ChartDisplaySetup::DesignSnailPoints);
    seSnailPoints->setToolTip(QStringLiteral("Number of Rings"));
    // A typed length counts once it is entered, not digit by digit: each change empties the trails.
    seSnailPoints->setKeyboardTracking(false);
    Label1->setBuddy(seSnailPoints);
    connect(seSnailPoints, &QSpinBox::valueChanged, this, [this](int Value) {
        if (chart)
            setup.SnailPointsClicked(Value, Ready);
    });
    column->addWidget(seSnailPoints);
    ckChartScaleZoomClamp = new QCheckBox(QStringLiteral("Zoom Scale Clamp"), this);
    ckChartScaleZoomClamp->setObjectName(QStringLiteral("ckChartScaleZoomClamp"));
    ckChartScaleZoomClamp->setToolTip(QStringLiteral("Toggle Grid"));
    connect(ckChartScaleZoomClamp, &QCheckBox::clicked, this, [this](bool On) {
        if (chart)
            setup.ZoomClampClicked(On, Ready);
    });
    column->addWidget(ckChartScaleZoomClamp);

    setup.Refresh();
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupChartDisplay::~TfrmPopupChartDisplay() = default;

void TfrmPopupChartDisplay::Loaded()
{
    TfrmPopup::Loaded();
    Ready = true;
}

void TfrmPopupChartDisplay::ShowSnailPoints(int Points)
{
    const QSignalBlocker b(seSnailPoints);
    seSnailPoints->setValue(Points);
}

void TfrmPopupChartDisplay::ShowZoomClamp(bool On)
{
    ckChartScaleZoomClamp->setChecked(On);
}
