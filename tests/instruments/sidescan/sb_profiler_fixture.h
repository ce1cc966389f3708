#pragma once

// An SB profiler pane's view that keeps what the pane showed, so the pane's logic runs without
// its form; a rig with the settings in a hive of its own; and the lines the pane is fed.

#include "instruments/sidescan/sb_profiler_pane.h"
#include "support/head_line.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace SBProfilerFixture {

class TRecordingSBView : public TestSupport::TRecordingPaneView<TSBProfilerPaneView>
{
public:
    bool ZoomOn = true;
    std::map<int, bool> ShowsMs;

    // Calls holds the lines and echoes by name ("line HF", "echo LF"...); the lines as copies,
    // the last state.
    std::vector<std::pair<TSBChannel, TConMsg>> Lines, Echoes;
    int ZoomMax = -1;
    QString Altitude;
    struct Scale
    {
        QString Suffix;
        double Span = 0;
        QString Hint;
        double Cursor = 0;
    };
    std::map<int, Scale> Scales;
    bool MasterCanSend = false, MasterPaused = false, HeadControlsOn = false, VuskShown = false;
    QString RangeFormat;
    std::map<int, bool> EchoShown;
    bool ZoomShownNow = false, HFShown = false;
    int PlotLoads = 0, PlotSaves = 0;

    static QString name(TSBChannel c) { return c == sbHF ? QStringLiteral("HF") : QStringLiteral("LF"); }

    void PlotLine(TSBChannel Chan, const TConMsgView& Line) override
    {
        Calls << QStringLiteral("line ") + name(Chan);
        Lines.emplace_back(Chan, TConMsg::copyOf(Line));
    }
    void PlotEcho(TSBChannel Chan, const TConMsgView& Line) override
    {
        Calls << QStringLiteral("echo ") + name(Chan);
        Echoes.emplace_back(Chan, TConMsg::copyOf(Line));
    }
    bool ZoomShown() const override { return ZoomOn; }
    void SetZoomRange(int Max) override { ZoomMax = Max; }
    void ShowAltitude(const QString& Text) override { Altitude = Text; }
    bool PlotShowsMs(TSBChannel Chan) const override
    {
        auto it = ShowsMs.find(Chan);
        return it != ShowsMs.end() && it->second;
    }
    void SetScale(TSBChannel Chan, const QString& Suffix, double Span, const QString& Hint) override
    {
        Scale& s = Scales[Chan];
        s.Suffix = Suffix;
        s.Span = Span;
        if (!Hint.isEmpty())
            s.Hint = Hint;
    }
    void SetScaleCursor(TSBChannel Chan, double Pos) override { Scales[Chan].Cursor = Pos; }
    void ShowMaster(bool CanSend, bool Paused) override
    {
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void EnableHeadControls(bool Value) override { HeadControlsOn = Value; }
    void SetRangeFormat(const QString& Format) override { RangeFormat = Format; }
    void ShowVuskPanel(bool Show) override { VuskShown = Show; }
    void ShowEchoPlot(TSBChannel Chan, bool Show) override { EchoShown[Chan] = Show; }
    void ShowZoom(bool Show) override { ZoomShownNow = Show; }
    void ShowHFDisplay(bool Show) override { HFShown = Show; }
    void LoadPlotSettings(TRegistryCtrl&, const QString&) override { ++PlotLoads; }
    void SavePlotSettings(TRegistryCtrl&, const QString&) override { ++PlotSaves; }
};

inline const QString SbAppKey = QStringLiteral("Apps\\SB Profiler\\SB Profiler");
constexpr TNodes SbHeadNode = 30;

struct SbRig : PaneConsoleFixture::PaneConsole
{
    TRecordingSBView view;
    std::unique_ptr<TSBProfilerPane> pane;

    SbRig()
    {
        const QString key = QStringLiteral("Heads\\SBP");
        headKey(key, QStringLiteral("SBP"), SbHeadNode);
        reg.WriteString(SbAppKey, QStringLiteral("Head"), QStringLiteral("SBP"));
        give(view, SbAppKey, key);
    }
    ~SbRig() { pane.reset(); }

    TSBProfilerPane& start()
    {
        pane = std::make_unique<TSBProfilerPane>(view, parts());
        pane->Start();
        return *pane;
    }
};

// A profiler line: d sample bytes counting up from 0 (byte i = i), control word, bearing, and
// a type-5 echo record when Echo (first two-way time in ticks of 0.64 us) is above 0.
inline TConMsg sbLine(int d, uint16_t control, uint16_t bearing = 1600, uint32_t echoTicks = 0)
{
    TestSupport::SonarLine l;
    l.headType = 3;
    l.tx = SbHeadNode;
    l.control = control;
    l.bearing = bearing;
    l.leftLimit = 1600;
    l.rightLimit = 4800;
    for (int i = 0; i < d; ++i)
        l.samples.push_back(uint8_t(i));
    if (echoTicks > 0)
        l.records = TestSupport::detectionsRecord({echoTicks});
    return l.build();
}

} // namespace SBProfilerFixture
