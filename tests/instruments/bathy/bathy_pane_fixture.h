#pragma once

// A Bathy pane on a recording view: every panel's text, frame and greying, the LEDs, beeps, the
// two charts as the widgets would hold them, the info line and the screen mode; with the global
// values, a hive and a clock of its own.

#include "instruments/bathy/bathy_pane.h"
#include "instruments/bathy/bathy_profile.h"
#include "instruments/bathy/con_bathy.h"
#include "sensors/con_globals.h"
#include "sim/sim_bathy.h"
#include "support/globals_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace BathyPaneFixture {

struct TPanelState
{
    QString Text;
    BathyPane::TFrame Frame = BathyPane::frOther;
    bool Grey = false;
    int Shown = 0;
};

class TRecordingBathyView : public TBathyPaneView
{
public:
    TRegistryCtrl* Reg = nullptr;
    QString Key = QStringLiteral("Apps\\Bathy\\Pane1");
    QString HeadKey = QStringLiteral("Heads\\Bathy 40");
    bool Replaying = false, ReplayAtStart = false, Service = false;

    std::array<TPanelState, BathyPane::PanelCount> Panels{};
    std::array<bool, BathyPane::LedCount> LedOn{};
    std::array<QColor, BathyPane::LedCount> LedColour{};
    int Beeps = 0;
    bool AlarmRed = false;
    std::array<QVector<QPointF>, 2> Series;
    int Clears = 0;
    double AxisMin = 0, AxisMax = 0, TimeFrom = 0, TimeTo = 0;
    QString ProfileTitle;
    QColor ProfileColour;
    QVector<QPointF> ProfilePoints;
    int ProfileChanges = 0;   // live points put in or replaced
    std::array<QString, BathyPane::ReadoutCount> Readouts;
    QString Info, InfoHint;
    TInfoKind InfoKind = ikNormal;
    int InfoChanges = 0;
    int Mode = -1;
    QStringList Messages;
    bool Conductivity = false;

    TRegistryCtrl* PaneSettings() const override { return Reg; }
    QString PaneKey() const override { return Key; }
    QString PaneHeadKey() const override { return HeadKey; }
    bool PaneReplaying() const override { return Replaying; }
    bool PaneReplayAtStart() const override { return ReplayAtStart; }
    bool PaneServiceMode() const override { return Service; }
    void PaneMessage(const QString& Text) override { Messages << Text; }
    void ShowMaster(bool, bool) override {}
    void ShowDisplayConductivity(bool Value) override { Conductivity = Value; }

    void ShowPanel(BathyPane::TPanel Panel, const QString& Text, BathyPane::TFrame Frame) override
    {
        TPanelState& p = Panels[Panel];
        p.Text = Text;
        p.Frame = Frame;
        p.Grey = false;
        ++p.Shown;
    }
    void GreyPanels() override
    {
        for (TPanelState& p : Panels)
            p.Grey = true;
    }
    void ShowLed(BathyPane::TLed Led, bool On, const QColor& Colour) override
    {
        LedOn[Led] = On;
        LedColour[Led] = Colour;
    }
    void ShowDepthAlarm(bool Red) override { AlarmRed = Red; }
    void Beep() override { ++Beeps; }
    void ClearTimeSeries() override
    {
        ++Clears;
        for (auto& s : Series)
            s.clear();
    }
    void RemoveTimePoints(BathyPane::TSeries S, int Count) override { Series[S].remove(0, Count); }
    void AppendTimePoint(BathyPane::TSeries S, const QPointF& P) override { Series[S].append(P); }
    void SetDepthAxis(double Min, double Max) override
    {
        AxisMin = Min;
        AxisMax = Max;
    }
    void SetTimeAxis(double From, double To) override
    {
        TimeFrom = From;
        TimeTo = To;
    }
    void ShowProfile(const QString& Title, const QColor& Colour, const QVector<QPointF>& Points) override
    {
        ProfileTitle = Title;
        ProfileColour = Colour;
        ProfilePoints = Points;
    }
    void InsertProfilePoint(int Index, const QPointF& P) override
    {
        ProfilePoints.insert(Index, P);
        ++ProfileChanges;
    }
    void ReplaceProfilePoint(int Index, const QPointF& P) override
    {
        ProfilePoints[Index] = P;
        ++ProfileChanges;
    }
    void ShowReadout(BathyPane::TReadout R, const QString& Text) override { Readouts[R] = Text; }
    void ShowProfileInfo(const QString& Text, const QString& Hint, TInfoKind Kind) override
    {
        Info = Text;
        InfoHint = Hint;
        InfoKind = Kind;
        ++InfoChanges;
    }
    void ShowScreenMode(int M) override { Mode = M; }

