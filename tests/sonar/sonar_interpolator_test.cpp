/*
 * Checks TSonarInterpolator through its OnInterpolate callback. The fixture feeds it pings built
 * with the fixture helpers, records each emitted message's bearing, step, samples and paint flag,
 * and compares them with hand-computed fills. Fill step 8 and max gap 32 are set before each test.
 * pair() primes the interpolator with one ping and returns only what a second ping produced. Later
 * tests cover pings passed on as sent, dropped invalid pings, fill step and max gap taken from
 * head steps and settings, second-channel blocks, and saving, loading and showing the popup.
 */
#include "sonar_tools_fixture.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "sonar/popup_sonar_interpolate.h"
#include "sonar/sonar_interpolator.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace SonarToolsFixture;

namespace {

// One emitted message as the tests see it. In every expectation below, paint is false for the
// in-between pings of a fill and true for the last one or for a ping passed on as sent.
struct Out
{
    int bearing, step;
    Bytes samples;
    bool paint;
    bool operator==(const Out&) const = default;
};

// Lets gtest print an Out when an EXPECT_EQ fails. Samples are printed as ints so the bytes do not
// show as characters.
std::ostream& operator<<(std::ostream& os, const Out& o)
{
    os << "{" << o.bearing << " step " << o.step << " [";
    for (uint8_t b : o.samples)
        os << int(b) << " ";
    return os << "] " << (o.paint ? "paint" : "store") << "}";
}

struct SonarInterpolator : ::testing::Test
{
    TSonarInterpolator in;
    // out holds the decoded fields. msgs holds whole copies, for tests that compare raw bytes or
    // read the second-channel block.
    std::vector<Out> out;
    std::vector<TConMsg> msgs;

    void SetUp() override
    {
        in.SetFillStep(8);
        in.SetMaxGap(32);
        in.OnInterpolate = [this](TSonarInterpolator*, const TConMsgView& m, bool paint) {
            out.push_back({m.u16(HeadData::Bearing), m.u8(HeadData::Step), samplesOf(m), paint});
            // A copy is kept because the tests read the messages after the callback has returned.
            msgs.push_back(TConMsg::copyOf(m));
        };
    }
    // Two pings; what the second one gave.
    std::vector<Out> pair(const TConMsg& first, const TConMsg& second)
    {
        in.Interpolate(first);
        // Cleared after the first ping, so the result holds only what the second ping produced.
        out.clear();
        msgs.clear();
        in.Interpolate(second);
        return out;
    }
};

} // namespace

TEST_F(SonarInterpolator, FillsTheGapInFillSteps)
{
    // A gap of 32 in fill steps of 8 gives 4 pings at 100, 108, 116 and 124, so bearings start at
    // the earlier ping. Ping k carries samples k/4 of the way: 0 to 64 gives 16, 32, 48, 64, and
    // 100 to 20 gives 80, 60, 40, 20.
    EXPECT_EQ(pair(toolPing(100, {0, 100}, 32), toolPing(132, {64, 20}, 32)),
              (std::vector<Out>{{100, 8, {16, 80}, false},
                                {108, 8, {32, 60}, false},
                                {116, 8, {48, 40}, false},
                                {124, 8, {64, 20}, true}}));
}

TEST_F(SonarInterpolator, TheShortWayMayCrossBearingZero)
{
    // 6396 and 12 lie 16 apart across bearing zero, so the fill goes forward through 6404, which
    // comes out folded as 4. The reverse pair steps down 12, 4. Each takes two steps of 8, with
    // the sample halfway at 50.
    EXPECT_EQ(pair(toolPing(6396, {0}, 16), toolPing(12, {100}, 16)),
              (std::vector<Out>{{6396, 8, {50}, false}, {4, 8, {100}, true}}));
    EXPECT_EQ(pair(toolPing(12, {100}, 16), toolPing(6396, {0}, 16)),
              (std::vector<Out>{{12, 8, {50}, false}, {4, 8, {0}, true}}));
    // A bearing word past the turn is folded onto it first: 6412 is 12.
    EXPECT_EQ(pair(toolPing(6396, {0}, 16), toolPing(6412, {100}, 16)),
              (std::vector<Out>{{6396, 8, {50}, false}, {4, 8, {100}, true}}));
}

// In the 24 case the change of -100 times 8/24 is -33.3, truncated to -33, giving 67. At 16/24 it
// is -66, giving 34, and the last ping reaches 0.
TEST_F(SonarInterpolator, GapsThatAreNoWholeNumberOfSteps)
{
    // 20 = 2 x 8 + 4: two pings, the last 16/20 of the way; below one step, one toolPing.
    EXPECT_EQ(pair(toolPing(100, {0}, 20), toolPing(120, {100}, 20)),
              (std::vector<Out>{{100, 8, {40}, false}, {108, 8, {80}, true}}));
    // A gap of 4 is below the fill step, so a single ping covers the whole gap with step 4 and the
    // new samples.
    EXPECT_EQ(pair(toolPing(100, {0}, 4), toolPing(104, {100}, 4)), (std::vector<Out>{{100, 4, {100}, true}}));
    // Truncated towards zero on the way down.
    EXPECT_EQ(pair(toolPing(100, {100}, 24), toolPing(124, {0}, 24)),
              (std::vector<Out>{{100, 8, {67}, false}, {108, 8, {34}, false}, {116, 8, {0}, true}}));
}

