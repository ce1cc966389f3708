/*
 * Inflates the MSZIP body of a compressed .x file. A leading double word gives the expected size.
 * Each block is then checked (its two size words, its "CK" mark, its limits against the declared
 * total) and inflated as raw deflate data onto the end of the output. One zlib stream is reset for
 * every block, and each block after the first gets the previous block's output as its preset
 * dictionary, so its back-references can reach into that block. Any inconsistency throws
 * TFormatError through fail().
 */
#include "scene/mesh/x_file_inflate.h"

#include "scene/mesh/x_file_tokens.h"

#include <QString>

#include <zlib.h>

namespace XFile {

namespace {

// The most a single block may inflate to, and so also the largest dictionary that the next block
// can be given.
constexpr qint64 BlockBytes = 32768;

[[noreturn]] void fail(const QString& Why)
{
    throw TFormatError{QStringLiteral("compressed data: %1").arg(Why)};
}

uint32_t littleEndian(const char* P, int Bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < Bytes; ++i)
        v |= uint32_t(uint8_t(P[i])) << (8 * i);
    return v;
}

// zlib's stream, ended whatever way the inflation leaves.
struct TStream
{
    z_stream z{};
    TStream()
    {
        // Negative window bits select raw deflate data, with no zlib header or checksum around it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            fail(QStringLiteral("no inflater"));
    }
    ~TStream() { inflateEnd(&z); }
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
};

} // namespace

QByteArray Inflate(QByteArrayView Data, qint64 MaxBytes)
{
    if (Data.size() < 4)
        fail(QStringLiteral("no size"));
    // The double word also counts the 16-byte file header, so 16 is subtracted: a value of 65552
    // declares a body of 65536 bytes, and values below 16 are refused.
    const qint64 declared = qint64(littleEndian(Data.data(), 4)) - 16;
    if (declared < 0)
        fail(QStringLiteral("a size of %1 bytes").arg(declared + 16));
    if (declared > MaxBytes)
        fail(QStringLiteral("%1 bytes declared, more than the %2 a compressed mesh may hold").arg(declared).arg(MaxBytes));
    TStream stream;
    QByteArray out;
    qsizetype previous = -1;   // where the last block's output starts
    qsizetype at = 4;
    int block = 0;
    while (at < Data.size()) {
        if (Data.size() - at < 6)
            fail(QStringLiteral("block %1 is cut short").arg(block));
        const qint64 size = littleEndian(Data.data() + at, 2), packed = littleEndian(Data.data() + at + 2, 2);
        // packed includes the two "CK" bytes, so a value under 2 cannot hold them, and it must fit
        // in what follows the two size words.
        if (packed < 2 || packed > Data.size() - at - 4)
            fail(QStringLiteral("block %1 claims %2 bytes, %3 are left").arg(block).arg(packed).arg(Data.size() - at - 4));
        if (Data[at + 4] != 'C' || Data[at + 5] != 'K')
            fail(QStringLiteral("block %1 does not start with CK").arg(block));
        if (size == 0 || size > BlockBytes)
            fail(QStringLiteral("block %1 inflates to %2 bytes").arg(block).arg(size));
        if (out.size() + size > declared)
            fail(QStringLiteral("the blocks inflate to more than the %1 bytes declared").arg(declared));
        const qsizetype start = out.size();
        // The buffer is resized before the dictionary pointer is taken, so a reallocation here
        // cannot leave that pointer aimed at old storage.
        out.resize(start + size);
        z_stream& z = stream.z;
        // Each block restarts the stream. Its dictionary is the whole output of the previous
        // block, from previous up to start.
        if (inflateReset(&z) != Z_OK
            || (previous >= 0
                && inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(out.constData() + previous), uInt(start - previous)) != Z_OK))
            fail(QStringLiteral("block %1 cannot be inflated").arg(block));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data() + at + 6));
        z.avail_in = uInt(packed - 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
        z.avail_out = uInt(size);
        const int ret = inflate(&z, Z_SYNC_FLUSH);
        // Z_BUF_ERROR is let through as well. The avail_out check below decides whether the block
        // produced exactly size bytes.
        if (ret != Z_STREAM_END && ret != Z_OK && ret != Z_BUF_ERROR)
            fail(QStringLiteral("block %1 is damaged").arg(block));
        if (z.avail_out != 0)
            fail(QStringLiteral("block %1 inflates to %2 bytes, %3 declared").arg(block).arg(size - z.avail_out).arg(size));
        previous = start;
        // Moves past four bytes of size words plus packed, which already counts the "CK".
        at += 4 + packed;
        ++block;
    }
    // The block sizes must add up to exactly the declared body, so a body with trailing blocks
    // missing is refused.
    if (out.size() != declared)
        fail(QStringLiteral("the blocks inflate to %1 bytes, %2 declared").arg(out.size()).arg(declared));
    return out;
}

} // namespace XFile
