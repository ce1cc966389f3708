/*
 * Tests that the shell form remembers one window geometry for each application picked from its
 * Applications menu. Switching applications restores the chosen one's geometry, and that place
 * outlives a restart of the form. Starting an application later by parameters leaves the window
 * where it is. Switching while a log is open asks first. Every test uses a Profiler application
 * added beside Sonar, and Sonar is the application open after start.
 */
#include "shell_fixture.h"

using namespace ShellTest;

namespace {

class WindowPlacement : public ShellFixture
{
protected:
    // The base setup runs first, so the data and the Profiler entry exist before any test calls
    // start.
    void SetUp() override
    {
        ShellFixture::SetUp();
        makeData();
        addApp(QStringLiteral("Profiler"), QStringLiteral("1,2,P,"), {{QStringLiteral("P"), atProfiler}});
    }
    // Returns null when no action has that text; only the first test asserts the entry exists
    // before triggering it.
    QAction* menuEntry(const QString& name)
    {
        for (QAction* a : form->ApplicationsGroup->actions())
            if (a->text() == name)
                return a;
        return nullptr;
    }
};

} // namespace

TEST_F(WindowPlacement, EachApplicationKeepsItsPlaceAcrossSwitchesAndRestarts)
{
    start();
    form->show();
    // This is Sonar's geometry, and switching back to Sonar at 508 must bring it back.
    form->setGeometry(40, 50, 500, 400);
    ASSERT_TRUE(menuEntry(QStringLiteral("Profiler")));
    menuEntry(QStringLiteral("Profiler"))->trigger();
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Profiler"));
    form->setGeometry(100, 80, 300, 200);

    menuEntry(QStringLiteral("Sonar"))->trigger();
    EXPECT_EQ(form->geometry(), QRect(40, 50, 500, 400));
    menuEntry(QStringLiteral("Profiler"))->trigger();
    EXPECT_EQ(form->geometry(), QRect(100, 80, 300, 200));
    EXPECT_TRUE(menuEntry(QStringLiteral("Profiler"))->isChecked());
    EXPECT_FALSE(menuEntry(QStringLiteral("Sonar"))->isChecked());

    // The same entry again changes nothing.
    form->setGeometry(110, 90, 300, 200);
    // Triggering the entry that is already open restores nothing, so the 110,90 move stays instead
    // of the saved 100,80.
    menuEntry(QStringLiteral("Profiler"))->trigger();
    EXPECT_EQ(form->geometry(), QRect(110, 90, 300, 200));
    EXPECT_TRUE(menuEntry(QStringLiteral("Profiler"))->isChecked());

    // The form is destroyed and built again; the open application and its last geometry must come
    // back with it.
    form.reset();
    start();
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Profiler"));
    EXPECT_EQ(form->geometry(), QRect(110, 90, 300, 200));
}

TEST_F(WindowPlacement, ALaterStartDoesNotMoveTheWindow)
{
    start();
    form->show();
    form->setGeometry(40, 50, 500, 400);
    menuEntry(QStringLiteral("Profiler"))->trigger();
    form->setGeometry(100, 80, 300, 200);
    menuEntry(QStringLiteral("Sonar"))->trigger();
    form->setGeometry(60, 70, 320, 240);

    // This opens Profiler as a later start does, yet the window keeps 60,70 and does not jump to
    // Profiler's saved 100,80.
    form->Applicata1Params(nullptr, {QStringLiteral("Profiler")});
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Profiler"));
    EXPECT_EQ(form->geometry(), QRect(60, 70, 320, 240));
}

TEST_F(WindowPlacement, ChangingApplicationWhileLoggingAsksFirst)
{
    TestSupport::TScriptedShellPrompts prompts;
    start();
    ASSERT_TRUE(data->Logger->LogOnFile(dir.filePath(QStringLiteral("a.V4LOG")), true));
    // Declining keeps Sonar open, its entry checked and the log running.
    prompts.answers = {false};
    menuEntry(QStringLiteral("Profiler"))->trigger();
    EXPECT_EQ(prompts.asked, QStringList{"Currently Logging! The Log will close when changing Application... Continue?"});
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
    EXPECT_TRUE(menuEntry(QStringLiteral("Sonar"))->isChecked());
    EXPECT_TRUE(data->Logger->IsLogging());

    prompts.answers = {true};
    menuEntry(QStringLiteral("Profiler"))->trigger();
    EXPECT_FALSE(data->Logger->IsLogging());
    EXPECT_EQ(prompts.told, QStringList{"Log Closed. You will need to start a new Log when the new Application loads."});
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Profiler"));
}
