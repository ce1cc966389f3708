/*
 * Drives the chart features logic through its recording view and test host. It covers the
 * reference feature list, the marker symbols, placing user features with mouse clicks, and the
 * Clear and Save Copy actions on the user features file. Each test uses the ChartFeatures fixture:
 * load() reads the job's Features folder and click() stands in for a chart mouse press. Results
 * are read back from the view's recorded rows and flags, the host's counters, the chart's pointers
 * and the files in the temporary job folder. A left click places a pending feature that is drawn
 * at once but written only when a second left click commits it; a right click, or a click while
 * the group is minimised, drops it.
 */
#include "features_rig.h"

#include "positioning/chart_features/feature_files.h"
#include "positioning/files/point_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace FeaturesTest {

// --- the reference feature list

TEST_F(ChartFeatures, FeatureFileExtensionRule)
{
    // Each case pairs a name with whether the rule lists it. The expectations fix the rule: a
    // final suffix that is a leading part of TXT, in either case, is listed ('d.t', 'c.TX',
    // 'b.TXT'). Another extension, no extension, a longer suffix ('i.TXTX'), a later extension
    // ('g.txt.bak') or a dot only in a folder part ('dir.x/h') is not listed.
    const struct
    {
        const char* name;
        bool listed;
    } cases[] = {{"a.txt", true}, {"b.TXT", true}, {"c.TX", true}, {"d.t", true}, {"e.csv", false},
                 {"f", false},    {"g.txt.bak", false}, {"dir.x/h", false}, {"i.TXTX", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsFeatureFileName(QString::fromLatin1(c.name)), c.listed) << c.name;
}

// Three folder states give three list forms. No folder gives the single row 'No Directory', and an
// existing but empty folder gives 'No Files'; both report FeaturesListed(false) to the host.
TEST_F(ChartFeatures, MissingEmptyAndFilledFoldersList)
{
    // Missing folder.
    load();
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("No Directory")});
    EXPECT_FALSE(features.FeaturesPresent());
    EXPECT_EQ(host.Listed, false);
    // Even with no folder the reference array holds one set with no points, so the chart still has
    // an entry at index 0.
    ASSERT_EQ(features.RefFeatures().size(), 1u);
    EXPECT_TRUE(features.RefFeatures()[0].Points.empty());

    // Empty folder.
    QDir().mkpath(featuresDir());
    load();
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("No Files")});
    EXPECT_EQ(host.Listed, false);

    // Only the names the rule takes, in name order; a stored name with doubled backslashes.
    for (const char* n : {"b.TX", "a.txt", "notes.doc", "README", "c.T"})
        writeFeature(QString::fromLatin1(n), pointFile(2, "x", 0));
    QString stored = featuresDir();
    // Each '/' becomes two backslash characters, since each is escaped in the literal.
    // LoadFeatureList must still resolve the folder, as FeaturesDir() equalling the plain path
    // shows.
    stored.replace(QLatin1Char('/'), QStringLiteral("\\\\"));
    features.LoadFeatureList(jobRec(stored));
    EXPECT_EQ(fileNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TX"), QStringLiteral("c.T")}));
    EXPECT_TRUE(features.FeaturesPresent());
    EXPECT_EQ(host.Listed, true);
    EXPECT_EQ(features.FeaturesDir(), featuresDir());
}

