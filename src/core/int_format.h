#pragma once

// Formats one argument by a format string of the display bindings ("%d%%", "%dM", "%3d",
// "%s"). Literal text is copied; "%%" is a percent sign; a directive is
//   "%" [index ":"] ["-"] [width] ["." precision] type
// and the index, when given, must be 0 (there is one argument). Width is the least length,
// padded with blanks on the left ("-": on the right).
//   integers: d (decimal), u (unsigned 32-bit), x (upper-case hexadecimal), in either case;
//             precision is the least number of digits
//   text:     s; precision is the most characters taken

#include <QString>

#include <optional>

// nullopt when the format does not fit the argument: a directive of another type ("%.1f",
// "%s" for a number), a second directive, a "*" or malformed directive, or a "%" at the end.
std::optional<QString> FormatInt(const QString& Format, int Value);
std::optional<QString> FormatText(const QString& Format, const QString& Value);
