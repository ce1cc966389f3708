// The profile picture's popups: each opens from its picture, shows what the picture holds,
// edits it (values outside a box's range never reach it), comes back where it was, and the
// three that follow the picture follow it.

#include "instruments/profiler/popup_profiler_cursor.h"
#include "instruments/profiler/popup_profiler_display.h"
#include "instruments/profiler/popup_profiler_markers.h"
#include "instruments/profiler/popup_profiler_pipe_setup.h"
#include "instruments/profiler/popup_profiler_pipetracker.h"
#include "instruments/profiler/popup_profiler_position.h"
#include "instruments/profiler/popup_profiler_roll_setup.h"
#include "instruments/profiler/popup_profiler_zoom.h"
#include "instruments/profiler/profiler_picture_popup_logic.h"
#include "prf_widget_fixture.h"
#include "sonar/marker_manager.h"
#include "support/pump.h"
#include "widgets/aled.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace PrfWidgetFixture;

namespace {

// Shows the popup and returns its form as a T. qobject_cast gives nullptr when the slot holds no
// form or a form of another class, so every caller checks the result with ASSERT_TRUE before using
// it.
template <class T>
T* prfPopupOpen(TPrfPlot& plot, TPrfPlot::TPrfPopup which)
{
    plot.ShowPopup(which, true);
    return qobject_cast<T*>(plot.PopupSlot(which).Form());
}

// What the popups may change, to see that opening them changes none of it.
QStringList prfPopupPictureState(TPrfPlot& p)
{
    // Each setting becomes one string in a fixed order, so two snapshots taken by this function
    // compare with a single EXPECT_EQ, and a failure prints which entry moved.
    QStringList s;
    s << QString::number(p.RangeScale()) << QString::number(p.DotSize()) << QString::number(p.TickSize())
      << QString::number(p.HeadSize()) << QString::number(p.NGrid()) << QString::number(p.RangeGridOn())
      << QString::number(p.RangeLabelsOn()) << QString::number(p.InterpolateOn)
      << QString::number(p.InterpolateDeltaMM) << QString::number(p.PipeXOffset()) << QString::number(p.PipeYOffset())
      << QString::number(p.PipeDiameter()) << QString::number(p.PipeThickness()) << QString::number(p.PipeEnabled())
      << QString::number(p.RollXOffset()) << QString::number(p.RollYOffset()) << QString::number(p.RollRotation())
      << QString::number(p.RollEnabled()) << QString::number(p.ZoomSizePct()) << QString::number(p.ZoomFactor())
      << QString::number(p.PlotCentre().x()) << QString::number(p.PlotCentre().y()) << QString::number(p.MouseMode());
    // One entry per head joins X, Y, Rotation, TimeCoor and visibility, so a change to any field
    // of any head alters the list.
    for (int k = 0; k < PlotHeadCount; ++k) {
        const TPrfHeadPos h = p.GetHeadPos(k);
        s << QStringLiteral("%1,%2,%3,%4,%5")
                 .arg(h.X)
                 .arg(h.Y)
                 .arg(h.Rotation)
                 .arg(h.TimeCoor)
                 .arg(p.GetHeadVisible(k));
    }
    // The on or off state of marker indices 0 to 3 ends the snapshot.
    for (int m = 0; m < 4; ++m)
        s << QString::number(p.Markers().GetMarkerOn(m));
    return s;
}

} // namespace

