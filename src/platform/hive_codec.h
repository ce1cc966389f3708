#pragma once

// Registry text as the system's registry editor writes and reads it: a whole hive, or one key
// tree, as "REGEDIT4" text, and imports of such text (also version 5.00 and UTF-16LE files).

#include <QByteArray>
#include <QString>

namespace Registry {

enum class Root : int;
class RegHive;

struct HiveError
{
    int line = 0;      // 1-based line of the file; 0 when the error concerns no line
    QString reason;

    bool isError() const { return !reason.isEmpty(); }
    QString text() const;   // "line 7: bad hex pair \"zz\""
};

class HiveCodec
{
public:
    // The whole hive: every root that holds anything, every key (also keys without values) in
    // the tree's order. The text is 8-bit "REGEDIT4"; only when a key or value name cannot be
    // written in Latin-1 is it UTF-16LE "Windows Registry Editor Version 5.00" instead, so the
    // name survives. Empty on failure: a name no registry text can carry (an empty key name, a
    // key name with "\", any name with a line break), a key the reader refuses (a name over 255
    // characters, a path over 4096, more than 512 levels), or, when maxBytes is not negative,
    // text longer than that, which is never held whole; error says which and names the key.
    static QByteArray write(const RegHive& hive, QString* error = nullptr, qint64 maxBytes = -1);

    // The bytes write() would give, counted without making the text; -1 when it would fail.
    static qint64 writtenSize(const RegHive& hive, QString* error = nullptr, qint64 maxBytes = -1);

    // One key with everything below it, as the registry editor exports a key path.
    static QByteArray writeKey(const RegHive& hive, Root root, const QString& path,
                               QString* error = nullptr);

    // Imports registry text into hive: keys are created, values added or overwritten, keys and
    // values not named stay. "[-ROOT\path]" deletes that key tree and "name"=- deletes a value,
    // as the registry editor does. The whole text is checked first: on any error the hive is left
    // untouched and error gives the reason and line. Keys write() would refuse are errors here.
    static bool read(const QByteArray& text, RegHive& hive, HiveError* error = nullptr);
};

} // namespace Registry
