#pragma once

// TfrmPopupChartDisplay: the chart's "Chart " popup, a thin form over TChartDisplaySetup: the
// snail length of the chart's trails and its zoom scale clamp. Its data object is the chart
// (TChartTrack). The grid and snail boxes of the original design did nothing and are left out.

#include "positioning/popups/chart_display_setup.h"
#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QSpinBox;
class TChartTrack;

class TfrmPopupChartDisplay : public TfrmPopup, public TChartDisplayView
{
    Q_OBJECT
public:
    // Data must be a TChartTrack; changes wait (Ready false) until Loaded.
    TfrmPopupChartDisplay(QWidget* Owner, QObject* Data);
    ~TfrmPopupChartDisplay() override;

    void Loaded() override;

    QSpinBox* SnailPointsEdit() const { return seSnailPoints; }
    QCheckBox* ZoomClampBox() const { return ckChartScaleZoomClamp; }

    // --- TChartDisplayView ----------------------------------------------------------------------
    void ShowSnailPoints(int Points) override;
    void ShowZoomClamp(bool On) override;

private:
    QPointer<TChartTrack> chart;
    TChartDisplaySetup setup;
    QSpinBox* seSnailPoints = nullptr;
    QCheckBox* ckChartScaleZoomClamp = nullptr;
};
