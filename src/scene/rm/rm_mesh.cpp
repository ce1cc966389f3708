/*
 * Builds meshes from faces and holds the built meshes. TRmMeshBuilder collects shared vertex,
 * texture coordinate and normal arrays, plus faces that index into them, each face with its own
 * colour and texture. CreateMesh splits the faces into one group per colour and texture pair. Each
 * group gets its own vertex list with one entry per distinct vertex and normal pair, and each face
 * is fan-triangulated and has its edges listed. A TRmMesh takes a serial from a process-wide
 * atomic counter when constructed, and Scale raises its version whenever it changes the vertices.
 */
#include "scene/rm/rm_mesh.h"

#include "scene/rm/rm_texture.h"

#include <atomic>
#include <cmath>
#include <map>
#include <utility>

namespace {
// Serials start at 1 and come from an atomic fetch-and-add, so meshes created on different threads
// still get distinct serials.
std::atomic<uint64_t> nextMeshSerial{1};
}

TRmMesh::TRmMesh(std::vector<TRmMeshGroup> Groups) : groups(std::move(Groups)), serial(nextMeshSerial++)
{
}

void TRmMesh::Scale(float SX, float SY, float SZ)
{
    if (!std::isfinite(SX) || !std::isfinite(SY) || !std::isfinite(SZ))
        return;
    for (TRmMeshGroup& g : groups)
        for (TRmMeshVertex& v : g.Vertices) {
            v.Position = {v.Position.x * SX, v.Position.y * SY, v.Position.z * SZ};
            // Normals of a stretched surface lean the other way; a zero factor keeps them.
            TD3DVector n{SX != 0 ? v.Normal.x / SX : v.Normal.x, SY != 0 ? v.Normal.y / SY : v.Normal.y,
                         SZ != 0 ? v.Normal.z / SZ : v.Normal.z};
            if (RmNormalize(n))
                v.Normal = n;
        }
    // The raised version changes any draw-list key built from serial and version.
    ++version;
}

TRmBox TRmMesh::GetBox() const
{
    TRmBox box;
    for (const TRmMeshGroup& g : groups)
        for (const TRmMeshVertex& v : g.Vertices)
            box.Add(v.Position);
    return box;
}

void TRmMesh::SetGroupQuality(int G, int Quality)
{
    // An out-of-range group index is ignored, and GetGroupQuality returns 0 for it.
    if (G >= 0 && G < GetGroupCount())
        groups[size_t(G)].Quality = Quality;
}

int TRmMesh::GetGroupQuality(int G) const
{
    return G >= 0 && G < GetGroupCount() ? groups[size_t(G)].Quality : 0;
}

bool TRmMeshBuilder::AddFaces(const std::vector<TD3DVector>& Vertices, const std::vector<TD3DVector>& Normals,
                              const uint32_t* FaceData, size_t Words, std::vector<int>* Faces)
{
    // Checked whole before anything is added.
    std::vector<TRmFace> added;
    // FaceData is a run of faces. Each face is a corner count followed by that many (vertex,
    // normal) index pairs into Vertices and Normals, and a zero count ends the run. For example,
    // {3, 0,0, 1,0, 2,0, 0} with Words 8 is one triangle.
    size_t i = 0;
    while (true) {
        // Running out of words before the zero count, or passing no data, fails with nothing
        // added.
        if (i >= Words || !FaceData)
            return false;
        const uint32_t count = FaceData[i++];
        if (count == 0)
            break;
        // (Words - i) / 2 bounds count by the pairs that remain, so the reads below stay inside
        // FaceData and count * 2 cannot overflow.
        if (count < 3 || count > (Words - i) / 2)
            return false;
        TRmFace f;
        f.Colour = colour;
        f.Texture = texture;
        f.Corners.reserve(count);
        for (uint32_t c = 0; c < count; ++c) {
            const uint32_t v = FaceData[i++], n = FaceData[i++];
            if (v >= Vertices.size() || n >= Normals.size())
                return false;
            // Indices are shifted by the builder's present vertex and normal counts, which is
            // where Vertices and Normals will land once they are appended below.
            f.Corners.push_back({uint32_t(vertices.size()) + v, uint32_t(normals.size()) + n});
        }
        added.push_back(std::move(f));
    }
    // AddVertex gives each vertex its default texture coordinates, so uvs stays as long as
    // vertices.
    for (const TD3DVector& v : Vertices)
        AddVertex(v);
    normals.insert(normals.end(), Normals.begin(), Normals.end());
    for (TRmFace& f : added) {
        if (Faces)
            Faces->push_back(int(faces.size()));
        faces.push_back(std::move(f));
    }
    return true;
}

uint32_t TRmMeshBuilder::AddVertex(const TD3DVector& P, float U, float V)
{
    vertices.push_back(P);
    uvs.emplace_back(U, V);
    // uvs grows in step with vertices, so a vertex index is also its index into uvs.
    return uint32_t(vertices.size() - 1);
}

uint32_t TRmMeshBuilder::AddNormal(const TD3DVector& N)
{
    normals.push_back(N);
    return uint32_t(normals.size() - 1);
}

bool TRmMeshBuilder::AddFace(const TRmFace& Face)
{
    // A face needs at least three corners, all indexing existing vertices and normals. If any
    // check fails, nothing is added.
    if (Face.Corners.size() < 3)
        return false;
    for (const TRmFaceCorner& c : Face.Corners)
        if (c.Vertex >= vertices.size() || c.Normal >= normals.size())
            return false;
    faces.push_back(Face);
    return true;
}

