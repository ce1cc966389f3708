// The program's top-level window as the shell's main-window host.

#include "pellix/window/pellix_host_window.h"

#include "shell/main_window_host.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

TEST(PellixHostWindow, IsTheHostWhileItStands)
{
    auto window = std::make_unique<TPellixHostWindow>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pellix Sonar"));
    EXPECT_EQ(MainWindowHost(), window.get());
    EXPECT_EQ(MainWindowDialogParent(), window.get());
    EXPECT_EQ(MainWindowHost()->Panes(), nullptr) << "no list of panes";

    // Messages reach the sonar window's status area once it is there; the last stays readable.
    QStringList shown;
    MainWindowHost()->ShowAppMessage(QStringLiteral("early"));
    EXPECT_EQ(window->LastStatus(), QStringLiteral("early"));
    window->ShowStatus = [&](const QString& t) { shown << t; };
    MainWindowHost()->ShowAppMessage(QStringLiteral("Port 4001 is held"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Port 4001 is held")});

    // Hand-controller keys no pane kept go nowhere.
    MainWindowHost()->HandleVuskKey(10);
    EXPECT_EQ(shown.size(), 1);

    window.reset();
    EXPECT_EQ(MainWindowHost(), nullptr);
}
