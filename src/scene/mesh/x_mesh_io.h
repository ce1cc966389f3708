#pragma once

// DirectX ".x" mesh files: every use of the outside mesh library is here. Text, binary and
// compressed files are read (the library turns their left-handed data to right-handed; asked to
// turn it back, it keeps positions, normals and winding as authored); faces take their
// material's colour with its alpha, and its texture through the loader given. A file's objects
// by position are its top-level frames and meshes in order (a mesh whose faces take several
// materials counts once per material). Writing is a small text writer of our own (Mesh,
// MeshNormals, MeshMaterialList with a material per face colour, MeshTextureCoords), which the
// same reader reads back.

#include <QByteArray>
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
