#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

const QStringList Apps = {QStringLiteral("Sonar"), QStringLiteral("Profiler")};

TCommandLine parse(const QStringList& items)
{
    return ParseCommandLine(
        items, [](const QString& s) { return Apps.contains(s); },
        [](const QString& s) { return s.startsWith(QLatin1String("/logs/")); });
}

} // namespace

TEST(CommandLine, ItemsAreReadInOrder)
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

TEST(CommandLine, TheSettingComesFirst)
{
    EXPECT_EQ(ReadCommandLine(QStringLiteral("-P, \"two words\""), {QStringLiteral("Sonar")}),
              (QStringList{QStringLiteral("-P"), QStringLiteral("two words"), QStringLiteral("Sonar")}));
    EXPECT_EQ(ReadCommandLine(QString(), {QStringLiteral("-r")}), QStringList{QStringLiteral("-r")});
    const TCommandLine r = parse(ReadCommandLine(QStringLiteral("-P"), {}));
    EXPECT_TRUE(r.NoServer);
}
