/*
 * Turns each Doppler record from the controller into grid texts, beam bars, strip-chart points, a
 * solved velocity, a dead-reckoned position and altitudes, all shown through the view. The
 * constructor sizes a text store per grid and wires the controller's callbacks; Start then gives
 * the head its key and activates it. DopplerData drives the processor in a fixed order, showing
 * each stage's results before the next stage runs. Every cell write goes through show, which keeps
 * a copy so Cell can read back what was shown, and the filtered grid reuses a calculated cell that
 * way.
 */
#include "instruments/doppler/doppler_pane.h"

#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "core/sonar_units.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/doppler/con_doppler.h"
#include "shell/pane_logic_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace DopplerPane;

namespace {

// Indexed by TGrid, so the entries must stay in the enum's order; rows beyond a grid's row names
// simply have no name.
const std::array<TGridShape, GridCount> dopplerPaneGrids = {{
    {"gr_DopplerWorlVel", 3, 4, {"", "m/sec", "Position"}, {"X", "Y", "Z"}},
    {"gr_RawData", 5, 9, {"", "Chan 0", "Chan 1", "Chan 2", "Chan 3"},
     {"Ticks1", "Cycles1", "Check1", "Ticks2", "Cycles2", "Check2", "EchoTime", "Aux16", "Aux8"}},
    {"gr_CalcData", 5, 4, {"", "Chan 0", "Chan 1", "Chan 2", "Chan 3"},
     {"dF1 Hz", "V1 mm/s", "dF2 Hz", "V2 mm/s"}},
    {"gr_Filt", 5, 12, {"", "Chan 0", "Chan 1", "Chan 2", "Chan 3"},
     {"V2 mm/s", "Vel2", "SolveIn", "Sigma2", "", "EchoTime", "Range", "Sin45", "Altitude", "Mean Alt"}},
    {"gr_DoppTimes", 2, 3, {}, {"Time1", "Time2", "Time3"}},
    {"gr_Zorvel", 5, 6, {"T= ", "Chan 0", "Chan 1", "Chan 2", "Chan 3"},
     {"Vel2", "Qual2", "Vel1", "Qual1", "Range", "Spare"}},
}};

QString dopplerPaneFixed(double Value, int Decimals)
{
    return QString::number(Value, 'f', Decimals);
}

QString dopplerPaneTwo(uint32_t V, int Width)
{
    // Zero-pads to Width digits; a wider value is printed in full, not cut.
    return QStringLiteral("%1").arg(V, Width, 10, QLatin1Char('0'));
}

} // namespace

namespace DopplerPane {

const TGridShape& GridShape(TGrid Grid)
{
    // An out-of-range grid falls back to the last shape rather than reading past the table.
    return dopplerPaneGrids[std::min<size_t>(Grid, GridCount - 1)];
}

QColor BeamColour(int Beam)
{
    switch (Beam) {
    case 0: return QColor(255, 0, 0);
    case 1: return QColor(0, 128, 0);
    case 2: return QColor(0, 0, 255);
    // Beam 3 and any other index are drawn black.
    default: return QColor(0, 0, 0);
    }
}

QString FormatMsOfDay(uint32_t Ms)
{
    // Worked example: 3723004 ms gives 1 h, 62 % 60 = 2 min, 3723 % 60 = 3 s and 4 ms, so
    // "01:02:03.004"; hours are not wrapped at 24.
    return dopplerPaneTwo(Ms / 3600000u, 2) + QLatin1Char(':') + dopplerPaneTwo(Ms / 60000u % 60u, 2) + QLatin1Char(':')
        + dopplerPaneTwo(Ms / 1000u % 60u, 2) + QLatin1Char('.') + dopplerPaneTwo(Ms % 1000u, 3);
}

QString PositionScaleText(int Scale)
{
    return QStringLiteral("Position Plot Scale = +/- %1metres").arg(Scale);
}

QString PositionText(double East, double North)
{
    // Distance is straight-line from the origin, not the path length.
    return QStringLiteral("%1E  %2N Distance = %3m")
        .arg(dopplerPaneFixed(East, 2), dopplerPaneFixed(North, 2), dopplerPaneFixed(std::hypot(East, North), 2));
}

} // namespace DopplerPane

TDopplerPane::TDopplerPane(TDopplerPaneView& View, const TConsoleParts& Parts)
    : view(View), parts(Parts), dopplerClient(std::make_unique<TConDoppler>()),
      processor(std::make_unique<TDopplerProcessor>())
{
    // Each grid's store holds Cols * Rows texts up front, so show and Cell index it without
    // growing it.
    for (int g = 0; g < GridCount; ++g) {
        const TGridShape& s = GridShape(TGrid(g));
        cells[size_t(g)].resize(size_t(s.Cols * s.Rows));
    }
    TConDoppler& d = *dopplerClient;
    d.setObjectName(QStringLiteral("DopplerClient"));
    d.AutoGetData = true;
    AttachToPane(d, view, parts);
    wireHead();
    startTime = nowSeconds();
}

