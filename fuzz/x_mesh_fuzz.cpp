// DirectX ".x" mesh files as the 3-D worlds read them, their models and the caches written
// beside ".xmc", ".ENZ" and ".SRF" sources alike: text, binary or compressed bytes are refused
// with a reason or read whole. What is read adds faces of three corners or more whose corners lie
// in the builder, with finite positions and normals of unit or zero length; textures are asked
// for by name; and the cache written from those faces reads back to as many faces.

#include "fuzz_support.h"
#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"

#include <cmath>

namespace {

bool finite(const TD3DVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int addAll(const XMeshIO::TXFile& File, TRmMeshBuilder& Builder)
{
    for (int p = 0; p < File.ObjectCount(); ++p) {
        const bool added = File.AddObject(p, Builder, [](const QString& Name) -> std::shared_ptr<TRmTexture> {
            FUZZ_CHECK(!Name.isEmpty());
            return nullptr;
        });
        FUZZ_CHECK(added);
    }
    FUZZ_CHECK(!File.AddObject(File.ObjectCount(), Builder));
    return Builder.GetFaceCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XMeshIO::TXFile file;
    QString why;
    if (!file.Read(QByteArrayView(data, qsizetype(size)), &why)) {
        FUZZ_CHECK(!why.isEmpty());
        FUZZ_CHECK(file.ObjectCount() == 0);
        return 0;
    }
    TRmMeshBuilder b;
    const int faces = addAll(file, b);
    for (int f = 0; f < faces; ++f) {
        const TRmFace& face = b.Face(f);
        FUZZ_CHECK(face.Corners.size() >= 3);
        for (const TRmFaceCorner& c : face.Corners) {
            FUZZ_CHECK(c.Vertex < b.Vertices().size() && c.Normal < b.Normals().size());
            FUZZ_CHECK(finite(b.Vertices()[c.Vertex]));
            const TD3DVector& n = b.Normals()[c.Normal];
            FUZZ_CHECK(finite(n));
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            FUZZ_CHECK(length == 0 || std::fabs(length - 1) < 1e-4f);
        }
    }
    if (faces > 0) {
        XMeshIO::TXFile cache;
        QString again;
        FUZZ_CHECK(cache.Read(XMeshIO::ToText(b), &again));
        TRmMeshBuilder back;
        FUZZ_CHECK(addAll(cache, back) == faces);
    }
    return 0;
}
