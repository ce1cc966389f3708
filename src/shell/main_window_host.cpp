#include "shell/main_window_host.h"

namespace {

TMainWindowHost* installedMainWindowHost = nullptr;

} // namespace

void InstallMainWindowHost(TMainWindowHost* Host)
{
    installedMainWindowHost = Host;
}

TMainWindowHost* MainWindowHost()
{
    return installedMainWindowHost;
}

QWidget* MainWindowDialogParent()
{
    return installedMainWindowHost ? installedMainWindowHost->DialogParent() : nullptr;
}
