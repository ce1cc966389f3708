/*
 * Tests drive the logger setup dialog against the fixture's logger and count each OnLogInfoChanged
 * callback. They check that opening and redisplaying the dialog report nothing to the logger. They
 * also check that each edit, click and keystroke reaches the logger at once. The auto-log test
 * scripts the folder prompt: a cancel falls back to the current directory, a queued folder
 * replaces a missing path, and the browse button takes the next queued folder.
 */
#include "shell/shell_fixture.h"

#include "shell/setup/logger_setup_form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace ShellTest;

namespace {

// Keystrokes as the user types them.
void typeText(QWidget* w, const QString& text)
{
    // Each character becomes one KeyPress event, with key code 0 and the character as its text,
    // sent straight to the widget with no release, so "/tmp" gives four presses.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

class LoggerSetup : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        makeData();
        // The counter is hooked only after makeData, so building the fixture's data is not
        // counted; tests still zero it right before the step they measure, so their own arranging
        // calls are left out.
        data->Logger->OnLogInfoChanged = [this](TLogger*) { ++changes; };
    }
    int changes = 0;
};

} // namespace

TEST_F(LoggerSetup, OpeningShowsTheSettingsAndTellsTheLoggerNothing)
{
    data->Logger->SetMaxSize(5000);
    data->Logger->SetLogPath(dir.path());
    data->Logger->SetAutoLogBaseName(QStringLiteral("Dive"));
    data->Logger->AutoLogUseBase = false;
    data->Logger->VuskF7On = true;
    changes = 0;
    TfrmLoggerSetup d(nullptr, data->Logger);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Logger Setup (V1.0)"));
    EXPECT_EQ(d.seMaxSize->value(), 5000);
    EXPECT_EQ(d.edLogFilePath->text(), dir.path());
    EXPECT_EQ(d.edAutoLogBaseName->text(), QStringLiteral("Dive"));
    EXPECT_TRUE(d.radAutoLogDateTime->isChecked());
    EXPECT_TRUE(d.chkVuskF7On->isChecked());
    EXPECT_EQ(changes, 0);
    d.ShowSettings();   // a command client's change shown again
    EXPECT_EQ(changes, 0);
}

TEST_F(LoggerSetup, EveryEditGoesToTheLoggerAtOnce)
{
    TfrmLoggerSetup d(nullptr, data->Logger);
    // The field is cleared before the counter is zeroed, so only the four typed characters are
    // counted below.
    d.edLogFilePath->clear();
    changes = 0;
    typeText(d.edLogFilePath, QStringLiteral("/tmp"));
    EXPECT_EQ(changes, 4) << "one change a keystroke";
    EXPECT_EQ(data->Logger->LogPath(), QStringLiteral("/tmp"));
    d.seMaxSize->setValue(1234);
    EXPECT_EQ(data->Logger->MaxSize(), 1234);
    d.edAutoLogBaseName->setText(QStringLiteral("Run"));
    EXPECT_EQ(data->Logger->AutoLogBaseName(), QStringLiteral("Run"));
    d.radAutoLogDateTime->click();
    EXPECT_FALSE(data->Logger->AutoLogUseBase);
    d.radAutoLogBase->click();
    EXPECT_TRUE(data->Logger->AutoLogUseBase);
    d.chkVuskF7On->click();
    EXPECT_EQ(data->Logger->VuskF7On, d.chkVuskF7On->isChecked());
}

TEST_F(LoggerSetup, AutoLogOnAsksForAFolderWhenThereIsNone)
{
    TestSupport::TScriptedShellPrompts prompts;
    // A path under the temporary directory that was never created serves as a missing folder,
    // which is what makes ticking auto-log ask for one.
    data->Logger->SetLogPath(dir.filePath(QStringLiteral("gone")));
    TfrmLoggerSetup d(nullptr, data->Logger);
    d.chkAutoLogOn->click();   // cancelled: the current folder stays
    EXPECT_EQ(prompts.asked, QStringList{"Select Log Directory"});
    // No folder was queued, so the prompt is cancelled; the logger falls back to the process's
    // current directory and auto-log still turns on.
    EXPECT_EQ(data->Logger->LogPath(), QDir::currentPath());
    EXPECT_TRUE(data->Logger->AutoLogOn());
    EXPECT_EQ(d.edLogFilePath->text(), QDir::currentPath());

    d.chkAutoLogOn->click();
    EXPECT_FALSE(data->Logger->AutoLogOn());
    // The second click turned auto-log off; the missing path is set again so that the third click
    // asks once more and takes the queued folder.
    data->Logger->SetLogPath(dir.filePath(QStringLiteral("gone")));
    prompts.folders.push_back(dir.path());
    d.chkAutoLogOn->click();
    EXPECT_EQ(data->Logger->LogPath(), dir.path());

    prompts.folders.push_back(QStringLiteral("/var"));
    d.btnBrowseLogPath->click();
    EXPECT_EQ(data->Logger->LogPath(), QStringLiteral("/var"));
    EXPECT_EQ(d.edLogFilePath->text(), QStringLiteral("/var"));
}