TEST(ProfilerPopups, PictureOpensEachAndRestoresThoseOpenAtTheSave)
{
    PictureWindow w;
    w.window.resize(600, 400);   // room for the popups, clear of the edges they snap to
    TPrfPlot& p = w.plot();
    // Values a popup shows at its ends, so a fill that wrote back would show.
    p.SetPipeDiameter(2.5);
    p.SetZoomSizePct(30);
    p.SetRollRotation(180);
    TPrfHeadPos h = p.GetHeadPos(phPriMaster);
    // The roll of 180 and the head rotation of -180 are the ends where, as
    // RotationEditsWrapAtTheirEnds shows, a typed 180 becomes -180 and -180 becomes 180. A popup
    // that filled its box and sent the value back would therefore change these values.
    h.Rotation = -180;
    p.SetHeadPos(phPriMaster, h);
    // Taken before any popup opens, so the comparison after the loop covers every opening.
    const QStringList before = prfPopupPictureState(p);

    // Each popup is moved 5 pixels right of the one before, so popup k sits at (100 + 5k, 60).
    // Markers at k = 3 gives 115 and RollSetup at k = 7 gives 135, the positions read back after
    // the save.
    int x = 100;
    for (int k = 0; k < TPrfPlot::PopupCount; ++k) {
        const auto which = TPrfPlot::TPrfPopup(k);
        // Every popup starts closed here, so the toggle opens it, and the assertion names the
        // popup on failure.
        p.TogglePopup(which);
        ASSERT_TRUE(p.PopupVisible(which)) << TPrfPlot::PopupNames[size_t(k)];
        TfrmPopup* f = p.PopupSlot(which).Form();
        EXPECT_EQ(f->windowTitle(), QString::fromLatin1(TPrfPlot::PopupCaptions[size_t(k)]));
        // The popups are children of the picture's window, so pos() and move() use that window's
        // coordinates, and those are what the save records.
        EXPECT_EQ(f->parentWidget(), &w.window);
        f->move(x, 60);
        x += 5;
    }
    // Opening and moving every popup must leave every picture setting as it was.
    EXPECT_EQ(prfPopupPictureState(p), before);

    // PopupEnable returns an assignable reference. Disabling keeps the display popup open, and the
    // save records the flag as DisplayFormEnable.
    p.PopupEnable(TPrfPlot::ppDisplay) = false;
    p.SetCursorFormVisible(false);   // closed before the save: not restored
    // After flushReleases, a hidden popup's slot holds no form, as the end of this test checks, so
    // the save sees the cursor popup as closed.
    flushReleases();
    p.SaveSettings(&w.reg, PrfWidgetAppKey);
    EXPECT_EQ(w.reg.ReadPoint(PrfWidgetAppKey, QStringLiteral("MarkerFormPosn"), {}), QPoint(115, 60));
    EXPECT_EQ(w.reg.ReadPoint(PrfWidgetAppKey, QStringLiteral("RollSetupFormPosn"), {}), QPoint(135, 60));
    // Each default is the opposite of the expected value, so a key the save never wrote fails the
    // check instead of passing on the default.
    EXPECT_FALSE(w.reg.ReadBool(PrfWidgetAppKey, QStringLiteral("DisplayFormEnable"), true));
    EXPECT_TRUE(w.reg.ReadBool(PrfWidgetAppKey, QStringLiteral("PipeSetupFormEnable"), false));
    EXPECT_FALSE(w.reg.ReadBool(PrfWidgetAppKey, QStringLiteral("CursorFormVisible"), true));
    EXPECT_TRUE(w.reg.ReadBool(PrfWidgetAppKey, QStringLiteral("ZoomFormVisible"), false));

    // A new picture on the same settings opens the seven again, where they were.
    PictureWindow again;
    again.window.resize(600, 400);
    TPrfPlot& q = again.plot();
    q.LoadSettings(&w.reg, PrfWidgetAppKey);
    // Popups are restored after the settings load, from the same registry and key.
    q.RestorePopups(&w.reg, PrfWidgetAppKey);
    EXPECT_FALSE(q.CursorFormVisible());
    // Visibility and enable are separate: the display popup reopens below although it stays
    // disabled.
    EXPECT_FALSE(q.PopupEnable(TPrfPlot::ppDisplay));
    for (auto which : {TPrfPlot::ppDisplay, TPrfPlot::ppPosition, TPrfPlot::ppMarkers, TPrfPlot::ppZoomSetup,
                       TPrfPlot::ppPipetracker, TPrfPlot::ppPipeSetup, TPrfPlot::ppRollSetup}) {
        ASSERT_TRUE(q.PopupVisible(which)) << TPrfPlot::PopupNames[which];
        // The position key is the popup's name plus "FormPosn", the same pattern as
        // "MarkerFormPosn" and "RollSetupFormPosn" above.
        const QString posn = QString::fromLatin1(TPrfPlot::PopupNames[which]) + "FormPosn";
        EXPECT_EQ(q.PopupSlot(which).Form()->pos(), w.reg.ReadPoint(PrfWidgetAppKey, posn, {}));
    }

    // Hiding releases: the picture's Set False and the slot agree.
    p.SetRollSetupFormVisible(false);
    flushReleases();
    EXPECT_FALSE(p.RollSetupFormVisible());
    // After the release the slot no longer holds the form, not just a hidden one.
    EXPECT_EQ(p.PopupSlot(TPrfPlot::ppRollSetup).Form(), nullptr);
}

