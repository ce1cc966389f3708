/*
 * Unit tests for TSonarFilter. The fixture passes sonar lines, built by the shared toolPing and
 * line helpers, through FilterPing and collects in `out` every line the filter raises through
 * OnFilter, in the order it raises them. The tests then check those lines, the background ping
 * that Bearing() holds for a bearing, the target count from detection, and the filter's settings.
 * filterWith sets the window size before it turns filtering on, and most filtering tests start
 * with it. The tests also cover odd-size clamping, settings saved to and loaded from an in-memory
 * registry hive, and the popup that edits the filter.
 */
#include "sonar_tools_fixture.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "sonar/popup_sonar_filter.h"
#include "sonar/sonar_filter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace SonarToolsFixture;

namespace {

// Each test gets a fresh filter with default settings. `out` only grows, so later lines are
// checked by index or with back().
struct SonarFilter : ::testing::Test
{
    TSonarFilter f;
    std::vector<TConMsg> out;

    void SetUp() override
    {
        // Each raised view is stored through TConMsg::copyOf, so tests can inspect every emitted
        // line after FilterPing returns.
        f.OnFilter = [this](TSonarFilter*, const TConMsgView& m) { out.push_back(TConMsg::copyOf(m)); };
    }
    void feed(const TConMsg& m) { f.FilterPing(m); }
    // The dimension is set before filtering is switched on, so the window is set up at the size
    // the test asks for. Calling it again with filtering already on only changes the size.
    void filterWith(int dimensions)
    {
        f.SetDimensions(dimensions);
        f.SetFilterOn(true);
    }
};

} // namespace

// Each case first sets an old size and then asks for a new one. An even request moves one further
// in the direction of the change: 5 to 6 gives 7, and 7 to 6 gives 5. Requests outside the range
// are clamped, so 0 and -4 give 1 and 20 gives 11.
TEST_F(SonarFilter, DimensionsStayOddFromOneToEleven)
{
    struct Case {
        int old, value, expect;
    };
    for (const Case c : {Case{5, 6, 7}, Case{7, 6, 5}, Case{5, 0, 1}, Case{5, -4, 1}, Case{5, 20, 11},
                         Case{11, 10, 9}, Case{3, 3, 3}}) {
        f.SetDimensions(c.old);
        f.SetDimensions(c.value);
        EXPECT_EQ(f.Dimensions(), c.expect) << c.old << " -> " << c.value;
    }
}

TEST_F(SonarFilter, PingsItCannotFilterPassUnchanged)
{
    const TConMsg plain = toolPing(100, {1, 2, 3});
    // With neither filtering nor detection on, the line passes through byte for byte.
    feed(plain);   // nothing on
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(bytesOf(out[0]), bytesOf(plain));

    filterWith(1);
    TestSupport::SonarLine fourBit = line(200, {0x12, 0x34});
    // With this control word the filter stores no background and adds nothing to the window, yet
    // it still raises the line unchanged. That is why Full() stays false.
    fourBit.control = 0x0002;
    const TConMsg m = fourBit.build();
    feed(m);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(bytesOf(out[1]), bytesOf(m));
    EXPECT_FALSE(f.Bearing(200).Ping);   // neither background nor window took it
    EXPECT_FALSE(f.Full());
}

TEST_F(SonarFilter, InvalidPingsAreDropped)
{
    // A head type of 0 and a sample count larger than the message are both refused. Neither line
    // is raised, with or without filtering, and detection makes no target from them.
    TConMsg noHead = toolPing(100, {1, 2, 3});
    noHead.setU8(HeadData::HeadType, 0);
    TConMsg cut = toolPing(100, {1, 2, 3});
    cut.setU16(HeadData::N, 200);   // more than the message holds
    for (bool filterOn : {false, true}) {
        f.SetFilterOn(filterOn);
        f.SetDetectOn(true);
        feed(noHead);
        feed(cut);
    }
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(f.TargetCount(), 0);
}

