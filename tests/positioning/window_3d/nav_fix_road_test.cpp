// Fixes through the positioning pane into the chart world: each processed reply moves the ship
// and the tracked vehicle, feeds their trails and pings their marks, and the auto-centre choice
// decides which of them the view follows.

#include "positioning/calc/quor_nav_calc_processor.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/quor_nav_rig.h"
#include "positioning/window_3d/pellix_nav_fixture.h"
#include "scene/chart_3d_world/marker_visual.h"
#include "scene/chart_3d_world/snail_factory.h"
#include "scene/chart_3d_world/snail_mark_manager.h"
#include "scene/scene/mobile.h"
#include "scene/scene/model_component.h"

#include <QComboBox>
#include <QScrollBar>

#include <algorithm>

using namespace PellixNavTest;

namespace {

class NavFixRoad : public TPellixNavFixture
{
protected:
    // The window on a replayed log (fixes are computed again through the job), the job a fixed
    // datum, the chart at 1:1000 without "PPI Max".
    std::unique_ptr<TbaPellixNavForm> road()
    {
        replaying = true;
        makeJob(0);
        console.reg.WriteBool(formPath, QStringLiteral("ChartShowFullPPI"), false);
        auto form = shown();
        form->ScaleSlider()->setValue(5);
        return form;
    }

    static void fix(TbaPellixNavForm& Form, double X, double Y, uint8_t ReplyFlag = 1)
    {
        Form.Nav().NavData(QuorNavRig::navMsg(QuorNavRig::fixRec(X, Y, -10, 1, ReplyFlag)).view(), {});
    }

    static TD3DVector gridToWorld(TCN_D3DWorldModel& W, double E, double N)
    {
        return TD3DVector(float(E - W.ChartOriginE), 0, float(N - W.ChartOriginN));
    }

    static int trailPoints(const TMobile& M)
    {
        if (!M.SnailTrail)
            return 0;
        return int(std::count_if(M.SnailTrail->Points.begin(), M.SnailTrail->Points.end(),
                                 [](const auto& P) { return P.Valid; }));
    }
};

void expectAt(const TD3DVector& Got, const TD3DVector& Want)
{
    EXPECT_NEAR(Got.x, Want.x, 0.01);
    EXPECT_NEAR(Got.z, Want.z, 0.01);
}

} // namespace

TEST_F(NavFixRoad, RepliesPlaceShipAndVehicleFeedTrailsAndPingMarks)
{
    auto form = road();
    TCN_D3DWorldModel& w = form->World();
    ASSERT_EQ(w.Mobiles.size(), 3u);
    ASSERT_TRUE(w.SnailMarks);
    EXPECT_DOUBLE_EQ(w.GetMapScale(), 1000);

    fix(*form, 30, 40);
    ASSERT_TRUE(form->Nav().Node().FixValid());
    TNAVCoord ship;
    form->Nav().Calc().GetShipCoord(ship);
    expectAt(w.Mobiles[1]->Body->Position, gridToWorld(w, ship.Grid.Grid.Easting, ship.Grid.Grid.Northing));
    const std::array<double, 3>& target = form->Nav().Node().TargetPos();
    expectAt(w.Mobiles[2]->Body->Position, gridToWorld(w, target[0], target[1]));
    const int vehiclePoints = trailPoints(*w.Mobiles[2]);
    EXPECT_GE(vehiclePoints, 1);

    // The vehicle moves 10 m: one more trail point; 0.2 m more: none.
    fix(*form, 40, 40);
    EXPECT_EQ(trailPoints(*w.Mobiles[2]), vehiclePoints + 1);
    fix(*form, 40.2, 40);
    EXPECT_EQ(trailPoints(*w.Mobiles[2]), vehiclePoints + 1);

    // Both marks were pinged: red, not hidden.
    for (const TSnailMarkRec& m : w.SnailMarks->Marks)
        if (m.Mobile == w.Mobiles[2].get()) {
            ASSERT_TRUE(m.Marker);
            EXPECT_NE(m.Marker->State, TMarkerVisual::msHide);
        }
}

TEST_F(NavFixRoad, GPSFixWithoutRepliesMovesOnlyTheShip)
{
    auto form = road();
    TCN_D3DWorldModel& w = form->World();
    ASSERT_EQ(w.Mobiles.size(), 3u);
    const TD3DVector vehicle = w.Mobiles[2]->Body->Position;
    TNavMarkEntry e;
    e.ShipX = w.ChartOriginE + 120;
    e.ShipY = w.ChartOriginN + 80;
    e.Slots[1].Valid = true;
    e.Slots[1].X = w.ChartOriginE + 500;
    form->Pane().UpdateWorldMobiles(e, true, 1);
    expectAt(w.Mobiles[1]->Body->Position, TD3DVector(120, 0, 80));
    expectAt(w.Mobiles[2]->Body->Position, vehicle);
}

TEST_F(NavFixRoad, AutoCentreFollowsTheChosenMobile)
{
    auto form = road();
    TCN_D3DWorldModel& w = form->World();
    ASSERT_EQ(w.Mobiles.size(), 3u);
    TNavMarkEntry e;
    e.ShipX = w.ChartOriginE + 100;
    e.ShipY = w.ChartOriginN + 100;
    TNavMarkSlot& slot = e.Slots[1];
    slot.Valid = true;
    slot.X = w.ChartOriginE + 1800;
    slot.Y = w.ChartOriginN + 900;

    // "AutoCentre Sub": the view goes to the vehicle far outside it, never to the ship.
    form->AutoCentreBox()->setCurrentIndex(PellixNav::acSub);
    form->Pane().UpdateWorldMobiles(e, false, 1);
    expectAt(w.ViewCentrePos(), w.Mobiles[2]->Body->Position);
    e.ShipX += 1500;
    form->Pane().UpdateWorldMobiles(e, true, 0);
    expectAt(w.ViewCentrePos(), w.Mobiles[2]->Body->Position);

    // "Always Centre Sub": every fix re-centres, even a step inside the view.
    form->AutoCentreBox()->setCurrentIndex(PellixNav::acAlwaysSub);
    slot.X += 2;
    form->Pane().UpdateWorldMobiles(e, false, 1);
    expectAt(w.ViewCentrePos(), w.Mobiles[2]->Body->Position);
}