TEST(ProfilerPopups, RotationEditsWrapAtTheirEnds)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    auto* roll = prfPopupOpen<TfrmPopupProfilerRollSetup>(p, TPrfPlot::ppRollSetup);
    auto* pos = prfPopupOpen<TfrmPopupProfilerPosition>(p, TPrfPlot::ppPosition);
    ASSERT_TRUE(roll && pos);
    // The slave head is chosen so the master's rotation can be shown untouched at the end.
    pos->lbHead->setCurrentIndex(phPriSlave);
    const struct
    {
        const char* typed;
        double applied;
    } cases[] = {{"180", -180}, {"12.5", 12.5}, {"-180", 180}, {"179.9", 179.9}};
    for (const auto& c : cases) {
        typeInto(roll->seHeadRotation, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(p.RollRotation(), c.applied) << c.typed;
        // The roll popup also writes the console's roll offset, which the roll setup test shows
        // flowing back into the picture.
        EXPECT_DOUBLE_EQ(w.globals.RollOffset(), c.applied) << c.typed;
        // The box then shows the applied value, not the typed one.
        EXPECT_DOUBLE_EQ(roll->seHeadRotation->value(), c.applied) << c.typed;

        // The position popup's rotation box follows the same rule for the chosen head.
        typeInto(pos->seHeadRotation, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(p.GetHeadPos(phPriSlave).Rotation, c.applied) << c.typed;
        EXPECT_DOUBLE_EQ(pos->seHeadRotation->value(), c.applied) << c.typed;
    }
    EXPECT_DOUBLE_EQ(p.GetHeadPos(phPriMaster).Rotation, 0);   // only the chosen head
}

TEST(ProfilerPopups, RollSetupEditsTheRollCentreAndFollowsTheConsoleRollOffset)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    p.SetRollXOffset(-1500);
    auto* f = prfPopupOpen<TfrmPopupProfilerRollSetup>(p, TPrfPlot::ppRollSetup);
    ASSERT_TRUE(f);
    // The box shows the stored offset divided by 1000: -1500 reads -1.5, and typing 2.3 below
    // stores 2300.
    EXPECT_DOUBLE_EQ(f->seHeadCentreX->value(), -1.5);

    typeInto(f->seHeadCentreX, QStringLiteral("2.3"));
    typeInto(f->seHeadCentreY, QStringLiteral("-0.4"));
    EXPECT_DOUBLE_EQ(p.RollXOffset(), 2300);
    EXPECT_DOUBLE_EQ(p.RollYOffset(), -400);
    // "2" and "25" are accepted, the "0" that would make 250 is refused, so 25 is applied as
    // 25000.
    typeInto(f->seHeadCentreY, QStringLiteral("250"));   // beyond 200: refused key by key
    EXPECT_DOUBLE_EQ(p.RollYOffset(), 25000);
    // Clicking the checkbox turns the roll on, and RollDrawn confirms the picture now draws it.
    f->chkRollPosEnable->click();
    EXPECT_TRUE(p.RollEnabled());
    EXPECT_TRUE(p.RollDrawn());

    // The console's roll offset set elsewhere shows in the box and reaches the picture.
    w.globals.SetRollOffset(-7.5);
    EXPECT_DOUBLE_EQ(f->seHeadRotation->value(), -7.5);
    EXPECT_DOUBLE_EQ(p.RollRotation(), -7.5);
    // ... but not while the box is being typed in.
    w.window.activateWindow();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return w.window.isActiveWindow(); }));
    f->seHeadRotation->setFocus();
    ASSERT_TRUE(f->seHeadRotation->hasFocus());
    w.globals.SetRollOffset(3);
    // While the box has focus it keeps -7.5, but the picture still takes the new offset of 3.
    EXPECT_DOUBLE_EQ(f->seHeadRotation->value(), -7.5);
    EXPECT_DOUBLE_EQ(p.RollRotation(), 3);

    // Gone, it hears the offset no more.
    p.SetRollSetupFormVisible(false);
    flushReleases();
    w.globals.SetRollOffset(1);
    // The picture follows the offset on its own, so only the released popup stopped listening.
    EXPECT_DOUBLE_EQ(p.RollRotation(), 1);
}

