#include "core/data_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace DataFolder {

QString Path()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Resolve(const QString& Name)
{
    if (Name.isEmpty() || QDir::isAbsolutePath(Name))
        return Name;
    return QDir(Path()).filePath(Name);
}

} // namespace DataFolder
