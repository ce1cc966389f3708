#pragma once

// What one frame of a scene draws, worked out on the CPU from the frame tree and the viewport:
// the lights in world space, the mesh groups (opaque ones, then transparent ones back to front),
// the decals (camera-facing billboards, back to front), fog, background, and the matrices.
// The renderer only draws what this lists.

#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_light.h"
#include "scene/rm/rm_maths.h"

#include <cstdint>
#include <memory>
#include <vector>

class TRmMesh;
class TRmTexture;
class TRmViewport;

struct TRmDrawItem
{
    std::shared_ptr<TRmMesh> Mesh;
    int Group = 0;
    TRmMatrix World;
    float Depth = 0;   // of the group's centre, in front of the camera
};

struct TRmDrawDecal
{
    std::shared_ptr<TRmTexture> Texture;
    TD3DVector Position;   // the frame's origin, world
    float Depth = 0;
};

struct TRmDrawLight
{
    TRmLightType Type = TRmLightType::Directional;
    float R = 1, G = 1, B = 1;
    TD3DVector Position, Direction;   // world
    float Umbra = 0, Penumbra = 0;
};

struct TRmDrawList
{
    int Width = 0, Height = 0;
    TRmColour Background = 0xFF000000;
    TRmSceneFog Fog;
    TRmMatrix View, Projection;
    TD3DVector CameraRight{1, 0, 0}, CameraUp{0, 1, 0};   // world
    std::vector<TRmDrawLight> Lights;
    std::vector<TRmDrawItem> Opaque;
    std::vector<TRmDrawItem> Transparent;
    std::vector<TRmDrawDecal> Decals;
    TRmBox Box;   // of every drawn mesh and decal, world
    float Back = 0;
};

// Scene is the frame drawn (its fog and background count); frames set not to draw are left out
// with everything under them, as are hidden meshes. A group is transparent when its colour's
// alpha is below 1.
TRmDrawList RmDrawList(const TRmFrame& Scene, const TRmViewport& Viewport, int W, int H);

// What drawing List depends on, as words: two lists with equal keys draw the same picture
// (meshes by serial, version and the drawn group's quality, textures by serial and decal form).
// A world compares keys to leave a picture that has not changed undrawn.
std::vector<uint32_t> RmDrawListKey(const TRmDrawList& List);
