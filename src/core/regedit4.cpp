#include "core/regedit4.h"

#include "platform/reg_tree.h"

#include <QFile>
#include <QIODevice>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringList>

#include <vector>

Q_LOGGING_CATEGORY(lcRegEdit4, "velkor.regedit4", QtInfoMsg)

using Registry::RegHive;
using Registry::RegKey;
using Registry::RegValue;

namespace {

const QLatin1String RegeditSignature("REGEDIT4");
const char* const HexDigits = "0123456789ABCDEF";

// One line of 8-bit text without its LF or CR LF; false at the end of the device.
bool readTextLine(QIODevice& f, QString* line)
{
    if (f.atEnd())
        return false;
    QByteArray b = f.readLine();
    if (b.isEmpty() && f.atEnd())
        return false;
    if (b.endsWith('\n'))
        b.chop(1);
    if (b.endsWith('\r'))
        b.chop(1);
    *line = QString::fromLatin1(b);
    return true;
}

bool firstLineIsSignature(QIODevice& f)
{
    QString line;
    return readTextLine(f, &line) && line == RegeditSignature;
}

// ---- writer -------------------------------------------------------------------------------

void appendHexByte(QByteArray& out, uint8_t b)
{
    out.append(HexDigits[b >> 4]);
    out.append(HexDigits[b & 0x0F]);
}

// A break after the 22nd byte and after every 25th byte from then on; none after the last.
void appendHexData(QByteArray& out, const QByteArray& data)
{
    out.append("hex:");
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        appendHexByte(out, uint8_t(data[i]));
        if (i + 1 == n)
            break;
        out.append(',');
        const qsizetype count = i + 1;
        if (count == 22 || (count > 22 && (count - 22) % 25 == 0))
            out.append("\\\r\n  ");
    }
}

void appendValueLine(QByteArray& out, const RegValue& v)
{
    if (v.name.isEmpty())
        out.append('@');
    else
        out.append('"').append(EscapeBackslashes(v.name).toLatin1()).append('"');
    out.append('=');
    switch (v.type) {
    case Registry::REG_SZ:
    case Registry::REG_EXPAND_SZ:
        out.append('"').append(EscapeBackslashes(v.toText()).toLatin1()).append('"');
        break;
    case Registry::REG_DWORD: {
        const uint32_t d = v.toDword();
        out.append("dword:");
        for (int shift = 24; shift >= 0; shift -= 8)
            appendHexByte(out, uint8_t(d >> shift));
        break;
    }
    case Registry::REG_BINARY:
        appendHexData(out, v.data);
        break;
    default:
        out.append("\"\"");
        break;
    }
    out.append("\r\n");
}

// ---- reader -------------------------------------------------------------------------------

// Left to right, every pair of backslashes becomes one; everything else is kept.
QString unescapeBackslashes(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        out.append(s[i]);
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\\'))
            ++i;
    }
    return out;
}

QString stripQuotes(QString s)
{
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The bytes stand at every third character: two digits and a separator. Only whole pairs are
// read; a pair that is cut short or not hexadecimal is an error.
bool parseHexData(const QString& text, QByteArray* out)
{
    out->clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; i += 3) {
        if (i + 1 >= n)
            return false;
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out->append(char((hi << 4) | lo));
    }
    return true;
}

// The hexadecimal number after "dword:"; 0 when it is not one or does not fit 32 bits.
uint32_t parseDword(const QString& text)
{
    if (text.isEmpty())
        return 0;
    uint64_t v = 0;
    for (QChar c : text) {
        const int d = hexValue(c);
        if (d < 0)
            return 0;
        v = (v << 4) | uint64_t(d);
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(v);
}

enum class SectionResult { Done, Skipped, BadData };

SectionResult importSection(RegHive& h, const QString& header, const QStringList& lines,
                            const QString& prefix, HKEY root, bool useFileRoot,
                            const QString& fileName)
{
    const qsizetype slash = header.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        return SectionResult::Skipped;
    if (useFileRoot)
        root = RootKeyFromName(header.mid(1, slash - 1));
    // From the first "\" up to the "]", under the prefix. A section that names no key (only
    // backslashes) would write into the prefix or the root itself: skipped.
    const QString path = header.mid(slash, header.size() - slash - 1);
    if (path.count(QLatin1Char('\\')) == path.size())
        return SectionResult::Skipped;
    const QString keyPath = prefix + path;
    Registry::Root r;
    RegKey* key = HiveRootOf(root, &r) ? h.openKey(r, keyPath, true) : nullptr;
    if (!key)
        return SectionResult::Skipped;

    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name == QLatin1String("@"))
            name.clear();
        else
            name = unescapeBackslashes(stripQuotes(name));

        if (value.startsWith(QLatin1Char('"'))) {
            key->setValue(name, Registry::REG_SZ,
                          RegValue::textData(unescapeBackslashes(stripQuotes(value))));
        } else if (value.startsWith(QLatin1String("hex:"))) {
            QByteArray data;
            if (!parseHexData(value.mid(4), &data)) {
                qCWarning(lcRegEdit4).noquote()
                    << "Import of" << fileName << "stopped: bad hex data in" << header
                    << "line:" << line;
                return SectionResult::BadData;
            }
            key->setValue(name, Registry::REG_BINARY, data);
        } else if (value.startsWith(QLatin1String("dword:"))) {
            key->setValue(name, Registry::REG_DWORD, RegValue::dwordData(parseDword(value.mid(6))));
        } else {
            key->setValue(name, Registry::REG_SZ, RegValue::textData(value));
        }
    }
    return SectionResult::Done;
}

} // namespace

