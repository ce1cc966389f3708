/*
 * Runs the chart features logic behind its real Qt panel, offscreen. Each test checks that the
 * grid, list, line edit, LED and buttons carry user actions to the logic and show its state. The
 * fixture binds the panel to the logic once both exist. The timer list drives the pending LED's
 * blink, and each test ticks it by hand.
 */
#include "features_rig.h"

#include "core/timer_list.h"
#include "positioning/chart_features/quor_nav_features_panel.h"
#include "positioning/files/point_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace FeaturesTest {

// The widgets over the logic, offscreen.
class ChartFeaturesPanel : public ::testing::Test, public FeaturesRig
{
protected:
    QWidget window;
    TTimerList timers;
    // panel is declared before features, so it already exists when the logic takes it as its view.
    TQuorNavFeaturesPanel panel{&window, &timers};
    TQuorNavFeatures features{host, panel};

    ChartFeaturesPanel()
    {
        // An hour-long interval keeps the timer from firing on its own during a test, so only
        // Tick() advances the blink.
        timers.SetInterval(3600 * 1000);   // the test ticks by hand
        // Bind gives the panel the logic that its widgets report to.
        panel.Bind(&features);
    }

    // Sends one key press straight to the widget, as typing would, without a real keyboard.
    static void type(QWidget* W, int Key, const QString& Text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(W, &press);
    }
};

TEST_F(ChartFeaturesPanel, GridShowsTheListAndItsOnBoxSwitchesASet)
{
    writeFeature(QStringLiteral("a.txt"), pointFile(5, "Area", 0x0000FF));
    writeFeature(QStringLiteral("b.txt"), pointFile(2, "Marks", 0x00FF00));
    features.LoadFeatureList(jobRec());

    // Column 0 holds the on box, column 1 the feature type and column 2 the file name.
    QTableWidget* grid = panel.FeaturesGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Polygon"));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("b.txt"));
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_FALSE(panel.FeatureLineColour()->isEnabled());

    // Unchecking row 1 hides its set and also selects that row, so the colour box is enabled and
    // shows b's pen colour 0x00FF00.
    grid->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(features.RefFeatures()[1].Visible);
    EXPECT_TRUE(features.RefFeatures()[0].Visible);
    EXPECT_TRUE(panel.FeatureLineColour()->isEnabled());
    EXPECT_EQ(panel.FeatureLineColour()->palette().color(QPalette::Window), QColor(0, 255, 0));
    features.SaveFeatureSelection();
    EXPECT_EQ(store.ReadString(JobKey, QStringLiteral("FeaturesSetting"), QString()), QStringLiteral("1,0"));

    // A new list reports nothing back while it is filled.
    features.LoadFeatureList(jobRec());
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(features.RefFeatures()[1].Visible);
}

TEST_F(ChartFeaturesPanel, MarkerListPlacementAndComment)
{
    writeMarkers();
    window.show();
    features.LoadMarkers();
    EXPECT_TRUE(panel.UserGroup()->isHidden()) << "the window decides when it shows";
    QListWidget* list = panel.MarkerList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Wreck"));
    EXPECT_FALSE(list->item(0)->icon().isNull());
    EXPECT_EQ(list->currentRow(), 0);
    ASSERT_EQ(panel.MarksGrid()->rowCount(), 2);
    EXPECT_FALSE(panel.MarksGrid()->item(1, 1)->data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(panel.CurrentFeaturesGrid()->isHidden());

    panel.UserGroup()->show();
    features.LoadFeatureList(jobRec());
    // Row 1 is Wreck, so the popup's edit proposes that name.
    list->setCurrentRow(1);
    features.MouseDown(Qt::LeftButton, gridAt(500000, 5600000), QPoint(10, 10));
    EXPECT_TRUE(panel.PendingLed()->Blinking());
    EXPECT_EQ(panel.PendingLabel()->text(), QStringLiteral("Feature Pending"));
    EXPECT_TRUE(panel.CommentMenu()->isVisible());
    QLineEdit* edit = panel.CommentEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("Wreck"));

    // Typing replaces the proposed name; Return closes the popup.
    type(edit, Qt::Key_Z, QStringLiteral("Z"));
    type(edit, Qt::Key_1, QStringLiteral("1"));
    // The first keystroke replaced the whole proposed text. Each keystroke updates both the
    // pending point and its drawn copy.
    EXPECT_EQ(features.PendingFeature().Name, QStringLiteral("Z1"));
    EXPECT_EQ(features.UserFeatures().Points.back().Name, QStringLiteral("Z1"));
    type(edit, Qt::Key_Return);
    EXPECT_FALSE(panel.CommentMenu()->isVisible());

    // The LED's blink turns the label red and back.
    const QColor normal = panel.PendingLabel()->palette().color(QPalette::WindowText);
    // One tick turns the label red, and the next restores its former colour.
    timers.Tick();
    EXPECT_EQ(panel.PendingLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    timers.Tick();
    EXPECT_EQ(panel.PendingLabel()->palette().color(QPalette::WindowText), normal);

    // The second left click commits: the LED stops, the label clears and Z1 is saved.
    features.MouseDown(Qt::LeftButton, gridAt(500000, 5600000), QPoint(10, 10));
    EXPECT_FALSE(panel.PendingLed()->Blinking());
    EXPECT_TRUE(panel.PendingLabel()->text().isEmpty());
    TNAVPointRec saved;
    ASSERT_TRUE(ReadPointFile(userFile(), 9, saved));
    EXPECT_EQ(saved.Points.at(0).Name, QStringLiteral("Z1"));
}

TEST_F(ChartFeaturesPanel, SwitchesAndButtonsReachTheLogic)
{
    features.LoadFeatureList(jobRec());
    // The text box stays disabled until user features are shown.
    EXPECT_FALSE(panel.ShowFeatureTextBox()->isEnabled());
    panel.ShowUserFeaturesBox()->click();
    EXPECT_TRUE(features.ShowUserFeatures());
    EXPECT_TRUE(features.UserFeatures().Visible);
    EXPECT_TRUE(panel.ShowFeatureTextBox()->isEnabled());
    panel.ShowFeatureTextBox()->click();
    EXPECT_TRUE(chart.ShowNewFeatureDescr);

    // Place, then commit, so that Save Copy has something to copy.
    features.MouseDown(Qt::LeftButton, gridAt(500000, 5600000), QPoint(10, 10));
    features.MouseDown(Qt::LeftButton, gridAt(500000, 5600000), QPoint(10, 10));
    prompts.fileNames = {job.filePath(QStringLiteral("copy.txt"))};
    panel.SaveCopyButton()->click();
    EXPECT_EQ(host.Beeps, 1);
    // A confirmed Clear backs the file up to NewFeatures.BAK.
    prompts.answers = {true};
    panel.ClearButton()->click();
    EXPECT_TRUE(features.UserFeatures().Points.empty());
    EXPECT_TRUE(QFileInfo::exists(jobFile(QStringLiteral("NewFeatures.BAK"))));
}

} // namespace FeaturesTest
