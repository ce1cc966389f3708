// Log files from other machines, damaged or cut off: a log is checked before anything of it is
// used, and every record it lists is read as replay reads it, within its slot. A log whose
// writer never closed it is finished up to its last whole record, after which it reads as a
// log; or it is refused with a reason, and then nothing of the file has changed.

#include "log/log_file.h"
#include "fuzz_support.h"

#include <QFile>

using namespace LogFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = Fuzz::MemoryFile(bytes);
    QFile f(name);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    TLogContents log;
    QString why;
    bool unfinished = false;
    if (!ReadLog(f, log, &why, &unfinished)) {
        FUZZ_CHECK(!why.isEmpty());
        f.close();
        if (!unfinished)
            return 0;
        int64_t records = 0;
        QString refused;
        if (!FinishUnclosedLog(name, 0, &records, &refused)) {
            FUZZ_CHECK(!refused.isEmpty());
            QFile again(name);
            FUZZ_CHECK(again.open(QIODevice::ReadOnly) && again.readAll() == bytes);
            return 0;
        }
        FUZZ_CHECK(f.open(QIODevice::ReadOnly));
        FUZZ_CHECK(ReadLog(f, log, &why));
        FUZZ_CHECK(int64_t(log.Index.size()) == records);
    }
    FUZZ_CHECK(log.Header.IndexEnd + 1 == log.FileSize);
    for (int64_t i = 0; i < int64_t(log.Index.size()); ++i) {
        const int64_t slot = RecordSlot(log, i);
        FUZZ_CHECK(slot >= ConMsgHeaderSize);
        FUZZ_CHECK(log.Index[size_t(i)] + slot <= log.Header.NodeTableStart);
    }
    return 0;
}
