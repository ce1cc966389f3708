// The logical-coordinate canvas and its panel: the window's mapping both ways, single pixels,
// scrolling, resizing, and the panel's mouse read-out in logical units.

#include "instruments/common/logical_canvas.h"
#include "instruments/common/logical_panel.h"
#include "support/pump.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPoint>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace LogicalPanelTest {

// A mouse event at At on W, as the window system would send it.
inline void logicalPanelMouse(QWidget* W, QEvent::Type Type, Qt::MouseButton Button, const QPoint& At)
{
    // A press reports its own button as held; a release or a move reports none, as Qt does once
    // the button is up.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonPress ? Qt::MouseButtons(Button) : Qt::MouseButtons();
    // The global position comes from mapToGlobal so the event is consistent; sendEvent delivers it
    // at once, so the callbacks have run when this returns.
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Button, held, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// A canvas whose every pixel differs, so that a move shows where each one came from.
TLogicalCanvas numberedCanvas(int W, int H)
{
    TLogicalCanvas c(QSize(W, H));
    // SetWindow takes left, right, top and bottom; with top 0 and bottom -H, logical y is minus
    // the row.
    c.SetWindow(0, W, 0, -H);   // one unit per pixel, Y down
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            c.DrawPixel(QColor(x, y, 7), x, -y);
    return c;
}

TEST(LogicalPanel, DefaultWindowMapsCornersAndCentreBothWays)
{
    TLogicalCanvas c(QSize(200, 100));
    // The default window runs from -1 to 1 on both axes: 200 pixels over 2 units gives 100, and
    // 100 pixels from top 1 to bottom -1 gives -50, negative because Y grows upward.
    EXPECT_DOUBLE_EQ(c.XScale(), 100.0);
    EXPECT_DOUBLE_EQ(c.YScale(), -50.0);
    struct Case { double X, Y; int Px, Py; };
    // For example, (0.5, -0.5) gives column (0.5 + 1) * 100 = 150 and row (-0.5 - 1) * -50 = 75.
    const Case cases[] = {{0, 0, 100, 50}, {1, 1, 200, 0}, {-1, -1, 0, 100}, {-1, 1, 0, 0}, {0.5, -0.5, 150, 75}};
    for (const Case& k : cases) {
        EXPECT_EQ(c.LogicalToPixelX(k.X), k.Px) << k.X;
        EXPECT_EQ(c.LogicalToPixelY(k.Y), k.Py) << k.Y;
        EXPECT_DOUBLE_EQ(c.PixelToLogicalX(k.Px), k.X);
        EXPECT_DOUBLE_EQ(c.PixelToLogicalY(k.Py), k.Y);
    }
}

TEST(LogicalPanel, EmptyWindowScalesOneToOneAndWidthSetterMovesTheRightEdge)
{
    TLogicalCanvas c(QSize(200, 100));
    // A window of zero width and height falls back to a scale of 1 instead of dividing by zero, so
    // logical 10 is column 10 - 3 = 7.
    c.SetWindow(3, 3, -2, -2);
    EXPECT_DOUBLE_EQ(c.XScale(), 1.0);
    EXPECT_DOUBLE_EQ(c.YScale(), 1.0);
    EXPECT_EQ(c.LogicalToPixelX(10), 7);

    // One logical unit per pixel across, from -1: logical 0 is column 1.
    c.SetLogicalLeft(-1);
    // The width sets the right edge from the left edge: -1 + 200 = 199. Logical 0 is then column
    // (0 + 1) * 1 = 1.
    c.SetLogicalWidth(200);
    EXPECT_DOUBLE_EQ(c.LogicalRight(), 199);
    EXPECT_DOUBLE_EQ(c.XScale(), 1.0);
    EXPECT_EQ(c.LogicalToPixelX(0), 1);
    c.SetLogicalTop(1000);
    // The bottom is 1000 - 2000 = -1000, and the scale is 100 / -2000 = -0.05, so logical 0 is row
    // (0 - 1000) * -0.05 = 50.
    c.SetLogicalHeight(2000);
    EXPECT_DOUBLE_EQ(c.LogicalBottom(), -1000);
    EXPECT_EQ(c.LogicalToPixelY(0), 50);
    EXPECT_EQ(c.LogicalToPixelY(1000), 0);
}

TEST(LogicalPanel, HalvesRoundToEvenAndFarPointsStayInRange)
{
    TLogicalCanvas c(QSize(10, 10));
    c.SetWindow(0, 10, 0, -10);   // one unit per pixel, Y down
    // Exact halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 give 2, and -3.5 in Y maps
    // to 3.5, which gives 4.
    EXPECT_EQ(c.LogicalToPixelX(0.5), 0);
    EXPECT_EQ(c.LogicalToPixelX(1.5), 2);
    EXPECT_EQ(c.LogicalToPixelX(2.5), 2);
    EXPECT_EQ(c.LogicalToPixelY(-3.5), 4);
    // Points beyond the int range clamp to its ends instead of overflowing.
    EXPECT_EQ(c.LogicalToPixelX(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(c.LogicalToPixelX(-1e300), std::numeric_limits<int>::min());
}

TEST(LogicalPanel, DrawPixelSetsOnePixelAndIgnoresPointsOffThePicture)
{
    TLogicalCanvas c(QSize(200, 100));
    const QImage before = c.Image();
    // The default window puts logical (0, 0) at pixel (100, 50), the only pixel expected to
    // change.
    c.DrawPixel(Qt::red, 0, 0);
    int changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            changed += c.Pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(c.Pixel(100, 50), qRgb(255, 0, 0));

    // (1, 1) maps to column 200, just past the right edge; the others are no numbers or far off.
    const double inf = std::numeric_limits<double>::infinity();
    const QImage drawn = c.Image();
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {1, 1}, {5, 0}, {0, -3}, {std::nan(""), 0}, {0, inf}, {-inf, 0}, {1e300, 1e300}})
        c.DrawPixel(Qt::green, x, y);
    EXPECT_EQ(c.Image(), drawn);
}

TEST(LogicalPanel, ScrollMovesThePictureAndKeepsWhatItUncovers)
{
    constexpr int W = 12, H = 9;
    struct Case { int DX, DY; };
    for (const Case k : {Case{1, 0}, Case{3, 2}, Case{0, -1}, Case{-2, 1}, Case{-1, -3}}) {
        TLogicalCanvas c = numberedCanvas(W, H);
        // copy() detaches the saved picture, so the scroll cannot change it through shared image
        // data.
        const QImage old = c.Image().copy();
        c.Scroll(k.DX, k.DY);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Pixel (x, y) takes the old pixel (x - DX, y - DY) when that lies inside;
                // uncovered pixels keep their old value. For a shift of (3, 2), (5, 4) takes old
                // (2, 2), while (1, 4) stays as it was.
                const int sx = x - k.DX, sy = y - k.DY;
                const bool moved = x >= std::max(0, k.DX) && y >= std::max(0, k.DY) && sx >= 0 && sx < W && sy >= 0 && sy < H;
                const QRgb want = moved ? old.pixel(sx, sy) : old.pixel(x, y);
                ASSERT_EQ(c.Pixel(x, y), want) << "scroll " << k.DX << "," << k.DY << " at " << x << "," << y;
            }
    }
    // A move as large as the picture, or none, leaves it alone.
    for (const Case k : {Case{W, 0}, Case{0, -H}, Case{0, 0}}) {
        TLogicalCanvas c = numberedCanvas(W, H);
        const QImage old = c.Image().copy();
        // No pixel has a source inside the picture, or the shift is zero, so every pixel keeps its
        // value.
        c.Scroll(k.DX, k.DY);
        EXPECT_EQ(c.Image(), old);
    }
}

