#pragma once

// Registry text in the REGEDIT4 form: the settings snapshot of log files and the key exports
// of the positioning applications. 8-bit text (Latin-1), every line ended by CR LF, first line
// exactly "REGEDIT4", then one section per key:
//   (empty line) "[HKEY_CURRENT_USER\path]" and one line per value:
//   "name"="text" (REG_SZ, REG_EXPAND_SZ), "name"=dword:0000000F, "name"=hex:01,02 (REG_BINARY,
//   wrapped after the 22nd byte and every 25th byte after it with ",\" and two blanks),
//   "name"="" (every other type); the unnamed value is @; "\" is doubled in names and text.

#include "core/reg_keys.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace Registry {
class RegHive;
}

// Writes Key (absolute under Root) with all its sub-keys to FileName, replacing the file only
// once it is whole. False when the file cannot be written.
bool ExportRegEdit4(HKEY Root, const QString& Key, const QString& FileName,
                    Registry::RegHive* hive = nullptr);

// Reads every section of FileName into the registry, each key path under Prefix when Prefix is
// not empty, under Root (or the file's own root when UseFileRoot). False, with nothing written,
// when the file cannot be opened or its first line is not exactly "REGEDIT4". A "hex:" value
// with a missing or non-hexadecimal pair stops the import with a warning naming the line and
// gives False; what was written before it stays. Headers without "\" or without a key name,
// and keys that cannot be opened, are skipped.
bool ImportRegEdit4(const QString& Prefix, const QString& FileName, HKEY Root, bool UseFileRoot,
                    Registry::RegHive* hive = nullptr);

// Header := the first section header line of FileName, brackets included; empty when the file
// cannot be opened, does not begin with "REGEDIT4" or holds no section.
void ReadRegEdit4FirstKey(const QString& FileName, QString& Header);

// Skips to the next line that begins with "["; Header := that line. With Lines: the section's
// value lines follow, trimmed, continuation lines ("\" at the end) joined, up to an empty line
// or the end of F. False when no further section exists.
bool ReadRegSection(QIODevice& F, QString& Header, QStringList* Lines);
