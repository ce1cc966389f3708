#pragma once

// The navigation source's "MPG" sentence: speed, course and depth, each with a valid bit.
//   $GPMPG,<1..5 unused>,<speed>,<unused>,<course>,<depth>,<unused>,*hh
// The checksum is the XOR of the characters after the first '$' up to the first '*'.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace Pellix {

struct TNavDataRec {
    double Speed = 0;     // knots on the display
    double Course = 0;    // degrees
    double Depth = 0;     // metres
    uint8_t Flags = 0;    // SpeedBit | CourseBit | DepthBit

    static constexpr uint8_t SpeedBit = 1;
    static constexpr uint8_t CourseBit = 2;
    static constexpr uint8_t DepthBit = 4;
};

class TNavProcessor
{
public:
    // Flags 0 first; a sentence failing any check leaves the values 0. True whenever S starts
    // with '$', whatever else it holds. A field that is not a number, or is -1, stays invalid.
    bool ParseNavSentence(const QString& S);
    const TNavDataRec& Data() const { return data; }

    // The XOR of S's characters after the first '$' (from the start without one) up to the
    // first '*' equals Expected; with no '*' the XOR counts as 0.
    static bool NavChecksumOk(QStringView S, uint8_t Expected);
    // The first two characters of T as a hexadecimal byte, either letter case; B 0 on failure.
    static bool HexByte(QStringView T, uint8_t& B);

private:
    TNavDataRec data;
};

} // namespace Pellix
