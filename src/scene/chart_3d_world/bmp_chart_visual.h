#pragma once

// The chart bitmap of the chart world: the job's chart picture laid flat in the horizontal plane
// of the BMPCHART item's frame, its south-west corner at the frame's origin, ChartWidth metres
// east and ChartHeight metres north, north up and unmirrored seen from above. The visual keeps
// the chart display record that turns the chart's size, the control's size and the screen's
// density into metres per pixel and the orthographic field of a map scale.
//
// A picture wider or taller than MaxTextureSide is read scaled down to fit (and logged): the
// mesh keeps the chart's size in metres, only the texture is coarser.

#include "scene/chart_3d_view/chart_display.h"
#include "scene/mesh/model_visual.h"
#include "scene/scene/model_component.h"

#include <QPointer>
#include <QString>

#include <memory>

class QStandardItemModel;
class TRmTexture;

class TBMPChartVisual : public TVisual
{
public:
    // Sides beyond this are more than the renderers we meet take as one texture.
    static constexpr int MaxTextureSide = 8192;

    TBMPChartVisual(TD3DScene& World, const std::shared_ptr<TRmFrame>& ParentFrame);
    ~TBMPChartVisual() override;

    void GetNavDisplayInfo(TNavDisplayInfo& Out) const { Out = Info; }
    const TNavDisplayInfo& DisplayInfo() const { return Info; }
    // The opacity 0..1; the mesh is built again with the texture it has.
    void SetMapAlpha(float Alpha);
    // Fills the host's scale list (a combo box's model) with the 18 scale texts, replacing what
    // it held.
    void SetScaleComboBox(QStandardItemModel* Box);
    double GetViewField() const { return Info.ViewField; }
    double GetMapScale() const { return Info.MapScale; }
    void SetMapScale(double Scale);
    void ZoomToRange(double Range);
    void SetPixelsPerInch(double PPI);
    void SetClientSize(int Width, int Height);
    // A new bitmap file loads afresh. The same file with another size or geodetic block is
    // taken and the mesh built again with the texture it has; the same file with only another
    // alpha (or nothing new) changes nothing.
    void SetMapInfo(const TNavMapInfo& NewInfo);
    bool HasMesh() const { return Mesh() != nullptr; }
    const std::shared_ptr<TRmTexture>& Texture() const { return texture; }

private:
    void takeChart(const TNavMapInfo& NewInfo);
    void BuildChartMesh();
    std::shared_ptr<TRmTexture> loadTexture(const QString& File) const;

    std::shared_ptr<TRmTexture> texture;
    TNavDisplayInfo Info;
    QPointer<QStandardItemModel> ScaleBox;
};

// The BMPCHART item: a static object whose visual is the chart when its value names no mesh.
class TBMPChartVisualComponent : public TVisualComponent
{
public:
    using TVisualComponent::TVisualComponent;

    void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    // The chart visual; none when the item names a mesh of its own.
    TBMPChartVisual* Chart() const;
};
