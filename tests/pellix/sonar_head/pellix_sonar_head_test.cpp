// Pellix's head logic on the real head controller, the simulated head and a headless picture:
// the status area and its hold, pause and time-out, the range click's channel, what each data
// message says of the head, the window's keys, the resize and the GPS hook.

#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sector/sector_modes.h"
#include "sensors/con_globals.h"
#include "pellix/sonar_head/pellix_sonar_head_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace PellixSonarHeadFixture;
using Pellix::TPellixSonarHead;

namespace {

// A head whose configuration carries board type Type and subtype byte Subtype.
void configureHead(TSimHead& Head, uint8_t Type, uint8_t Subtype)
{
    Head.SetHeadType(Type);
    // The configuration is a local copy; only the subtype byte is changed, and the whole block is
    // written back, so every other configuration byte keeps the simulated head's value.
    TUserCfg cfg = Head.UserCfg();
    cfg.Bytes[TUserCfg::GenericSubtypeAt] = Subtype;
    Head.SetUserCfg(cfg);
}

// Timer ticks, each after the head's alive, until the status shows Text (at most Ticks).
bool tickUntilHeadStatus(PellixHeadRig& Rig, const QString& Text, int Ticks = 30)
{
    // The head is ticked before the console timers, so each timer pass sees what the head has just
    // sent. The check reads the whole history in Statuses, not the current text, so a text that is
    // shown and cleared within one pass still ends the wait.
    for (int i = 0; i < Ticks && !Rig.view.Statuses.contains(Text); ++i) {
        Rig.sim.tick();
        Rig.timers.Tick();
    }
    return Rig.view.Statuses.contains(Text);
}

}  // namespace

TEST(PellixTools, StatusTextHidesAtTheSecondTickButPausedStays)
{
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.startPinging();

    // A plain text must last through one Tick and be cleared by the next, which makes the hold
    // exactly two ticks.
    h.ShowStatus(QStringLiteral("Centre Err"), Qt::red);
    ASSERT_TRUE(rig.view.StatusShown);
    h.Tick();
    EXPECT_TRUE(rig.view.StatusShown) << "a text stays over the first tick";
    h.Tick();
    EXPECT_FALSE(rig.view.StatusShown) << "and goes at the second";

    // Go, then paused again at once: the hold "Go" left must not take "Paused" away.
    h.PauseClick();
    // The first click pauses: the text is "Paused", the button shows piPaused and the
    // frequency-deviation bar is disabled.
    EXPECT_EQ(rig.view.Status, "Paused");
    EXPECT_EQ(h.PauseImage(), Pellix::piPaused);
    EXPECT_FALSE(rig.view.FreqDevEnabled);
    h.PauseClick();
    EXPECT_EQ(rig.view.Status, "Go");
    EXPECT_EQ(rig.view.StatusColour, QColor(0, 255, 0));
    EXPECT_TRUE(rig.view.FreqDevEnabled);
    // The third click pauses while the hold from "Go" is still counting. Five ticks, well past the
    // two-tick hold, must leave "Paused" shown and the client still paused.
    h.PauseClick();
    for (int i = 0; i < 5; ++i)
        h.Tick();
    EXPECT_TRUE(rig.view.StatusShown);
    EXPECT_EQ(rig.view.Status, "Paused");
    EXPECT_TRUE(h.SonClient().Paused);

    // Running again, "Go" goes as any text does.
    h.PauseClick();
    // Two ticks clear "Go" just as they cleared "Centre Err" above.
    h.Tick();
    h.Tick();
    EXPECT_FALSE(rig.view.StatusShown);
}

