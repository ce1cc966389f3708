#include "core/ini_file.h"

#include <QFile>

namespace {

// Names match as QString::compare without case does: code point by code point, each folded
// on its own (QString::toCaseFolded would fold "\u00df" to "ss", which that compare does not).
QString Folded(const QString& Name)
{
    QString key;
    key.reserve(Name.size());
    for (const char32_t c : QStringView(Name).toUcs4())
        key += QChar::fromUcs4(QChar::toCaseFolded(c));
    return key;
}

QString Unquoted(QString V)
{
    V = V.trimmed();
    if (V.size() >= 2 && (V.front() == QLatin1Char('"') || V.front() == QLatin1Char('\'')) && V.back() == V.front())
        V = V.mid(1, V.size() - 2);
    return V;
}

} // namespace

TIniFile::TIniFile(const QString& FileName) : fileName(FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    LoadFromText(f.readAll());
}

void TIniFile::LoadFromText(const QByteArray& Text)
{
    sections.clear();
    sectionIndex.clear();
    loaded = true;
    // Keys before any header belong to no section a caller can name.
    TSection* current = nullptr;
    bool ignoring = false;
    qsizetype at = 0;
    while (at <= Text.size()) {
        qsizetype end = Text.indexOf('\n', at);
        if (end < 0)
            end = Text.size();
        QString line = QString::fromLatin1(Text.constData() + at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            const QString folded = Folded(name);
            if (sectionIndex.contains(folded)) {
                ignoring = true;
                current = nullptr;
            } else {
                ignoring = false;
                sectionIndex.insert(folded, sections.size());
                sections.push_back(TSection{name, {}, {}});
                current = &sections.back();
            }
            continue;
        }
        if (!current || ignoring)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.isEmpty())
            continue;
        const QString folded = Folded(key);
        if (current->Index.contains(folded))
            continue;
        QString value = eq < 0 ? QString() : Unquoted(line.mid(eq + 1));
        if (value.size() > MaxValueLength)
            value.truncate(MaxValueLength);
        current->Index.insert(folded, current->Entries.size());
        current->Entries.push_back(TEntry{key, value});
    }
}

const TIniFile::TSection* TIniFile::findSection(const QString& Section) const
{
    const auto it = sectionIndex.constFind(Folded(Section));
    return it == sectionIndex.cend() ? nullptr : &sections[*it];
}

const TIniFile::TEntry* TIniFile::findEntry(const QString& Section, const QString& Key) const
{
    const TSection* s = findSection(Section);
    if (!s)
        return nullptr;
    const auto it = s->Index.constFind(Folded(Key));
    return it == s->Index.cend() ? nullptr : &s->Entries[*it];
}

bool TIniFile::SectionExists(const QString& Section) const
{
    return findSection(Section) != nullptr;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Key) const
{
    return findEntry(Section, Key) != nullptr;
}

QString TIniFile::ReadString(const QString& Section, const QString& Key, const QString& Default) const
{
    const TEntry* e = findEntry(Section, Key);
    return e ? e->Value : Default;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Key, int Default) const
{
    const TEntry* e = findEntry(Section, Key);
    if (!e)
        return Default;
    bool ok = false;
    const int v = e->Value.trimmed().toInt(&ok, 10);
    return ok ? v : Default;
}

QStringList TIniFile::ReadSection(const QString& Section) const
{
    QStringList keys;
    if (const TSection* s = findSection(Section))
        for (const TEntry& e : s->Entries)
            keys << e.Key;
    return keys;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    for (const TSection& s : sections)
        names << s.Name;
    return names;
}
