#include "core/disp_prop.h"
#include "widgets/col_bar.h"
#include "widgets/head_controls.h"

#include "core/sys_utils.h"
#include "support/pump.h"
#include "support/test_sonar_head.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QRegion>
#include <QStringList>

#include <vector>

using TestSupport::TestSonarHead;

namespace {

// A loaded bar of the given size whose events are recorded.
struct Bar
{
    TColBar bar;
    std::vector<int> bases, spans;
    std::vector<std::pair<int, int>> scrolls;

    Bar(int w, int h)
    {
        bar.resize(w, h);
        bar.OnBaseChange = [this](TColBar*, int v) { bases.push_back(v); };
        bar.OnSpanChange = [this](TColBar*, int v) { spans.push_back(v); };
        bar.OnScroll = [this](TColBar*, int b, int s) { scrolls.emplace_back(b, s); };
        bar.Loaded();
    }
    uint8_t at(int x, int y) { return bar.Bitmap().Raster().Pixel(x, y); }
};

} // namespace

TEST(ColBar, BaseAndSpanKeepTheirSumAndReportOnlyWhatWasAsked)
{
    struct Case { bool autoBase; int base, span; bool setBase; int value; int newBase, newSpan; std::vector<int> baseEvents, spanEvents; };
    const Case cases[] = {
        {false, 200, 0, false, 100, 200, 55, {}, {55}},
        {true, 0, 200, true, 100, 55, 200, {55}, {}},
        {true, 0, 200, false, 255, 0, 255, {}, {255}},   // the base gives way
        {false, 255, 0, true, 300, 255, 0, {255}, {}},   // unchanged, but the request differed
        {false, 10, 10, true, 10, 10, 10, {}, {}},       // the same request: no event
        {false, 10, 10, true, -5, 0, 10, {0}, {}},
        {false, 10, 10, false, 999, 10, 245, {}, {245}},
    };
    for (const Case& c : cases) {
        Bar b(6, 100);
        b.bar.SetBaseSpan(c.base, c.span);
        b.bases.clear();
        b.spans.clear();
        b.bar.AutoBase = c.autoBase;
        if (c.setBase)
            b.bar.SetBase(c.value);
        else
            b.bar.SetSpan(c.value);
        EXPECT_EQ(b.bar.Base(), c.newBase) << c.base << "/" << c.span << " " << c.value;
        EXPECT_EQ(b.bar.Span(), c.newSpan);
        EXPECT_EQ(b.bases, c.baseEvents);
        EXPECT_EQ(b.spans, c.spanEvents);
    }
}

TEST(ColBar, ScaleAndMeterRows)
{
    Bar b(6, 100);
    b.bar.SetBaseSpan(0, 255);
    EXPECT_EQ(b.at(0, 0), 127);
    EXPECT_EQ(b.at(0, 50), 66);
    EXPECT_EQ(b.at(3, 98), 8);
    EXPECT_EQ(b.at(0, 99), 126);
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(b.at(4, y), 5) << y;
        EXPECT_EQ(b.at(5, y), 5) << y;
    }

    // A narrower range: background above and below it.
    b.bar.SetBaseSpan(51, 102);   // rows 40..80
    EXPECT_EQ(b.at(0, 39), 5);
    EXPECT_EQ(b.at(0, 40), 127);
    EXPECT_EQ(b.at(0, 79), 126);
    EXPECT_EQ(b.at(0, 80), 126);
    EXPECT_EQ(b.at(0, 81), 5);

    // Meter: average from the bottom, peak above it, the hold mark's three rows.
    b.bar.SetPeak(153, 51);   // rows 40 and 80
    EXPECT_EQ(b.at(5, 99), 2);
    EXPECT_EQ(b.at(4, 80), 2);
    EXPECT_EQ(b.at(5, 79), 3);
    EXPECT_EQ(b.at(5, 40), 3);
    EXPECT_EQ(b.at(5, 42), 3);
    EXPECT_EQ(b.at(5, 39), 5);
    EXPECT_EQ(b.at(3, 39), 5);   // the scale is not the meter's
    EXPECT_EQ(b.bar.Hold(), 153);
    b.bar.SetPeak(51, 51);       // the hold mark stays up
    EXPECT_EQ(b.at(5, 40), 3);
    EXPECT_EQ(b.at(5, 43), 5);

    b.bar.SetMeterOnLeft(true);
    EXPECT_EQ(b.at(0, 99), 2);
    EXPECT_EQ(b.at(2, 45), (80 - 45) * 121 / 40 + 6);   // the scale moved right of the meter
    EXPECT_EQ(b.at(5, 45), b.at(2, 45));

    // A span under one row draws nothing at all.
    Bar thin(6, 100);
    thin.bar.Bitmap().Raster().Fill(77);
    thin.bar.SetBaseSpan(0, 2);
    EXPECT_EQ(thin.at(0, 99), 77);
    EXPECT_EQ(thin.at(5, 0), 77);
    Bar empty(0, 0);   // nothing to draw on, nothing divided
    empty.bar.SetBaseSpan(5, 5);
    ShellTest::drag(&empty.bar, {0, 0}, {{0, -50}});
    EXPECT_TRUE(empty.scrolls.empty());
}

