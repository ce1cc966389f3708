#pragma once

// Mouse input for offscreen widgets, delivered straight to the widget.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ShellTest {

inline void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press at from, move to each point held, release at the last.
inline void drag(QWidget* w, QPoint from, std::initializer_list<QPoint> moves, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, from, button, button);
    QPoint last = from;
    for (QPoint p : moves) {
        mouse(w, QEvent::MouseMove, p, Qt::NoButton, button);
        last = p;
    }
    mouse(w, QEvent::MouseButtonRelease, last, button, Qt::NoButton);
}

inline void click(QWidget* w, QPoint at = QPoint(2, 2))
{
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

} // namespace ShellTest