TEST(PellixTools, TimeoutFreezesThePauseButtonUntilDataButShowsNothingDuringReplay)
{
    for (const bool replaying : {false, true}) {
        SCOPED_TRACE(replaying ? "replaying" : "live");
        PellixHeadRig rig;
        // The view reports replay before the logic is made, so the logic treats the whole run as a
        // replay.
        rig.view.Replaying = replaying;
        TPellixSonarHead& h = rig.startPinging();
        ASSERT_GT(rig.lines, 0);
        // The head's reboot at its start reports a time-out too: only a later one counts.
        rig.view.Statuses.clear();
        // 1 << 30 keeps the head quiet far longer than the 30 passes tickUntilHeadStatus allows;
        // Silence(0) below ends it.
        rig.sim.Head().Silence(1 << 30);
        const bool shown = tickUntilHeadStatus(rig, QStringLiteral("Timeout"));
        // During replay no "Timeout" text is shown and the button keeps its image, so the
        // live-only checks after this block are skipped.
        if (replaying) {
            EXPECT_FALSE(shown);
            EXPECT_NE(h.PauseImage(), Pellix::piTimeout);
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(h.PauseImage(), Pellix::piTimeout);
        EXPECT_FALSE(rig.view.HandCursor);
        EXPECT_FALSE(rig.view.FreqDevEnabled);
        h.PauseClick();
        EXPECT_FALSE(h.SonClient().Paused) << "clicks are ignored while the button shows the time-out";

        // The next data message frees it.
        rig.sim.Head().Silence(0);
        // The line count is taken after the silence ends, so the wait is for a fresh ping and not
        // for one counted earlier.
        const int seen = rig.lines;
        ASSERT_TRUE(rig.tickUntil([&] { return rig.lines > seen; }));
        // The first new ping gives back the play image and the hand cursor, and a click pauses
        // again.
        EXPECT_EQ(h.PauseImage(), Pellix::piPlay);
        EXPECT_TRUE(rig.view.HandCursor);
        h.PauseClick();
        EXPECT_TRUE(h.SonClient().Paused);
    }
}

TEST(PellixTools, RangeCrossingOneThousandTogglesTheChannelOnceNeverOnASingleChannelHead)
{
    for (const bool twoChannel : {true, false}) {
        SCOPED_TRACE(twoChannel ? "two channels" : "one channel");
        PellixHeadRig rig(twoChannel);
        TPellixSonarHead& h = rig.startPinging();
        TConSonar& s = h.SonClient();
        // SingleFrequency is only known once the head's configuration has arrived; the one-channel
        // rig never set a second frequency.
        ASSERT_TRUE(rig.tickUntil([&] { return s.HasUserCfg; }));
        ASSERT_EQ(s.SingleFrequency, !twoChannel);
        // Ranges 5, 10, 20, 30, 100 and 300 m: scales 50 .. 3000.
        s.RangeIdx()->SetValue(0);
        // The click at the lowest range (scale 50) chooses channel 1 on a two-channel head and
        // channel 0 on a single-channel one.
        h.RangeClick();
        const int first = s.GetChannel();
        EXPECT_EQ(first, twoChannel ? 1 : 0);

        std::vector<int> toggles;
        int last = first;
        // Starting from scale 50, the steps give 100, 200, 300, 1000, 3000, then 1000, 300, 200.
        // Only 300→1000 and 1000→300 cross the 1000 line, at the fourth and seventh steps.
        for (const int step : {1, 1, 1, 1, 1, -1, -1, -1}) {
            h.StepRange(step);
            toggles.push_back(s.GetChannel() != last);
            last = s.GetChannel();
            // Each step checks the rule itself: channel 0 at a scale of 1000 or more, channel 1
            // below it, and always 0 on a single-channel head.
            EXPECT_EQ(last, !twoChannel || s.RangeScale() >= 1000 ? 0 : 1) << "scale " << s.RangeScale();
        }
        // Up to 1000 (one crossing), on to 3000, back to 1000, down to 300 (the other crossing).
        const std::vector<int> expected = twoChannel ? std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0}
                                                     : std::vector<int>(8, 0);
        EXPECT_EQ(toggles, expected);
    }
}

