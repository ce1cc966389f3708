#pragma once

// The font text tests draw with, independent of the machine: DejaVu Sans at a pixel size.

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace ShellTest {

inline int dejaVuId()
{
    static const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return id;
}

inline bool haveDejaVu()
{
    return dejaVuId() >= 0;
}

inline QFont dejaVu(int pixelSize)
{
    QFont f(QFontDatabase::applicationFontFamilies(dejaVuId()).value(0, QStringLiteral("DejaVu Sans")));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace ShellTest
