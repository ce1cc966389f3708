#pragma once

// The checksum of an NMEA 0183 sentence: "$" or "!", the body, "*" and two hexadecimal digits
// that are the XOR of the body's characters. Receivers may leave it off; one that is there and
// does not match means the line was damaged on its way, and a damaged digit in a latitude is a
// position jump, so such a line is dropped.

#include <QStringView>

enum class TNmeaChecksum {
    Absent,   // no "*hh" at the end, or not one NMEA sentence: taken as it is
    Good,
    Wrong,
};

// Line is one received line; blanks and line ends around it are ignored. Only a sentence with a
// comma in its body counts, so letter-tagged compass lines ("$C..*hh") and hex records are never
// judged here. Text with a line break inside is several lines, not one sentence: Absent.
TNmeaChecksum NmeaChecksum(QStringView Line);

inline bool NmeaChecksumWrong(QStringView Line)
{
    return NmeaChecksum(Line) == TNmeaChecksum::Wrong;
}
