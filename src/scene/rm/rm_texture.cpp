/*
 * Holds loaded pictures as textures and finds their files through an ordered list of folders.
 * LoadTexture calls Find and then reads the file with Qt.
 */
#include "scene/rm/rm_texture.h"

#include "scene/rm/rm_files.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>

namespace {
// Atomic, so textures made on different threads still get different serials.
std::atomic<uint64_t> nextSerial{1};
}

TRmTexture::TRmTexture(const QImage& Image, const QString& Name)
    : image(Image), name(Name), serial(nextSerial++)
{
}

void TRmSearchPath::Add(const QString& Folder)
{
    // Folders are compared after their slashes are normalised, so a folder given twice is kept
    // once, at its first place.
    const QString f = RmFiles::Slashes(Folder);
    for (const QString& have : folders)
        if (have == f)
            return;
    folders.push_back(f);
}

QString TRmSearchPath::Find(const QString& Name) const
{
    const QString name = RmFiles::Slashes(Name);
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name)) {
        // Absolute names skip the folder list.
        const QString r = RmFiles::Resolve(QString(), name);
        return QFileInfo(r).isFile() ? r : QString();
    }
    for (const QString& folder : folders) {
        const QString r = RmFiles::Resolve(folder, name);
        if (QFileInfo(r).isFile())
            return r;
    }
    return {};
}

std::shared_ptr<TRmTexture> TRmSearchPath::LoadTexture(const QString& Name) const
{
    const QString file = Find(Name);
    if (file.isEmpty())
        return nullptr;
    QImageReader reader(file);
    // A picture of absurd size is refused before its pixels are allocated.
    const QSize size = reader.size();
    // The limit is 64 Mi pixels: 8192 x 8192 passes and 8193 x 8192 is refused. When the size
    // cannot be read, read() decides.
    if (size.isValid() && qint64(size.width()) * size.height() > 64LL * 1024 * 1024)
        return nullptr;
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    // The texture keeps the name as asked for, not the resolved path.
    return std::make_shared<TRmTexture>(image.convertToFormat(QImage::Format_ARGB32), Name);
}