TEST_F(SonarInterpolator, NothingForARepeatedBearingOrAJumpPastMaxGap)
{
    // The same bearing leaves no gap to fill.
    EXPECT_TRUE(pair(toolPing(100, {1}), toolPing(100, {2})).empty());
    // 140 is 40 past 100, more than max gap 32.
    EXPECT_TRUE(pair(toolPing(100, {1}), toolPing(140, {2})).empty());
    // The suppressed toolPing still becomes the one the next continues from.
    in.Interpolate(toolPing(148, {2}, 8));
    // Had 100 stayed the last ping, 148 would be 48 away, past max gap, and nothing would come
    // out.
    EXPECT_EQ(out, (std::vector<Out>{{148, 8, {2}, true}}));
}

TEST_F(SonarInterpolator, PingsThatDoNotContinueTheLastPassUnchanged)
{
    const TConMsg base = toolPing(100, {10, 20});
    // Starts from a line at 116 and applies one change, so each case differs from base only in its
    // labelled property.
    auto variant = [](auto change) {
        TestSupport::SonarLine l = line(116, {30, 40});
        change(l);
        return l.build();
    };
    const std::vector<std::pair<const char*, TConMsg>> cases = {
        {"4-bit", variant([](auto& l) { l.control = 0x0002; })},
        {"bins", variant([](auto& l) { l.samples = {30, 40, 50}; })},
        {"range", variant([](auto& l) { l.range = 200; })},
        {"AD interval", variant([](auto& l) { l.adInterval = 108; })},
        {"both channels", variant([](auto& l) { l.control |= 0x0040; })},
        {"second channel", variant([](auto& l) { l.control |= 0x0080; })},
        {"step of the fill", toolPing(108, {30, 40}, 8)},
    };
    for (const auto& [what, m] : cases) {
        SCOPED_TRACE(what);
        pair(base, m);
        // Exactly one message, byte for byte the input and painted: no fill is made across the
        // change.
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(bytesOf(msgs[0]), bytesOf(m));
        EXPECT_TRUE(out[0].paint);
    }
    // A fresh interpolator has no earlier ping, so its first ping is passed on as sent.
    TSonarInterpolator first;
    int calls = 0;
    first.OnInterpolate = [&](TSonarInterpolator*, const TConMsgView& m, bool paint) {
        ++calls;
        EXPECT_TRUE(paint);
        EXPECT_EQ(bytesOf(m), bytesOf(base));
    };
    first.SetMaxGap(32);
    first.Interpolate(base);   // nothing before it
    EXPECT_EQ(calls, 1);
}

