#pragma once

// TPellixHostWindow: the single-sonar program's top-level window. A plain QMainWindow that holds
// the sonar window as its central widget and the two dockable panels in its docks and, while it
// stands, is the installed main-window host: dialogs open over it, messages go to the sonar
// window's status area, and hand-controller keys no pane kept go nowhere (the program has no
// cycle, zoom or application list).

#include "shell/main_window_host.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>

class TPellixHostWindow : public QMainWindow, public TMainWindowHost
{
    Q_OBJECT
public:
    static constexpr const char* Title = "Pellix Sonar";

    explicit TPellixHostWindow(QWidget* parent = nullptr);
    // The central window goes first, while the docks it reads are still there; then the host
    // uninstalls itself.
    ~TPellixHostWindow() override;

    // The sonar window's status area. The last message stays readable for a status area that
    // comes later.
    std::function<void(const QString& Text)> ShowStatus;
    QString LastStatus() const { return lastStatus; }
    // The window closes (a quit request closes it too): the sonar window ends a replay and a
    // log and keeps its tool windows.
    std::function<void()> OnClose;

    // --- TMainWindowHost ------------------------------------------------------------------------
    QWidget* DialogParent() override { return this; }
    void HandleVuskKey(uint8_t) override {}
    void ShowAppMessage(const QString& Text) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QString lastStatus;
};
