// The waterfall's Display and Cursor popups, offscreen: opened from the plot in its window,
// their edits reaching the plot, the cursor read-out's formats, and the popups' position, enable
// flag and visibility kept under the pane's key.

#include "core/registry_ctrl.h"
#include "instruments/sidescan/popup_side_cursor.h"
#include "instruments/sidescan/popup_side_display.h"
#include "instruments/sidescan/side_plot_popups.h"
#include "instruments/sidescan/side_plot_widget.h"
#include "instruments/sidescan/side_popup_logic.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace SidescanPopupsTest {

// All the popups' values are saved and read under this key.
const QString PopupsKey = QStringLiteral("Apps\\Sidescan\\Sidescan");

// A shown 400×300 plot window, globals with a sound velocity of 1500 given to the plot, and a
// registry over the rig's own hive.
struct PopupRig
{
    TConGlobals globals;
    TSidePlotWidget window;
    TSidePlot& plot = *window.Plot();
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};

    PopupRig()
    {
        // The popup forms are registered before the plot is asked to make one.
        RegisterSidePlotPopups();
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        globals.SetVOS(1500);
        plot.SetGlobals(&globals);
        window.resize(400, 300);
        window.show();
    }
    // The slot's form, cast; null if no form has been made yet.
    TfrmPopupSidescanDisplay* display()
    {
        return qobject_cast<TfrmPopupSidescanDisplay*>(plot.PopupSlot(TSidePlot::spDisplay).Form());
    }
    TfrmPopupSidescanCursor* cursor()
    {
        return qobject_cast<TfrmPopupSidescanCursor*>(plot.PopupSlot(TSidePlot::spCursor).Form());
    }
};

TEST(SidescanPopups, CursorRangeTextsFollowTheirUnitAndMagnitude)
{
    // The range, its unit index, whether time is shown instead, the sound velocity and the
    // expected text.
    struct Case
    {
        double range;
        int unit;
        bool msecs;
        double vos;
        const char* text;
    };
    // Decimals follow size: three under 10 (2.500), two up to 99 (12.50, 10.94), one from 100
    // (492.1, 109.4); in time, 75 at 1500 gives 2 × 75 / 1500 s = 100.0ms, and a velocity of 0
    // gives 0.000ms.
    const Case cases[] = {
        {-12.5, 0, false, 1500, "-12.50M"}, {150, 1, false, 1500, "492.1Ft"}, {75, 0, true, 1500, "100.0ms"},
        {2.5, 0, false, 1500, "2.500M"},    {10, 3, false, 1500, "10.94Yds"}, {-200, 2, false, 1500, "-109.4Fm"},
        {3, 0, true, 1500, "4.000ms"},      {3, 0, true, 0, "0.000ms"},       // no sound velocity: no time
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidePopupLogic::RangeText(c.range, c.unit, c.msecs, c.vos), QLatin1String(c.text))
            << c.range << " unit " << c.unit;
}

TEST(SidescanPopups, CursorPopupShowsRangeTimeAndPositionOrNA)
{
    PopupRig rig;
    rig.plot.ShowCursorForm(true);
    TfrmPopupSidescanCursor* c = rig.cursor();
    ASSERT_NE(c, nullptr);
    // The cursor popup's parent is the plot window.
    EXPECT_EQ(c->parentWidget(), &rig.window);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Cursor"));
    EXPECT_EQ(c->ClientSize(), QSize(169, 23));

    const TDateTime t = DateTimeToDouble(QDateTime(QDate(2026, 12, 14), QTime(12, 34, 56)));
    // Empty position strings show N/A, and the popup keeps its one-row height of 23.
    c->ShowValues(QString(), QString(), 0, -12.5, t);
    EXPECT_EQ(c->panRange->text(), QStringLiteral("-12.50M"));
    EXPECT_EQ(c->panTime->text(), QStringLiteral("14-Dec-2026 12:34:56"));
    EXPECT_EQ(c->panPosX->text(), QStringLiteral("N/A"));
    EXPECT_EQ(c->panPosY->text(), QStringLiteral("N/A"));
    EXPECT_EQ(c->ClientSize().height(), 23);

    // Given positions, the position panels show and the height grows to 45; unit 1 turns the 150
    // range into feet.
    c->ShowValues(QStringLiteral("E 500000.0"), QStringLiteral("N 6000000.0"), 1, 150, t);
    EXPECT_EQ(c->panRange->text(), QStringLiteral("492.1Ft"));
    EXPECT_EQ(c->panPosX->text(), QStringLiteral("E 500000.0"));
    EXPECT_EQ(c->ClientSize().height(), 45) << "the position panels show";

    // With the plot's millisecond scale on, the range is shown as time even though unit 0 is
    // passed.
    rig.plot.SetDisplayScaleAsMsecs(true);
    c->ShowValues(QString(), QString(), 0, 75, t);
    EXPECT_EQ(c->panRange->text(), QStringLiteral("100.0ms"));
}

