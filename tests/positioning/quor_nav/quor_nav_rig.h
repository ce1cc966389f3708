#pragma once

// A positioning pane on a console of its own: a recording view, a PPI with its settings and a
// chart view as its display, and the navigation records the hub would send.

#include "core/con_msg.h"
#include "core/device_defs.h"
#include "core/registry_ctrl.h"
#include "links/usbl_nav_rec.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/files/chart_registry.h"
#include "positioning/quor_nav/quor_nav_pane.h"
#include "positioning/quor_nav/quor_nav_plot_display.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"

#include <QDir>
#include <QImage>
#include <QMap>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace QuorNavRig {

class TRecordingQuorNavView : public TestSupport::TRecordingPaneView<TQuorNavPaneView>
{
public:
    QMap<int, QString> Texts;
    QMap<int, bool> Parts;
    QMap<int, bool> Controls;
    QuorNavStatus::TStatusOut Led;
    int Bar = -1;
    double Compass = -1;
    double Pitch = 0, Roll = 0;
    double VOS = 0;
    bool JobVOS = false;
    bool DisplayChart = false;
    bool MasterCanSend = false, MasterPaused = false;

    void ShowMaster(bool CanSend, bool Paused) override
    {
        Calls << QStringLiteral("ShowMaster");
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void ShowText(QuorNavPane::TText Which, const QString& Text) override { Texts[Which] = Text; }
    void ShowCell(QuorNavPane::TGrid, int, int, const QString&) override { Calls << QStringLiteral("ShowCell"); }
    void ShowPart(QuorNavPane::TPart Which, bool Show) override { Parts[Which] = Show; }
    void EnableControl(QuorNavPane::TControl Which, bool Enable) override { Controls[Which] = Enable; }
    void ShowPingLed(const QuorNavStatus::TStatusOut& L) override { Led = L; }
    void ShowSignalBar(int Position) override { Bar = Position; }
    void ShowCompass(double Heading) override { Compass = Heading; }
    void ShowAttitude(double P, double R) override
    {
        Pitch = P;
        Roll = R;
    }
    void ShowVOS(double Value) override { VOS = Value; }
    void ShowJobVOS(bool Checked) override { JobVOS = Checked; }
    void ShowPanelColours(QRgb, QRgb) override { Calls << QStringLiteral("ShowPanelColours"); }
    void ShowDisplayChart(bool Checked) override { DisplayChart = Checked; }
    void ShowTrackedPosType(int) override { Calls << QStringLiteral("ShowTrackedPosType"); }

    // The chart strip as the form would show it.
    QStringList ChartNames;
    int ChartIndex = -2;
    QuorNavPane::TChartBar East, North;
    int Zoom = -1;
    int ScaleIndex = -2;
    QString ScaleText;
    bool ShowChart = false, ShowGrid = false;
    void ShowCharts(const QStringList& Names, int Index) override
    {
        ChartNames = Names;
        ChartIndex = Index;
    }
    // The widgets raise their change as the pane moves them, as the form's bars and slider do.
    std::function<void(const QuorNavPane::TChartBar& E, const QuorNavPane::TChartBar& N)> BarsMoved;
    std::function<void(int Position)> ZoomMoved;
    void ShowChartBars(const QuorNavPane::TChartBar& E, const QuorNavPane::TChartBar& N) override
    {
        East = E;
        North = N;
        if (BarsMoved)
            BarsMoved(E, N);
    }
    void ShowChartZoom(int Position) override
    {
        Zoom = Position;
        if (ZoomMoved)
            ZoomMoved(Position);
    }
    void ShowMapScale(int Index, const QString& Text) override
    {
        ScaleIndex = Index;
        ScaleText = Text;
    }
    void ShowChartOptions(bool Chart, bool Grid) override
    {
        ShowChart = Chart;
        ShowGrid = Grid;
    }
};

inline const QString PaneKey = QStringLiteral("Apps\\Positioning\\QuorNav");
inline const QString HeadKey = QStringLiteral("Heads\\QuorNav 90");

// The pane on its console, not yet started.
struct PaneRig
{
    PaneConsoleFixture::PaneConsole console;
    TRecordingQuorNavView view;
    TSonPlot plot;
    TSonPlotSettings plotSettings{plot};
    TChartView chart;
    TQuorNavPlotDisplay display{plot, plotSettings, &chart};
    std::unique_ptr<TQuorNavPane> pane;

