/*
 * Shows a chart picture as a textured flat mesh in the scene, sized by the chart's width and
 * height in metres. SetMapInfo decides whether the picture must be reloaded, takeChart lets the
 * display record accept the chart and picks rebuilding or clearing, and BuildChartMesh loads the
 * texture lazily and rebuilds the mesh. The texture is cached across rebuilds and dropped only
 * when the file changes, the chart is missing or there is no map. The component creates the visual
 * when it reads its settings.
 */
#include "scene/chart_3d_world/bmp_chart_visual.h"

#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/d3d_scene.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardItem>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcChart, "velkor.world.chart", QtWarningMsg)

namespace {

bool sameGeometry(const TNavMapInfo& A, const TNavMapInfo& B)
{
    // Exact comparisons of size, ellipsoid, geographic place and origin; the file, alpha and image
    // size are not compared.
    return A.ChartWidth == B.ChartWidth && A.ChartHeight == B.ChartHeight && A.Ellipsoid == B.Ellipsoid
        && A.Geog.Lat == B.Geog.Lat && A.Geog.Lon == B.Geog.Lon && A.Geog.Height == B.Geog.Height
        && A.Origin.Easting == B.Origin.Easting && A.Origin.Northing == B.Origin.Northing
        && A.Origin.Height == B.Origin.Height && A.Origin.Band == B.Origin.Band && A.Origin.Zone == B.Origin.Zone;
}

} // namespace

TBMPChartVisual::TBMPChartVisual(TD3DScene& World, const std::shared_ptr<TRmFrame>& ParentFrame)
    : TVisual(World, QString(), ParentFrame)
{
    ItemTag = 1;
}

TBMPChartVisual::~TBMPChartVisual() = default;

void TBMPChartVisual::SetScaleComboBox(QStandardItemModel* Box)
{
    ScaleBox = Box;
    // A null model is stored and leaves nothing to fill.
    if (!Box)
        return;
    // Cleared first so repeated calls do not append the scale texts twice.
    Box->clear();
    for (const QString& text : NavDisplayScaleTexts())
        Box->appendRow(new QStandardItem(text));
}

void TBMPChartVisual::SetMapScale(double Scale)
{
    Info.SetMapScale(Scale);
}

void TBMPChartVisual::ZoomToRange(double Range)
{
    Info.ZoomToRange(Range);
}

void TBMPChartVisual::SetPixelsPerInch(double PPI)
{
    Info.SetPixelsPerInch(PPI);
}

void TBMPChartVisual::SetClientSize(int Width, int Height)
{
    Info.SetClientSize(Width, Height);
}

void TBMPChartVisual::SetMapAlpha(float Alpha)
{
    if (!std::isfinite(Alpha))
        return;
    // Non-finite alpha is ignored; others are clamped, so 1.5 becomes 1.
    Info.MapInfo.Alpha = std::clamp(Alpha, 0.f, 1.f);
    // Rebuilt only once there is a mesh or a texture, so setting alpha before a chart is shown
    // does not load a picture.
    if (Mesh() || texture)
        BuildChartMesh();
}

void TBMPChartVisual::SetMapInfo(const TNavMapInfo& NewInfo)
{
    if (NewInfo.BmpFile == Info.MapInfo.BmpFile) {
        // Only a corrected size or place counts: the world has taken the new origin already, so
        // the chart must lie where the grid and the fixes say.
        if (sameGeometry(NewInfo, Info.MapInfo))
            return;
        TNavMapInfo corrected = NewInfo;
        // The alpha already in use wins over the one in the new record.
        corrected.Alpha = Info.MapInfo.Alpha;
        takeChart(corrected);
        return;
    }
    // A different file: drop the cached picture so BuildChartMesh reads the new one.
    texture.reset();
    takeChart(NewInfo);
}