// Files are read in name order, which the numeric prefixes fix as polygon, unreadable, markers.
TEST_F(ChartFeatures, ReferenceFilesReadIntoTheChartsSets)
{
    writeFeature(QStringLiteral("1_poly.txt"), pointFile(5, "Area", 0x0000FF));
    // Point lines without a header: the file does not read, so its row has no type and nothing
    // of it is drawn.
    writeFeature(QStringLiteral("2_bare.txt"), "\"A\",5030.000000,N,00300.000000,W\r\n");
    writeFeature(QStringLiteral("3_marks.txt"), pointFile(2, "Wrecks", 0x00FF00));
    load();

    // A row's Feature text follows the file's *RECTYPE: 5 shows as Polygon and 2 as Markers, per
    // pointFile in the rig.
    ASSERT_EQ(view.Rows.size(), 3u);
    EXPECT_EQ(view.Rows[0].Feature, QStringLiteral("Polygon"));
    EXPECT_EQ(view.Rows[1].Feature, QString());
    EXPECT_EQ(view.Rows[2].Feature, QStringLiteral("Markers"));
    const TNavPointRecArray& sets = features.RefFeatures();
    ASSERT_EQ(sets.size(), 3u);
    // Both point lines of the polygon file are read, and with no stored selection a readable set
    // is visible.
    EXPECT_EQ(sets[0].Points.size(), 2u);
    EXPECT_TRUE(sets[0].Visible);
    EXPECT_TRUE(sets[1].Points.empty());
    EXPECT_FALSE(sets[1].Visible);
    EXPECT_EQ(sets[2].Title, QStringLiteral("Wrecks"));
    // The chart is handed pointers to the features' own arrays, so later changes to visibility or
    // user points reach the drawing without another hand-over.
    EXPECT_EQ(chart.RefFeatures, &sets);
    EXPECT_EQ(chart.NewFeatures, &features.UserFeatures());

    // A click in a row shows its line colour and enables the box.
    EXPECT_FALSE(view.LineEnabled);
    // Row 2 is 3_marks.txt, whose *PENCOLOR is 0x00FF00.
    features.FeatureSelected(2);
    EXPECT_EQ(view.LineColour, 0x00FF00);
    EXPECT_TRUE(view.LineEnabled);
}

// FeaturesSetting holds one comma-separated on/off entry per row, and it is applied only when its
// count equals the row count, here two. '0' and '0,0,0' are the wrong length and leave both sets
// on, as does an empty value. 'x,0' has the right length, and its 'x' entry leaves a on.
TEST_F(ChartFeatures, StoredSelectionOnlyCountsAtItsLength)
{
    writeFeature(QStringLiteral("a.txt"), pointFile(2, "a", 0));
    writeFeature(QStringLiteral("b.txt"), pointFile(2, "b", 0));
    const struct
    {
        const char* stored;
        bool aOn, bOn;
    } cases[] = {{"1,0", true, false}, {"0,0", false, false}, {"0", true, true},
                 {"0,0,0", true, true}, {"", true, true},     {"x,0", true, false}};
    for (const auto& c : cases) {
        store.WriteString(JobKey, QStringLiteral("FeaturesSetting"), QString::fromLatin1(c.stored));
        // Each load re-reads the stored value, so one case does not carry over into the next.
        load();
        ASSERT_EQ(view.Rows.size(), 2u) << c.stored;
        EXPECT_EQ(view.Rows[0].On, c.aOn) << c.stored;
        EXPECT_EQ(view.Rows[1].On, c.bOn) << c.stored;
        EXPECT_EQ(features.RefFeatures()[0].Visible, c.aOn) << c.stored;
        EXPECT_EQ(features.RefFeatures()[1].Visible, c.bOn) << c.stored;
    }
}

TEST_F(ChartFeatures, SwitchingASetRedrawsAndIsStoredWithTheJob)
{
    writeFeature(QStringLiteral("a.txt"), pointFile(2, "a", 0));
    writeFeature(QStringLiteral("b.txt"), pointFile(2, "b", 0));
    load();
    // Counting from the redraws the load already caused makes the check only about the click.
    const int redraws = host.Redraws;
    features.FeatureOnClicked(0, false);
    EXPECT_FALSE(features.RefFeatures()[0].Visible);
    EXPECT_GT(host.Redraws, redraws);

    features.SaveFeatureSelection();
    // Row 0 was switched off and row 1 stayed on.
    EXPECT_EQ(store.ReadString(JobKey, QStringLiteral("FeaturesSetting"), QString()), QStringLiteral("0,1"));
    load();
    EXPECT_FALSE(view.Rows[0].On);
    EXPECT_TRUE(view.Rows[1].On);

    // Rows outside the list are ignored.
    features.FeatureOnClicked(5, false);
    features.FeatureSelected(-1);
}

// --- markers