bool ExportRegEdit4(HKEY Root, const QString& Key, const QString& FileName, Registry::RegHive* hive)
{
    RegHive& h = hive ? *hive : Registry::hive();
    QString key = Key;
    if (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    if (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);

    // Replaced only by a whole export: a failed one leaves the old file as it was.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcRegEdit4).noquote() << "Cannot create" << FileName << f.errorString();
        return false;
    }

    Registry::Root r;
    const QByteArray rootName = RootKeyName(Root).toLatin1();
    QByteArray out = QByteArray(RegeditSignature.data(), RegeditSignature.size()) + "\r\n";
    bool ok = true;

    // Depth first, pre-order, without recursion: a deep tree costs heap, not stack. A missing
    // key still writes its header.
    struct Pending
    {
        QString path;
        const RegKey* key;
    };
    std::vector<Pending> pending{{key, HiveRootOf(Root, &r) ? h.openKey(r, key, false) : nullptr}};
    while (!pending.empty() && ok) {
        const Pending p = std::move(pending.back());
        pending.pop_back();
        qCDebug(lcRegEdit4).noquote() << "Processing : " + p.path;
        out.append("\r\n[").append(rootName).append('\\').append(p.path.toLatin1()).append("]\r\n");
        if (p.key) {
            for (const RegValue& v : p.key->values())
                appendValueLine(out, v);
            const std::vector<RegKey*> subs = p.key->subKeys();
            for (auto it = subs.crbegin(); it != subs.crend(); ++it)
                pending.push_back({p.path + QLatin1Char('\\') + (*it)->name(), *it});
        }
        if (out.size() >= 64 * 1024) {
            ok = f.write(out) == out.size();
            out.clear();
        }
    }
    if (ok && !out.isEmpty())
        ok = f.write(out) == out.size();
    if (!ok) {
        qCWarning(lcRegEdit4).noquote() << "Cannot write" << FileName << f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        qCWarning(lcRegEdit4).noquote() << "Cannot write" << FileName << f.errorString();
        return false;
    }
    return true;
}

bool ReadRegSection(QIODevice& F, QString& Header, QStringList* Lines)
{
    if (Lines)
        Lines->clear();
    QString line;
    do {
        if (!readTextLine(F, &line))
            return false;
    } while (!line.startsWith(QLatin1Char('[')));
    Header = line;
    if (!Lines)
        return true;

    while (readTextLine(F, &line)) {
        QString joined = TrimBlanks(line);
        if (joined.isEmpty())
            return true;
        bool sectionEnds = false;
        while (joined.endsWith(QLatin1Char('\\'))) {
            joined.chop(1);
            QString next;
            if (!readTextLine(F, &next))
                break;
            next = TrimBlanks(next);
            // An empty line still ends the section: the next header must not become a value
            // line of this key.
            if (next.isEmpty()) {
                sectionEnds = true;
                break;
            }
            joined += next;
        }
        Lines->append(joined);
        if (sectionEnds)
            return true;
    }
    return true;
}

bool ImportRegEdit4(const QString& Prefix, const QString& FileName, HKEY Root, bool UseFileRoot,
                    Registry::RegHive* hive)
{
    RegHive& h = hive ? *hive : Registry::hive();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (!firstLineIsSignature(f))
        return false;

    QString header;
    QStringList lines;
    while (ReadRegSection(f, header, &lines)) {
        // Key paths split on "\" and skip empty parts, so Prefix needs no "\" of its own.
        if (importSection(h, header, lines, Prefix, Root, UseFileRoot, FileName)
            == SectionResult::BadData)
            return false;
    }
    return true;
}

void ReadRegEdit4FirstKey(const QString& FileName, QString& Header)
{
    Header.clear();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly) || !firstLineIsSignature(f))
        return;
    QString h;
    if (ReadRegSection(f, h, nullptr))
        Header = h;
}
