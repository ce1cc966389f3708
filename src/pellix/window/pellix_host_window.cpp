/*
 * Installs itself as main-window host, keeps the last message for the status area, and runs the
 * close callback.
 */
#include "pellix/window/pellix_host_window.h"

#include <QCloseEvent>

TPellixHostWindow::TPellixHostWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(Title));
    InstallMainWindowHost(this);
}

TPellixHostWindow::~TPellixHostWindow()
{
    // Cleared first, so messages raised while the central form is deleted are only recorded.
    ShowStatus = nullptr;
    OnClose = nullptr;
    delete takeCentralWidget();
    // Uninstalls only while still installed, leaving any later host in place.
    if (MainWindowHost() == this)
        InstallMainWindowHost(nullptr);
}

void TPellixHostWindow::ShowAppMessage(const QString& Text)
{
    lastStatus = Text;
    if (ShowStatus)
        ShowStatus(Text);
}

void TPellixHostWindow::closeEvent(QCloseEvent* e)
{
    if (OnClose)
        OnClose();
    QMainWindow::closeEvent(e);
}
