#pragma once

// DirectX ".x" mesh files. Text, binary and compressed files are read by our own parser
// (x_file_parser), positions, normals, texture coordinates and winding as authored, each file
// held to bounds and refused with a reason when damaged. Faces take their material's colour with
// its alpha (white without one) and its texture through the loader given. A file's objects by
// position are its top-level frames and meshes in file order (a mesh whose faces take several
// materials counts once per material; a lone top-level frame gives its own meshes, then its
// child frames). Writing is a small text writer of our own (Mesh, MeshNormals,
// MeshMaterialList with a material per face colour, MeshTextureCoords), which the same reader
// reads back.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class TRmMeshBuilder;
class TRmTexture;

namespace XMeshIO {

using TTextureLoader = std::function<std::shared_ptr<TRmTexture>(const QString& Name)>;

// One file read once, its objects added to builders by position.
class TXFile
{
public:
    TXFile();
    ~TXFile();
    TXFile(const TXFile&) = delete;
    TXFile& operator=(const TXFile&) = delete;

    // False, with Error, when the file is missing or cannot be read as a mesh file.
    bool Open(const QString& FileName, QString* Error = nullptr);
    // The same for a file's bytes.
    bool Read(QByteArrayView Bytes, QString* Error = nullptr);
    int ObjectCount() const;
    // Adds the object at Position (0 first); false when there is none.
    bool AddObject(int Position, TRmMeshBuilder& Builder, const TTextureLoader& Textures = {}) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Every object of the file, added to Builder.
bool Load(const QString& FileName, TRmMeshBuilder& Builder, QString* Error = nullptr,
          const TTextureLoader& Textures = {});
// The object at Position only.
bool LoadByPosition(const QString& FileName, int Position, TRmMeshBuilder& Builder, QString* Error = nullptr,
                    const TTextureLoader& Textures = {});

// The builder's faces as ".x" text: decimals with six places and a "." point, LF line ends.
QByteArray ToText(const TRmMeshBuilder& Builder);
// ToText written to FileName, which is replaced only once the whole text is written. False, with
// Error, for a builder without faces or a file that cannot be written.
bool Save(const TRmMeshBuilder& Builder, const QString& FileName, QString* Error = nullptr);

} // namespace XMeshIO
