/*
 * Turns a parsed ".x" scene into builder objects and writes a builder back out as ".x" text. Open
 * maps or reads the file and hands the bytes to Read. Read runs XFile::Parse and then
 * TImpl::prepare, and on any failure, including running out of memory, it resets the impl so that
 * no objects remain. prepare bakes each mesh's frame transforms into its positions and normals,
 * sorts its faces into runs by material slot, and lists the objects as groups of (mesh, slot)
 * parts. AddObject feeds one object's parts into a builder. ToText and Save go the other way.
 */
#include "scene/mesh/x_mesh_io.h"

#include "scene/mesh/x_file_parser.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/terrain/d3d_dtm_input.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <map>
#include <new>
#include <vector>

namespace XMeshIO {

// The terrain caches this program writes must read back.
static_assert(XFile::MaxVertices >= TD3DDTMInput::MaxPoints && XFile::MaxFaces >= 2 * TD3DDTMInput::MaxPoints
              && XFile::MaxCorners >= 6 * TD3DDTMInput::MaxPoints);

namespace {

using TMatrix = std::array<double, 16>;

// Row-major with the translation in elements 12 to 14, matching how prepare moves a point: x *
// w[0] + y * w[4] + z * w[8] + w[12].
constexpr TMatrix Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-vector order: A then B.
TMatrix multiply(const TMatrix& A, const TMatrix& B)
{
    // Starts from zeros because each entry sums four products, m[r][c] = sum over k of A[r][k] *
    // B[k][c].
    TMatrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[size_t(r * 4 + c)] += A[size_t(r * 4 + k)] * B[size_t(k * 4 + c)];
    return m;
}

// False for a matrix without an inverse.
bool invert(const TMatrix& M, TMatrix& Out)
{
    // Cofactors by the 2 x 2 minors of the top and bottom row pairs.
    const auto a = [&M](int r, int c) { return M[size_t(r * 4 + c)]; };
    // s0 to s5 are the 2 x 2 determinants of rows 0 and 1 over the column pairs (0,1), (0,2),
    // (0,3), (1,2), (1,3), (2,3). c5 down to c0 take rows 2 and 3 over the complementary pairs, so
    // det is the Laplace expansion over those pairs.
    const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1), s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2),
                 s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3), s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2),
                 s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3), s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3), c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3),
                 c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2), c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3),
                 c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2), c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Catches a flattened transform, such as a zero scale on one axis, as well as a NaN or
    // infinite one. NaN fails isfinite, not the equality test.
    if (det == 0 || !std::isfinite(det))
        return false;
    const double k = 1 / det;
    Out = {(a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k,  (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k,
           (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k,  (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k,
           (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k, (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k,
           (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k, (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k,
           (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k,  (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k,
           (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k,  (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k,
           (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k, (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k,
           (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k, (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k};
    // A tiny but nonzero det can still overflow: a det of 1e-320 makes k infinite. So every entry
    // is checked before the inverse is accepted.
    for (double v : Out)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool finite(const TD3DVector& V)
{
    return std::isfinite(V.x) && std::isfinite(V.y) && std::isfinite(V.z);
}

// Unit length; a zero or unbounded one becomes zero.
TD3DVector unit(double X, double Y, double Z)
{
    // !(l > 0) also catches NaN. Worked example: (3, 0, 4) gives l = 5 and the result (0.6, 0,
    // 0.8).
    const double l = std::sqrt(X * X + Y * Y + Z * Z);
    if (!(l > 0) || !std::isfinite(l))
        return {};
    return {float(X / l), float(Y / l), float(Z / l)};
}

// One mesh's faces of one material slot (-1: every face, no material).
struct TPart
{
    int Mesh = 0;
    // Slot indexes the mesh's own Materials list, not the scene's; AddObject maps it through
    // m.Materials[Slot].
    int Slot = -1;
};

// A mesh's faces in slot order, so a slot's faces are a run.
struct TFaceRuns
{
    std::vector<uint32_t> Faces;
    std::vector<uint32_t> SlotStart;   // slot s's faces are Faces[SlotStart[s] .. SlotStart[s + 1])
    std::vector<int> Slots;            // the slots whose faces have corners, in order
    std::vector<TD3DVector> Flat;      // per face its own normal, for meshes without normals
};

// Small negative values also round to "-0.000000", for example -1e-7. Dropping the sign makes
// every zero print the same way.
QString number(float v)
{
    QString s = QLocale::c().toString(double(v), 'f', 6);
    if (s == QLatin1String("-0.000000"))
        s.remove(0, 1);
    return s;
}

} // namespace

// runs runs parallel to scene.Meshes, and objects is indexed by the position that AddObject takes.
// All three are filled only by Parse and prepare.
struct TXFile::TImpl
{
    XFile::TScene scene;
    std::vector<TFaceRuns> runs;
    std::vector<std::vector<TPart>> objects;

    bool prepare(QString& Error);
    void place(int Frame, const TMatrix& Parent, std::vector<TMatrix>& World) const;
    void parts(int Frame, std::vector<TPart>& Out) const;
    void meshParts(int Mesh, std::vector<TPart>& Out) const;
};

// Each mesh's transform: its frame's and every parent's, child first.
void TXFile::TImpl::place(int Frame, const TMatrix& Parent, std::vector<TMatrix>& World) const
{
    // The frame's own matrix comes before the parent's, in row-vector order. A mesh listed under
    // several frames keeps the transform of the last frame visited, because each visit overwrites
    // World[mesh].
    const XFile::TFrame& f = scene.Frames[size_t(Frame)];
    const TMatrix m = multiply(f.Matrix, Parent);
    for (int mesh : f.Meshes)
        World[size_t(mesh)] = m;
    for (int child : f.Children)
        place(child, m, World);
}

void TXFile::TImpl::meshParts(int Mesh, std::vector<TPart>& Out) const
{
    // Gives one part per slot in r.Slots. prepare leaves out slots whose faces have no corners, so
    // those never become parts.
    for (int slot : runs[size_t(Mesh)].Slots)
        Out.push_back({Mesh, slot});
}

// A frame's own meshes, then its children's, depth first.
void TXFile::TImpl::parts(int Frame, std::vector<TPart>& Out) const
{
    const XFile::TFrame& f = scene.Frames[size_t(Frame)];
    for (int mesh : f.Meshes)
        meshParts(mesh, Out);
    for (int child : f.Children)
        parts(child, Out);
}

bool TXFile::TImpl::prepare(QString& Error)
{
    // Starts every mesh at Identity, so top-level meshes, and meshes that no frame lists, stay as
    // authored.
    std::vector<TMatrix> world(scene.Meshes.size(), Identity);
    for (const XFile::TTopItem& item : scene.Top)
        if (item.IsFrame)
            place(item.Index, Identity, world);

    runs.resize(scene.Meshes.size());
    for (size_t i = 0; i < scene.Meshes.size(); ++i) {
        XFile::TMesh& m = scene.Meshes[i];
        TFaceRuns& r = runs[i];
        const int faces = m.FaceCount();
        const auto corners = [&m](int f) { return m.FaceStart[size_t(f) + 1] - m.FaceStart[size_t(f)]; };
        // Faces by slot, in file order within each (a counting sort).
        const size_t slotCount = m.FaceMaterials.empty() ? 1 : m.Materials.size();
        std::vector<uint64_t> slotCorners(slotCount, 0);
        r.SlotStart.assign(slotCount + 1, 0);
        for (int f = 0; f < faces; ++f) {
            const size_t s = m.FaceMaterials.empty() ? 0 : m.FaceMaterials[size_t(f)];
            slotCorners[s] += corners(f);
            // SlotStart[s + 1] counts the faces of slot s at this point; the loop below turns the
            // counts into starts.
            ++r.SlotStart[s + 1];
        }
        for (size_t s = 0; s < slotCount; ++s) {
            // Prefix sum. Worked example: faces in slots [1, 0, 1] give counts [0, 1, 2], which
            // become [0, 1, 3]. A slot is listed if its faces have any corners, even if none of
            // them reaches three.
            r.SlotStart[s + 1] += r.SlotStart[s];
            if (slotCorners[s] > 0)
                r.Slots.push_back(m.FaceMaterials.empty() ? -1 : int(s));
        }
        r.Faces.resize(size_t(faces));
        // next begins at each slot's start and advances as faces are placed, so file order holds
        // within a slot. Worked example: slots [1, 0, 1] give Faces = [1, 0, 2].
        std::vector<uint32_t> next(r.SlotStart.begin(), r.SlotStart.end() - 1);
        for (int f = 0; f < faces; ++f)
            r.Faces[next[m.FaceMaterials.empty() ? 0 : m.FaceMaterials[size_t(f)]]++] = uint32_t(f);

        const TMatrix& w = world[i];
        // An exact comparison. An untouched mesh skips both the inversion and the position pass.
        const bool moved = w != Identity;
        TMatrix inverse = Identity;
        const bool invertible = !moved || invert(w, inverse);
        // Normals go through the inverse transposed: n' = inverse * n as a column.
        const auto turn = [&](const TD3DVector& n) {
            if (!invertible)
                return TD3DVector{};
            const double x = n.x, y = n.y, z = n.z;
            return unit(inverse[0] * x + inverse[1] * y + inverse[2] * z, inverse[4] * x + inverse[5] * y + inverse[6] * z,
                        inverse[8] * x + inverse[9] * y + inverse[10] * z);
        };
        if (m.Normals.empty()) {
            // The face's own, from its first three corners as authored, for the winding as authored.
            r.Flat.resize(size_t(faces));
            for (int f = 0; f < faces; ++f) {
                if (corners(f) < 3)
                    continue;
                const uint32_t* c = m.Corners.data() + m.FaceStart[size_t(f)];
                const TD3DVector a = m.Positions[c[0]];
                r.Flat[size_t(f)] = turn(RmCross(m.Positions[c[1]] - a, m.Positions[c[2]] - a));
            }
        }
        for (TD3DVector& n : m.Normals)
            n = turn(n);
        if (moved) {
            for (TD3DVector& p : m.Positions) {
                const double x = p.x, y = p.y, z = p.z;
                p = {float(x * w[0] + y * w[4] + z * w[8] + w[12]), float(x * w[1] + y * w[5] + z * w[9] + w[13]),
                     float(x * w[2] + y * w[6] + z * w[10] + w[14])};
                // A float overflow here fails the whole Read with the mesh's index. The same check
                // runs for every position of a moved mesh.
                if (!finite(p)) {
                    Error = QStringLiteral("the frames' transforms take a vertex of mesh %1 out of range").arg(i);
                    return false;
                }
            }
        }
    }

    // Objects: top-level meshes and frames in file order; a lone top-level frame gives its own
    // meshes and then each child frame.
    const auto frames = std::count_if(scene.Top.begin(), scene.Top.end(), [](const XFile::TTopItem& t) { return t.IsFrame; });
    for (const XFile::TTopItem& item : scene.Top) {
        if (!item.IsFrame) {
            for (int slot : runs[size_t(item.Index)].Slots)
                objects.push_back({{item.Index, slot}});
        } else if (frames == 1) {
            const XFile::TFrame& f = scene.Frames[size_t(item.Index)];
            for (int mesh : f.Meshes)
                for (int slot : runs[size_t(mesh)].Slots)
                    objects.push_back({{mesh, slot}});
            for (int child : f.Children) {
                // A child whose subtree has no parts still takes a position; adding it puts
                // nothing into the builder.
                objects.emplace_back();
                parts(child, objects.back());
            }
        } else {
            objects.emplace_back();
            parts(item.Index, objects.back());
        }
    }
    return true;
}

TXFile::TXFile() : d(std::make_unique<TImpl>()) {}

TXFile::~TXFile() = default;

bool TXFile::Open(const QString& FileName, QString* Error)
{
    // Reset first, so a failed Open never leaves the previous file's objects readable.
    d = std::make_unique<TImpl>();
    QString why;
    QFile f(FileName);
    // Checked before opening, so a missing path or a directory gets its own message.
    if (!QFileInfo(FileName).isFile())
        why = QStringLiteral("no file %1").arg(FileName);
    else if (!f.open(QIODevice::ReadOnly))
        why = QStringLiteral("cannot open %1: %2").arg(FileName, f.errorString());
    else if (f.size() > XFile::MaxFileBytes)
        why = QStringLiteral("%1 bytes, more than the %2 a mesh file may hold").arg(f.size()).arg(XFile::MaxFileBytes);
    if (!why.isEmpty()) {
        if (Error)
            *Error = why;
        return false;
    }
    // Mapped, not copied: the largest caches are gigabytes.
    if (const uchar* map = f.size() > 0 ? f.map(0, f.size()) : nullptr)
        return Read(QByteArrayView(map, f.size()), Error);
    const QByteArray bytes = f.readAll();
    return Read(bytes, Error);
}

bool TXFile::Read(QByteArrayView Bytes, QString* Error)
{
    d = std::make_unique<TImpl>();
    QString why;
    bool ok = false;
    try {
        // Repeated here because Read can be called directly, without Open's size check.
        if (Bytes.size() > XFile::MaxFileBytes)
            why = QStringLiteral("%1 bytes, more than the %2 a mesh file may hold").arg(Bytes.size()).arg(XFile::MaxFileBytes);
        else
            ok = XFile::Parse(Bytes, d->scene, why) && d->prepare(why);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for the mesh");
    }
    if (!ok) {
        // Discards whatever Parse or prepare had filled, so ObjectCount is 0 after any failure.
        d = std::make_unique<TImpl>();
        if (Error)
            *Error = why;
    }
    return ok;
}

int TXFile::ObjectCount() const
{
    return int(d->objects.size());
}

bool TXFile::AddObject(int Position, TRmMeshBuilder& Builder, const TTextureLoader& Textures) const
{
    if (Position < 0 || Position >= ObjectCount())
        return false;
    // Each material's texture is loaded once.
    std::map<int, std::shared_ptr<TRmTexture>> loaded;
    TRmFace face;
    for (const TPart& part : d->objects[size_t(Position)]) {
        const XFile::TMesh& m = d->scene.Meshes[size_t(part.Mesh)];
        const TFaceRuns& r = d->runs[size_t(part.Mesh)];
        const int material = part.Slot < 0 ? -1 : m.Materials[size_t(part.Slot)];
        // A part without a material is opaque white.
        face.Colour = material < 0 ? 0xFFFFFFFF : d->scene.Materials[size_t(material)].Colour;
        // Cleared for every part, so one part's texture never carries over to the next.
        face.Texture = nullptr;
        if (material >= 0 && Textures) {
            auto it = loaded.find(material);
            if (it == loaded.end()) {
                const QString& name = d->scene.Materials[size_t(material)].Texture;
                it = loaded.emplace(material, name.isEmpty() ? nullptr : Textures(name)).first;
            }
            face.Texture = it->second;
        }
        // The no-material part (Slot -1) reads run 0, the only run such a mesh has.
        const size_t slot = part.Slot < 0 ? 0 : size_t(part.Slot);
        const auto faces = [&r, slot](auto&& Take) {
            for (uint32_t i = r.SlotStart[slot]; i < r.SlotStart[slot + 1]; ++i)
                Take(int(r.Faces[i]));
        };
        // A builder vertex per face corner, as the faces come.
        const uint32_t base = uint32_t(Builder.GetVertexCount());
        faces([&](int f) {
            for (uint32_t k = m.FaceStart[size_t(f)]; k < m.FaceStart[size_t(f) + 1]; ++k) {
                const uint32_t v = m.Corners[k];
                if (m.Uvs.empty())
                    Builder.AddVertex(m.Positions[v]);
                else
                    Builder.AddVertex(m.Positions[v], m.Uvs[2 * size_t(v)], m.Uvs[2 * size_t(v) + 1]);
            }
        });
        const bool normals = !m.Normals.empty();
        // Normals are added in the same corner order as the vertices, so corner i's normal index
        // is normalBase + i.
        const uint32_t normalBase = uint32_t(Builder.Normals().size());
        if (normals)
            faces([&](int f) {
                for (uint32_t k = m.FaceStart[size_t(f)]; k < m.FaceStart[size_t(f) + 1]; ++k)
                    Builder.AddNormal(m.Normals[m.NormalCorners[k]]);
            });
        // corner also advances for faces that are skipped, keeping indexes aligned with the
        // vertices and normals that were already added for them. Worked example: faces with 3, 2
        // and 4 corners use base + 0..2, then nothing, then base + 5..8.
        uint32_t corner = 0;
        faces([&](int f) {
            const uint32_t n = m.FaceStart[size_t(f) + 1] - m.FaceStart[size_t(f)];
            if (n >= 3) {
                // With no file normals, each face adds its own flat normal here and all of its
                // corners point at it.
                const uint32_t flat = normals ? 0 : Builder.AddNormal(r.Flat[size_t(f)]);
                face.Corners.clear();
                for (uint32_t k = 0; k < n; ++k)
                    face.Corners.push_back({base + corner + k, normals ? normalBase + corner + k : flat});
                Builder.AddFace(face);
            }
            corner += n;
        });
    }
    return true;
}

bool Load(const QString& FileName, TRmMeshBuilder& Builder, QString* Error, const TTextureLoader& Textures)
{
    TXFile f;
    if (!f.Open(FileName, Error))
        return false;
    // AddObject's result is not needed: every position below ObjectCount exists.
    for (int i = 0; i < f.ObjectCount(); ++i)
        f.AddObject(i, Builder, Textures);
    return true;
}

bool LoadByPosition(const QString& FileName, int Position, TRmMeshBuilder& Builder, QString* Error,
                    const TTextureLoader& Textures)
{
    TXFile f;
    if (!f.Open(FileName, Error))
        return false;
    // Only a missing position is reported here; file errors come from Open.
    if (!f.AddObject(Position, Builder, Textures)) {
        if (Error)
            *Error = QStringLiteral("no object %1 in %2").arg(Position).arg(FileName);
        return false;
    }
    return true;
}

QByteArray ToText(const TRmMeshBuilder& Builder)
{
    const auto& vertices = Builder.Vertices();
    const auto& normals = Builder.Normals();
    const int faces = Builder.GetFaceCount();
    // Items are separated by ",\n" and the last one ends with ";\n"; an empty list writes nothing.
    const auto list = [](QString& out, const QStringList& items, const char* indent) {
        for (qsizetype i = 0; i < items.size(); ++i)
            out += QLatin1String(indent) + items[i] + (i + 1 < items.size() ? QLatin1String(",\n") : QLatin1String(";\n"));
    };
    const auto vec = [](const TD3DVector& v) { return number(v.x) + u';' + number(v.y) + u';' + number(v.z) + u';'; };
    // Each face is written as "count;i,j,k;". It is used twice, once with vertex indexes for Mesh
    // and once with normal indexes for MeshNormals, which has its own face list.
    const auto faceWords = [&](bool normalIndexes) {
        QStringList items;
        for (int f = 0; f < faces; ++f) {
            QStringList ids;
            for (const TRmFaceCorner& c : Builder.Face(f).Corners)
                ids << QString::number(normalIndexes ? c.Normal : c.Vertex);
            items << QString::number(ids.size()) + u';' + ids.join(u',') + u';';
        }
        return items;
    };

    QString out = QStringLiteral("xof 0303txt 0032\n\nMesh {\n");
    out += QStringLiteral(" %1;\n").arg(vertices.size());
    QStringList items;
    for (const TD3DVector& v : vertices)
        items << vec(v);
    list(out, items, " ");
    out += QStringLiteral(" %1;\n").arg(faces);
    list(out, faceWords(false), " ");

    out += QStringLiteral(" MeshNormals {\n  %1;\n").arg(normals.size());
    items.clear();
    for (const TD3DVector& n : normals)
        items << vec(n);
    list(out, items, "  ");
    out += QStringLiteral("  %1;\n").arg(faces);
    list(out, faceWords(true), "  ");
    out += QStringLiteral(" }\n");

    // One material per face colour and texture, in order of first use.
    std::vector<std::pair<TRmColour, const TRmTexture*>> materials;
    QStringList faceMaterial;
    for (int f = 0; f < faces; ++f) {
        const std::pair<TRmColour, const TRmTexture*> key(Builder.Face(f).Colour, Builder.Face(f).Texture.get());
        auto it = std::find(materials.begin(), materials.end(), key);
        if (it == materials.end())
            it = materials.insert(materials.end(), key);
        faceMaterial << QString::number(it - materials.begin());
    }
    out += QStringLiteral(" MeshMaterialList {\n  %1;\n  %2;\n").arg(materials.size()).arg(faces);
    list(out, faceMaterial, "  ");
    for (const auto& [colour, texture] : materials) {
        out += QStringLiteral("  Material {\n   %1;%2;%3;%4;;\n")
                   .arg(number(RmRed(colour)), number(RmGreen(colour)), number(RmBlue(colour)), number(RmAlpha(colour)));
        // Power 0 and black specular and emissive colours; only the face colour and texture carry
        // information.
        out += QStringLiteral("   0.000000;\n   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n");
        if (texture && !texture->Name().isEmpty()) {
            QString name = texture->Name();
            // Quotes are removed because the name is written inside a quoted string.
            name.remove(u'"');
            out += QStringLiteral("   TextureFilename {\n    \"%1\";\n   }\n").arg(name);
        }
        out += QStringLiteral("  }\n");
    }
    out += QStringLiteral(" }\n");

    // One U and V per builder vertex, in vertex order, matching the count written for Mesh.
    out += QStringLiteral(" MeshTextureCoords {\n  %1;\n").arg(vertices.size());
    items.clear();
    for (int v = 0; v < Builder.GetVertexCount(); ++v)
        items << number(Builder.U(v)) + u';' + number(Builder.V(v)) + u';';
    list(out, items, "  ");
    out += QStringLiteral(" }\n}\n");
    return out.toUtf8();
}

bool Save(const TRmMeshBuilder& Builder, const QString& FileName, QString* Error)
{
    // An empty builder is refused before any file is touched.
    if (Builder.Empty()) {
        if (Error)
            *Error = QStringLiteral("no faces to write");
        return false;
    }
    QSaveFile f(FileName);
    // QSaveFile replaces FileName only on commit, so a failed write leaves any existing file as it
    // was.
    if (!f.open(QIODevice::WriteOnly) || f.write(ToText(Builder)) < 0 || !f.commit()) {
        if (Error)
            *Error = f.errorString();
        return false;
    }
    return true;
}

} // namespace XMeshIO