TEST(ProfilerPopups, PipeSetupEditsThePipeWithinItsRanges)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    auto* f = prfPopupOpen<TfrmPopupProfilerPipetrackerSetup>(p, TPrfPlot::ppPipeSetup);
    ASSERT_TRUE(f);
    // These are the boxes' values before any edit: diameter 1.0 and thickness 10.
    EXPECT_DOUBLE_EQ(f->seDiameter->value(), 1.0);
    EXPECT_EQ(f->seThickness->value(), 10);

    typeInto(f->seXOffset, QStringLiteral("-2.5"));
    typeInto(f->seYOffset, QStringLiteral("1.5"));
    typeInto(f->seDiameter, QStringLiteral("0.8"));
    typeInto(f->seThickness, QStringLiteral("4"));
    // The checkbox turns the pipe on, and PipeDrawn confirms the picture draws it.
    f->chkEnabled->click();
    EXPECT_DOUBLE_EQ(p.PipeXOffset(), -2.5);
    EXPECT_DOUBLE_EQ(p.PipeYOffset(), 1.5);
    EXPECT_DOUBLE_EQ(p.PipeDiameter(), 0.8);
    EXPECT_EQ(p.PipeThickness(), 4u);
    EXPECT_TRUE(p.PipeEnabled());
    EXPECT_TRUE(p.PipeDrawn());

    typeInto(f->seThickness, QStringLiteral("45"));   // "4" then a refused "5"
    EXPECT_EQ(p.PipeThickness(), 4u);
    typeInto(f->seXOffset, QStringLiteral("12"));     // "1" then a refused "2"
    EXPECT_DOUBLE_EQ(p.PipeXOffset(), 1);
}

