/*
 * Tests the pane arrangement for split panels. ArrangePanes lays out up to four panes and their
 * 3-pixel bars in an inner size, from an orientation and each bar's percentage, and writes each
 * bar's Size and Position back. TV4SplitterPanel applies that arrangement to its child panes,
 * tracks mouse drags on bars, and loads and builds its layout string. Geometry is checked as exact
 * rectangles, plus a tiling check that panes and bars cover the area once.
 */
#include "shell/split_geometry.h"
#include "shell/v4_splitter_panel.h"

#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QRubberBand>

namespace {

struct Bars
{
    // Three bars are passed to every arrangement; the orientation and pane count decide how many
    // are used.
    TSplitBar b[3];
    explicit Bars(int p0 = 50, int p1 = 50, int p2 = 50)
    {
        b[0].PosPercent = p0;
        b[1].PosPercent = p1;
        b[2].PosPercent = p2;
    }
};

// Every pixel of the inner area is covered exactly once by a pane or a bar in use.
void expectTiled(const TSplitArrangement& a, int count, const QSize& inner)
{
    // Example: two 400 x 600 panes and one 3 x 600 bar fill 803 x 600.
    int area = 0;
    for (int i = 0; i < count; ++i)
        area += a.Panes[size_t(i)].width() * a.Panes[size_t(i)].height();
    for (int i = 0; i < a.BarCount; ++i)
        area += a.Bars[size_t(i)].width() * a.Bars[size_t(i)].height();
    int overlapBars = 0;   // a cross: the two bars share their crossing
    // In a cross, the 3 x 3 square where the bars meet is counted in both bars, so it is taken off
    // once.
    if (count == 4 && a.BarCount == 2)
        overlapBars = a.Bars[0].intersected(a.Bars[1]).width() * a.Bars[0].intersected(a.Bars[1]).height();
    EXPECT_EQ(area - overlapBars, inner.width() * inner.height());
    const QRect all(QPoint(0, 0), inner);
    for (int i = 0; i < count; ++i) {
        // Hidden or collapsed panes may be empty rather than inside the area.
        EXPECT_TRUE(all.contains(a.Panes[size_t(i)]) || a.Panes[size_t(i)].isEmpty()) << i;
        for (int j = i + 1; j < count; ++j)
            EXPECT_FALSE(a.Panes[size_t(i)].intersects(a.Panes[size_t(j)])) << i << " " << j;
    }
}

// Pane geometry, and a panel placing its panes and bars.
class SplitPanelGeometry : public ::testing::Test
{
protected:
    SplitPanelGeometry()
    {
        // 803 x 603 leaves 800 x 600 beside a 3-pixel bar, so 50 % is 400 across or 300 down.
        panel.resize(803, 603);
        panel.show();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Release events carry no buttons held; other events hold the given button.
        ShellTest::mouse(&panel, type, at, button,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button));
    }

    TV4SplitterPanel panel;
};

} // namespace

TEST_F(SplitPanelGeometry, TwoPanesSideBySide)
{
    Bars bars;
    // Size is the width less the 3-pixel bar. 50 % of 800 puts the bar at 400, and the second pane
    // starts right after it at 403.
    const TSplitArrangement a = ArrangePanes(QSize(803, 600), spVertRight, 2, bars.b);
    EXPECT_EQ(bars.b[0].Size, 800);
    EXPECT_EQ(bars.b[0].Position, 400);
    EXPECT_FALSE(bars.b[0].Horizontal);
    EXPECT_EQ(a.Panes[0], QRect(0, 0, 400, 600));      // x 0..399
    EXPECT_EQ(a.Bars[0], QRect(400, 0, 3, 600));       // 400..402
    EXPECT_EQ(a.Panes[1], QRect(403, 0, 400, 600));    // from 403
}

