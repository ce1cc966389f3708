/*
 * Carries a palette plot from construction to painting. The control starts with a black palette
 * and does nothing with its scheme until Loaded. Loaded builds the palette once, loads it into the
 * bitmap's colour table, listens to the scheme and sizes the bitmap to the client area. After
 * that, every resize resizes the bitmap and calls Resize, and each scheme change swaps the colour
 * table and repaints. Painting converts and copies only the dirty rectangles.
 */
#include "widgets/v4_bitmap_control.h"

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
    // A scheme already destroyed leaves the pointer null and is skipped.
    if (listened)
        listened->RemoveListener(this);
}

void TV4BitmapControl::Loaded()
{
    // The palette must exist before the table takes it, and loaded must be set before the first
    // SetSize so later resizes are followed.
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
    // A second Loaded keeps the palette already made and does not read the scheme again.
    if (paletteMade)
        return;
    InitPalette();
    if (Colours)
        palette = Colours->Table();
    paletteMade = true;
}

void TV4BitmapControl::ColoursChanged(QObject* Sender)
{
    // A sender that is not a colour scheme leaves the palette as it is, but the table is still
    // reloaded from it and the control repainted.
    if (const auto* c = qobject_cast<TBasicColours*>(Sender))
        palette = c->Table();
    bitmap.UpdateColorTable(palette);
    update();
}

void TV4BitmapControl::Resize() {}

void TV4BitmapControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Before Loaded the bitmap stays unsized; Loaded sizes it itself.
    if (!loaded)
        return;
    bitmap.SetSize(width(), height());
    Resize();
}

void TV4BitmapControl::paintEvent(QPaintEvent* e)
{
    PaintBitmap(this, e, bitmap);
}

void TV4BitmapControl::PaintBitmap(QWidget* Widget, const QPaintEvent* e, TV4Bitmap& Bitmap)
{
    // An empty raster paints nothing, and with no system background the area keeps what it had.
    if (Bitmap.Raster().IsEmpty())
        return;
    const QRect all(0, 0, Bitmap.Width(), Bitmap.Height());
    QPainter p(Widget);
    // Source mode copies the pixels in place, with no blending against what lies underneath.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Each part of the region on its own: two small changes far apart convert only themselves.
    for (const QRect& part : e->region()) {
        // Parts of the region outside the bitmap are clipped off and skipped, so the conversion
        // never reaches past the raster.
        const QRect r = part & all;
        if (!r.isEmpty())
            p.drawImage(r.topLeft(), Bitmap.ScreenImage(r), r);
    }
}
