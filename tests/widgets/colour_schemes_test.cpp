/*
 * Tests the sonar colour-scheme store TSonCols and its editor form against an in-memory registry
 * hive supplied by SchemeFixture. A scheme is a binary value made of four-byte entries (index,
 * red, green, blue), as redOf reads them. Selecting a scheme fills a colour table indexed up to
 * 255, and indices that fall between two entries get ramped colours. Saving writes back the table
 * colours at the indices of the current entries. The first tests drive TSonCols directly through
 * loading, selecting, saving, deleting, attaching to a TRegistryCtrl store and filling a menu; the
 * editor tests then open TSonarColourSetupForm over the same TSonCols with scripted prompts that
 * record every question.
 */
#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "platform/hive_file.h"
#include "widgets/shell_prompts.h"
#include "widgets/sonar_colour_setup.h"

#include "scheme_fixture.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <deque>
#include <optional>

using ShellTest::SchemeFixture;

namespace {

// The expected "Default" scheme is 24 entries of four bytes each, which gives the 96 bytes checked
// below; the editor fixture also stores it under every scheme name it is given.
const QByteArray DefaultBytes = SchemeFixture::entries(
    {{6, 0, 0, 0},      {14, 17, 17, 17},    {22, 34, 34, 34},    {30, 51, 51, 51},    {38, 68, 68, 68},
     {46, 85, 85, 85},  {54, 102, 102, 102}, {62, 119, 119, 119}, {70, 136, 136, 136}, {78, 153, 153, 153},
     {86, 170, 170, 170}, {94, 187, 187, 187}, {102, 204, 204, 204}, {110, 221, 221, 221}, {118, 238, 238, 238},
     {0, 0, 0, 0},      {126, 255, 255, 255}, {5, 0, 0, 64},      {1, 0, 128, 128},    {4, 255, 255, 0},
     {2, 255, 255, 0},  {3, 255, 255, 0},    {128, 255, 0, 0},    {127, 255, 0, 255}});

} // namespace

TEST(ColourSchemes, EmptyKeyGetsExactlyTheDefaultScheme)
{
    SchemeFixture f;
    // The fixture's key starts empty, so loading must create "Default" itself and write exactly
    // these bytes.
    f.cols->Loaded();
    EXPECT_EQ(f.cols->SchemeNames(), QStringList{QStringLiteral("Default")});
    EXPECT_EQ(f.value(QStringLiteral("Default")), DefaultBytes);
    EXPECT_EQ(DefaultBytes.size(), 96);

    // The shipped settings carry the same "Default" and seven more protected schemes.
    Registry::RegHive shipped;
    // Cleaned as text: the data folder itself need not exist.
    const QString fragment = QStringLiteral(VELKOR_SOURCE_DIR "/apps/velkor/defaults/40_colours.reg");
    // Imports the shipped .reg fragment into a separate hive so the shipped schemes can be checked
    // with the same loader.
    ASSERT_TRUE(ImportRegEdit4(QString(), fragment, HKEY_CURRENT_USER, false, &shipped));
    TSonCols cols;
    cols.SetHive(&shipped);
    cols.SetRegPath(ShellTest::SettingsRoot);
    cols.Loaded();
    EXPECT_EQ(cols.SchemeNames(), (QStringList{"Default", "Colour1", "Colour2", "Colour3", "Colour4", "Colour5",
                                               "Colour6", "Colour7"}));
    for (int i = 0; i < cols.SchemeNames().size(); ++i) {
        EXPECT_TRUE(TBasicColours::IsProtected(cols.SchemeNames()[i]));
        EXPECT_EQ(cols.BinarySize(TSonCols::Key, cols.SchemeNames()[i]), 96);
    }
    QByteArray shippedDefault(96, '\0');
    cols.ReadBinary(TSonCols::Key, QStringLiteral("Default"), shippedDefault.data(), 96);
    EXPECT_EQ(shippedDefault, DefaultBytes);
    // Protection matches the exact spelling: lower-case "default" is not a protected name here,
    // although the editor later refuses it by matching stored names regardless of case.
    EXPECT_FALSE(TBasicColours::IsProtected(QStringLiteral("default")));
}