TEST(PellixTools, EachDataMessageTellsFrequencySwitchingVeryFastAndTheTrackBar)
{
    struct Row {
        uint8_t Type, Subtype;
        bool Switchable, VeryFast, TrackBarZeroed;
    };
    const Row rows[] = {
        {1, 0, true, true, false},    // board type 1 switches frequency
        {1, 2, true, true, true},     // subtype 2 zeroes the track bar at every message
        {15, 1, true, true, false},   // subtype 1 switches frequency on any board
        {15, 2, false, true, true},   // subtype 2 allows Very Fast alone
        {15, 3, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << int(r.Type) << " subtype " << int(r.Subtype));
        PellixHeadRig rig;
        configureHead(rig.sim.Head(), r.Type, r.Subtype);
        // start rather than startPinging, so the flags can be checked before any data message has
        // been handled.
        TPellixSonarHead& h = rig.start();
        TConSonar& s = h.SonClient();
        EXPECT_FALSE(h.VeryFastAllowed) << "nothing is allowed before the first data message";
        ASSERT_TRUE(rig.tickUntil([&] { return s.HasUserCfg && rig.lines > 1; }));
        if (s.IsSonar)
            s.FreqDev()->SetValue(7);
        // The view is reset to enabled at position 7 after earlier messages, so only the next
        // message can turn it to disabled at 0.
        rig.view.FreqDevEnabled = true;
        rig.view.FreqDevPosition = 7;
        // Exactly the messages after this count are what the checks below see.
        const int seen = rig.lines;
        ASSERT_TRUE(rig.tickUntil([&] { return rig.lines > seen; }));

        EXPECT_EQ(h.FrequencySwitchable, r.Switchable);
        EXPECT_EQ(h.VeryFastAllowed, r.VeryFast);
        EXPECT_EQ(rig.view.FrequencyPanel, r.Switchable);
        EXPECT_EQ(rig.view.FreqDevEnabled, !r.TrackBarZeroed);
        EXPECT_EQ(rig.view.FreqDevPosition, r.TrackBarZeroed ? 0 : 7);
        // FreqDev exists only on a sonar client, so the head's own value is only checked there.
        if (r.TrackBarZeroed && s.IsSonar) {
            EXPECT_EQ(s.FreqDev()->GetValue(), 0) << "the head follows the track bar";
        }
    }
}

TEST(PellixTools, KeysNeedExactlyAltOrExactlyCtrl)
{
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.startPinging();
    TConSonar& s = h.SonClient();
    QStringList called;
    // Each callback records its name, so a row can check which of them, if any, its key called.
    h.OnToFile = [&] { called << "file"; };
    h.OnLogKey = [&] { called << "log"; };
    h.OnVideoPanel = [&] { called << "video"; };
    // The range first: its click settles the channel whose gain the keys then step.
    s.RangeIdx()->SetValue(2);
    h.RangeClick();
    s.Gain()->SetValue(50);

    struct Row {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Handled;
        int Gain, RangeIdx, ResIdx, SectorIdx;
        const char* Called;
    };
    const Qt::KeyboardModifiers alt = Qt::AltModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // State carries over from row to row. Alt+G lowers the gain 50→49, and Ctrl+Keypad+G raises it
    // back to 50 because the keypad modifier is ignored. Ctrl+R moves the range 2→3, while Alt+R
    // is handled but leaves it. Ctrl+P moves ResIdx 2→0 and Ctrl+S moves SectorIdx 0→1. Any second
    // modifier, no modifier, or Alt+S is refused.
    const Row rows[] = {
        {Qt::Key_G, alt | shift, false, 50, 2, 2, 0, ""},
        {Qt::Key_G, ctrl | shift, false, 50, 2, 2, 0, ""},
        {Qt::Key_G, ctrl | alt, false, 50, 2, 2, 0, ""},
        {Qt::Key_G, Qt::NoModifier, false, 50, 2, 2, 0, ""},
        {Qt::Key_P, ctrl | Qt::MetaModifier, false, 50, 2, 2, 0, ""},
        {Qt::Key_G, alt, true, 49, 2, 2, 0, ""},
        {Qt::Key_G, ctrl | Qt::KeypadModifier, true, 50, 2, 2, 0, ""},
        {Qt::Key_R, ctrl, true, 50, 3, 2, 0, ""},
        {Qt::Key_R, alt, true, 50, 2, 2, 0, ""},
        {Qt::Key_P, ctrl, true, 50, 2, 0, 0, ""},
        {Qt::Key_S, ctrl, true, 50, 2, 0, 1, ""},
        {Qt::Key_F, ctrl, true, 50, 2, 0, 1, "file"},
        {Qt::Key_L, ctrl, true, 50, 2, 0, 1, "log"},
        {Qt::Key_O, ctrl, true, 50, 2, 0, 1, "video"},
        {Qt::Key_S, alt, false, 50, 2, 0, 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "key " << r.Key << " modifiers " << r.Mods.toInt());
        called.clear();
        // KeyDown's return value tells whether the key was taken. Refused keys must also change
        // nothing, as the repeated values show.
        EXPECT_EQ(h.KeyDown(r.Key, r.Mods), r.Handled);
        EXPECT_EQ(s.Gain()->GetValue(), r.Gain);
        EXPECT_EQ(s.RangeIdx()->GetValue(), r.RangeIdx);
        EXPECT_EQ(h.ResIdx, r.ResIdx);
        EXPECT_EQ(h.SectorIdx, r.SectorIdx);
        EXPECT_EQ(called.join(QLatin1Char(',')), QString::fromLatin1(r.Called));
    }
    // Ctrl+P is the resolution button: its caption follows.
    EXPECT_EQ(rig.view.ResCaption, "Normal");
}

