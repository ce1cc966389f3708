#pragma once

// TfrmPopupResize: a popup the user may size. Its owner keeps one rectangle for it holding
// left, top, width and height in the x1, y1, x2 and y2 slots (as the settings store it), which
// the popup keeps up to date as it moves and is sized. While sizable it has a sizing border:
// dragging an edge or a corner sizes it.

#include "widgets/popup.h"

#include <QRect>

class TfrmPopupResize : public TfrmPopup
{
    Q_OBJECT
public:
    static constexpr int SizingBorder = 4;
    // Sizing never makes it smaller than this.
    static constexpr QSize MinimumSizing{3 * CaptionHeight, 2 * CaptionHeight};

    TfrmPopupResize(QWidget* Owner, QObject* Data);

    QRect* RectRef = nullptr;

    // The popup's geometry from such a rectangle.
    static QRect Geometry(const QRect& Rect) { return QRect(Rect.left(), Rect.top(), Rect.right(), Rect.bottom()); }

    // F, made in Owner, takes the rectangle's place and size (a sizable one at least its least
    // size), is linked to it and shown.
    static void OpenResizePopup(TfrmPopupResize* F, QRect* Rect);

    bool Sizable() const { return sizable; }
    void SetSizable(bool Value);
    // The edges a press at P (popup pixels) would drag; none off the border or when not sizable.
    Qt::Edges EdgesAt(QPoint P) const;

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool sizable = false;
    Qt::Edges sizing;        // the edges being dragged
    QPoint sizingFrom;       // the press, in the parent's pixels
    QRect sizingGeometry;    // the geometry at the press
};
