#pragma once

// TVerticalScale: a vertical value scale, MinValue at the top and MaxValue at the bottom, with
// ticks, labels and an optional cursor line and triangle. A thin view: what it draws comes from
// LayoutVerticalScale (vertical_scale_layout.h).

#include "widgets/vertical_scale_layout.h"

#include <QColor>
#include <QString>
#include <QWidget>

class TVerticalScale : public QWidget
{
    Q_OBJECT
public:
    explicit TVerticalScale(QWidget* parent = nullptr);

    double MinValue() const { return values.MinValue; }
    double MaxValue() const { return values.MaxValue; }
    double SpanValue() const { return values.SpanValue; }
    // Each redraws when it changes something; a value that would leave the range empty is ignored.
    void SetMinValue(double X);
    void SetMaxValue(double X);
    void SetSpanValue(double X);

    // Kept with the scale's settings; drawing uses Suffix alone.
    QString Format() const { return format; }
    void SetFormat(const QString& Value) { format = Value; }
    QString Suffix() const { return suffix; }
    void SetSuffix(const QString& Value);

    double CursorPos() const { return cursorPos; }
    void SetCursorPos(double Value);
    bool CursorOn() const { return cursorOn; }
    void SetCursorOn(bool Value);
    QColor CursorColor() const { return cursorColor; }
    void SetCursorColor(const QColor& Value);
    QColor TickColor() const { return tickColor; }

    // What a paint at the present size and font draws.
    TVerticalScaleLayout Layout() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    TVerticalScaleValues values;
    QString format = QStringLiteral("%dm");
    QString suffix = QStringLiteral("m");
    double cursorPos = 0;
    bool cursorOn = false;
    QColor cursorColor = Qt::red;
    QColor tickColor = Qt::blue;
};
