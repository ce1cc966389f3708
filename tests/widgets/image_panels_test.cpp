/*
 * Tests the image-panel widgets and the spin state machine behind the spin panels. TSpinState is
 * driven without real timers: hold replays the actions it returns on a millisecond counter, so
 * repeat timings can be checked exactly. The widget tests fill image lists with the panel-image
 * helpers. They then check the rectangles a template yields, the tint painted into them, caption
 * redraw counting, mouse handling on the spin buttons, LED pictures, LED blinking through a
 * TTimerList, and the transparent panel's painting attributes. ruler and columns let a fitted
 * image be read back column by column.
 */
#include "core/timer_list.h"
#include "widgets/aled.h"
#include "widgets/img_panel.h"
#include "widgets/panel_images.h"
#include "widgets/spin_img_panel.h"
#include "widgets/spin_state.h"
#include "widgets/transparent_panel.h"

#include "support/widget_events.h"

#include <gtest/gtest.h>


#include <vector>

namespace {

// One recorded spin: the simulated millisecond and the Increment in force at that moment.
struct Step { int ms, step; };

// Drives the state machine on a simulated clock for holdMs, returning every step taken.
std::vector<Step> hold(TSpinState& s, int holdMs, int button = 1)
{
    std::vector<Step> steps;
    // -1 means no timer is running; the clock starts at 0, so it never matches.
    int due = -1;   // when the timer fires next
    int interval = 0;
    // Applies one action in the order stop, start, spin. A start replaces any earlier due time,
    // and a spin records the current Increment.
    const auto apply = [&](const TSpinAction& a, int now) {
        if (a.StopTimer)
            due = -1;
        if (a.StartTimer > 0) {
            interval = a.StartTimer;
            due = now + interval;
        }
        if (a.Spin)
            steps.push_back({now, s.Increment});
    };
    apply(s.Press(button), 0);
    // Each millisecond, a due timer is rescheduled at the same interval before its action runs, so
    // an action that starts a new interval overrides it and one that stops clears it.
    for (int now = 1; now <= holdMs; ++now) {
        if (due == now) {
            due = now + interval;
            apply(s.TimerFired(), now);
        }
    }
    // The release is applied at the last millisecond, so its step is recorded too if it spins.
    apply(s.Release(), holdMs);
    return steps;
}

} // namespace

TEST(ImagePanels, SpinRepeatsThenAccelerates)
{
    TSpinState s;
    s.Delay = 200;
    s.Speed = 100;
    s.Increment = 1;
    s.AccelDelay = 500;
    s.AccelIncrement = 5;
    // Traced: the press spins at 0 and starts the 200 delay. At 200 the timer fires without a spin
    // and the interval becomes 100, so repeats come at 300, 400 and so on. From 700, 500 after the
    // delay ended, the step is 5.
    const std::vector<Step> steps = hold(s, 1050);
    const std::vector<std::pair<int, int>> expected = {
        {0, 1}, {300, 1}, {400, 1}, {500, 1}, {600, 1}, {700, 5}, {800, 5}, {900, 5}, {1000, 5}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].ms, expected[i].first) << i;
        EXPECT_EQ(steps[i].step, expected[i].second) << i;
    }
    EXPECT_EQ(s.Increment, 1) << "the step returns on release";
    EXPECT_FALSE(s.Pressed());

    // and again from the start on the next press
    EXPECT_EQ(hold(s, 650).back().step, 1);
}

TEST(ImagePanels, SpinWithoutDelayOrSpeedNeverRepeats)
{
    // A zero delay or a zero speed leaves only the press's own step, however long the hold.
    for (auto [delay, speed] : {std::pair{0, 100}, std::pair{200, 0}}) {
        TSpinState s;
        s.Delay = delay;
        s.Speed = speed;
        EXPECT_EQ(hold(s, 2000).size(), 1u) << delay << " " << speed;
    }
}

TEST(ImagePanels, DraggingOntoTheOtherButtonReversesTheRepeats)
{
    TSpinState s;
    EXPECT_TRUE(s.Press(0).Spin);
    // The timer from the first press keeps running; the second press only changes which button
    // repeats.
    const TSpinAction again = s.Press(1);   // moved onto the right button while held
    EXPECT_FALSE(again.Spin);
    EXPECT_EQ(again.StartTimer, 0);
    s.TimerFired();   // end of the first delay
    const TSpinAction repeat = s.TimerFired();
    EXPECT_TRUE(repeat.Spin);
    EXPECT_EQ(repeat.Button, 1);
}

