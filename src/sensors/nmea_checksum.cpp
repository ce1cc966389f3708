/*
 * Classifies one received line as having no NMEA checksum, a matching one or a wrong one. It
 * compares the two hex digits after "*" with the XOR of the characters between the lead sign and
 * the star.
 */
#include "sensors/nmea_checksum.h"

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

TNmeaChecksum NmeaChecksum(QStringView Line)
{
    const QStringView s = Line.trimmed();
    if (s.size() < 4 || (s[0] != u'$' && s[0] != u'!'))
        return TNmeaChecksum::Absent;
    // The star must be the third character from the end, so "*h" or text after the digits gives
    // Absent.
    const qsizetype star = s.size() - 3;
    if (s[star] != u'*')
        return TNmeaChecksum::Absent;
    const int hi = hexDigit(s[star + 1]), lo = hexDigit(s[star + 2]);
    if (hi < 0 || lo < 0)
        return TNmeaChecksum::Absent;
    const QStringView body = s.sliced(1, star - 1);
    if (!body.contains(u',') || body.contains(u'\n') || body.contains(u'\r'))
        return TNmeaChecksum::Absent;
    // Example: "$A,B*2F": 0x41 ^ 0x2C ^ 0x42 = 0x2F, which gives Good.
    unsigned sum = 0;
    for (QChar c : body)
        sum ^= c.unicode();
    return sum == unsigned(hi << 4 | lo) ? TNmeaChecksum::Good : TNmeaChecksum::Wrong;
}
