/*
 * Draws a vertical scale from a layout worked out elsewhere and keeps it repainted only when
 * something changes. Each setter either changes a field and asks for a repaint or leaves both
 * alone. Layout passes the values, the suffix, the height, the font's point and pixel sizes and
 * the cursor settings to LayoutVerticalScale. paintEvent fills the background, then draws the two
 * end labels, the ticks, the tick labels and the cursor from that layout, in that order.
 */
#include "widgets/vertical_scale.h"

#include <QEvent>
#include <QFontInfo>
#include <QPainter>
#include <QPolygon>

TVerticalScale::TVerticalScale(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    // The paint fills the whole scale, so what lies under it need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A pane sets the cursor at every line of a waterfall, mostly to where it was: only a change
// repaints.
template <typename T>
static void setAndUpdate(TVerticalScale& Scale, T& Field, const T& Value)
{
    // T needs ==; the values are compared as a whole.
    if (Field == Value)
        return;
    Field = Value;
    Scale.update();
}

void TVerticalScale::SetMinValue(double X)
{
    // The change is tried on a copy, so a setter that leaves the copy unchanged also causes no
    // repaint.
    TVerticalScaleValues v = values;
    v.SetMinValue(X);
    setAndUpdate(*this, values, v);
}

void TVerticalScale::SetMaxValue(double X)
{
    TVerticalScaleValues v = values;
    v.SetMaxValue(X);
    setAndUpdate(*this, values, v);
}

void TVerticalScale::SetSpanValue(double X)
{
    TVerticalScaleValues v = values;
    v.SetSpanValue(X);
    setAndUpdate(*this, values, v);
}

void TVerticalScale::SetSuffix(const QString& Value)
{
    setAndUpdate(*this, suffix, Value);
}

void TVerticalScale::SetCursorPos(double Value)
{
    setAndUpdate(*this, cursorPos, Value);
}

void TVerticalScale::SetCursorOn(bool Value)
{
    setAndUpdate(*this, cursorOn, Value);
}

void TVerticalScale::SetCursorColor(const QColor& Value)
{
    setAndUpdate(*this, cursorColor, Value);
}

TVerticalScaleLayout TVerticalScale::Layout() const
{
    const QFont f = font();
    // A pixel-sized font reports a point size of 0 or less, so the size it resolves to is used
    // instead.
    const int points = f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
    return LayoutVerticalScale(values, suffix, height(), points, QFontInfo(f).pixelSize(), cursorOn, cursorPos);
}

void TVerticalScale::paintEvent(QPaintEvent*)
{
    const TVerticalScaleLayout l = Layout();
    const int textH = QFontInfo(font()).pixelSize();
    QPainter p(this);
    // Every pixel is filled, which is what lets the opaque paint attribute skip painting what lies
    // underneath.
    p.fillRect(rect(), palette().color(backgroundRole()));
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const int left = l.Metrics.LabelLeft, w = width() - left;
    // Each label box runs from LabelLeft to the right edge and is textH + 4 high, with its text at
    // the top.
    auto label = [&](int y, const QString& text) { p.drawText(QRect(left, y, w, textH + 4), Qt::AlignLeft | Qt::AlignTop, text); };
    label(0, l.TopLabel);
    label(l.BottomLabelY, l.BottomLabel);

    p.setPen(tickColor);
    // Ticks are drawn in the tick colour before any label; a tick of Length L covers x 0..L-1, and
    // length 0 draws nothing.
    for (const TVerticalScaleTick& t : l.Ticks)
        if (t.Length > 0)
            p.drawLine(0, t.Y, t.Length - 1, t.Y);
    p.setPen(palette().color(foregroundRole()));
    for (const TVerticalScaleTick& t : l.Ticks)
        if (t.Labelled)
            label(t.Y - l.LabelHalf, QString::number(t.Value) + suffix);

    if (l.CursorShown) {
        p.setPen(cursorColor);
        p.drawLine(0, l.CursorY, width(), l.CursorY);
        p.setBrush(cursorColor);
        const int half = l.Metrics.TriangleHalf;
        // The tip points left from the right edge: width 40, TriangleWidth 8 and half 4 give (32,
        // y), (40, y+4) and (40, y-4).
        p.drawPolygon(QPolygon({QPoint(width() - l.Metrics.TriangleWidth, l.CursorY), QPoint(width(), l.CursorY + half),
                                QPoint(width(), l.CursorY - half)}));
    }
}

void TVerticalScale::changeEvent(QEvent* e)
{
    // A new font changes the label sizes that Layout works from, so the scale repaints.
    if (e->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(e);
}
