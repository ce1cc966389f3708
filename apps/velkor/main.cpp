#include "core/registry_ctrl_v4.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "platform/signal_quit.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));

    // Before the hive is locked, so a quit request that arrives early is still orderly.
    SignalQuit quit;

    Registry::HiveFile hiveFile(Registry::hive());
    if (!hiveFile.open(Registry::HiveFile::defaultPath(QStringLiteral("Velkor")))) {
        std::fprintf(stderr, "Velkor: %s\n", qPrintable(hiveFile.statusText()));
        return 2;
    }

    // The defaults on a first start, or after a damaged hive was set aside, and this computer's
    // address.
    TRegistryCtrlV4 appReg;
    appReg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    appReg.Loaded();

    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Velkor"));
    // A damaged or unwritable hive is worth the operator's eye, not only the log's.
    const auto showStatus = [&w](const QString& text) { w.statusBar()->showMessage(text); };
    QObject::connect(&hiveFile, &Registry::HiveFile::statusChanged, &w, showStatus);
    if (!hiveFile.statusText().isEmpty())
        showStatus(hiveFile.statusText());
    if (!appReg.RegistryLoaded())
        showStatus(appReg.LastError());
    w.show();
    const int rc = app.exec();

    if (!hiveFile.close()) {
        std::fprintf(stderr, "Velkor: %s\n", qPrintable(hiveFile.statusText()));
        return rc != 0 ? rc : 1;
    }
    return rc;
}
