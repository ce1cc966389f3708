// The positioning pane's form offscreen: its widgets follow the pane, its menu and popups toggle,
// its groups minimise, and it is registered for its class.

#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "positioning/register_positioning.h"
#include "quor_nav_rig.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_widget.h"
#include "support/pump.h"
#include "widgets/aled.h"
#include "widgets/head_controls.h"
#include "widgets/v4_bitmap.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTableWidget>

#include <memory>

using namespace QuorNavRig;

namespace {

// This is the form's settings key. Its "Head" value names the head that the pane binds to.
const QString formPath = QStringLiteral("Apps\\Positioning\\Positioning");

// The helper writes the head's name and key and shows the form at 900 by 700. It then pumps events
// until the pane has finished loading, so each test starts on a settled form.
std::unique_ptr<TbaQuorNavForm> shownForm(PaneConsoleFixture::PaneConsole& Console, bool Replaying = false)
{
    Console.reg.WriteString(formPath, QStringLiteral("Head"), QStringLiteral("QuorNav 90"));
    Console.headKey(HeadKey, QStringLiteral("QuorNav"), 90);
    auto form = Console.showForm<TbaQuorNavForm>(formPath, QStringLiteral("Positioning"), 900, 700, Replaying);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !form->Pane().Loading(); }));
    return form;
}

} // namespace

TEST(PositioningStatus, FormShowsTheStatusOnItsWidgets)
{
    PaneConsoleFixture::PaneConsole console;
    auto form = shownForm(console);
    TQuorNavPane& p = form->Pane();
    // A node timeout sets both status labels and makes the ping LED blink in red.
    p.NodeTimeout();
    EXPECT_EQ(form->Label(QuorNavPane::txNavHub)->text(), QStringLiteral("No NavHub"));
    EXPECT_EQ(form->Label(QuorNavPane::txHS4)->text(), QStringLiteral("No USBL"));
    EXPECT_TRUE(form->PingLed()->Blinking());
    EXPECT_EQ(form->PingLed()->FalseColor(), QColor(255, 0, 0));
    // Cell (1, 2) lands in grid item (1, 1), while cell (1, 0) becomes the header of grid column
    // 1.
    form->ShowCell(QuorNavPane::grPosQuorNav, 1, 2, QStringLiteral("4.000"));
    form->ShowCell(QuorNavPane::grPosQuorNav, 1, 0, QStringLiteral("Transducer Relative"));
    EXPECT_EQ(form->Grid(QuorNavPane::grPosQuorNav)->item(1, 1)->text(), QStringLiteral("4.000"));
    EXPECT_EQ(form->Grid(QuorNavPane::grPosQuorNav)->horizontalHeaderItem(1)->text(),
              QStringLiteral("Transducer Relative"));
    // The range and rate panels are bound to the node's parameters by name.
    EXPECT_EQ(form->RangePanel()->DispProp.Control(), &p.Node());
    // The range panel is bound to the node itself, and its caption ends in the unit and property
    // name.
    EXPECT_TRUE(form->RangePanel()->Caption().endsWith(QStringLiteral("m RangeScale")));
}

