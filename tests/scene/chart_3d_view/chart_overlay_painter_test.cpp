#include "scene/chart_3d_view/chart_overlay_painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// A loaded chart at 1:1000 and 2 m per pixel on a 400 x 300 control: grid lines every 100 m,
// 50 px apart, the view centred on (1000, 2000) with its lower-left corner at (600, 1700).
struct TOverlayView
{
    TOverlayView()
    {
        display.Loaded = true;
        display.MapScale = 1000;
        display.MetresPerPixel = 2;
        g.SetDisplay(&display);
        g.Resize(400, 300);
        g.ViewCentreE = 1000;
        g.ViewCentreN = 2000;
        g.ViewOriginE = 600;
        g.ViewOriginN = 1700;
        g.ViewCentrePos = {1000, 0, 2000};
        EXPECT_TRUE(SetPPIRange(ppi, 60, g));
        ppi.Position = {1000, 0, 2000};
    }

    // One frame's overlays on a white picture.
    QImage frame(bool GridOn, bool PPIOn, bool& Drew)
    {
        UpdateGrid(northUp, grid, g);
        UpdatePPI(ppi, g);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        Drew = DrawChartOverlays(p, g, northUp, grid, ppi, GridOn, PPIOn);
        return image;
    }

    TNavDisplayInfo display;
    TChartViewGeometry g;
    TNorthUpGridRec northUp;
    TCNGridRec grid;
    TPPIRec ppi;
};

int count(const QImage& Image, QRgb Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == Colour;
    return n;
}

// Pixels of a colour along a whole row or column.
int countRow(const QImage& Image, int Y, QRgb Colour)
{
    int n = 0;
    for (int x = 0; x < Image.width(); ++x)
        n += Image.pixel(x, Y) == Colour;
    return n;
}

const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 128, 0), Black = qRgb(0, 0, 0);

} // namespace

TEST(ChartGrid, OverlayStepsFollowTheSwitches)
{
    struct TCase
    {
        bool gridOn, ppiOn, northUp;
        bool ppi, northUpGrid, ticks;
    };
    const TCase cases[] = {
        {false, false, true, false, false, false}, {true, false, true, false, true, true},
        {true, false, false, false, false, true},   // the chart grid in the head-up view
        {false, true, false, true, false, false},  {true, true, false, true, false, true},
        {true, true, true, true, true, true},
    };
    for (const TCase& c : cases) {
        const TChartOverlaySteps s = ChartOverlaySteps(c.gridOn, c.ppiOn, c.northUp);
        EXPECT_EQ(s.PPI, c.ppi);
        EXPECT_EQ(s.NorthUpGrid, c.northUpGrid);
        EXPECT_EQ(s.GridTicks, c.ticks);
        EXPECT_EQ(s.Any(), c.gridOn || c.ppiOn);
    }
}

TEST(ChartGrid, GridOnInTheHeadUpViewDrawsTheChartGridOnly)
{
    TOverlayView v;
    v.g.SetNorthUp(false);
    v.g.SetViewRotation(0.4);
    bool drew = false;
    const QImage image = v.frame(true, false, drew);
    EXPECT_TRUE(drew);
    EXPECT_GT(count(image, Green), 100);   // ticks, crosses and labels
    EXPECT_EQ(count(image, Black), 0);     // no north-up lines
    EXPECT_EQ(count(image, Red), 0);

    const QImage off = v.frame(false, false, drew);
    EXPECT_FALSE(drew);
    EXPECT_EQ(count(off, Green), 0);
}

TEST(ChartGrid, NorthUpViewDrawsStraightLinesAndTicks)
{
    TOverlayView v;
    v.g.SetNorthUp(true);
    bool drew = false;
    const QImage image = v.frame(true, true, drew);
    EXPECT_TRUE(drew);
    // Northing 1800 lies 50 px above the bottom: a black line across the whole view, the chart
    // grid's green ticks and crosses drawn over it.
    EXPECT_GE(countRow(image, 250, Black), 200);
    EXPECT_GE(countRow(image, 250, Black) + countRow(image, 250, Green), 395);
    EXPECT_LT(countRow(image, 225, Black), 40);   // between lines: only the eastings cross it
    EXPECT_GT(count(image, Green), 100);
    EXPECT_GT(count(image, Red), 100);

    // Ticks off: the chart grid's full lines between the edge points, no crosses.
    SetGridSettings(v.grid, false, 12, QColor(0, 128, 0), 10);
    v.g.SetNorthUp(false);
    const QImage lines = v.frame(true, false, drew);
    int fullRows = 0;
    for (int y = 0; y < 300; ++y)
        fullRows += countRow(lines, y, Green) >= 380;
    EXPECT_GE(fullRows, 4);
}

TEST(ChartGrid, CrossesArePlusShapesOf21Pixels)
{
    TOverlayView v;
    UpdateGrid(v.northUp, v.grid, v.g);
    ASSERT_GE(v.grid.RowCount, 3);
    ASSERT_GE(v.grid.ColCount, 3);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        DrawGridTicks(p, v.grid, v.g);
    }
    const TCNGridCross& c = v.grid.Crosses[2][2];   // grid (800, 1900)
    const int x = int(c.X), y = int(c.Y);
    ASSERT_EQ(x, 100);
    ASSERT_EQ(y, 200);
    for (int d = -10; d <= 10; ++d) {
        EXPECT_EQ(image.pixel(x + d, y), Green) << d;
        EXPECT_EQ(image.pixel(x, y + d), Green) << d;
    }
    for (QPoint off : {QPoint(-11, 0), QPoint(11, 0), QPoint(0, -11), QPoint(0, 11), QPoint(3, 3)})
        EXPECT_EQ(image.pixel(x + off.x(), y + off.y()), qRgb(255, 255, 255)) << off.x() << " " << off.y();
}

TEST(ChartGrid, LabelsReadAlongTheirLines)
{
    TOverlayView v;
    v.g.SetNorthUp(false);
    UpdateGrid(v.northUp, v.grid, v.g);
    // Columns are labelled on the top edge with text turned to read downward: the green of an
    // easting label lies in a tall, narrow box below its tick.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        DrawGridTicks(p, v.grid, v.g);
    }
    const TCNGridLinePoint* column = nullptr;
    for (const TCNGridLinePoint& lp : v.grid.LinePoints)
        if (lp.Kind == gkEasting) {
            column = &lp;
            break;
        }
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->LabelEdge, geTop);
    int minX = 400, maxX = -1, minY = 300, maxY = -1;
    for (int y = 12; y < 120; ++y)
        for (int x = column->LabelEnd.x() - 20; x <= column->LabelEnd.x() + 20; ++x)
            if (image.valid(x, y) && image.pixel(x, y) == Green) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxY, 0);
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
}

TEST(PpiOverlay, DrawnWithOrWithoutTheGrid)
{
    TOverlayView v;
    v.g.SetNorthUp(false);
    bool drew = false;
    const QImage image = v.frame(false, true, drew);
    EXPECT_TRUE(drew);
    EXPECT_GT(count(image, Red), 100);
    EXPECT_EQ(count(image, Green), 0);

    // No map scale: nothing is drawn, though the step ran.
    v.display.MapScale = 0;
    const QImage none = v.frame(true, true, drew);
    EXPECT_TRUE(drew);
    EXPECT_EQ(count(none, Red) + count(none, Green), 0);
}