TEST_F(SonarInterpolator, InvalidPingsAreDroppedAndForgotten)
{
    in.Interpolate(toolPing(100, {0}, 32));
    TConMsg bad = toolPing(116, {50}, 16);
    // Setting N to 500 makes the ping invalid, so nothing is emitted for it.
    bad.setU16(HeadData::N, 500);
    out.clear();
    in.Interpolate(bad);
    EXPECT_TRUE(out.empty());
    // From 100 the gap is 32, which is four fill steps. Had 116 been kept, the gap would be 16 and
    // give two.
    in.Interpolate(toolPing(132, {64}, 32));   // continues from 100
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(SonarInterpolator, FillStepIsNeverZeroAndComesFromTheHeadsSteps)
{
    // A zero fill step is raised to 1.
    in.SetFillStep(0);
    EXPECT_EQ(in.FillStep(), 1);
    // A gap of 3 in steps of 1 gives three pings, so 0 to 30 becomes 10, 20, 30.
    EXPECT_EQ(pair(toolPing(100, {0}, 3), toolPing(103, {30}, 3)),
              (std::vector<Out>{{100, 1, {10}, false}, {101, 1, {20}, false}, {102, 1, {30}, true}}));

    // The step size is a Steps word's low byte.
    in.SetHeadSteps({0x0320, 0x0210, 0x0108, 0x0504});
    // The low bytes are 32, 16, 8 and 4: the fill step takes 4 and the max gap 32.
    EXPECT_EQ(in.FillStep(), 4);
    EXPECT_EQ(in.MaxGap(), 32);
    // All-zero steps give max gap 0 and fill step 1.
    in.SetHeadSteps({0, 0, 0, 0});
    EXPECT_EQ(in.FillStep(), 1);
    EXPECT_EQ(in.MaxGap(), 0);

    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    // A stored 0 is also raised to 1 when loaded.
    reg.WriteInteger(QStringLiteral("App"), QStringLiteral("InterpolateSteps"), 0);
    in.LoadSettings(&reg, QStringLiteral("App"));
    EXPECT_EQ(in.FillStep(), 1);
}

TEST_F(SonarInterpolator, WithoutACoarsestStepEveryPingPasses)
{
    // Max gap 0 turns filling off: each ping, 16 apart here, comes out as sent and painted.
    in.SetMaxGap(0);   // a head without "Steps"
    in.Interpolate(toolPing(100, {0}));
    in.Interpolate(toolPing(116, {50}));
    in.Interpolate(toolPing(132, {60}));
    EXPECT_EQ(out, (std::vector<Out>{{100, 16, {0}, true}, {116, 16, {50}, true}, {132, 16, {60}, true}}));
}

TEST_F(SonarInterpolator, TheSecondChannelBlockFillsWhenAllThreeAgree)
{
    // A second-channel record with a data block of its own (mode 2) of L bytes.
    auto withChan2 = [](int bearing, uint8_t main, uint8_t second, int length) {
        TestSupport::SonarLine l = line(bearing, {main}, 16);
        Bytes r(size_t(HeadData::Type8Size + length), second);
        std::fill(r.begin(), r.begin() + HeadData::Type8Size, 0);
        r[0] = 8;
        r[HeadData::Type8Mode] = 2;
        r[HeadData::Type8Length] = uint8_t(length);
        l.records = r;
        return l.build();
    };
    // Reads the first byte of the second-channel block, which sits past the single main sample and
    // the record header.
    auto secondAt = [](const TConMsg& m) { return m.u8(size_t(HeadData::Samples + 1 + HeadData::Type8Size)); };

    // A gap of 16 in steps of 8: the block goes from 0 to 200 as 100 then 200, just like a main
    // sample would.
    pair(withChan2(100, 0, 0, 2), withChan2(116, 100, 200, 2));
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(secondAt(msgs[0]), 100);
    EXPECT_EQ(secondAt(msgs[1]), 200);

    // The main sample still fills to 50, but the in-between ping's block holds 200, the new ping's
    // value, not a halfway value.
    pair(withChan2(100, 0, 0, 3), withChan2(116, 100, 200, 2));   // lengths differ: left as sent
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(out[0].samples, (Bytes{50}));
    EXPECT_EQ(secondAt(msgs[0]), 200);
}

TEST_F(SonarInterpolator, SettingsAndPopup)
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    const QString key = QStringLiteral("Apps\\Sonar\\Sonar");
    TSonarInterpolator fresh;
    // An empty hive yields the defaults.
    fresh.LoadSettings(&reg, key);
    EXPECT_FALSE(fresh.InterpolateOn);
    EXPECT_EQ(fresh.FillStep(), 8);
    EXPECT_TRUE(fresh.InterpolateFormSlot.Enable);

    QWidget plot;
    plot.resize(400, 300);
    plot.show();
    in.Plot = &plot;
    TSonarInterpolator::ClearPopupClass();   // whatever a test before registered
    in.InterpolateFormSlot.Show(true);
    EXPECT_FALSE(in.InterpolateFormSlot.Visible()) << "no popup class registered yet";
    TSonarInterpolator::SetPopupClass<TfrmPopupSonarInterpolate>();
    in.InterpolateFormSlot.Show(true);
    ASSERT_TRUE(in.InterpolateFormSlot.Visible());
    // Form() gives the base type; the cast holds because TfrmPopupSonarInterpolate is the
    // registered class.
    auto* p = static_cast<TfrmPopupSonarInterpolate*>(in.InterpolateFormSlot.Form());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Interpolate"));
    EXPECT_EQ(p->chkInterploateOn->text(), QStringLiteral("Interpolated"));
    EXPECT_FALSE(p->chkInterploateOn->isChecked());
    // The label stays hidden while max gap is 32 from SetUp.
    EXPECT_TRUE(p->lblNoSteps->isHidden());
    p->chkInterploateOn->click();
    EXPECT_TRUE(in.InterpolateOn);
    in.SetMaxGap(0);   // the popup says there is nothing to fill
    EXPECT_FALSE(p->lblNoSteps->isHidden());

    in.SetFillStep(4);
    in.InterpolateFormSlot.Posn = QPoint(12, 34);
    // Saves the on flag, fill step 4 and popup position while the popup is open.
    in.SaveSettings(&reg, key);
    TSonarInterpolator back;
    back.Plot = &plot;
    back.LoadSettings(&reg, key);
    // Expected to reopen the popup at the saved position, since it was visible when saved.
    back.RestorePopup(&reg, key);
    EXPECT_TRUE(back.InterpolateOn);
    EXPECT_EQ(back.FillStep(), 4);
    EXPECT_EQ(back.InterpolateFormSlot.Posn, QPoint(12, 34));
    EXPECT_TRUE(back.InterpolateFormSlot.Visible());
    // Toggle flips the open popup to hidden.
    back.InterpolateFormSlot.Toggle();
    EXPECT_FALSE(back.InterpolateFormSlot.Visible());
}
