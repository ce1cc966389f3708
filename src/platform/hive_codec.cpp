#include "platform/hive_codec.h"

#include "platform/reg_tree.h"

#include <utility>
#include <vector>

namespace Registry {

namespace {

const QLatin1String Header4("REGEDIT4");
const QLatin1String Header5("Windows Registry Editor Version 5.00");

// The system's editor ends a hex line once it reaches this column and goes on after two blanks.
constexpr int HexWrapColumn = 77;
// The system's registry is at most this deep; deeper paths in a file are damage, not settings.
constexpr int MaxKeyDepth = 512;
// The system's registry takes key names up to this long.
constexpr int MaxKeyNameLength = 255;
// Every key's header line carries its whole path, so a chain of keys costs its depth times its
// path when written. Far beyond any settings path; a full chain of 512 keys at this bound writes
// at most 2 MiB.
constexpr int MaxKeyPathLength = 4096;

const char HexDigits[] = "0123456789abcdef";

bool isLatin1(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

QString printable(QStringView s)
{
    QString out = s.toString();
    for (QChar& c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char('?');
    return out;
}

// A name or value quoted in an error message: short, control characters shown as "?".
QString snippet(QStringView s)
{
    QString out = printable(s.left(24));
    if (s.size() > 24)
        out += QLatin1String("...");
    return out;
}

// A key's whole path in an error message: its start and end when long.
QString hiveKeyText(QStringView path)
{
    if (path.size() <= 100)
        return printable(path);
    return printable(path.left(60)) + QLatin1String("...") + printable(path.right(30));
}

QString hiveSizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes >> 20)
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

// A REG_SZ written as quoted text must read back to the same bytes: its text and exactly one
// terminating NUL, Latin-1 and no line break (the text is line based).
bool quotableText(const RegValue& v, QString* text)
{
    *text = v.toText();
    return v.data.size() == 2 * (text->size() + 1) && isLatin1(*text) && !hasLineBreak(*text);
}

// The text goes out key by key, so a hive whose text would pass the limit stops there and holds
// no more than the limit; counting keeps nothing at all.
class Writer
{
public:
    Writer(qint64 maxBytes, bool countOnly) : limit(maxBytes), counting(countOnly) {}

    QString body = Header4 + QLatin1String("\r\n");   // the text not yet moved out
    bool unicode = false;
    QString error;

    // A key name a header line can carry and the system's registry takes: not empty, no "\" (it
    // separates the path), no line break, at most 255 characters. above is the path of the key
    // it is below.
    bool keyName(const QString& n, const QString& above)
    {
        if (n.isEmpty() || n.contains(QLatin1Char('\\')) || hasLineBreak(n)) {
            error = QStringLiteral("key name \"%1\" below %2 cannot be written as registry text")
                        .arg(snippet(n), hiveKeyText(above));
            return false;
        }
        if (n.size() > MaxKeyNameLength) {
            error = QStringLiteral("key name of %1 characters, more than %2: \"%3\" below %4")
                        .arg(n.size()).arg(MaxKeyNameLength).arg(snippet(n), hiveKeyText(above));
            return false;
        }
        if (!isLatin1(n))
            unicode = true;
        return true;
    }

    // depth: levels below the root. What the reader refuses is not written either, so a saved
    // file always opens again.
    bool key(const RegKey& k, const QString& fullPath, int depth)
    {
        if (depth > MaxKeyDepth) {
            error = QStringLiteral("key %1 lies more than %2 levels deep")
                        .arg(hiveKeyText(fullPath)).arg(MaxKeyDepth);
            return false;
        }
        const qsizetype pathLength =
            depth == 0 ? 0 : fullPath.size() - fullPath.indexOf(QLatin1Char('\\')) - 1;
        if (pathLength > MaxKeyPathLength) {
            error = QStringLiteral("key path of %1 characters, more than %2: %3")
                        .arg(pathLength).arg(MaxKeyPathLength).arg(hiveKeyText(fullPath));
            return false;
        }
        body += QLatin1String("\r\n[");
        body += fullPath;
        body += QLatin1String("]\r\n");
        if (!flush(fullPath))
            return false;
        for (const RegValue& v : k.values())
            if (!value(v, fullPath) || !flush(fullPath))
                return false;
        for (const RegKey* sub : k.subKeys())
            if (!keyName(sub->name(), fullPath)
                || !key(*sub, fullPath + QLatin1Char('\\') + sub->name(), depth + 1))
                return false;
        return true;
    }

    // Ends the text; false when that passes the limit.
    bool finish()
    {
        body += QLatin1String("\r\n");
        if (!flush(QString()))
            return false;
        if (unicode && !counting)
            out.replace(0, 2 * Header4.size(), QByteArray("\xFF\xFE", 2) + toUtf16le(QString(Header5)));
        return true;
    }

    QByteArray take() { return std::move(out); }

    // The bytes of the whole text so far, with the header and mark it ends up with.
    qint64 bytes() const
    {
        return unicode ? 2 + 2 * (chars + Header5.size() - Header4.size()) : chars;
    }

private:
    qint64 limit;   // negative: none
    bool counting;
    qint64 chars = 0;    // characters moved out
    QByteArray out;      // Latin-1 until a name needs more, then UTF-16LE
    bool outWide = false;

    bool flush(const QString& keyPath)
    {
        chars += body.size();
        if (limit >= 0 && bytes() > limit) {
            error = QStringLiteral("the settings would take more than %1 as registry text")
                        .arg(hiveSizeText(limit));
            if (!keyPath.isEmpty())
                error += QStringLiteral(", passing it at key %1").arg(hiveKeyText(keyPath));
            return false;
        }
        if (!counting) {
            if (unicode && !outWide) {
                out = toUtf16le(QString::fromLatin1(out));
                outWide = true;
            }
            if (outWide) {
                out += toUtf16le(body);
            } else {
                // In place: a Latin-1 copy of every line costs more than the writing itself.
                const qsizetype at = out.size();
                out.resize(at + body.size());
                char* p = out.data() + at;
                for (QChar c : std::as_const(body))
                    *p++ = char(c.unicode());
            }
        }
        body.resize(0);   // keeps its room for the next line
        return true;
    }

    void escaped(const QString& s)
    {
        for (QChar c : s) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
                body += QLatin1Char('\\');
            body += c;
        }
    }

    bool value(const RegValue& v, const QString& keyPath)
    {
        const qsizetype lineStart = body.size();
        if (v.name.isEmpty()) {
            body += QLatin1Char('@');
        } else {
            if (hasLineBreak(v.name)) {
                error = QStringLiteral("value name \"%1\" in %2 holds a line break and cannot be "
                                       "written as registry text").arg(snippet(v.name), hiveKeyText(keyPath));
                return false;
            }
            if (!isLatin1(v.name))
                unicode = true;
            body += QLatin1Char('"');
            escaped(v.name);
            body += QLatin1Char('"');
        }
        body += QLatin1Char('=');

        QString text;
        if (v.type == REG_SZ && quotableText(v, &text)) {
            body += QLatin1Char('"');
            escaped(text);
            body += QLatin1Char('"');
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            body += QLatin1String("dword:");
            const uint32_t d = v.toDword();
            for (int shift = 28; shift >= 0; shift -= 4)
                body += QLatin1Char(HexDigits[(d >> shift) & 0xF]);
        } else {
            if (v.type == REG_BINARY)
                body += QLatin1String("hex:");
            else
                body += QLatin1String("hex(") + QString::number(v.type, 16) + QLatin1String("):");
            hexList(v.data, int(body.size() - lineStart));
        }
        body += QLatin1String("\r\n");
        return true;
    }

    void hexList(const QByteArray& d, int column)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(d.constData());
        const qsizetype n = d.size();
        for (qsizetype i = 0; i < n; ++i) {
            body += QLatin1Char(HexDigits[b[i] >> 4]);
            body += QLatin1Char(HexDigits[b[i] & 0xF]);
            if (i + 1 == n)
                break;
            body += QLatin1Char(',');
            column += 3;
            if (column >= HexWrapColumn) {
                body += QLatin1String("\\\r\n  ");
                column = 2;
            }
        }
    }
};

// ---- reading ----

struct Op
{
    enum Kind { OpenKey, DeleteKey, SetValue, DeleteValue } kind = OpenKey;
    Root root = Root::CurrentUser;
    QString name;   // key path, or value name
    uint32_t type = REG_NONE;
    QByteArray data;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QStringView trimmed(QStringView s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// 1..8 hex digits, nothing else.
bool parseHex32(QStringView s, uint32_t* out)
{
    if (s.isEmpty() || s.size() > 8)
        return false;
    uint32_t v = 0;
    for (QChar c : s) {
        const int h = hexValue(c);
        if (h < 0)
            return false;
        v = (v << 4) | uint32_t(h);
    }
    *out = v;
    return true;
}

// One logical line: a value line with its continuation lines joined, remembering where each
// physical line starts so an error points at the right one.
struct Logical
{
    QString text;
    std::vector<std::pair<qsizetype, int>> starts;   // offset in text, 1-based file line

    int lineAt(qsizetype offset) const
    {
        int line = starts.front().second;
        for (const auto& [off, ln] : starts)
            if (off <= offset)
                line = ln;
        return line;
    }
};

class Reader
{
public:
    std::vector<Op> ops;
    HiveError err;

    bool parse(const QString& text)
    {
        src = text;
        lineNo = 0;
        if (QStringView(text).trimmed().isEmpty())
            return fail(1, QStringLiteral("empty file"));
        QStringView first;
        nextLine(&first);
        const QStringView h = trimmed(first);
        if (h != Header4 && h != Header5)
            return fail(1, QStringLiteral("unknown header (not REGEDIT4 or Windows Registry Editor "
                                          "Version 5.00)"));
        QStringView raw;
        while (nextLine(&raw)) {
            const int here = lineNo;
            const QStringView line = trimmed(raw);
            if (line.isEmpty() || line.front() == QLatin1Char(';'))
                continue;
            if (line.front() == QLatin1Char('[')) {
                if (!section(line, here))
                    return false;
                continue;
            }
            if (line.front() != QLatin1Char('@') && line.front() != QLatin1Char('"'))
                return fail(here, QStringLiteral("line does not parse: \"%1\"").arg(snippet(line)));
            Logical l;
            l.starts.emplace_back(0, here);
            l.text = line.toString();
            while (l.text.endsWith(QLatin1Char('\\'))) {
                l.text.chop(1);
                QStringView more;
                if (!nextLine(&more))
                    break;
                l.starts.emplace_back(l.text.size(), lineNo);
                l.text += trimmed(more);
            }
            if (!valueLine(l))
                return false;
        }
        return true;
    }

private:
    QString src;
    qsizetype pos = 0;
    int lineNo = 0;
    enum { NoKey, InKey, InDeletedKey } state = NoKey;

    bool nextLine(QStringView* out)
    {
        // The line end of the last line starts no further line.
        if (pos > src.size() || (pos == src.size() && pos > 0))
            return false;
        qsizetype end = src.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = src.size();
        *out = QStringView(src).mid(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        return true;
    }

    bool fail(int line, const QString& reason)
    {
        err.line = line;
        err.reason = reason;
        return false;
    }

    bool section(QStringView line, int here)
    {
        if (line.back() != QLatin1Char(']'))
            return fail(here, QStringLiteral("key header without a closing \"]\""));
        QStringView inner = line.mid(1, line.size() - 2);
        const bool del = inner.startsWith(QLatin1Char('-'));
        if (del)
            inner = inner.mid(1);
        const qsizetype cut = inner.indexOf(QLatin1Char('\\'));
        const QStringView rootText = cut < 0 ? inner : inner.left(cut);
        const QStringView path = cut < 0 ? QStringView() : inner.mid(cut + 1);
        Op op;
        op.kind = del ? Op::DeleteKey : Op::OpenKey;
        if (!rootFromName(rootText, &op.root, Qt::CaseInsensitive))
            return fail(here, QStringLiteral("unknown root key \"%1\"").arg(snippet(rootText)));
        // A carriage return inside a name would read but never write back: the hive could not
        // be saved again.
        if (path.contains(QLatin1Char('\r')))
            return fail(here, QStringLiteral("line break inside a key name"));
        const QList<QStringView> parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        const qsizetype depth = parts.size();
        if (depth > MaxKeyDepth)
            return fail(here, QStringLiteral("key path deeper than %1 levels").arg(MaxKeyDepth));
        // Refused here, what could not be written back: the key by name, and its whole path in
        // its own header and in that of every key below it.
        if (!del) {
            qsizetype length = depth > 0 ? depth - 1 : 0;
            for (const QStringView part : parts) {
                if (part.size() > MaxKeyNameLength)
                    return fail(here, QStringLiteral("key name of %1 characters, more than %2: \"%3\" in %4")
                                          .arg(part.size()).arg(MaxKeyNameLength)
                                          .arg(snippet(part), hiveKeyText(inner)));
                length += part.size();
            }
            if (length > MaxKeyPathLength)
                return fail(here, QStringLiteral("key path of %1 characters, more than %2: %3")
                                      .arg(length).arg(MaxKeyPathLength).arg(hiveKeyText(inner)));
        }
        if (del && depth == 0)
            return fail(here, QStringLiteral("a root key cannot be deleted"));
        op.name = path.toString();
        ops.push_back(std::move(op));
        state = del ? InDeletedKey : InKey;
        return true;
    }

    // A quoted name or string starting at text[i] == '"'; i ends after the closing quote.
    // "\\" and "\"" are escapes; any other backslash stands for itself.
    static bool quoted(const QString& text, qsizetype* i, QString* out)
    {
        out->clear();
        qsizetype k = *i + 1;
        while (k < text.size()) {
            const QChar c = text[k];
            if (c == QLatin1Char('"')) {
                *i = k + 1;
                return true;
            }
            if (c == QLatin1Char('\\') && k + 1 < text.size()
                && (text[k + 1] == QLatin1Char('\\') || text[k + 1] == QLatin1Char('"'))) {
                out->append(text[k + 1]);
                k += 2;
                continue;
            }
            out->append(c);
            ++k;
        }
        return false;
    }

    static void skipBlanks(const QString& text, qsizetype* i)
    {
        while (*i < text.size() && isBlank(text[*i]))
            ++*i;
    }

    bool valueLine(const Logical& l)
    {
        const QString& t = l.text;
        const int first = l.starts.front().second;
        if (state == NoKey)
            return fail(first, QStringLiteral("value before the first key header"));
        if (state == InDeletedKey)
            return fail(first, QStringLiteral("value under a deleted key"));
        Op op;
        op.kind = Op::SetValue;
        qsizetype i = 0;
        if (t[0] == QLatin1Char('@')) {
            i = 1;
        } else if (!quoted(t, &i, &op.name)) {
            return fail(first, QStringLiteral("value name without a closing quote"));
        }
        if (op.name.contains(QLatin1Char('\r')))
            return fail(first, QStringLiteral("line break inside a value name"));
        skipBlanks(t, &i);
        if (i >= t.size() || t[i] != QLatin1Char('='))
            return fail(first, QStringLiteral("no \"=\" after the value name"));
        ++i;
        skipBlanks(t, &i);
        const QStringView data = QStringView(t).mid(i);

        if (data == QLatin1String("-")) {
            op.kind = Op::DeleteValue;
        } else if (data.startsWith(QLatin1Char('"'))) {
            QString s;
            qsizetype k = i;
            if (!quoted(t, &k, &s))
                return fail(l.lineAt(t.size()), QStringLiteral("text value without a closing quote"));
            skipBlanks(t, &k);
            if (k != t.size())
                return fail(l.lineAt(k), QStringLiteral("text after the closing quote: \"%1\"")
                                             .arg(snippet(QStringView(t).mid(k))));
            op.type = REG_SZ;
            op.data = RegValue::textData(s);
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            uint32_t v = 0;
            if (!parseHex32(trimmed(data.mid(6)), &v))
                return fail(first, QStringLiteral("bad dword value \"%1\"").arg(snippet(data)));
            op.type = REG_DWORD;
            op.data = RegValue::dwordData(v);
        } else if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
            op.type = REG_BINARY;
            if (!hexList(l, i + 4, &op.data))
                return false;
        } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
            const qsizetype close = data.indexOf(QLatin1Char(')'));
            if (close < 0 || close + 1 >= data.size() || data[close + 1] != QLatin1Char(':')
                || !parseHex32(data.mid(4, close - 4), &op.type))
                return fail(first, QStringLiteral("bad hex type \"%1\"").arg(snippet(data)));
            if (!hexList(l, i + close + 2, &op.data))
                return false;
        } else {
            return fail(first, QStringLiteral("unknown value data \"%1\"").arg(snippet(data)));
        }
        ops.push_back(std::move(op));
        return true;
    }

    // Comma-separated pairs of hex digits from text[i] to the end; nothing at all is no bytes.
    bool hexList(const Logical& l, qsizetype i, QByteArray* out)
    {
        const QString& t = l.text;
        const qsizetype n = t.size();
        skipBlanks(t, &i);
        out->clear();
        if (i >= n)
            return true;
        out->reserve((n - i + 1) / 3);
        for (;;) {
            skipBlanks(t, &i);
            const qsizetype start = i;
            while (i < n && t[i] != QLatin1Char(','))
                ++i;
            const QStringView item = trimmed(QStringView(t).mid(start, i - start));
            if (item.isEmpty()) {
                return fail(l.lineAt(start), i < n ? QStringLiteral("empty hex pair")
                                                   : QStringLiteral("hex data ends with a comma"));
            }
            const int hi = item.size() == 2 ? hexValue(item[0]) : -1;
            const int lo = item.size() == 2 ? hexValue(item[1]) : -1;
            if (hi < 0 || lo < 0)
                return fail(l.lineAt(start), QStringLiteral("bad hex pair \"%1\"").arg(snippet(item)));
            out->append(char((hi << 4) | lo));
            if (i >= n)
                return true;
            ++i;   // the comma
        }
    }
};

// The file's text: UTF-16LE after a FF FE mark, else 8-bit Latin-1.
bool decodeText(const QByteArray& bytes, QString* text, HiveError* err)
{
    if (bytes.startsWith(QByteArrayView("\xFF\xFE", 2))) {
        *text = fromUtf16le(QByteArrayView(bytes).sliced(2));
        if (bytes.size() % 2 != 0) {
            err->line = int(text->count(QLatin1Char('\n'))) + 1;
            err->reason = QStringLiteral("UTF-16 text ends in half a character");
            return false;
        }
        return true;
    }
    *text = QString::fromLatin1(bytes);
    return true;
}

} // namespace

QString HiveError::text() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : reason;
}