// ---- the widgets

namespace {

// An image whose column x has the colour (x, 0, 0), to see where columns went.
QImage ruler(int width, int height = 4)
{
    // ARGB32 stores qRgb exactly, so red reads back as x while x stays under 256.
    QImage img(width, height, QImage::Format_ARGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            img.setPixel(x, y, qRgb(x, 0, 0));
    return img;
}

std::vector<int> columns(const QImage& img)
{
    std::vector<int> out;
    for (int x = 0; x < img.width(); ++x)
        out.push_back(qRed(img.pixel(x, 0)));
    return out;
}

void press(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton)
{
    ShellTest::mouse(&w, type, at, Qt::LeftButton, held);
}

} // namespace

TEST(ImagePanels, ImagesAreFittedKeepingBothEnds)
{
    // Widening repeats a middle column: 6 to 10 keeps 0..2 and 4..5 and shows column 3 five times.
    // Narrowing drops middle columns: 10 to 6 keeps three from each end. An equal width is
    // unchanged.
    EXPECT_EQ(columns(FitImage(ruler(6), 10)), (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 3, 4, 5}));
    EXPECT_EQ(columns(FitImage(ruler(7), 9)), (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 5, 6}));
    EXPECT_EQ(columns(FitImage(ruler(10), 6)), (std::vector<int>{0, 1, 2, 7, 8, 9}));
    EXPECT_EQ(columns(FitImage(ruler(10), 7)), (std::vector<int>{0, 1, 2, 3, 7, 8, 9}));
    EXPECT_EQ(columns(FitImage(ruler(5), 5)), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ImagePanels, TheTemplateMarksTheTextAreaAndTheMaskTheTint)
{
    // Adds five images of the list's 62 x 19 size.
    TImageList spins(62, 19);
    AddSpinPanelImages(spins);
    ASSERT_EQ(spins.Count(), 5);
    TSpinImgPanel p;
    p.resize(62, 19);
    p.show();
    p.SetImageList(&spins);
    // The template gives 16-wide buttons at each end and a text area from x 16 to 46 and y 3 to
    // 16.
    EXPECT_EQ(p.TextRect(), QRect(16, 3, 30, 13));
    EXPECT_EQ(p.LeftButton(), QRect(0, 0, 16, 19));
    EXPECT_EQ(p.RightButton(), QRect(46, 0, 16, 19));
    p.resize(120, 19);   // wider: the text area grows, the buttons keep their width
    // 88 is 120 minus two 16-wide buttons, and the right button starts at 104.
    EXPECT_EQ(p.TextRect(), QRect(16, 3, 88, 13));
    EXPECT_EQ(p.RightButton(), QRect(104, 0, 16, 19));

    // SetColor tints only the text area.
    p.SetColor(QColor(200, 0, 0));
    EXPECT_NE(p.Face().pixel(118, 9), qRgb(200, 0, 0)) << "the button keeps its face";
    EXPECT_EQ(p.Face().pixel(20, 4), qRgb(200, 0, 0));
    // While highlighted, the highlight colour replaces the tint in the text area.
    p.SetHighlightColor(QColor(0, 0, 200));
    p.SetHighlight(true);
    EXPECT_EQ(p.Face().pixel(20, 4), qRgb(0, 0, 200));

    // A template without a second colour keeps the edges found before.
    TImageList plain(40, 19);
    QImage white(40, 19, QImage::Format_ARGB32);
    white.fill(Qt::white);
    for (int i = 0; i < 3; ++i)
        plain.Add(white);
    TImgPanel q;
    q.resize(40, 19);
    q.SetImageList(&plain);
    // The white template marks no text area, so this panel reports an empty rectangle.
    EXPECT_EQ(q.TextRect(), QRect());
}

TEST(ImagePanels, CaptionsDrawOnlyWhenTheyChange)
{
    TImageList bools(44, 19);
    AddBoolPanelImages(bools);
    TImgPanel p;
    p.resize(44, 19);
    p.SetImageList(&bools);
    p.SetCaption(QStringLiteral("On"));
    // CaptionDraws counts caption redraws: the same text again draws nothing new, and a different
    // text draws once.
    const int draws = p.CaptionDraws();
    p.SetCaption(QStringLiteral("On"));
    EXPECT_EQ(p.CaptionDraws(), draws);
    p.SetCaption(QStringLiteral("Off"));
    EXPECT_EQ(p.CaptionDraws(), draws + 1);
}

