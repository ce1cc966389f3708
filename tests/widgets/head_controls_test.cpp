/*
 * Checks how a sonar head's control-word parameters, and the widgets bound to them by name,
 * behave: remote get and set by property name, bit and word writes, and the notification each
 * change sends. TestSonarHead supplies the parameters, and Notified counts the notifications of
 * one of them. Each widget is set up by filling its DispProp fields, then calling SetControl and
 * then Loaded. Profiler words are built from bare callbacks to show which calls reach the owner.
 * Clicks and mouse presses come from the shell test helpers, and the spin test pumps the event
 * loop for its timer-driven repeats.
 */
#include "core/control_word_props.h"
#include "core/disp_prop.h"
#include "widgets/head_controls.h"

#include "support/pump.h"
#include "support/test_sonar_head.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::TestSonarHead;

namespace {

// Counts the notifications of one parameter.
struct Notified
{
    // Starts at zero when the watch is attached, so a test reads only notifications sent after
    // construction.
    int count = 0;
    // The callback captures this, so a copy of a Notified would still count into the original.
    TNotifyProp watch;
    explicit Notified(TProp* p) : watch(p, [this](QObject*) { ++count; }) {}
};

} // namespace

TEST(HeadControls, ControlWordsByNameAreTheirWords)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    // Both watches are attached before any write, so each count below is the number of writes that
    // reached that word.
    Notified words(head.HeadControls()), bytes(head.HeadControls2());
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("HeadControls")), QStringLiteral("1"));   // adc8on

    // The name is matched regardless of case: lowercase headcontrols reaches the word read back as
    // HeadControls. 32833 is 0x8041.
    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("headcontrols"), QStringLiteral("32833")));   // bits 0, 6, 15
    EXPECT_EQ(head.Params.HeadControls(), 0x8041);
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("HeadControls")), QStringLiteral("32833"));
    // One remote write gives one notification.
    EXPECT_EQ(words.count, 1);

    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("HeadControls2"), QStringLiteral("64")));
    EXPECT_EQ(head.Params.Ctrls2(), 64);
    EXPECT_TRUE(head.HeadControls2()->GetBit(CTL2_Flyback));
    // HeadControls2 keeps only the low byte: 257 is 0x101, so it reads back as 1, and the bit that
    // 64 set is cleared.
    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("HeadControls2"), QStringLiteral("257")));   // an 8-bit word
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("HeadControls2")), QStringLiteral("1"));
    // Both writes to HeadControls2 notified, although the second stored only its low byte.
    EXPECT_EQ(bytes.count, 2);

    // Text that is not a number is refused: the call returns false, the word keeps 0x8041 and no
    // notification goes out.
    EXPECT_FALSE(head.SetRemoteProperty(QStringLiteral("HeadControls"), QStringLiteral("on")));
    EXPECT_EQ(head.Params.HeadControls(), 0x8041);
    EXPECT_EQ(words.count, 1);

    // A bit written through the generic bit interface or the word: one notification each.
    head.HeadControls()->SetBit(toggleadcmux, false);
    // Clearing bit 6 of 0x8041 changes the word, so it notifies once.
    EXPECT_EQ(words.count, 2);
    head.HeadControls()->SetValue(TCtrlSet{chan2});
    EXPECT_EQ(words.count, 3);
    EXPECT_EQ(head.HeadControls()->Value(), TCtrlSet{chan2});
}

