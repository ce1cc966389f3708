/*
 * Builds the chart popup's snail length editor and zoom clamp box, sends their changes through
 * TChartDisplaySetup and shows the chart's values back through the view methods. Changes reach the
 * chart only once Loaded has set Ready, and only while the chart object still exists.
 */
#include "positioning/popups/popup_chart_display.h"

#include "positioning/chart_2d/chart_track.h"
#include "positioning/popups/snail_length_edit.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

// chart is set before setup, which takes the chart's view; a data object that is not a TChartTrack
// leaves both without a chart.
TfrmPopupChartDisplay::TfrmPopupChartDisplay(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), chart(qobject_cast<TChartTrack*>(Data)),
      setup(*this, chart ? &chart->View() : nullptr)
{
    Q_ASSERT_X(!Data || chart, "TfrmPopupChartDisplay", "the data object is not a chart");
    // Ready stays false through construction, so values shown in the editors here are not taken as
    // the operator's changes.
    Ready = false;
    setObjectName(QStringLiteral("TfrmPopupChartDisplay"));
    setWindowTitle(QStringLiteral("Chart "));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    seSnailPoints = SnailLengthEdit::Add(this, column, ChartDisplaySetup::MinSnailPoints,
                                         ChartDisplaySetup::MaxSnailPoints, [this](int Value) {
                                             // chart is a QPointer, so once the chart is destroyed
                                             // an edit does nothing.
                                             if (chart)
                                                 setup.SnailPointsClicked(Value, Ready);
                                         });
    // The design value shows first; Refresh below replaces it with the chart's own length when
    // there is a chart.
    SnailLengthEdit::Show(*seSnailPoints, ChartDisplaySetup::DesignSnailPoints);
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
    // The client size leaves out the caption strip the layout's top margin reserved.
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupChartDisplay::~TfrmPopupChartDisplay() = default;

void TfrmPopupChartDisplay::Loaded()
{
    TfrmPopup::Loaded();
    // From here on, the operator's edits go to the chart.
    Ready = true;
}

void TfrmPopupChartDisplay::ShowSnailPoints(int Points)
{
    SnailLengthEdit::Show(*seSnailPoints, Points);
}

void TfrmPopupChartDisplay::ShowZoomClamp(bool On)
{
    ckChartScaleZoomClamp->setChecked(On);
}
