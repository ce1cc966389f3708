#include "scene/chart_3d_view/chart_overlay_painter.h"
#include "scene/chart_3d_view/ppi_overlay.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// A loaded chart at 1:1000 and 2 m per pixel on a 400 x 300 control, the view centred on the
// chart's origin, a PPI of 100 m at world (20, 0, 10): 10 px right of and 5 px above the centre.
struct TPpiView
{
    TPpiView()
    {
        display.Loaded = true;
        display.MapScale = 1000;
        display.MetresPerPixel = 2;
        g.SetDisplay(&display);
        g.Resize(400, 300);
        EXPECT_TRUE(SetPPIPosition(ppi, {20, 0, 10}));
        EXPECT_TRUE(SetPPIRange(ppi, 100, g));
        EXPECT_TRUE(UpdatePPI(ppi, g));
    }
    TNavDisplayInfo display;
    TChartViewGeometry g;
    TPPIRec ppi;
};

bool nearColour(const QImage& Image, int X, int Y, QRgb Colour, int Reach = 1)
{
    for (int dy = -Reach; dy <= Reach; ++dy)
        for (int dx = -Reach; dx <= Reach; ++dx)
            if (Image.valid(X + dx, Y + dy) && Image.pixel(X + dx, Y + dy) == Colour)
                return true;
    return false;
}

int countColour(const QImage& Image, QRgb Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == Colour;
    return n;
}

QImage blank()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(PpiOverlay, RingsCrossAndArrowheadAroundTheShip)
{
    TPpiView v;
    EXPECT_EQ(v.ppi.RadiusPixels, 50);
    EXPECT_EQ(v.ppi.ScreenX, 210);
    EXPECT_EQ(v.ppi.ScreenY, 145);
    EXPECT_EQ(v.ppi.MapScale, 1000);

    const TPPIFigure f = PPIFigure(v.ppi);
    ASSERT_EQ(f.Rings.size(), 2u);
    EXPECT_EQ(f.Rings[0], QRect(QPoint(185, 120), QPoint(235, 170)));   // radius R - R div 2
    EXPECT_EQ(f.Rings[1], QRect(QPoint(160, 95), QPoint(260, 195)));    // radius R
    ASSERT_EQ(f.CrossLines.size(), 2u);
    EXPECT_EQ(f.CrossLines[0], std::make_pair(QPoint(210, 95), QPoint(210, 195)));
    EXPECT_EQ(f.CrossLines[1], std::make_pair(QPoint(160, 145), QPoint(260, 145)));
    ASSERT_EQ(f.Arrowhead.size(), 4u);   // open: not back to its first point
    EXPECT_EQ(f.Arrowhead[0], QPoint(210, 95));
    EXPECT_EQ(f.Arrowhead[2], QPoint(210, 145 - 52));   // -52.5 rounds to even
    EXPECT_EQ(f.Arrowhead[1], QPoint(210 - 3, 95));     // 3 degrees to either side
    EXPECT_EQ(f.Arrowhead[3], QPoint(210 + 3, 95));
    EXPECT_TRUE(f.Outline.empty());
}

TEST(PpiOverlay, HeadingTurnsTheCrossClockwise)
{
    TPpiView v;
    ASSERT_TRUE(SetPPIHeading(v.ppi, 90));
    const TPPIFigure f = PPIFigure(v.ppi);
    EXPECT_EQ(f.CrossLines[0], std::make_pair(QPoint(260, 145), QPoint(160, 145)));
    EXPECT_EQ(f.Arrowhead[2], QPoint(210 + 52, 145));   // pointing right
}

