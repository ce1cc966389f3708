#pragma once

// Read-only ini files as the operator's other tools write them (chart lists, marker lists, scene
// files): 8-bit text, CR LF or LF, "[Section]" headers and "Key=Value" lines. Section and key
// names match without regard to case; the first section of a name and the first key of a name
// within it win; keys keep their file order. A value is the text after the first "=", trimmed,
// with one pair of enclosing quotes removed, and cut at 2047 characters. Lines starting with ";"
// are comments.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TIniFile
{
public:
    TIniFile() = default;
    // Reads FileName; a file that cannot be read leaves the object empty (Loaded() false).
    explicit TIniFile(const QString& FileName);

    // Parses Text (as read from a file, Latin-1).
    void LoadFromText(const QByteArray& Text);

    bool Loaded() const { return loaded; }
    const QString& FileName() const { return fileName; }

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Key) const;
    // The value, or Default when the section or key is missing.
    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    // A whole decimal number; Default when missing or not a number.
    int ReadInteger(const QString& Section, const QString& Key, int Default) const;
    // The section's key names in file order.
    QStringList ReadSection(const QString& Section) const;
    // The section names in file order.
    QStringList Sections() const;

    static constexpr int MaxValueLength = 2047;

private:
    struct TEntry
    {
        QString Key;
        QString Value;
    };
    struct TSection
    {
        QString Name;
        std::vector<TEntry> Entries;
        QHash<QString, size_t> Index;   // folded key -> entry
    };
    const TSection* findSection(const QString& Section) const;
    const TEntry* findEntry(const QString& Section, const QString& Key) const;

    QString fileName;
    bool loaded = false;
    std::vector<TSection> sections;
    // Names are found through their case-folded form, so a file of many thousand keys or
    // sections reads in linear time.
    QHash<QString, size_t> sectionIndex;
};
