#pragma once

// Chart world fixtures: a scene host that reads and behaves as the chart world does, and a chart
// picture with a colour of its own in each quadrant.

#include "scene/chart_data/chart_records.h"
#include "scene/world_fixture.h"

#include <QColor>
#include <QImage>

namespace ChartTest {

class TChartScene : public WorldTest::TTestScene
{
public:
    const TSceneOptions& Options() const override { return options; }

    TSceneOptions options = TSceneOptions::ChartWorld();
};

// A chart record of Width x Height metres from File, its origin at (E, N), fully opaque.
inline TNavMapInfo MapInfo(const QString& Name, const QString& File, double Width, double Height, double E = 500000,
                           double N = 6000000)
{
    TNavMapInfo m;
    m.Name = Name;
    m.BmpFile = File;
    m.ChartWidth = Width;
    m.ChartHeight = Height;
    m.Origin.Easting = E;
    m.Origin.Northing = N;
    m.Alpha = 1;
    return m;
}

// Quadrant colours of the chart picture, as seen north up.
constexpr QRgb NorthWest = qRgb(220, 30, 30);
constexpr QRgb NorthEast = qRgb(30, 200, 40);
constexpr QRgb SouthWest = qRgb(40, 60, 220);
constexpr QRgb SouthEast = qRgb(240, 220, 30);

// A W x H BMP: the top half north, the left half west.
inline QString QuadrantChart(const WorldTest::TSceneFolder& Folder, const QString& Name, int W = 64, int H = 32)
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool north = y < H / 2, west = x < W / 2;
            image.setPixel(x, y, north ? (west ? NorthWest : NorthEast) : (west ? SouthWest : SouthEast));
        }
    const QString p = Folder.path(Name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    EXPECT_TRUE(image.save(p, "BMP"));
    return p;
}

} // namespace ChartTest
