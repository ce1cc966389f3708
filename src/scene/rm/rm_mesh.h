#pragma once

// Meshes: a builder that collects vertices, normals and faces as the loaders and the terrain give
// them, and the mesh it makes, whose groups (one per face colour and texture) are what a frame
// shows and the renderer draws.

#include "scene/rm/rm_maths.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TRmTexture;

// Render quality of a group, as numbers: bits 0-2 shading (0 flat, 1 Gouraud), bit 3 lighting on,
// bits 6-8 fill (64 wireframe, 128 solid).
namespace RmQuality {
constexpr int Wireframe = 64;    // wireframe, flat, unlit
constexpr int Gouraud = 137;     // solid, Gouraud, lit
inline bool IsWireframe(int Q) { return (Q & 0x1C0) == 0x40; }
inline bool IsLit(int Q) { return (Q & 0x08) != 0; }
} // namespace RmQuality

struct TRmMeshVertex
{
    TD3DVector Position, Normal;
    float U = 0, V = 0;
};

struct TRmMeshGroup
{
    std::vector<TRmMeshVertex> Vertices;
    std::vector<uint32_t> Triangles;   // three vertex indexes each, in the faces' winding
    std::vector<uint32_t> Edges;       // two vertex indexes each: the faces' outlines
    TRmColour Colour = 0xFFFFFFFF;
    std::shared_ptr<TRmTexture> Texture;
    int Quality = RmQuality::Gouraud;
};

class TRmMesh
{
public:
    explicit TRmMesh(std::vector<TRmMeshGroup> Groups);

    // Unique for the process's life; Version changes with the vertices (renderer caches).
    uint64_t Serial() const { return serial; }
    uint64_t Version() const { return version; }

    // Multiplies the vertices by S (normals follow the surface).
    void Scale(float SX, float SY, float SZ);
    // The box of the vertices (every vertex of a group belongs to a face); empty for no faces.
    TRmBox GetBox() const;
    int GetGroupCount() const { return int(groups.size()); }
    const TRmMeshGroup& Group(int G) const { return groups[size_t(G)]; }
    void SetGroupQuality(int G, int Quality);
    int GetGroupQuality(int G) const;
    // A hidden mesh is neither drawn nor picked.
    void SetHidden(bool On) { hidden = On; }
    bool Hidden() const { return hidden; }

private:
    std::vector<TRmMeshGroup> groups;
    uint64_t serial;
    uint64_t version = 1;
    bool hidden = false;
};

struct TRmFaceCorner
{
    uint32_t Vertex = 0, Normal = 0;
};

struct TRmFace
{
    std::vector<TRmFaceCorner> Corners;
    TRmColour Colour = 0xFFFFFFFF;
    std::shared_ptr<TRmTexture> Texture;
};

// A flat wrap: the frame basis rule on (Direction, Up) gives x and y; a vertex p takes
// u = OU + SU * ((p - Origin) . x), v = OV + SV * ((p - Origin) . y), v counted from the picture's
// top row. Each coordinate is then shifted by one whole number for the mesh so its least value
// lies in 0..1.
struct TRmWrap
{
    TD3DVector Origin;
    TD3DVector Direction{0, 0, 1};
    TD3DVector Up{0, 1, 0};
    float OU = 0, OV = 0, SU = 1, SV = 1;
};

class TRmMeshBuilder
{
public:
    // Adds the vertices and normals, then the faces of FaceData: per face its corner count, a
    // vertex index and a normal index per corner (into the arrays given here), and 0 after the
    // last face. False, with nothing added, when the words run out before the 0, an index is out
    // of range or a face has fewer than three corners. Faces gets the new faces' indexes.
    bool AddFaces(const std::vector<TD3DVector>& Vertices, const std::vector<TD3DVector>& Normals,
                  const uint32_t* FaceData, size_t Words, std::vector<int>* Faces = nullptr);
    // One vertex, normal or face at a time, for the file loaders.
    uint32_t AddVertex(const TD3DVector& P, float U = 0, float V = 0);
    uint32_t AddNormal(const TD3DVector& N);
    // False for fewer than three corners or an index out of range.
    bool AddFace(const TRmFace& Face);

    int GetFaceCount() const { return int(faces.size()); }
    int GetVertexCount() const { return int(vertices.size()); }
    const TRmFace& Face(int I) const { return faces[size_t(I)]; }
    const std::vector<TD3DVector>& Vertices() const { return vertices; }
    const std::vector<TD3DVector>& Normals() const { return normals; }
    float U(int Vertex) const { return uvs[size_t(Vertex)].first; }
    float V(int Vertex) const { return uvs[size_t(Vertex)].second; }
    // The positions of a face's corners, in order.
    std::vector<TD3DVector> GetFaceVertices(int I) const;

    void SetFaceColor(int I, TRmColour C);
    void SetFaceColorRGB(int I, float R, float G, float B);
    // Every face, and faces added later.
    void SetColor(TRmColour C);
    void SetColorRGB(float R, float G, float B);
    void SetTexture(const std::shared_ptr<TRmTexture>& T);
    void SetTextureCoordinates(int Vertex, float U, float V);
    // False (nothing changed) for a degenerate direction or up.
    bool ApplyWrap(const TRmWrap& Wrap);
    void SetQuality(int Q) { quality = Q; }
    int Quality() const { return quality; }
    // The box of the vertices that faces use.
    TRmBox GetBox() const;
    bool Empty() const { return faces.empty(); }
    void Clear();

    // One group per face colour and texture, in order of first use; faces fanned into
    // triangles.
    std::shared_ptr<TRmMesh> CreateMesh() const;

private:
    std::vector<TD3DVector> vertices;
    std::vector<std::pair<float, float>> uvs;
    std::vector<TD3DVector> normals;
    std::vector<TRmFace> faces;
    TRmColour colour = 0xFFFFFFFF;
    std::shared_ptr<TRmTexture> texture;
    int quality = RmQuality::Gouraud;
};
