#pragma once

// TbaSpectrumForm: the pane of the Spectrum application: the head list, channel and gain, the
// start of the last sweep, and a chart whose frequency axis defines the sweep. The last sweep's
// levels sit in an overlay on the plot area; a new plot size or axis range, or a double click,
// clears them and asks for a sweep of the plot as it is now. What it does lives in TSpectrumPane.

#include "instruments/service/service_head_form.h"
#include "instruments/service/band_sweep_pane.h"

#include <QPoint>
#include <QVector>

#include <memory>

class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QScrollBar;
class QValueAxis;
class TServiceFrame;

class TbaSpectrumForm : public TServiceHeadForm<TSpectrumPaneView, TSpectrumPane>
{
    Q_OBJECT
public:
    explicit TbaSpectrumForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    static void Register();

    // --- widgets, for the tests ---------------------------------------------------------------
    QProgressBar* FrequencyBar() const { return pbFrequency; }
    QScrollBar* GainBar() const { return scrlGain; }
    QLabel* GainPanel() const { return panGain; }
    QChartView* Chart() const { return chtSpectrum; }
    QValueAxis* FrequencyAxis() const { return hzAxis; }
    QValueAxis* DbAxis() const { return dbAxis; }
    QWidget* Overlay() const { return overlay; }
    // The levels as the latest sweep makes them (a sweep waiting for its frame is taken first).
    const QVector<SpectrumPane::TLevel>& ShownLevels() const;
    // Where a level sits in the overlay; of many levels at once, in their order.
    QPointF LevelPosition(const SpectrumPane::TLevel& L) const;
    QVector<QPoint> LevelPositions(const QVector<SpectrumPane::TLevel>& Levels) const;
    void MouseAt(const QPointF& Pos);
    // The plot as laid out now, to the pane.
    void PlotLaidOut();

    // --- TSpectrumPaneView --------------------------------------------------------------------
    void ShowGain(int Percent) override;
    void ShowStartKHz(int KHz) override;
    void ClearLevels() override;
    void ShowLevels(const QVector<SpectrumPane::TLevel>& Levels) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    class TLevelOverlay;
    void buildChart();

    QProgressBar* pbFrequency = nullptr;
    QScrollBar* scrlGain = nullptr;
    QLabel* panGain = nullptr;
    QChartView* chtSpectrum = nullptr;
    QValueAxis* hzAxis = nullptr;
    QValueAxis* dbAxis = nullptr;
    QWidget* overlay = nullptr;
    TLevelOverlay* levelOverlay = nullptr;
    QVector<SpectrumPane::TLevel> levels;
    // Sweeps come as fast as the head answers: the overlay shows the latest once a frame.
    TServiceFrame* frame = nullptr;
    QVector<SpectrumPane::TLevel> nextLevels;
};
