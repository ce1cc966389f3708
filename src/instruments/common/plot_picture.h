#pragma once

// What the chart overlays share: an overlay over a chart view's viewport that keeps the chart
// under it as a picture, made again only when the chart changed, copies that picture to the
// screen in bands and draws lines over it as the chart draws a line series. The mouse goes
// through to the chart.

#include <QChart>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QResizeEvent>
#include <QSizeF>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

// The chart's own background: a gradient over the whole chart, filled again under every change.
// Kept as a picture, it is painted by copying; the pixels are the same.
inline void CacheChartBackground(QChart* Chart)
{
    for (QGraphicsItem* item : Chart->childItems()) {
        auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item);
        if (rect && rect->brush() == Chart->backgroundBrush()) {
            rect->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            return;
        }
    }
}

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

    // Only Rects of the chart's scene changed, its plot where it was: those parts of its picture
    // are made again and repainted, the overlay's drawing where it is. For a chart view. On a
    // screen of fractional pixels the parts' edges would not fall on whole pixels: all again.
    void ChartChangedIn(const QList<QRectF>& Rects)
    {
        const qreal ratio = devicePixelRatioF();
        if (stale || !placed || view->chart()->plotArea() != plotAt || ratio != std::floor(ratio)) {
            ChartChanged();
            return;
        }
        QRegion changed;
        for (const QRectF& r : Rects)
            changed += view->mapFromScene(r).boundingRect().adjusted(-2, -2, 2, 2);
        changed &= rect();
        staleArea += changed;
        update(changed);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        placed = false;
    }

    // Where the overlay's own drawing sits on the chart as it stands; sets placed.
    virtual void Place() = 0;

    // A paint of lines over the chart begins: the chart's picture made up to date and copied for
    // Region, the lines placed on it, the painter clipped to Region with the chart's hints.
    void BeginLinePaint(QPainter& p, const QRegion& Region)
    {
        RenderChartIfStale();
        if (!placed)
            Place();
        CopyInBands(p, Region, chart);
        p.setClipRegion(Region);
        p.setRenderHints(view->renderHints());
    }

    // The chart's picture made again when it changed or the overlay's pixels did (then nothing is
    // placed on it yet), or only where it changed.
    void RenderChartIfStale()
    {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        QWidget* port = view->viewport();
        if (!stale && chart.size() == pixels) {
            if (staleArea.isEmpty())
                return;
            QPainter p(&chart);
            p.setRenderHints(view->renderHints());
            for (const QRect& r : std::exchange(staleArea, QRegion())) {
                p.fillRect(r, port->palette().color(port->backgroundRole()));
                view->render(&p, QRectF(r), r);
            }
            return;
        }
        if constexpr (std::is_same_v<TPicture, QImage>)
            chart = QImage(pixels, QImage::Format_RGB32);
        else
            chart = TPicture(pixels);
        chart.setDevicePixelRatio(ratio);
        chart.fill(port->palette().color(port->backgroundRole()));
        QPainter p(&chart);
        p.setRenderHints(view->renderHints());
        view->render(&p, QRectF(QPointF(0, 0), QSizeF(size())), rect());
        stale = false;
        placed = false;
        staleArea = QRegion();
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

    // Where the chart's plot lies in the overlay, as the chart reckons it for its series: the
    // plot's coordinates to the overlay's, and the clip a series is drawn in. For a chart view.
    void PlacePlot()
    {
        QChart* c = view->chart();
        const QRectF plot = c->plotArea();
        const QPointF at = c->mapToScene(plot.topLeft());
        itemTransform = QTransform::fromTranslate(at.x(), at.y()) * view->viewportTransform();
        QRectF box(QPointF(0, 0), plot.size());
        // Half a pixel more where the plot's edge falls inside a pixel, so that a line along it
        // shows, but never past the plot.
        const qreal x1 = at.x() - int(at.x()), y1 = at.y() - int(at.y());
        const qreal x2 = (box.width() + 0.5) - int(box.width() + 0.5);
        const qreal y2 = (box.height() + 0.5) - int(box.height() + 0.5);
        box.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
        clip = box;
        plotAt = plot;
    }

    // Points of the plot drawn as the chart draws a line series: segment by segment, clipped to
    // the plot.
    void DrawLine(QPainter& p, const QVector<QPointF>& Points, const QPen& Pen) const
    {
        if (Points.size() < 2)
            return;
        p.save();
        p.setTransform(itemTransform, true);
        p.setClipRect(clip, Qt::IntersectClip);
        p.setPen(Pen);
        for (qsizetype i = 1; i < Points.size(); ++i)
            p.drawLine(Points[i - 1], Points[i]);
        p.restore();
    }

    // Where the segments From to To of a line of the plot lie in the overlay, with room for
    // its pen.
    QRect LineBox(const QVector<QPointF>& Line, qsizetype From, qsizetype To, qreal PenWidth) const
    {
        const int margin = int(std::ceil(PenWidth)) + 2;
        const QRect bounds = itemTransform.mapRect(clip).toAlignedRect().adjusted(-1, -1, 1, 1);
        qreal left = Line[From].x(), right = left, top = Line[From].y(), bottom = top;
        for (qsizetype k = From + 1; k <= To; ++k) {
            left = std::min(left, Line[k].x());
            right = std::max(right, Line[k].x());
            top = std::min(top, Line[k].y());
            bottom = std::max(bottom, Line[k].y());
        }
        return itemTransform.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)))
                   .toAlignedRect()
                   .adjusted(-margin, -margin, margin, margin) &
               bounds;
    }

    // A line's strips of a few segments each: a line across the plot leaves most of it alone.
    static constexpr qsizetype Strip = 8;
    QRegion LineStrips(const QVector<QPointF>& Line, qreal PenWidth) const
    {
        QRegion strips;
        for (qsizetype i = 0; i + 1 < Line.size(); i += Strip)
            if (const QRect r = LineBox(Line, i, std::min(i + Strip, Line.size() - 1), PenWidth); !r.isEmpty())
                strips += r;
        return strips;
    }

    TView* view;
    TPicture chart;       // the chart as it shows under the overlay
    bool stale = true;    // the chart changed since its picture was made
    bool placed = false;  // the overlay's drawing placed on the picture as it stands
    QRegion area;         // where the overlay's own drawing lies
    QTransform itemTransform;  // the plot's coordinates to the overlay's
    QRectF clip;               // in the plot's coordinates
    QRectF plotAt;             // the chart's plot when it was placed
    QRegion staleArea;         // where the chart changed since its picture was made
};