TEST_F(SplitPanelGeometry, ArrangementsPlaceEachPane)
{
    const QSize inner(403, 303);   // spans of 400 and 300 for a 3-pixel bar
    struct Case { TQXSplitterOrientation o; int count; QRect panes[4]; };
    // Panes are listed in index order. With 50 % bars the halves are 200 and 150, so second halves
    // start at 203 and 153.
    const Case cases[] = {
        {spHorzUp, 1, {QRect(0, 0, 403, 303)}},
        {spHorzDown, 2, {QRect(0, 0, 403, 150), QRect(0, 153, 403, 150)}},
        {spVertLeft, 2, {QRect(0, 0, 200, 303), QRect(203, 0, 200, 303)}},
        // 0 top across; 2 lower left; 1 lower right
        {spHorzDown, 3, {QRect(0, 0, 403, 150), QRect(203, 153, 200, 150), QRect(0, 153, 200, 150)}},
        // 0 upper left; 1 upper right; 2 bottom across
        {spHorzUp, 3, {QRect(0, 0, 200, 150), QRect(203, 0, 200, 150), QRect(0, 153, 403, 150)}},
        // 0 left across; 1 upper right; 2 lower right
        {spVertRight, 3, {QRect(0, 0, 200, 303), QRect(203, 0, 200, 150), QRect(203, 153, 200, 150)}},
        // 0 upper left; 2 lower left; 1 right across
        {spVertLeft, 3, {QRect(0, 0, 200, 150), QRect(203, 0, 200, 303), QRect(0, 153, 200, 150)}},
        // four: 0 upper left, 1 upper right, 2 lower right, 3 lower left
        {spHorzDown, 4, {QRect(0, 0, 200, 150), QRect(203, 0, 200, 150), QRect(203, 153, 200, 150), QRect(0, 153, 200, 150)}},
        {spVertRight, 4, {QRect(0, 0, 200, 150), QRect(203, 0, 200, 150), QRect(203, 153, 200, 150), QRect(0, 153, 200, 150)}},
        {spCross, 4, {QRect(0, 0, 200, 150), QRect(203, 0, 200, 150), QRect(203, 153, 200, 150), QRect(0, 153, 200, 150)}},
        // a cross of three visible panes lays out as spVertRight
        {spCross, 3, {QRect(0, 0, 200, 303), QRect(203, 0, 200, 150), QRect(203, 153, 200, 150)}},
    };
    for (const Case& c : cases) {
        Bars bars;
        const TSplitArrangement a = ArrangePanes(inner, c.o, c.count, bars.b);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(a.Panes[size_t(i)], c.panes[i]) << int(c.o) << "/" << c.count << " pane " << i;
        expectTiled(a, c.count, inner);
    }
}

TEST_F(SplitPanelGeometry, FourPaneRowsAndColumnsHaveTheirOwnBars)
{
    // Bar 0 splits the rows or columns at 50 %, and bars 1 and 2 split each half on their own. In
    // the rows, 25 % of 400 is 100 and 75 % is 300; in the columns, 25 % of 300 is 75 and 75 % is
    // 225.
    Bars bars(50, 25, 75);
    const TSplitArrangement h = ArrangePanes(QSize(403, 303), spHorzUp, 4, bars.b);
    EXPECT_EQ(h.Panes[0], QRect(0, 0, 100, 150));     // bar 1 at 25 % in the upper row
    EXPECT_EQ(h.Panes[3], QRect(0, 153, 300, 150));   // bar 2 at 75 % in the lower row
    expectTiled(h, 4, QSize(403, 303));

    const TSplitArrangement v = ArrangePanes(QSize(403, 303), spVertLeft, 4, bars.b);
    EXPECT_EQ(v.Panes[0], QRect(0, 0, 200, 75));      // bar 1 at 25 % in the left column
    EXPECT_EQ(v.Panes[1], QRect(203, 0, 200, 225));   // bar 2 at 75 % in the right column
    expectTiled(v, 4, QSize(403, 303));
}

TEST_F(SplitPanelGeometry, PercentagesHoldAcrossResizes)
{
    Bars bars(30);
    for (int width : {803, 1203, 203, 3}) {
        // Position is PosPercent of Size with integer division. Width 203 gives Size 200 and
        // Position 60; width 3 gives Size 0 and Position 0.
        ArrangePanes(QSize(width, 100), spVertRight, 2, bars.b);
        EXPECT_EQ(bars.b[0].Size, width - 3);
        EXPECT_EQ(bars.b[0].Position, 30 * (width - 3) / 100) << width;
        EXPECT_EQ(bars.b[0].PosPercent, 30);
    }
}

