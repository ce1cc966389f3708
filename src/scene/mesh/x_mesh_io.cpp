#include "scene/mesh/x_mesh_io.h"

#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <exception>
#include <map>
#include <vector>

namespace XMeshIO {

namespace {

struct TObject
{
    const aiNode* node = nullptr;   // a subtree of nodes ...
    int mesh = -1;                  // ... or one mesh of the root
    aiMatrix4x4 transform;
};

TRmColour materialColour(const aiMaterial* m)
{
    aiColor4D c(1, 1, 1, 1);
    if (!m || aiGetMaterialColor(m, AI_MATKEY_COLOR_DIFFUSE, &c) != AI_SUCCESS)
        return 0xFFFFFFFF;
    return RmColourRGBA(c.r, c.g, c.b, c.a);
}

void addMesh(const aiScene& scene, const aiMesh& mesh, const aiMatrix4x4& t, TRmMeshBuilder& b,
             const TTextureLoader& textures, std::map<unsigned, std::shared_ptr<TRmTexture>>& loaded)
{
    const aiMaterial* mat = mesh.mMaterialIndex < scene.mNumMaterials ? scene.mMaterials[mesh.mMaterialIndex] : nullptr;
    TRmFace face;
    face.Colour = materialColour(mat);
    if (mat && textures) {
        auto it = loaded.find(mesh.mMaterialIndex);
        if (it == loaded.end()) {
            aiString path;
            std::shared_ptr<TRmTexture> tex;
            if (mat->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS && path.length > 0)
                tex = textures(QString::fromUtf8(path.C_Str()));
            it = loaded.emplace(mesh.mMaterialIndex, tex).first;
        }
        face.Texture = it->second;
    }
    aiMatrix4x4 normalT = t;
    normalT.Inverse().Transpose();
    const uint32_t base = uint32_t(b.GetVertexCount());
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D p = t * mesh.mVertices[v];
        float u = 0, w = 0;
        if (mesh.HasTextureCoords(0)) {
            // The library counts v from the bottom; the file, as we do, from the top.
            u = mesh.mTextureCoords[0][v].x;
            w = 1.0f - mesh.mTextureCoords[0][v].y;
        }
        b.AddVertex({p.x, p.y, p.z}, u, w);
    }
    uint32_t normalBase = 0;
    if (mesh.HasNormals()) {
        normalBase = uint32_t(b.Normals().size());
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            aiVector3D n = aiMatrix3x3(normalT) * mesh.mNormals[v];
            n.Normalize();
            b.AddNormal({n.x, n.y, n.z});
        }
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& src = mesh.mFaces[f];
        if (src.mNumIndices < 3)
            continue;
        face.Corners.clear();
        bool inRange = true;
        for (unsigned k = 0; k < src.mNumIndices; ++k)
            inRange = inRange && src.mIndices[k] < mesh.mNumVertices;
        if (!inRange)
            continue;
        uint32_t flat = 0;
        if (!mesh.HasNormals()) {
            // No normals in the file: the face's own, for the winding as authored.
            const aiVector3D& a = mesh.mVertices[src.mIndices[0]];
            const aiVector3D e1 = mesh.mVertices[src.mIndices[1]] - a, e2 = mesh.mVertices[src.mIndices[2]] - a;
            aiVector3D n = aiMatrix3x3(normalT) * (e1 ^ e2);
            n.Normalize();
            flat = b.AddNormal({n.x, n.y, n.z});
        }
        for (unsigned k = 0; k < src.mNumIndices; ++k) {
            const uint32_t v = base + src.mIndices[k];
            face.Corners.push_back({v, mesh.HasNormals() ? normalBase + src.mIndices[k] : flat});
        }
        b.AddFace(face);
    }
}

void addNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, TRmMeshBuilder& b,
             const TTextureLoader& textures, std::map<unsigned, std::shared_ptr<TRmTexture>>& loaded)
{
    const aiMatrix4x4 t = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        if (node.mMeshes[i] < scene.mNumMeshes)
            addMesh(scene, *scene.mMeshes[node.mMeshes[i]], t, b, textures, loaded);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        addNode(scene, *node.mChildren[i], t, b, textures, loaded);
}