TEST(ColourSchemes, DefaultTableWithItsRamps)
{
    SchemeFixture f;
    struct Case { int index; QRgb colour; };
    // Indices 7 and 10 lie between the entries at 6 (black) and 14 (17,17,17): 17*1/8 rounds down
    // to 2 and 17*4/8 to 8. Indices 128 to 255 all copy the entry at 128.
    const Case cases[] = {
        {0, qRgb(0, 0, 0)},       {1, qRgb(0, 128, 128)},   {2, qRgb(255, 255, 0)},   {3, qRgb(255, 255, 0)},
        {4, qRgb(255, 255, 0)},   {5, qRgb(0, 0, 64)},      {6, qRgb(0, 0, 0)},       {7, qRgb(2, 2, 2)},
        {10, qRgb(8, 8, 8)},      {14, qRgb(17, 17, 17)},   {122, qRgb(246, 246, 246)}, {126, qRgb(255, 255, 255)},
        {127, qRgb(255, 0, 255)}, {128, qRgb(255, 0, 0)},   {200, qRgb(255, 0, 0)},   {255, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.colour(c.index), c.colour) << c.index;
    // The top byte of each table word is 5 for every index, so tests that compare with qRgb mask
    // it off.
    for (uint32_t e : f.cols->Table())
        EXPECT_EQ(e >> 24, 5u);
}

TEST(ColourSchemes, SchemeValuesBuildTheTable)
{
    SchemeFixture f;
    f.put("Default", DefaultBytes);
    // 10 bytes: two whole entries, the rest ignored; 10 sits on a ramp, 200 copies 128.
    f.put("Short", SchemeFixture::entries({{10, 1, 2, 3}, {200, 9, 9, 9}, {7, 7}}));
    f.put("Later", SchemeFixture::entries({{126, 10, 20, 30}, {126, 40, 50, 60}, {128, 0, 0, 255}}));
    f.put("Empty", QByteArray());
    f.put("Text", Registry::RegValue::textData(QStringLiteral("not a scheme")), Registry::REG_SZ);
    f.cols->Loaded();
    ASSERT_EQ(f.cols->SchemeNames(), (QStringList{"Default", "Short", "Later", "Empty", "Text"}));

    f.cols->SelectScheme(1);
    EXPECT_EQ(f.cols->Entries().size(), 2u);
    // The entry at 10 is applied, but the ramp from 6 to 14 is laid over it afterwards.
    EXPECT_EQ(f.colour(10), qRgb(8, 8, 8));     // the 6..14 ramp overwrote it
    EXPECT_EQ(f.colour(200), qRgb(255, 0, 0));  // lost to 128's copy
    // Exactly one notification per successful selection.
    EXPECT_EQ(f.notified, 1);

    f.cols->SelectScheme(2);
    EXPECT_EQ(f.colour(126), qRgb(40, 50, 60));   // a later entry wins
    EXPECT_EQ(f.colour(255), qRgb(0, 0, 255));
    EXPECT_EQ(f.colour(122), qRgb(2 * 118 - 12 + (40 - (2 * 118 - 12)) * 4 / 8, 2 * 118 - 12 + (50 - 224) * 4 / 8,
                                  224 + (60 - 224) * 4 / 8));

    // An empty value is the bare sonar table.
    f.cols->SelectScheme(3);
    EXPECT_EQ(f.cols->CurrentIndex(), 3);
    EXPECT_TRUE(f.cols->Entries().empty());
    EXPECT_EQ(f.colour(14), qRgb(16, 16, 16));
    EXPECT_EQ(f.colour(126), qRgb(240, 240, 240));

    // Not binary, out of range, no settings path: nothing, nobody told.
    const auto table = f.cols->Table();
    const int notified = f.notified;
    f.cols->SelectScheme(4);
    f.cols->SelectScheme(5);
    f.cols->SelectScheme(-1);
    // Deleting the value leaves "Later" in the loaded name list but gives it nothing to read, so
    // selecting index 2 is ignored and the current index stays 3.
    f.key()->deleteValue("Later");
    f.cols->SelectScheme(2);
    EXPECT_EQ(f.cols->CurrentIndex(), 3);
    // With an empty settings path, select, save and delete all do nothing, and "Default" keeps its
    // bytes.
    f.cols->SetRegPath(QString());
    f.cols->SelectScheme(0);
    f.cols->SaveScheme(0);
    f.cols->DeleteScheme(0);
    EXPECT_EQ(f.cols->Table(), table);
    EXPECT_EQ(f.notified, notified);
    EXPECT_EQ(f.value("Default"), DefaultBytes);
}

TEST(ColourSchemes, SavingTakesTheTableColoursOfTheCurrentEntries)
{
    SchemeFixture f;
    f.cols->Loaded();
    f.cols->SetTableColour(14, 1, 2, 3);
    // Only indices that have an entry in the current scheme are written, so the change at 15 is
    // not kept.
    f.cols->SetTableColour(15, 9, 9, 9);   // no entry for 15: not saved
    f.cols->SaveSchemeAs(QStringLiteral("User1"));
    // Names are compared without regard to case, so this call overwrites "User1" instead of adding
    // a second scheme.
    f.cols->SaveSchemeAs(QStringLiteral("USER1"));   // the same scheme
    EXPECT_EQ(f.cols->SchemeNames(), (QStringList{"Default", "User1"}));
    QByteArray expected = DefaultBytes;
    // Entry 1 starts at byte 4 with index 14, so bytes 5, 6 and 7 are its red, green and blue.
    expected[5] = 1, expected[6] = 2, expected[7] = 3;
    EXPECT_EQ(f.value("User1"), expected);
    EXPECT_EQ(f.value("Default"), DefaultBytes);
    f.cols->DeleteScheme(1);
    EXPECT_EQ(f.cols->SchemeNames(), QStringList{"Default"});
    // The fixture gives this text for a value that no longer exists.
    EXPECT_EQ(f.value("User1"), QByteArray("<missing>"));
}

TEST(ColourSchemes, VBeamPaletteAndItsNoOpSecondCall)
{
    SchemeFixture f;
    const QRgb seven = f.colour(7), high = f.colour(200);
    // Only indices 8 to 127 change in the palette switched on here; 7 and 200 are compared with
    // the values captured before.
    f.cols->SetVBeam(true);
    EXPECT_EQ(f.notified, 1);
    EXPECT_EQ(f.colour(16), qRgb(31, 8, 8));
    EXPECT_EQ(f.colour(17), qRgb(31, 8, 8));
    EXPECT_EQ(f.colour(118), qRgb(223, 223, 168));
    EXPECT_EQ(f.colour(127), qRgb(56, 223, 56));
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(f.colour(i), qRgb(0, 0, 0)) << i;
    EXPECT_EQ(f.colour(7), seven);
    EXPECT_EQ(f.colour(200), high);
    for (uint32_t e : f.cols->Table())
        EXPECT_EQ(e >> 24, 5u);

    // A second call with the same value sends no notification; switching it back off sends one.
    f.cols->SetVBeam(true);
    EXPECT_EQ(f.notified, 1);
    f.cols->SetVBeam(false);
    EXPECT_EQ(f.notified, 2);
    // Back on the scheme's ramp: 16 lies 2/8 of the way from 14 (17) to 22 (34), so 17+17*2/8
    // gives 21.
    EXPECT_EQ(f.colour(16), qRgb(21, 21, 21));   // the scheme's ramp again
}

TEST(ColourSchemes, OrderIsKeptAcrossAHiveReload)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("schemes.reg"));
    QStringList written;
    {
        SchemeFixture f;
        Registry::HiveFile file(f.hive);
        ASSERT_TRUE(file.open(path));
        f.cols->Loaded();
        // The mixed case and order of these names show that the list keeps insertion order, not
        // alphabetical order, after the hive is written to disk and read back.
        for (const char* name : {"Zeta", "alpha", "Mid", "User1"})
            f.cols->SaveSchemeAs(QString::fromLatin1(name));
        written = f.cols->SchemeNames();
        // Closing writes the hive file before the fixture goes out of scope; the second fixture
        // reads it back.
        ASSERT_TRUE(file.close());
    }
    SchemeFixture g;
    Registry::HiveFile file(g.hive);
    ASSERT_TRUE(file.open(path));
    g.cols->Loaded();
    EXPECT_EQ(g.cols->SchemeNames(), written);
    EXPECT_EQ(written, (QStringList{"Default", "Zeta", "alpha", "Mid", "User1"}));
}

