// The 3-D positioning window's logic on a recording world (the real one underneath, so scene, job
// and chart load as they would) and recording views: the order in which creation and first paint
// reach the world, each call noted with whether the positioning node was running yet.

#include "core/registry_ctrl.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/quor_nav_rig.h"
#include "positioning/records/chart_records.h"
#include "world/chart_world/chart_world_model.h"
#include "world/pellix_nav/pellix_nav_display.h"
#include "world/pellix_nav/pellix_nav_fixture.h"
#include "world/pellix_nav/pellix_nav_form.h"
#include "world/pellix_nav/pellix_nav_pane.h"
#include "world/pellix_nav/pellix_nav_view.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

using namespace PellixNavTest;

namespace {

class TRecordingWorld : public TPellixNavDisplay
{
public:
    TRecordingWorld(TCN_D3DWorldModel& World, QStringList& Log, std::function<bool()> NodeActive)
        : TPellixNavDisplay(World), log(Log), nodeActive(std::move(NodeActive))
    {
    }

    void SetShipOn(bool On) override
    {
        note(QStringLiteral("SetShipOn %1").arg(On));
        TPellixNavDisplay::SetShipOn(On);
    }
    void Initialize() override
    {
        note(QStringLiteral("Initialize"));
        TPellixNavDisplay::Initialize();
        note(QStringLiteral("Initialized"));
    }
    void SetPixelsPerInch(double PPI) override
    {
        note(QStringLiteral("SetPixelsPerInch"));
        TPellixNavDisplay::SetPixelsPerInch(PPI);
    }
    void SetSnailLength(int Length) override
    {
        note(QStringLiteral("SetSnailLength %1").arg(Length));
        TPellixNavDisplay::SetSnailLength(Length);
    }
    void SetCalcProcessor(TQUORNAVCalcProcessor* Processor) override
    {
        note(QStringLiteral("SetCalcProcessor"));
        TPellixNavDisplay::SetCalcProcessor(Processor);
    }
    void SetFogColour(uint32_t Colour) override
    {
        note(QStringLiteral("SetFogColour %1").arg(Colour, 8, 16, QLatin1Char('0')));
        TPellixNavDisplay::SetFogColour(Colour);
    }
    void SetChartVisible(bool On) override
    {
        note(QStringLiteral("SetChartVisible %1").arg(On));
        TPellixNavDisplay::SetChartVisible(On);
    }
    void SetGridOn(bool On) override
    {
        note(QStringLiteral("SetGridOn %1").arg(On));
        TPellixNavDisplay::SetGridOn(On);
    }
    void SetPPIOn(bool On) override
    {
        note(QStringLiteral("SetPPIOn %1").arg(On));
        TPellixNavDisplay::SetPPIOn(On);
    }
    void SetMapInfo(const TNavMapInfo& Info) override
    {
        note(QStringLiteral("SetMapInfo ") + Info.Name);
        TPellixNavDisplay::SetMapInfo(Info);
    }
    void SetMapScale(double Scale) override
    {
        note(QStringLiteral("SetMapScale ") + QLocale::c().toString(Scale, 'f', 0));
        TPellixNavDisplay::SetMapScale(Scale);
    }
    void SetPPIRange(double Metres) override
    {
        note(QStringLiteral("SetPPIRange ") + QLocale::c().toString(Metres, 'f', 0));
        TPellixNavDisplay::SetPPIRange(Metres);
    }
    void ZoomToRange(double Metres) override
    {
        note(QStringLiteral("ZoomToRange ") + QLocale::c().toString(Metres, 'f', 0));
        TPellixNavDisplay::ZoomToRange(Metres);
    }
    void ShowBody(int Mobile, bool On) override
    {
        note(QStringLiteral("ShowBody %1 %2").arg(Mobile).arg(On));
        TPellixNavDisplay::ShowBody(Mobile, On);
    }
    void ShowSeabed(bool On) override
    {
        note(QStringLiteral("ShowSeabed %1").arg(On));
        TPellixNavDisplay::ShowSeabed(On);
    }

private:
    void note(const QString& Call) { log << (nodeActive() ? Call + QStringLiteral(" (node running)") : Call); }

