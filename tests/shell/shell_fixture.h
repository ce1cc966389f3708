#pragma once

// The data module and the main window as start-up makes them, on a hive and data folder of the
// test's own, with the operator's answers scripted.

#include "core/con_exchange.h"
#include "links/app_comms_server.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "shell/applicata.h"
#include "shell/data_mod.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/velkor_main_form.h"
#include "support/hive_test_util.h"
#include "support/scripted_shell_prompts.h"
#include "support/scoped_env.h"
#include "widgets/shell_prompts.h"

#include "support/shell_test_util.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

namespace ShellTest {

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        env.set("VELKOR_HIVE", QFile::encodeName(dir.filePath(QStringLiteral("Velkor.reg"))));
    }

    void TearDown() override
    {
        form.reset();
        data.reset();
        TApplicata::StopServing();
    }

    // The module loaded (the shipped defaults installed when the hive has no root).
    void makeData()
    {
        data = std::make_unique<TDataMod>(nullptr, &hive);
        // Other tests on this machine use the console's own ports: any free one here.
        data->SharingPort = 0;
        data->AppCommsServer->SetPort(0);
        data->AppReg->HostInfo = [] { return TLocalHostInfo{QStringLiteral("TESTHOST"), QStringLiteral("127.0.0.1")}; };
        data->Loaded();
    }

    // The main window as start-up makes it; no port of the real console unless asked for.
    void start(const QStringList& args = {QStringLiteral("-P"), QStringLiteral("-R")}, TAppParts* parts = nullptr)
    {
        if (!data)
            makeData();
        form = std::make_unique<TVelkorMainForm>(*data, args, parts);
    }

    TRegistryCtrlV4& reg() { return *data->AppReg; }

    // An application: its layout and panes (key, class), listed in the Applications menu.
    void addApp(const QString& name, const QString& layout, const std::vector<std::pair<QString, int>>& panes,
                uint8_t access = 1)
    {
        const QString key = QStringLiteral("Apps\\") + name;
        reg().WriteByte(key, QStringLiteral("Access"), access);
        reg().WriteString(key, QStringLiteral("AppConfig"), layout);
        for (const auto& [pane, cls] : panes)
            reg().WriteByte(key + u'\\' + pane, QStringLiteral("AppClass"), uint8_t(cls));
    }

    QString layoutOf(const QString& name)
    {
        return reg().ReadString(QStringLiteral("Apps\\") + name, QStringLiteral("AppConfig"), QString());
    }

    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    Registry::RegHive hive;
    std::unique_ptr<TDataMod> data;
    std::unique_ptr<TVelkorMainForm> form;
};

} // namespace ShellTest