    explicit PaneRig(bool WithStore = true, bool Replaying = false)
    {
        if (WithStore) {
            console.give(view, PaneKey, HeadKey);
            console.headKey(HeadKey, QStringLiteral("QuorNav"), 90);
        }
        view.Replaying = Replaying;
    }
    void make() { pane = std::make_unique<TQuorNavPane>(view, display, console.parts()); }
    void start()
    {
        if (!pane)
            make();
        pane->Start();
    }
};

// A chart of a job's chart list: a plain bitmap of Width x Height pixels covering SizeX x SizeY
// metres from its bottom-left corner (E, N) in Zone and Band.
struct TJobChart
{
    QString Name;
    int Width = 0, Height = 0;
    double SizeX = 0, SizeY = 0;
    double E = 0, N = 0;
    int Zone = 30;
    char Band = 'U';
};

// Lists Charts for the job JobKey in Reg, their bitmaps written to Folder, Current the job's
// current chart.
inline bool writeJobCharts(TRegistryCtrl& Reg, const QString& JobKey, const QString& Folder,
                           const std::vector<TJobChart>& Charts, const QString& Current, bool ShowGrid = false)
{
    TRegCharts list;
    list.ChartPath = Folder;
    list.CurrentChart = Current;
    list.ShowChart = true;
    list.ShowGrid = ShowGrid;
    for (const TJobChart& c : Charts) {
        QImage img(c.Width, c.Height, QImage::Format_RGB32);
        img.fill(qRgb(200, 220, 240));
        const QString bmp = QDir(Folder).filePath(c.Name + QStringLiteral(".bmp"));
        if (!img.save(bmp, "BMP"))
            return false;
        TRegChartRec r;
        r.Name = c.Name;
        r.BmpPath = bmp;
        r.SizeX = c.SizeX;
        r.SizeY = c.SizeY;
        r.Ellipsoid = 9;
        r.Origin.Easting = c.E;
        r.Origin.Northing = c.N;
        r.Origin.Zone = c.Zone;
        r.Origin.Band = c.Band;
        list.Charts.push_back(r);
    }
    return WriteChartRegistry(Reg.RootKey(), ChartsKeyOf(Reg.RegPath(), JobKey), list, nullptr, &Reg.Hive());
}

// An mtQuorNavData message of Rec from the hub (node 90).
inline TConMsg navMsg(const TUSBLNavRec& Rec, double Time = 45000.5)
{
    TConMsg m(uint16_t(TUSBLNavRec::MsgSize));
    m.setTx(90);
    m.setRx(255);
    m.setMsgType(mtQuorNavData);
    m.setSeq(SeqSingle);
    m.setNode(90);
    m.setTime(Time);
    Rec.serialize(m.data() + ConMsgHeaderSize);
    return m;
}

// A valid fix at local (x, y, z) (stored as the record keeps them).
inline TUSBLNavRec fixRec(double X, double Y, double Z, uint16_t PingID = 1, uint8_t ReplyFlag = 1)
{
    TUSBLNavRec r;
    r.FixType = TUSBLNavRec::FixTypeUsbl;
    r.Spread = 1.0f;
    r.Quality = 0.5f;
    r.ErrEst = 0.25f;
    r.PingID = PingID;
    r.ReplyFlag = ReplyFlag;
    r.PosLocal = {X, Y, Z};
    r.SlantRange = std::sqrt(X * X + Y * Y + Z * Z);
    r.PingTime = 45000.5;
    return r;
}

} // namespace QuorNavRig
