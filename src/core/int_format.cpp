#include "core/int_format.h"

#include <algorithm>
#include <cstdint>
#include <functional>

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

// The text of the one directive, by its type (lower case) and precision; nullopt when the
// type does not take the argument.
using Convert = std::function<std::optional<QString>(char type, int precision)>;

std::optional<QString> format(const QString& Format, const Convert& convert)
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
        if (i >= Format.size() || used || Format.at(i).unicode() >= 128)
            return std::nullopt;
        used = true;
        std::optional<QString> text = convert(char(Format.at(i++).toLower().unicode()), precision);
        if (!text)
            return std::nullopt;
        if (width > text->size()) {
            const QString pad(width - text->size(), QLatin1Char(' '));
            *text = left ? *text + pad : pad + *text;
        }
        out += *text;
    }
    return out;
}

} // namespace

std::optional<QString> FormatInt(const QString& Format, int Value)
{
    return format(Format, [Value](char type, int precision) -> std::optional<QString> {
        QString digits;
        switch (type) {
        case 'd': digits = QString::number(qAbs(qint64(Value))); break;   // the sign goes before the zeros
        case 'u': digits = QString::number(uint32_t(Value)); break;
        case 'x': digits = QString::number(uint32_t(Value), 16).toUpper(); break;
        default: return std::nullopt;
        }
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        if (type == 'd' && Value < 0)
            digits.prepend(QLatin1Char('-'));
        return digits;
    });
}

std::optional<QString> FormatText(const QString& Format, const QString& Value)
{
    return format(Format, [&Value](char type, int precision) -> std::optional<QString> {
        if (type != 's')
            return std::nullopt;
        return precision >= 0 ? Value.left(precision) : Value;
    });
}
