#pragma once

// Text helpers shared by the settings store and the instrument sentence parsers: the comma-text
// split, numbers read and written with a "." decimal point whatever the locale, and bounds-safe
// character cuts.

#include "core/sys_utils.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace TextFields {

// Instrument lines arrive as 8-bit text; a NUL ends the line as it does on the wire.
QString FromBytes(const uint8_t* Data, size_t Len);

// Comma text splits with the one ::SplitCommaText of sys_utils.h.
using ::SplitCommaText;

// The C locale without group separators, either way: "1,000" is no number.
const QLocale& DecimalLocale();

// A decimal number with a "." point (blanks around it allowed). Empty text, any other
// character, and values that are not finite (inf, nan, overflow) do not read.
bool ReadFloat(QStringView S, double& Value);
double ReadFloatDef(QStringView S, double Default);
// A whole decimal number (optional sign, blanks around it allowed) that fits 32 bits.
bool ReadInt(QStringView S, int& Value);

// Characters From..From+Count-1 counted from 1, clipped to S: a cut that reaches past either
// end gives what lies inside, possibly nothing.
QStringView Cut(QStringView S, qsizetype From, qsizetype Count);

// Everything up to and including the last digit or point; nothing when there is none.
QStringView UpToLastDigitOrPoint(QStringView S);

} // namespace TextFields