    const QString& Text(BathyPane::TPanel P) const { return Panels[P].Text; }
    BathyPane::TFrame Frame(BathyPane::TPanel P) const { return Panels[P].Frame; }
};

// ".BP3" text of the given rows: the index, then the eight columns.
inline QByteArray Bp3Text(const std::vector<std::array<double, 9>>& Rows)
{
    QByteArray text = " BP3 0         Loc_Dens      Mean_Dens     Pressure(psi) Temp(C)       "
                      "Salinity(ppt) Loc_VOS(m/s)  Mean_VOS(m/s) Depth(m @ 1000mBar StdG) \r\n";
    for (const auto& r : Rows) {
        text += ' ' + QByteArray::number(int(r[0]));
        for (int c = 1; c < 9; ++c)
            text += ' ' + QByteArray::number(r[size_t(c)], 'f', 6);
        text += "\r\n";
    }
    return text;
}

// A profile to 120 psi taken by a head without a CT probe: its temperature and salinity
// columns are empty, so live values of those make the chart's points row by row.
inline std::vector<std::array<double, 9>> NoCtProfileRows()
{
    return {{1, 1.02, 0, 1, 0, 0, 1480, 0, 0}, {120, 1.03, 0, 120, 0, 0, 1490, 0, 0}};
}

// The reading of the water a simulated head is in at StampMs, everything measured and valid.
inline TBathyReading DiveReading(const TSimBathyWater& W, double StampMs)
{
    TBathyReading r;
    r.PressureValid = true;
    r.AbsolutePsi = W.AbsolutePsi;
    r.CTValid = true;
    r.Conductivity = W.Conductivity;
    r.Temperature = W.Temperature;
    r.SalinityValid = true;
    r.Salinity = W.Salinity;
    r.DensityValid = true;
    r.LocalDensity = W.Density;
    r.VOSValid = true;
    r.LocalVOS = W.SoundSpeed;
    r.DepthComputed = true;
    r.Depth = W.Depth;
    r.EchoValid = W.Echo;
    r.Echo = W.Echo ? 2 * W.Altitude / W.SoundSpeed / SimBathy::EchoTickSeconds : 0;
    r.VOSMeasured = r.DensityMeasured = r.BaroMeasured = true;
    r.CTConfigured = r.DQConfigured = true;
    r.StampMs = StampMs;
    return r;
}

// A pane with its rig: globals of its own (VOS 1500, density 1.025, manual barometer 1000),
// a hive under "Apps\Bathy\Pane1", the profile loadable from ".BP3" text.
struct TBathyPaneRig
{
    GlobalsFixture::GlobalsRig rig;
    TConGlobals globals;
    TRecordingBathyView view;
    std::unique_ptr<TBathyPane> pane;
    QTemporaryDir dir;

    TBathyPaneRig()
    {
        rig.attach(globals);
        globals.SetVOS(1500);
        globals.SetDensity(1.025);
        globals.SetManualBarometer(1000);
        view.Reg = &rig.reg;
        TConsoleParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        parts.Timers = &rig.timers;
        parts.RegCtrl = &rig.reg;
        parts.Globals = &globals;
        pane = std::make_unique<TBathyPane>(view, parts);
        pane->Start();
    }
    ~TBathyPaneRig() { pane.reset(); }

    TBathyPane& p() { return *pane; }

    // A ".BP3" file of the given rows (index, then the eight columns), loaded as the profile.
    bool loadRows(const std::vector<std::array<double, 9>>& Rows, QString* Error = nullptr)
    {
        const QByteArray text = Bp3Text(Rows);
        const QString path = dir.filePath(QStringLiteral("rows.BP3"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(text);
        f.close();
        return pane->BatClient().LoadProfile(path, Error);
    }
};

} // namespace BathyPaneFixture
