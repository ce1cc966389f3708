/*
 * Lets the user size a popup by dragging a border SizingBorder pixels wide, and copies each move
 * and size change into the rectangle at RectRef. A left press on the border stores three things:
 * the edges under the mouse, the press point in parent coordinates and the geometry at that
 * moment. Each later move rebuilds the geometry from those three values, limited to MinimumSizing.
 * The release then clears the drag. OpenResizePopup sets the geometry before it links RectRef.
 */
#include "sonar/popup_resize.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

TfrmPopupResize::TfrmPopupResize(QWidget* Owner, QObject* Data) : TfrmPopup(Owner, Data) {}

void TfrmPopupResize::OpenResizePopup(TfrmPopupResize* F, QRect* Rect)
{
    F->Loaded();
    if (Rect) {
        // As a sizing border would never leave it smaller (the stored default is 10 x 10).
        const QRect g = Geometry(*Rect);
        // Geometry reads width and height from the right and bottom slots. For example, a stored
        // rectangle of left 100, top 50, right 10, bottom 10 becomes QRect(100, 50, 10, 10).
        F->setGeometry(QRect(g.topLeft(), F->Sizable() ? g.size().expandedTo(MinimumSizing) : g.size()));
    }
    F->RectRef = Rect;
    F->show();
}

void TfrmPopupResize::SetSizable(bool Value)
{
    sizable = Value;
    // Clearing sizing ends any drag in progress, so a popup made unsizable mid-drag stops
    // resizing.
    sizing = {};
    // The border is room round the client area, where the popup and not its content has the mouse.
    const int b = sizable ? SizingBorder : (CaptionShown() ? 1 : 0);
    // The top margin makes room for the caption and its one-pixel line. When there is no caption,
    // every side gets b.
    setContentsMargins(b, CaptionShown() ? CaptionHeight + 1 : b, b, b);
    if (!sizable)
        unsetCursor();
    update();
}

Qt::Edges TfrmPopupResize::EdgesAt(QPoint P) const
{
    Qt::Edges e;
    if (!sizable || RolledUp() || !rect().contains(P))
        return e;
    // Left is tested before right, so on a popup narrower than two borders a press counts as the
    // left edge. For width 200, x of 196 to 199 is the right edge, and a press at (2, 2) gives the
    // top-left corner.
    if (P.x() < SizingBorder)
        e |= Qt::LeftEdge;
    else if (P.x() >= width() - SizingBorder)
        e |= Qt::RightEdge;
    if (P.y() < SizingBorder)
        e |= Qt::TopEdge;
    else if (P.y() >= height() - SizingBorder)
        e |= Qt::BottomEdge;
    return e;
}

namespace {
Qt::CursorShape sizingCursor(Qt::Edges e)
{
    const bool h = e & (Qt::LeftEdge | Qt::RightEdge), v = e & (Qt::TopEdge | Qt::BottomEdge);
    if (h && v)
        return (e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge)) ? Qt::SizeFDiagCursor
                                                                                              : Qt::SizeBDiagCursor;
    return h ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}
} // namespace

void TfrmPopupResize::mousePressEvent(QMouseEvent* e)
{
    const Qt::Edges edges = e->button() == Qt::LeftButton ? EdgesAt(e->position().toPoint()) : Qt::Edges();
    if (!edges) {
        TfrmPopup::mousePressEvent(e);
        return;
    }
    sizing = edges;
    // Parent coordinates are used because dragging the left or top edge moves the widget, which
    // would shift local coordinates under the mouse.
    sizingFrom = mapToParent(e->position().toPoint());
    sizingGeometry = geometry();
}

void TfrmPopupResize::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (!sizing) {
        const Qt::Edges hover = EdgesAt(p);
        if (hover)
            setCursor(sizingCursor(hover));
        else if (sizable)
            unsetCursor();
        TfrmPopup::mouseMoveEvent(e);
        return;
    }
    const QPoint d = mapToParent(p) - sizingFrom;
    QRect g = sizingGeometry;
    const int minW = MinimumSizing.width(), minH = MinimumSizing.height();
    if (sizing & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minW));
    if (sizing & Qt::RightEdge)
        g.setRight(std::max(g.right() + d.x(), g.left() + minW - 1));
    if (sizing & Qt::TopEdge)
        g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - minH));
    if (sizing & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + minH - 1));
    setGeometry(g);
}

void TfrmPopupResize::mouseReleaseEvent(QMouseEvent* e)
{
    // The release that ends a drag is swallowed, so the base popup never sees a release it got no
    // press for.
    if (sizing && e->button() == Qt::LeftButton) {
        sizing = {};
        return;
    }
    TfrmPopup::mouseReleaseEvent(e);
}

void TfrmPopupResize::paintEvent(QPaintEvent* e)
{
    TfrmPopup::paintEvent(e);
    if (!sizable || !CaptionShown())
        return;
    // The inner edge of the sizing border, below the caption.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // drawRect strokes one pixel past a QRect's right and bottom, so this adjustment puts the line
    // just outside the contents on all four sides.
    p.drawRect(contentsRect().adjusted(-1, -1, 0, 0));
}

void TfrmPopupResize::moveEvent(QMoveEvent* e)
{
    TfrmPopup::moveEvent(e);
    if (RectRef) {
        // setLeft and setTop leave the right and bottom slots alone, so the stored width and
        // height survive a move.
        RectRef->setLeft(x());
        RectRef->setTop(y());
    }
}

void TfrmPopupResize::resizeEvent(QResizeEvent* e)
{
    TfrmPopup::resizeEvent(e);
    // A rolled-up popup keeps the size it will unroll to.
    if (RectRef && !RolledUp() && !Rolling()) {
        RectRef->setRight(width());
        RectRef->setBottom(height());
    }
}
