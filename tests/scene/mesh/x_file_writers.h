#pragma once

// Writers of ".x" files for the mesh tests: the binary form token by token (with 32- or 64-bit
// decimals) and the compressed forms, MSZIP blocks of raw deflate data, each block compressed
// with the one before it as its dictionary as the format allows.

#include <QByteArray>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace XFileTest {

// Tokens of a 16-bit tag; lists with a 32-bit count.
class TBinaryX
{
public:
    explicit TBinaryX(bool Doubles = false) : doubles(Doubles) { bytes = Doubles ? "xof 0303bin 0064" : "xof 0303bin 0032"; }
    TBinaryX& name(const char* s)
    {
        word(1);
        dword(uint32_t(std::strlen(s)));
        bytes.append(s);
        return *this;
    }
    TBinaryX& string(const char* s)
    {
        word(2);
        dword(uint32_t(std::strlen(s)));
        bytes.append(s);
        return word(0x14);
    }
    TBinaryX& open() { return word(0x0a); }
    TBinaryX& close() { return word(0x0b); }
    TBinaryX& ints(std::initializer_list<uint32_t> v) { return intList(uint32_t(v.size()), v); }
    // A list whose count need not be what follows.
    TBinaryX& intList(uint32_t Count, std::initializer_list<uint32_t> v)
    {
        word(6);
        dword(Count);
        for (uint32_t i : v)
            dword(i);
        return *this;
    }
    TBinaryX& floats(std::initializer_list<double> v) { return floatList(uint32_t(v.size()), v); }
    TBinaryX& floatList(uint32_t Count, std::initializer_list<double> v)
    {
        word(7);
        dword(Count);
        for (double d : v) {
            if (doubles) {
                uint64_t u;
                std::memcpy(&u, &d, 8);
                dword(uint32_t(u));
                dword(uint32_t(u >> 32));
            } else {
                const float f = float(d);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                dword(u);
            }
        }
        return *this;
    }
    TBinaryX& word(uint16_t w)
    {
        bytes.append(char(w & 0xFF)).append(char(w >> 8));
        return *this;
    }
    void dword(uint32_t d)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((d >> (8 * i)) & 0xFF));
    }

    QByteArray bytes;

private:
    bool doubles;
};

inline void appendWord(QByteArray& Out, uint32_t V, int Bytes)
{
    for (int i = 0; i < Bytes; ++i)
        Out.append(char((V >> (8 * i)) & 0xFF));
}

// File (text or binary, with its 16-byte header) compressed: "txt " becomes "tzip", "bin " "bzip".
inline QByteArray Compressed(const QByteArray& File)
{
    QByteArray out = File.left(16);
    out.replace(8, 4, File.mid(8, 4) == "txt " ? "tzip" : "bzip");
    const QByteArray body = File.mid(16);
    appendWord(out, uint32_t(File.size()), 4);
    QByteArray previous;
    for (qsizetype at = 0; at < body.size(); at += 32768) {
        const QByteArray block = body.mid(at, 32768);
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (!previous.isEmpty())
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(previous.constData()), uInt(previous.size()));
        QByteArray packed(int(deflateBound(&z, uLong(block.size()))), Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
        z.avail_in = uInt(block.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(packed.size() - qsizetype(z.avail_out));
        deflateEnd(&z);
        appendWord(out, uint32_t(block.size()), 2);
        appendWord(out, uint32_t(packed.size() + 2), 2);
        out += "CK" + packed;
        previous = block;
    }
    return out;
}

} // namespace XFileTest
