#pragma once

// The application object that timers, socket notifiers and files want; the bench runner has
// none of its own.

#include <QCoreApplication>

inline void ensureBenchApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "velkor_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}
