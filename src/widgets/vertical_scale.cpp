#include "widgets/vertical_scale.h"

#include <QEvent>
#include <QFontInfo>
#include <QPainter>
#include <QPolygon>

TVerticalScale::TVerticalScale(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void TVerticalScale::SetMinValue(double X)
{
    values.SetMinValue(X);
    update();
}

void TVerticalScale::SetMaxValue(double X)
{
    values.SetMaxValue(X);
    update();
}

void TVerticalScale::SetSpanValue(double X)
{
    values.SetSpanValue(X);
    update();
}

void TVerticalScale::SetSuffix(const QString& Value)
{
    suffix = Value;
    update();
}

void TVerticalScale::SetCursorPos(double Value)
{
    cursorPos = Value;
    update();
}

void TVerticalScale::SetCursorOn(bool Value)
{
    cursorOn = Value;
    update();
}

void TVerticalScale::SetCursorColor(const QColor& Value)
{
    cursorColor = Value;
    update();
}

TVerticalScaleLayout TVerticalScale::Layout() const
{
    const QFont f = font();
    const int points = f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
    return LayoutVerticalScale(values, suffix, height(), points, QFontInfo(f).pixelSize(), cursorOn, cursorPos);
}

void TVerticalScale::paintEvent(QPaintEvent*)
{
    const TVerticalScaleLayout l = Layout();
    const int textH = QFontInfo(font()).pixelSize();
    QPainter p(this);
    p.fillRect(rect(), palette().color(backgroundRole()));
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const int left = l.Metrics.LabelLeft, w = width() - left;
    auto label = [&](int y, const QString& text) { p.drawText(QRect(left, y, w, textH + 4), Qt::AlignLeft | Qt::AlignTop, text); };
    label(0, l.TopLabel);
    label(l.BottomLabelY, l.BottomLabel);

    p.setPen(tickColor);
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
        p.drawPolygon(QPolygon({QPoint(width() - l.Metrics.TriangleWidth, l.CursorY), QPoint(width(), l.CursorY + half),
                                QPoint(width(), l.CursorY - half)}));
    }
}

void TVerticalScale::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(e);
}