TEST(HeadControls, ProfilerWordsForwardToTheirOwnerOnly)
{
    // word is the storage the callbacks read and write; modified records each (set, clear) pair
    // handed to the modify callback.
    uint16_t word = 0;
    std::vector<std::pair<uint16_t, uint16_t>> modified;
    // The callbacks, as this test uses them, are: read one bit, set one bit (left empty here),
    // read the word, write the word, and modify by set and clear masks.
    TPrfHdControlBitsProp prf([&](uint8_t b) { return ((word >> b) & 1) != 0; }, {},
                              [&] { return TPrfCtrlSet(word); }, [&](TPrfCtrlSet s) { word = s.word(); },
                              [&](uint16_t set, uint16_t clear) { modified.emplace_back(set, clear); });
    Notified n(&prf);
    // ModifyBits passes both masks to the callback unchanged and notifies once.
    prf.ModifyBits(0x0003, 0x0100);
    EXPECT_EQ(modified, (std::vector<std::pair<uint16_t, uint16_t>>{{3, 0x100}}));
    EXPECT_EQ(n.count, 1);
    prf.SetBit(p_alt, true);   // no set-bit method: nothing, nobody told
    EXPECT_EQ(n.count, 1);
    // SetValue goes through the word-writing callback, which puts p_Mirror on bit 14; GetBit reads
    // it back through the bit callback.
    prf.SetValue(TPrfCtrlSet{p_Mirror});
    EXPECT_EQ(word, 1 << 14);
    EXPECT_TRUE(prf.GetBit(p_Mirror));
    EXPECT_EQ(n.count, 2);

    // With every callback empty, writes are dropped, reads give zero or false, and nothing
    // notifies.
    TPrfControl2BitsProp bare({}, {}, {}, {});
    Notified none(&bare);
    bare.SetValue(TPrfCtrl2Set{PRF_PingTimes});
    bare.SetBit(2, true);
    EXPECT_EQ(bare.Value().word(), 0);
    EXPECT_FALSE(bare.GetBit(2));
    EXPECT_EQ(none.count, 0);
    TPrfHdControlBitsProp noModify({}, {}, {}, {}, {});
    // With an empty modify callback, ModifyBits does nothing.
    noModify.ModifyBits(1, 2);   // unassigned: nothing
}

TEST(HeadControls, BitCheckBoxShowsTheBitAndAClickFlipsItOnce)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    // Sets bit 6 on top of the default 1, so the word starts at 0x0041.
    head.Params.SetHeadControlBit(toggleadcmux, true);
    THeadBitCheckbox box;
    // The box finds its word by parameter name and its bit by bit name; SetControl and then Loaded
    // bind it and read the current bit.
    box.DispProp.BitParam = QStringLiteral("HeadControls");
    box.DispProp.Bit = QStringLiteral("toggleadcmux");
    box.DispProp.SetControl(&head);
    box.Loaded();
    EXPECT_EQ(box.checkState(), Qt::Checked);   // before any change
    EXPECT_EQ(box.State(), Qt::Checked);

    Notified n(head.HeadControls());
    int changed = 0;
    box.OnChanged = [&](QObject*) { ++changed; };
    // One click clears the bit, sends one notification on the word and fires OnChanged once.
    box.click();
    EXPECT_FALSE(head.Params.HeadControlBit(toggleadcmux));
    EXPECT_EQ(head.Params.HeadControls(), 0x0001);   // only bit 6 went
    EXPECT_EQ(n.count, 1);
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    EXPECT_EQ(changed, 1);

    // The head's own change shows too; State writes through.
    head.HeadControls()->SetBit(toggleadcmux, true);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    box.SetState(Qt::Unchecked);
    EXPECT_FALSE(head.Params.HeadControlBit(toggleadcmux));

    // Unbound: a click changes nothing.
    THeadBitCheckbox loose;
    // The head has no word by this name, so the box stays unbound. Clicks and SetState never reach
    // the head, and the box keeps showing unchecked.
    loose.DispProp.BitParam = QStringLiteral("NoSuchWord");
    loose.DispProp.SetControl(&head);
    loose.Loaded();
    loose.click();
    EXPECT_EQ(loose.checkState(), Qt::Unchecked);
    EXPECT_EQ(loose.State(), Qt::Unchecked);
    loose.SetState(Qt::Checked);
    EXPECT_EQ(head.Params.HeadControls(), 0x0001);
}

