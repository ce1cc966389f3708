/*
 * Keeps the scene tree and the placement of each frame. Parents own their children through shared
 * pointers, and each child points back with a plain pointer. AddChild sets that pointer, while
 * DeleteChild and the parent's destructor clear it. Removal leaves null gaps that closeGaps
 * compacts later, renumbering each child's place so that DeleteChild finds a child in constant
 * time. Placement calls convert between a reference frame's space, the world and the parent's
 * space by composing local matrices up the parent chain, and they store the result only in the
 * frame's own local matrix.
 */
#include "scene/rm/rm_frame.h"

#include "scene/rm/rm_light.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"

#include <algorithm>

std::shared_ptr<TRmFrame> TRmFrame::Create(const std::shared_ptr<TRmFrame>& Parent)
{
    // Uses new rather than make_shared because the constructor is private.
    std::shared_ptr<TRmFrame> f(new TRmFrame);
    if (Parent)
        Parent->AddChild(f);
    return f;
}

TRmFrame::~TRmFrame()
{
    // Children can outlive this frame through other owners. Clearing their parent pointer keeps
    // them from pointing at this frame once it is freed, and it makes each of them a root. Gaps
    // are null, hence the check.
    for (const auto& c : children)
        if (c)
            c->parent = nullptr;
}

const std::vector<std::shared_ptr<TRmFrame>>& TRmFrame::Children() const
{
    closeGaps();
    return children;
}

void TRmFrame::closeGaps() const
{
    if (gaps == 0)
        return;
    // Drops every null gap in one pass and renumbers place, so each remaining child's place again
    // indexes its own slot.
    std::erase(children, nullptr);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->place = i;
    gaps = 0;
}

const TRmFrame* TRmFrame::Root() const
{
    const TRmFrame* f = this;
    while (f->parent)
        f = f->parent;
    return f;
}

TRmFrame* TRmFrame::Root()
{
    TRmFrame* f = this;
    while (f->parent)
        f = f->parent;
    return f;
}

void TRmFrame::AddChild(const std::shared_ptr<TRmFrame>& Child)
{
    // Null, this frame itself and an existing child are ignored. The walk below refuses a Child
    // that is an ancestor of this frame, since adding it would make a cycle.
    if (!Child || Child.get() == this || Child->parent == this)
        return;
    // A frame cannot go under one of its own descendants.
    for (const TRmFrame* f = this; f; f = f->parent)
        if (f == Child.get())
            return;
    // The copy keeps the child alive while its old parent drops its pointer. Child may refer to
    // that very stored pointer, which the move in DeleteChild leaves null.
    const std::shared_ptr<TRmFrame> keep = Child;
    if (keep->parent)
        keep->parent->DeleteChild(keep.get());
    keep->parent = this;
    // Local is not adjusted, so the frame's world placement follows its new parent.
    keep->place = children.size();
    children.push_back(keep);
}

void TRmFrame::DeleteChild(TRmFrame* Child)
{
    // A frame is a child here exactly when its parent is this one.
    if (!Child || Child->parent != this || Child->place >= children.size() || children[Child->place].get() != Child)
        return;
    // Held until the gap is counted: letting go may be the child's end.
    const std::shared_ptr<TRmFrame> gone = std::move(children[Child->place]);
    gone->parent = nullptr;
    // Compacts once the gaps pass half of the slots. With 10 slots, the sixth removal compacts and
    // leaves 4, so compaction work stays in proportion to the removals made.
    if (++gaps > children.size() / 2)
        closeGaps();
}

TRmMatrix TRmFrame::WorldTransform() const
{
    // With row vectors, the frame's own local applies first, then each ancestor's local in turn up
    // to the root.
    TRmMatrix m = local;
    for (const TRmFrame* f = parent; f; f = f->parent)
        m = m * f->local;
    return m;
}

namespace {

TRmMatrix worldOf(const TRmFrame* Ref)
{
    return Ref ? Ref->WorldTransform() : TRmMatrix::Identity();
}

TRmMatrix parentWorld(const TRmFrame* Parent)
{
    return Parent ? Parent->WorldTransform() : TRmMatrix::Identity();
}

} // namespace

