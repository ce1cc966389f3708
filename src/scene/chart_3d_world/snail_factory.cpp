/*
 * Builds and moves the sprites of one snail trail. Build makes one child frame of the scene frame
 * per point, each with its own copy of the loaded picture as a centred, scaled, transparent decal.
 * AddPoint shifts the positions down the row and puts the new one at point 0. Refresh then
 * attaches or detaches each decal by Visible and places each valid frame at its X and Z. Clear
 * detaches every decal and frame and runs on each rebuild and on destruction.
 */
#include "scene/chart_3d_world/snail_factory.h"

#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/d3d_scene.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
constexpr float TrailHeight = 1.0f;
}

TSnailFactory::TSnailFactory(TD3DScene* World) : World(World) {}

TSnailFactory::~TSnailFactory()
{
    Clear();
}

void TSnailFactory::Init(int Length, const QString& Name_, const QString& TexturePath_)
{
    TexturePath = TexturePath_;
    Name = Name_;
    // The name and picture path are stored before this check, so a later SetLength can build from
    // them.
    if (!World || !World->HasScene() || Length <= 0 || !QFileInfo(TexturePath).isFile())
        return;
    Ready = Build(Length);
}

void TSnailFactory::SetLength(int Length)
{
    // Clamped before the comparison: 20000 becomes MaxLength and -3 becomes 0, which clears the
    // trail.
    Length = std::clamp(Length, 0, MaxLength);
    if (Length == PointCount())
        return;
    if (Length == 0 || !World || !World->HasScene() || !QFileInfo(TexturePath).isFile()) {
        // No picture to build from: the trail stays without points.
        Clear();
        haveLast = false;
        Ready = false;
        return;
    }
    Ready = Build(Length);
}

bool TSnailFactory::Build(int Length)
{
    Clear();
    haveLast = false;
    // Clamped again because Init passes Length unchecked.
    Length = std::clamp(Length, 0, MaxLength);
    const std::shared_ptr<TRmFrame>& scene = World->SceneFrame();
    if (!scene)
        return false;
    const std::shared_ptr<TRmTexture> first = World->SearchPath().LoadTexture(TexturePath);
    if (!first) {
        World->ShowMessage(QStringLiteral("Unable to open texture file %1").arg(TexturePath));
        return false;
    }
    Points.resize(size_t(Length));
    for (TNav3DSnailPoint& p : Points) {
        p.Frame = TRmFrame::Create(scene);
        p.Frame->SetPosition(scene.get(), {0, TrailHeight, 0});
        // One picture, a sprite of its own per point (each has its own size).
        p.Decal = std::make_shared<TRmTexture>(first->Image(), first->Name());
        p.Decal->SetDecalOrigin(first->Image().width() / 2, first->Image().height() / 2);
        p.Decal->SetDecalScale(true);
        p.Decal->SetDecalTransparency(true);
    }
    // Each build resets the point size to 5, so a size set before a rebuild must be set again.
    SetPointSize(5);
    return true;
}

void TSnailFactory::SetPointSize(double Size)
{
    if (!std::isfinite(Size))
        return;
    PointSize = Size;
    const float n = float(Points.size());
    for (size_t i = 0; i < Points.size(); ++i) {
        // Sizes fall linearly with age. For Size 5 and 10 points, point 0 is 3.5 and point 9 is
        // 3.5 × 0.37 ≈ 1.3. The oldest stays above 0.3 of the newest. With no points the loop is
        // skipped, so n = 0 is never divided by.
        const float s = (float(Size) * 0.7f) * (1.0f - (0.7f / n) * float(i));
        if (Points[i].Decal)
            Points[i].Decal->SetDecalSize(s, s);
    }
}

void TSnailFactory::SetVisible(bool Value)
{
    Visible = Value;
    Refresh();
}

void TSnailFactory::AddPoint(const TD3DVector& P, double Time)
{
    if (Points.empty() || !RmFinite(P))
        return;
    if (haveLast) {
        const float dx = P.x - LastPos.x, dz = P.z - LastPos.z;
        // Spacing is measured on the chart plane only (x and z), so a change of depth alone adds
        // no point.
        if (std::sqrt(dx * dx + dz * dz) < MinSpacing)
            return;
    }
    // Only positions and Valid move down; each frame and decal stays with its slot, and the oldest
    // position drops off the end. With one point the loop does nothing and point 0 is overwritten.
    for (size_t i = Points.size() - 1; i > 0; --i) {
        Points[i].X = Points[i - 1].X;
        Points[i].Y = Points[i - 1].Y;
        Points[i].Z = Points[i - 1].Z;
        Points[i].Valid = Points[i - 1].Valid;
    }
    Points[0].X = P.x;
    Points[0].Y = P.y;
    Points[0].Z = P.z;
    Points[0].Valid = true;
    LastPos = P;
    LastTime = Time;
    haveLast = true;
    Refresh();
}

void TSnailFactory::Refresh()
{
    const std::shared_ptr<TRmFrame> scene = World ? World->SceneFrame() : nullptr;
    for (TNav3DSnailPoint& p : Points) {
        if (!p.Frame || !p.Decal || !p.Valid)
            continue;
        // A hidden trail keeps its positions, so showing it again needs no new points.
        if (!Visible) {
            p.Frame->DeleteVisual(p.Decal.get());
            p.Shown = false;
        } else if (!p.Shown) {
            p.Frame->AddVisual(p.Decal);
            p.Shown = true;
        }
        // The stored Y is not used: every point sits at TrailHeight.
        p.Frame->SetPosition(scene.get(), {p.X, TrailHeight, p.Z});
    }
}

void TSnailFactory::Clear()
{
    for (TNav3DSnailPoint& p : Points) {
        if (!p.Frame)
            continue;
        if (p.Decal)
            p.Frame->DeleteVisual(p.Decal.get());
        if (p.Frame->Parent())
            p.Frame->Parent()->DeleteChild(p.Frame.get());
    }
    Points.clear();
}