TEST(PositioningSettings, FormMenuPopupsAndGroups)
{
    PaneConsoleFixture::PaneConsole console;
    auto form = shownForm(console);
    TQuorNavPane& p = form->Pane();

    // PPI shown: the chart entries hidden; "PPI Display" toggles one popup, twice none.
    emit form->MainMenu()->aboutToShow();
    // While the PPI is shown, the menu hides the chart entries and shows the PPI entry.
    EXPECT_FALSE(form->MenuItem(TQuorNavPane::piChartDisplay)->isVisible());
    EXPECT_TRUE(form->MenuItem(TQuorNavPane::piPPIDisplay)->isVisible());
    form->MenuItem(TQuorNavPane::piPPIDisplay)->trigger();
    EXPECT_TRUE(p.ItemDown(TQuorNavPane::piPPIDisplay));
    form->MenuItem(TQuorNavPane::piPPIDisplay)->trigger();
    // The second trigger closes the popup, but ItemDown clears only after events are pumped.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !p.ItemDown(TQuorNavPane::piPPIDisplay); }));

    // The hooks of the other pieces are called from the menu.
    int appSetup = 0;
    // The hook is replaced by a counter, so the test sees that the menu action calls it exactly
    // once.
    p.Hooks.ToggleAppSetup = [&] { ++appSetup; };
    form->MainMenu()->findChild<QAction*>(QStringLiteral("bb_AppSetup"))->trigger();
    EXPECT_EQ(appSetup, 1);

    // "User Chart Features" switches between filling and a height of 16.
    QGroupBox* features = form->Group(TQuorNavPane::gpFeatures);
    // Toggling "Features" switches between a height of 16 and no limit. Toggling "Track Pos"
    // switches between 146 and 16.
    form->ToggleGroup(TQuorNavPane::gpFeatures);
    EXPECT_EQ(features->maximumHeight(), 16);
    form->ToggleGroup(TQuorNavPane::gpFeatures);
    EXPECT_EQ(features->maximumHeight(), QWIDGETSIZE_MAX);
    QGroupBox* tracked = form->Group(TQuorNavPane::gpTrackPos);
    form->ToggleGroup(TQuorNavPane::gpTrackPos);
    EXPECT_EQ(tracked->maximumHeight(), 146);
    form->ToggleGroup(TQuorNavPane::gpTrackPos);
    EXPECT_EQ(tracked->maximumHeight(), 16);
    // After these toggles, "Track Pos" ends minimised and "Features" open, so the saved flags are
    // true and false.
    form->SaveSettings();
    EXPECT_TRUE(console.reg.ReadBool(formPath, QStringLiteral("TrackPosMin"), false));
    EXPECT_FALSE(console.reg.ReadBool(formPath, QStringLiteral("ChartFeatureMin"), true));

    // "Display Chart" swaps the PPI for the chart.
    form->DisplayChartBox()->setChecked(true);
    // Checking the box hides the PPI and shows the chart part inside the form.
    EXPECT_FALSE(form->PPI()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->PartWidget(QuorNavPane::ptChart)->isVisibleTo(form.get()));
}

TEST(PositioningSettings, FormUnderAPlainMainWindowAndItsRegistration)
{
    // The class has to be registered before AppFormClasses holds a maker for atQuorNav.
    RegisterPositioning();
    const TAppFormClass& make = AppFormClasses()[atQuorNav];
    ASSERT_TRUE(make);
    EXPECT_EQ(AppFormClassName(atQuorNav), QStringLiteral("TbaQuorNavForm"));
    PaneConsoleFixture::PaneConsole console;
    console.reg.WriteString(formPath, QStringLiteral("Head"), QStringLiteral("QuorNav 90"));
    QMainWindow window;
    // The form is built through the registered maker and then handed to the main window, which
    // takes ownership on release.
    std::unique_ptr<TBasicAppForm> form(make(TAppFormArgs{nullptr, &console.reg, formPath, "Positioning", false}));
    auto* quorNav = dynamic_cast<TbaQuorNavForm*>(form.get());
    ASSERT_NE(quorNav, nullptr);
    window.setCentralWidget(form.release());
    window.resize(900, 700);
    window.show();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !quorNav->Pane().Loading(); }));
    // The node's key is made of "Heads\\" plus the "Head" value written above.
    EXPECT_EQ(quorNav->Pane().Node().Key, QStringLiteral("Heads\\QuorNav 90"));
}

TEST(PositioningStatus, PpiDrawsItsBackgroundInTheSchemeColour)
{
    PaneConsoleFixture::PaneConsole console;
    auto form = shownForm(console);
    TSonPlot& plot = form->PPI()->Plot();
    ASSERT_TRUE(plot.IsLoaded());
    // Entry 5 of the palette is the scheme's background colour.
    const QRgb background = PaletteRgb(plot.Palette()[5]);
    const auto painted = [&] {
        const QImage shot = form->PPI()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        qsizetype n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += (shot.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF);
        // A picture counts as painted when the matching pixels times 4 exceed its area; for
        // example, a 400 by 300 grab needs more than 30000 matching pixels.
        return n * 4 > qsizetype(shot.width()) * shot.height();   // most of the picture
    };
    EXPECT_TRUE(TestSupport::pumpUntil(painted)) << "the PPI's background is not entry 5 of its palette";
}
