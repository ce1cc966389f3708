#pragma once

// TDopplerPane: what a Doppler pane does, apart from its widgets. It owns the Doppler log's
// controller and the processor, and turns each data record into the grids' texts, the beam
// bars, the strip chart's points, the solved velocity, the dead-reckoned track and the altitude.
// Whatever shows goes through TDopplerPaneView.

#include "instruments/doppler/doppler_processor.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TConDoppler;
class TRegistryCtrl;

namespace DopplerPane {

// The grids; cells are addressed from 1 (column 1 holds the row names, beam i is column i + 2).
enum TGrid : uint8_t { gdWorldVel, gdRaw, gdCalc, gdFilt, gdTimes, gdSummary };
constexpr int GridCount = gdSummary + 1;
struct TGridShape
{
    const char* Name;
    int Cols, Rows;
    // Headings of columns 1.. (fewer: the rest stay empty; none: the grid shows no headings)
    // and the names in column 1 of rows 1...
    std::vector<const char*> Headings;
    std::vector<const char*> RowNames;
};
const TGridShape& GridShape(TGrid Grid);
constexpr int BeamColumn(int Beam) { return Beam + 2; }

constexpr int BarMin = -1000, BarMax = 1000;
constexpr int FreqChartTop = 1000, FreqChartBottom = -1000;
constexpr int InitialPositionScale = 5;
// Time steps longer than this (ms) are not integrated.
constexpr int MaxStepMs = 1000;
// The counts per measurement whose points the strip chart shows unless every point is asked for.
constexpr uint32_t PlottedCycles = 400;

// Beam 0 red, 1 green, 2 blue, 3 black.
QColor BeamColour(int Beam);

// "hh:mm:ss.zzz" of milliseconds of the day, each field zero-padded ("01:02:03.004").
QString FormatMsOfDay(uint32_t Ms);
// "Position Plot Scale = +/- 5metres".
QString PositionScaleText(int Scale);
// The track plot's read-out of a logical point (east, north).
QString PositionText(double East, double North);

} // namespace DopplerPane

class TDopplerPaneView : public TAppPaneView
{
public:
    virtual void ShowMaster(bool CanSend, bool Paused) = 0;
    // Col and Row from 1; an empty text clears the cell.
    virtual void ShowCell(DopplerPane::TGrid Grid, int Col, int Row, const QString& Text) = 0;
    virtual void ShowHeading(DopplerPane::TGrid Grid, int Col, const QString& Text) = 0;
    // Within BarMin..BarMax.
    virtual void ShowBar(int Beam, int Value) = 0;

    // The strip chart: a point at logical (X, Y); the picture moved one pixel to the right.
    virtual void DrawFreqPoint(const QColor& Colour, double X, double Y) = 0;
    virtual void ScrollFreq() = 0;

    // The track plot: its window (+/- Scale metres) and scale label, a point (east, north), the
    // plot cleared to its own colour, and the two read-outs under it.
    virtual void ShowPositionScale(int Scale, const QString& Label) = 0;
    virtual void DrawTrackPoint(const QColor& Colour, double East, double North) = 0;
    virtual void ClearTrack() = 0;
    virtual void ShowFiltPos(const QString& Text) = 0;
    virtual void ShowFiltAcc(const QString& Text) = 0;
};

class TDopplerPane
{
public:
    static constexpr int BeamCount = TDopplerProcessor::BeamCount;

    TDopplerPane(TDopplerPaneView& View, const TConsoleParts& Parts);
    ~TDopplerPane();
    TDopplerPane(const TDopplerPane&) = delete;
    TDopplerPane& operator=(const TDopplerPane&) = delete;

    TConDoppler& DopplerClient() { return *dopplerClient; }
    TDopplerProcessor& Processor() { return *processor; }

    // The creation steps after the widgets exist: the head's key, activation, the time, the
    // track's scale.
    void Start();
    // Settings saved (not for a replay), the head deactivated.
    void Stop();
    void SaveSettings();
    void SetPaused(bool Value);   // the LED's click flips it
    void EditConfig();

    // --- options (the form's check boxes) -----------------------------------------------------
    std::array<bool, BeamCount> PlotBeam{true, true, true, true};
    bool PlotAll = false;
    bool PlotFilt = false;
    bool AccFilt = false;

    // --- data ------------------------------------------------------------------------------------
    void DopplerData(const TDopplerData& Data);
    // Velocity over Dt seconds into the position and the total distance.
    void Integrate(double Dt);
    uint32_t LastTime() const { return lastTime; }
    double TotalDistance() const { return totalDistance; }
    // The texts shown in a grid's cell (1-based); empty when never shown.
    QString Cell(DopplerPane::TGrid Grid, int Col, int Row) const;

    // --- track -----------------------------------------------------------------------------------
    void ResetPosition();
    void SetPositionScale(int Scale);
    int PositionScale() const { return positionScale; }
    void TrackMouseMove(double East, double North);

private:
    void wireHead();
    double nowSeconds() const;
    void show(DopplerPane::TGrid Grid, int Col, int Row, const QString& Text);
    void showRawData(const TDopplerData& D);
    void showCalcData(const TDopplerData& D);
    void showSummary();
    void showFilteredData();
    void showVelocity();
    void showPosition();
    void showAltitude();

    TDopplerPaneView& view;
    TConsoleParts parts;
    std::unique_ptr<TConDoppler> dopplerClient;
    std::unique_ptr<TDopplerProcessor> processor;
    bool started = false;
    uint32_t lastTime = 0;
    double totalDistance = 0;
    double startTime = 0;   // date-time
    int positionScale = DopplerPane::InitialPositionScale;
    std::array<std::vector<QString>, DopplerPane::GridCount> cells;
};