TEST(HeadControls, BooleanControlsToggleTheirParameter)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    THeadBooCheckbox box;
    // BooParam binds the box to the Boolean Frequency parameter, which starts false here.
    box.DispProp.BooParam = QStringLiteral("Frequency");
    box.DispProp.SetControl(&head);
    box.Loaded();
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    box.click();
    EXPECT_TRUE(head.Frequency()->GetValue());
    EXPECT_EQ(box.checkState(), Qt::Checked);

    THeadBooImgPanel panel;
    panel.resize(40, 20);
    panel.DispProp.BooParam = QStringLiteral("Frequency");
    // %s takes the parameter's text: Hi when true and Lo when false, as the captions below show.
    panel.DispProp.Format = QStringLiteral("%s kHz");
    panel.DispProp.SetControl(&head);
    panel.Loaded();
    EXPECT_EQ(panel.Caption(), QStringLiteral("Hi kHz"));
    std::vector<bool> atClick;
    // OnClick records the value when it runs. It sees true, so it fires before the panel toggles
    // the parameter.
    panel.OnClick = [&](QObject*) { atClick.push_back(head.Frequency()->GetValue()); };
    ShellTest::click(&panel);
    EXPECT_EQ(atClick, std::vector<bool>{true});   // the click event comes first
    EXPECT_FALSE(head.Frequency()->GetValue());
    EXPECT_EQ(panel.Caption(), QStringLiteral("Lo kHz"));
    // The checkbox bound to the same parameter follows the panel's change.
    EXPECT_TRUE(box.checkState() == Qt::Unchecked);

    panel.DispProp.Format = QStringLiteral("%d");   // a text cannot take it
    // Update redoes the caption. A %d format cannot take the text value, so the caption becomes
    // Conv Err.
    panel.DispProp.Update();
    EXPECT_EQ(panel.Caption(), QStringLiteral("Conv Err"));
}

TEST(HeadControls, SpinPanelStepsByOneThenAcceleratesAndStartsAgainAtOne)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    THeadSpinPanel spin;
    spin.resize(60, 20);   // no image list: the whole panel is the increase button
    spin.show();
    spin.DispProp.IntParam = QStringLiteral("RangeIdx");
    // The caption is the value times Scale, put through Format; the later caption check rounds
    // value / 10 to match this 0.1 scale.
    spin.DispProp.Scale = 0.1f;
    spin.DispProp.Format = QStringLiteral("%dM");
    spin.DispProp.SetControl(&head);
    spin.Loaded();
    EXPECT_EQ(spin.Caption(), QStringLiteral("30M"));
    // The stepping of the defaults' shape on a short clock: 1 at the press and on four repeats,
    // then 5.
    spin.SetDelay(1);
    spin.SetSpeed(1);
    spin.SetAccelDelay(5);
    spin.SetAccelIncrement(5);

    std::vector<int> steps;
    int last = head.RangeIdx()->GetValue();
    // Records each change as its difference from the previous value, so a step of 5 shows as 5.
    TNotifyProp watch(head.RangeIdx(), [&](QObject*) {
        steps.push_back(head.RangeIdx()->GetValue() - last);
        last = head.RangeIdx()->GetValue();
    });
    const QPoint at(50, 10);
    ShellTest::mouse(&spin, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // pumpUntil runs the event loop until eight steps are seen; if it gives up, the test fails
    // here.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return steps.size() >= 8; }));
    ShellTest::mouse(&spin, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 8), (std::vector<int>{1, 1, 1, 1, 1, 5, 5, 5}));
    // Release puts the step back to 1.
    EXPECT_EQ(spin.Increment(), 1);

    steps.clear();
    // No events are pumped between press and release, so the repeat timer never runs and only the
    // press's own step counts.
    ShellTest::mouse(&spin, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ShellTest::mouse(&spin, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_EQ(spin.Caption(), QStringLiteral("%1M").arg(qRound(head.RangeIdx()->GetValue() / 10.0)));

    // Unbound: the spin event fires, the head is left alone.
    THeadSpinPanel loose;
    loose.resize(60, 20);
    loose.show();
    loose.DispProp.IntParam = QStringLiteral("Frequency");   // a Boolean: no link
    loose.DispProp.SetControl(&head);
    loose.Loaded();
    int spins = 0;
    // OnSpin still fires once for the press.
    loose.OnSpin = [&](QObject*, int) { ++spins; };
    // SetCalls counts the head's set calls by parameter name; comparing it before and after shows
    // the press wrote nothing.
    const int before = head.SetCalls.value(QStringLiteral("Frequency"));
    ShellTest::mouse(&loose, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ShellTest::mouse(&loose, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(spins, 1);
    EXPECT_EQ(head.SetCalls.value(QStringLiteral("Frequency")), before);
}
