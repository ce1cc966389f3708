#pragma once

// Numbers typed into the job pages' grids: read and formatted with a "." decimal point whatever
// the locale.

#include <QString>

// The number in Text (blanks around it allowed); on failure Failed := true and the result is 0
// (Failed is never cleared, so one flag can collect a row of conversions). Values that are not
// finite do not convert.
double TextToFloat(const QString& Text, bool& Failed);
int TextToInt(const QString& Text, bool& Failed);

// Result := Format applied to the number in Text: "0.0" (float) or "0" (integer) when the text
// is not a number. Format holds one conversion, printf-style (FormatFloatText: f, e, g;
// FormatIntText: d), with flags, a width and a precision of at most 2 digits each, and any
// literal text ("%%" is a percent sign); with any other format the result is the number's plain
// text.
void FormatFloatText(const QString& Format, const QString& Text, QString& Result);
void FormatIntText(const QString& Format, const QString& Text, QString& Result);