TEST(ColBar, PeakHoldFallsHalfItsDistanceEachTick)
{
    TTimerList list;
    list.SetInterval(24 * 3600 * 1000);   // ticks by hand only
    TColBar bar;
    bar.resize(6, 100);
    bar.TimerList = &list;
    bar.Loaded();
    bar.SetPeak(110, 0);
    bar.SetPeak(100, 0);
    std::vector<int> holds;
    for (int i = 0; i < 6; ++i) {
        list.Tick();
        holds.push_back(bar.Hold());
    }
    EXPECT_EQ(holds, (std::vector<int>{105, 103, 102, 101, 100, 100}));
}

namespace {

// A bar that keeps the region of each paint it is asked for.
class PaintRecordingBar : public TColBar
{
public:
    std::vector<QRegion> painted;

    // Height rows, loaded, a palette of distinct colours, the meter on the side asked for, the
    // span of all levels.
    void SetUp(int Height, bool MeterLeft)
    {
        resize(12, Height);
        Loaded();
        TPaletteEntries palette;
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = MakePalEntry(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
        Bitmap().UpdateColorTable(palette);
        SetMeterOnLeft(MeterLeft);
        SetBaseSpan(0, 255);
    }

    // Pixels whose screen colour is not the scheme's colour of the bitmap's index there.
    int WrongOnScreen()
    {
        const QImage& screen = Bitmap().ScreenImage(QRect());
        const QVector<QRgb>& table = Bitmap().ColorTable();
        int wrong = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                wrong += screen.pixel(x, y) != table[Bitmap().Raster().Pixel(x, y)];
        return wrong;
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        painted.push_back(e->region());
        TColBar::paintEvent(e);
    }
};

} // namespace

// A new peak changes the meter's two columns: only they are painted and converted for the
// screen, and what the screen shows of the bar stays the bitmap's indexes in the scheme's colours.
TEST(ColBar, APeakPaintsAndConvertsOnlyTheMeter)
{
    for (const bool left : {false, true}) {
        PaintRecordingBar bar;
        bar.SetUp(400, left);
        bar.show();
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bar.painted.empty(); }));
        TestSupport::pumpPending();
        bar.painted.clear();
        const int64_t converted = bar.Bitmap().ConvertedPixels();

        bar.SetPeak(200, 100);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bar.painted.empty(); }));
        const QRect meter(left ? 0 : 10, 0, 2, 400);
        for (const QRegion& r : bar.painted)
            EXPECT_EQ(r.boundingRect() | meter, meter) << "left " << left << ": painted " << r.boundingRect().x() << ","
                                                       << r.boundingRect().width();
        EXPECT_LE(bar.Bitmap().ConvertedPixels() - converted, int64_t(bar.painted.size()) * 2 * 400);

        EXPECT_EQ(bar.WrongOnScreen(), 0) << "left " << left;
    }
}

