#pragma once

// The application object that timers, socket notifiers, files and fonts want; the bench runner
// has none of its own. A gui application (offscreen unless told otherwise), so pictures can
// draw text.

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
