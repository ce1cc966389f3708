/*
 * Tests how a scene .ini is read: how comma text is split, where an item's values land in a visual
 * component, which malformed values count as read errors, and how media paths are resolved from
 * the scene file's folder. The readError helper turns a read into a string: the message of the
 * EReadModelError it throws, or "<read>" when it returns, so each case is one string comparison.
 * Each test writes its files into a scene folder of its own and reads them through TIniFile before
 * checking the component.
 */
#include "core/ini_file.h"
#include "core/sys_utils.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_files.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/scene/item_fields.h"
#include "scene/scene/model_component.h"
#include "scene/scene/model_errors.h"

#include "scene/world_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>

using WorldTest::ExpectNear;
using WorldTest::TSceneFolder;
using WorldTest::TTestScene;

namespace {

// Only EReadModelError is caught; any other exception leaves the helper and fails the test.
QString readError(TModelComponent& C, const TIniFile& Ini, const QString& Section, const QString& Key)
{
    try {
        C.ReadIni(Ini, Section, Key);
    } catch (const EReadModelError& e) {
        return e.Message();
    }
    return QStringLiteral("<read>");
}

} // namespace

TEST(SceneIni, CommaTextRuleSplitsEveryListAndItem)
{
    // Blanks are the characters 1 to 32; quoted items keep commas and blanks, "" stands for one
    // quote; other items end at a comma, blank or control character; two commas give an empty
    // item; a comma that is the very last character adds one, a comma and then blanks none.
    struct
    {
        QString text;
        QStringList items;
    } const cases[] = {
        {QStringLiteral("a,b,c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("  a , b\t,c "), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\x01" "b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a, ,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral(",a"), {QString(), QStringLiteral("a")}},
        {QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("a,  "), {QStringLiteral("a")}},
        {QStringLiteral("\"Main Camera\",3"), {QStringLiteral("Main Camera"), QStringLiteral("3")}},
        {QStringLiteral("\"x, \"\"y\"\"\" z"), {QStringLiteral("x, \"y\""), QStringLiteral("z")}},
        {QString(), {}},
    };
    // The source text is streamed into the failure message so a failing case can be told from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(c.text), c.items) << qPrintable(c.text);
}

TEST(SceneIni, ItemValueFieldsFallInPlace)
{
    TSceneFolder folder;
    TTestScene scene;
    const TIniFile ini = folder.ini(QStringLiteral("s.ini"), {
        QStringLiteral("[model]"), QStringLiteral("mediafilepath=Media\\"),
        // Mesh, skipped, scale, East, North, Up, direction E N U, up E N U, caption.
        QStringLiteral("ROCK=,junk,1,2,3,10,20,-5,1,0,0,0,0,1,\"Big rock\""),
        QStringLiteral("rock=,0,9,9,9,0,0,0,0,1,0,0,0,1,Second")});
    TVisualComponent rock(3, scene.scene, &scene, 0);
    ASSERT_EQ(readError(rock, ini, QStringLiteral("MODEL"), QStringLiteral("Rock")), QStringLiteral("<read>"));
    // Names without case; the first key of a name wins.
    ExpectNear(rock.Scale, {1, 2, 3});
    // The file gives East 10, North 20, Up -5, and the vector reads (10, -5, 20): x is East, y is
    // Up and z is North.
    ExpectNear(rock.Position, {10, -5, 20});
    // Direction E N U of 1,0,0 maps to (1,0,0) and up of 0,0,1 to (0,1,0), with the same swap of
    // North and Up.
    ExpectNear(rock.Direction, {1, 0, 0});
    ExpectNear(rock.Up, {0, 1, 0});
    EXPECT_EQ(rock.Caption, QStringLiteral("Big rock"));
    // The backslash in "Media\" becomes a forward slash, and the path is joined to the folder of
    // the ini file.
    EXPECT_EQ(rock.MediaPath, folder.folder() + QStringLiteral("Media/"));
    ExpectNear(rock.Frame->GetPosition(scene.scene.get()), {10, -5, 20});
    // Facing east: heading pi minus the bearing, pitch 0.
    EXPECT_NEAR(rock.Heading, RmPi / 2, 1e-5);
    EXPECT_NEAR(rock.Pitch, 0, 1e-6);
    // The mesh field is empty, so no Visual is made.
    EXPECT_FALSE(rock.Visual);
}

TEST(SceneIni, BadItemValuesAreReadErrors)
{
    TSceneFolder folder;
    TTestScene scene;
    // A valid line: empty mesh, skipped field, scale 1 1 1, origin, facing north, up along Up,
    // then a caption. Each bad case changes one thing: no caption, a word, nan, inf, a huge value,
    // a zero direction, a zero up, or a direction parallel to up.
    const QString ok = QStringLiteral(",0,1,1,1,0,0,0,0,1,0,0,0,1,Caption");
    const struct
    {
        const char* key;
        QString value;
    } cases[] = {
        {"SHORT", QStringLiteral(",0,1,1,1,0,0,0,0,1,0,0,0,1")},
        {"WORD", QStringLiteral(",0,1,one,1,0,0,0,0,1,0,0,0,1,C")},
        {"NAN", QStringLiteral(",0,1,1,1,nan,0,0,0,1,0,0,0,1,C")},
        {"INF", QStringLiteral(",0,1,1,1,0,inf,0,0,1,0,0,0,1,C")},
        {"HUGE", QStringLiteral(",0,1,1,1,0,1e60,0,0,1,0,0,0,1,C")},
        {"NODIR", QStringLiteral(",0,1,1,1,0,0,0,0,0,0,0,0,1,C")},
        {"NOUP", QStringLiteral(",0,1,1,1,0,0,0,0,1,0,0,0,0,C")},
        {"PARALLEL", QStringLiteral(",0,1,1,1,0,0,0,0,0,1,0,0,-3,C")},
    };
    // GOOD is written beside the bad keys, so the last check shows that broken keys in the same
    // section do not stop a valid one from reading.
    QStringList lines{QStringLiteral("[MODEL]"), QStringLiteral("GOOD=") + ok};
    for (const auto& c : cases)
        lines << QLatin1String(c.key) + u'=' + c.value;
    const TIniFile ini = folder.ini(QStringLiteral("s.ini"), lines);
    for (const auto& c : cases) {
        // Each case gets a fresh component, so no state from a failed read carries into the next.
        TVisualComponent item(0, scene.scene, &scene, 0);
        EXPECT_EQ(readError(item, ini, QStringLiteral("MODEL"), QLatin1String(c.key)),
                  QStringLiteral("Invalid .ini file. Could not read: MODEL : %1").arg(QLatin1String(c.key)))
            << c.key;
    }
    // A missing key reads as "0": one field.
    TVisualComponent missing(0, scene.scene, &scene, 0);
    EXPECT_EQ(readError(missing, ini, QStringLiteral("MODEL"), QStringLiteral("ABSENT")),
              QStringLiteral("Invalid .ini file. Could not read: MODEL : ABSENT"));
    TVisualComponent good(0, scene.scene, &scene, 0);
    EXPECT_EQ(readError(good, ini, QStringLiteral("MODEL"), QStringLiteral("GOOD")), QStringLiteral("<read>"));
}

TEST(SceneIni, MediaPathsFromTheSceneFolderEitherSeparatorAnyCase)
{
    TSceneFolder folder;
    TTestScene scene;
    folder.box(QStringLiteral("Scenes/Media Files/Hull.x"), {0, 0, 0}, {2, 1, 1});
    folder.flatGrid(QStringLiteral("Scenes/Media Files/bed.ENZ"), 2, 2, 1, -3);
    const TIniFile ini = folder.ini(QStringLiteral("Scenes/s.ini"), {
        QStringLiteral("[MODEL]"), QStringLiteral("MEDIAFILEPATH=\"media files\\\""),
        QStringLiteral("HULL=HULL.X,0,1,1,1,0,0,0,0,1,0,0,0,1,Hull"),
        QStringLiteral("LOWER=hull.x,0,1,1,1,0,0,0,0,1,0,0,0,1,Hull"),
        QStringLiteral("NEAR=bed.enz,0,1,1,1,0,0,0,0,1,0,0,0,1,Bed")});
    // The scene file's folder counts, not the working folder.
    const QString saved = QDir::currentPath();
    // The working folder is moved away, so a lookup against it would miss the files; the original
    // is restored at the end.
    QDir::setCurrent(QDir::tempPath());
    // The quotes around "media files\" are dropped, the name is matched to the existing "Media
    // Files" folder, and the separator becomes a slash.
    EXPECT_EQ(ItemFields::MediaPath(ini), folder.path(QStringLiteral("Scenes/Media Files/")));
    // A name in another case finds the file; its extension must still be as spelled.
    TVisualComponent upper(0, scene.scene, &scene, 0);
    upper.ReadIni(ini, QStringLiteral("MODEL"), QStringLiteral("HULL"));
    ASSERT_TRUE(upper.Visual);
    // The mesh is loaded but holds no groups; the read still succeeds and makes a Visual.
    EXPECT_EQ(upper.Visual->Mesh()->GetGroupCount(), 0);   // ".X" is not ".x"
    TVisualComponent lower(0, scene.scene, &scene, 0);
    lower.ReadIni(ini, QStringLiteral("MODEL"), QStringLiteral("LOWER"));
    // Max.x of 2 matches the box written as Hull.x, so the lower-case name found the file.
    EXPECT_FLOAT_EQ(lower.Box.Max.x, 2);
    // Warnings are captured from this point on, so the one for the .ENZ file can be checked.
    TestSupport::LogCapture log;
    TVisualComponent nearMiss(0, scene.scene, &scene, 0);
    // Only "bed.ENZ" exists. The lower-case extension misses it, the mesh comes back empty, and a
    // warning mentioning .ENZ is logged.
    nearMiss.ReadIni(ini, QStringLiteral("MODEL"), QStringLiteral("NEAR"));
    EXPECT_EQ(nearMiss.Visual->Mesh()->GetGroupCount(), 0);
    EXPECT_TRUE(log.warnings().join(u'\n').contains(QLatin1String(".ENZ")));
    QDir::setCurrent(saved);
}
