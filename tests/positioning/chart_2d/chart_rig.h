#pragma once

// A navigation job's chart list in a hive of the test's own, with chart bitmaps made in a
// temporary folder: what the chart view and the chart control load from.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "positioning/chart_2d/chart_view.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cmath>

namespace ChartTest {

inline const QString ChartKey = QStringLiteral("NavV4\\NavJobs\\Survey\\Charts");

// Screen resolutions that make zoom 1 the table's 1:5000 for one and two metres a bitmap pixel.
constexpr double DpiFor1m = 127.0;
constexpr double DpiFor2m = 63.5;

// A bitmap whose pixels tell where they are: red the column, green the row (both below 256),
// blue 255.
inline QImage pixelCoded(int Width, int Height)
{
    QImage img(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            img.setPixel(x, y, qRgb(x & 255, y & 255, 255));
    return img;
}

struct ChartRig
{
    Registry::RegHive hive;
    TRegistryCtrl store{nullptr, &hive};
    QTemporaryDir dir;

    ChartRig() { store.SetRegPath(QStringLiteral("\\Software\\Brantel\\Velkor")); }

    QString key(const QString& Name) const { return ChartKey + QLatin1Char('\\') + Name; }

    // Saves the bitmap as "<name>.bmp" and lists the chart with its extent and bottom-left corner.
    QString addChart(const QString& Name, const QImage& Image, double SizeX, double SizeY, double OriginX,
                     double OriginY)
    {
        const QString path = dir.filePath(Name + QStringLiteral(".bmp"));
        if (!Image.isNull())
            Image.save(path, "BMP");
        store.WriteString(key(Name), QStringLiteral("BmpPath"), path);
        store.WriteFloat(key(Name), QStringLiteral("SizeX"), SizeX);
        store.WriteFloat(key(Name), QStringLiteral("SizeY"), SizeY);
        store.WriteFloat(key(Name), QStringLiteral("OriginX"), OriginX);
        store.WriteFloat(key(Name), QStringLiteral("OriginY"), OriginY);
        return path;
    }

    void attach(TChartView& View)
    {
        View.ChartRoot = &store;
        View.ChartKey = ChartKey;
    }
};

// A chart point at a grid position.
inline TNAVPoint gridPoint(double E, double N, int IdCode = 0, bool Line = false)
{
    TNAVPoint p;
    p.IdCode = IdCode;
    p.Line = Line;
    p.Grid.Easting = E;
    p.Grid.Northing = N;
    return p;
}

inline TNAVSnailPt snail(int Trail, double E, double N, bool AutoCentre = false)
{
    TNAVSnailPt s;
    s.SnailIndex = uint8_t(Trail);
    s.AutoCentre = AutoCentre;
    s.Point = gridPoint(E, N);
    return s;
}

} // namespace ChartTest
