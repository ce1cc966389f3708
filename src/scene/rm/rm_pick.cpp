/*
 * Casts one ray through a frame tree and returns the nearest triangle hit. RmRayPick moves the ray
 * into world space and normalises it. pickFrame walks the frames depth first, carrying each
 * frame's world matrix. hitTriangle tests each triangle in world space and keeps the smallest
 * distance in the shared TRay.
 */
#include "scene/rm/rm_pick.h"

#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"

#include <cmath>

namespace {

// The ray in world space; best is the nearest hit distance so far, infinite until a triangle is
// hit.
struct TRay
{
    TD3DVector o, d;
    float best = INFINITY;
};

// Moeller-Trumbore, both windings.
void hitTriangle(TRay& ray, const TD3DVector& a, const TD3DVector& b, const TD3DVector& c)
{
    const TD3DVector e1 = b - a, e2 = c - a;
    const TD3DVector p = RmCross(ray.d, e2);
    const float det = RmDot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle's plane. Its sign is not
    // tested, so faces of either winding are hit.
    if (std::fabs(det) < 1e-12f)
        return;
    const float inv = 1 / det;
    const TD3DVector s = ray.o - a;
    // u and v are the hit's barycentric weights of b and c; outside 0..1, or with u + v above 1,
    // the ray misses.
    const float u = RmDot(s, p) * inv;
    if (u < 0 || u > 1)
        return;
    const TD3DVector q = RmCross(s, e1);
    const float v = RmDot(ray.d, q) * inv;
    if (v < 0 || u + v > 1)
        return;
    const float t = RmDot(e2, q) * inv;
    // t is the distance along the unit direction, and hits behind the origin are dropped. Example:
    // origin (0,10,0), direction (0,-1,0) and a triangle in y = 0 give t = 10.
    if (t >= 0 && t < ray.best)
        ray.best = t;
}

void pickFrame(TRay& ray, const TRmFrame& f, const TRmMatrix& parentWorld)
{
    // A frame without the pick option is skipped together with all of its children.
    if (!(f.TraversalOptions() & RmTraverse::Pick))
        return;
    // Row-vector order: the frame's own transform comes first, then its parent's world.
    const TRmMatrix world = f.Transform() * parentWorld;
    for (const auto& mesh : f.Meshes()) {
        if (mesh->Hidden())
            continue;
        const TRmBox box = world.TransformBox(mesh->GetBox());
        // Skips meshes that have no faces.
        if (box.Empty())
            continue;
        for (int g = 0; g < mesh->GetGroupCount(); ++g) {
            const TRmMeshGroup& grp = mesh->Group(g);
            for (size_t i = 0; i + 2 < grp.Triangles.size(); i += 3)
                hitTriangle(ray, world.TransformPoint(grp.Vertices[grp.Triangles[i]].Position),
                            world.TransformPoint(grp.Vertices[grp.Triangles[i + 1]].Position),
                            world.TransformPoint(grp.Vertices[grp.Triangles[i + 2]].Position));
        }
    }
    for (const auto& c : f.Children())
        pickFrame(ray, *c, world);
}

} // namespace

std::optional<TD3DVector> RmRayPick(const TRmFrame& Scene, const TRmFrame* Ref, const TD3DVector& Origin,
                                    const TD3DVector& Direction)
{
    const TRmMatrix ref = Ref ? Ref->WorldTransform() : TRmMatrix::Identity();
    TRay ray;
    ray.o = ref.TransformPoint(Origin);
    ray.d = ref.TransformVector(Direction);
    // A zero direction fails to normalise. Otherwise the unit direction makes the nearest-hit
    // distance a world distance.
    if (!RmNormalize(ray.d) || !RmFinite(ray.o))
        return std::nullopt;
    // pickFrame applies the scene frame's own transform, so only its parent's world is passed in.
    const TRmMatrix above = Scene.Parent() ? Scene.Parent()->WorldTransform() : TRmMatrix::Identity();
    pickFrame(ray, Scene, above);
    if (!std::isfinite(ray.best))
        return std::nullopt;
    // The world hit is mapped back into Ref's space.
    return ref.Inverse().TransformPoint(ray.o + ray.d * ray.best);
}
