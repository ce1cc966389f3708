#include "core/int_format.h"

#include <algorithm>
#include <cstdint>

namespace {

// Reads a run of decimal digits at i; nullopt when there are none. Stops growing past any
// sensible width so a long run cannot overflow.
std::optional<int> readNumber(const QString& f, qsizetype& i)
{
    const qsizetype start = i;
    int n = 0;
    while (i < f.size() && f.at(i).isDigit() && f.at(i).unicode() < 128) {
        n = std::min(n * 10 + (f.at(i).unicode() - '0'), 100000);
        ++i;
    }
    if (i == start)
        return std::nullopt;
    return n;
}

QString digitsOf(int value, QChar type)
{
    switch (type.toLower().unicode()) {
    case 'd': return QString::number(qAbs(qint64(value)));   // the sign goes before the zeros
    case 'u': return QString::number(uint32_t(value));
    default: return QString::number(uint32_t(value), 16).toUpper();
    }
}

} // namespace

std::optional<QString> FormatInt(const QString& Format, int Value)
{
    QString out;
    bool used = false;
    qsizetype i = 0;
    while (i < Format.size()) {
        const QChar c = Format.at(i++);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i >= Format.size())
            return std::nullopt;
        if (Format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Index: a number followed by ":".
        {
            qsizetype j = i;
            if (const auto index = readNumber(Format, j); index && j < Format.size() && Format.at(j) == QLatin1Char(':')) {
                if (*index != 0)
                    return std::nullopt;
                i = j + 1;
            }
        }
        bool left = false;
        if (i < Format.size() && Format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        const int width = readNumber(Format, i).value_or(0);
        int precision = -1;
        if (i < Format.size() && Format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = readNumber(Format, i).value_or(0);
        }
        if (i >= Format.size())
            return std::nullopt;
        const QChar type = Format.at(i++);
        const char t = char(type.toLower().unicode());
        if ((t != 'd' && t != 'u' && t != 'x') || type.unicode() >= 128 || used)
            return std::nullopt;
        used = true;

        QString text = digitsOf(Value, type);
        if (precision > text.size())
            text = QString(precision - text.size(), QLatin1Char('0')) + text;
        if (t == 'd' && Value < 0)
            text.prepend(QLatin1Char('-'));
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}
