#include "shell/splash_screen.h"

#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

QPixmap picture(const QString& version)
{
    QPixmap p(320, 190);
    QPainter g(&p);
    QLinearGradient sea(0, 0, 0, 190);
    sea.setColorAt(0, QColor(16, 64, 112));
    sea.setColorAt(1, QColor(4, 16, 40));
    g.fillRect(p.rect(), sea);
    g.setPen(QColor(120, 200, 230));
    for (int r = 30; r <= 150; r += 30)
        g.drawArc(QRect(250 - r, 150 - r, 2 * r, 2 * r), 90 * 16, 90 * 16);
    g.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 28, QFont::Bold);
    g.setFont(title);
    g.drawText(QRect(0, 40, 320, 50), Qt::AlignCenter, QStringLiteral("Velkor"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    g.setFont(small);
    g.drawText(QRect(9, 124, 141, 17), Qt::AlignLeft | Qt::AlignVCenter, version);
    return p;
}

} // namespace

TSplashScreen::TSplashScreen(const QString& VersionText)
    : QSplashScreen(picture(VersionText)), versionText(VersionText)
{
    shown.start();
}

void TSplashScreen::WaitOut()
{
    const qint64 left = MinimumMs - shown.elapsed();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
    loop.exec();
}
