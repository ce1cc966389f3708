#include "pellix/window/pellix_host_window.h"

TPellixHostWindow::TPellixHostWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(Title));
    InstallMainWindowHost(this);
}

TPellixHostWindow::~TPellixHostWindow()
{
    if (MainWindowHost() == this)
        InstallMainWindowHost(nullptr);
}

void TPellixHostWindow::ShowAppMessage(const QString& Text)
{
    lastStatus = Text;
    if (ShowStatus)
        ShowStatus(Text);
}
