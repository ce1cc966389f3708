/*
 * Parses a comma-separated navigation sentence whose first field ends in "MPG" into speed, course
 * and depth, setting a flag bit for each value that reads as a finite number. ParseNavSentence
 * clears Flags, splits the text, then checks the field count, the tag and the "*hh" field (through
 * HexByte and NavChecksumOk) before it fills the record through a table of field index, member
 * pointer and bit. Data() returns that record, so callers check Flags before using any value.
 */
#include "pellix/nav_sentence/nav_processor.h"

#include "core/sys_utils.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace Pellix {

namespace {

// Field 11 is the highest index read, so 12 fields are needed before any index is used.
constexpr qsizetype MinFields = 12;
constexpr qsizetype SpeedField = 6;
constexpr qsizetype CourseField = 8;
constexpr qsizetype DepthField = 9;
constexpr qsizetype ChecksumField = 11;
constexpr double Missing = -1.0;

int hexDigit(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Not a number (or not a finite one) reads as missing.
double fieldValue(const QString& Field)
{
    bool ok = false;
    // The C locale makes '.' the decimal point whatever the system locale is; an empty field fails
    // here and reads as missing.
    const double v = QLocale::c().toDouble(Field, &ok);
    return ok && std::isfinite(v) ? v : Missing;
}

} // namespace

bool TNavProcessor::HexByte(QStringView T, uint8_t& B)
{
    B = 0;
    if (T.size() < 2)
        return false;
    const int hi = hexDigit(T[0]);
    const int lo = hexDigit(T[1]);
    if (hi < 0 || lo < 0)
        return false;
    // For example "4A" gives 4*16 + 10 = 74.
    B = uint8_t(hi * 16 + lo);
    return true;
}

bool TNavProcessor::NavChecksumOk(QStringView S, uint8_t Expected)
{
    // Without a '$', indexOf gives -1, so the XOR starts at index 0.
    const qsizetype first = S.indexOf(QLatin1Char('$')) + 1;
    const qsizetype star = S.indexOf(QLatin1Char('*'));
    char16_t x = 0;
    if (star >= 0)
        for (qsizetype i = first; i < star; ++i)
            x ^= S[i].unicode();
    return x == Expected;
}

bool TNavProcessor::ParseNavSentence(const QString& S)
{
    data.Flags = 0;
    if (!S.startsWith(QLatin1Char('$')))
        return false;
    // Without a leading '$' only Flags was cleared and the old values stay; from here on they
    // restart at 0.
    data.Speed = data.Course = data.Depth = 0;
    const QStringList f = SplitCommaText(S);
    uint8_t expected = 0;
    if (f.size() < MinFields || !f[0].endsWith(QLatin1String("MPG"), Qt::CaseInsensitive)
        || !f[ChecksumField].startsWith(QLatin1Char('*'))
        || !HexByte(QStringView(f[ChecksumField]).mid(1), expected) || !NavChecksumOk(S, expected))
        return true;

    // Each row ties a field index to a record member and its bit, so all three values share one
    // parse-and-flag loop.
    const struct {
        qsizetype field;
        double TNavDataRec::*value;
        uint8_t bit;
    } fields[] = {
        {SpeedField, &TNavDataRec::Speed, TNavDataRec::SpeedBit},
        {CourseField, &TNavDataRec::Course, TNavDataRec::CourseBit},
        {DepthField, &TNavDataRec::Depth, TNavDataRec::DepthBit},
    };
    for (const auto& r : fields) {
        const double v = fieldValue(f[r.field]);
        if (v != Missing) {
            data.*r.value = v;
            data.Flags |= r.bit;
        }
    }
    return true;
}

} // namespace Pellix
