/*
 * Paints an off-screen bitmap over the widget's whole client area, with its colour table taken
 * from a shared colours object. Loaded must run once the widget is set up: it builds the palette,
 * starts listening to Colours and sizes the bitmap, and resizes before it are ignored. Each paint
 * copies only the damaged part of the image.
 */
#include "shell/v4_bitmap_control.h"

#include <QPaintEvent>
#include <QPainter>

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
    // listened keeps the object the destructor unregisters from, even if Colours is later
    // reassigned.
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
    // Runs once only; later colour changes come through ColoursChanged, which replaces the palette
    // directly.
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
    PaintImage(this, e, bitmap.Image());
}

void TV4BitmapControl::PaintImage(QWidget* Widget, const QPaintEvent* e, const QImage& Image)
{
    if (Image.isNull())
        return;
    QPainter p(Widget);
    // Source mode copies the image's pixels as they are instead of blending them over the widget.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r = e->rect() & Image.rect();
    p.drawImage(r.topLeft(), Image, r);
}
