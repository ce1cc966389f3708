#pragma once

// Formats one integer by a format string of the display bindings ("%d%%", "%dM", "%3d").
// Literal text is copied; "%%" is a percent sign; a directive is
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with type d (decimal), u (unsigned 32-bit) or x (upper-case hexadecimal), in either case;
// the index, when given, must be 0 (there is one argument). Precision is the least number of
// digits, width the least length, padded with blanks on the left ("-": on the right).

#include <QString>

#include <optional>

// nullopt when the format does not fit one integer argument: a directive of another type
// ("%.1f", "%s"), a second directive, a "*" or malformed directive, or a "%" at the end.
std::optional<QString> FormatInt(const QString& Format, int Value);
