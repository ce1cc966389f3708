#include "links/dialogs/register_link_dialogs.h"
#include "media/register_media.h"
#include "pellix/controller/pellix_controller.h"
#include "pellix/register_pellix.h"
#include "pellix/window/pellix_form.h"
#include "pellix/window/pellix_host_window.h"
#include "platform/hive_file.h"
#include "shell/core_prompt_boxes.h"
#include "shell/setup/system_globals_setup.h"
#include "shell/shell_start.h"
#include "sonar/register_sonar.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!TShellStart::CheckDisplay(QStringLiteral("Pellix")))
        return TShellStart::NoDisplayExit;
    QApplication app(argc, argv);
    // The name places the data folder, where the sample settings file is looked for.
    QApplication::setApplicationName(QStringLiteral("Pellix"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(TPellixHostWindow::Title));
    QApplication::setApplicationVersion(QStringLiteral(VELKOR_VERSION));
    InstallCorePromptBoxes();
    RegisterLinkDialogs();
    InstallGlobalsUi();
    RegisterMedia();
    RegisterSonar();
    RegisterPellix();

    TShellStart start(QStringLiteral("Pellix"));
    if (!start.OpenHive(Registry::HiveFile::defaultPath(start.Program())))
        return TShellStart::HeldHiveExit;
    start.InstallLinkHooks();

    int rc = 0;
    {
        Pellix::TPellixController controller;
        TPellixHostWindow window;
        controller.OnStatus = [&window](const QString& text) { window.ShowAppMessage(text); };
        // The window loads the settings, brings the parts up and takes them down as it goes.
        new TbaPellixForm(window, controller);
        // A lost display: what closing would write is written without closing.
        start.ArmLostDisplay([&window] {
            if (auto* form = qobject_cast<TbaPellixForm*>(window.centralWidget()))
                form->SaveWithoutClosing();
        });
        start.FollowHiveStatus(&window, [&window](const QString& text) { window.ShowAppMessage(text); });
        rc = start.Run(window);
    }
    return start.Finish(rc);
}
