// When the Tavix pane's pod readings reach the screen: with the sonar picture's next frame, so a
// pod reporting ten times a second beside a sonar drawing fifteen frames repaints the window at
// the frames only; on a pace of their own when the picture draws none; never while nothing comes.
// Time is the readings' frame clock, driven by hand; the picture's frames are drawn by hand.

#include "instruments/pod/tavix_form.h"
#include "sonar/son_plot_widget.h"
#include "support/head_line.h"
#include "support/pump.h"
#include "support/test_video_devices.h"
#include "tavix_pane_fixture.h"
#include "tavix_readouts_fixture.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TavixRepaintTest {

using namespace TavixReadouts;
using TavixPaneFixture::TavixAppKey;
using TavixReadoutsFixture::PodValues;
using TestSupport::pumpPending;
using TestSupport::pumpUntil;

constexpr int64_t Ms = 1'000'000;   // ns

// The window's passes to the screen: each update request of the window is one pass, and a pass
// counts when it painted something.
struct PaintPasses : QObject
{
    QWidget* window;
    int pass = 0;
    std::vector<int> painted;   // the passes that painted, in order

    explicit PaintPasses(QWidget* Window) : window(Window) { qApp->installEventFilter(this); }
    ~PaintPasses() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* Watched, QEvent* e) override
    {
        if (Watched == window && e->type() == QEvent::UpdateRequest)
            ++pass;
        else if (e->type() == QEvent::Paint && (painted.empty() || painted.back() != pass))
            painted.push_back(pass);
        return false;
    }
    int count() const { return int(painted.size()); }
};

class TavixRepaint : public ::testing::Test
{
protected:
    TavixPaneFixture::TavixRig rig;
    TestSupport::TTestVideoDevices cameras;
    QWidget window;   // holds the pane as the main window does
    std::unique_ptr<TbaTavixForm> form;
    int64_t now = 0;

    ~TavixRepaint() override { form.reset(); }

    // The pane offscreen in its window, what its start showed on the screen and nothing waiting;
    // from here the readings' clock goes only as a test moves it.
    void open()
    {
        form = std::make_unique<TbaTavixForm>(
            TAppFormArgs{&window, &rig.reg, TavixAppKey, QStringLiteral("Tavix"), false}, rig.parts(), &cameras);
        form->setGeometry(0, 0, 1200, 900);
        window.resize(1200, 900);
        PaintPasses shown(&window);
        window.show();
        ASSERT_TRUE(pumpUntil([&] { return shown.count() > 0 && !pane().Readouts().Owed() && !frame().Waiting(); }));
        pumpPending();
        now = FramePace::NowNs();
        frame().Clock = [this] { return now; };
    }

    TTavixPane& pane() { return form->Pane(); }
    TTavixFrame& frame() { return pane().ReadingsFrame(); }
    TSonPlot& plot() { return form->PlotWidget().Plot(); }
    QString depth() const { return form->Readout(1, roPodDepth)->text(); }

    // A record of pod 1 at Psi; the depth it shows.
    QString podRecord(double Psi)
    {
        pane().Readouts().PodData(1, PodValues(Psi));
        return DepthText(Psi * PsiToMetres);
    }
    // A ping on a new bearing, drawn as the picture's frame.
    void sonarFrame()
    {
        TestSupport::SonarLine l;
        l.bearing = uint16_t(bearing);
        l.step = 1;
        l.adLow = 0;
        l.adSpan = 255;
        l.samples = TestSupport::Bytes(60, 200);
        bearing = (bearing + 200) % 6400;
        plot().AddPing(l.build(), true);
        plot().DrawFrame();
    }
    int bearing = 0;
};

// Fifteen sonar frames and ten pod records a second for two seconds: one pass to the screen a
// frame, none between frames, and each record's depth on the screen at the frame after it.
TEST_F(TavixRepaint, PodRecordsReachTheScreenWithTheSonarsNextFrame)
{
    open();
    PaintPasses passes(&window);
    struct Event { int64_t At; bool Sonar; };
    std::vector<Event> events;
    for (int k = 0; k <= 30; ++k)
        events.push_back({now + k * 1000 * Ms / 15, true});
    for (int k = 0; k < 20; ++k)   // the sonar already draws when the first comes
        events.push_back({now + 80 * Ms + k * 95 * Ms, false});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.At < b.At; });

    QString newest;
    int records = 0, frames = 0;
    for (const Event& e : events) {
        now = e.At;
        if (!e.Sonar) {
            newest = podRecord(100 + 0.25 * records++);
            pumpPending();
            EXPECT_NE(depth(), newest) << "record " << records << " showed before the sonar's frame";
            EXPECT_EQ(passes.count(), frames) << "record " << records << " repainted on its own";
            continue;
        }
        const int before = passes.count();
        sonarFrame();
        ASSERT_TRUE(pumpUntil([&] { return passes.count() > before; })) << "frame " << frames;
        pumpPending();
        ++frames;
        EXPECT_EQ(passes.count(), frames) << "frame " << frames << " took more than one pass";
        if (!newest.isEmpty()) {
            EXPECT_EQ(depth(), newest) << "frame " << frames;
        }
        EXPECT_FALSE(pane().Readouts().Owed());
    }
    EXPECT_EQ(records, 20);
    EXPECT_FALSE(frame().Waiting()) << "nothing waits, so no timer runs";
}