TEST_F(ChartFeatures, MarkersLoadIntoTheChart)
{
    // No Markers folder has been written yet, so loading finds nothing and the user group is
    // hidden. The host is still told to update the feature group, once for each LoadMarkers call.
    features.LoadMarkers();
    EXPECT_FALSE(features.MarkersLoaded());
    EXPECT_EQ(view.UserGroupVisible, false);
    EXPECT_EQ(host.FeatureGroupUpdates, 1);
    EXPECT_TRUE(view.MarkerNames.isEmpty());

    writeMarkers();
    features.LoadMarkers();
    EXPECT_TRUE(features.MarkersLoaded());
    EXPECT_EQ(view.MarkerNames, (QStringList{QStringLiteral("Buoy"), QStringLiteral("Wreck")}));
    ASSERT_EQ(chart.Markers.size(), 2u);
    // Each marker record carries its bitmap, loaded from the copied BMP files.
    EXPECT_FALSE(chart.Markers[1].Bitmap.isNull());
    EXPECT_EQ(host.FeatureGroupUpdates, 2);
}

// --- placement

TEST_F(ChartFeatures, PlacingAndCommittingWritesTheUserFile)
{
    writeMarkers();
    features.LoadMarkers();
    load();
    // With the default job the user file is NewFeatures.txt in the job folder.
    EXPECT_EQ(features.UserFeatures().FileName, userFile());
    EXPECT_EQ(features.UserFeatures().Title, QStringLiteral("New_Features"));
    EXPECT_EQ(features.UserFeatures().DefaultId, -1);
    // The pen is set because the rig's chart has a bitmap.
    EXPECT_TRUE(features.UserFeatures().Pen.has_value());

    // SelectedMarker() returns 1, so the second marker, Wreck, is placed and that index becomes
    // its IdCode.
    view.Selected = 1;
    click(Qt::LeftButton, 500000, 5600000);
    ASSERT_TRUE(features.FeaturePending());
    EXPECT_TRUE(view.Blinking);
    EXPECT_EQ(view.Label, QStringLiteral("Feature Pending"));
    // The comment popup opens at the click's screen point, which click() fixes at (40,30), and
    // proposes the marker name.
    EXPECT_EQ(view.Popups, QStringList{QStringLiteral("Wreck@40,30")});
    const TNAVPoint& p = features.PendingFeature();
    EXPECT_EQ(p.IdCode, 1);
    EXPECT_EQ(p.Name, QStringLiteral("Wreck"));
    EXPECT_EQ(p.Grid.Zone, 30);
    EXPECT_EQ(p.Grid.Band, 'U');
    // Easting 500000 lies on zone 30's central meridian, 3 degrees west, so the longitude is -3.0;
    // northing 5600000 converts to about 50.552 north.
    EXPECT_NEAR(p.Geog.Lat, 50.552, 0.001);
    EXPECT_NEAR(p.Geog.Lon, -3.0, 0.001);
    EXPECT_EQ(p.Geog.Height, 0);
    // Already drawn, not yet saved.
    EXPECT_EQ(features.UserFeatures().Points.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(userFile()));

    features.CommentChanged(QStringLiteral("Wreck_A"));
    // A second left click while a feature is pending commits it rather than placing a new one.
    click(Qt::LeftButton);
    EXPECT_FALSE(features.FeaturePending());
    EXPECT_FALSE(view.Blinking);
    EXPECT_EQ(view.Label, QString());
    EXPECT_FALSE(view.Red);

    view.Selected = 0;
    // Now() returns host.Clock, so fixing it here keeps the written file the same on every run.
    host.Clock = at(12, 40, 5);
    click(Qt::LeftButton, 500120.5, 5600250.25);
    click(Qt::LeftButton);
    EXPECT_EQ(features.UserFeatures().Points.size(), 2u);
    NavFilesTest::expectGolden(NavFilesTest::readAll(userFile()), QStringLiteral("new_features.txt"));

    // What was saved reads back as what is drawn.
    TNAVPointRec back;
    ASSERT_TRUE(ReadPointFile(userFile(), 9, back));
    ASSERT_EQ(back.Points.size(), 2u);
    EXPECT_EQ(back.Points[0].Name, features.UserFeatures().Points[0].Name);
    // Selected was 0 for the second placement, so its IdCode is 0.
    EXPECT_EQ(back.Points[1].IdCode, 0);
}

