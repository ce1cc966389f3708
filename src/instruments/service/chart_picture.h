#pragma once

// What the Test and Spectrum overlays share: an overlay over a chart view's viewport that keeps
// the chart under it as a picture, made again only when the chart changed, and copies that
// picture to the screen in bands. The mouse goes through to the chart.

#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QResizeEvent>
#include <QSizeF>
#include <QWidget>

#include <algorithm>
#include <type_traits>

// TPicture: QImage or QPixmap; TView: the chart view's class.
template <class TPicture, class TView>
class TChartOverlay : public QWidget
{
public:
    TChartOverlay(TView* View, QWidget* Parent) : QWidget(Parent), view(View)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // The chart changed: its picture, and where the overlay's own drawing sits on it, are made
    // again at the next paint.
    void ChartChanged()
    {
        stale = true;
        placed = false;
        update();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        placed = false;
    }

    // The chart's picture made again when it changed or the overlay's pixels did (then nothing is
    // placed on it yet).
    void RenderChartIfStale()
    {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (!stale && chart.size() == pixels)
            return;
        if constexpr (std::is_same_v<TPicture, QImage>)
            chart = QImage(pixels, QImage::Format_RGB32);
        else
            chart = TPicture(pixels);
        chart.setDevicePixelRatio(ratio);
        QWidget* port = view->viewport();
        chart.fill(port->palette().color(port->backgroundRole()));
        QPainter p(&chart);
        p.setRenderHints(view->renderHints());
        view->render(&p, QRectF(QPointF(0, 0), QSizeF(size())), rect());
        stale = false;
        placed = false;
    }

    // Each rectangle of Region copied from Picture in bands of a few rows: the painter hands a
    // copy of many rows out to other threads and waits for them, which for a frame's strips
    // costs more than the copy.
    template <class TSource>
    void CopyInBands(QPainter& Painter, const QRegion& Region, const TSource& Picture) const
    {
        constexpr int Band = 48;
        const qreal ratio = devicePixelRatioF();
        for (const QRect& r : Region)
            for (int y = r.top(); y <= r.bottom(); y += Band) {
                const QRect band(r.left(), y, r.width(), std::min(Band, r.bottom() + 1 - y));
                const QRect from = QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio).toRect();
                if constexpr (std::is_same_v<TSource, QImage>)
                    Painter.drawImage(band, Picture, from);
                else
                    Painter.drawPixmap(band, Picture, from);
            }
    }

    TView* view;
    TPicture chart;       // the chart as it shows under the overlay
    bool stale = true;    // the chart changed since its picture was made
    bool placed = false;  // the overlay's drawing placed on the picture as it stands
    QRegion area;         // where the overlay's own drawing lies
};