QString number(float v)
{
    QString s = QLocale::c().toString(double(v), 'f', 6);
    if (s == QLatin1String("-0.000000"))
        s.remove(0, 1);
    return s;
}

} // namespace

struct TXFile::TImpl
{
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    std::vector<TObject> objects;
};

TXFile::TXFile() : d(std::make_unique<TImpl>()) {}

TXFile::~TXFile() = default;

bool TXFile::Open(const QString& FileName, QString* Error)
{
    d->objects.clear();
    d->scene = nullptr;
    if (!QFileInfo(FileName).isFile()) {
        if (Error)
            *Error = QStringLiteral("no file %1").arg(FileName);
        return false;
    }
    try {
        // The reader turns the file's left-handed data right-handed; the same two steps again
        // turn it back, so positions, normals and winding stay as authored.
        d->scene = d->importer.ReadFile(QFile::encodeName(FileName).toStdString(),
                                        aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder);
    } catch (const std::exception& e) {
        d->scene = nullptr;
        if (Error)
            *Error = QString::fromLocal8Bit(e.what());
        return false;
    }
    if (!d->scene || !d->scene->mRootNode) {
        if (Error)
            *Error = QString::fromUtf8(d->importer.GetErrorString());
        d->scene = nullptr;
        return false;
    }
    const aiNode& root = *d->scene->mRootNode;
    for (unsigned i = 0; i < root.mNumMeshes; ++i)
        if (root.mMeshes[i] < d->scene->mNumMeshes)
            d->objects.push_back({nullptr, int(root.mMeshes[i]), root.mTransformation});
    for (unsigned i = 0; i < root.mNumChildren; ++i)
        d->objects.push_back({root.mChildren[i], -1, root.mTransformation});
    return true;
}

int TXFile::ObjectCount() const
{
    return int(d->objects.size());
}

bool TXFile::AddObject(int Position, TRmMeshBuilder& Builder, const TTextureLoader& Textures) const
{
    if (!d->scene || Position < 0 || Position >= ObjectCount())
        return false;
    const TObject& o = d->objects[size_t(Position)];
    std::map<unsigned, std::shared_ptr<TRmTexture>> loaded;
    if (o.node)
        addNode(*d->scene, *o.node, o.transform, Builder, Textures, loaded);
    else
        addMesh(*d->scene, *d->scene->mMeshes[o.mesh], o.transform, Builder, Textures, loaded);
    return true;
}

bool Load(const QString& FileName, TRmMeshBuilder& Builder, QString* Error, const TTextureLoader& Textures)
{
    TXFile f;
    if (!f.Open(FileName, Error))
        return false;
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
    const auto list = [](QString& out, const QStringList& items, const char* indent) {
        for (qsizetype i = 0; i < items.size(); ++i)
            out += QLatin1String(indent) + items[i] + (i + 1 < items.size() ? QLatin1String(",\n") : QLatin1String(";\n"));
    };
    const auto vec = [](const TD3DVector& v) { return number(v.x) + u';' + number(v.y) + u';' + number(v.z) + u';'; };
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
        out += QStringLiteral("   0.000000;\n   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n");
        if (texture && !texture->Name().isEmpty()) {
            QString name = texture->Name();
            name.remove(u'"');
            out += QStringLiteral("   TextureFilename {\n    \"%1\";\n   }\n").arg(name);
        }
        out += QStringLiteral("  }\n");
    }
    out += QStringLiteral(" }\n");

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
    if (Builder.Empty()) {
        if (Error)
            *Error = QStringLiteral("no faces to write");
        return false;
    }
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(ToText(Builder)) < 0 || !f.commit()) {
        if (Error)
            *Error = f.errorString();
        return false;
    }
    return true;
}

} // namespace XMeshIO
