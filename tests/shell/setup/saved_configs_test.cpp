/*
 * Tests of saved configuration slots, through the save dialog and through the main form's Load
 * Settings menu, over the fixture's registry. The dialog test seeds a file with no name and a name
 * with no file. It then checks the table, a save with a scripted name, refused overwrites, a
 * deletion, and which names persist after accept. The load test checks the menu entries and the
 * dropping of stale names, then loads a real file, a missing file and a malformed file. The last
 * test checks that Save Settings stores the app layout before the dialog hook runs.
 */
#include "shell/shell_fixture.h"

#include "shell/setup/save_configs_form.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace ShellTest;

namespace {

class SavedConfigs : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        makeData();
    }
    // Path of slot n's configuration file, as the registry controller names it.
    QString file(int n) { return reg().ConfigFileName(n); }
    // Slots count from 1 and table rows from 0, so slot 5 is row 4; column 1 holds the name and
    // column 2 reads "n/a" where no file exists.
    QString cell(const TfrmSaveConfigs& d, int slot, int column) { return d.grConfigs->item(slot - 1, column)->text(); }
    QStringList loadEntries()
    {
        // Emitting aboutToShow makes the menu rebuild its actions as it would when opened, so the
        // texts returned are the freshly built entries.
        emit form->LoadSettingsMenu->aboutToShow();
        QStringList names;
        for (QAction* a : form->LoadSettingsMenu->actions())
            names << a->text();
        return names;
    }
    // Queues the texts, answers and folders the shell prompts return, and records each question in
    // asked, for every dialog and menu in the test.
    TestSupport::TScriptedShellPrompts prompts;
};

} // namespace

TEST_F(SavedConfigs, TheDialogSavesNamesAndDeletes)
{
    // Slot 5 gets a file but no name, so its row falls back to "User 5"; slot 3 gets a name but no
    // file, and the dialog drops that name.
    ASSERT_TRUE(reg().SaveConfig(5));        // a file without a name
    reg().SetConfigName(3, QStringLiteral("Gone"));   // a name without its file
    {
        TfrmSaveConfigs d(nullptr, data->AppReg);
        EXPECT_EQ(cell(d, 5, 1), QStringLiteral("User 5"));
        EXPECT_NE(cell(d, 5, 2), QStringLiteral("n/a"));
        EXPECT_EQ(cell(d, 1, 1), QStringLiteral("<empty>"));
        EXPECT_EQ(cell(d, 1, 2), QStringLiteral("n/a"));
        // Slot 1 is selected first and is empty, so there is nothing to delete.
        EXPECT_EQ(d.CurrentSlot(), 1);
        EXPECT_FALSE(d.btnDelete->isEnabled());
        EXPECT_EQ(d.WorkingName(3), QString());

        d.SelectSlot(2);
        prompts.texts.push_back(QStringLiteral("Harbour"));
        d.SaveClick();
        EXPECT_EQ(prompts.asked.last(), QStringLiteral("Enter a Name for the Configuration..."));
        EXPECT_TRUE(QFile::exists(file(2)));
        EXPECT_EQ(cell(d, 2, 1), QStringLiteral("Harbour"));
        EXPECT_TRUE(d.btnDelete->isEnabled());

        // Over an existing slot: No leaves file and name; Yes then Cancel saves nothing.
        const QByteArray before = HiveTest::readBytes(file(2));
        // The marker changes after the first save, so if either overwrite below went through, the
        // file bytes would differ.
        reg().WriteString(QStringLiteral("System"), QStringLiteral("Marker"), QStringLiteral("changed"));
        // First click: No to overwrite. Second click: Yes, then the name prompt has no queued text
        // and cancels. Neither click saves.
        prompts.answers = {false, true};
        d.SaveClick();
        d.SaveClick();
        EXPECT_EQ(HiveTest::readBytes(file(2)), before);
        EXPECT_EQ(d.WorkingName(2), QStringLiteral("Harbour"));
        EXPECT_EQ(prompts.asked.count(QStringLiteral("Config already exists, overwrite?")), 2);

        d.SelectSlot(5);
        prompts.answers = {true};
        d.DeleteClick();
        EXPECT_EQ(prompts.asked.last(), QStringLiteral("Delete Config File No.5 ?"));
        EXPECT_FALSE(QFile::exists(file(5)));
        EXPECT_EQ(cell(d, 5, 1), QStringLiteral("<empty>"));
        EXPECT_FALSE(d.btnDelete->isEnabled());
        d.accept();
    }
    // After accept, slot 2 keeps its name, slot 3 loses the name that had no file, and slot 5 was
    // cleared by the deletion.
    EXPECT_EQ(reg().GetConfigName(2), QStringLiteral("Harbour"));
    EXPECT_EQ(reg().GetConfigName(3), QString());
    EXPECT_EQ(reg().GetConfigName(5), QString());
}

