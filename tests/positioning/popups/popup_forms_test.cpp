// The two popups offscreen as the positioning window opens them: the "Nav Setup" popup over the
// window (its data object) and the "Chart " popup over the chart control; their boxes reach the
// node, the window and the chart.

#include "popups_rig.h"
#include "positioning/chart_2d/chart_rig.h"
#include "positioning/chart_2d/chart_track.h"
#include "positioning/popups/chart_display_setup.h"
#include "positioning/popups/popup_chart_display.h"
#include "positioning/popups/popup_quor_nav_app_setup.h"
#include "shell/head_pane_view.h"
#include "shell/pane_form.h"
#include "support/pane_console_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace PopupsRig;

// A node with the responder present, ID code index 0 and IDs 0 and 2 in its set, in transponder
// mode, with a shown test window that is both the popup's host and its data object.
struct NavSetupRig
{
    TConQuorNav node;
    TTestNavWindow window;
    QPointer<TfrmPopupQuorNavAppSetup> popup;
    QPoint posn{10, 20};

    NavSetupRig()
    {
        node.ResponderPresent = true;
        node.SetParams(ParamsWith(0, {0, 2}));
        node.SetTransponderMode(true);
        window.Node = &node;
        window.show();
        TfrmPopup::OpenPopup<TfrmPopupQuorNavAppSetup>(&window, &window, &posn, popup, true);
    }
    // The QPointer reads null once the popup has gone, so this delete does nothing after a test
    // has already deleted it.
    ~NavSetupRig() { delete popup.data(); }
};

TEST(PositioningPopups, NavSetupShowsFifteenTranspondersInFourColumns)
{
    NavSetupRig r;
    ASSERT_TRUE(r.popup);
    TfrmPopupQuorNavAppSetup& p = *r.popup;
    EXPECT_EQ(p.windowTitle(), "Nav Setup");
    EXPECT_EQ(p.HintsBox()->text(), "Show Hints");
    EXPECT_TRUE(p.HintsBox()->isChecked());
    // Five ID codes, with index 0 shown as "IdM 1-15"; the box is disabled, so the code cannot be
    // picked here.
    EXPECT_EQ(p.IdCodeBox()->count(), 5);
    EXPECT_EQ(p.IdCodeBox()->currentText(), "IdM 1-15");
    EXPECT_FALSE(p.IdCodeBox()->isEnabled());
    EXPECT_TRUE(p.TransponderGroup()->isVisible());
    EXPECT_EQ(p.TransponderGroup()->title(), "Transponder Selection");
    ASSERT_EQ(p.TransponderBoxes().size(), 15U);
    auto* grid = qobject_cast<QGridLayout*>(p.TransponderGroup()->layout());
    ASSERT_TRUE(grid);
    // Fifteen boxes in four columns need four rows, and the last row holds three.
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->rowCount(), 4);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(p.TransponderBoxes()[size_t(i)]->text(), QStringLiteral("T%1").arg(i + 1));
        // Box i stands for ID i + 1, so with IDs 0 and 2 in the set only box 1 is checked; ID 0 is
        // the responder and is shown by ResponderBox instead.
        EXPECT_EQ(p.TransponderBoxes()[size_t(i)]->isChecked(), i == 1) << i;
    }
    EXPECT_TRUE(p.ResponderBox()->isChecked());
    EXPECT_TRUE(p.ResponderBox()->isEnabled());
    EXPECT_EQ(p.BeepBox()->text(), "BeepOnPingOk");
}

TEST(PositioningPopups, NavSetupBoxesReachNodeAndWindowAsItGoes)
{
    NavSetupRig r;
    TfrmPopupQuorNavAppSetup& p = *r.popup;
    p.HintsBox()->click();
    EXPECT_FALSE(r.window.Hints) << "hints apply at once";
    // These clicks remove the responder (ID 0) and ID 2 and add IDs 5 and 15, which gives the set
    // {5, 15} checked after the close.
    p.ResponderBox()->click();
    p.TransponderBoxes()[1]->click();
    p.TransponderBoxes()[4]->click();
    p.TransponderBoxes()[14]->click();
    p.BeepBox()->click();
    EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{0, 2})) << "the node waits for the close";
    // The ID set and code are written to the node only here, on release and close; afterwards the
    // window is last told to rebuild its snail.
    p.Release();
    delete r.popup.data();
    EXPECT_EQ(IdsOf(r.node.Params()), (std::vector<int>{5, 15}));
    EXPECT_EQ(r.node.Params().IDCodeIdx(), 4);
    EXPECT_TRUE(r.window.Beep);
    EXPECT_EQ(r.window.Calls.last(), "USBLPPIPlotSnailChange");
}