void TBMPChartVisual::takeChart(const TNavMapInfo& NewInfo)
{
    // Read before TakeChart so the size of a texture that stays cached can be put back below.
    const int imageWidth = Info.MapInfo.ImageWidth, imageHeight = Info.MapInfo.ImageHeight;
    switch (Info.TakeChart(NewInfo, QFileInfo(NewInfo.BmpFile).isFile())) {
    case TNavDisplayInfo::TChartTaken::Missing:
        // The last chart's picture must not stay under the new chart's origin.
        texture.reset();
        Hide();
        SetMesh(nullptr);
        break;
    case TNavDisplayInfo::TChartTaken::Sized:
        if (texture) {
            // The cached texture is not reloaded, so BuildChartMesh will not refresh these fields;
            // they must describe the picture in use.
            Info.MapInfo.ImageWidth = imageWidth;
            Info.MapInfo.ImageHeight = imageHeight;
        }
        BuildChartMesh();
        break;
    case TNavDisplayInfo::TChartTaken::NoMap:
        texture.reset();
        Hide();
        SetMesh(nullptr);
        break;
    }
}

std::shared_ptr<TRmTexture> TBMPChartVisual::loadTexture(const QString& File) const
{
    QImageReader reader(File);
    QSize size = reader.size();
    // An invalid size, when the reader cannot tell it in advance, skips the check. Example: for a
    // limit of 4096, an 8000 x 4000 picture is read at 4096 x 2048.
    if (size.isValid() && (size.width() > MaxTextureSide || size.height() > MaxTextureSide)) {
        const QSize fitted = size.scaled(MaxTextureSide, MaxTextureSide, Qt::KeepAspectRatio);
        qCWarning(lcChart).noquote() << "chart" << File << size.width() << "x" << size.height()
                                     << "read scaled down to" << fitted.width() << "x" << fitted.height();
        reader.setScaledSize(fitted);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcChart).noquote() << "chart" << File << "is not a picture:" << reader.errorString();
        return nullptr;
    }
    // Converted so every texture has one 32-bit pixel format whatever the file held.
    return std::make_shared<TRmTexture>(image.convertToFormat(QImage::Format_ARGB32), File);
}

void TBMPChartVisual::BuildChartMesh()
{
    // Hidden first, so each early return below leaves no stale chart visible.
    Hide();
    if (!Info.Loaded)
        return;
    if (!texture) {
        // Loaded lazily; the image size is then taken from the picture actually read, which may
        // have been scaled down.
        texture = loadTexture(Info.MapInfo.BmpFile);
        if (!texture) {
            // Not a picture: no chart to show.
            SetMesh(nullptr);
            return;
        }
        Info.MapInfo.ImageWidth = texture->Image().width();
        Info.MapInfo.ImageHeight = texture->Image().height();
    }
    const float w = float(Info.MapInfo.ChartWidth), h = float(Info.MapInfo.ChartHeight);
    // Written so NaN fails too, since NaN is not above zero.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        SetMesh(nullptr);
        return;
    }
    TRmMeshBuilder builder;
    // Two triangles over the box's y = 0 plane, facing up.
    const std::vector<TD3DVector> v{{0, 0, 0}, {0, 0, h}, {w, 0, h}, {w, 0, 0}};
    const std::vector<TD3DVector> n{{0, 1, 0}};
    const uint32_t words[] = {3, 0, 0, 1, 0, 2, 0, 3, 0, 0, 2, 0, 3, 0, 0};
    builder.AddFaces(v, n, words, std::size(words));
    const float alpha = std::clamp(Info.MapInfo.Alpha, 0.f, 1.f);
    // Alpha in the top byte, the colour bits all set.
    builder.SetColor((TRmColour(alpha * 255.f) << 24) | 0x00FFFFFFu);
    builder.SetTexture(texture);
    TRmWrap wrap;
    wrap.Origin = {0, 0, 0};
    wrap.Direction = {0, 1, 0};
    wrap.Up = {0, 0, 1};
    wrap.SU = -1 / w;
    wrap.SV = -1 / h;
    // The wrap's result is only logged; the mesh is made and shown either way.
    if (builder.ApplyWrap(wrap))
        qCDebug(lcChart) << "Wrap Ok";
    else
        qCDebug(lcChart) << "Wrap Bad";
    SetMesh(builder.CreateMesh());
    Show();
}

void TBMPChartVisualComponent::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TVisualComponent::ReadIni(Ini, Section, Key);
    // The visual is made once, after the base settings are read, and only when a world is set.
    if (!Visual && World)
        Visual = std::make_unique<TBMPChartVisual>(*World, Frame);
}

TBMPChartVisual* TBMPChartVisualComponent::Chart() const
{
    // Null when there is no visual or it is of another type.
    return dynamic_cast<TBMPChartVisual*>(Visual.get());
}