TEST_F(SonarFilter, ChangesShowOnlyFromABearingsSecondPass)
{
    // With a window of 1, one stored row fills the window. Each output bin therefore compares
    // directly against that bearing's stored background.
    filterWith(1);   // the window is full with its first row; the mean of a bin is that bin
    feed(toolPing(100, {20, 20, 20}));
    ASSERT_EQ(out.size(), 1u);
    // The first pass at a bearing has no background, so every bin is scaled by PlotCoeff, which
    // defaults to 0.2: 20 becomes 4.
    EXPECT_EQ(samplesOf(out[0]), (Bytes{4, 4, 4}));   // first pass: dimmed whatever it holds
    EXPECT_EQ(out[0].u16(HeadData::Bearing), 100);

    // Threshold 10 over a background of 20: 30 is no rise, 31 is.
    feed(toolPing(100, {30, 31, 20}));
    ASSERT_EQ(out.size(), 2u);
    // Against the background of 20, bin 0 (30) is not a rise and is scaled to 6. Bin 1 (31) is a
    // rise and passes raw. Bin 2 (20) becomes 4.
    EXPECT_EQ(samplesOf(out[1]), (Bytes{6, 31, 4}));
    const TConMsg& background = *f.Bearing(100).Ping;
    // In mean mode the background is replaced by the new raw row, not blended with it.
    EXPECT_EQ(samplesOf(background), (Bytes{30, 31, 20}));
}

TEST_F(SonarFilter, MeanOutputLagsHalfTheWindowAndZeroesItsFirstBins)
{
    // PlotCoeff 1.0 keeps the scaling out of the arithmetic, so the outputs are the plain means.
    filterWith(3);
    f.PlotCoeff = 1.0;
    const Bytes row = {30, 60, 90, 120};
    feed(toolPing(100, row));
    feed(toolPing(116, row));
    EXPECT_TRUE(out.empty());   // N - 1 pings of warm-up
    // Output starts once the window of 3 is full, and it carries the middle ping's bearing, 116.
    feed(toolPing(132, row));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].u16(HeadData::Bearing), 116);
    // Box means over 3 x 3 cells, divided by 9 even where fewer columns remain.
    EXPECT_EQ(samplesOf(out[0]), (Bytes{0, 60, 90, 70}));
    EXPECT_EQ(out[0].Length(), toolPing(116, row).Length());
    // Once the window is full, each further ping gives exactly one output.
    feed(toolPing(148, row));
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(SonarFilter, FirstOrderMovesTheBackgroundByItsCoefficient)
{
    filterWith(1);
    // Only the rule for updating the background changes in this mode. Rises are still judged
    // against the stored background with Threshold 10.
    f.FilterMode = fmFirstOrder;
    f.FO_Coeff = 0.25f;
    f.PlotCoeff = 1.0;
    feed(toolPing(100, {100, 100, 0}));
    feed(toolPing(100, {200, 101, 255}));
    // 100 + 25 = 125 (a rise: raw 200), 100 + round(0.25) = 100, 0 + round(63.75) = 64 (raw 255).
    EXPECT_EQ(samplesOf(out.back()), (Bytes{200, 100, 255}));
    EXPECT_EQ(samplesOf(*f.Bearing(100).Ping), (Bytes{125, 100, 64}));
}

TEST_F(SonarFilter, EveryStepSizeKeepsTheBackgroundsItPingsAgain)
{
    // Five pings at successive bearings spaced by the ping's own step, with a window of 3. Two
    // warm-up pings leave three outputs, whatever the step. Switching filtering off first makes
    // each step size start from a fresh window.
    for (int step : {1, 2, 3, 16}) {
        SCOPED_TRACE(step);
        f.SetFilterOn(false);
        filterWith(3);
        out.clear();
        for (int k = 0; k < 5; ++k)
            feed(toolPing(1000 + k * step, {50, 50, 50}, step));
        EXPECT_EQ(out.size(), 3u);
    }
}

