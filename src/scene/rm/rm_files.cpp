/*
 * Turns file names from scene files into paths on disk. Resolve first turns backslashes into
 * slashes with Slashes, then walks the name one part at a time. At each step it asks matchEntry
 * for the exact entry, or a case-insensitive match, inside the folder reached so far, and it
 * cleans the path at the end. HasExtension and ChangeExtension work only on the name as text and
 * never touch the disk.
 */
#include "scene/rm/rm_files.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRmFiles, "velkor.world.files", QtWarningMsg)

namespace RmFiles {

QString Slashes(const QString& Name)
{
    QString s = Name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

namespace {

// Name inside Folder. Not QDir::filePath: it takes a name such as ":x" (a Qt resource) for a
// path of its own and leaves the folder.
QString inFolder(const QString& Folder, const QString& Name)
{
    if (Folder.isEmpty())
        return Name;
    return Folder.endsWith(QLatin1Char('/')) ? Folder + Name : Folder + QLatin1Char('/') + Name;
}

// The entry of Folder spelled Name, or one that matches it without regard to case.
QString matchEntry(const QString& Folder, const QString& Name)
{
    const QString exact = inFolder(Folder, Name);
    // Empty, "." and ".." parts are kept as spelled, and QDir::cleanPath folds the dots away after
    // the walk. A folder is listed only when the exact spelling is missing.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..") || QFileInfo::exists(exact))
        return exact;
    const QDir dir(Folder.isEmpty() ? QStringLiteral(".") : Folder);
    // The entries come sorted by name, so when several variants such as "A.x" and "a.x" exist, the
    // first one in that order is taken.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(Name, Qt::CaseInsensitive) == 0)
            return inFolder(Folder, e);
    return exact;
}

} // namespace

QString Resolve(const QString& Folder, const QString& Name)
{
    const QString name = Slashes(Name);
    if (name.isEmpty())
        return name;
    QString path;
    QString rest = name;
    // An absolute name ignores Folder and walks from the root instead.
    if (QDir::isAbsolutePath(name)) {
        path = QStringLiteral("/");
        rest = name.mid(1);
    } else {
        path = Slashes(Folder);
    }
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        path = matchEntry(path, part);
    return QDir::cleanPath(path);
}

bool HasExtension(const QString& Name, const QString& Ext)
{
    if (Name.endsWith(Ext))
        return true;
    if (Name.endsWith(Ext, Qt::CaseInsensitive))
        qCWarning(lcRmFiles) << "extension of" << Name << "is not" << Ext << "as spelled: not read as one";
    return false;
}

QString ChangeExtension(const QString& Name, const QString& Ext)
{
    const qsizetype slash = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last separator counts. For example, ChangeExtension("a.b/c", ".x")
    // finds slash 3 and dot 1, so it appends and gives "a.b/c.x" rather than cutting the folder
    // name.
    if (dot > slash)
        return Name.left(dot) + Ext;
    return Name + Ext;
}

} // namespace RmFiles