namespace {

bool writeHive(const RegHive& hive, Writer& w)
{
    for (int i = 0; i < RootCount; ++i) {
        const RegKey* r = hive.root(Root(i));
        if (r->values().empty() && r->subKeyCount() == 0)
            continue;
        if (!w.key(*r, QLatin1String(rootName(Root(i))), 0))
            return false;
    }
    return w.finish();
}

} // namespace

QByteArray HiveCodec::write(const RegHive& hive, QString* error, qint64 maxBytes)
{
    Writer w(maxBytes, false);
    if (writeHive(hive, w))
        return w.take();
    if (error)
        *error = w.error;
    return QByteArray();
}

qint64 HiveCodec::writtenSize(const RegHive& hive, QString* error, qint64 maxBytes)
{
    Writer w(maxBytes, true);
    if (writeHive(hive, w))
        return w.bytes();
    if (error)
        *error = w.error;
    return -1;
}

QByteArray HiveCodec::writeKey(const RegHive& hive, Root root, const QString& path, QString* error)
{
    const int ri = int(root);
    const RegKey* k = ri >= 0 && ri < RootCount ? hive.root(root) : nullptr;
    QString full = QLatin1String(rootName(root));
    int depth = 0;
    Writer w(-1, false);
    // The names on the way down go into the header line too, so they pass the same check.
    for (const QString& part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        k = k ? k->subKey(part) : nullptr;
        if (!k)
            break;
        if (!w.keyName(k->name(), full)) {
            if (error)
                *error = w.error;
            return QByteArray();
        }
        full += QLatin1Char('\\') + k->name();
        ++depth;
    }
    if (!k) {
        if (error)
            *error = QStringLiteral("no key %1\\%2").arg(QLatin1String(rootName(root)), path);
        return QByteArray();
    }
    if (!w.key(*k, full, depth) || !w.finish()) {
        if (error)
            *error = w.error;
        return QByteArray();
    }
    return w.take();
}

bool HiveCodec::read(const QByteArray& bytes, RegHive& hive, HiveError* error)
{
    HiveError local;
    HiveError& err = error ? *error : local;
    err = HiveError();
    QString text;
    if (!decodeText(bytes, &text, &err))
        return false;
    Reader r;
    if (!r.parse(text)) {
        err = r.err;
        return false;
    }
    RegKey* current = nullptr;
    for (Op& op : r.ops) {
        switch (op.kind) {
        case Op::OpenKey:
            current = hive.openKey(op.root, op.name, true);
            break;
        case Op::DeleteKey:
            hive.deleteKey(op.root, op.name);
            current = nullptr;
            break;
        case Op::SetValue:
            current->setValue(op.name, op.type, op.data);
            break;
        case Op::DeleteValue:
            current->deleteValue(op.name);
            break;
        }
    }
    return true;
}

} // namespace Registry