TEST(PpiOverlay, ShipOutlineToTheRingsScale)
{
    TPpiView v;
    v.display.MetresPerPixel = 0.5;
    ASSERT_TRUE(SetPPIRange(v.ppi, 25, v.g));   // 0.5 m per ring pixel
    ASSERT_TRUE(UpdatePPI(v.ppi, v.g));
    ASSERT_EQ(v.ppi.RadiusPixels, 50);
    TPPIShipOutline& o = v.ppi.ShipOutline;
    o.On = true;
    o.Length = 60;
    o.Width = 12;
    o.Bow = 15;
    const TPPIFigure f = PPIFigure(v.ppi);
    ASSERT_EQ(f.Outline.size(), 6u);
    const QPoint c(v.ppi.ScreenX, v.ppi.ScreenY);
    EXPECT_EQ(f.Outline[0] - c, QPoint(0, -60));
    EXPECT_EQ(f.Outline[1] - c, QPoint(12, -30));
    EXPECT_EQ(f.Outline[2] - c, QPoint(12, 60));
    EXPECT_EQ(f.Outline[3] - c, QPoint(-12, 60));
    EXPECT_EQ(f.Outline[4] - c, QPoint(-12, -30));
    EXPECT_EQ(f.Outline[5], f.Outline[0]);

    // Heading east: the bow points right; an offset centre moves it before the turn.
    v.ppi.Heading = 90;
    o.Centre = {2, 0, 0};   // 4 px to starboard, then turned: 4 px down
    const TPPIFigure east = PPIFigure(v.ppi);
    EXPECT_EQ(east.Outline[0] - c, QPoint(60, 4));

    // Switched off: the dimensions stay, the rings and cross are still drawn.
    o.On = false;
    const TPPIFigure off = PPIFigure(v.ppi);
    EXPECT_TRUE(off.Outline.empty());
    EXPECT_EQ(off.Rings.size(), 2u);
    EXPECT_EQ(off.CrossLines.size(), 2u);
    EXPECT_EQ(o.Length, 60);
}

TEST(PpiOverlay, UpdateNeedsAChartComponentAndAScale)
{
    TPpiView v;
    v.ppi.RingsOn = false;
    v.ppi.CrossOn = false;
    v.display.MapScale = 0;
    EXPECT_FALSE(UpdatePPI(v.ppi, v.g));
    EXPECT_FALSE(v.ppi.RingsOn);
    v.display.MapScale = 1000;
    v.g.SetDisplay(nullptr);
    ASSERT_TRUE(SetPPIPosition(v.ppi, {-100, 0, 0}));
    EXPECT_FALSE(UpdatePPI(v.ppi, v.g));
    EXPECT_EQ(v.ppi.ScreenX, 210);
    // The range is kept without a component, its radius waits for one.
    ASSERT_TRUE(SetPPIRange(v.ppi, 300, v.g));
    EXPECT_EQ(v.ppi.Range, 300);
    EXPECT_EQ(v.ppi.RadiusPixels, 50);

    // Every update switches rings and cross on again.
    v.g.SetDisplay(&v.display);
    ASSERT_TRUE(UpdatePPI(v.ppi, v.g));
    EXPECT_TRUE(v.ppi.RingsOn);
    EXPECT_TRUE(v.ppi.CrossOn);
    EXPECT_EQ(v.ppi.RadiusPixels, 150);
    EXPECT_EQ(v.ppi.ScreenX, 150);
}

TEST(PpiOverlay, NumbersThatAreNotFiniteAreIgnored)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    TPpiView v;
    EXPECT_FALSE(SetPPIPosition(v.ppi, {inf, 0, 0}));
    EXPECT_FALSE(SetPPIHeading(v.ppi, nan));
    EXPECT_FALSE(SetPPIRange(v.ppi, nan, v.g));
    EXPECT_FALSE(SetPPIRange(v.ppi, -5, v.g));
    EXPECT_EQ(v.ppi.Position, TD3DVector(20, 0, 10));
    EXPECT_EQ(v.ppi.Heading, 0);
    EXPECT_EQ(v.ppi.Range, 100);
}

TEST(PpiOverlay, DrawnInRedWithTheOutlineInItsColour)
{
    TPpiView v;
    v.ppi.ShipOutline.On = true;
    v.ppi.ShipOutline.Length = 100;
    v.ppi.ShipOutline.Width = 40;
    v.ppi.ShipOutline.Bow = 20;
    QImage image = blank();
    {
        QPainter p(&image);
        DrawPPI(p, v.ppi, v.g);
    }
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    // On both rings away from the cross, inside neither.
    EXPECT_TRUE(nearColour(image, 210 + 35, 145 + 35, red));
    EXPECT_TRUE(nearColour(image, 210 - 18, 145 + 18, red));
    EXPECT_FALSE(nearColour(image, 210 + 30, 145 + 30, red));
    // The outline: 50 m by 20 m at 2 m per pixel, its beam 10 px to either side of the centre.
    EXPECT_TRUE(nearColour(image, 210 + 10, 145, blue));
    EXPECT_TRUE(nearColour(image, 210 - 10, 145 + 20, blue));
    EXPECT_EQ(countColour(image, qRgb(0, 128, 0)), 0);

    // Nothing without a loaded chart.
    QImage none = blank();
    v.display.Loaded = false;
    {
        QPainter p(&none);
        DrawPPI(p, v.ppi, v.g);
    }
    EXPECT_EQ(countColour(none, qRgb(255, 255, 255)), 400 * 300);
}