TEST(ProfilerPopups, PipetrackerShowsTheRecordAndGreysWhatGoesStale)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    p.SetPipeXOffset(0.5);
    p.SetPipeYOffset(-1);
    auto* f = prfPopupOpen<TfrmPopupProfilerPipetracker>(p, TPrfPlot::ppPipetracker);
    ASSERT_TRUE(f);
    // The popup's timer joins the window's timer list, so each w.timers.Tick() below drives it.
    EXPECT_EQ(f->Timer->TimerList(), &w.timers);

    TPipetrackerRec r;
    // With only the burial bit set, only burial is shown: 0.256 at two decimals reads "0.26m", and
    // the other three read N/A.
    r.Flags = TPipetrackerRec::BurialBit;
    r.Lateral = 1;
    r.Burial = 0.256;
    w.globals.SetPipeTracker(r);
    EXPECT_EQ(f->panBur->text(), QStringLiteral("0.26m"));
    for (QLabel* l : {f->panLat, f->panVer, f->panAlt})
        EXPECT_EQ(l->text(), QStringLiteral("N/A"));
    // A record with a valid value lights the LED green.
    EXPECT_TRUE(f->rxLED->Value());
    EXPECT_EQ(f->rxLED->TrueColor(), QColor(0, 255, 0));

    r.Flags = TPipetrackerRec::LateralBit | TPipetrackerRec::VerticalBit | TPipetrackerRec::AltitudeBit;
    r.Vertical = 2;
    r.Altitude = 3.5;
    w.globals.SetPipeTracker(r);
    // Read-outs add the pipe offsets set above: lateral 1 + 0.5 = 1.50, vertical 2 - 1 = 1.00,
    // altitude 3.5 - 1 = 2.50.
    EXPECT_EQ(f->panLat->text(), QStringLiteral("1.50m"));   // moved by the pipe offsets
    EXPECT_EQ(f->panVer->text(), QStringLiteral("1.00m"));
    EXPECT_EQ(f->panAlt->text(), QStringLiteral("2.50m"));
    // The burial bit is now clear, so burial reads N/A even though r.Burial still holds 0.256.
    EXPECT_EQ(f->panBur->text(), QStringLiteral("N/A"));

    r.Flags = 0;
    w.globals.SetPipeTracker(r);
    // With no flag set, the record still arrives, and the LED's true colour turns red.
    EXPECT_EQ(f->rxLED->TrueColor(), QColor(255, 0, 0));   // a record with nothing valid

    // A tick puts the LED out; three more without a record grey the panels, which keep their text.
    w.timers.Tick();
    EXPECT_FALSE(f->rxLED->Value());
    // One tick puts the LED out but does not grey the panels yet.
    EXPECT_TRUE(f->panLat->styleSheet().isEmpty());
    w.timers.Tick();
    w.timers.Tick();
    EXPECT_TRUE(f->panLat->styleSheet().isEmpty());
    w.timers.Tick();
    // The fourth tick without a record greys all four panels at once.
    for (QLabel* l : {f->panLat, f->panVer, f->panAlt, f->panBur})
        EXPECT_TRUE(l->styleSheet().contains(QStringLiteral("grey")));
    // Greying keeps the text, and the last record had no flags, so it is N/A.
    EXPECT_EQ(f->panLat->text(), QStringLiteral("N/A"));
    w.globals.SetPipeTracker(r);
    // A new record removes the grey at once.
    EXPECT_TRUE(f->panLat->styleSheet().isEmpty());

    // Released, it leaves the list and the timer.
    p.SetPipetrackerFormVisible(false);
    flushReleases();
    // After the release only one notify client remains, the picture itself, and the timer has
    // none.
    EXPECT_EQ(w.globals.PipeTrackerNotify.Count(), 1);   // the picture's own
    EXPECT_EQ(w.timers.ClientCount(), 0);
}

TEST(ProfilerPopups, ZoomSetupAndDisplayEditThePicture)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    auto* z = prfPopupOpen<TfrmPopupProfilerZoom>(p, TPrfPlot::ppZoomSetup);
    ASSERT_TRUE(z);
    typeInto(z->seZoomSize, QStringLiteral("25"));
    typeInto(z->seZoomFactor, QStringLiteral("4"));
    EXPECT_EQ(p.ZoomSizePct(), 25);
    EXPECT_EQ(p.ZoomFactor(), 4);
    EXPECT_EQ(p.Zoom().ClientWidth(), 16);
    typeInto(z->seZoomSize, QStringLiteral("3"));   // below 5: never applied
    EXPECT_EQ(p.ZoomSizePct(), 25);

    auto* d = prfPopupOpen<TfrmPopupProfilerDisplay>(p, TPrfPlot::ppDisplay);
    ASSERT_TRUE(d);
    int redraws = 0;
    // Redrawn emissions are counted to tell settings that redraw apart from those that wait for
    // the next line.
    QObject::connect(&p, &TPrfPlot::Redrawn, [&] { ++redraws; });
    // The interpolation settings count from the next line: no redraw.
    d->chkInterpolated->click();
    typeInto(d->seInterpolateDelta, QStringLiteral("250"));
    EXPECT_TRUE(p.InterpolateOn);
    EXPECT_EQ(p.InterpolateDeltaMM, 250);
    EXPECT_EQ(redraws, 0);

    // Pointer-to-member getters on TBasicPrfPlot let one loop check each display box against the
    // matching picture setting.
    const struct
    {
        QSpinBox* box;
        const char* typed;
        int (TBasicPrfPlot::*get)() const;
        int expected;
    } boxes[] = {{d->seDotSize, "3", &TBasicPrfPlot::DotSize, 3},
                 {d->seDotSize, "12", &TBasicPrfPlot::DotSize, 1},   // 1..9: "2" refused after "1"
                 {d->seTickSize, "7", &TBasicPrfPlot::TickSize, 7},
                 {d->seHeadSize, "15", &TBasicPrfPlot::HeadSize, 15},
                 {d->seNGrid, "6", &TBasicPrfPlot::NGrid, 6}};
    for (const auto& b : boxes) {
        typeInto(b.box, QString::fromLatin1(b.typed));
        EXPECT_EQ((p.*b.get)(), b.expected) << b.typed;
    }
    // Unlike the interpolation settings, the size and grid boxes do cause redraws.
    EXPECT_GT(redraws, 0);
    // The current states are read first, so each click is checked as a toggle whatever the
    // defaults are.
    const bool grid = p.RangeGridOn(), labels = p.RangeLabelsOn();
    d->chkGridOn->click();
    d->chkLabelsOn->click();
    EXPECT_EQ(p.RangeGridOn(), !grid);
    EXPECT_EQ(p.RangeLabelsOn(), !labels);
}

