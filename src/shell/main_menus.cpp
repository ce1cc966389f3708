#include "shell/main_menus.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const char* themeNameOf(TMenuGlyph Glyph)
{
    switch (Glyph) {
    case TMenuGlyph::Exit: return "application-exit";
    case TMenuGlyph::Play: return "media-playback-start";
    case TMenuGlyph::Record: return "media-record";
    case TMenuGlyph::Stop: return "media-playback-stop";
    case TMenuGlyph::LogSetup: return "document-properties";
    case TMenuGlyph::About: return "help-about";
    case TMenuGlyph::Guide: return "help-contents";
    default: return nullptr;
    }
}

} // namespace

QPixmap DrawnMenuGlyph(TMenuGlyph Glyph)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor ink(32, 48, 96);
    g.setPen(QPen(ink, 1.5));
    switch (Glyph) {
    case TMenuGlyph::Exit:
        g.drawRect(QRectF(2.5, 2.5, 8, 11));
        g.drawLine(QPointF(7, 8), QPointF(14, 8));
        g.drawLine(QPointF(11, 5), QPointF(14, 8));
        g.drawLine(QPointF(11, 11), QPointF(14, 8));
        break;
    case TMenuGlyph::Environment:   // a wave under a thermometer
        g.drawLine(QPointF(8, 2), QPointF(8, 9));
        g.drawEllipse(QPointF(8, 10), 2, 2);
        g.drawArc(QRectF(1, 12, 7, 4), 0, 180 * 16);
        g.drawArc(QRectF(8, 12, 7, 4), 180 * 16, 180 * 16);
        break;
    case TMenuGlyph::StayOnTop:
        g.drawRect(QRectF(1.5, 5.5, 9, 9));
        g.setBrush(QColor(250, 250, 250));
        g.drawRect(QRectF(5.5, 1.5, 9, 9));
        break;
    case TMenuGlyph::GPS:
        g.drawEllipse(QPointF(8, 8), 6, 6);
        g.drawLine(QPointF(8, 1), QPointF(8, 15));
        g.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case TMenuGlyph::Compass: {
        g.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        QPainterPath needle;
        needle.moveTo(8, 2.5);
        needle.lineTo(10, 8);
        needle.lineTo(6, 8);
        needle.closeSubpath();
        g.fillPath(needle, Qt::red);
        break;
    }
    case TMenuGlyph::AuxDevice:
        g.drawRect(QRectF(2.5, 4.5, 11, 8));
        g.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case TMenuGlyph::ComSetup:
        g.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 2, 2);
        for (int x = 4; x <= 12; x += 4)
            g.drawPoint(QPointF(x, 8));
        break;
    case TMenuGlyph::Diag:
        g.drawPolyline(QPolygonF({QPointF(1, 9), QPointF(4, 9), QPointF(6, 3), QPointF(9, 13), QPointF(11, 7),
                                  QPointF(15, 7)}));
        break;
    case TMenuGlyph::Toolbars:
        for (int y = 3; y <= 11; y += 4)
            g.drawRect(QRectF(1.5, y + 0.5, 13, 2));
        break;
    case TMenuGlyph::Play: {
        QPainterPath tri;
        tri.moveTo(4, 2);
        tri.lineTo(13, 8);
        tri.lineTo(4, 14);
        tri.closeSubpath();
        g.fillPath(tri, QColor(0, 128, 0));
        break;
    }
    case TMenuGlyph::Record:
        g.setBrush(QColor(200, 0, 0));
        g.setPen(Qt::NoPen);
        g.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        break;
    case TMenuGlyph::Stop:
        g.fillRect(QRectF(3, 3, 10, 10), ink);
        break;
    case TMenuGlyph::LogSetup:
        g.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y = 5; y <= 11; y += 3)
            g.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case TMenuGlyph::Cycle:
        g.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 300 * 16);
        g.drawLine(QPointF(13, 4), QPointF(13.5, 7.5));
        g.drawLine(QPointF(13.5, 7.5), QPointF(10, 7));
        break;
    case TMenuGlyph::Zoom:
        g.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        g.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case TMenuGlyph::SoundSetup: {
        QPainterPath cone;
        cone.moveTo(2, 6);
        cone.lineTo(5, 6);
        cone.lineTo(9, 2);
        cone.lineTo(9, 14);
        cone.lineTo(5, 10);
        cone.lineTo(2, 10);
        cone.closeSubpath();
        g.fillPath(cone, ink);
        g.drawArc(QRectF(7, 4, 8, 8), -60 * 16, 120 * 16);
        break;
    }
    case TMenuGlyph::About:
        g.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        g.drawLine(QPointF(8, 7), QPointF(8, 12));
        g.drawPoint(QPointF(8, 4.5));
        break;
    case TMenuGlyph::Guide:
        g.drawRect(QRectF(2.5, 2.5, 5, 11));
        g.drawRect(QRectF(8.5, 2.5, 5, 11));
        break;
    }
    return p;
}

QIcon MenuGlyph(TMenuGlyph Glyph)
{
    const QIcon drawn(DrawnMenuGlyph(Glyph));
    const char* name = themeNameOf(Glyph);
    return name ? QIcon::fromTheme(QLatin1String(name), drawn) : drawn;
}
