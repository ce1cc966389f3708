#pragma once

// TfrmCNPopupChartDisplay: the chart world's small popup, a thin form over TCNChartDisplaySetup:
// the length of the world's snail trails. Its data object is the chart world (TCN_D3DWorldModel).

#include "positioning/window_3d/popups/cn_chart_display_setup.h"
#include "widgets/popup.h"

class QSpinBox;

class TfrmCNPopupChartDisplay : public TfrmPopup, public TCNChartDisplayView
{
    Q_OBJECT
public:
    // Data must be a TCN_D3DWorldModel; changes wait (Ready false) until Loaded. An Owner that is a
    // TCNChartDisplayHost is told each length the popup gives the world.
    TfrmCNPopupChartDisplay(QWidget* Owner, QObject* Data);
    ~TfrmCNPopupChartDisplay() override;

    void Loaded() override;
    // The world's length again (after the window changed it).
    void Refresh() { setup.Refresh(); }

    QSpinBox* SnailPointsEdit() const { return seSnailPoints; }

    // --- TCNChartDisplayView --------------------------------------------------------------------
    void ShowSnailPoints(int Points) override;

private:
    TCNChartDisplaySetup setup;
    QSpinBox* seSnailPoints = nullptr;
};
