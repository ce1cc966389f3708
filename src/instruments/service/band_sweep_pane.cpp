/*
 * Turns spectrum replies into chart levels and drives the controller from the plot. The pane owns
 * the controller, whose OnSpectrum callback feeds Spectrum. PlotGeometry and DoubleClick set the
 * next sweep's span and point count through PlotChanged. Spectrum skips repeats, first by the raw
 * sweep and dB range and then by the levels it makes. clearLevels forgets both, so the next sweep
 * is shown.
 */
#include "instruments/service/band_sweep_pane.h"

#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "instruments/service/con_band_sweep.h"

#include <algorithm>
#include <cmath>

namespace SpectrumPane {

int64_t StartHz(const TSpectReplyRec& Rec)
{
    // The sum is done in 64 bits so that a frequency below the offset gives a negative start
    // rather than wrapping.
    return int64_t(DdsWordToFreq(Rec.StartWord, TConServiceHead::ScanImageType)) - int64_t(TConServiceHead::RxOffsetHz);
}

QVector<TLevel> Levels(const TSpectReplyRec& Rec, double MinDb, double MaxDb)
{
    static const QColor colours[HeadSpectrum::LevelsPerPoint] = {QColor(Qt::blue), QColor(Qt::red),
                                                                 QColor(Qt::white)};
    QVector<TLevel> out;
    out.reserve(qsizetype(Rec.Points()) * HeadSpectrum::LevelsPerPoint);
    const double step = DdsWordToFreq(Rec.StepWord, TConServiceHead::ScanImageType);
    double f = double(StartHz(Rec));
    // Each point's frequency is the start plus k steps: a start of 1000 Hz with a step of 250 Hz
    // gives 1000, 1250, 1500. The point's LevelsPerPoint samples lie one after another in Levels.
    for (int k = 0; k < Rec.Points(); ++k, f += step) {
        for (int j = 0; j < HeadSpectrum::LevelsPerPoint; ++j) {
            const double db = SampleToDb(Rec.Levels[size_t(k * HeadSpectrum::LevelsPerPoint + j)]);
            // Levels outside the dB range are dropped, so a sweep may give fewer than three per
            // point.
            if (db < MinDb || db > MaxDb)
                continue;
            out.append(TLevel{f, db, colours[j]});
        }
    }
    return out;
}

QString CursorText(double X, double Y)
{
    // X is cut to whole kHz and Y is rounded: X = 123456.7 and Y = -12.6 give F=123 KHz, A=-13 Db.
    return QStringLiteral("F=%1 KHz, A=%2 Db").arg(qint64(X) / 1000).arg(qint64(std::nearbyint(Y)));
}

} // namespace SpectrumPane

TSpectrumPane::TSpectrumPane(TSpectrumPaneView& View, const TConsoleParts& Parts)
    : view(View), con(std::make_unique<TConSpectrum>()), heads(View, *con, Parts)
{
    con->OnSpectrum = [this](TConSpectrum*, TNodes, const TSpectReplyRec& Rec) { Spectrum(Rec); };
}

TSpectrumPane::~TSpectrumPane()
{
    Stop();
    // The callback is cleared so that a late reply does not call into a destroyed pane.
    con->OnSpectrum = nullptr;
}

void TSpectrumPane::Start()
{
    GainMoved(SpectrumPane::StartGainPosition);
    con->SetActive(true);
    started = true;
}

void TSpectrumPane::Stop()
{
    if (!started)
        return;
    started = false;
    con->SetActive(false);
}

void TSpectrumPane::Alive(int Node) { heads.Alive(Node); }
void TSpectrumPane::NodeChosen(int Index) { heads.NodeChosen(Index); }

void TSpectrumPane::Chan2Clicked(bool Checked) { con->SetChan2(Checked); }

void TSpectrumPane::GainMoved(int Position)
{
    // Position 25 gives 75 percent; positions outside 0..100 are clamped first.
    const int percent = 100 - std::clamp(Position, 0, 100);
    con->SetGainPercent(percent);
    view.ShowGain(percent);
}

void TSpectrumPane::clearLevels()
{
    shownLevels.clear();
    // Forgetting the sweep lets an identical next reply show on the cleared view.
    shownSweep.reset();
    view.ClearLevels();
}

void TSpectrumPane::PlotChanged(double MinHz, double MaxHz, int WidthPx)
{
    clearLevels();
    // Start and stop must be set before SetPoints, which works out the step from their words and
    // sends the command. For example, 400 pixels give 800 points.
    con->SetStartFrequency(uint32_t(std::clamp(std::nearbyint(MinHz), 0.0, 4294967295.0)));
    con->SetStopFrequency(uint32_t(std::clamp(std::nearbyint(MaxHz), 0.0, 4294967295.0)));
    con->SetPoints(2 * WidthPx);
}

void TSpectrumPane::PlotGeometry(double MinHz, double MaxHz, int WidthPx)
{
    if (MinHz == lastMinHz && MaxHz == lastMaxHz && WidthPx == lastWidth)
        return;
    lastMinHz = MinHz;
    lastMaxHz = MaxHz;
    lastWidth = WidthPx;
    PlotChanged(MinHz, MaxHz, WidthPx);
}

void TSpectrumPane::DoubleClick()
{
    // A negative width means no geometry has arrived yet, so there is no span to sweep again.
    if (lastWidth < 0)
        clearLevels();
    else
        PlotChanged(lastMinHz, lastMaxHz, lastWidth);
}

void TSpectrumPane::MouseAt(double X, double Y)
{
    view.ShowCursor(SpectrumPane::CursorText(X, Y));
}

void TSpectrumPane::SetDbRange(double MinDb, double MaxDb)
{
    minDb = MinDb;
    maxDb = MaxDb;
}

void TSpectrumPane::Spectrum(const TSpectReplyRec& Rec)
{
    // The start is shown for every reply, repeats included.
    view.ShowStartKHz(int(std::clamp<int64_t>(SpectrumPane::StartHz(Rec) / 1000, INT32_MIN, INT32_MAX)));
    TShownSweep sweep{Rec.StartWord, Rec.StepWord, Rec.Levels, minDb, maxDb};
    if (sweep == shownSweep)
        return;
    shownSweep = std::move(sweep);
    QVector<SpectrumPane::TLevel> levels = SpectrumPane::Levels(Rec, minDb, maxDb);
    // Different raw sweeps can give the same levels once the dB range filters them.
    if (levels == shownLevels)
        return;
    shownLevels = levels;
    view.ShowLevels(levels);
}