TEST(ProfilerPopups, MarkersReadOutInTheScalesFormatAndClearToTheOrigin)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    TMarkerManager& m = p.Markers();
    m.SetMarkerPos(TPrfPlot::MarkerA, {1234.5678, -500});
    m.SetMarkerPos(TPrfPlot::MarkerB, {3000, 260});
    m.SetMarkerPos(TPrfPlot::MarkerLine, {1234.5678, -500});
    // The line starts at A's position and takes B's position as its size.
    m.SetMarkerSize(TPrfPlot::MarkerLine, {3000, 260});
    auto* f = prfPopupOpen<TfrmPopupProfilerMarkers>(p, TPrfPlot::ppMarkers);
    ASSERT_TRUE(f);
    // Until markers are switched on, their read-outs show "n/a".
    EXPECT_EQ(f->panMarker1Range->text(), QStringLiteral("n/a"));
    EXPECT_EQ(f->panDeltaRange->text(), QStringLiteral("n/a"));

    // These two clicks turn on A and B, and with both on the line turns on too.
    f->sbMarker1->click();
    f->sbMarker2->click();
    EXPECT_TRUE(m.GetMarkerOn(TPrfPlot::MarkerA));
    EXPECT_TRUE(m.GetMarkerOn(TPrfPlot::MarkerLine));   // both show: so does the line
    const struct
    {
        uint32_t scale;
        const char* ax;
        const char* dy;
    } scales[] = {{9999, "1.235", "0.760"}, {10000, "1.23", "0.76"}, {99999, "1.23", "0.76"}, {100000, "1.2", "0.8"}};
    for (const auto& s : scales) {
        p.SetRangeScale(s.scale);
        // Read-outs are refreshed explicitly after each scale change, before they are compared.
        f->UpdateReadouts();
        EXPECT_EQ(f->panMarker1Range->text(), QString::fromLatin1(s.ax)) << s.scale;
        EXPECT_EQ(f->panDeltaBearing->text(), QString::fromLatin1(s.dy)) << s.scale;
    }
    // B's bearing of 260 at the last scale, 100000, has one decimal: 0.3.
    EXPECT_EQ(f->panMarker2Bearing->text(), QStringLiteral("0.3"));

    // Clearing A puts A and the line's start at the origin and hides the line.
    f->sbMarker1->click();
    EXPECT_FALSE(m.GetMarkerOn(TPrfPlot::MarkerA));
    EXPECT_FALSE(m.GetMarkerOn(TPrfPlot::MarkerLine));
    EXPECT_EQ(m.GetMarkerPos(TPrfPlot::MarkerA), (TDblPair{0, 0}));
    EXPECT_EQ(m.GetMarkerPos(TPrfPlot::MarkerLine), (TDblPair{0, 0}));
    // Clearing A leaves the line's size, which is B's position, untouched.
    EXPECT_EQ(m.GetMarkerSize(TPrfPlot::MarkerLine), (TDblPair{3000, 260}));
    EXPECT_EQ(f->panMarker1Range->text(), QStringLiteral("n/a"));
    EXPECT_EQ(f->panDeltaRange->text(), QStringLiteral("n/a"));
    // B's range of 3000 still reads at the one-decimal format of scale 100000.
    EXPECT_EQ(f->panMarker2Range->text(), QStringLiteral("3.0"));
    f->sbMarker2->click();
    // Clearing B zeroes the line's size in the same way.
    EXPECT_EQ(m.GetMarkerSize(TPrfPlot::MarkerLine), (TDblPair{0, 0}));

    // Dragged with the mouse, a marker's read-out follows the cursor.
    f->sbMarker1->click();
    p.SetRangeScale(1200);   // 100 mm a pixel again
    // A was cleared to the origin, so the press lands on A at the origin's pixel.
    const QPoint at = p.LogicalToPixel({0, 0});
    moveTo(&w.window, at, Qt::NoButton);   // a press takes the marker under the pointer
    press(&w.window, at);
    EXPECT_EQ(p.DragMarker(), TPrfPlot::MarkerA);
    // Ten pixels right at 100 mm a pixel is 1000, read at three decimals for a scale under 10000:
    // "1.000".
    moveTo(&w.window, at + QPoint(10, 0));
    release(&w.window, at + QPoint(10, 0));
    // Events are processed so the popup receives the marker's update before its text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->panMarker1Range->text(), QStringLiteral("1.000"));
}

