#pragma once

// A frame of the scene tree: a placement relative to its parent, the meshes, decals and lights it
// shows, and its children. A frame without parent is a root of its own; "the world" of a frame is
// its root's space. A root also keeps its scene's fog and background.
//
// Frames are shared (the tree holds its children, components hold their own frame); a child keeps
// a plain pointer to its parent, cleared when the parent goes.

#include "scene/rm/rm_maths.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TRmMesh;
class TRmTexture;
class TRmLight;

enum class TRmCombine { Replace, Before, After };

namespace RmTraverse {
constexpr uint32_t Draw = 1;
constexpr uint32_t Pick = 2;
} // namespace RmTraverse

struct TRmSceneFog
{
    bool Enabled = false;
    TRmColour Colour = 0xFF000000;
    float Start = 0, End = 1, Density = 1;
};

class TRmFrame : public std::enable_shared_from_this<TRmFrame>
{
public:
    // A new frame under Parent, or a root of its own.
    static std::shared_ptr<TRmFrame> Create(const std::shared_ptr<TRmFrame>& Parent = nullptr);
    ~TRmFrame();
    TRmFrame(const TRmFrame&) = delete;
    TRmFrame& operator=(const TRmFrame&) = delete;

    TRmFrame* Parent() const { return parent; }
    const TRmFrame* Root() const;
    TRmFrame* Root();
    const std::vector<std::shared_ptr<TRmFrame>>& Children() const;
    // Moves Child here from its present parent; its placement relative to its parent stays.
    void AddChild(const std::shared_ptr<TRmFrame>& Child);
    void DeleteChild(TRmFrame* Child);

    // Placement. Ref is the frame the values are relative to; nullptr is the world.
    void SetPosition(const TRmFrame* Ref, const TD3DVector& P);
    TD3DVector GetPosition(const TRmFrame* Ref) const;
    // False, with the orientation unchanged, for a zero direction or up or an up parallel to
    // the direction.
    bool SetOrientation(const TRmFrame* Ref, const TD3DVector& Dir, const TD3DVector& Up);
    void GetOrientation(const TRmFrame* Ref, TD3DVector& Dir, TD3DVector& Up) const;
    // Replace sets the matrix relative to the parent; Before applies M in the frame's own axes
    // first; After applies it in the parent's axes after the present one.
    void AddTransform(TRmCombine Combine, const TRmMatrix& M);
    void AddRotation(TRmCombine Combine, const TD3DVector& Axis, float Angle);
    const TRmMatrix& Transform() const { return local; }
    // Frame to world.
    TRmMatrix WorldTransform() const;

    // What the frame shows. Adding what is already there does nothing.
    void AddVisual(const std::shared_ptr<TRmMesh>& Mesh);
    void AddVisual(const std::shared_ptr<TRmTexture>& Decal);
    void DeleteVisual(const TRmMesh* Mesh);
    void DeleteVisual(const TRmTexture* Decal);
    const std::vector<std::shared_ptr<TRmMesh>>& Meshes() const { return meshes; }
    const std::vector<std::shared_ptr<TRmTexture>>& Decals() const { return decals; }
    void AddLight(const std::shared_ptr<TRmLight>& Light);
    void DeleteLight(const TRmLight* Light);
    const std::vector<std::shared_ptr<TRmLight>>& Lights() const { return lights; }

    // Draw and pick (RmTraverse bits) apply to the frame and everything under it.
    void SetTraversalOptions(uint32_t Options) { traversal = Options; }
    uint32_t TraversalOptions() const { return traversal; }

    // The scene's fog (linear in eye depth) and background, kept on the root a scene is drawn from.
    void SetSceneFogEnable(bool On) { fog.Enabled = On; }
    bool GetSceneFogEnable() const { return fog.Enabled; }
    void SetSceneFogColor(TRmColour C) { fog.Colour = C; }
    void SetSceneFogParams(float Start, float End, float Density);
    const TRmSceneFog& SceneFog() const { return fog; }
    void SetSceneBackground(TRmColour C) { background = C; }
    TRmColour SceneBackground() const { return background; }

private:
    TRmFrame() = default;

    // Children leave a gap where they are let go, closed in one pass when the children are
    // next listed or the gaps pass half of them, and each child knows its place: so a frame of
    // a hundred thousand children lets them all go in linear time, in any order.
    void closeGaps() const;

    TRmFrame* parent = nullptr;
    mutable std::vector<std::shared_ptr<TRmFrame>> children;
    mutable size_t gaps = 0;
    mutable size_t place = 0;   // in the parent's children
    TRmMatrix local;
    std::vector<std::shared_ptr<TRmMesh>> meshes;
    std::vector<std::shared_ptr<TRmTexture>> decals;
    std::vector<std::shared_ptr<TRmLight>> lights;
    uint32_t traversal = RmTraverse::Draw | RmTraverse::Pick;
    TRmSceneFog fog;
    TRmColour background = 0xFF000000;
};
