// Media file names as scene files give them, resolved against a small folder whose entries are
// spelled in other cases: backslashes never survive, a relative name that does not climb with
// ".." stays under the folder, and an extension changed is the one given and counts as spelled.
//
// Input: a byte choosing the extension, then the name (UTF-8).

#include "fuzz_support.h"
#include "scene/rm/rm_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Tree
{
    QTemporaryDir dir;
    Tree()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Media/Sub"));
        for (const char* name : {"Media/Rov.X", "Media/Sub/Ping.BMP", "Scene.INI"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Tree* tree = new Tree;
    Fuzz::Input in(data, size);
    static const char* const extensions[] = {".x", ".xmc", ".ENZ", ".SRF", ".bmp", ""};
    const QString ext = QLatin1String(extensions[in.u8() % 6]);
    const QString name = QString::fromUtf8(in.rest());

    const QString resolved = RmFiles::Resolve(tree->dir.path(), name);
    FUZZ_CHECK(!resolved.contains(u'\\'));
    const QString plain = RmFiles::Slashes(name);
    if (!plain.isEmpty() && !QDir::isAbsolutePath(plain) && !plain.split(u'/').contains(QStringLiteral("..")))
        FUZZ_CHECK(resolved == tree->dir.path() || resolved.startsWith(tree->dir.path() + u'/'));

    const QString changed = RmFiles::ChangeExtension(name, ext);
    FUZZ_CHECK(changed.endsWith(ext));
    FUZZ_CHECK(RmFiles::HasExtension(changed, ext));
    return 0;
}
