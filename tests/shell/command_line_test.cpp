#include "shell/command_line.h"

#include "shell_fixture.h"
#include "support/hive_test_util.h"

#include "sensors/con_globals.h"

#include <gtest/gtest.h>

namespace {

class CommandLine : public ShellTest::ShellFixture
{
protected:
    // A program that writes its arguments into a marker file, one program a marker: a detached
    // program may still be on its way when the next case starts another.
    QString recorder(const QString& marker)
    {
        const QString script = marker + QStringLiteral(".sh");
        HiveTest::writeBytes(script, "#!/bin/sh\necho \"[$*]\" > \"" + QFile::encodeName(marker) + "\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    QByteArray waitFor(const QString& marker)
    {
        TestSupport::pumpUntil([&] { return HiveTest::readBytes(marker).endsWith('\n'); }, 10000);
        return HiveTest::readBytes(marker).trimmed();
    }
};

} // namespace

namespace {

const QStringList Apps = {QStringLiteral("Sonar"), QStringLiteral("Profiler")};

TCommandLine parse(const QStringList& items)
{
    return ParseCommandLine(
        items, [](const QString& s) { return Apps.contains(s); },
        [](const QString& s) { return s.startsWith(QLatin1String("/logs/")); });
}

} // namespace

TEST_F(CommandLine, ItemsAreReadInOrder)
{
    struct Case
    {
        QStringList items;
        bool service, noServer, noRemote;
        std::optional<bool> menu;
        QString app, replay;
        std::vector<std::pair<QString, QString>> programs;
    };
    const Case cases[] = {
        {{"-sp", "Profiler"}, true, true, false, false, "Profiler", "", {}},
        {{"-S"}, true, false, false, true, "", "", {}},
        {{"-r", "", "-x"}, false, false, true, {}, "", "", {}},
        {{"Profiler", "-S"}, true, false, false, true, "Profiler", "", {}},   // the last wins
        {{"+/bin/prog", "-s"}, false, false, false, {}, "", "", {{"/bin/prog", "-s"}}},
        {{"+/bin/prog", "-S"}, true, false, false, true, "", "", {{"/bin/prog", ""}}},
        {{"+/bin/prog", "/logs/a.V4LOG"}, false, false, false, {}, "", "/logs/a.V4LOG", {{"/bin/prog", ""}}},
        {{"+/bin/prog", "b.v4log"}, false, false, false, {}, "", "", {{"/bin/prog", ""}}},   // not there
        {{"+/bin/prog", "Sonar"}, false, false, false, false, "Sonar", "", {{"/bin/prog", ""}}},
        {{"+/bin/a", "+/bin/b", "x y"}, false, false, false, {}, "", "", {{"/bin/a", ""}, {"/bin/b", "x y"}}},
        {{"+/bin/a", "-pr"}, false, false, false, {}, "", "", {{"/bin/a", "-pr"}}},
        {{"/logs/missing.txt", "nothing", "/logs/x.V4LOG"}, false, false, false, {}, "", "/logs/x.V4LOG", {}},
        {{"/elsewhere/x.V4LOG"}, false, false, false, {}, "", "", {}},
    };
    for (const Case& c : cases) {
        const TCommandLine r = parse(c.items);
        const QString at = c.items.join(u' ');
        EXPECT_EQ(r.ServiceMode, c.service) << qPrintable(at);
        EXPECT_EQ(r.NoServer, c.noServer) << qPrintable(at);
        EXPECT_EQ(r.NoRemote, c.noRemote) << qPrintable(at);
        EXPECT_EQ(r.AppMenuVisible, c.menu) << qPrintable(at);
        EXPECT_EQ(r.CmdLineApp, c.app) << qPrintable(at);
        EXPECT_EQ(r.ReplayFileName, c.replay) << qPrintable(at);
        ASSERT_EQ(r.Programs.size(), c.programs.size()) << qPrintable(at);
        for (size_t i = 0; i < c.programs.size(); ++i) {
            EXPECT_EQ(r.Programs[i].Program, c.programs[i].first) << qPrintable(at);
            EXPECT_EQ(r.Programs[i].Params, c.programs[i].second) << qPrintable(at);
        }
    }
}

TEST_F(CommandLine, TheSettingComesFirst)
{
    EXPECT_EQ(ReadCommandLine(QStringLiteral("-P, \"two words\""), {QStringLiteral("Sonar")}),
              (QStringList{QStringLiteral("-P"), QStringLiteral("two words"), QStringLiteral("Sonar")}));
    EXPECT_EQ(ReadCommandLine(QString(), {QStringLiteral("-r")}), QStringList{QStringLiteral("-r")});
    const TCommandLine r = parse(ReadCommandLine(QStringLiteral("-P"), {}));
    EXPECT_TRUE(r.NoServer);
}

// ---- the command line as the main window takes it

TEST_F(CommandLine, OptionsProgramsApplicationsAndTheSetting)
{
    makeData();
    addApp(QStringLiteral("Profiler"), QStringLiteral("1,2,P,"), {{QStringLiteral("P"), atProfiler}});
    const QString marker = dir.filePath(QStringLiteral("touched"));
    const QString lowerArgs = dir.filePath(QStringLiteral("args-s")), upperArgs = dir.filePath(QStringLiteral("args-S"));
    struct Case
    {
        QStringList args;
        QString cmdLine;
        bool service, server, remote, menu;
        QString app;
    };
    const Case cases[] = {
        {{"-S"}, "", true, true, true, true, "Sonar"},
        {{"-P"}, "", false, false, true, true, "Sonar"},
        {{"-R"}, "", false, true, false, true, "Sonar"},
        {{"-sp", "Profiler"}, "", true, false, true, false, "Profiler"},
        {{}, "-P", false, false, true, true, "Sonar"},             // the setting alone
        {{"-R"}, "-P", false, false, false, true, "Sonar"},        // the setting, then the arguments
        {{"+/usr/bin/touch", marker}, "", false, true, true, true, "Sonar"},
        {{"+" + recorder(lowerArgs), "-s"}, "", false, true, true, true, "Sonar"},
        {{"+" + recorder(upperArgs), "-S"}, "", true, true, true, true, "Sonar"},
    };
    for (const Case& c : cases) {
        const QString at = c.args.join(u' ') + " / " + c.cmdLine;
        form.reset();
        data->ConGlobals1->SetServiceMode(false);
        reg().SetCurrentApp(QStringLiteral("Sonar"));
        reg().WriteString(QStringLiteral("#ROOT"), QStringLiteral("CmdLine"), c.cmdLine);
        start(c.args);
        EXPECT_EQ(data->ConGlobals1->ServiceMode(), c.service) << qPrintable(at);
        EXPECT_EQ(form->ServerEnabled(), c.server) << qPrintable(at);
        EXPECT_EQ(form->AllowRemote(), c.remote) << qPrintable(at);
        EXPECT_EQ(data->MainConnection->AllowRemoteConnects, c.remote) << qPrintable(at);
        EXPECT_EQ(form->ApplicationsMenu->menuAction()->isVisible(), c.menu) << qPrintable(at);
        EXPECT_EQ(form->OpenAppName(), c.app) << qPrintable(at);
    }
    // Each program started detached answers in its own file, whenever it gets to it.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return QFile::exists(marker); }, 10000));
    EXPECT_EQ(waitFor(lowerArgs), "[-s]");
    EXPECT_EQ(waitFor(upperArgs), "[]");

    // "+prog -s" hands "-s" to the program; "+prog -S" hands it nothing.
    form.reset();
    reg().WriteString(QStringLiteral("#ROOT"), QStringLiteral("CmdLine"), QString());
    const QString lower = dir.filePath(QStringLiteral("alone-s"));
    start({"+" + recorder(lower), "-s"});
    EXPECT_EQ(waitFor(lower), "[-s]");
    form.reset();
    const QString upper = dir.filePath(QStringLiteral("alone-S"));
    start({"+" + recorder(upper), "-S"});
    EXPECT_EQ(waitFor(upper), "[]");
}

TEST_F(CommandLine, AnApplicationNamedOnlyOnTheCommandLineIsNotKept)
{
    makeData();
    addApp(QStringLiteral("Profiler"), QStringLiteral("1,2,P,"), {{QStringLiteral("P"), atProfiler}});
    start({QStringLiteral("-P"), QStringLiteral("Profiler")});
    EXPECT_EQ(reg().CurrentApp(), QStringLiteral("Profiler"));
    EXPECT_EQ(form->SavedCurrentApp(), QStringLiteral("Sonar"));
    form.reset();
    EXPECT_EQ(reg().CurrentApp(), QStringLiteral("Sonar"));
}
