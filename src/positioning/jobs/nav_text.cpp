/*
 * Turns grid cell text into numbers with the TextFields readers and formats it back with a
 * user-given printf-style pattern. oneConversion must accept the pattern before it is passed to
 * QString::asprintf with one number; any other pattern falls back to the number's plain text.
 */
#include "positioning/jobs/nav_text.h"

#include "core/text_fields.h"

#include <cstring>

namespace {

bool isOneOf(QChar c, const char* set)
{
    // The zero test matters because strchr finds a 0 character at the set's terminator, which
    // would count as a match.
    return c.unicode() > 0 && c.unicode() < 0x80 && std::strchr(set, char(c.unicode()));
}

// A format with exactly one conversion of the kinds allowed, each part small, so it can go to
// the formatter with one number: never a "%s", a "*" or a width that fills memory.
bool oneConversion(const QString& Format, const char* Kinds)
{
    // "%6.2f m" passes (width 6, precision 2, kind f, one conversion). "%123f" fails on its
    // three-digit width, "%d%d" fails with two conversions, and "%%" is skipped. A trailing lone
    // "%" runs off the end and fails.
    int conversions = 0;
    const qsizetype n = Format.size();
    qsizetype i = 0;
    auto digits = [&] {
        int k = 0;
        for (; i < n && isOneOf(Format[i], "0123456789"); ++i)
            ++k;
        return k;
    };
    for (; i < n; ++i) {
        if (Format[i] != QLatin1Char('%'))
            continue;
        if (++i < n && Format[i] == QLatin1Char('%'))
            continue;
        while (i < n && isOneOf(Format[i], "-+ 0#"))
            ++i;
        if (digits() > 2)
            return false;
        if (i < n && Format[i] == QLatin1Char('.')) {
            ++i;
            if (digits() > 2)
                return false;
        }
        if (i >= n || !isOneOf(Format[i], Kinds))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

double TextToFloat(const QString& Text, bool& Failed)
{
    double v = 0;
    if (!TextFields::ReadFloat(Text, v)) {
        Failed = true;
        return 0;
    }
    return v;
}

int TextToInt(const QString& Text, bool& Failed)
{
    // Failed is only ever set, never cleared.
    int v = 0;
    if (!TextFields::ReadInt(Text, v)) {
        Failed = true;
        return 0;
    }
    return v;
}

void FormatFloatText(const QString& Format, const QString& Text, QString& Result)
{
    double v = 0;
    if (!TextFields::ReadFloat(Text, v)) {
        Result = QStringLiteral("0.0");
        return;
    }
    // Here asprintf receives exactly the one double that the single f, e or g conversion expects.
    // For example, "%.3f" with "2.5" gives "2.500".
    Result = oneConversion(Format, "feg") ? QString::asprintf(Format.toUtf8().constData(), v)
                                          : TextFields::DecimalLocale().toString(v, 'g', 15);
}

void FormatIntText(const QString& Format, const QString& Text, QString& Result)
{
    int v = 0;
    if (!TextFields::ReadInt(Text, v)) {
        Result = QStringLiteral("0");
        return;
    }
    Result = oneConversion(Format, "d") ? QString::asprintf(Format.toUtf8().constData(), v)
                                        : QString::number(v);
}