TEST_F(SonarFilter, ClearingAheadFreesTheBearingsBetweenTwoPings)
{
    // Three pings of step 1 are stored at 200, 213 and 214. A step-16 ping at 199 then drops only
    // the backgrounds strictly between 199 and 214, and stores its own.
    filterWith(5);
    feed(toolPing(200, {1}, 1));
    feed(toolPing(213, {1}, 1));
    feed(toolPing(214, {1}, 1));
    feed(toolPing(199, {1}, 16));   // frees 200 up to, not including, 214
    EXPECT_FALSE(f.Bearing(200).Ping);
    EXPECT_FALSE(f.Bearing(213).Ping);
    EXPECT_TRUE(f.Bearing(214).Ping);
    EXPECT_TRUE(f.Bearing(199).Ping);
}

TEST_F(SonarFilter, ANewSectorForgetsTheBackgroundsOutsideIt)
{
    filterWith(5);
    feed(toolPing(2000, {1}));
    // The limits 1000..1400 with a non-continuous control word describe a sector. The stored
    // background at 2000 lies outside it and is dropped when the first sector line arrives.
    auto sector = [](int bearing) {
        TestSupport::SonarLine l = line(bearing, {1});
        l.control = HeadData::CtlEightBit;   // not continuous
        l.leftLimit = 1000;
        l.rightLimit = 1400;
        return l.build();
    };
    feed(sector(1300));
    EXPECT_FALSE(f.Bearing(2000).Ping);
    EXPECT_TRUE(f.Bearing(1300).Ping);
    feed(sector(1100));   // the same sector: nothing more is forgotten
    EXPECT_TRUE(f.Bearing(1300).Ping);
}

TEST_F(SonarFilter, ANewBinCountRestartsTheWindow)
{
    // Three 4-bin pings fill the window of 3 and give one output. Switching to 5 bins restarts the
    // warm-up, so three more pings add exactly one more output.
    filterWith(3);
    for (int k = 0; k < 3; ++k)
        feed(toolPing(100 + 16 * k, {1, 2, 3, 4}));
    EXPECT_EQ(out.size(), 1u);
    for (int k = 3; k < 6; ++k)
        feed(toolPing(100 + 16 * k, {1, 2, 3, 4, 5}));
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(SonarFilter, BearingsPastTheTurnFoldOntoIt)
{
    filterWith(1);
    // Bearings are taken modulo 6400: 6404 is raised and stored as bearing 4.
    feed(toolPing(6404, {9}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].u16(HeadData::Bearing), 4);
    EXPECT_TRUE(f.Bearing(4).Ping);
}

TEST_F(SonarFilter, LockoutIsTheHeadsTwoWayTime)
{
    struct Case {
        int lockoutUs, adInterval, firstBin;
    };
    // 1475 mm at 1475 m/s is 2000 us two-way: 3125 ticks, 29 bins of 107 ticks.
    for (const Case c : {Case{2000, 107, 29}, Case{0, 107, 0}, Case{2000, 0, 0}, Case{2000, 50, 62}}) {
        TSonarFilter d;
        d.SetDetectOn(true);
        d.Lockout = c.lockoutUs;
        TestSupport::SonarLine l = line(100, Bytes(80, 200));
        l.adInterval = uint16_t(c.adInterval);
        d.FilterPing(l.build());
        ASSERT_EQ(d.TargetCount(), 1);
        EXPECT_EQ(d.Targets.GetTarget(0)->MinBin, c.firstBin) << c.lockoutUs << " us at " << c.adInterval;
    }
}

TEST_F(SonarFilter, SettingsRoundTrip)
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    const QString key = QStringLiteral("Apps\\Sonar\\Sonar");

    TSonarFilter fresh;
    // With nothing stored, LoadSettings falls back to the defaults: threshold 10, PlotCoeff 0.2, 5
    // dimensions, and the popup enabled.
    fresh.LoadSettings(&reg, key);   // nothing stored: the defaults
    EXPECT_EQ(fresh.Threshold, 10);
    EXPECT_DOUBLE_EQ(fresh.PlotCoeff, 0.2);
    EXPECT_EQ(fresh.Dimensions(), 5);
    EXPECT_TRUE(fresh.FilterFormSlot.Enable);

    f.SetFilterOn(true);
    f.SetDetectOn(true);
    f.PlotCoeff = 0.35;
    f.Threshold = 17;
    f.SetDimensions(9);
    f.BeepOnDetect = true;
    f.FilterMode = fmFirstOrder;
    f.FilterFormSlot.Posn = QPoint(30, 40);
    f.FilterFormSlot.Enable = false;
    f.SaveSettings(&reg, key);
    // PlotCoeff is stored as a whole percentage: 0.35 is written as 35.
    EXPECT_EQ(reg.ReadInteger(key, QStringLiteral("PlotCoeff"), 0), 35);
    EXPECT_FALSE(reg.ReadBool(key, QStringLiteral("FilterFormVisible"), true));

    TSonarFilter back;
    back.LoadSettings(&reg, key);
    EXPECT_TRUE(back.FilterOn());
    EXPECT_TRUE(back.DetectOn());
    EXPECT_DOUBLE_EQ(back.PlotCoeff, 0.35);
    EXPECT_EQ(back.Threshold, 17);
    EXPECT_EQ(back.Dimensions(), 9);
    EXPECT_TRUE(back.BeepOnDetect);
    EXPECT_FALSE(back.RectOnDetect);
    EXPECT_EQ(back.FilterMode, fmMean);   // not stored
    EXPECT_EQ(back.FilterFormSlot.Posn, QPoint(30, 40));
    EXPECT_FALSE(back.FilterFormSlot.Enable);

    // A stored dimension of 0 is clamped on load to the smallest odd size, 1.
    reg.WriteInteger(key, QStringLiteral("FilterDimensions"), 0);
    back.LoadSettings(&reg, key);
    EXPECT_EQ(back.Dimensions(), 1);
}

