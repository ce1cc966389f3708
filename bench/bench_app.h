#pragma once

// The application object that timers, socket notifiers, files, fonts and OpenGL contexts want;
// the bench runner has none of its own. A GUI application (offscreen unless a platform is set), so
// pictures can draw text and the 3-D renderer can make its context.

#include <QCoreApplication>
#include <QGuiApplication>

inline void ensureBenchApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velkor_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}
