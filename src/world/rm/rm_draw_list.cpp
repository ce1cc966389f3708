/*
 * Flattens a retained-mode frame tree into a single draw list: lights, opaque and transparent mesh
 * groups, and decals, each with its world matrix or position, plus a box bounding everything
 * collected. TCollect walks the tree depth-first, composing each frame's transform with its
 * parent's world matrix. RmDrawList then sorts transparent items and decals far to near. Only
 * after collecting does it derive the back clip from the box and the projection from the back
 * clip.
 */
#include "world/rm/rm_draw_list.h"

#include "world/rm/rm_mesh.h"
#include "world/rm/rm_texture.h"
#include "world/rm/rm_viewport.h"

#include <algorithm>

namespace {

struct TCollect
{
    TRmDrawList& out;
    const TRmMatrix& view;

    // Depth is the negated view-space z, and the sorts below put larger depths first.
    float depth(const TD3DVector& world) const { return -view.TransformPoint(world).z; }

    void frame(const TRmFrame& f, const TRmMatrix& parentWorld)
    {
        // A frame without the Draw option is skipped together with its whole subtree.
        if (!(f.TraversalOptions() & RmTraverse::Draw))
            return;
        const TRmMatrix world = f.Transform() * parentWorld;
        for (const auto& light : f.Lights()) {
            TRmDrawLight l;
            l.Type = light->Type();
            l.R = light->Red();
            l.G = light->Green();
            l.B = light->Blue();
            l.Position = world.Position();
            // The light points along the frame's third axis, normalised so a scaled frame still
            // gives a unit direction.
            l.Direction = world.Axis(2);
            RmNormalize(l.Direction);
            l.Umbra = light->Umbra();
            l.Penumbra = light->Penumbra();
            out.Lights.push_back(l);
        }
        for (const auto& mesh : f.Meshes()) {
            if (mesh->Hidden())
                continue;
            // The whole mesh box enters the bounds, even when some of its groups are skipped
            // below.
            const TRmBox box = world.TransformBox(mesh->GetBox());
            out.Box.Add(box);
            for (int g = 0; g < mesh->GetGroupCount(); ++g) {
                const TRmMeshGroup& grp = mesh->Group(g);
                if (grp.Vertices.empty())
                    continue;
                TRmBox gb;
                for (const TRmMeshVertex& v : grp.Vertices)
                    gb.Add(v.Position);
                TRmDrawItem item;
                item.Mesh = mesh;
                item.Group = g;
                item.World = world;
                // Depth is taken at the group's local box centre: vertices spanning x 0 to 4 give
                // a centre at x 2 before the transform.
                item.Depth = depth(world.TransformPoint((gb.Min + gb.Max) * 0.5f));
                (RmAlpha(grp.Colour) < 1 ? out.Transparent : out.Opaque).push_back(std::move(item));
            }
        }
        for (const auto& decal : f.Decals()) {
            TRmDrawDecal d;
            d.Texture = decal;
            d.Position = world.Position();
            d.Depth = depth(d.Position);
            // The back clip reaches the decals too.
            const float r = std::max(decal->DecalWidth(), decal->DecalHeight());
            out.Box.Add(d.Position - TD3DVector{r, r, r});
            out.Box.Add(d.Position + TD3DVector{r, r, r});
            out.Decals.push_back(std::move(d));
        }
        for (const auto& c : f.Children())
            frame(*c, world);
    }
};

} // namespace

TRmDrawList RmDrawList(const TRmFrame& Scene, const TRmViewport& Viewport, int W, int H)
{
    TRmDrawList out;
    out.Width = W;
    out.Height = H;
    out.Background = Scene.SceneBackground();
    out.Fog = Scene.SceneFog();
    out.View = Viewport.ViewMatrix();
    if (Viewport.Camera()) {
        const TRmMatrix cam = Viewport.Camera()->WorldTransform();
        out.CameraRight = cam.Axis(0);
        out.CameraUp = cam.Axis(1);
        RmNormalize(out.CameraRight);
        RmNormalize(out.CameraUp);
    }
    // The scene's parent transform is applied so the collected matrices are in world space even
    // when Scene is not the root.
    const TRmMatrix above = Scene.Parent() ? Scene.Parent()->WorldTransform() : TRmMatrix::Identity();
    TCollect{out, out.View}.frame(Scene, above);
    // The stable sort keeps the tree order among items of equal depth.
    const auto farFirst = [](const auto& a, const auto& b) { return a.Depth > b.Depth; };
    std::stable_sort(out.Transparent.begin(), out.Transparent.end(), farFirst);
    std::stable_sort(out.Decals.begin(), out.Decals.end(), farFirst);
    out.Back = Viewport.BackClip(out.Box);
    out.Projection = Viewport.ProjectionMatrix(W, H, out.Back);
    return out;
}