// Each CommentChanged while a feature is pending renames both the pending point and its drawn
// copy, and the last one wins.
TEST_F(ChartFeatures, EditedCommentIsTheNameDrawnAndSaved)
{
    writeMarkers();
    features.LoadMarkers();
    load();
    click(Qt::LeftButton);
    features.CommentChanged(QStringLiteral("Anchor"));
    features.CommentChanged(QStringLiteral("Anchor_2"));
    ASSERT_EQ(features.UserFeatures().Points.size(), 1u);
    EXPECT_EQ(features.UserFeatures().Points[0].Name, QStringLiteral("Anchor_2"));
    click(Qt::LeftButton);

    TNAVPointRec saved;
    ASSERT_TRUE(ReadPointFile(userFile(), 9, saved));
    ASSERT_EQ(saved.Points.size(), 1u);
    EXPECT_EQ(saved.Points[0].Name, features.UserFeatures().Points[0].Name);

    // An edit after the commit changes neither.
    features.CommentChanged(QStringLiteral("Late"));
    EXPECT_EQ(features.UserFeatures().Points[0].Name, QStringLiteral("Anchor_2"));
}

// Each string is played from a fresh state, with no user file and a reloaded list. 'LRL' places,
// drops on R and places again, leaving one drawn point, none saved and a feature pending. 'LM'
// drops the pending point on the minimised click without placing another. 'LLLR' commits one point
// and drops the second.
TEST_F(ChartFeatures, ClickSequences)
{
    writeMarkers();
    features.LoadMarkers();
    // L left, R right, M left while the group is minimised, m right while minimised.
    const struct
    {
        const char* clicks;
        size_t drawn;
        int saved;
        bool pending;
    } cases[] = {
        {"R", 0, 0, false},    {"LR", 0, 0, false},  {"LL", 1, 1, false},   {"LLR", 1, 1, false},
        {"LM", 0, 0, false},   {"Lm", 0, 0, false},  {"M", 0, 0, false},    {"LRL", 1, 0, true},
        {"LLLR", 1, 1, false}, {"LLLL", 2, 2, false},
    };
    for (const auto& c : cases) {
        // Removing the file before load() keeps earlier cases' saves from being read back as drawn
        // points.
        QFile::remove(userFile());
        load();
        for (const char* k = c.clicks; *k; ++k) {
            // Minimised is set for each click, so only M and m clicks see a minimised group.
            host.Minimised = (*k == 'M' || *k == 'm');
            click((*k == 'L' || *k == 'M') ? Qt::LeftButton : Qt::RightButton);
        }
        host.Minimised = false;
        EXPECT_EQ(features.UserFeatures().Points.size(), c.drawn) << c.clicks;
        EXPECT_EQ(features.FeaturePending(), c.pending) << c.clicks;
        EXPECT_EQ(view.Blinking, c.pending) << c.clicks;
        TNAVPointRec saved;
        // The return value is ignored: when nothing was saved there is no file, the read fails and
        // saved stays empty, giving 0.
        ReadPointFile(userFile(), 9, saved);
        EXPECT_EQ(int(saved.Points.size()), c.saved) << c.clicks;
    }
}

// BlinkTick turns the label red only while a feature is pending. A tick before the click stays
// plain; after the click, ticks give red, plain, red. The right click then drops the feature,
// clears red and resets the phase to off.
TEST_F(ChartFeatures, PendingLabelBlinksOnlyWhilePending)
{
    load();
    features.BlinkTick();
    EXPECT_FALSE(view.Red);
    click(Qt::LeftButton);
    features.BlinkTick();
    EXPECT_TRUE(view.Red);
    features.BlinkTick();
    EXPECT_FALSE(view.Red);
    features.BlinkTick();
    click(Qt::RightButton);
    EXPECT_FALSE(view.Red);
    EXPECT_FALSE(features.BlinkPhase());
}

