#pragma once

// TbaTestForm: the pane of the Test application: the head list, frequency, channel, TVG,
// transmit and the two gains, over a chart of the head's 500 samples in dB with its detections
// and the calibration marks. What it does lives in THeadTestPane.

#include "instruments/service/head_test_pane.h"
#include "instruments/service/service_head_form.h"

#include <QPointF>
#include <QVector>

#include <memory>

class QCategoryAxis;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QScrollBar;
class QSpinBox;
class QValueAxis;
class TServiceFrame;

// Registers the Test and Spectrum applications' forms for atTestSonar and atSpectrum. Call once
// before the first pane is made.
void RegisterHeadTestApps();

class TbaTestForm : public TServiceHeadForm<THeadTestPaneView, THeadTestPane>
{
    Q_OBJECT
public:
    explicit TbaTestForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    static void Register();

    // --- widgets, for the tests ---------------------------------------------------------------
    QSpinBox* FrequencyBox() const { return sbFrequency; }
    QLabel* FrequencyPanel() const { return panFrequency; }
    QCheckBox* TvgBox() const { return chkTvgOn; }
    QCheckBox* TxBox() const { return chkTxOn; }
    QScrollBar* GainLBar() const { return scrlGainL; }
    QScrollBar* GainRBar() const { return scrlGainR; }
    QLabel* GainPanel() const { return panGain; }
    QLabel* GainCaption() const { return Panel1; }
    QChartView* Chart() const { return chtTest; }
    // The line and detections as the latest reply makes them (a reply waiting for its frame is
    // drawn first). They are painted over the chart, in the colours of its empty "Db" and
    // "Detects" series.
    const QVector<QPointF>& DbPoints() const;
    const QVector<QPointF>& DetectPoints() const;
    QLineSeries* DbSeries() const { return dbSeries; }
    QScatterSeries* DetectSeries() const { return detectSeries; }
    QWidget* TraceOverlay() const { return trace; }
    QCategoryAxis* TimeAxis() const { return timeAxis; }
    QValueAxis* DbAxis() const { return dbAxis; }
    // The mouse at Pos (chart view coordinates).
    void MouseAt(const QPointF& Pos);

    // --- THeadTestPaneView --------------------------------------------------------------------
    void ShowFrequency(int KHz) override;
    void EnableChan2(bool Enabled, bool Checked) override;
    void EnableGainR(bool Enabled) override;
    void ShowGains(int GainL, int GainR) override;
    void ShowDb(const QVector<QPointF>& Points) override;
    void ShowDetects(const QVector<QPointF>& Points) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    class TTraceOverlay;
    void buildChart();

    QSpinBox* sbFrequency = nullptr;
    QLabel* panFrequency = nullptr;
    QCheckBox* chkTvgOn = nullptr;
    QCheckBox* chkTxOn = nullptr;
    QScrollBar* scrlGainL = nullptr;
    QScrollBar* scrlGainR = nullptr;
    QLabel* panGain = nullptr;
    QLabel* Panel1 = nullptr;
    QChartView* chtTest = nullptr;
    QLineSeries* dbSeries = nullptr;
    QScatterSeries* detectSeries = nullptr;
    QCategoryAxis* timeAxis = nullptr;
    QValueAxis* dbAxis = nullptr;
    // Replies come as fast as the head answers: the chart shows the latest once a frame.
    TServiceFrame* frame = nullptr;
    QVector<QPointF> nextDb, nextDetects;
    bool dbOwed = false, detectsOwed = false;
    QVector<QPointF> shownDb, shownDetects;
    QWidget* trace = nullptr;
    TTraceOverlay* traceOverlay = nullptr;
};
