#pragma once

// TSpectrumPane: what a Spectrum pane does apart from its widgets: it lists the heads seen alive
// and takes the first, sets gain and channel, makes the next sweep cover the plot's frequency
// range at two points per pixel whenever the plot's size or range changes (never on a bare
// repaint), and turns each sweep into levels for the overlay (minimum blue, maximum red, average
// white); a sweep whose levels are those shown already is not shown again. Whatever shows goes
// through TSpectrumPaneView.

#include "instruments/service/service_head_pane.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TConSpectrum;
struct TSpectReplyRec;

namespace SpectrumPane {
constexpr double AxisMinHz = 10, AxisMaxHz = 2000000, AxisMinDb = -78, AxisMaxDb = 13.5;
constexpr int StartGainPosition = 25;   // 75 %
// One level of a sweep at a frequency, in chart values.
struct TLevel
{
    double Hz = 0;
    double Db = 0;
    QColor Colour;
    bool operator==(const TLevel&) const = default;
};
// The levels of a sweep that fall inside the left axis (MinDb..MaxDb), three per point.
QVector<TLevel> Levels(const TSpectReplyRec& Rec, double MinDb, double MaxDb);
// The sweep's first frequency (Hz): the start word's receive frequency less 455 kHz.
int64_t StartHz(const TSpectReplyRec& Rec);
// "F=%d KHz, A=%d Db" for the axis values under the mouse.
QString CursorText(double X, double Y);
} // namespace SpectrumPane

class TSpectrumPaneView : public TServiceHeadPaneView
{
public:
    virtual void ShowGain(int Percent) = 0;
    virtual void ShowStartKHz(int KHz) = 0;   // the progress bar
    virtual void ClearLevels() = 0;
    virtual void ShowLevels(const QVector<SpectrumPane::TLevel>& Levels) = 0;   // replaces the last
};

class TSpectrumPane
{
public:
    TSpectrumPane(TSpectrumPaneView& View, const TConsoleParts& Parts);
    ~TSpectrumPane();

    TConSpectrum& SpectClient() { return *con; }
    void Start();   // gain 75 %, the controller activated
    void Stop();

    void NodeChosen(int Index);
    void Chan2Clicked(bool Checked);
    void GainMoved(int Position);   // 0..100: gain % = 100 - position
    // The plot now spans MinHz..MaxHz over WidthPx pixels: the levels go, and the next sweep
    // covers that span at two points per pixel. Called on a new size or range, and on a double
    // click (with the same values): never from a repaint.
    void PlotChanged(double MinHz, double MaxHz, int WidthPx);
    // The plot as laid out now: only a change from the last acts (PlotChanged).
    void PlotGeometry(double MinHz, double MaxHz, int WidthPx);
    // Clears the levels and sends the sweep again for the plot as it is.
    void DoubleClick();
    void MouseAt(double X, double Y);
    // The left axis range the levels are kept inside.
    void SetDbRange(double MinDb, double MaxDb);

    const std::vector<int>& Nodes() const { return heads.Nodes(); }

    void Alive(int Node);
    void Spectrum(const TSpectReplyRec& Rec);

private:
    void clearLevels();

    TSpectrumPaneView& view;
    std::unique_ptr<TConSpectrum> con;
    TServiceHeadNodes heads;
    double lastMinHz = -1, lastMaxHz = -1;
    int lastWidth = -1;
    double minDb = SpectrumPane::AxisMinDb, maxDb = SpectrumPane::AxisMaxDb;
    bool started = false;
    // What the view shows: a head sweeping one span answers the same again and again. The
    // sweep it came from is kept too, so that the same sweep is known without making its levels.
    QVector<SpectrumPane::TLevel> shownLevels;
    struct TShownSweep
    {
        uint32_t StartWord = 0, StepWord = 0;
        std::vector<uint8_t> Levels;
        double MinDb = 0, MaxDb = 0;
        bool operator==(const TShownSweep&) const = default;
    };
    std::optional<TShownSweep> shownSweep;
};