std::vector<TD3DVector> TRmMeshBuilder::GetFaceVertices(int I) const
{
    std::vector<TD3DVector> out;
    if (I < 0 || I >= GetFaceCount())
        return out;
    for (const TRmFaceCorner& c : faces[size_t(I)].Corners)
        out.push_back(vertices[c.Vertex]);
    return out;
}

void TRmMeshBuilder::SetFaceColor(int I, TRmColour C)
{
    if (I >= 0 && I < GetFaceCount())
        faces[size_t(I)].Colour = C;
}

void TRmMeshBuilder::SetFaceColorRGB(int I, float R, float G, float B)
{
    SetFaceColor(I, RmColourRGB(R, G, B));
}

void TRmMeshBuilder::SetColor(TRmColour C)
{
    colour = C;
    for (TRmFace& f : faces)
        f.Colour = C;
}

void TRmMeshBuilder::SetColorRGB(float R, float G, float B)
{
    SetColor(RmColourRGB(R, G, B));
}

void TRmMeshBuilder::SetTexture(const std::shared_ptr<TRmTexture>& T)
{
    texture = T;
    for (TRmFace& f : faces)
        f.Texture = T;
}

void TRmMeshBuilder::SetTextureCoordinates(int Vertex, float U, float V)
{
    if (Vertex >= 0 && Vertex < GetVertexCount())
        uvs[size_t(Vertex)] = {U, V};
}

bool TRmMeshBuilder::ApplyWrap(const TRmWrap& Wrap)
{
    TD3DVector x, y, z;
    if (!RmBasis(Wrap.Direction, Wrap.Up, x, y, z))
        return false;
    // Planar mapping: u and v are the offsets from Origin along basis x and basis y, scaled by SU
    // and SV and then shifted by OU and OV.
    float minU = 1e30f, minV = 1e30f;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const TD3DVector d = vertices[i] - Wrap.Origin;
        const float u = Wrap.OU + Wrap.SU * RmDot(d, x);
        const float v = Wrap.OV + Wrap.SV * RmDot(d, y);
        uvs[i] = {u, v};
        minU = std::min(minU, u);
        minV = std::min(minV, v);
    }
    // With no vertices, the minimums stay at 1e30, so the function returns before the shift.
    if (vertices.empty())
        return true;
    // One whole-number shift per mesh keeps faces that cross a whole number unbroken; the small
    // allowance keeps -1.0000001 from shifting by two.
    const float du = -std::floor(minU + 1e-4f), dv = -std::floor(minV + 1e-4f);
    for (auto& [u, v] : uvs) {
        u += du;
        v += dv;
    }
    return true;
}

TRmBox TRmMeshBuilder::GetBox() const
{
    TRmBox box;
    for (const TRmFace& f : faces)
        for (const TRmFaceCorner& c : f.Corners)
            box.Add(vertices[c.Vertex]);
    return box;
}

void TRmMeshBuilder::Clear()
{
    // The colour, texture and quality are kept, so later faces still receive them.
    vertices.clear();
    uvs.clear();
    normals.clear();
    faces.clear();
}

std::shared_ptr<TRmMesh> TRmMeshBuilder::CreateMesh() const
{
    std::vector<TRmMeshGroup> groups;
    // (colour, texture) -> group; per group (vertex, normal) -> group vertex.
    std::map<std::pair<TRmColour, const TRmTexture*>, size_t> groupOf;
    std::vector<std::map<std::pair<uint32_t, uint32_t>, uint32_t>> corners;
    for (const TRmFace& f : faces) {
        const auto key = std::make_pair(f.Colour, f.Texture.get());
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            it = groupOf.emplace(key, groups.size()).first;
            TRmMeshGroup g;
            g.Colour = f.Colour;
            g.Texture = f.Texture;
            // Each group takes the builder's present quality.
            g.Quality = quality;
            groups.push_back(std::move(g));
            corners.emplace_back();
        }
        TRmMeshGroup& g = groups[it->second];
        auto& index = corners[it->second];
        std::vector<uint32_t> ids;
        ids.reserve(f.Corners.size());
        for (const TRmFaceCorner& c : f.Corners) {
            // A vertex used with two normals, as at a hard edge, becomes two group vertices, while
            // a repeated pair reuses the same one.
            const auto k = std::make_pair(c.Vertex, c.Normal);
            auto at = index.find(k);
            if (at == index.end()) {
                TRmMeshVertex v;
                v.Position = vertices[c.Vertex];
                v.Normal = normals[c.Normal];
                // Texture coordinates come from the builder vertex, so both copies of a split
                // vertex share them.
                v.U = uvs[c.Vertex].first;
                v.V = uvs[c.Vertex].second;
                at = index.emplace(k, uint32_t(g.Vertices.size())).first;
                g.Vertices.push_back(v);
            }
            ids.push_back(at->second);
        }
        // Fans out from the first corner, so an n-corner face gives n - 2 triangles. For example,
        // corners a, b, c, d give (a, b, c) and (a, c, d).
        for (size_t k = 1; k + 1 < ids.size(); ++k)
            g.Triangles.insert(g.Triangles.end(), {ids[0], ids[k], ids[k + 1]});
        // Each side is one pair, and the last pair closes back to the first corner. An edge shared
        // by two faces is listed once by each face.
        for (size_t k = 0; k < ids.size(); ++k)
            g.Edges.insert(g.Edges.end(), {ids[k], ids[(k + 1) % ids.size()]});
    }
    return std::make_shared<TRmMesh>(std::move(groups));
}