TEST(LogicalPanel, StripChartRunsLeftToRight)
{
    // A new point at logical 0 each record, then one step right: after n records the first
    // point stands n columns right of where it was drawn, and column 0 never takes a point.
    TLogicalCanvas c(QSize(50, 20));
    // From -1 to 49 over 50 columns gives one unit per column with logical 0 at column 1; Y runs
    // from 10 to -10 over 20 rows.
    c.SetWindow(-1, -1 + 50, 10, -10);
    for (int n = 0; n < 5; ++n) {
        c.DrawPixel(Qt::red, 0, n);
        c.Scroll(1, 0);
    }
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(c.Pixel(6 - n, c.LogicalToPixelY(n)), qRgb(255, 0, 0)) << n;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(c.Pixel(0, y), qRgb(255, 255, 255));
}

TEST(LogicalPanel, ResizeKeepsThePictureAndRescales)
{
    TLogicalCanvas c(QSize(20, 10), Qt::white);
    // The default window on 20 by 10 maps (0, 0) to column 10, row 5.
    c.DrawPixel(Qt::blue, 0, 0);   // (10, 5)
    // The window stays -1 to 1, so the scales become 40 / 2 = 20 and 8 / -2 = -4. Old pixels keep
    // their coordinates, and the new area is white.
    c.Resize(QSize(40, 8));
    EXPECT_EQ(c.Size(), QSize(40, 8));
    EXPECT_DOUBLE_EQ(c.XScale(), 20.0);
    EXPECT_DOUBLE_EQ(c.YScale(), -4.0);
    EXPECT_EQ(c.Pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(c.Pixel(30, 5), qRgb(255, 255, 255));
    c.Fill(Qt::black);
    EXPECT_EQ(c.Pixel(10, 5), qRgb(0, 0, 0));
    // At size zero the image is null; drawing and scrolling then change nothing and must not fail.
    c.Resize(QSize(0, 0));
    c.DrawPixel(Qt::red, 0, 0);
    c.Scroll(1, 0);
    EXPECT_TRUE(c.Image().isNull());
}

TEST(LogicalPanel, WidgetFollowsItsSizeAndReportsTheMouseInLogicalUnits)
{
    TLogicalPanel p;
    int resized = 0;
    p.OnResized = [&](TLogicalPanel*) { ++resized; };
    p.resize(200, 100);
    p.show();
    EXPECT_EQ(p.LogicalCanvas().Size(), QSize(200, 100));
    EXPECT_GE(resized, 1);

    struct Seen { Qt::MouseButton Button = Qt::NoButton; double X = 0, Y = 0; int Calls = 0; };
    Seen down, up, move;
    p.OnLogicalMouseDown = [&](TLogicalPanel* s, Qt::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
        EXPECT_EQ(s, &p);
        down = {b, x, y, down.Calls + 1};
    };
    p.OnLogicalMouseUp = [&](TLogicalPanel*, Qt::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
        up = {b, x, y, up.Calls + 1};
    };
    p.OnLogicalMouseMove = [&](TLogicalPanel*, Qt::KeyboardModifiers, double x, double y) {
        move = {Qt::NoButton, x, y, move.Calls + 1};
    };
    // On the default window, (150, 25) is (150 / 100 - 1, 1 - 25 / 50) = (0.5, 0.5); (50, 75) is
    // (-0.5, -0.5), and (100, 50) is (0, 0).
    logicalPanelMouse(&p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 25));
    logicalPanelMouse(&p, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(50, 75));
    logicalPanelMouse(&p, QEvent::MouseMove, Qt::NoButton, QPoint(100, 50));
    EXPECT_EQ(down.Calls, 1);
    EXPECT_EQ(down.Button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(down.X, 0.5);
    EXPECT_DOUBLE_EQ(down.Y, 0.5);
    EXPECT_EQ(up.Button, Qt::RightButton);
    EXPECT_DOUBLE_EQ(up.X, -0.5);
    EXPECT_DOUBLE_EQ(up.Y, -0.5);
    ASSERT_GE(move.Calls, 1);
    EXPECT_DOUBLE_EQ(move.X, 0);
    EXPECT_DOUBLE_EQ(move.Y, 0);

    // What is drawn is what shows.
    p.SetWindow(-1, 1, 1, -1);
    // Logical (0, 0) is pixel (100, 50); its left neighbour keeps the white background.
    p.DrawPixel(QColor(0, 128, 0), 0, 0);
    const QImage shown = p.grab().toImage();
    EXPECT_EQ(shown.pixel(100, 50), qRgb(0, 128, 0));
    EXPECT_EQ(shown.pixel(99, 50), qRgb(255, 255, 255));
}

// Paint events' regions, as the panel receives them.
struct PaintRegions : QObject
{
    // The filter returns false, so each paint event still reaches the panel; the regions are added
    // into one union.
    explicit PaintRegions(QWidget* W) { W->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

TEST(LogicalPanel, APointRepaintsItsPixelAloneAndAScrollTheWhole)
{
    TLogicalPanel p;
    p.resize(200, 100);
    p.show();
    p.SetWindow(-1, 1, 1, -1);
    // Drains the repaints from showing and resizing first, so that only the drawing below is
    // recorded.
    TestSupport::pumpPending();
    PaintRegions seen(&p);
    p.DrawPixel(Qt::red, 0.5, -0.5);   // (150, 75)
    p.DrawPixel(Qt::red, 5, 0);        // off the picture: nothing to show
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !seen.painted.isEmpty(); }));
    // Once a paint has arrived, the remaining events are drained, so any extra region painted
    // would break the equality below.
    TestSupport::pumpPending();
    EXPECT_EQ(seen.painted, QRegion(150, 75, 1, 1));
    EXPECT_EQ(p.grab().toImage().pixel(150, 75), qRgb(255, 0, 0));

    seen.painted = QRegion();
    p.Scroll(1, 0);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !seen.painted.isEmpty(); }));
    // A scroll repaints the whole panel, and the red pixel moves from column 150 to 151.
    EXPECT_EQ(seen.painted, QRegion(p.rect()));
    EXPECT_EQ(p.grab().toImage().pixel(151, 75), qRgb(255, 0, 0));
}

} // namespace LogicalPanelTest
