#include "links/basic_server_socket.h"
#include "links/dialogs/register_link_dialogs.h"
#include "links/link_hooks.h"
#include "media/register_media.h"
#include "pellix/controller/pellix_controller.h"
#include "pellix/register_pellix.h"
#include "pellix/window/pellix_host_window.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "platform/signal_quit.h"
#include "shell/core_prompt_boxes.h"
#include "shell/main_window_host.h"
#include "shell/setup/system_globals_setup.h"
#include "shell/shell_start.h"
#include "sonar/register_sonar.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv)
{
    // Qt aborts without a display; a machine without a screen gets a clear word instead.
    if (!HasDisplay()) {
        std::fprintf(stderr, "Pellix: no display (DISPLAY and WAYLAND_DISPLAY are unset); on a machine "
                             "without a screen run it under xvfb-run\n");
        return 2;
    }
    // Room for the peers on ports 4000 and 4001 besides the console's own files.
    RaiseDescriptorLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellix"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(TPellixHostWindow::Title));
    QApplication::setApplicationVersion(QStringLiteral(VELKOR_VERSION));
    InstallCorePromptBoxes();
    RegisterLinkDialogs();
    InstallGlobalsUi();
    RegisterMedia();
    RegisterSonar();
    RegisterPellix();

    // A quit request turns down a dialog waiting for an answer, then closes the window (which
    // stops everything in order), or ends the loop.
    SignalQuit quit;
    bool quitRequested = false;
    quit.OnSignal = [&quitRequested](int) {
        quitRequested = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        if (QWidget* window = MainWindowDialogParent(); window && window->isVisible())
            window->close();
        else
            QCoreApplication::quit();
    };

    Registry::HiveFile hiveFile(Registry::hive());
    if (!hiveFile.open(Registry::HiveFile::defaultPath(QStringLiteral("Pellix")))) {
        std::fprintf(stderr, "Pellix: %s\n", qPrintable(hiveFile.statusText()));
        return 2;
    }

    // Once asked to quit, nothing waits for an answer any more.
    LinkHooks().ShowMessage = [&quitRequested](const QString& text) {
        if (quitRequested)
            std::fprintf(stderr, "Pellix: %s\n", qPrintable(text));
        else
            QMessageBox::warning(MainWindowDialogParent(), QGuiApplication::applicationDisplayName(), text);
    };
    LinkHooks().Beep = [](unsigned, unsigned) { QApplication::beep(); };

    int rc = 0;
    {
        Pellix::TPellixController controller;
        TPellixHostWindow window;
        controller.OnStatus = [&window](const QString& text) { window.ShowAppMessage(text); };
        controller.Start();
        window.resize(800, 600);
        if (!quitRequested) {
            window.show();
            rc = app.exec();
        }
        controller.Stop();
    }

    if (!hiveFile.close()) {
        std::fprintf(stderr, "Pellix: %s\n", qPrintable(hiveFile.statusText()));
        return rc != 0 ? rc : 1;
    }
    return rc;
}
