#pragma once

// A picture used on meshes or as a decal: a sprite that faces the camera, centred on its
// origin pixel, sized in world units, black pixels transparent when asked.

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TRmTexture
{
public:
    TRmTexture(const QImage& Image, const QString& Name);

    const QImage& Image() const { return image; }
    const QString& Name() const { return name; }
    // Unique for the process's life, for caches of the renderer.
    uint64_t Serial() const { return serial; }

    void SetDecalSize(float W, float H) { decalW = W; decalH = H; }
    float DecalWidth() const { return decalW; }
    float DecalHeight() const { return decalH; }
    void SetDecalOrigin(int X, int Y) { originX = X; originY = Y; }
    int DecalOriginX() const { return originX; }
    int DecalOriginY() const { return originY; }
    // Sizes are world units when on (the only form the scenes use).
    void SetDecalScale(bool On) { decalScale = On; }
    bool DecalScale() const { return decalScale; }
    void SetDecalTransparency(bool On) { transparent = On; }
    bool DecalTransparency() const { return transparent; }

private:
    QImage image;
    QString name;
    uint64_t serial;
    float decalW = 1, decalH = 1;
    int originX = 0, originY = 0;
    bool decalScale = true;
    bool transparent = false;
};

// Where textures are looked for: folders added in order, a name found in the first that holds it
// (case-insensitive fallback as RmFiles::Resolve), absolute names as given.
class TRmSearchPath
{
public:
    void Add(const QString& Folder);
    void Clear() { folders.clear(); }
    const std::vector<QString>& Folders() const { return folders; }
    // The file, or empty when no folder holds it.
    QString Find(const QString& Name) const;
    // The picture of the file (BMP and the other formats Qt reads), or none.
    std::shared_ptr<TRmTexture> LoadTexture(const QString& Name) const;

private:
    std::vector<QString> folders;
};