TEST(ProfilerPopups, PositionEditsTheChosenHeadAndTheCentre)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    TPrfHeadPos h{1234, -20, 10, 77};
    p.SetHeadPos(phSecSlave, h);
    auto* f = prfPopupOpen<TfrmPopupProfilerPosition>(p, TPrfPlot::ppPosition);
    ASSERT_TRUE(f);
    // With the secondary pair on, the list holds four heads, and the first one is selected when
    // the popup opens.
    ASSERT_EQ(f->lbHead->count(), 4);
    EXPECT_EQ(f->lbHead->currentText(), QStringLiteral("Pri Master"));
    f->lbHead->setCurrentIndex(phSecSlave);
    // X of 1234 divided by 1000 is shown at two decimals, as 1.23.
    EXPECT_DOUBLE_EQ(f->seHeadCentreX->value(), 1.23);
    EXPECT_DOUBLE_EQ(f->seHeadRotation->value(), 10);
    EXPECT_FALSE(f->chkHeadVisible->isChecked());

    // One field at a time: the others, TimeCoor among them, are kept as they are.
    typeInto(f->seHeadCentreY, QStringLiteral("0.55"));
    h = p.GetHeadPos(phSecSlave);
    EXPECT_EQ(h.X, 1234);
    EXPECT_EQ(h.Y, 550);
    EXPECT_EQ(h.TimeCoor, 77);
    typeInto(f->seHeadCentreX, QStringLiteral("-3.02"));
    EXPECT_EQ(p.GetHeadPos(phSecSlave).X, -3020);
    f->chkHeadVisible->click();
    EXPECT_TRUE(p.GetHeadVisible(phSecSlave));

    typeInto(f->seDispCentreX, QStringLiteral("-10"));
    typeInto(f->seDispCentreY, QStringLiteral("20"));
    EXPECT_EQ(p.PlotCentre(), QPoint(-10, 20));
    typeInto(f->seDispCentreY, QStringLiteral("300"));   // "30", then "0" refused
    EXPECT_EQ(p.PlotCentre(), QPoint(-10, 30));

    // A change made elsewhere shows at the picture's next redraw.
    p.SetHeadPos(phSecSlave, TPrfHeadPos{500, 600, -45, 0});
    // Y of 600 divided by 1000 reads 0.6. The display centre box keeps 30 because only the head
    // changed.
    EXPECT_DOUBLE_EQ(f->seHeadCentreY->value(), 0.6);
    EXPECT_DOUBLE_EQ(f->seHeadRotation->value(), -45);
    EXPECT_EQ(f->seDispCentreY->value(), 30);
}

