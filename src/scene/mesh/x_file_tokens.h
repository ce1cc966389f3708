#pragma once

// The tokens of a ".x" file's body, text or binary: names, strings, braces and numbers. Every
// length and list count is checked against what remains before it is used; a fault throws
// TFormatError naming the place (the line of a text file, the byte of a binary one).

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace XFile {

struct TFormatError
{
    QString What;
};

class TTokens
{
public:
    enum class TKind { End, Name, String, Guid, Open, Close, Numbers, Other };
    struct TToken
    {
        TKind Kind = TKind::End;
        QByteArrayView Text;   // a name's or string's bytes, a word of a text file
    };

    // The body starts at Start of All (the whole file, so errors name its lines and bytes);
    // FloatBytes, 4 or 8, is the size of a binary decimal.
    TTokens(QByteArrayView All, qsizetype Start, bool Binary, int FloatBytes);

    // The next token of the structure; separators are skipped, as is what is left of a binary
    // number list.
    TToken Next();
    // The kind Next() would give, consuming nothing.
    TKind Peek();
    // A whole number (negative ones only from text) or a finite decimal; What names it in the error.
    qint64 ReadInteger(const char* What);
    double ReadDecimal(const char* What);
    // A decimal that is finite as a float too.
    float ReadFloat(const char* What);
    // At most how many numbers the rest of the body can hold.
    qint64 NumbersLeftAtMost() const;

    [[noreturn]] void Fail(const QString& Why) const;
    // A token, or bytes of the file, for an error text: short and printable.
    static QString Describe(const TToken& T);
    static QString Shown(QByteArrayView Bytes);

private:
    bool binary;
    int floatBytes;
    const char* begin;
    const char* pos;
    const char* end;
    // The binary number list being read: what is left of it, and whether it holds decimals.
    qint64 listLeft = 0;
    bool listDecimals = false;

    TToken nextText();
    TToken nextBinary();
    void skipTextSpace();
    const char* textWordEnd(const char* From) const;
    const char* textNumberEnd();
    uint16_t word();
    uint32_t dword();
    void need(qint64 Bytes, const char* What);
    bool openList(bool Decimals, const char* What);
};

} // namespace XFile
