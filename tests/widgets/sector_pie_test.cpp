/*
 * Checks the sector pie that shows a scan width and direction in degrees. Width is clamped to
 * 0..360 and direction is folded into 0..359, and OnChanged fires only for a stored change. The
 * angles for drawing are computed, and the picture shows the sector and the bearing line.
 * THeadPanelWidDir is bound to a test sonar head by parameter name, and TestSonarHead counts the
 * head's setter calls, so the last test can show that the pie only reads.
 */
#include "widgets/head_controls.h"
#include "widgets/panel_wid_dir.h"

#include "support/test_sonar_head.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::TestSonarHead;

TEST(SectorPie, WidthIsClampedAndDirectionFoldedIntoOneTurn)
{
    struct Case { int width, direction, storedWidth, storedDirection; };
    // Width 400 becomes 360 and -5 becomes 0; direction 725 becomes 725 - 720 = 5, and -361
    // becomes -361 + 720 = 359.
    const Case cases[] = {
        {400, 0, 360, 0}, {-5, 10, 0, 10}, {60, -1, 60, 359}, {60, 360, 60, 0}, {60, 725, 60, 5},
        {60, -361, 60, 359}, {90, 359, 90, 359},
    };
    for (const Case& c : cases) {
        TPanelWidDir pie;
        pie.SetWidthDir(c.width, c.direction);
        EXPECT_EQ(pie.PieWidth(), c.storedWidth) << c.width << " " << c.direction;
        EXPECT_EQ(pie.Direction(), c.storedDirection) << c.width << " " << c.direction;
    }

    TPanelWidDir pie;
    EXPECT_EQ(pie.size(), QSize(25, 25));
    int changed = 0;
    pie.OnChanged = [&](QObject*) { ++changed; };
    pie.SetWidthDir(60, 10);
    // 370 folds to 10, equal to what is stored, so only the first call changes anything and
    // notifies.
    pie.SetWidthDir(60, 370);   // the same once folded
    pie.SetWidthDir(60, 10);
    EXPECT_EQ(changed, 1);
}

TEST(SectorPie, AnglesPointTheSectorAlongItsBearing)
{
    struct Case { int width, direction, offset; bool flipped; int start, end; };
    // Angles count anticlockwise from three o'clock: unflipped, the centre is 90 - direction +
    // offset, folded, and each edge lies half the width, halved in integers, from it; direction 90
    // gives 0 - 30 = 330 and 30.
    const Case cases[] = {
        {60, 0, 0, false, 60, 120},    // up
        {60, 0, 0, true, 240, 300},    // down
        {60, 90, 0, false, 330, 30},   // right, through 0
        {90, 180, 0, false, 225, 315},
        {60, 0, 90, false, 150, 210},
        {61, 0, 0, false, 60, 120},
    };
    for (const Case& c : cases) {
        const TPieAngles a = SectorPieAngles(c.width, c.direction, c.offset, c.flipped);
        EXPECT_EQ(a.Start, c.start) << c.width << " " << c.direction << " " << c.offset << " " << c.flipped;
        EXPECT_EQ(a.End, c.end);
    }
    // The bearing mark folds with period 360; a negative offset mirrors it.
    EXPECT_EQ(BearingMarkAngle(-1, 0), 359);
    EXPECT_EQ(BearingMarkAngle(360, 0), 0);
    EXPECT_EQ(BearingMarkAngle(725, 0), 5);
    // This result, 439, lies beyond one turn, unlike the folded results above.
    EXPECT_EQ(BearingMarkAngle(10, -90), 90 + 349);
}

TEST(SectorPie, PictureShowsTheSectorAndTheBearingLine)
{
    TPanelWidDir pie;
    // In a 51 x 51 widget the centre is (25, 25), and the probes lie 17 pixels from it in each
    // direction.
    pie.resize(51, 51);
    const QRgb fill = QColor(Qt::red).rgb(), back = pie.Look().Color.rgb();
    pie.SetWidthDir(60, 0);
    QImage img = pie.grab().toImage();
    EXPECT_EQ(img.pixel(25, 8), fill);    // up
    EXPECT_EQ(img.pixel(25, 42), back);   // down
    EXPECT_EQ(img.pixel(42, 25), back);

    pie.SetFlipped(true);
    img = pie.grab().toImage();
    EXPECT_EQ(img.pixel(25, 42), fill);
    EXPECT_EQ(img.pixel(25, 8), back);

    // A full 360-degree width fills all four probe points whatever the direction.
    pie.SetWidthDir(360, 123);
    for (QPoint p : {QPoint(25, 8), QPoint(25, 42), QPoint(8, 25), QPoint(42, 25)})
        EXPECT_EQ(pie.Picture().pixel(p), fill) << p.x() << "," << p.y();

    pie.SetBearOn(true);
    pie.SetBearMark(90);
    EXPECT_EQ(pie.Picture().pixel(40, 25), QColor(Qt::black).rgb());
    pie.SetBearMark(180);
    // Moving the mark redraws the sector, so the old line's pixel shows the fill again.
    EXPECT_EQ(pie.Picture().pixel(40, 25), fill);   // the old line is gone
    EXPECT_EQ(pie.Picture().pixel(25, 40), QColor(Qt::black).rgb());
    pie.SetBearMark(-1);
    EXPECT_EQ(pie.Mark(), 359);

    TPanelWidDir flat;
    flat.resize(0, 10);   // nothing to draw on
    flat.SetWidthDir(30, 30);
    // A widget with no width leaves an empty picture instead of drawing.
    EXPECT_TRUE(flat.Picture().size().isEmpty());
}

TEST(SectorPie, BoundToAHeadItRedrawsOnlyForAChangeAndWritesNothing)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    THeadPanelWidDir pie;
    pie.WidProp.IntParam = QStringLiteral("ScanWidth");
    pie.DirProp.IntParam = QStringLiteral("ScanDir");
    pie.WidProp.SetControl(&head);
    pie.DirProp.SetControl(&head);
    pie.Loaded();
    // After Loaded the pie shows the head's current ScanWidth and ScanDir values.
    EXPECT_EQ(pie.PieWidth(), 90);
    EXPECT_EQ(pie.Direction(), 0);
    int changed = 0;
    pie.OnChanged = [&](QObject*) { ++changed; };
    const int redraws = pie.Redraws();

    head.ScanDir()->SetValue(45);
    EXPECT_EQ(pie.Direction(), 45);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(pie.Redraws(), redraws + 1);

    // Writing a value equal to the current one neither notifies nor redraws.
    head.ScanWidth()->SetValue(90);   // written, but no change
    head.ScanDir()->SetValue(45);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(pie.Redraws(), redraws + 1);

    int clicks = 0;
    pie.OnClick = [&](QObject*) { ++clicks; };
    ShellTest::click(&pie);
    EXPECT_EQ(clicks, 1);
    // The counts match the test's own writes, one to ScanWidth and two to ScanDir, so neither the
    // bindings nor the click wrote to the head.
    EXPECT_EQ(head.SetCalls.value(QStringLiteral("ScanWidth")), 1);
    EXPECT_EQ(head.SetCalls.value(QStringLiteral("ScanDir")), 2);

    // A control that is no head leaves the pie unbound.
    QObject notAHead;
    // Binding to an object that is not a head clears the link, and later head changes no longer
    // reach the pie.
    pie.DirProp.SetControl(&notAHead);
    EXPECT_FALSE(pie.DirProp.IsLinked());
    EXPECT_EQ(pie.DirProp.Head(), nullptr);
    head.ScanWidth()->SetValue(30);
    EXPECT_EQ(pie.PieWidth(), 90);
}