TEST(ProfilerPopups, PositionOffersOnlyThePrimaryPairWithoutASecondOne)
{
    PictureWindow w;
    w.plot().SecondaryPair = false;
    auto* f = prfPopupOpen<TfrmPopupProfilerPosition>(w.plot(), TPrfPlot::ppPosition);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->lbHead->count(), 2);
    EXPECT_EQ(f->lbHead->itemText(0), QStringLiteral("Pri Master"));
    EXPECT_EQ(f->lbHead->itemText(1), QStringLiteral("Pri Slave"));
}

TEST(ProfilerPopups, PositionButtonsLetTheMouseDragTheHeadOrTheCentre)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    p.SetUnits(1);   // feet: the head still follows the cursor
    auto* f = prfPopupOpen<TfrmPopupProfilerPosition>(p, TPrfPlot::ppPosition);
    ASSERT_TRUE(f);
    f->lbHead->setCurrentIndex(phPriSlave);

    f->sbHeadCentre->click();
    // The head-centre button sets the popup's mouse mode and shows a size-all cursor over the
    // window.
    EXPECT_EQ(f->MouseMode(), TfrmPopupProfilerPosition::mmHeadCentre);
    EXPECT_EQ(w.window.cursor().shape(), Qt::SizeAllCursor);
    f->sbDispCentre->click();   // one button at a time
    EXPECT_FALSE(f->sbHeadCentre->isChecked());
    f->sbHeadCentre->click();
    EXPECT_FALSE(f->sbDispCentre->isChecked());

    const QPoint at(40, 20);
    // The drag starts away from the head. After the move the head sits so that its position,
    // scaled by UnitFactor, maps back exactly to the cursor pixel.
    press(&w.window, QPoint(30, 30));
    moveTo(&w.window, at);
    const TDblPair logical = p.PixelToLogical(at);
    const TPrfHeadPos h = p.GetHeadPos(phPriSlave);
    EXPECT_EQ(p.LogicalToPixel({h.X * p.UnitFactor(), h.Y * p.UnitFactor()}), at);
    // The boxes show the logical point divided by UnitFactor and by 1000. The 0.005 tolerance
    // allows for their two-decimal rounding.
    EXPECT_NEAR(f->seHeadCentreX->value(), logical[0] / p.UnitFactor() / 1000, 0.005);
    EXPECT_NEAR(f->seHeadCentreY->value(), logical[1] / p.UnitFactor() / 1000, 0.005);
    // A head drag is not a measurement.
    EXPECT_FALSE(p.Measuring());
    release(&w.window, at);
    EXPECT_EQ(p.GetHeadPos(phPriMaster).X, PrfLineFixture::FixtureHeadPos.X);   // the chosen head only

    // "Dc": the drag moves the origin, and the centre boxes show it.
    f->sbDispCentre->click();
    press(&w.window, QPoint(16, 48));
    // With the display-centre button on, pressing and releasing at (16, 48) moves the origin
    // there.
    release(&w.window, QPoint(16, 48));
    EXPECT_EQ(p.Origin(), QPoint(16, 48));
    EXPECT_EQ(f->seDispCentreX->value(), p.PlotCentre().x());
    EXPECT_EQ(f->seDispCentreY->value(), -25);

    // Gone, the popup gives the mouse back.
    p.SetPositionFormVisible(false);
    flushReleases();
    // Releasing the popup puts the picture's mouse mode back to 0 and the cursor back to an arrow.
    EXPECT_EQ(p.MouseMode(), 0);
    EXPECT_EQ(w.window.cursor().shape(), Qt::ArrowCursor);
}

TEST(ProfilerPopups, CursorFollowsThePointer)
{
    PictureWindow w;
    TPrfPlot& p = w.plot();
    auto* f = prfPopupOpen<TfrmPopupProfilerCursor>(p, TPrfPlot::ppCursor);
    ASSERT_TRUE(f);
    moveTo(&w.window, QPoint(42, 22), Qt::NoButton);
    QString x, y;
    // FormatCursor fills x and y in place. The popup must show exactly the picture's own strings
    // for the pointer's position.
    p.FormatCursor(x, y);
    EXPECT_EQ(f->panX->text(), x);
    EXPECT_EQ(f->panY->text(), y);
    EXPECT_EQ(x, QStringLiteral("1.000"));
    EXPECT_EQ(y, QStringLiteral("-1.000"));
}
