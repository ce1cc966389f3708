#pragma once

// A data folder of its own for one test: XDG_DATA_HOME points into a temporary directory while
// the object lives, so files "beside the program" are written and read there.

#include "core/data_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

class TDataFolderFixture
{
public:
    TDataFolderFixture() : saved(qgetenv("XDG_DATA_HOME")), hadValue(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        QDir().mkpath(DataFolder::Path());
    }
    ~TDataFolderFixture()
    {
        if (hadValue)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TDataFolderFixture(const TDataFolderFixture&) = delete;
    TDataFolderFixture& operator=(const TDataFolderFixture&) = delete;

    // Writes Name inside the data folder; its full path.
    QString write(const QString& Name, const QByteArray& Bytes) const
    {
        const QString path = DataFolder::Resolve(Name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(Bytes);
        return path;
    }

private:
    QTemporaryDir dir;
    QByteArray saved;
    bool hadValue;
};

} // namespace TestSupport