// Attached to a store, schemes follow its path; a component given a root of its own keeps to
// that root (under the current user) whatever the store's path or root.
TEST(ColourSchemes, AttachingFollowsTheStoreUnlessGivenARootOfItsOwn)
{
    Registry::RegHive hive;
    TRegistryCtrl store(nullptr, &hive);
    store.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    const QString otherRoot = QStringLiteral("\\SOFTWARE\\Brantel\\Other");
    const QByteArray sea = SchemeFixture::entries({{5, 10, 200, 30}});
    const QByteArray land = SchemeFixture::entries({{5, 200, 10, 10}});
    // Both writes go through the store: a relative path lands under the store's path, while the
    // second write names the other root in full.
    store.WriteBinary(QStringLiteral("Colours\\Sonar"), QStringLiteral("Land"), land.constData(), int(land.size()));
    store.WriteBinary(otherRoot + QStringLiteral("\\Colours\\Sonar"), QStringLiteral("Sea"), sea.constData(),
                      int(sea.size()));

    TSonCols plain;
    // Without a root of its own, the component takes the store's path and lists only "Land".
    plain.AttachRegistry(&store, 0);
    EXPECT_EQ(plain.RegPath(), store.RegPath());
    EXPECT_EQ(plain.SchemeNames(), QStringList{QStringLiteral("Land")});

    store.SetRegRoot(rpLocalMachine);   // the store's root does not carry over either
    // Given its own root, the component keeps that root and the current-user hive even though the
    // store has just been switched to the local machine.
    TSonCols own(nullptr, otherRoot);
    own.AttachRegistry(&store, 0);
    EXPECT_EQ(own.RootPath(), otherRoot);
    EXPECT_EQ(own.RegPath(), otherRoot);
    EXPECT_EQ(own.RegRoot(), rpCurrentUser);
    EXPECT_EQ(own.SchemeNames(), QStringList{QStringLiteral("Sea")});
    own.SelectScheme(0);
    // The mask drops the top byte, which the table fills with its own constant rather than an
    // alpha of 255.
    EXPECT_EQ(own.GetColour(5) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
    own.SaveSchemeAs(QStringLiteral("Mine"));
    // The store is switched back to the current user so that ValueExists looks in the same hive
    // that "Mine" was saved to.
    store.SetRegRoot(rpCurrentUser);
    EXPECT_TRUE(store.ValueExists(otherRoot + QStringLiteral("\\Colours\\Sonar"), QStringLiteral("Mine")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Colours\\Sonar"), QStringLiteral("Mine")));
}

TEST(ColourSchemes, AttachingAppliesTheStoredSchemeAtOnce)
{
    Registry::RegHive hive;
    TRegistryCtrl store(nullptr, &hive);
    store.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    const QByteArray land = SchemeFixture::entries({{5, 200, 10, 10}});
    const QByteArray sea = SchemeFixture::entries({{5, 10, 200, 30}});
    store.WriteBinary(QStringLiteral("Colours\\Sonar"), QStringLiteral("Land"), land.constData(), int(land.size()));
    store.WriteBinary(QStringLiteral("Colours\\Sonar"), QStringLiteral("Sea"), sea.constData(), int(sea.size()));

    for (int index : {0, 1}) {
        TSonCols cols;   // as a form makes it: no names read before attaching
        cols.AttachRegistry(&store, index);
        ASSERT_EQ(cols.SchemeNames().size(), 2);
        // The expected bytes are chosen by the name found at the index, so the test holds whatever
        // order the two values are listed in.
        const QByteArray& expected = cols.SchemeNames()[index] == QLatin1String("Sea") ? sea : land;
        EXPECT_EQ(cols.CurrentIndex(), index);
        EXPECT_EQ(cols.GetColour(5) & 0xFFFFFF,
                  qRgb(uint8_t(expected[1]), uint8_t(expected[2]), uint8_t(expected[3])) & 0xFFFFFF);
    }
}

TEST(ColourSchemes, SchemeMenuIsAnExclusiveGroupCarryingTheIndex)
{
    SchemeFixture f;
    f.put("Default", DefaultBytes);
    f.put("Night", SchemeFixture::entries({{5, 0, 0, 0}}));
    f.put("Day", SchemeFixture::entries({{5, 255, 255, 255}}));
    f.cols->Loaded();
    QMenu menu;
    std::vector<int> clicked;
    // Fills twice; the menu still ends with three actions, which shows that refilling replaces the
    // old items rather than appending to them.
    for (int round = 0; round < 2; ++round)   // refilling replaces the items
        f.cols->FillSchemeMenu(&menu, [&](int i) { clicked.push_back(i); });
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    ASSERT_NE(actions[0]->actionGroup(), nullptr);
    EXPECT_TRUE(actions[0]->actionGroup()->isExclusive());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Day"));
    EXPECT_EQ(actions[2]->data().toInt(), 2);
    EXPECT_TRUE(actions[0]->isChecked());
    // Triggering the action passes the index stored in its data to the callback; it does not
    // select the scheme itself.
    actions[2]->trigger();
    EXPECT_EQ(clicked, std::vector<int>{2});
    f.cols->SelectScheme(1);
    // After a selection made outside the menu, UpdateSchemeMenu moves the check mark to the
    // current index.
    f.cols->UpdateSchemeMenu(&menu);
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_FALSE(actions[2]->isChecked());

    // A pane attaching its store selects its remembered scheme.
    TSonCols pane;
    pane.SetHive(&f.hive);
    pane.SetRegPath(ShellTest::SettingsRoot);
    pane.Loaded();
    TRegistryCtrl store(nullptr, &f.hive);
    store.SetRegPath(ShellTest::SettingsRoot);
    // The pane already read its names from the same hive; attaching with index 2 selects "Day",
    // whose entry at 5 is white.
    pane.AttachRegistry(&store, 2);
    EXPECT_EQ(pane.CurrentIndex(), 2);
    EXPECT_EQ(pane.GetColour(5), qRgb(255, 255, 255));
}

// --- the editor ------------------------------------------------------------------------------

namespace {

// Answers the editor's questions from a script and keeps every question asked.
struct SchemePrompts : TShellPrompts
{
    // Every text passed to Ask and Tell, and "name? " followed by the proposed name for each
    // AskText, in call order.
    QStringList asked;
    // Answers for Ask, taken one per question; an empty queue answers No.
    std::deque<bool> confirms;
    // Answers for AskText: a name accepts with that text, and nullopt cancels.
    std::deque<std::optional<QString>> names;

    bool Ask(QWidget*, const QString& Text, TKind) override
    {
        asked << Text;
        // The front answer is read before it is popped, so a queue holding one answer serves
        // exactly one question.
        const bool yes = !confirms.empty() && confirms.front();
        if (!confirms.empty())
            confirms.pop_front();
        return yes;
    }
    bool AskText(QWidget*, const QString&, const QString&, QString& Value) override
    {
        asked << "name? " + Value;
        // An empty queue or a nullopt front both cancel, and a nullopt is consumed so that the
        // next answer lines up with the next question.
        if (names.empty() || !names.front()) {
            if (!names.empty())
                names.pop_front();
            return false;
        }
        // The proposed name is replaced with the scripted answer, which may be empty or differ
        // only in case.
        Value = *names.front();
        names.pop_front();
        return true;
    }
    void Tell(QWidget*, const QString& Text, TKind) override { asked << Text; }
    // Folder questions are always declined.
    bool AskFolder(QWidget*, const QString&, QString&) override { return false; }
};

const QString ProtectedQuestion = QStringLiteral("Can't change a default scheme!\nCreate a new scheme?");
const QString OverwriteQuestion = QStringLiteral("Name exists! Overwrite?");

struct EditorFixture : SchemeFixture
{
    SchemePrompts prompts;
    std::unique_ptr<TSonarColourSetupForm> form;

    explicit EditorFixture(std::initializer_list<const char*> schemes)
    {
        // The prompts are installed before any form exists and removed in the destructor, so each
        // question a form asks reaches this fixture's script.
        InstallPrompts(&prompts);
        for (const char* name : schemes)
            put(QString::fromLatin1(name), DefaultBytes);
        cols->Loaded();
    }
    ~EditorFixture() { InstallPrompts(nullptr); }
    void open(int index)
    {
        // The form works on the fixture's TSonCols, so its live edits show up in f.colour and its
        // saves in f.value.
        form = std::make_unique<TSonarColourSetupForm>(nullptr, index, cols.get());
        form->show();
    }
    TColourPatch* patch(const char* name) { return form->findChild<TColourPatch*>(QString::fromLatin1(name)); }
    // Sets the red of a patch's entry live, as dragging the red bar does.
    void editRed(const char* name, int red)
    {
        form->SelectPatch(patch(name));
        // The red bar is inverted: a red of 99 is bar value 156.
        form->ScrollR->setValue(255 - red);
    }
    int redOf(const QString& scheme, int index)
    {
        const QByteArray v = value(scheme);
        // Looks only at whole four-byte entries and returns the red of the first entry with that
        // index, or -1 when none has it.
        for (int i = 0; i + 3 < v.size(); i += 4)
            if (uint8_t(v[i]) == index)
                return uint8_t(v[i + 1]);
        return -1;
    }
};

} // namespace

TEST(ColourSchemes, EditorOpensOnTheSchemeAndItsFirstEchoPoint)
{
    EditorFixture f({"Default", "User1"});
    f.open(1);
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("Sonar Colour Setup"));
    EXPECT_EQ(f.form->CurColour->currentText(), QStringLiteral("User1"));
    // The form opens with the first patch selected; patch 1 stands for index 14, and patch 15 and
    // the detect patch carry the tags 126 and 127.
    EXPECT_EQ(f.form->SelectedPatch(), f.patch("SonarColour0"));
    EXPECT_EQ(f.patch("SonarColour15")->Tag, 126);
    EXPECT_EQ(f.patch("SonarDetectColour")->Tag, 127);
    EXPECT_EQ(f.form->Patches().size(), 24);
    EXPECT_TRUE(f.form->btnDelete->isEnabled());
    // OK and Apply stay disabled until an edit is made.
    EXPECT_FALSE(f.form->btnOK->isEnabled());
    EXPECT_FALSE(f.form->btnApply->isEnabled());

    f.editRed("SonarColour1", 99);
    // The edit reaches the shared table at once, before anything is saved.
    EXPECT_EQ(qRed(f.colour(14)), 99);   // live
    EXPECT_EQ(qRed(f.patch("SonarColour1")->Colour()), 99);
    EXPECT_TRUE(f.form->btnApply->isEnabled());
    f.form->Apply();
    EXPECT_EQ(f.redOf("User1", 14), 99);
    EXPECT_EQ(f.redOf("Default", 14), 17);
    EXPECT_FALSE(f.form->btnApply->isEnabled());
    // Saving into an unprotected scheme asks nothing.
    EXPECT_TRUE(f.prompts.asked.isEmpty());

    // Only the selected patch counts: an edit left on another patch is not saved by Apply.
    f.editRed("SonarColour2", 50);
    f.form->SelectPatch(f.patch("SonarColour3"));
    f.form->Apply();
    // Index 22 keeps its stored red of 34.
    EXPECT_EQ(f.redOf("User1", 22), 34);
}

TEST(ColourSchemes, ProtectedSchemeOffersANewOneInstead)
{
    EditorFixture f({"Default", "User1", "User2", "User3"});
    f.open(0);
    // Delete is disabled for a protected scheme.
    EXPECT_FALSE(f.form->btnDelete->isEnabled());

    f.editRed("SonarColour1", 99);
    // Declining the offer throws the edit away: the table returns to the stored red 17 and OK is
    // disabled again.
    f.prompts.confirms = {false};   // No: the edits are dropped
    f.form->Apply();
    EXPECT_EQ(f.prompts.asked, QStringList{ProtectedQuestion});
    EXPECT_EQ(qRed(f.colour(14)), 17);
    EXPECT_FALSE(f.form->btnOK->isEnabled());
    EXPECT_EQ(f.value("Default"), DefaultBytes);

    f.prompts.asked.clear();
    f.editRed("SonarColour1", 77);
    f.prompts.confirms = {true};
    f.prompts.names = {QStringLiteral("Night")};
    f.form->Apply();
    // The name proposed is the next free "User" number, here User4 after User1 to User3.
    EXPECT_EQ(f.prompts.asked, (QStringList{ProtectedQuestion, "name? User4"}));
    EXPECT_EQ(f.cols->SchemeNames().last(), QStringLiteral("Night"));
    EXPECT_EQ(f.form->CurColour->currentText(), QStringLiteral("Night"));
    // The new scheme is added at the end, becomes current and is shown in the combo box.
    EXPECT_EQ(f.cols->CurrentIndex(), 4);
    EXPECT_EQ(f.redOf("Night", 14), 77);
    EXPECT_EQ(f.value("Default"), DefaultBytes);
}

TEST(ColourSchemes, NewAsksBeforeOverwritingAnySpellingAndRefusesProtectedNames)
{
    EditorFixture f({"Default", "User1", "User2"});
    f.open(1);
    f.editRed("SonarColour1", 99);

    // "user1" is the stored "User1": ask first; No keeps it.
    f.prompts.names = {QStringLiteral("user1")};
    f.prompts.confirms = {false};
    f.form->New();
    // The proposed name here is User3; "user1" matches the stored "User1", so the overwrite
    // question follows, and No leaves its bytes untouched.
    EXPECT_EQ(f.prompts.asked, (QStringList{"name? User3", OverwriteQuestion}));
    EXPECT_EQ(f.redOf("User1", 14), 17);
    EXPECT_EQ(f.cols->SchemeNames().size(), 3);

    // "default" is the protected "Default": refused, whatever the answer to overwriting.
    f.prompts.asked.clear();
    f.prompts.names = {QStringLiteral("default")};
    f.prompts.confirms = {false};
    f.form->New();
    // Matching the protected "Default" in any case brings up the protected question instead of the
    // overwrite question; with No nothing is written.
    EXPECT_EQ(f.prompts.asked, (QStringList{"name? User3", ProtectedQuestion}));
    EXPECT_EQ(f.value("Default"), DefaultBytes);

    // Overwriting confirmed: the scheme keeps its place and name and becomes the shown one.
    f.prompts.asked.clear();
    f.prompts.names = {QStringLiteral("USER2")};
    f.prompts.confirms = {true};
    f.form->New();
    // An overwrite keeps the stored spelling "User2" and its place in the list.
    EXPECT_EQ(f.cols->SchemeNames(), (QStringList{"Default", "User1", "User2"}));
    EXPECT_EQ(f.redOf("User2", 14), 99);
    EXPECT_EQ(f.form->CurColour->currentText(), QStringLiteral("User2"));
    EXPECT_EQ(f.cols->CurrentIndex(), 2);

    // Cancelling the name, or an empty one, does nothing.
    f.prompts.names = {std::nullopt, QString()};
    f.form->New();
    f.form->New();
    EXPECT_EQ(f.cols->SchemeNames().size(), 3);
}

TEST(ColourSchemes, DeletingTheFirstSchemeSelectsTheOneNowFirst)
{
    EditorFixture f({"User1", "User2", "User3"});
    // User2 gets its own entry at 14, so the table shows which scheme is current after the delete.
    f.put("User2", SchemeFixture::entries({{14, 200, 0, 0}}));
    f.open(0);
    f.form->Delete();
    EXPECT_EQ(f.cols->SchemeNames(), (QStringList{"User2", "User3"}));
    EXPECT_EQ(f.form->CurColour->currentIndex(), 0);
    EXPECT_EQ(f.cols->CurrentIndex(), 0);
    EXPECT_EQ(f.colour(14), qRgb(200, 0, 0));   // the table is User2's

    // The next Apply writes to the scheme shown, not to the one deleted.
    f.editRed("SonarColour1", 123);
    f.form->Apply();
    EXPECT_EQ(f.redOf("User2", 14), 123);
    EXPECT_EQ(f.value("User1"), QByteArray("<missing>"));

    // Deleting a later one selects the one before it.
    f.form->CurColour->setCurrentIndex(1);
    f.form->ChooseScheme(1);
    f.form->Delete();
    EXPECT_EQ(f.cols->SchemeNames(), QStringList{"User2"});
    // Deleting index 1 selects the scheme before it, index 0.
    EXPECT_EQ(f.cols->CurrentIndex(), 0);
}

TEST(ColourSchemes, ClosingTheEditorLeavesOnlyStoredColoursInTheTable)
{
    EditorFixture f({"Default", "User1", "User2"});
    f.put("User2", SchemeFixture::entries({{14, 200, 0, 0}}));
    f.open(1);
    f.editRed("SonarColour1", 99);
    // Cancel puts the table back to the stored colours of the current scheme, dropping the unsaved
    // red.
    f.form->reject();   // Cancel without choosing another scheme
    EXPECT_EQ(f.cols->CurrentIndex(), 1);
    EXPECT_EQ(qRed(f.colour(14)), 17);

    f.open(1);
    f.form->CurColour->setCurrentIndex(2);
    f.form->ChooseScheme(2);
    f.editRed("SonarColour1", 50);
    // The table returns to the scheme that was current when the form opened, not to the one picked
    // inside it.
    f.form->reject();   // back to the scheme of the opening
    EXPECT_EQ(f.cols->CurrentIndex(), 1);
    EXPECT_EQ(qRed(f.colour(14)), 17);

    // OK with an edit Apply does not save (another patch selected): dropped on closing.
    f.open(1);
    f.editRed("SonarColour1", 60);
    f.form->SelectPatch(f.patch("SonarColour2"));
    // OK saves only the selected patch; the edit on patch 1 is dropped from both the table and the
    // stored value.
    f.form->btnOK->click();
    EXPECT_EQ(qRed(f.colour(14)), 17);
    EXPECT_EQ(f.redOf("User1", 14), 17);

    // A later Apply of another patch saves nothing of the dropped edit.
    f.open(1);
    f.editRed("SonarColour3", 70);
    f.form->Apply();
    // Only the selected patch's entry (index 30) is saved; index 14 keeps 17, because the dropped
    // edit did not remain in the table.
    EXPECT_EQ(f.redOf("User1", 30), 70);
    EXPECT_EQ(f.redOf("User1", 14), 17);
}
