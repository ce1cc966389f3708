#pragma once

// The single-sonar program's controller on a hive and data folder of the test's own, its ports
// any free ones, its ticks by hand, under the program's own name (so its settings file is
// "Pellix.reg" in its data folder). The serial port table gets scan folders of the test's own.

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "pellix/controller/pellix_controller.h"
#include "platform/reg_tree.h"
#include "shell/registry_ctrl_v4.h"
#include "support/port_table_scope.h"
#include "support/scoped_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace PellixTest {

inline const QString PellixRoot = QStringLiteral("SOFTWARE\\Brantel\\Pellix");

// A controller on a hive; any free ports, ticks only when a test calls Tick; nothing loaded or
// active yet.
inline std::unique_ptr<Pellix::TPellixController> MakeTestController(Registry::RegHive& Hive)
{
    auto controller = std::make_unique<Pellix::TPellixController>(&Hive);
    controller->SharingPort = 0;
    controller->CommandPort = 0;
    controller->Store()->HostInfo = [] {
        return TLocalHostInfo{QStringLiteral("TESTHOST"), QStringLiteral("127.0.0.1")};
    };
    controller->Ticks()->SetInterval(24 * 3600 * 1000);
    return controller;
}

class ControllerFixture : public ::testing::Test
{
protected:
    ControllerFixture()
    {
        EXPECT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        oldName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Pellix"));
    }
    ~ControllerFixture() override
    {
        controller.reset();
        QCoreApplication::setApplicationName(oldName);
    }

    // A controller on the test's hive; nothing loaded or active yet.
    Pellix::TPellixController& make()
    {
        controller = MakeTestController(hive);
        return *controller;
    }

    // The program's settings file in its data folder.
    QString settingsFile() const { return dir.filePath(QStringLiteral("data/Pellix/Pellix.reg")); }
    bool writeSettingsFile(const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    bool rootExists() { return hive.keyExists(Registry::Root::CurrentUser, PellixRoot); }

    TestSupport::PortTableScope ports;
    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    QString oldName;
    Registry::RegHive hive;
    std::unique_ptr<Pellix::TPellixController> controller;
};

} // namespace PellixTest
