#pragma once

// The fields of one scene item value: a comma list read from the scene file (a missing key
// reads as "0") and its numbers, each failure the item's read error.

#include <QString>
#include <QStringList>

#include <cstdint>

class TIniFile;

namespace ItemFields {

// "Invalid .ini file. Could not read: <Section> : <Key>"
QString CouldNotRead(const QString& Section, const QString& Key);
// The value of Key in Section split by the comma-text rule.
QStringList Split(const TIniFile& Ini, const QString& Section, const QString& Key);
// Field I as a finite number, a whole number, or a node number 0..255; EReadModelError
// (CouldNotRead) when it is missing or is not one.
float Float(const QStringList& Fields, int I, const QString& Section, const QString& Key);
int Integer(const QStringList& Fields, int I, const QString& Section, const QString& Key);
uint8_t Node(const QStringList& Fields, int I, const QString& Section, const QString& Key);
// The scene's media folder: MEDIAFILEPATH of MODEL, counted from the scene file's folder when
// relative, with a "/" at the end.
QString MediaPath(const TIniFile& Ini);

} // namespace ItemFields