TEST_F(SplitPanelGeometry, MinAndMaxBoundTheBar)
{
    struct Case { int percent, min, max, position; };
    // Size is 800. 5 % is 40, raised to Min 100; 95 % is 760, lowered to 800 - 150. When Min and
    // Max clash, the Min of 500 is lowered to 300. The clamp moves Position, never PosPercent.
    const Case cases[] = {
        {5, 100, 0, 100},     // raised to Min
        {95, 0, 150, 650},    // lowered to Size - Max
        {50, 100, 150, 400},  // inside: untouched
        {50, 500, 500, 300},  // Min above Size - Max: the upper bound wins
    };
    for (const Case& c : cases) {
        Bars bars(c.percent);
        bars.b[0].Min = c.min;
        bars.b[0].Max = c.max;
        ArrangePanes(QSize(803, 100), spVertRight, 2, bars.b);
        EXPECT_EQ(bars.b[0].Position, c.position) << c.percent << " " << c.min << " " << c.max;
        EXPECT_EQ(bars.b[0].PosPercent, c.percent);
    }
}

TEST_F(SplitPanelGeometry, DraggingSetsTheRoundedPercentage)
{
    TSplitBar b;
    b.Size = 800;
    // PosPercent is Position over Size, rounded half up.
    b.SetPosition(123);   // 15.375 %
    EXPECT_EQ(b.PosPercent, 15);
    b.SetPosition(124);   // 15.5 %
    EXPECT_EQ(b.PosPercent, 16);
    b.SetPosition(800);
    EXPECT_EQ(b.PosPercent, 100);
    // With Size 0 there is nothing to divide by, and the percentage is 0.
    b.Size = 0;           // a panel too small for its bar
    b.SetPosition(0);
    EXPECT_EQ(b.PosPercent, 0);
}

TEST_F(SplitPanelGeometry, PanesFollowThePanelsSize)
{
    // 30 % of 800 is 240; at 1203 wide it is 360, still 30 %.
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("2,2,30,A,B,,")));
    EXPECT_EQ(panel.GetPane(0)->geometry(), QRect(0, 0, 240, 603));
    EXPECT_EQ(panel.GetPane(1)->geometry(), QRect(243, 0, 560, 603));
    panel.resize(1203, 603);
    EXPECT_EQ(panel.GetPane(0)->geometry(), QRect(0, 0, 360, 603));
    EXPECT_EQ(panel.Bar(0).PosPercent, 30);
}

// Hiding panes (a zoom) changes only the arrangement in use: the cross comes back, and is saved.
TEST_F(SplitPanelGeometry, HiddenPanesKeepTheCross)
{
    // Hiding one pane makes the three visible ones lay out as spVertRight, with 40 % of 800 giving
    // 320, while Orientation still reports the cross.
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("4,4,40,60,55,A,B,C,D,,,,")));
    ASSERT_EQ(panel.Orientation(), spCross);
    const QRect crossA = panel.GetPane(0)->geometry();
    panel.GetPane(3)->hide();
    EXPECT_EQ(panel.Orientation(), spCross);
    EXPECT_EQ(panel.GetPane(0)->geometry(), QRect(0, 0, 320, 603)) << "three show: left across";
    for (int i = 1; i < 3; ++i)
        panel.GetPane(i)->hide();
    // With one pane visible it fills the panel, and the saved layout is unchanged by the hiding.
    EXPECT_EQ(panel.GetPane(0)->geometry(), QRect(0, 0, 803, 603));
    EXPECT_EQ(panel.BuildLayout(), QStringLiteral("4,4,40,60,55,A,B,C,D,,,,"));
    for (int i = 1; i < 4; ++i)
        panel.GetPane(i)->show();
    EXPECT_EQ(panel.GetPane(0)->geometry(), crossA);
}