TEST(PositioningPopups, NavSetupOutlivingItsWindowWritesNothing)
{
    TConQuorNav node;
    node.SetParams(ParamsWith(0, {0, 2}));
    // The window is destroyed before the popup, after T5 has been toggled; the node must keep its
    // IDs and code.
    CheckOutlivingItsWindowWritesNothing<TfrmPopupQuorNavAppSetup, TTestNavWindow>(node);
}

// A chart track with a 200 by 100 chart, a snail length of 120 and 80 points in each trail,
// starting at easting 1000 and northing 2000, the values given to addChart.
struct ChartPopupRig
{
    ChartTest::ChartRig charts;
    TChartTrack track;
    QPointer<TfrmPopupChartDisplay> popup;
    QPoint posn;

    ChartPopupRig()
    {
        charts.addChart(QStringLiteral("Harbour"), ChartTest::pixelCoded(200, 100), 200, 100, 1000, 2000);
        TChartView& v = track.View();
        v.ChartRoot = &charts.store;
        v.ChartKey = ChartTest::ChartKey;
        track.resize(400, 300);
        track.show();
        EXPECT_TRUE(v.LoadChart(QStringLiteral("Harbour")));
        v.SetMaxNavPoints(120);
        for (int i = 0; i < 80; ++i)
            for (uint8_t snail : {uint8_t(0), uint8_t(1)}) {
                TNAVSnailPt pt;
                pt.SnailIndex = snail;
                pt.Point.Grid.Easting = 1000 + i;
                pt.Point.Grid.Northing = 2000 + i;
                v.AddSnailPoint(pt);
            }
    }
    ~ChartPopupRig() { delete popup.data(); }

    // The track is both the popup's parent and its data object; opening is left to the test so the
    // view's state can be set first.
    void open() { TfrmPopup::OpenPopup<TfrmPopupChartDisplay>(&track, &track, &posn, popup, true); }
};

TEST(PositioningPopups, ChartPopupShowsAndSetsSnailLengthAndZoomClamp)
{
    ChartPopupRig r;
    TChartView& v = r.track.View();
    ASSERT_EQ(v.Snails[0].Count, 80);
    v.ClampZoom = true;
    r.open();
    ASSERT_TRUE(r.popup);
    TfrmPopupChartDisplay& p = *r.popup;
    EXPECT_EQ(p.windowTitle(), "Chart ");
    EXPECT_EQ(p.SnailPointsEdit()->value(), 120);
    // The spin box's range of 10 to 200 matches the limits the setup applies to an asked length.
    EXPECT_EQ(p.SnailPointsEdit()->minimum(), 10);
    EXPECT_EQ(p.SnailPointsEdit()->maximum(), 200);
    EXPECT_TRUE(p.ZoomClampBox()->isChecked());
    EXPECT_EQ(v.Snails[0].Count, 80) << "opening changes nothing";

    // Setting the spin box applies at once: both trails are emptied and resized to the new length.
    p.SnailPointsEdit()->setValue(50);
    EXPECT_EQ(v.MaxNavPoints(), 50);
    for (const TNavSnailRec& s : v.Snails) {
        EXPECT_EQ(s.Count, 0);
        EXPECT_EQ(s.Capacity, 50);
    }
    p.ZoomClampBox()->click();
    EXPECT_FALSE(v.ClampZoom);
}

} // namespace

namespace {

// A pane form as the positioning window will be one: on the pane kit's App Setup form, and the
// popup's host.
class TTestNavPaneView : public TAppPaneView
{
};

// A pane form that is also the popup's host, so the pane kit's toggle opens the Nav Setup popup
// over it.
class TTestNavPaneForm : public TAppSetupPaneForm<TTestNavPaneView, TfrmPopupQuorNavAppSetup>,
                         public PopupsRig::TTestAppSetupHost
{
public:
    TTestNavPaneForm(const TAppFormArgs& Args, const TConsoleParts&) : TAppSetupPaneForm(Args)
    {
        // The popup is placed at Posn, which is why the pane kit check expects it at (12, 34).
        PlaceAppSetup(this, &Posn);
    }
    // Closing the popup here writes it back before the form's parts go, which the second half of
    // the check depends on.
    ~TTestNavPaneForm() override { CloseAppSetupForm(); }
    QPoint Posn{12, 34};
};

TEST(PositioningPopups, NavSetupToggledByThePaneKitWritesBackAsTheFormGoes)
{
    TConQuorNav node;
    node.ResponderPresent = true;
    // With only the responder in the set, the check's click on box 2 adds ID 3, giving {0, 3};
    // clicking the responder later leaves {3}.
    node.SetParams(PopupsRig::ParamsWith(0, {0}));
    node.SetTransponderMode(true);
    CheckPaneKitToggleWritesBack<TTestNavPaneForm>(node, QStringLiteral("Apps\\Positioning\\Nav"),
                                                   QStringLiteral("Positioning"));
}

} // namespace
