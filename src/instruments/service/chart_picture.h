#pragma once

// What the Test and Spectrum overlays share: the chart under them kept as a picture, and that
// picture copied to the screen in bands.

#include <QGraphicsView>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <algorithm>

// The chart view's picture as it shows under Overlay (which covers its viewport), rendered into
// Picture, a fresh QImage or QPixmap of the overlay's size in pixels at its pixel ratio.
template <class TPicture>
void RenderChartUnder(TPicture& Picture, QGraphicsView* View, const QWidget* Overlay)
{
    Picture.setDevicePixelRatio(Overlay->devicePixelRatioF());
    QWidget* port = View->viewport();
    Picture.fill(port->palette().color(port->backgroundRole()));
    QPainter p(&Picture);
    p.setRenderHints(View->renderHints());
    View->render(&p, QRectF(QPointF(0, 0), QSizeF(Overlay->size())), Overlay->rect());
}

// Each rectangle of Region in bands of a few rows, with the band's rectangle in the picture's
// pixels: the painter hands a copy of many rows out to other threads and waits for them, which
// for a frame's strips costs more than the copy.
template <class TCopy>
void CopyInBands(const QRegion& Region, qreal Ratio, TCopy Copy)
{
    constexpr int Band = 48;
    for (const QRect& r : Region)
        for (int y = r.top(); y <= r.bottom(); y += Band) {
            const QRect band(r.left(), y, r.width(), std::min(Band, r.bottom() + 1 - y));
            Copy(band, QRectF(QPointF(band.topLeft()) * Ratio, QSizeF(band.size()) * Ratio).toRect());
        }
}