TDopplerPane::~TDopplerPane()
{
    // Stop only deactivates a started head; the data callback, which captures this, is then
    // dropped.
    Stop();
    dopplerClient->OnDopData = nullptr;
}

void TDopplerPane::wireHead()
{
    TConDoppler& d = *dopplerClient;
    d.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) {
        view.PaneMessage(QStringLiteral("Alive From Head %1").arg(nd));
    };
    d.OnVersion = [this](TConHead*, TNodes nd, const TVersionInfo&) {
        view.PaneMessage(QStringLiteral("Version From Head %1").arg(nd));
    };
    d.OnTimeout = [this](TConHead*, TNodes nd) { view.PaneMessage(QStringLiteral("Timeout From Head %1").arg(nd)); };
    // The controller has just taken the record from the configuration's bytes.
    d.OnBBUser = [this](TConHead*, TNodes nd, const TUserCfg&) {
        view.PaneMessage(QStringLiteral("BBUser From Head %1").arg(nd));
        // The processor's parameters are refreshed whenever the head's configuration or parameters
        // arrive, here and in OnParams.
        processor->UpdateParams(dopplerClient->Params());
    };
    d.OnParams = [this](TConHead*, TNodes nd) {
        view.PaneMessage(QStringLiteral("Params To Head %1").arg(nd));
        processor->UpdateParams(dopplerClient->Params());
    };
    d.OnMaster = [this](TConHead*, TNodes nd) {
        // Master changes for other nodes are ignored.
        if (nd == dopplerClient->Node())
            view.ShowMaster(dopplerClient->CanSend(), dopplerClient->Paused);
    };
    d.OnDopData = [this](TConDoppler*, const TDopplerData& Data) { DopplerData(Data); };
}

double TDopplerPane::nowSeconds() const
{
    // The console's clock is used when one is given, otherwise local time; a date-time counts
    // days, so multiplying by 86400 gives seconds.
    const TDateTime now = parts.Clock ? parts.Clock->Now() : LocalMsToDateTime(LocalNowMs());
    return now * 86400.0;
}

void TDopplerPane::Start()
{
    TConDoppler& d = *dopplerClient;
    d.Key = view.PaneHeadKey();
    d.SetActive(true);   // the parameters reach the processor through OnParams
    // With lastTime zero, the first record after Start (e.g. Time1 28800000, eight in the morning)
    // is a step far above MaxStepMs, so it is only remembered, not integrated.
    lastTime = 0;
    startTime = nowSeconds();
    SetPositionScale(InitialPositionScale);
    started = true;
    view.ShowMaster(d.CanSend(), d.Paused);
}

void TDopplerPane::Stop()
{
    // Safe to call twice; the destructor calls it again.
    if (!started)
        return;
    started = false;
    dopplerClient->SetActive(false);
}

void TDopplerPane::SaveSettings()
{
    // Saved only when the view has a settings store and is not replaying a log.
    if (view.PaneSettings() && !view.PaneReplaying())
        dopplerClient->SaveSettings();
}

void TDopplerPane::SetPaused(bool Value)
{
    TConDoppler& d = *dopplerClient;
    d.Paused = Value;
    // Pausing stops automatic fetches; resuming also requests a record at once.
    d.AutoGetData = !Value;
    if (!Value)
        d.RequestData();
    view.ShowMaster(d.CanSend(), Value);
}

void TDopplerPane::EditConfig()
{
    dopplerClient->EditConfig();
}

// --- data ------------------------------------------------------------------------------------------

void TDopplerPane::show(TGrid Grid, int Col, int Row, const QString& Text)
{
    const TGridShape& s = GridShape(Grid);
    // Coordinates outside the grid are dropped, neither stored nor shown. Index example: gdCalc
    // has 5 columns, so column 3 row 2 is slot (2 - 1) * 5 + 3 - 1 = 7.
    if (Col < 1 || Col > s.Cols || Row < 1 || Row > s.Rows)
        return;
    cells[Grid][size_t((Row - 1) * s.Cols + Col - 1)] = Text;
    view.ShowCell(Grid, Col, Row, Text);
}

QString TDopplerPane::Cell(TGrid Grid, int Col, int Row) const
{
    const TGridShape& s = GridShape(Grid);
    if (Col < 1 || Col > s.Cols || Row < 1 || Row > s.Rows)
        return {};
    return cells[Grid][size_t((Row - 1) * s.Cols + Col - 1)];
}