// On a bar 100 rows high the peak of 200 or 201 is row 21, 120 is row 52, the average of 100
// row 60: a peak falling from 201 to 120 turns rows 24 to 51 (under the hold mark, rows 21 to
// 23) from the peak's colour to the background's, and nothing else.
TEST(ColBar, AMovedLevelRepaintsOnlyTheRowsItMoved)
{
    for (const bool left : {false, true}) {
        PaintRecordingBar bar;
        bar.SetUp(100, left);
        bar.SetPeak(200, 100);
        bar.show();
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bar.painted.empty(); }));
        TestSupport::pumpPending();
        bar.painted.clear();

        bar.SetPeak(201, 100);
        TestSupport::pumpPending();
        EXPECT_TRUE(bar.painted.empty()) << "left " << left << ": the level stayed in its row";

        bar.SetPeak(120, 100);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bar.painted.empty(); }));
        QRegion all;
        for (const QRegion& r : bar.painted)
            all += r;
        EXPECT_EQ(all.boundingRect(), QRect(left ? 0 : 10, 24, 2, 28)) << "left " << left;

        EXPECT_EQ(bar.WrongOnScreen(), 0) << "left " << left;
    }
}

TEST(ColBar, DragReportsFromItsStartWithoutMovingTheBar)
{
    Bar b(6, 200);
    b.bar.SetBaseSpan(20, 50);
    ShellTest::drag(&b.bar, {3, 150}, {{3, 149}, {3, 100}, {3, 50}});
    EXPECT_EQ(b.scrolls, (std::vector<std::pair<int, int>>{{21, 50}, {83, 50}, {147, 50}}));
    EXPECT_EQ(b.bar.Base(), 20);   // only its owner sets it

    b.scrolls.clear();
    ShellTest::drag(&b.bar, {3, 100}, {{3, 150}}, Qt::RightButton);   // span down 63: 50 - 63 < 0
    ShellTest::drag(&b.bar, {3, 100}, {{3, 60}}, Qt::RightButton);
    EXPECT_EQ(b.scrolls, (std::vector<std::pair<int, int>>{{20, 101}}));
}

TEST(ColBar, BoundToAHeadADragWritesLowThenSpanAndTheBarFollows)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    QStringList writes;
    TNotifyProp low(head.AdLow(), [&](QObject*) { writes << QStringLiteral("AdLow %1").arg(head.AdLow()->GetValue()); });
    TNotifyProp span(head.AdSpan(), [&](QObject*) { writes << QStringLiteral("AdSpan %1").arg(head.AdSpan()->GetValue()); });

    THeadColBar bar;
    EXPECT_EQ(bar.Base(), 20);
    EXPECT_EQ(bar.Span(), 50);
    bar.resize(6, 200);
    bar.AdLowProp.IntParam = QStringLiteral("adlow");
    bar.AdSpanProp.IntParam = QStringLiteral("AdSpan");
    bar.AdLowProp.SetControl(&head);
    bar.AdSpanProp.SetControl(&head);
    bar.Loaded();
    EXPECT_EQ(bar.Base(), head.AdLow()->GetValue());
    EXPECT_EQ(bar.Span(), 60);

    std::vector<std::pair<int, int>> seen;
    TNotifyProp follow(head.AdLow(), [&](QObject*) { seen.emplace_back(bar.Base(), bar.Span()); });
    ShellTest::drag(&bar, {3, 150}, {{3, 50}});
    EXPECT_EQ(writes, (QStringList{"AdLow 127", "AdSpan 60"}));
    EXPECT_EQ(bar.Base(), 127);
    EXPECT_EQ(bar.Span(), 60);
    // The low write reached the bar before the span write.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{127, 60}}));

    // The head's setter clamps: the bar shows what the head holds.
    writes.clear();
    head.AdSpan()->SetValue(400);
    EXPECT_EQ(bar.Span(), 255 - 127);
    EXPECT_EQ(head.AdSpan()->GetValue(), 255);
}

TEST(ColBar, HalfBoundBarNeitherWritesNorFollows)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    THeadColBar bar;
    bar.resize(6, 200);
    bar.AdLowProp.IntParam = QStringLiteral("AdLow");
    bar.AdSpanProp.IntParam = QStringLiteral("Gainz");   // not published
    bar.AdLowProp.SetControl(&head);
    bar.AdSpanProp.SetControl(&head);
    bar.Loaded();
    int scrolled = 0;
    bar.OnScroll = [&](TColBar*, int, int) { ++scrolled; };
    ShellTest::drag(&bar, {3, 150}, {{3, 50}});
    EXPECT_EQ(scrolled, 1);   // the event still fires
    EXPECT_EQ(head.SetCalls.value(QStringLiteral("AdLow")), 0);
    head.AdLow()->SetValue(99);
    EXPECT_EQ(bar.Base(), 20);
    EXPECT_EQ(bar.Span(), 50);
}