TEST(SidescanPopups, DisplayPopupTakesThePlotsValuesAndEditsThem)
{
    PopupRig rig;
    rig.plot.SetGridOn(true);
    rig.plot.SetNGrid(5);
    rig.plot.SetScrollFactor(3);
    rig.plot.SetEventType(etDateTime);
    // NDetectsToPlot is set straight on the field; the others go through setters.
    rig.plot.NDetectsToPlot = 4;
    // The popup reads the plot's values when it opens.
    rig.plot.ShowDisplayForm(true);
    TfrmPopupSidescanDisplay* d = rig.display();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->parentWidget(), &rig.window);
    EXPECT_EQ(d->ClientSize(), QSize(224, 215));
    EXPECT_TRUE(d->chkGridOn->isChecked());
    EXPECT_EQ(d->seNGrid->value(), 5);
    EXPECT_EQ(d->seScrollFactor->value(), 3);
    EXPECT_EQ(d->se_NDetects->value(), 4);
    EXPECT_EQ(d->cmbEventType->currentIndex(), int(etDateTime));
    EXPECT_FALSE(d->ckDisplayScaleAsMsecs->isVisibleTo(d)) << "offered only when the plot asks";
    // Event text is off while neither event type is manual text, and date-time is not.
    EXPECT_FALSE(d->edEventText->isEnabled());

    // Each edit reaches the plot at once, with no OK step.
    d->chkGridOn->setChecked(false);
    EXPECT_FALSE(rig.plot.GridOn());
    d->seNGrid->setValue(7);
    EXPECT_EQ(rig.plot.NGrid(), 7);
    EXPECT_EQ(d->seNGrid->minimum(), 1) << "a grid count of 0 is never taken";
    d->seScrollFactor->setValue(2);
    EXPECT_EQ(rig.plot.ScrollFactor(), 2);
    d->se_NDetects->setValue(0);
    EXPECT_EQ(rig.plot.NDetectsToPlot, 0);
    d->seEventInterval->setValue(15);
    EXPECT_EQ(rig.plot.EventInterval(), 15);
    d->chkEventOn->setChecked(true);
    d->chkEventLineOn->setChecked(true);
    EXPECT_TRUE(rig.plot.EventOn());
    EXPECT_TRUE(rig.plot.EventLineOn());

    // Auto scroll holds the step box; unticked, the box's step is applied again.
    d->chkScrollAuto->setChecked(true);
    EXPECT_TRUE(rig.plot.AutoScroll);
    EXPECT_FALSE(d->seScrollFactor->isEnabled());
    // The plot's factor is changed behind the box; unticking auto re-applies the box's 2.
    rig.plot.SetScrollFactor(6);   // as AutoScroll would
    d->chkScrollAuto->setChecked(false);
    EXPECT_TRUE(d->seScrollFactor->isEnabled());
    EXPECT_EQ(rig.plot.ScrollFactor(), 2);

    // Manual text: offered while either list says so; Annotate sets that event's text.
    d->cmbEvent2Type->setCurrentIndex(etTxtManual);
    // Choosing manual text on the second list enables the text box and the Annotate button.
    EXPECT_EQ(rig.plot.Event2Type(), etTxtManual);
    EXPECT_TRUE(d->edEventText->isEnabled());
    EXPECT_TRUE(d->btnEventAdd->isEnabled());
    d->edEventText->setText(QStringLiteral("wreck"));
    // Annotate sets only the second event's text, since that is the manual one.
    d->btnEventAdd->click();
    EXPECT_EQ(rig.plot.Event2Text(), QStringLiteral("wreck"));
    EXPECT_TRUE(rig.plot.EventText().isEmpty()) << "the date-time event is not manual";
    // With both lists at none, the text box and button are disabled again.
    d->cmbEventType->setCurrentIndex(etNone);
    d->cmbEvent2Type->setCurrentIndex(etNone);
    EXPECT_FALSE(d->edEventText->isEnabled());
    EXPECT_FALSE(d->btnEventAdd->isEnabled());

    rig.plot.ShowDisplayForm(false);
    EXPECT_FALSE(rig.plot.DisplayFormVisible());
}