void TDopplerPane::DopplerData(const TDopplerData& Data)
{
    TDopplerProcessor& p = *processor;
    p.SetData(Data);
    if (AccFilt)
        p.AcceptanceFilter();
    // With the acceptance filter on, the grids show the processor's filtered copy of the record;
    // otherwise the record as received.
    const TDopplerData shown = AccFilt ? p.Data() : Data;
    showRawData(shown);
    showCalcData(shown);
    // Each display step follows the processing step whose results it shows, so reordering these
    // calls would show the previous record's values.
    p.ProcessBeams();
    showSummary();
    p.TakeBeamVelocities();
    showFilteredData();
    Eigen::Vector3d v;
    // Solves the world velocity from the filtered beam inputs weighted by the summary's quality
    // values, then stores it for integration and display.
    p.SolveVelocity(true, p.SolveInput(), v, p.BeamSummary().Quality2s());
    p.Velocity = v;
    showVelocity();

    // Signed: a record older than the last integrates backwards; a gap (or the day's wrap) is
    // only remembered.
    const int64_t d = int32_t(Data.Time1() - lastTime);
    lastTime = Data.Time1();
    if (std::llabs(d) <= MaxStepMs) {
        Integrate(double(d) / 1000.0);
        showPosition();
    }
    p.CalcAltitude();
    showAltitude();
}

void TDopplerPane::Integrate(double Dt)
{
    TDopplerProcessor& p = *processor;
    const double cx = p.Velocity.x() * Dt, cy = p.Velocity.y() * Dt;
    // The path length adds each step's horizontal length, so it grows even when the track doubles
    // back; vertical motion is not counted.
    totalDistance += std::hypot(cx, cy);
    p.Position.x() += cx;
    p.Position.y() += cy;
    p.Position.z() += p.Velocity.z() * Dt;
}

void TDopplerPane::showRawData(const TDopplerData& D)
{
    for (int i = 0; i < BeamCount; ++i) {
        const int c = BeamColumn(i);
        const std::array<uint32_t, 9> v = {D.Ticks1(i), D.Cycles1(i), D.Check1(i), D.Ticks2(i), D.Cycles2(i),
                                           D.Check2(i), D.EchoTime(i), D.Aux16(i), D.Aux8(i)};
        for (size_t r = 0; r < v.size(); ++r)
            show(gdRaw, c, int(r) + 1, QString::number(v[r]));
    }
    show(gdTimes, 2, 1, FormatMsOfDay(D.Time1()));
    show(gdTimes, 2, 2, FormatMsOfDay(D.Time2()));
    show(gdTimes, 2, 3, FormatMsOfDay(D.Time3()));
}

void TDopplerPane::showCalcData(const TDopplerData& D)
{
    const TDopplerParams& params = dopplerClient->Params();
    for (int i = 0; i < BeamCount; ++i) {
        const int c = BeamColumn(i);
        double df = 0, v = 0;
        // A count set without cycles or ticks, or parameters without a clock or F0, shows empty
        // cells rather than a quotient of zeros.
        if (TDopplerProcessor::CalcShift(params, D.Ticks1(i), D.Cycles1(i), df, v)) {
            show(gdCalc, c, 1, dopplerPaneFixed(df, 1));
            show(gdCalc, c, 2, dopplerPaneFixed(v, 1));
        } else {
            show(gdCalc, c, 1, QString());
            show(gdCalc, c, 2, QString());
        }
        if (TDopplerProcessor::CalcShift(params, D.Ticks2(i), D.Cycles2(i), df, v)) {
            show(gdCalc, c, 3, dopplerPaneFixed(df, 1));
            show(gdCalc, c, 4, dopplerPaneFixed(v, 1));
            // The bar shows the second shift rounded and clamped to -1000..1000, e.g. 1234.6 Hz
            // shows as 1000.
            view.ShowBar(i, std::clamp(RoundInt(df), BarMin, BarMax));
            // Raw points are drawn only when filtered plotting is off, the beam is ticked, and
            // either every point is wanted or the second count set used exactly PlottedCycles
            // cycles.
            if (!PlotFilt && PlotBeam[size_t(i)] && (PlotAll || D.Cycles2(i) == PlottedCycles))
                view.DrawFreqPoint(BeamColour(i), 0, df);
        } else {
            show(gdCalc, c, 3, QString());
            show(gdCalc, c, 4, QString());
            view.ShowBar(i, 0);
        }
    }
    // The chart scrolls once per record, after all beams, and only in the mode that drew these
    // points.
    if (!PlotFilt)
        view.ScrollFreq();
}