TEST_F(SonarFilter, PopupEditsTheFilterAndShowsTheTargetCount)
{
    TSonarFilter::SetPopupClass<TfrmPopupSonarFilter>();
    // Show is refused while Plot is unset, because the popup has no widget to open on.
    f.FilterFormSlot.Show(true);   // no picture to sit on yet
    EXPECT_FALSE(f.FilterFormSlot.Visible());

    QWidget plot;
    plot.resize(400, 300);
    plot.show();
    f.Plot = &plot;
    f.SetDetectOn(true);
    f.FilterFormSlot.Toggle();
    ASSERT_TRUE(f.FilterFormSlot.Visible());
    auto* p = static_cast<TfrmPopupSonarFilter*>(f.FilterFormSlot.Form());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Filter"));
    EXPECT_TRUE(p->chkDetectOn->isChecked());
    EXPECT_EQ(p->seFilterDimensions->value(), 5);

    p->chkFilterOn->setChecked(true);
    EXPECT_TRUE(f.FilterOn());
    // Switching filtering off through the popup also switches detection off, and the detect box
    // follows.
    p->chkFilterOn->setChecked(false);   // unfiltered means no detection either
    EXPECT_FALSE(f.DetectOn());
    EXPECT_FALSE(p->chkDetectOn->isChecked());

    // The popup's spin box goes through SetDimensions, so the even 6 from 5 becomes 7 and the box
    // is updated to show it.
    p->seFilterDimensions->setValue(6);
    EXPECT_EQ(f.Dimensions(), 7);
    EXPECT_EQ(p->seFilterDimensions->value(), 7);
    // The percentage in the spin box becomes PlotCoeff / 100.
    p->sePlotCoeff->setValue(50);
    EXPECT_DOUBLE_EQ(f.PlotCoeff, 0.5);

    f.Targets.AddTarget(0, 3, 10, 100, 50, 1.0);
    // Adding a target updates the popup's detection count at once.
    EXPECT_EQ(p->edFilterDetects->text(), QStringLiteral("1"));

    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    // The settings are saved while the popup is open, so its visible state is stored. A second
    // filter with a Plot then reopens it through RestorePopup.
    f.SaveSettings(&reg, QStringLiteral("App"));
    f.FilterFormSlot.Toggle();
    EXPECT_FALSE(f.FilterFormSlot.Visible());
    TSonarFilter other;
    other.Plot = &plot;
    other.RestorePopup(&reg, QStringLiteral("App"));
    EXPECT_TRUE(other.FilterFormSlot.Visible());
}
