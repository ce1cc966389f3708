#pragma once

// A profile picture in its window, offscreen: the 64 x 64 picture of prf_line_fixture.h
// (origin in the middle, 100 mm a pixel) on an environment of its own whose timer list ticks
// only when a test says so, with a settings store in memory, and helpers that type and point
// as a person would.

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "instruments/profiler/prf_plot_widget.h"
#include "instruments/profiler/profiler_picture_popups.h"
#include "platform/reg_tree.h"
#include "prf_line_fixture.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace PrfWidgetFixture {

inline const QString PrfWidgetAppKey = QStringLiteral("Apps\\Profiler\\Profiler");

struct PictureWindow
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TTimerList timers;
    TConGlobals globals;
    TPrfPlotWidget window;

    // Colours, when given, are the picture's scheme from its loading on.
    explicit PictureWindow(int size = 64, TBasicColours* colours = nullptr)
    {
        plot().Colours = colours;
        RegisterProfilerPicturePopups();
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick()
        timers.SetEnabled(true);
        globals.TimerList = &timers;
        window.resize(size, size);
        window.show();
        PrfLineFixture::setUpPicture(plot(), globals, size);
    }
    ~PictureWindow() { timers.SetEnabled(false); }

    TPrfPlot& plot() { return *window.Plot(); }
};

// Typed into a spin box, then entered. A key that would take the box out of its range is
// refused: "45" in a box of 0..30 leaves "4".
inline void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    box->clearFocus();
}

// A mouse event at P (client pixels of w).
inline void mouse(QWidget* w, QEvent::Type type, QPoint P, Qt::MouseButton button = Qt::NoButton,
                  Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(type, QPointF(P), QPointF(w->mapToGlobal(P)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPoint P, Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, P, b, b);
}
inline void moveTo(QWidget* w, QPoint P, Qt::MouseButtons held = Qt::LeftButton)
{
    mouse(w, QEvent::MouseMove, P, Qt::NoButton, held);
}
inline void release(QWidget* w, QPoint P, Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, P, b, Qt::NoButton);
}

// Released popups go once the events queued for them are handled.
inline void flushReleases()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace PrfWidgetFixture