void TDopplerPane::showSummary()
{
    const TBeamSummary& s = processor->BeamSummary();
    for (int i = 0; i < BeamCount; ++i) {
        const int c = BeamColumn(i);
        show(gdSummary, c, 1, QString::number(s.Vel2(i)));
        show(gdSummary, c, 2, QString::number(s.Quality2(i)));
        show(gdSummary, c, 3, QString::number(s.Vel1(i)));
        show(gdSummary, c, 4, QString::number(s.Quality1(i)));
        show(gdSummary, c, 5, QString::number(s.Range(i)));
        show(gdSummary, c, 6, QString::number(s.Spare(i)));
    }
    // Column 1's heading is replaced by the summary's time byte on every record.
    view.ShowHeading(gdSummary, 1, QStringLiteral("T= %1").arg(s.TimeByte()));
}

void TDopplerPane::showFilteredData()
{
    const TDopplerProcessor& p = *processor;
    for (int i = 0; i < BeamCount; ++i) {
        const int c = BeamColumn(i);
        const size_t b = size_t(i);
        // Copies the V2 text already shown in the calculated grid, so it is empty when that beam's
        // shift could not be calculated.
        show(gdFilt, c, 1, Cell(gdCalc, c, 4));
        show(gdFilt, c, 2, dopplerPaneFixed(p.Vel2()[b], 3));
        show(gdFilt, c, 3, dopplerPaneFixed(p.SolveInput()[b], 3));
        show(gdFilt, c, 4, dopplerPaneFixed(p.Sigma2()[b], 3));
        if (PlotFilt && PlotBeam[b])
            view.DrawFreqPoint(BeamColour(i), 0, p.SolveInput()[b]);
    }
    if (PlotFilt)
        view.ScrollFreq();
}

void TDopplerPane::showVelocity()
{
    const Eigen::Vector3d& v = processor->Velocity;
    for (int r = 0; r < 3; ++r)
        show(gdWorldVel, 2, r + 1, dopplerPaneFixed(v[r], 3));
}

void TDopplerPane::showPosition()
{
    const Eigen::Vector3d& pos = processor->Position;
    for (int r = 0; r < 3; ++r)
        show(gdWorldVel, 3, r + 1, dopplerPaneFixed(pos[r], 3));
    const double dist = std::hypot(pos.x(), pos.y());
    const double time = nowSeconds() - startTime;
    // Distance from the origin as a percentage of the path travelled: 2 m after 40 m of travel
    // gives 5.0%; 100% before any travel, which also avoids dividing by zero.
    const double error = totalDistance > 0 ? dist * 100 / totalDistance : 100;
    view.ShowFiltAcc(QStringLiteral("Dist %1m TotalDist %2m DistError %3%  Time %4")
                         .arg(dopplerPaneFixed(dist, 2), dopplerPaneFixed(totalDistance, 2), dopplerPaneFixed(error, 1),
                              dopplerPaneFixed(time, 1)));
    // East across, north up.
    view.DrawTrackPoint(QColor(Qt::black), pos.y(), pos.x());
}

void TDopplerPane::showAltitude()
{
    const TDopplerProcessor& p = *processor;
    for (int i = 0; i < BeamCount; ++i) {
        const int c = BeamColumn(i);
        const size_t b = size_t(i);
        // Echo times come from the processor's copy of the record, which is the filtered one when
        // the acceptance filter is on; row 5 is left empty.
        show(gdFilt, c, 6, QString::number(p.Data().EchoTime(i)));
        show(gdFilt, c, 7, dopplerPaneFixed(p.Range()[b], 3));
        show(gdFilt, c, 8, dopplerPaneFixed(p.Sin45()[b], 3));
        show(gdFilt, c, 9, dopplerPaneFixed(p.Altitude()[b], 3));
    }
    // The mean altitude goes only in column 2 of row 10.
    show(gdFilt, 2, 10, dopplerPaneFixed(p.MeanAltitude, 3));
}

// --- track -----------------------------------------------------------------------------------------

void TDopplerPane::ResetPosition()
{
    // Besides the processor's position, the track, the path length and the elapsed-time origin all
    // restart together.
    processor->ResetPosition(true);
    view.ClearTrack();
    totalDistance = 0;
    startTime = nowSeconds();
}

void TDopplerPane::SetPositionScale(int Scale)
{
    // Zero or negative scales become 1.
    positionScale = std::max(Scale, 1);
    view.ShowPositionScale(positionScale, PositionScaleText(positionScale));
}

void TDopplerPane::TrackMouseMove(double East, double North)
{
    // Only formats the point; the view supplies the logical coordinates under the mouse.
    view.ShowFiltPos(PositionText(East, North));
}
