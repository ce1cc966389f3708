#include "instruments/register_instruments.h"
#include "instruments/sidescan/tgr_service.h"
#include "links/basic_server_socket.h"
#include "links/dialogs/register_link_dialogs.h"
#include "links/link_hooks.h"
#include "log/logger.h"
#include "media/register_media.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "platform/signal_quit.h"
#include "positioning/register_positioning.h"
#include "shell/applicata.h"
#include "shell/blank_dock_form.h"
#include "shell/core_prompt_boxes.h"
#include "shell/data_mod.h"
#include "shell/main_window_host.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/setup/sonar_sound_setup.h"
#include "shell/setup/system_globals_setup.h"
#include "shell/shell_start.h"
#include "shell/sidebar_form.h"
#include "shell/splash_screen.h"
#include "shell/tools/sensor_windows.h"
#include "shell/velkor_main_form.h"
#include "sonar/register_sonar.h"
#include "world/register_world.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

int main(int argc, char** argv)
{
    // Qt aborts without a display; a machine without a screen gets a clear word instead.
    if (!HasDisplay()) {
        std::fprintf(stderr, "Velkor: no display (DISPLAY and WAYLAND_DISPLAY are unset); on a machine "
                             "without a screen run it under xvfb-run\n");
        return 2;
    }
    // Room for the peers on ports 4000 and 4001 besides the console's own files.
    RaiseDescriptorLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    QApplication::setApplicationVersion(QStringLiteral(VELKOR_VERSION));
    // Node operations ask through message boxes and open the configuration dialogs; the serial
    // ports' setup and diagnostic windows.
    InstallCorePromptBoxes();
    RegisterLinkDialogs();
    // The global values node's GPS setup dialog and its environment popup.
    InstallGlobalsUi();
    // The sound node's setup popup.
    InstallSonarSoundUi();

    // Before any lock, so a quit request that arrives early is still orderly: a dialog waiting
    // for an answer is turned down, then the main window closes (which saves), or the loop ends.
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
            QCoreApplication::quit();   // ends the splash's wait too
    };

    const QString hivePath = Registry::HiveFile::defaultPath(QStringLiteral("Velkor"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    TApplicata::THandOver handOver = TApplicata::hoNone;
    QString handOverError;
    if (!CheckSingleInstance(TVelkorMainForm::ProgramID, hivePath, args, &handOver, &handOverError)) {
        if (handOver == TApplicata::hoNoAnswer) {
            std::fprintf(stderr, "Velkor: %s\n", qPrintable(handOverError));
            return 1;
        }
        return 0;
    }

    Registry::HiveFile hiveFile(Registry::hive());
    if (!hiveFile.open(hivePath)) {
        std::fprintf(stderr, "Velkor: %s\n", qPrintable(hiveFile.statusText()));
        return 2;
    }

    // A windowing system that loses its display says so and calls exit() from inside the event
    // loop: nothing unwinds, and the static destructors would run under the links' threads still
    // at work (and under objects still in use here). So the console saves what can be saved,
    // frees the hive and ends the process there, when it hears of the loss or, failing that, in
    // the first exit handler. A return from main disarms both.
    std::unique_ptr<TVelkorMainForm> form;
    static std::function<void()> endFromWithin;
    endFromWithin = [&] {
        quitRequested = true;   // nothing may wait for an answer now
        std::fprintf(stderr, "Velkor: the display connection is gone (display lost): saving the settings "
                             "and ending\n");
        std::fflush(stderr);
        if (QThread::currentThread() == app.thread()) {
            if (form)
                form->SaveWithoutClosing();
            TApplicata::StopServing();
            if (!hiveFile.close())
                std::fprintf(stderr, "Velkor: %s\n", qPrintable(hiveFile.statusText()));
        }
        std::fflush(nullptr);
        std::_Exit(1);
    };
    static QtMessageHandler qtMessages = nullptr;
    qtMessages = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        qtMessages(type, context, text);
        // The platform plugins' last word before they call exit().
        if (type != QtDebugMsg && type != QtInfoMsg && text.contains(QLatin1String("connection broke"))
            && endFromWithin)
            std::exchange(endFromWithin, nullptr)();
    });
    struct TDisarm
    {
        ~TDisarm() { endFromWithin = nullptr; }
    } disarm;

    // What the links have to say, and their port dialogs.
    // Once asked to quit, nothing waits for an answer any more.
    LinkHooks().ShowMessage = [&quitRequested](const QString& text) {
        if (quitRequested)
            std::fprintf(stderr, "Velkor: %s\n", qPrintable(text));
        else
            QMessageBox::warning(MainWindowDialogParent(), QGuiApplication::applicationDisplayName(), text);
    };
    LinkHooks().Beep = [](unsigned, unsigned) { QApplication::beep(); };

    RegisterMedia();
    RegisterSonar();
    RegisterInstruments();
    RegisterPositioning();
    RegisterWorld();
    RegisterSensorWindows();
    // The blank dock pane and the sidebar it hosts.
    TbaBlankDockForm::Register();
    TfrmSidebar::Register();

    auto data = std::make_unique<TDataMod>();
    data->Loaded();

    int rc = 0;
    {
        TSplashScreen splash(data->AboutVersion());
        splash.show();
        splash.WaitOut();
        splash.close();
    }
    // The main window installs itself as the console's main-window host as it is made (a replay
    // named on the command line opens its window over it then), and leaves with it.
    form = std::make_unique<TVelkorMainForm>(*data, args);
    if (!form->Created()) {
        std::fprintf(stderr, "Velkor: Registry Not Loaded, Exiting\n");
        if (!data->AppReg->LastError().isEmpty())
            std::fprintf(stderr, "Velkor: %s\n", qPrintable(data->AppReg->LastError()));
        rc = 3;
    } else {
        // The hive's state stays in view until something replaces it.
        QObject::connect(&hiveFile, &Registry::HiveFile::statusChanged, form.get(),
                         [&form](const QString& text) { form->ShowStatusText(text); });
        if (!hiveFile.statusText().isEmpty())
            form->ShowStatusText(hiveFile.statusText());
        if (!quitRequested) {
            form->show();
            // Registered last, so it runs before the destructors of what is in use by now.
            std::atexit([] {
                if (endFromWithin)
                    std::exchange(endFromWithin, nullptr)();
            });
            rc = app.exec();
        }
    }
    form.reset();
    data.reset();
    // The panes' recorder output has closed with them; the recorder library goes last.
    TTgrService::UnloadLibrary();
    TApplicata::StopServing();

    if (!hiveFile.close()) {
        std::fprintf(stderr, "Velkor: %s\n", qPrintable(hiveFile.statusText()));
        return rc != 0 ? rc : 1;
    }
    return rc;
}
