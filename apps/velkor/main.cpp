#include "instruments/sidescan/tgr_service.h"
#include "links/dialogs/register_link_dialogs.h"
#include "log/logger.h"
#include "platform/hive_file.h"
#include "shell/applicata.h"
#include "shell/core_prompt_boxes.h"
#include "shell/data_mod.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/scene_prompt_route.h"
#include "shell/setup/sonar_sound_setup.h"
#include "shell/setup/system_globals_setup.h"
#include "shell/shell_start.h"
#include "shell/splash_screen.h"
#include "shell/velkor_main_form.h"
#include "velkor/velkor_forms.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

int main(int argc, char** argv)
{
    if (!TShellStart::CheckDisplay(QStringLiteral("Velkor")))
        return TShellStart::NoDisplayExit;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    QApplication::setApplicationVersion(QStringLiteral(VELKOR_VERSION));
    // Node operations ask through message boxes and open the configuration dialogs; the serial
    // ports' setup and diagnostic windows.
    InstallCorePromptBoxes();
    // The 3-D worlds tell the operator over the main window.
    InstallScenePromptRoute();
    RegisterLinkDialogs();
    // The global values node's GPS setup dialog and its environment popup.
    InstallGlobalsUi();
    // The sound node's setup popup.
    InstallSonarSoundUi();

    TShellStart start(QStringLiteral("Velkor"));

    const QString hivePath = Registry::HiveFile::defaultPath(start.Program());
    const QStringList args = QCoreApplication::arguments().mid(1);
    TApplicata::THandOver handOver = TApplicata::hoNone;
    QString handOverError;
    if (!CheckSingleInstance(TVelkorMainForm::ProgramID, hivePath, args, &handOver, &handOverError)) {
        if (handOver == TApplicata::hoNoAnswer) {
            start.Say(handOverError);
            return 1;
        }
        return 0;
    }

    if (!start.OpenHive(hivePath))
        return TShellStart::HeldHiveExit;

    std::unique_ptr<TVelkorMainForm> form;
    start.ArmLostDisplay([&form] {
        if (form)
            form->SaveWithoutClosing();
        TApplicata::StopServing();
    });
    // What the links have to say, and their port dialogs.
    start.InstallLinkHooks();

    RegisterVelkorForms();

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
        start.Say(QStringLiteral("Registry Not Loaded, Exiting"));
        if (!data->AppReg->LastError().isEmpty())
            start.Say(data->AppReg->LastError());
        rc = 3;
    } else {
        start.FollowHiveStatus(form.get(), [&form](const QString& text) { form->ShowStatusText(text); });
        rc = start.Run(*form);
    }
    form.reset();
    data.reset();
    // The panes' recorder output has closed with them; the recorder library goes last.
    TTgrService::UnloadLibrary();
    TApplicata::StopServing();
    return start.Finish(rc);
}
