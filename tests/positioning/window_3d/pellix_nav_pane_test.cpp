// The 3-D positioning window's logic on a recording world (the real one underneath, so scene, job
// and chart load as they would) and recording views: the order in which creation and first paint
// reach the world, each call noted with whether the positioning node was running yet, and the
// sonar snapshot's placement.

#include "core/registry_ctrl.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/quor_nav_rig.h"
#include "positioning/window_3d/pellix_nav_display.h"
#include "positioning/window_3d/pellix_nav_fixture.h"
#include "positioning/window_3d/pellix_nav_form.h"
#include "positioning/window_3d/pellix_nav_pane.h"
#include "positioning/window_3d/pellix_nav_view.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/nav_world_assets.h"
#include "scene/chart_data/chart_records.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"
#include "scene/simulator/default_scene.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_registry.h"

#include "support/pump.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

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
    QPoint Origin;
    QRect SnapPanel;
    QImage SnapImage;
    QString SnapLabel;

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
    QPoint WorldOrigin() const override { return Origin; }
    void ShowSonarSnapshot(const QRect& Panel, const QImage& Image, const QString& Label) override
    {
        SnapPanel = Panel;
        SnapImage = Image;
        SnapLabel = Label;
    }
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
    const QStringList ppiMaxAt20 = {"SetPPIRange 20", "ZoomToRange 22", "SetMapScale 277", "SetPPIOn 1"};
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
             // The node's parameters as it starts: the rings take its range and "PPI Max" fits
             // the view to it.
             << "SetPPIRange 20" << ppiMaxAt20;
    EXPECT_EQ(log, expected) << qPrintable(log.join(u'\n'));
    EXPECT_FALSE(pane->Loading());
    EXPECT_TRUE(pane->Nav().Node().Active()) << "started last: no world call was made with the node running";
}


// A bad value on a vehicle's line of the scene: the first paint's load refuses that vehicle and
// says so on the window's status line, loads the rest and starts the node; the operator's notice
// comes once, after the paint, with every refused line in it.
TEST_F(PromptsAndSignals, BadSceneLinesReachTheStatusAndOneNoticeAfterThePaint)
{
    makeJob();
    // A position that is no number or beyond any, a node number past 32 bits.
    const std::pair<int, QString> cases[] = {{5, QStringLiteral("nan")}, {6, QStringLiteral("1e999")},
                                             {15, QStringLiteral("2147483648")}};
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(value.toStdString());
        const QString refused = breakShipLine(field, value);
        prompts.told.clear();
        TRecordingPaneRig r(console);
        r.pane->Start();
        r.pane->AfterFirstPaint();
        EXPECT_TRUE(prompts.told.isEmpty()) << qPrintable(prompts.told.join(u'|'));
        EXPECT_TRUE(r.navView.Messages.contains(refused)) << qPrintable(r.navView.Messages.join(u'|'));
        ASSERT_TRUE(r.world.Initialized());
        ASSERT_EQ(r.world.Mobiles.size(), 3u);
        EXPECT_TRUE(r.world.Mobiles[2] && r.world.Mobiles[2]->Body) << "the vehicle after the bad line loads";
        EXPECT_FALSE(r.pane->Loading());
        EXPECT_TRUE(r.pane->Nav().Node().Active());
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !prompts.told.isEmpty(); }));
        ASSERT_EQ(prompts.told.size(), 1);
        EXPECT_TRUE(prompts.told[0].contains(refused)) << qPrintable(prompts.told[0]);
        QFile::remove(DefaultScene::Folder() + NavWorldAssets::SceneName());
    }
}

// "Test1" of "Sonar Snapshots": the responder's picture, a square of twice its range at the
// world's scale, centred on the tracked vehicle where the world puts it on screen.
TEST_F(PellixNavWindow, SonarSnapshotSitsOnTheVehicleAtTheWorldsScale)
{
    constexpr TNodes Responder = 5;
    makeJob();
    console.reg.WriteBool(formPath, QStringLiteral("ChartShowFullPPI"), false);
    console.reg.WriteInteger(formPath, QStringLiteral("SonarResponderNode"), Responder);
    TRecordingPaneRig r(console);
    TCN_D3DWorldModel& world = r.world;
    TPellixNavPane* pane = r.pane.get();
    r.view.Origin = QPoint(30, 40);
    pane->Start();
    pane->AfterFirstPaint();
    ASSERT_EQ(world.Mobiles.size(), 3u);
    pane->ApplyMapScale(1000);   // 0.264583 m a pixel at 96 pixels an inch
    world.Mobiles[2]->Body->SetPosition(TD3DVector(100, 0, 50));

    pane->SnapTest();
    EXPECT_TRUE(r.view.SnapPanel.isNull()) << "no picture registered for the responder";

    TSonPlot sonar;
    sonar.SetRange(200);   // 20 m: 75.6 pixels
    SetNodeSonPlot(Responder, &sonar);
    pane->SnapTest();
    const QPoint c = world.GridToScreen(originE + 100, originN + 50);
    const int left = 30 + c.x() - 76, top = 40 + c.y() - 76;
    EXPECT_EQ(r.view.SnapPanel, QRect(left - 1, top - 1, 154, 154));
    EXPECT_EQ(r.view.SnapImage.size(), QSize(152, 152));
    EXPECT_EQ(r.view.SnapImage.format(), QImage::Format_RGB888);
    EXPECT_EQ(r.view.SnapLabel, QString::asprintf("%d, %d", left, top));

    // A picture many screens across is not drawn, and the operator is told.
    sonar.SetRange(100000);
    r.view.SnapPanel = QRect();
    pane->SnapTest();
    EXPECT_TRUE(r.view.SnapPanel.isNull());
    EXPECT_EQ(r.navView.Messages.size(), 1);
    SetNodeSonPlot(Responder, nullptr);
}

} // namespace