TEST(SidescanPopups, MillisecondBoxShowsWhenThePlotOffersIt)
{
    PopupRig rig;
    // ScaleMSecsOn is set before the popup opens, so the millisecond box is offered.
    rig.plot.ScaleMSecsOn = true;
    int fired = 0;
    rig.plot.OnDisplayAsMsecs = [&](TSidePlot*) { ++fired; };
    rig.plot.ShowDisplayForm(true);
    TfrmPopupSidescanDisplay* d = rig.display();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ckDisplayScaleAsMsecs->isVisibleTo(d));
    // Ticking the box sets the plot's millisecond scale and fires OnDisplayAsMsecs exactly once.
    d->ckDisplayScaleAsMsecs->setChecked(true);
    EXPECT_TRUE(rig.plot.DisplayScaleAsMsecs());
    EXPECT_EQ(fired, 1);
}

TEST(SidescanPopups, PositionsEnableFlagsAndVisibilityPersistUnderThePanesKey)
{
    {
        PopupRig rig;
        rig.plot.ShowDisplayForm(true);
        rig.plot.ShowCursorForm(true);
        ASSERT_NE(rig.display(), nullptr);
        ASSERT_NE(rig.cursor(), nullptr);
        // Moving the popup is kept in the slot's Posn, which the save writes.
        rig.display()->move(30, 40);
        // The cursor's enable flag is cleared and its popup is closed before the save, so both are
        // stored false.
        rig.plot.PopupSlot(TSidePlot::spCursor).Enable = false;
        rig.plot.ShowCursorForm(false);
        rig.plot.SaveSettings(&rig.reg, PopupsKey);
        EXPECT_TRUE(rig.reg.ReadBool(PopupsKey, QStringLiteral("DisplayFormVisible"), false));
        EXPECT_FALSE(rig.reg.ReadBool(PopupsKey, QStringLiteral("CursorFormVisible"), true));
        EXPECT_FALSE(rig.reg.ReadBool(PopupsKey, QStringLiteral("CursorFormEnable"), true));
        EXPECT_TRUE(rig.reg.ReadBool(PopupsKey, QStringLiteral("DisplayFormEnable"), false));
        EXPECT_EQ(rig.reg.ReadPoint(PopupsKey, QStringLiteral("DisplayFormPosn"), QPoint()),
                  rig.plot.PopupSlot(TSidePlot::spDisplay).Posn);
        EXPECT_NE(rig.plot.PopupSlot(TSidePlot::spDisplay).Posn, QPoint()) << "a move is kept";

        // The second rig has its own hive, so the first rig's values are copied across by hand.
        PopupRig again;
        again.reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        // The second rig reads the first one's values.
        for (const char* n : {"DisplayFormVisible", "CursorFormVisible"})
            again.reg.WriteBool(PopupsKey, QLatin1String(n), rig.reg.ReadBool(PopupsKey, QLatin1String(n), false));
        again.reg.WriteBool(PopupsKey, QStringLiteral("CursorFormEnable"), false);
        again.reg.WritePoint(PopupsKey, QStringLiteral("DisplayFormPosn"),
                             rig.reg.ReadPoint(PopupsKey, QStringLiteral("DisplayFormPosn"), QPoint()));
        // LoadSettings takes the flags and positions but opens nothing; RestorePopups then opens
        // only the popups saved visible.
        again.plot.LoadSettings(&again.reg, PopupsKey);
        EXPECT_FALSE(again.plot.PopupSlot(TSidePlot::spCursor).Enable);
        EXPECT_FALSE(again.plot.DisplayFormVisible()) << "loading opens nothing";
        again.plot.RestorePopups(&again.reg, PopupsKey);
        EXPECT_TRUE(again.plot.DisplayFormVisible());
        EXPECT_FALSE(again.plot.CursorFormVisible());
        EXPECT_EQ(again.plot.PopupSlot(TSidePlot::spDisplay).Posn, rig.plot.PopupSlot(TSidePlot::spDisplay).Posn);
    }
}

} // namespace SidescanPopupsTest
