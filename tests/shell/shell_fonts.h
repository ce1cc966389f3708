#pragma once

// The font text tests draw with, independent of the machine: DejaVu Sans at a pixel size.

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace ShellTest {

inline QFont dejaVu(int pixelSize)
{
    static const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFont f(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

inline bool haveDejaVu()
{
    return QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
}

} // namespace ShellTest