TEST_F(SplitPanelGeometry, DraggingABarSetsItsPercentage)
{
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("2,2,50,A,B,,")));
    std::vector<int> changes;
    panel.OnSplitChange = [&](TV4SplitterPanel*, int bar) { changes.push_back(bar); };
    // x 401 lies on the bar, which covers 400 to 402.
    const QPoint onBar(401, 300);
    mouse(QEvent::MouseMove, onBar, Qt::NoButton);
    EXPECT_EQ(panel.cursor().shape(), Qt::SplitHCursor);
    mouse(QEvent::MouseButtonPress, onBar);
    // Without InstantUpdate a drag only moves a rubber band; the bar keeps its place until
    // release.
    mouse(QEvent::MouseMove, onBar + QPoint(200, 50));
    EXPECT_EQ(panel.Bar(0).Position, 400) << "a tracking line moves, not the bar";
    EXPECT_EQ(panel.findChildren<QRubberBand*>().size(), 1);
    mouse(QEvent::MouseButtonRelease, onBar + QPoint(200, 50));
    // Release at x 601 puts the bar at 600, which is 75 % of 800, starts the second pane at 603
    // and reports one change, for bar 0.
    EXPECT_EQ(panel.Bar(0).PosPercent, 75);
    EXPECT_EQ(panel.GetPane(1)->geometry().left(), 603);
    EXPECT_EQ(changes, std::vector<int>{0});
    EXPECT_TRUE(panel.findChildren<QRubberBand*>().isEmpty());

    // Dragging stops at Min; with InstantUpdate the panes follow at once.
    panel.InstantUpdate = true;
    panel.Bar(0).Min = 100;
    // Pressing on the bar at 600 and dragging to 0 stops at Min 100, and with InstantUpdate pane 0
    // follows at once. 100 of 800 is 12.5 %, rounded to 13.
    mouse(QEvent::MouseButtonPress, QPoint(601, 10));
    mouse(QEvent::MouseMove, QPoint(0, 10));
    EXPECT_EQ(panel.Bar(0).Position, 100);
    EXPECT_EQ(panel.GetPane(0)->width(), 100);
    mouse(QEvent::MouseButtonRelease, QPoint(0, 10));
    EXPECT_EQ(panel.Bar(0).PosPercent, 13);
}

TEST_F(SplitPanelGeometry, CursorsOverBarsAndTheirCrossing)
{
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("4,4,50,50,50,A,B,C,D,,,,")));
    // In this layout the across bar covers y 300 to 302 and the up bar x 400 to 402; their
    // crossing gets the move-both cursor.
    mouse(QEvent::MouseMove, QPoint(100, 301), Qt::NoButton);
    EXPECT_EQ(panel.cursor().shape(), Qt::SplitVCursor);
    mouse(QEvent::MouseMove, QPoint(401, 301), Qt::NoButton);
    EXPECT_EQ(panel.cursor().shape(), Qt::SizeAllCursor);
    // A locked bar shows no split cursor over it.
    panel.Bar(1).Locked = true;
    mouse(QEvent::MouseMove, QPoint(100, 301), Qt::NoButton);
    EXPECT_EQ(panel.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SplitPanelGeometry, TheResizeButtonCollapsesAndRestores)
{
    // This layout splits heights: 600 of 603 less the bar, with 40 % giving 240.
    ASSERT_TRUE(panel.LoadLayout(QStringLiteral("2,0,40,A,B,,")));
    TQXSplitterBarItem& bar = panel.Bar(0);
    bar.ResizeButton = true;
    bar.ResizeDirection = sjDnRight;
    // The first click on the resize button sends the bar to 100 %, filling pane 0; the second
    // restores the 40 % it had.
    for (int click = 0; click < 2; ++click) {
        const QPoint button = panel.Bar(0).ResizeButtonRect().center();
        mouse(QEvent::MouseButtonPress, button);
        mouse(QEvent::MouseButtonRelease, button);
        EXPECT_EQ(panel.Bar(0).PosPercent, click == 0 ? 100 : 40) << click;
        EXPECT_EQ(panel.GetPane(0)->height(), click == 0 ? 600 : 240) << click;
    }
}
