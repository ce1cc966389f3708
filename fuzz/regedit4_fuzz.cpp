// REGEDIT4 files as the console imports them: a log's settings snapshot, a key export from
// another machine. The importer, the section reader and the first-key probe each take the file.

#include "core/regedit4.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const uint8_t mode = in.u8();
    const QByteArray file = in.rest().toByteArray();

    // Sections one after the other, as the log reader walks its snapshot.
    QBuffer buf;
    buf.setData(file);
    buf.open(QIODevice::ReadOnly);
    QString header;
    QStringList lines;
    qint64 last = -1;
    while (ReadRegSection(buf, header, (mode & 2) ? nullptr : &lines)) {
        FUZZ_CHECK(header.startsWith(QLatin1Char('[')));
        FUZZ_CHECK(buf.pos() > last);   // every section moves on
        last = buf.pos();
    }

    const QString name = Fuzz::MemoryFile(file);
    QString first;
    ReadRegEdit4FirstKey(name, first);
    Registry::RegHive hive;
    const QString prefix = (mode & 4) ? QStringLiteral("Software\\Imported") : QString();
    const bool ok = ImportRegEdit4(prefix, name, HKEY_CURRENT_USER, mode & 1, &hive);
    if (!file.startsWith("REGEDIT4"))
        FUZZ_CHECK(!ok && hive.changeCount() == 0);
    return 0;
}