    QStringList& log;
    std::function<bool()> nodeActive;
};

class TRecordingPellixView : public TPellixNavView
{
public:
    void ShowScaleSlider(int, int) override {}
    void ShowScaleIndex(int) override {}
    void ShowCharts(const QStringList&, int) override {}
    void ShowPositionBars(const TBarRange&, const TBarRange&) override {}
    void ShowAutoCentre(int) override {}
    void ShowChartCaption(const QString&) override {}
    void ShowCursorText(const QString&) override {}
    void ShowIsOrtho(bool) override {}
    void ShowChartPanelHeight(int) override {}
    void EnableDTM(bool) override {}
    void EnableShowShip(bool) override {}
    void ShowChartOn(bool) override {}
    void ShowTrackPosStab(int) override {}
    double ScreenPixelsPerInch() const override { return 96; }
};

// The pane over the recording world, as the form makes it: the world on the window's own store,
// 800 x 600 pixels, its WorldInit handed to the pane.
struct TRecordingPaneRig
{
    explicit TRecordingPaneRig(PaneConsoleFixture::PaneConsole& Console) : chartNavReg(nullptr, &Console.reg.Hive())
    {
        chartNavReg.SetRegPath(QString::fromLatin1(TbaPellixNavForm::ChartNavRoot));
        world.SetRegistry(&chartNavReg);
        world.Loaded();
        world.Resize(800, 600);
        Console.give(navView, formPath, QStringLiteral("Heads\\QuorNav 90"));
        auto recording = std::make_unique<TRecordingWorld>(world, log, [this] { return pane && pane->Nav().Node().Active(); });
        pane = std::make_unique<TPellixNavPane>(view, navView, world, Console.parts(), std::move(recording));
        world.OnWorldInit = [this](TD3DWorldModel*) { pane->WorldInit(); };
    }
    ~TRecordingPaneRig()
    {
        pane->Stop();
        world.OnWorldInit = nullptr;
    }

    TRegistryCtrl chartNavReg;
    TCN_D3DWorldModel world;
    QuorNavRig::TRecordingQuorNavView navView;
    TRecordingPellixView view;
    QStringList log;
    std::unique_ptr<TPellixNavPane> pane;
};

// Creation reads the settings before the world takes its trail length; the first paint loads the
// scene (whose WorldInit loads the job and its chart), colours the background, fits "PPI Max",
// loads the job again, applies the switches, fits again, shows the bodies and only then starts
// the node.
TEST_F(PellixNavWindow, CreationAndFirstPaintReachTheWorldInOrder)
{
    makeJob();
    console.reg.WriteInteger(formPath, QStringLiteral("SnailLength"), 40);
    console.reg.WriteBool(formPath, QStringLiteral("ChartShowGrid"), false);
    TRecordingPaneRig r(console);
    TCN_D3DWorldModel& world = r.world;
    QStringList& log = r.log;
    TPellixNavPane* pane = r.pane.get();

    // Creation: the positioning pane's start (the node's range reaches the rings), the settings
    // read ("PPI On" acts at once), then the world's pixels, trail length and calculation.
    pane->Start();
    EXPECT_EQ(log, (QStringList{"SetPPIRange 2", "SetPPIOn 1", "SetPixelsPerInch", "SetSnailLength 40",
                                "SetCalcProcessor"}))
        << qPrintable(log.join(u'\n'));
    EXPECT_TRUE(pane->Loading());
    EXPECT_FALSE(world.Initialized());
    log.clear();

    pane->AfterFirstPaint();
    // The job's chart is selected three times on its first load (the current chart, the list's
    // selection and its change), twice on later loads.
    const QStringList select = {"SetMapInfo Harbour", "SetMapScale 10000"};
    const QStringList ppiMax = {"SetPPIRange 2", "ZoomToRange 2", "SetMapScale 28", "SetPPIOn 1"};
    QStringList expected;
    expected << "Initialize"
             // WorldInit, from within the scene load: the job and its charts, then pixels and trails.
             << "SetPixelsPerInch" << select << select << select << "SetShipOn 0" << "SetPixelsPerInch"
             << "SetSnailLength 40" << "Initialized"
             << "SetFogColour ffa5c9ef" << ppiMax
             // The job again.
             << "SetPixelsPerInch" << select << select << "SetShipOn 0"
             << "SetChartVisible 1" << "SetGridOn 0" << "SetPPIOn 1" << ppiMax
             << "ShowBody 1 0" << "ShowBody 2 1"
             // The node's parameters as it starts: the rings take its range.
             << "SetPPIRange 20";
    EXPECT_EQ(log, expected) << qPrintable(log.join(u'\n'));
    EXPECT_FALSE(pane->Loading());
    EXPECT_TRUE(pane->Nav().Node().Active()) << "started last: no world call was made with the node running";
}


} // namespace
