// The chart world's "frmCNPopupChartDisplay" popup: its logic on a recording view, then the form
// offscreen, over a real chart world loaded with its default scene, whose trails take the length.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/window_3d/popups/cn_chart_display_host.h"
#include "positioning/window_3d/popups/cn_chart_display_setup.h"
#include "positioning/window_3d/popups/popup_cn_chart_display.h"
#include "scene/chart_3d_world/chart_world_model.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/scene/mobile.h"

#include "support/scoped_env.h"
#include "support/scripted_shell_prompts.h"

#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records every length the setup asks the view to show, in order, so a test can check both the
// value and that it was shown once.
class TRecordingCNChartDisplayView : public TCNChartDisplayView
{
public:
    std::vector<int> Points;
    void ShowSnailPoints(int P) override { Points.push_back(P); }
};

// Records every length the setup tells the window, so a test can see which changes were passed on.
struct TRecordingCNChartDisplayHost : TCNChartDisplayHost
{
    std::vector<int> Lengths;
    void ChartSnailLengthChanged(int Length) override { Lengths.push_back(Length); }
};

// A chart world on its default scene in a data folder of its own: the ship's and the vehicle's
// trails.
struct ChartWorldRig
{
    // Declaration order matters. settings points at hive, so hive comes first. world is declared
    // last, so it is destroyed first, while settings and the temporary folder it uses still exist.
    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    Registry::RegHive hive;
    TRegistryCtrl settings{nullptr, &hive};
    TestSupport::TScriptedShellPrompts prompts;
    std::unique_ptr<TCN_D3DWorldModel> world = std::make_unique<TCN_D3DWorldModel>();

    ChartWorldRig()
    {
        EXPECT_TRUE(dir.isValid());
        // Points the data folder inside the temporary directory, so the world's default scene
        // loads and writes there rather than in the user's data.
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
        world->SetRegistry(&settings);
        // The world needs its registry, Loaded, then a trail length before Initialize. Both trails
        // then start at 25. On failure, the world's pending messages are printed.
        world->Loaded();
        world->SetSnailLength(25);
        world->Initialize();
        EXPECT_TRUE(world->Initialized()) << qPrintable(world->PendingMessages().join(u'\n'));
    }

    // The length of every trail, in mobile order.
    std::vector<int> trailLengths() const
    {
        std::vector<int> lengths;
        // Skips empty mobile slots and mobiles without a trail, so the list has one entry per real
        // trail: two for the default scene.
        for (const auto& m : world->Mobiles)
            if (m && m->SnailTrail)
                lengths.push_back(m->SnailTrail->PointCount());
        return lengths;
    }
};

TEST(PellixNavPopups, ChartDisplayLengthReachesEveryTrailWithinTheEditsRange)
{
    struct Case
    {
        int Asked, Taken;
    };
    ChartWorldRig r;
    ASSERT_EQ(r.trailLengths(), (std::vector<int>{25, 25})) << "the ship's and the vehicle's";
    // The lengths taken are held to 10–1000, the edit's range: 5, 0 and -3 become 10, and 100000
    // becomes 1000. Each case sees the previous case's length, so every case must set both trails
    // and show the result exactly once.
    for (const Case& c : {Case{50, 50}, Case{10, 10}, Case{1000, 1000}, Case{5, 10}, Case{0, 10}, Case{-3, 10},
                          Case{100000, 1000}}) {
        TRecordingCNChartDisplayView view;
        TCNChartDisplaySetup setup(view, r.world.get());
        setup.SnailPointsClicked(c.Asked, true);
        EXPECT_EQ(r.world->SnailLength(), c.Taken) << c.Asked;
        EXPECT_EQ(r.trailLengths(), (std::vector<int>{c.Taken, c.Taken})) << c.Asked;
        EXPECT_EQ(view.Points, std::vector<int>{c.Taken}) << "the world's length shows after the change";
    }
}

