#pragma once

// Writes overlay files for the display tests: one shape a line (shape name, X, Y, size X,
// size Y, pen width, pixel flag, centre-cross flag), fields parted by blanks or by commas,
// optionally each in double quotes, with comment and raw lines where a test puts them.

#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct OverlayShape
{
    QString name;   // written as given: any case
    double x = 0, y = 0, sizeX = 0, sizeY = 0, pen = 1;
    bool pixels = false, cross = false;
    bool commas = false;   // "a, b, c" rather than "a b c"
    bool quoted = false;   // every field in double quotes
};

inline QString OverlayLine(const OverlayShape& s)
{
    const QLocale c = QLocale::c();
    const auto n = [&](double v) { return c.toString(v, 'g', 12); };
    QStringList f = {s.name,      n(s.x),   n(s.y), n(s.sizeX), n(s.sizeY), n(s.pen), s.pixels ? "True" : "F",
                     s.cross ? "t" : "False"};
    if (s.quoted)
        for (QString& x : f)
            x = QLatin1Char('"') + x + QLatin1Char('"');
    return f.join(s.commas ? QStringLiteral(", ") : QStringLiteral(" "));
}

// Lines as they stand (use OverlayLine for shapes); false when the file cannot be written.
inline bool WriteOverlayFile(const QString& Path, const QStringList& Lines)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    return f.write((Lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0;
}

} // namespace TestSupport