TEST_F(ChartFeatures, UnwritableUserFileKeepsTheFeaturePending)
{
    load();
    QDir().mkpath(userFile());   // a folder where the file should be
    click(Qt::LeftButton);
    features.CommentChanged(QStringLiteral("Kept"));
    click(Qt::LeftButton);
    // The failed write keeps the feature pending and reports one status naming the file. It leaves
    // the single drawn point rather than adding a duplicate.
    EXPECT_TRUE(features.FeaturePending());
    EXPECT_TRUE(view.Blinking);
    ASSERT_EQ(host.Statuses.size(), 1);
    EXPECT_TRUE(host.Statuses[0].contains(QStringLiteral("NewFeatures.txt")));
    EXPECT_EQ(features.UserFeatures().Points.size(), 1u);

    // Once the file can be written, the next click saves the same feature.
    ASSERT_TRUE(QDir().rmdir(userFile()));
    // This left click retries the commit of the pending Kept point instead of placing a new
    // feature.
    click(Qt::LeftButton);
    EXPECT_FALSE(features.FeaturePending());
    TNAVPointRec saved;
    ASSERT_TRUE(ReadPointFile(userFile(), 9, saved));
    ASSERT_EQ(saved.Points.size(), 1u);
    EXPECT_EQ(saved.Points[0].Name, QStringLiteral("Kept"));
}

// While replaying, the user file is kept in the host's log folder instead of the job folder.
TEST_F(ChartFeatures, UserFileLivesInTheLogFolderWhileReplaying)
{
    QTemporaryDir logs;
    host.Replay = true;
    host.Logs = logs.path();
    load();
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(logs.filePath(QStringLiteral("NewFeatures.txt"))));
    EXPECT_FALSE(QFileInfo::exists(userFile()));

    // No log folder: nothing is written anywhere and the feature waits.
    host.Logs.clear();
    load();
    // With replay on and no log folder the file name is empty, so a commit fails, one status is
    // reported and the feature stays pending.
    EXPECT_TRUE(features.UserFeatures().FileName.isEmpty());
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    EXPECT_TRUE(features.FeaturePending());
    EXPECT_EQ(host.Statuses.size(), 1);
}

TEST_F(ChartFeatures, ExistingUserFileIsReadAndAppended)
{
    // Without a file yet the switch still decides whether user features are drawn.
    features.SetUserOptions(false, false);
    load();
    EXPECT_FALSE(features.UserFeatures().Visible);
    features.SetUserOptions(true, false);
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    // first is the file after one commit, header included.
    const QByteArray first = NavFilesTest::readAll(userFile());

    // The next job load reads it back; the show switches decide what the chart draws.
    features.SetUserOptions(false, true);
    load();
    ASSERT_EQ(features.UserFeatures().Points.size(), 1u);
    // The point is read back but hidden, since show is off; text is on, but its box is disabled
    // while show is off.
    EXPECT_FALSE(features.UserFeatures().Visible);
    EXPECT_TRUE(chart.ShowNewFeatureDescr);
    EXPECT_TRUE(view.OptText);
    EXPECT_FALSE(view.OptTextEnabled);

    features.ShowUserFeaturesClicked(true);
    EXPECT_TRUE(features.UserFeatures().Visible);
    EXPECT_TRUE(view.OptTextEnabled);
    features.ShowFeatureTextClicked(false);
    EXPECT_FALSE(chart.ShowNewFeatureDescr);

    click(Qt::LeftButton);
    click(Qt::LeftButton);
    const QByteArray second = NavFilesTest::readAll(userFile());
    ASSERT_TRUE(second.startsWith(first));
    EXPECT_EQ(second.mid(first.size()).count("\r\n"), 1) << "one point line, no second header";
}

// --- Clear and Save Copy

TEST_F(ChartFeatures, ClearBacksUpTheFileAndStartsAnew)
{
    load();
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    const QByteArray saved = NavFilesTest::readAll(userFile());
    // An older backup exists so that the test can see Clear replace it.
    const QString bak = jobFile(QStringLiteral("NewFeatures.BAK"));
    ASSERT_TRUE(NavFilesTest::writeAll(bak, "older backup"));

    // Cancelled: nothing changes.
    prompts.answers = {false};
    // prompts.answers scripts the confirmation, and false cancels it.
    features.ClearClicked();
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("Deleting Chart Features. Are You Sure?")});
    EXPECT_EQ(features.UserFeatures().Points.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(userFile()));

    // A pending feature goes with the rest.
    click(Qt::LeftButton);
    prompts.answers = {true};
    features.ClearClicked();
    EXPECT_TRUE(features.UserFeatures().Points.empty());
    EXPECT_FALSE(features.FeaturePending());
    EXPECT_FALSE(view.Blinking);
    EXPECT_FALSE(QFileInfo::exists(userFile()));
    // The backup now holds the user file as it was before Clear, in place of the older backup.
    EXPECT_EQ(NavFilesTest::readAll(bak), saved);
    EXPECT_TRUE(prompts.told.isEmpty());

    // The next feature starts a new file with its header.
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    EXPECT_TRUE(NavFilesTest::readAll(userFile()).startsWith(";*HeaderID"));
}

