// The sound file beside a log from another machine, as replay reads it: its chunks and its
// format. A chunk never holds more than the file does, nor more than it states.

#include "log/wave_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    const QString name = Fuzz::MemoryFile(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    TWaveFileProcessor wave;
    wave.SetFileName(name);
    wave.LoadChunks();
    qsizetype held = 0;
    for (int i = 0; i < wave.GetChunkCount(); ++i) {
        const TWaveChunk* c = wave.GetChunk(i);
        FUZZ_CHECK(c && c->Id.size() == 4);
        FUZZ_CHECK(uint32_t(c->Data.size()) <= c->Size);
        held += 8 + c->Data.size();
    }
    FUZZ_CHECK(held <= qsizetype(size));
    TWaveFormat format;
    QString why;
    if (!TWaveFileProcessor::ReadFormat(name, format, &why))
        FUZZ_CHECK(!why.isEmpty());
    wave.SetFileName(QString());
    return 0;
}
