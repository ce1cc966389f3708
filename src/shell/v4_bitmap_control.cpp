#include "shell/v4_bitmap_control.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

TV4BitmapControl::TV4BitmapControl(QWidget* parent) : QWidget(parent), palette(BlackPalette())
{
    // The bitmap covers the client area: no erase, nothing to flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

TV4BitmapControl::~TV4BitmapControl()
{
    if (listened)
        listened->RemoveListener(this);
}

void TV4BitmapControl::Loaded()
{
    CreatePalette();
    bitmap.UpdateColorTable(palette);
    loaded = true;
    listened = Colours;
    if (listened)
        listened->AddListener(this, [this](QObject* sender) { ColoursChanged(sender); });
    bitmap.SetSize(width(), height());
    Resize();
}

void TV4BitmapControl::InitPalette()
{
    palette = BlackPalette();
}

void TV4BitmapControl::CreatePalette()
{
    if (paletteMade)
        return;
    InitPalette();
    if (Colours)
        palette = Colours->Table();
    paletteMade = true;
}

void TV4BitmapControl::ColoursChanged(QObject* Sender)
{
    if (const auto* c = qobject_cast<TBasicColours*>(Sender))
        palette = c->Table();
    bitmap.UpdateColorTable(palette);
    update();
}

void TV4BitmapControl::Resize() {}

void TV4BitmapControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!loaded)
        return;
    bitmap.SetSize(width(), height());
    Resize();
}

void TV4BitmapControl::paintEvent(QPaintEvent* e)
{
    const QImage image = bitmap.Image();
    if (image.isNull())
        return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r = e->rect() & image.rect();
    p.drawImage(r.topLeft(), image, r);
}

namespace {

int toInt(long double v)
{
    return int(std::clamp<long double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Ties to even, as the percent co-ordinates of a plot are rounded.
long double roundHalfEven(long double v)
{
    return std::nearbyint(v);
}

} // namespace

QPoint TV4BitmapControl::ClientToPercent(QPoint P) const
{
    const int w = width(), h = height();
    const int x = w == 0 ? 0 : toInt(roundHalfEven(static_cast<long double>(P.x()) * 100 / w) - 50);
    const int y = h == 0 ? 0 : toInt(50 - roundHalfEven(static_cast<long double>(P.y()) * 100 / h));
    return {x, y};
}

void TV4BitmapControl::ClientToPercentF(QPoint P, QPointF& Result) const
{
    if (width() > 0)
        Result.setX(double(static_cast<long double>(P.x()) * 100 / width() - 50));
    if (height() > 0)
        Result.setY(double(50 - static_cast<long double>(P.y()) * 100 / height()));
}

QPoint TV4BitmapControl::PercentToClient(QPoint P) const
{
    const int64_t w = width(), h = height();
    return QPoint(toInt(w * P.x() / 100 + w / 2), toInt(-int64_t(P.y()) * h / 100 + h / 2));
}