// The sonar stops: a record waits one of its frame periods, then shows on its own; once the
// picture has been still for longer than any frame period, records keep the frame pace.
TEST_F(TavixRepaint, WithoutSonarFramesARecordStillShowsWithinAFramePeriod)
{
    open();
    const int64_t period = 1000 * Ms / 15;
    sonarFrame();
    now += period;
    sonarFrame();
    pumpPending();

    now += 10 * Ms;
    const QString first = podRecord(120);
    pumpPending();
    EXPECT_NE(depth(), first) << "waits for the next sonar frame";
    EXPECT_TRUE(frame().Waiting());
    now += period - 1 * Ms;
    pumpPending();
    EXPECT_NE(depth(), first);
    now += 1 * Ms;
    ASSERT_TRUE(pumpUntil([&] { return depth() == first; })) << "one sonar frame period after the record";

    // Long after the last frame: a record shows at once, the next one a frame pace later.
    now += TTavixFrame::LongestWaitNs;
    const QString second = podRecord(121);
    ASSERT_TRUE(pumpUntil([&] { return depth() == second; }));
    now += 2 * Ms;
    const QString third = podRecord(122);
    pumpPending();
    EXPECT_NE(depth(), third) << "two records within one frame time";
    PaintPasses passes(&window);
    now += FramePace::FrameMs * Ms;
    ASSERT_TRUE(pumpUntil([&] { return depth() == third && passes.count() == 1; }));

    // Nothing comes: nothing waits, nothing runs, nothing is painted.
    EXPECT_FALSE(frame().Waiting());
    EXPECT_FALSE(pane().Readouts().Owed());
    now += 1000 * Ms;
    pumpPending();
    EXPECT_EQ(passes.count(), 1);
    EXPECT_FALSE(frame().Waiting());
}

// What waits is the newest of each reading, shown once; the turns edit shows the count as it is
// when shown, so an operator's setting made while a count waited is not overwritten.
TEST_F(TavixRepaint, WaitingReadingsShowTheirNewestOnceAndTheOperatorsTurns)
{
    TavixReadoutsFixture::ReadoutsHarness h;
    int owed = 0;
    h.readouts.OnOwed = [&] { ++owed; };
    for (double psi : {100.0, 110.0, 120.0})
        h.readouts.PodData(1, PodValues(psi));
    h.headings(2, {0, 90});
    EXPECT_TRUE(h.view.ReadoutCalls.empty());
    EXPECT_TRUE(h.view.TurnsShown.empty());
    EXPECT_EQ(owed, 1) << "told once, at the first";

    h.readouts.SetTurnsFromEdit(2, 3);   // the operator, while a quarter turn waits
    h.readouts.ShowOwed();
    EXPECT_EQ(h.view.text(1, roPodDepth), DepthText(120 * PsiToMetres));
    EXPECT_EQ(h.view.text(2, roYaw), QStringLiteral("90.0"));
    EXPECT_DOUBLE_EQ(h.view.turns(2), 3);
    std::map<std::pair<int, TPodReadout>, int> calls;
    for (const auto& c : h.view.ReadoutCalls)
        EXPECT_EQ(++calls[c], 1) << "pod " << c.first << " read-out " << c.second << " shown twice";
    EXPECT_EQ(h.view.AttitudeCalls, 1);

    const size_t shown = h.view.ReadoutCalls.size();
    h.readouts.ShowOwed();
    EXPECT_EQ(h.view.ReadoutCalls.size(), shown) << "nothing waits any more";
    h.readouts.PodData(1, PodValues(120));
    EXPECT_EQ(owed, 1) << "an unchanged record changes nothing";
    h.readouts.PodData(1, PodValues(130));
    EXPECT_EQ(owed, 2);
    EXPECT_TRUE(h.readouts.Owed());
}

} // namespace TavixRepaintTest
