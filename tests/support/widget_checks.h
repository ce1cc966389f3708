#pragma once

// Watching widgets in tests: the regions they paint, the events they get, the pixels that differ.

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace TestSupport {

// The paint regions a widget is asked for, as an event filter installed on it.
struct PaintRecorder : QObject
{
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// The events of one type the objects it filters get.
struct EventCounter : QObject
{
    explicit EventCounter(QEvent::Type Type) : type(Type) {}
    QEvent::Type type;
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == type;
        return false;
    }
};

// Pixels that differ between two pictures of the same size.
inline int DifferingPixels(const QImage& A, const QImage& B)
{
    int differ = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            differ += A.pixel(x, y) != B.pixel(x, y);
    return differ;
}

} // namespace TestSupport