void TRmFrame::SetPosition(const TRmFrame* Ref, const TD3DVector& P)
{
    if (!RmFinite(P))
        return;
    // P goes from Ref's space into the world, then into the parent's space, because local is
    // relative to the parent. A root's parent space is the world.
    const TD3DVector world = worldOf(Ref).TransformPoint(P);
    local.SetPosition(parentWorld(parent).Inverse().TransformPoint(world));
}

TD3DVector TRmFrame::GetPosition(const TRmFrame* Ref) const
{
    const TD3DVector world = WorldTransform().Position();
    return worldOf(Ref).Inverse().TransformPoint(world);
}

bool TRmFrame::SetOrientation(const TRmFrame* Ref, const TD3DVector& Dir, const TD3DVector& Up)
{
    TD3DVector x, y, z;
    if (!RmBasis(Dir, Up, x, y, z))
        return false;
    const TRmMatrix ref = worldOf(Ref);
    const TRmMatrix toParent = parentWorld(parent).Inverse();
    // The basis z and y are carried as directions, without translation, from Ref into the world
    // and then into the parent's space. They are then rebuilt so that the stored axes are unit
    // length and at right angles even if those matrices scale or shear.
    const TD3DVector d = toParent.TransformVector(ref.TransformVector(z));
    const TD3DVector u = toParent.TransformVector(ref.TransformVector(y));
    if (!RmBasis(d, u, x, y, z))
        return false;
    local.SetAxis(0, x);
    local.SetAxis(1, y);
    local.SetAxis(2, z);
    return true;
}

void TRmFrame::GetOrientation(const TRmFrame* Ref, TD3DVector& Dir, TD3DVector& Up) const
{
    // Frame to world, then world to Ref. Rows 2 and 1 are the z and y axes in Ref's space, and
    // they are normalised in case any matrix scales.
    const TRmMatrix toRef = WorldTransform() * worldOf(Ref).Inverse();
    Dir = toRef.Axis(2);
    Up = toRef.Axis(1);
    RmNormalize(Dir);
    RmNormalize(Up);
}

void TRmFrame::AddTransform(TRmCombine Combine, const TRmMatrix& M)
{
    switch (Combine) {
    case TRmCombine::Replace:
        local = M;
        break;
    case TRmCombine::Before:
        local = M * local;
        break;
    case TRmCombine::After:
        local = local * M;
        break;
    }
}

void TRmFrame::AddRotation(TRmCombine Combine, const TD3DVector& Axis, float Angle)
{
    const TRmMatrix r = RmRotation(Axis, Angle);
    if (Combine == TRmCombine::Replace) {
        // The position stays; the rotation is replaced.
        const TD3DVector p = local.Position();
        local = r;
        local.SetPosition(p);
        return;
    }
    AddTransform(Combine, r);
}

void TRmFrame::AddVisual(const std::shared_ptr<TRmMesh>& Mesh)
{
    // Duplicates are found by pointer identity, so a given mesh, decal or light appears at most
    // once per frame.
    if (Mesh && std::find(meshes.begin(), meshes.end(), Mesh) == meshes.end())
        meshes.push_back(Mesh);
}

void TRmFrame::AddVisual(const std::shared_ptr<TRmTexture>& Decal)
{
    if (Decal && std::find(decals.begin(), decals.end(), Decal) == decals.end())
        decals.push_back(Decal);
}

void TRmFrame::DeleteVisual(const TRmMesh* Mesh)
{
    // Removes by address; an address that is not in the list changes nothing.
    std::erase_if(meshes, [&](const auto& m) { return m.get() == Mesh; });
}

void TRmFrame::DeleteVisual(const TRmTexture* Decal)
{
    std::erase_if(decals, [&](const auto& d) { return d.get() == Decal; });
}

void TRmFrame::AddLight(const std::shared_ptr<TRmLight>& Light)
{
    if (Light && std::find(lights.begin(), lights.end(), Light) == lights.end())
        lights.push_back(Light);
}

void TRmFrame::DeleteLight(const TRmLight* Light)
{
    std::erase_if(lights, [&](const auto& l) { return l.get() == Light; });
}

void TRmFrame::SetSceneFogParams(float Start, float End, float Density)
{
    fog.Start = Start;
    fog.End = End;
    fog.Density = Density;
}