TEST(PellixTools, ResizeSetsScreenBinsAndKeepsTheSectorViewsRadius)
{
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.startPinging();
    for (const int idx : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(idx);
        // Each sector index is applied through the current mode, as a click on it would be.
        h.SectorIdx = idx;
        h.ApplySectorMode(h.SectorMode);
        // Each case starts at 100% and a new width (20 pixels wider per index), so a narrowing and
        // a new bin count show up in every case.
        rig.plot.SetRadiusPct(100);
        rig.plot.SetClientSize(200 + 20 * idx, 240);
        const int radius = rig.plot.RadiusPixels();
        const int pct = rig.plot.RadiusPct();
        h.Resized();
        // Only indexes 1 to 3 narrow the picture to 75%; the others keep what was set.
        const bool narrowed = idx >= 1 && idx <= 3;
        EXPECT_EQ(rig.plot.RadiusPct(), narrowed ? 75 : pct);
        // The bin count is the radius measured before Resized, but never less than 2.
        EXPECT_EQ(h.SonClient().ScreenBins(), std::max(2, radius));
    }
}

TEST(PellixTools, BlankBandTakesWhatTheOtherBandsLeave)
{
    const std::array<int, 8> bands = {30, 40, 50, 60, 70, 80, 90, 100};
    // The eight bands sum to 520, so 1000 leaves 1000 − 520 − 45 − 25 = 410. At 590 the remainder
    // is exactly 0, and at 300 it would be −290, which is clamped to 0.
    EXPECT_EQ(Pellix::BlankBandWidth(1000, bands, 45), 1000 - 520 - 45 - 25);
    EXPECT_EQ(Pellix::BlankBandWidth(590, bands, 45), 0);
    EXPECT_EQ(Pellix::BlankBandWidth(300, bands, 45), 0) << "a narrow window gives no negative width";
}

TEST(PellixTools, SetupPopupValuesReachTheirPartsAndGpsSentencesTheCommandClients)
{
    PellixHeadRig rig;
    TPellixSonarHead& h = rig.start();
    QStringList sent;
    h.OnGPSString = [&](const QString& S) { sent << S; };
    // Feeding a sentence into the globals must reach the logic's hook; the last string passed on
    // is the one the globals kept.
    rig.globals.ProcessGPS(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.back(), rig.globals.GPSSentence());

    // A value inside the limits reaches the globals unchanged, while 9000 is clamped to MaxVOS
    // both there and in SetupValues.
    h.SetVOS(1512.5);
    EXPECT_DOUBLE_EQ(rig.globals.VOS(), 1512.5);
    h.SetVOS(9000);
    EXPECT_DOUBLE_EQ(rig.globals.VOS(), Pellix::MaxVOS) << "the popup's limits hold";
    EXPECT_DOUBLE_EQ(h.SetupValues().VOS, Pellix::MaxVOS);

    TConSonar& s = h.SonClient();
    // Inversion is held as the invert bit of the head client's control word.
    h.SetInverted(true);
    EXPECT_TRUE(s.ControlWord().test(invert));
    EXPECT_TRUE(h.SetupValues().Inverted);
    h.SetInverted(false);
    EXPECT_FALSE(s.ControlWord().test(invert));

    h.SetMountRotation(-30);
    EXPECT_FLOAT_EQ(rig.plot.Rotation(), -30.0f);
    // The head gets the picture's total rotation, not the raw mount value.
    EXPECT_FLOAT_EQ(s.Rotation(), rig.plot.GetTotalRotation()) << "the picture's direction goes to the head";
    EXPECT_DOUBLE_EQ(h.SetupValues().Rotation, -30.0);
    // 400 is outside the limits and is clamped to 180.
    h.SetMountRotation(400);
    EXPECT_FLOAT_EQ(rig.plot.Rotation(), 180.0f);

    h.SectorDirectionClick();
    EXPECT_EQ(h.SetupValues().SectorMode, 2);
}