TEST_F(SavedConfigs, LoadSettingsListsAndLoadsConfigurations)
{
    start();
    reg().WriteString(QStringLiteral("System"), QStringLiteral("Marker"), QStringLiteral("before"));
    ASSERT_TRUE(reg().SaveConfig(1));
    ASSERT_TRUE(reg().SaveConfig(4));
    reg().SetConfigName(1, QStringLiteral("Survey"));
    reg().SetConfigName(2, QStringLiteral("Vanished"));
    // Default comes first, then slot 1 under its name and slot 4 as "User 4"; slot 2 is absent
    // because its file does not exist.
    EXPECT_EQ(loadEntries(), (QStringList{"Default", "Survey", "User 4"}));
    EXPECT_EQ(reg().GetConfigName(2), QString()) << "a name whose file is gone is dropped";

    // Loading brings the saved values back and reopens the application.
    reg().WriteString(QStringLiteral("System"), QStringLiteral("Marker"), QStringLiteral("after"));
    // Loading slot 1 restores the marker saved as "before" and reopens the Sonar app.
    form->LoadSettingsClick(1);
    EXPECT_EQ(reg().ReadString(QStringLiteral("System"), QStringLiteral("Marker"), QString()), QStringLiteral("before"));
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));

    // A missing configuration loses its name; one that is no registry text changes nothing.
    QFile::remove(file(4));
    form->LoadSettingsClick(4);
    EXPECT_EQ(reg().GetConfigName(4), QString());
    // Slot 6 holds bytes that are not registry text; loading it leaves the marker as it was, puts
    // text on status panel 5 and keeps Sonar open.
    ASSERT_TRUE(HiveTest::writeBytes(file(6), "this is not a settings file"));
    reg().WriteString(QStringLiteral("System"), QStringLiteral("Marker"), QStringLiteral("kept"));
    form->LoadSettingsClick(6);
    EXPECT_EQ(reg().ReadString(QStringLiteral("System"), QStringLiteral("Marker"), QString()), QStringLiteral("kept"));
    EXPECT_FALSE(form->StatusPanels[5]->text().isEmpty());
    EXPECT_EQ(form->OpenAppName(), QStringLiteral("Sonar"));
}

TEST_F(SavedConfigs, SaveSettingsSavesEverythingFirst)
{
    start();
    // Deleting the stored AppConfig means the layout checked inside the hook can only come from
    // this save.
    reg().DeleteValue(QStringLiteral("Apps\\Sonar"), QStringLiteral("AppConfig"));
    int shown = 0;
    // The hook stands in for showing the dialog; the check inside it proves the layout was saved
    // before the dialog would appear.
    form->ShowSaveConfigs = [&](TVelkorMainForm*) {
        ++shown;
        EXPECT_EQ(layoutOf(QStringLiteral("Sonar")), QStringLiteral("1,2,Sonar,"));
    };
    form->SaveSettingsClick();
    EXPECT_EQ(shown, 1);
}