TEST(PellixNavPopups, ChartDisplayWaitsUntilReadyAndOutlivesItsWorld)
{
    ChartWorldRig r;
    TRecordingCNChartDisplayView view;
    TCNChartDisplaySetup setup(view, r.world.get());
    setup.Refresh();
    EXPECT_EQ(view.Points, std::vector<int>{25});
    // The false flag means not ready: the click is ignored and both trails stay at 25.
    setup.SnailPointsClicked(60, false);
    EXPECT_EQ(r.world->SnailLength(), 25);
    EXPECT_EQ(r.trailLengths(), (std::vector<int>{25, 25}));

    // After the world is destroyed, the setup must neither write nor show. The view keeps only the
    // 25 from before.
    r.world.reset();
    setup.SnailPointsClicked(60, true);
    setup.Refresh();
    EXPECT_EQ(view.Points, std::vector<int>{25}) << "nothing shows without the world";

    TRecordingCNChartDisplayView none;
    // A setup built with no world at all must do nothing on Refresh or a click.
    TCNChartDisplaySetup noWorld(none, nullptr);
    noWorld.Refresh();
    noWorld.SnailPointsClicked(60, true);
    EXPECT_TRUE(none.Points.empty());
}

// The window keeps the length it is told, the one the world took; a closed window is not told.
TEST(PellixNavPopups, ChartDisplayTellsTheWindowTheLengthTaken)
{
    ChartWorldRig r;
    TRecordingCNChartDisplayView view;
    TRecordingCNChartDisplayHost host;
    // A plain QObject stands in for the window whose lifetime decides whether the host is told.
    auto window = std::make_unique<QObject>();
    TCNChartDisplaySetup setup(view, r.world.get(), &host, window.get());
    setup.SnailPointsClicked(60, false);
    setup.SnailPointsClicked(5000, true);
    setup.SnailPointsClicked(60, true);
    // Trace of the host's list. The not-ready 60 is dropped, 5000 is told as the 1000 taken, and
    // the ready 60 is told as 60.
    EXPECT_EQ(host.Lengths, (std::vector<int>{1000, 60})) << "not before ready, and within the edit's range";
    window.reset();
    // With the window gone, the world still takes 80, but the host is not told, so its list stays
    // at two.
    setup.SnailPointsClicked(80, true);
    EXPECT_EQ(r.world->SnailLength(), 80);
    EXPECT_EQ(host.Lengths.size(), 2u);
}

TEST(PellixNavPopups, ChartDisplayFormShowsAndSetsTheWorldsTrailLength)
{
    ChartWorldRig r;
    QWidget window;
    window.resize(640, 480);
    window.show();
    QPoint posn(30, 40);
    QPointer<TfrmCNPopupChartDisplay> popup;
    // Opens the form over the world as its data object and the window as parent. The form must
    // come out at posn, (30, 40), with its edit holding the world's 25.
    TfrmPopup::OpenPopup<TfrmCNPopupChartDisplay>(r.world.get(), &window, &posn, popup, true);
    ASSERT_TRUE(popup);
    TfrmCNPopupChartDisplay& p = *popup;
    EXPECT_EQ(p.windowTitle(), "frmCNPopupChartDisplay");
    EXPECT_EQ(p.pos(), QPoint(30, 40));
    auto* label = p.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Chart Snail Length");
    QSpinBox* edit = p.SnailPointsEdit();
    EXPECT_EQ(edit->toolTip(), "Number of Rings");
    EXPECT_EQ(edit->value(), 25);
    EXPECT_EQ(edit->minimum(), 10);
    EXPECT_EQ(edit->maximum(), 1000);
    EXPECT_EQ(r.trailLengths(), (std::vector<int>{25, 25})) << "opening changes nothing";

    // Changing the spin box writes the world at once, and both trails follow.
    edit->setValue(40);
    EXPECT_EQ(r.world->SnailLength(), 40);
    EXPECT_EQ(r.trailLengths(), (std::vector<int>{40, 40}));

    // The window's own edit changed the length: the popup shows it when told.
    r.world->SetSnailLength(120);
    p.Refresh();
    EXPECT_EQ(edit->value(), 120);
    EXPECT_EQ(r.trailLengths(), (std::vector<int>{120, 120})) << "showing is no change";

    // The world goes first (it goes with the window's form): the popup stays quiet.
    r.world.reset();
    // The world is gone: the edit keeps what it was set to, and neither the change nor Refresh may
    // reach the world.
    edit->setValue(70);
    p.Refresh();
    EXPECT_EQ(edit->value(), 70);
    delete popup.data();
}

} // namespace
