/*
 * Turns the screen density, the control's size and the chart's width into metres per pixel and the
 * orthographic field for a map scale 1:N. The steps build on each other: SetPixelsPerInch,
 * TakeChart and SetClientSize feed FitToClient. SetMapScale and ZoomToRange need the fit values
 * that FitToClient produces; until a fit exists, SetMapScale only stores the scale.
 */
#include "scene/chart_3d_view/chart_display.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MetresPerInch = 0.0254;

bool PositiveNumber(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

bool TNavDisplayInfo::SetPixelsPerInch(double PPI)
{
    if (!PositiveNumber(PPI))
        return false;
    // At 96 pixels per inch this gives 0.0254 / 96 ≈ 0.000265 m per pixel.
    ScreenMetresPerPixel = MetresPerInch / PPI;
    PerspectiveField = 0.5f;
    return true;
}

void TNavDisplayInfo::SetClientSize(int Width, int Height)
{
    ClientWidth = std::max(Width, 0);
    ClientHeight = std::max(Height, 0);
    ClientAspect = ClientHeight == 0 ? 0.0 : double(ClientWidth) / double(ClientHeight);
    FitToClient();
}

void TNavDisplayInfo::FitToClient()
{
    // ChartAspect stays 0 until a sized chart is taken, and ClientAspect until the control has a
    // height, so this can be called in either order and acts once both are known.
    if (ClientAspect == 0 || ChartAspect == 0)
        return;
    // Half the larger view side at the fit scale, so that the orthographic field, which spans the
    // larger side, shows the same metres per pixel as the conversions on a portrait control too.
    const double c = ClientAspect >= 1 ? MapInfo.ChartWidth : MapInfo.ChartWidth / ClientAspect;
    HalfExtent = c * 0.5;
    // Example: a chart 1000 m wide on a 500-pixel-wide control gives 2 m per pixel; at 96 PPI the
    // fit scale is 2 / 0.000265 ≈ 7560.
    FitMetresPerPixel = MapInfo.ChartWidth / ClientWidth;
    FitScale = ScreenMetresPerPixel > 0 ? FitMetresPerPixel / ScreenMetresPerPixel : 0.0;
}

bool TNavDisplayInfo::SetMapScale(double Scale)
{
    if (!std::isfinite(Scale) || Scale < 0)
        return false;
    MapScale = Scale;
    if (FitScale == 0)
        return true;
    // Both values scale linearly from the fit: at Scale = FitScale they equal FitMetresPerPixel
    // and HalfExtent, and halving Scale halves both.
    MetresPerPixel = FitMetresPerPixel * Scale / FitScale;
    ViewField = HalfExtent * Scale / FitScale;
    // Integer division: a width of 501 gives 250.
    HalfClientWidth = ClientWidth / 2;
    HalfClientHeight = ClientHeight / 2;
    HalfViewWidth = HalfClientWidth * MetresPerPixel;
    HalfViewHeight = HalfClientHeight * MetresPerPixel;
    return true;
}

bool TNavDisplayInfo::ZoomToRange(double Range)
{
    if (HalfExtent == 0 || ScreenMetresPerPixel == 0 || !PositiveNumber(Range))
        return false;
    // t is the metres per pixel at which HalfExtent shrinks to Range. For example, 100 × 2 / 500 =
    // 0.4; on a 500×250 control, aspect 2 gives 0.8, so 100 m fills the 125-pixel half height, and
    // 0.8 / 0.000265 ≈ 3024 is the scale.
    double t = Range * FitMetresPerPixel / HalfExtent;
    t = ClientAspect < 1 ? t / ClientAspect : t * ClientAspect;
    return SetMapScale(t / ScreenMetresPerPixel);
}

TNavDisplayInfo::TChartTaken TNavDisplayInfo::TakeChart(const TNavMapInfo& Info, bool FileExists)
{
    MapInfo = Info;
    Loaded = FileExists;
    // A missing file returns before ChartAspect or the fit change, so those stay from the previous
    // chart.
    if (!Loaded)
        return TChartTaken::Missing;
    if (MapInfo.ChartWidth > 0 && MapInfo.ChartHeight > 0) {
        ChartAspect = MapInfo.ChartWidth / MapInfo.ChartHeight;
        FitToClient();
        return TChartTaken::Sized;
    }
    // ChartAspect and the fit values are left as the last sized chart set them.
    MapInfo.Name = QStringLiteral("NoMap");
    return TChartTaken::NoMap;
}

const QStringList& NavDisplayScaleTexts()
{
    // Built once on first call and shared by every caller; the scales rise through the list.
    static const QStringList texts{
        QStringLiteral("1:25"),        QStringLiteral("1:50"),         QStringLiteral("1:100"),
        QStringLiteral("1:250"),       QStringLiteral("1:500"),        QStringLiteral("1:1000"),
        QStringLiteral("1:2000"),      QStringLiteral("1:2500"),       QStringLiteral("1:5000"),
        QStringLiteral("1:10000"),     QStringLiteral("1:20000"),      QStringLiteral("1:25000"),
        QStringLiteral("1:50000"),     QStringLiteral("1:100,000"),    QStringLiteral("1:200,000"),
        QStringLiteral("1:500,000"),   QStringLiteral("1:1,000,000"),  QStringLiteral("1:10,000,000"),
    };
    return texts;
}
