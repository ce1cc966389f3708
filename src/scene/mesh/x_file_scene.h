#pragma once

// What the ".x" reader keeps of a file: its meshes as authored (every index already checked
// against its array), the materials they take, the frames with their transforms and the order
// of the top-level frames and meshes; and the bounds every file is held to.

#include "scene/rm/rm_maths.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace XFile {

// The largest terrain cache the console writes (a grid of TD3DDTMInput::MaxPoints points: one
// vertex and normal each, two triangles a cell) is about 3.9 GB of text; the counts below hold
// it too. Compressed files come from modelling tools only and inflate to far less.
constexpr qint64 MaxFileBytes = qint64(4) << 30;
constexpr qint64 MaxInflatedBytes = qint64(256) << 20;
constexpr qint64 MaxVertices = qint64(1) << 25;   // positions, and normals apart, in the whole file
constexpr qint64 MaxFaces = qint64(1) << 25;
constexpr qint64 MaxCorners = qint64(1) << 27;
// Frames, meshes and materials together: each costs a few bytes of a file but far more held.
constexpr qint64 MaxObjects = qint64(1) << 20;
constexpr int MaxDepth = 64;

struct TMaterial
{
    TRmColour Colour = 0xFFFFFFFF;   // the face colour with its alpha
    QString Texture;                 // the first texture file named, or empty
};

struct TMesh
{
    QByteArray Name;
    std::vector<TD3DVector> Positions;
    std::vector<uint32_t> FaceStart{0};   // face f's corners are [FaceStart[f], FaceStart[f + 1])
    std::vector<uint32_t> Corners;        // position indexes
    std::vector<TD3DVector> Normals;      // empty: a flat normal per face
    std::vector<uint32_t> NormalCorners;  // normal indexes, beside Corners when there are normals
    std::vector<float> Uvs;               // u, v per position, or empty
    std::vector<uint32_t> FaceMaterials;  // a slot of Materials per face, or empty for one white slot
    std::vector<int> Materials;           // per slot an index into TScene::Materials, -1 for white
    std::vector<std::pair<int, QByteArray>> References;   // slots that name a material, resolved last

    int FaceCount() const { return int(FaceStart.size()) - 1; }
};

struct TFrame
{
    // Row-vector (D3D) order: a point is p * Matrix, the translation in the last row.
    std::array<double, 16> Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<int> Meshes;
    std::vector<int> Children;
};

struct TTopItem
{
    bool IsFrame = false;
    int Index = 0;
};

struct TScene
{
    std::vector<TMesh> Meshes;
    std::vector<TFrame> Frames;
    std::vector<TMaterial> Materials;
    std::vector<TTopItem> Top;   // the top-level frames and meshes in file order
};

} // namespace XFile
