/*
 * Splits the body of a .x file into tokens for the parser, in either text or binary form, and
 * reads numbers on demand. Next() returns structural tokens, while ReadInteger, ReadDecimal and
 * ReadFloat take single numbers. In binary form numbers come in lists: openList records in
 * listLeft how many entries remain and in listDecimals whether they are decimals, later reads use
 * them one at a time, and Next() jumps over whatever the parser did not ask for. Peek puts back
 * both the position and listLeft after looking ahead. Fail throws TFormatError carrying a line
 * number for text or a byte offset for binary.
 */
#include "scene/mesh/x_file_tokens.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace XFile {

namespace {

// Binary tokens.
enum : uint16_t {
    TokName = 1,
    TokString = 2,
    TokInteger = 3,
    TokGuid = 5,
    TokIntegerList = 6,
    TokFloatList = 7,
    TokOpenBrace = 0x0a,
    TokCloseBrace = 0x0b,
    TokComma = 0x13,
    TokSemicolon = 0x14,
    TokTemplate = 0x1f,
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Characters that end a text word, so "1.0;2.0" splits into two numbers and a name stops at a
// brace.
bool endsWord(char c)
{
    return isSpace(c) || c == ',' || c == ';' || c == '{' || c == '}' || c == '"';
}

} // namespace

// Shows at most 40 bytes as Latin-1, with control and non-ASCII characters turned into '?' and
// "..." added when the text is cut, so error messages stay printable.
QString TTokens::Shown(QByteArrayView Bytes)
{
    QString s = QString::fromLatin1(Bytes.first(std::min<qsizetype>(Bytes.size(), 40)));
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            c = u'?';
    return Bytes.size() > 40 ? s + QStringLiteral("...") : s;
}

// Start is an offset into All, while begin stays at the start of All, so Fail counts lines or
// bytes from the file's first byte.
TTokens::TTokens(QByteArrayView All, qsizetype Start, bool Binary, int FloatBytes)
    : binary(Binary), floatBytes(FloatBytes), begin(All.data()), pos(All.data() + Start), end(All.data() + All.size())
{
}

void TTokens::Fail(const QString& Why) const
{
    if (binary)
        throw TFormatError{QStringLiteral("byte %1: %2").arg(pos - begin).arg(Why)};
    // Counts the newlines before pos, so lines are numbered from 1.
    const qsizetype line = 1 + QByteArrayView(begin, pos - begin).count('\n');
    throw TFormatError{QStringLiteral("line %1: %2").arg(line).arg(Why)};
}

QString TTokens::Describe(const TToken& T)
{
    switch (T.Kind) {
    case TKind::End: return QStringLiteral("the end of the file");
    case TKind::Name: return u'\'' + Shown(T.Text) + u'\'';
    case TKind::String: return QStringLiteral("a string");
    case TKind::Guid: return QStringLiteral("a class id");
    case TKind::Open: return QStringLiteral("'{'");
    case TKind::Close: return QStringLiteral("'}'");
    // Binary numbers carry no text, so they are described as "numbers".
    case TKind::Numbers: return T.Text.isEmpty() ? QStringLiteral("numbers") : u'\'' + Shown(T.Text) + u'\'';
    case TKind::Other: return QStringLiteral("a template keyword");
    }
    return {};
}

TTokens::TToken TTokens::Next()
{
    return binary ? nextBinary() : nextText();
}

// Next() may move pos and, in binary, clear listLeft, so both are put back afterwards.
TTokens::TKind TTokens::Peek()
{
    const char* at = pos;
    const qint64 left = listLeft;
    const TKind kind = Next().Kind;
    pos = at;
    listLeft = left;
    return kind;
}

// In text, "1,2,3" is 5 bytes and (5 + 1) / 2 gives 3. In binary, the unread list entries count in
// full and the remaining bytes count at four each.
qint64 TTokens::NumbersLeftAtMost() const
{
    // A text number takes a character and its separator; a binary one at least four bytes.
    return binary ? listLeft + (end - pos) / 4 : (end - pos + 1) / 2;
}

// Text ----------------------------------------------------------------------------------------

void TTokens::skipTextSpace()
{
    // A comment runs from '#' or "//" to the end of its line; on the last line it runs to end.
    while (pos < end) {
        if (isSpace(*pos)) {
            ++pos;
        } else if (*pos == '#' || (*pos == '/' && end - pos > 1 && pos[1] == '/')) {
            const char* eol = static_cast<const char*>(std::memchr(pos, '\n', size_t(end - pos)));
            pos = eol ? eol + 1 : end;
        } else {
            break;
        }
    }
}

const char* TTokens::textWordEnd(const char* From) const
{
    while (From < end && !endsWord(*From))
        ++From;
    return From;
}

// Past the separators before a number in a text list; where its word ends.
const char* TTokens::textNumberEnd()
{
    // Commas and semicolons are passed over together with the space, so "1;, 2" reads as two
    // numbers.
    while (true) {
        skipTextSpace();
        if (pos < end && (*pos == ',' || *pos == ';'))
            ++pos;
        else
            break;
    }
    return textWordEnd(pos);
}

// Classifies a word by its first character: '<' gives a class id, a digit, sign or dot gives
// numbers, and anything else gives a name. A word is never empty, because its first character does
// not end a word.
TTokens::TToken TTokens::nextText()
{
    while (true) {
        skipTextSpace();
        if (pos >= end)
            return {};
        const char c = *pos;
        // Separators are never returned to the parser as tokens.
        if (c == ',' || c == ';') {
            ++pos;
            continue;
        }
        if (c == '{' || c == '}') {
            ++pos;
            return {c == '{' ? TKind::Open : TKind::Close, {}};
        }
        // Strings have no escapes and run to the next quote.
        if (c == '"') {
            const char* close = static_cast<const char*>(std::memchr(pos + 1, '"', size_t(end - pos - 1)));
            if (!close)
                Fail(QStringLiteral("a string runs to the end of the file"));
            const TToken t{TKind::String, QByteArrayView(pos + 1, close - pos - 1)};
            pos = close + 1;
            return t;
        }
        const char* w = textWordEnd(pos);
        const TToken t{c == '<'                                                      ? TKind::Guid
                       : (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' ? TKind::Numbers
                                                                                    : TKind::Name,
                       QByteArrayView(pos, w - pos)};
        pos = w;
        return t;
    }
}

// Binary --------------------------------------------------------------------------------------

void TTokens::need(qint64 Bytes, const char* What)
{
    if (end - pos < Bytes)
        Fail(QStringLiteral("the file ends inside %1").arg(QLatin1String(What)));
}

uint16_t TTokens::word()
{
    need(2, "a token");
    const auto* p = reinterpret_cast<const uint8_t*>(pos);
    pos += 2;
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t TTokens::dword()
{
    need(4, "a number");
    const auto* p = reinterpret_cast<const uint8_t*>(pos);
    pos += 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

TTokens::TToken TTokens::nextBinary()
{
    // The rest of a number list nobody asked for (its size was checked when it opened).
    pos += listLeft * (listDecimals ? floatBytes : 4);
    listLeft = 0;
    while (true) {
        if (pos >= end)
            return {};
        const char* at = pos;
        // at keeps the token's start so that an unknown token is reported where it begins.
        const uint16_t tok = word();
        switch (tok) {
        case TokName:
        case TokString: {
            // A double word gives the length, followed by that many bytes; need() fails when they
            // would run past the end.
            const uint32_t n = dword();
            need(n, tok == TokName ? "a name" : "a string");
            const TToken t{tok == TokName ? TKind::Name : TKind::String, QByteArrayView(pos, n)};
            pos += n;
            if (tok == TokString) {
                // Its terminator: a separator token, written by some as a double word.
                const auto peekWord = [this] { return end - pos >= 2 ? uint16_t(uint8_t(pos[0]) | (uint8_t(pos[1]) << 8)) : 0xFFFF; };
                if (peekWord() == TokComma || peekWord() == TokSemicolon) {
                    pos += 2;
                    if (peekWord() == 0)
                        pos += 2;
                }
            }
            return t;
        }
        // A lone integer met by Next() is stepped over and its value dropped.
        case TokInteger:
            dword();
            return {TKind::Numbers, {}};
        case TokGuid:
            need(16, "a class id");
            pos += 16;
            return {TKind::Guid, {}};
        case TokIntegerList:
        // A whole list met by Next() is skipped at once, after checking that its n entries fit.
        // The division keeps n * size from overflowing.
        case TokFloatList: {
            const int size = tok == TokFloatList ? floatBytes : 4;
            const uint32_t n = dword();
            if (qint64(n) > (end - pos) / size)
                Fail(QStringLiteral("a list of %1 numbers runs past the end of the file").arg(n));
            pos += qint64(n) * size;
            return {TKind::Numbers, {}};
        }
        case TokOpenBrace: return {TKind::Open, {}};
        case TokCloseBrace: return {TKind::Close, {}};
        case TokComma:
        case TokSemicolon: continue;
        // Returned as the name "template" so the parser skips a template the same way it does in
        // text.
        case TokTemplate: return {TKind::Name, "template"};
        default:
            // Tokens in these two ranges come back as Other instead of failing.
            if ((tok >= 0x0c && tok <= 0x12) || (tok >= 0x28 && tok <= 0x34))
                return {TKind::Other, {}};
            pos = at;
            Fail(QStringLiteral("unknown token 0x%1").arg(tok, 4, 16, QLatin1Char('0')));
        }
    }
}

// Returns false only when integers are wanted and a lone integer token comes next, leaving pos at
// that token. Otherwise it opens the next non-empty list of the wanted kind, or fails.
bool TTokens::openList(bool Decimals, const char* What)
{
    while (true) {
        if (pos >= end)
            Fail(QStringLiteral("the file ends where %1 should be").arg(QLatin1String(What)));
        const char* at = pos;
        const uint16_t tok = word();
        if (tok == TokComma || tok == TokSemicolon)
            continue;
        if (tok == TokInteger && !Decimals) {
            pos = at;
            return false;
        }
        if (tok != TokIntegerList && tok != TokFloatList) {
            pos = at;
            Fail(QStringLiteral("expected %1, found token 0x%2").arg(QLatin1String(What)).arg(tok, 4, 16, QLatin1Char('0')));
        }
        const bool decimals = tok == TokFloatList;
        const int size = decimals ? floatBytes : 4;
        const uint32_t n = dword();
        if (qint64(n) > (end - pos) / size)
            Fail(QStringLiteral("a list of %1 numbers runs past the end of the file").arg(n));
        // An empty list is passed over whatever its kind, before the kind is checked.
        if (n == 0)
            continue;
        if (decimals != Decimals) {
            pos = at;
            Fail(QStringLiteral("expected %1, found a list of %2").arg(QLatin1String(What),
                                                                     decimals ? QStringLiteral("decimals") : QStringLiteral("whole numbers")));
        }
        listLeft = n;
        listDecimals = decimals;
        return true;
    }
}

// Numbers -------------------------------------------------------------------------------------

qint64 TTokens::ReadInteger(const char* What)
{
    // With no list open and a lone integer token next, the token's word and its double word are
    // read directly.
    if (binary) {
        if (listLeft == 0 && !openList(false, What)) {
            word();
            return dword();
        }
        if (listDecimals)
            Fail(QStringLiteral("expected %1, found decimals").arg(QLatin1String(What)));
        --listLeft;
        return dword();
    }
    const char* w = textNumberEnd();
    const QByteArrayView word(pos, w - pos);
    if (word.isEmpty())
        Fail(QStringLiteral("expected %1, found %2")
                 .arg(QLatin1String(What), pos < end ? u'\'' + QString(QLatin1Char(*pos)) + u'\'' : QStringLiteral("the end of the file")));
    // Only '-' is accepted as a sign. The digits are parsed unsigned and negated afterwards: "-12"
    // gives 12, then -12.
    const bool negative = word.front() == '-';
    uint64_t v = 0;
    const char* digits = word.data() + (negative ? 1 : 0);
    const auto [stop, ec] = std::from_chars(digits, w, v);
    // Fails on a bare "-", on trailing characters as in "1.5", or on a '+' where the digits should
    // start.
    if (digits == w || (ec == std::errc() && stop != w) || ec == std::errc::invalid_argument || *digits == '+')
        Fail(QStringLiteral("expected %1, found '%2'").arg(QLatin1String(What), Shown(word)));
    // Values beyond the qint64 range fail instead of wrapping.
    if (ec == std::errc::result_out_of_range || v > uint64_t(std::numeric_limits<qint64>::max()))
        Fail(QStringLiteral("%1 %2 is too large").arg(QLatin1String(What), Shown(word)));
    pos = w;
    return negative ? -qint64(v) : qint64(v);
}

double TTokens::ReadDecimal(const char* What)
{
    double v = 0;
    if (binary) {
        if (listLeft == 0)
            openList(true, What);
        if (!listDecimals)
            Fail(QStringLiteral("expected %1, found whole numbers").arg(QLatin1String(What)));
        --listLeft;
        const auto* p = reinterpret_cast<const uint8_t*>(pos);
        need(floatBytes, "a number");
        // The little-endian bytes are assembled and reinterpreted by width; 4-byte floats are
        // widened to double.
        uint64_t bits = 0;
        for (int i = 0; i < floatBytes; ++i)
            bits |= uint64_t(p[i]) << (8 * i);
        pos += floatBytes;
        v = floatBytes == 8 ? std::bit_cast<double>(bits) : double(std::bit_cast<float>(uint32_t(bits)));
        if (!std::isfinite(v))
            Fail(QStringLiteral("%1 is not a finite number").arg(QLatin1String(What)));
        return v;
    }
    const char* w = textNumberEnd();
    const QByteArrayView word(pos, w - pos);
    // from_chars takes no leading '+', so one is passed over here; the rest of the word must parse
    // completely.
    const char* from = pos < w && *pos == '+' ? pos + 1 : pos;
    const auto [stop, ec] = std::from_chars(from, w, v);
    if (word.isEmpty() || ec == std::errc::invalid_argument || stop != w)
        Fail(QStringLiteral("expected %1, found %2")
                 .arg(QLatin1String(What), word.isEmpty() ? (pos < end ? u'\'' + QString(QLatin1Char(*pos)) + u'\''
                                                                       : QStringLiteral("the end of the file"))
                                                          : u'\'' + Shown(word) + u'\''));
    // Overflowing values and non-finite results are refused.
    if (ec == std::errc::result_out_of_range || !std::isfinite(v))
        Fail(QStringLiteral("%1 '%2' is not a finite number").arg(QLatin1String(What), Shown(word)));
    pos = w;
    return v;
}

float TTokens::ReadFloat(const char* What)
{
    const double v = ReadDecimal(What);
    // A double that fits in no float, such as 1e39, fails here instead of becoming infinity.
    if (!std::isfinite(float(v)))
        Fail(QStringLiteral("%1 %2 is out of range").arg(QLatin1String(What)).arg(v));
    return float(v);
}

} // namespace XFile