TEST_F(ChartFeatures, FailedBackupKeepsTheFileName)
{
    load();
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    const QByteArray saved = NavFilesTest::readAll(userFile());
    // An old backup that cannot be deleted.
    const QString bak = jobFile(QStringLiteral("NewFeatures.BAK"));
    // A non-empty folder under the backup's name cannot be removed, so the backup step fails.
    QDir().mkpath(bak + QStringLiteral("/inside"));

    prompts.answers = {true};
    features.ClearClicked();
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Unable to create backup file.")});
    // The points are cleared even so, while the user file is left in place with its content.
    EXPECT_TRUE(features.UserFeatures().Points.empty());
    EXPECT_EQ(NavFilesTest::readAll(userFile()), saved);

    // The next commit appends to the same file.
    click(Qt::LeftButton);
    click(Qt::LeftButton);
    EXPECT_TRUE(NavFilesTest::readAll(userFile()).startsWith(saved));
}

TEST_F(ChartFeatures, SaveCopyBacksUpTheChosenFileAndCopies)
{
    load();
    // Nothing committed yet: no dialog.
    features.SaveCopyClicked();
    EXPECT_TRUE(prompts.fileQuestions.isEmpty());

    click(Qt::LeftButton);
    click(Qt::LeftButton);
    const QByteArray saved = NavFilesTest::readAll(userFile());
    const QString target = featuresDir() + QStringLiteral("/Copy.TXT");
    QDir().mkpath(featuresDir());
    ASSERT_TRUE(NavFilesTest::writeAll(target, "earlier copy"));

    // Cancelled.
    features.SaveCopyClicked();
    ASSERT_EQ(prompts.fileQuestions.size(), 1);
    // The recorded question gives the save dialog's caption, filter, extension and proposed path,
    // FeatureFileCopy.TXT in the job folder.
    EXPECT_EQ(prompts.fileQuestions[0],
              QStringLiteral("save|Save As|Feature Text files (*.txt *.TXT)|TXT|%1/FeatureFileCopy.TXT").arg(job.path()));
    // No file name was scripted, so the dialog is cancelled and the target is untouched.
    EXPECT_EQ(NavFilesTest::readAll(target), "earlier copy");
    EXPECT_EQ(host.Beeps, 0);

    prompts.fileNames = {target};
    // The existing target is first kept as Copy.BAK, its extension swapped for BAK, and then
    // overwritten with the user file; a beep marks success.
    features.SaveCopyClicked();
    EXPECT_EQ(NavFilesTest::readAll(target), saved);
    EXPECT_EQ(NavFilesTest::readAll(featuresDir() + QStringLiteral("/Copy.BAK")), "earlier copy");
    EXPECT_EQ(NavFilesTest::readAll(userFile()), saved);
    EXPECT_EQ(host.Beeps, 1);

    // A backup that cannot be made: the chosen file is left alone.
    ASSERT_TRUE(NavFilesTest::writeAll(target, "newer copy"));
    QFile::remove(featuresDir() + QStringLiteral("/Copy.BAK"));
    // A non-empty folder named Copy.BAK blocks the backup.
    QDir().mkpath(featuresDir() + QStringLiteral("/Copy.BAK/inside"));
    prompts.fileNames = {target};
    features.SaveCopyClicked();
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Unable to create backup file.")});
    EXPECT_EQ(NavFilesTest::readAll(target), "newer copy");
    EXPECT_EQ(host.Beeps, 1);

    // The user features file itself is not a copy's place.
    prompts.fileNames = {userFile()};
    features.SaveCopyClicked();
    EXPECT_EQ(NavFilesTest::readAll(userFile()), saved);
    // Choosing the user file itself makes no backup, no copy and no beep.
    EXPECT_FALSE(QFileInfo::exists(jobFile(QStringLiteral("NewFeatures.BAK"))));
    EXPECT_EQ(host.Beeps, 1);
}

} // namespace FeaturesTest
