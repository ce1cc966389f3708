/*
 * Builds the draw list for one picture from a frame tree, and a key that compares draw lists by
 * content. RmDrawList takes the view and camera axes from the viewport. TCollect then walks the
 * frames depth first, composing each frame's transform with its parent's and collecting lights,
 * drawable mesh groups split by alpha, and decals, while growing a bounding box. Transparent items
 * and decals are sorted far to near, and only then does the box fix the back clip and the
 * projection. RmDrawListKey flattens the fields into 32-bit words; meshes appear in it only by
 * serial, version, group, quality and world matrix, not by their geometry.
 */
#include "scene/rm/rm_draw_list.h"

#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/rm/rm_viewport.h"

#include <algorithm>
#include <bit>

namespace {

struct TCollect
{
    TRmDrawList& out;
    const TRmMatrix& view;

    // Negated view-space z, so a point further along the view's -z gets a larger depth.
    float depth(const TD3DVector& world) const { return -view.TransformPoint(world).z; }

    void frame(const TRmFrame& f, const TRmMatrix& parentWorld)
    {
        // A frame without the Draw flag is skipped together with all of its children.
        if (!(f.TraversalOptions() & RmTraverse::Draw))
            return;
        const TRmMatrix world = f.Transform() * parentWorld;
        for (const auto& light : f.Lights()) {
            TRmDrawLight l;
            l.Type = light->Type();
            l.R = light->Red();
            l.G = light->Green();
            l.B = light->Blue();
            // A light sits at its frame's origin and points along the frame's third axis. The axis
            // is normalized because a scaled frame stretches it.
            l.Position = world.Position();
            l.Direction = world.Axis(2);
            RmNormalize(l.Direction);
            l.Umbra = light->Umbra();
            l.Penumbra = light->Penumbra();
            out.Lights.push_back(l);
        }
        for (const auto& mesh : f.Meshes()) {
            if (mesh->Hidden())
                continue;
            // Hidden meshes are skipped above, so they never widen the box that sets the back
            // clip.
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
                // Depth is taken per group, at the world-space centre of that group's own vertex
                // box, not the mesh's box.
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
    // Starting from the parent's world transform keeps a subtree in its world place when it is
    // drawn alone.
    const TRmMatrix above = Scene.Parent() ? Scene.Parent()->WorldTransform() : TRmMatrix::Identity();
    TCollect{out, out.View}.frame(Scene, above);
    const auto farFirst = [](const auto& a, const auto& b) { return a.Depth > b.Depth; };
    // Stable, so items at equal depth keep their traversal order from one build to the next.
    std::stable_sort(out.Transparent.begin(), out.Transparent.end(), farFirst);
    std::stable_sort(out.Decals.begin(), out.Decals.end(), farFirst);
    // Must come after collection, because the back clip needs the full box and the projection
    // needs the back clip.
    out.Back = Viewport.BackClip(out.Box);
    out.Projection = Viewport.ProjectionMatrix(W, H, out.Back);
    return out;
}

namespace {

struct TKey
{
    std::vector<uint32_t>& w;

    void add(uint32_t V) { w.push_back(V); }
    void add(uint64_t V)
    {
        w.push_back(uint32_t(V));
        w.push_back(uint32_t(V >> 32));
    }
    // Compares bit patterns, so 0 and -0 give different words while two equal NaN bit patterns
    // give the same one.
    void add(float V) { w.push_back(std::bit_cast<uint32_t>(V)); }
    void add(const TD3DVector& V)
    {
        add(V.x);
        add(V.y);
        add(V.z);
    }
    void add(const TRmMatrix& M)
    {
        for (const auto& row : M.m)
            for (float v : row)
                add(v);
    }
    void add(const std::vector<TRmDrawItem>& Items)
    {
        // The count comes first, so the opaque and transparent lists cannot run into each other in
        // the key.
        add(uint32_t(Items.size()));
        for (const TRmDrawItem& item : Items) {
            add(item.Mesh->Serial());
            add(item.Mesh->Version());
            add(uint32_t(item.Group));
            add(uint32_t(item.Mesh->GetGroupQuality(item.Group)));
            add(item.World);
        }
    }
};

} // namespace

std::vector<uint32_t> RmDrawListKey(const TRmDrawList& List)
{
    std::vector<uint32_t> words;
    // Only a size estimate; push_back grows the vector beyond it when needed.
    words.reserve(64 + 24 * (List.Opaque.size() + List.Transparent.size()) + 12 * List.Decals.size());
    TKey k{words};
    k.add(uint32_t(List.Width));
    k.add(uint32_t(List.Height));
    k.add(uint32_t(List.Background));
    k.add(uint32_t(List.Fog.Enabled));
    k.add(uint32_t(List.Fog.Colour));
    k.add(List.Fog.Start);
    k.add(List.Fog.End);
    k.add(List.Fog.Density);
    k.add(List.View);
    k.add(List.Projection);
    k.add(List.CameraRight);
    k.add(List.CameraUp);
    k.add(uint32_t(List.Lights.size()));
    for (const TRmDrawLight& l : List.Lights) {
        k.add(uint32_t(l.Type));
        k.add(l.R);
        k.add(l.G);
        k.add(l.B);
        k.add(l.Position);
        k.add(l.Direction);
        k.add(l.Umbra);
        k.add(l.Penumbra);
    }
    k.add(List.Opaque);
    k.add(List.Transparent);
    k.add(uint32_t(List.Decals.size()));
    for (const TRmDrawDecal& d : List.Decals) {
        const TRmTexture& t = *d.Texture;
        k.add(t.Serial());
        k.add(d.Position);
        k.add(t.DecalWidth());
        k.add(t.DecalHeight());
        k.add(uint32_t(t.DecalOriginX()));
        k.add(uint32_t(t.DecalOriginY()));
        // Both decal flags share one word, with transparency shifted up by one bit.
        k.add(uint32_t(t.DecalScale()) | uint32_t(t.DecalTransparency()) << 1);
    }
    return words;
}
