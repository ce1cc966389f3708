#pragma once

// The single-sonar window on a controller: its host and form made, shown offscreen and painted,
// closed and freed as the program does. PellixFormWorld adds what a plain test needs of its own
// (the controller fixture's pieces): a hive, a data folder, the port table, free ports and ticks
// by hand, and a settings store on the hive to write values before the window reads them.

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "pellix/controller/pellix_controller.h"
#include "pellix/controller/pellix_controller_fixture.h"
#include "pellix/register_pellix.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/window/pellix_form.h"
#include "pellix/window/pellix_host_window.h"
#include "platform/reg_tree.h"
#include "shell/registry_ctrl_v4.h"
#include "support/port_table_scope.h"
#include "support/pump.h"
#include "support/scoped_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace PellixFormTest {

struct PellixFormHost {
    std::unique_ptr<TPellixHostWindow> host;
    TbaPellixForm* form = nullptr;

    // The window made on Controller (not loaded, not started), shown and painted.
    explicit PellixFormHost(Pellix::TPellixController& Controller)
    {
        RegisterPellix();
        host = std::make_unique<TPellixHostWindow>();
        form = new TbaPellixForm(*host, Controller);
        host->show();
        EXPECT_TRUE(TestSupport::pumpUntil([this] { return form->Painted(); })) << "the window is painted";
    }
    ~PellixFormHost() { close(); }
    PellixFormHost(const PellixFormHost&) = delete;
    PellixFormHost& operator=(const PellixFormHost&) = delete;

    // As the program ends: the host closes, then goes with the window.
    void close()
    {
        if (!host)
            return;
        host->close();
        host.reset();
        form = nullptr;
    }
};

struct PellixFormWorld {
    TestSupport::PortTableScope ports;
    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    QString oldName;
    Registry::RegHive hive;
    // Values written before the window reads them, and read back after it went.
    TRegistryCtrl reg{nullptr, &hive};
    std::unique_ptr<Pellix::TPellixController> controller;

    PellixFormWorld()
    {
        EXPECT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        oldName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Pellix"));
        reg.SetRegPath(Pellix::PellixRootPath);
    }
    ~PellixFormWorld()
    {
        controller.reset();
        QCoreApplication::setApplicationName(oldName);
    }
    PellixFormWorld(const PellixFormWorld&) = delete;
    PellixFormWorld& operator=(const PellixFormWorld&) = delete;

    // A controller on the hive, on free ports, ticking only by hand.
    Pellix::TPellixController& make()
    {
        controller = PellixTest::MakeTestController(hive);
        return *controller;
    }
};

}  // namespace PellixFormTest
