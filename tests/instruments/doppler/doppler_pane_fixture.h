#pragma once

// A Doppler pane on a recording view: every cell, heading, bar, strip-chart point and scroll,
// the track's points, clears and scale, and the read-outs; on a console of its own with the
// head key "Heads\Doppler" (node 70), and records built from counts or from the simulated log.

#include "instruments/doppler/con_doppler.h"
#include "instruments/doppler/doppler_pane.h"
#include "sim/sim_doppler.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace DopplerPaneFixture {

const QString DopplerHeadKey = QStringLiteral("Heads\\Doppler");
constexpr TNodes DopplerNode = 70;

struct TPoint
{
    QColor Colour;
    double X = 0, Y = 0;
};

class TRecordingDopplerView : public TestSupport::TRecordingPaneView<TDopplerPaneView>
{
public:
    std::map<std::tuple<int, int, int>, QString> Cells;   // grid, column, row
    std::map<std::pair<int, int>, QString> Headings;     // grid, column
    std::array<int, TDopplerPane::BeamCount> Bars{};
    std::vector<TPoint> FreqPoints;
    int Scrolls = 0;
    std::vector<TPoint> TrackPoints;
    int TrackClears = 0;
    int Scale = 0;
    QString ScaleLabel, FiltPos, FiltAcc;
    bool MasterCanSend = false, MasterPaused = false;

    QString cell(DopplerPane::TGrid G, int Col, int Row) const
    {
        const auto it = Cells.find({G, Col, Row});
        return it == Cells.end() ? QStringLiteral("<never>") : it->second;
    }

    void ShowMaster(bool CanSend, bool Paused) override
    {
        Calls << QStringLiteral("ShowMaster");
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void ShowCell(DopplerPane::TGrid Grid, int Col, int Row, const QString& Text) override
    {
        Cells[{Grid, Col, Row}] = Text;
    }
    void ShowHeading(DopplerPane::TGrid Grid, int Col, const QString& Text) override { Headings[{Grid, Col}] = Text; }
    void ShowBar(int Beam, int Value) override { Bars[size_t(Beam)] = Value; }
    void DrawFreqPoint(const QColor& Colour, double X, double Y) override { FreqPoints.push_back({Colour, X, Y}); }
    void ScrollFreq() override { ++Scrolls; }
    void ShowPositionScale(int S, const QString& Label) override
    {
        Scale = S;
        ScaleLabel = Label;
    }
    void DrawTrackPoint(const QColor& Colour, double East, double North) override
    {
        TrackPoints.push_back({Colour, East, North});
    }
    void ClearTrack() override { ++TrackClears; }
    void ShowFiltPos(const QString& Text) override { FiltPos = Text; }
    void ShowFiltAcc(const QString& Text) override { FiltAcc = Text; }
};

// Both count sets of every beam alike: Ticks over Cycles with the check count Check; an echo
// time of 18856 us (10 m at 45 degrees); Time1 (and Time2, Time3 after it) in ms of day.
inline TDopplerData Record(uint32_t Time1, const std::array<uint32_t, 4>& Ticks, uint32_t Cycles = 400,
                           uint32_t Check = 400)
{
    TDopplerData d;
    for (int i = 0; i < 4; ++i) {
        d.SetTicks1(i, Ticks[size_t(i)]);
        d.SetCycles1(i, Cycles);
        d.SetCheck1(i, Check);
        d.SetTicks2(i, Ticks[size_t(i)]);
        d.SetCycles2(i, Cycles);
        d.SetCheck2(i, Check);
        d.SetEchoTime(i, 18856);
        d.SetAux16(i, uint16_t(100 + i));
        d.SetAux8(i, uint8_t(200 + i));
    }
    d.SetTime1(Time1);
    d.SetTime2(Time1 + 1);
    d.SetTime3(Time1 + 2);
    return d;
}

// Record n of the simulated log moving as Motion, with the default record.
inline TDopplerData SimRecord(const TSimDopplerMotion& Motion, int n)
{
    const SimDoppler::TData d = SimDopplerRecord(SimDoppler::DefaultParams(), Motion, n);
    return TDopplerData::fromBytes(d.data(), int(d.size()));
}

// A pane on its own console, started; "Params" stored as given (none: the default record).
struct DopplerPaneRig
{
    PaneConsoleFixture::LinkedPaneConsole console;   // heads' messages come through its link
    TRecordingDopplerView view;
    std::unique_ptr<TDopplerPane> pane;

    explicit DopplerPaneRig(const QByteArray* Params = nullptr, bool Replaying = false)
    {
        TRegistryCtrl& reg = console.reg;
        reg.WriteInteger(DopplerHeadKey, QStringLiteral("Node"), DopplerNode);
        reg.WriteInteger(DopplerHeadKey, QStringLiteral("Priority"), 128);
        if (Params)
            reg.WriteBinary(DopplerHeadKey, QStringLiteral("Params"), Params->constData(), int(Params->size()));
        console.give(view, QStringLiteral("Apps\\Doppler\\Doppler"), DopplerHeadKey);
        view.Replaying = Replaying;
        pane = std::make_unique<TDopplerPane>(view, console.parts());
        pane->Start();
    }
    ~DopplerPaneRig() { pane.reset(); }

    TDopplerProcessor& processor() { return pane->Processor(); }
    void feed(const TDopplerData& D) { pane->DopplerData(D); }
};

// The default record's bytes, changed by Edit.
template <class Edit>
QByteArray ParamsBytes(Edit edit)
{
    TDopplerParams p = TDopplerParams::Default();
    edit(p);
    return QByteArray(reinterpret_cast<const char*>(p.Bytes.data()), int(p.Bytes.size()));
}

} // namespace DopplerPaneFixture