TEST(ImagePanels, SpinButtonsAnswerTheMouse)
{
    TImageList spins(62, 19);
    AddSpinPanelImages(spins);
    TSpinImgPanel p;
    p.resize(62, 19);
    p.show();
    p.SetImageList(&spins);
    std::vector<int> spun;
    p.OnSpin = [&](QObject*, int b) { spun.push_back(b); };

    press(p, QEvent::MouseButtonPress, QPoint(30, 9));   // the caption area: no button
    press(p, QEvent::MouseButtonRelease, QPoint(30, 9), Qt::NoButton);
    EXPECT_TRUE(spun.empty());
    EXPECT_EQ(p.Increment(), 1);

    // A press on the left button spins at once with button 0 and repaints that button.
    press(p, QEvent::MouseButtonPress, QPoint(5, 9));
    EXPECT_EQ(spun, std::vector<int>{0});
    EXPECT_TRUE(p.Pressed());
    EXPECT_NE(p.Face().pixel(5, 9), qRgb(236, 236, 236));
    press(p, QEvent::MouseMove, QPoint(30, 9));   // off both buttons: released
    EXPECT_FALSE(p.Pressed());
    // Moving onto the other button with the mouse still held presses it again and spins with
    // button 1.
    press(p, QEvent::MouseMove, QPoint(55, 9));   // onto the right one while held
    EXPECT_EQ(spun, (std::vector<int>{0, 1}));
    press(p, QEvent::MouseButtonRelease, QPoint(55, 9), Qt::NoButton);
    EXPECT_FALSE(p.Pressed());
}

TEST(ImagePanels, LedsShowTheirStateAndBlinkOnTheTicks)
{
    struct Style { TLEDStyle style; QSize size; };
    // Round and square styles give square pictures; the vertical style is wider than tall and the
    // horizontal one taller than wide.
    for (const Style& s : {Style{LEDSmall, {16, 16}}, Style{LEDLarge, {22, 22}}, Style{LEDSqSmall, {16, 16}},
                           Style{LEDSqLarge, {22, 22}}, Style{LEDVertical, {22, 14}}, Style{LEDHorizontal, {14, 22}}})
        EXPECT_EQ(LedPicture(s.style).size(), s.size) << int(s.style);

    TALed led;
    EXPECT_EQ(led.size(), QSize(16, 16));
    const QPoint c(8, 8);
    // Off, the centre shows grey; SetValue(true) turns it green.
    EXPECT_EQ(led.Shown().pixel(c), QColor(192, 192, 192).rgb());
    led.SetValue(true);
    EXPECT_EQ(led.Shown().pixel(c), QColor(0, 255, 0).rgb());
    // Changing the style rebuilds the picture at the new size and keeps the on colour.
    led.SetLEDStyle(LEDVertical);
    EXPECT_EQ(led.Shown().size(), QSize(22, 14));
    EXPECT_EQ(led.Shown().pixel(11, 7), QColor(0, 255, 0).rgb());
    // The outline and the highlight keep their colours.
    EXPECT_EQ(led.Shown().pixel(0, 7), LedPicture(LEDVertical).pixel(0, 7));

    led.SetBlinking(true);   // no tick list: it never blinks
    EXPECT_EQ(led.Shown().pixel(11, 7), QColor(0, 255, 0).rgb());

    TTimerList ticks;
    // The list is enabled before the LED joins it, so each Tick below reaches it.
    ticks.SetEnabled(true);
    int timers = 0;
    led.OnTimer = [&](QObject*) { ++timers; };
    led.SetTimerList(&ticks);
    // Each tick flips the blink phase: the first shows cyan in place of green, the second brings
    // green back, and OnTimer fires on both.
    ticks.Tick();
    EXPECT_EQ(led.Shown().pixel(11, 7), QColor(0, 255, 255).rgb());
    ticks.Tick();
    EXPECT_EQ(led.Shown().pixel(11, 7), QColor(0, 255, 0).rgb());
    EXPECT_EQ(timers, 2);
    // Stopping the blink takes the LED off the tick list.
    led.SetBlinking(false);
    EXPECT_EQ(ticks.ClientCount(), 0);
}

TEST(ImagePanels, ATransparentPanelPaintsNothing)
{
    TTransparentPanel p;
    // A panel fills its background until SetTransparent turns that off and asks for a translucent
    // background instead.
    EXPECT_TRUE(p.autoFillBackground());
    p.SetTransparent(true);
    EXPECT_FALSE(p.autoFillBackground());
    EXPECT_TRUE(p.testAttribute(Qt::WA_TranslucentBackground));
}
