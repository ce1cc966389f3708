// Memory on the live road as the console runs it: the shipped settings' simulated card with all
// its heads, the card group and the main exchange, and a Sonar pane taking its head's lines as
// fast as the head answers them. Whatever is kept per line shows over many lines: the heap must
// be no larger after the last line than after the first ones.

#include "links/con_qelm_group.h"
#include "shell/basic_app_form.h"
#include "sim/sim_head.h"
#include "sim/sim_qelm_card.h"
#include "sonar/con_sonar.h"
#include "sonar/sonar_form.h"
#include "sonar/sonar_pane.h"
#include "support/card_road.h"
#include "support/heap_in_use.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Ten thousand lines keep the sanitized build within seconds; a line kept in part, even a few
// bytes of it, is past the slack long before the last.
constexpr int WarmLines = 1000;   // the picture, its tools and every queue at their working size
constexpr int TotalLines = 10000;
// What two samples of a drained road may differ by with nothing kept per line: the highest
// marks of queues a fast head filled (the event queue's list among them).
constexpr size_t Slack = 64 * 1024;

} // namespace

TEST(SonarLiveMemory, HeapAfterTenThousandLinesIsNoLargerThanAfterTheFirstThousand)
{
    TestSupport::CardRoad road;
    // As the console's own group makes the card: it keeps no record of what its heads heard.
    road.start(100, [](TConQelmGroup& g) { g.SimCardHistory = false; });
    ASSERT_NE(road.group->SimCard(), nullptr) << "the shipped settings select the simulated card";
    ASSERT_GT(road.card().HeadNodes().size(), 1u) << "every head the shipped settings put on the card";
    for (TNodes n : road.card().HeadNodes())
        road.card().WithHead(n, [](TSimHead& h) { h.SetQuickPings(true); });

    TSonarPaneParts parts;
    parts.Connection = &road.main;
    parts.Timers = &road.timers;
    parts.Clock = &road.clock;
    TbaSonarForm form(TAppFormArgs{nullptr, &road.reg, QStringLiteral("Apps\\Sonar\\Sonar"), QStringLiteral("Sonar"), false},
                      parts);
    form.resize(320, 280);
    form.show();

    TConSonar& sonar = form.Pane().SonClient();
    int lines = 0;
    auto draw = sonar.OnPing;
    sonar.OnPing = [&](TConSonar* Head, TNodes Node, const TSonarPing& Msg) {
        draw(Head, Node, Msg);
        ++lines;
    };
    // The heap once Lines lines are in, with no line on its way: the pane paused (as its LED
    // pauses it) until the card has nothing more for it, then going on.
    const auto heapAfter = [&](int Lines) -> size_t {
        EXPECT_TRUE(TestSupport::runUntil([&] { return lines >= Lines; }, 300000)) << lines << " lines";
        form.Pane().SetPaused(true);
        EXPECT_TRUE(TestSupport::pumpUntil([&] { return road.card().LanIdle(); }));
        TestSupport::runPending();
        const size_t heap = TestSupport::HeapInUse();
        form.Pane().SetPaused(false);
        return heap;
    };
    const size_t warm = heapAfter(WarmLines);
    const size_t end = heapAfter(TotalLines);
    EXPECT_LE(end, warm + Slack) << "after " << WarmLines << " lines " << warm << " bytes, after " << TotalLines
                                 << " lines " << end << " bytes: " << (double(end) - double(warm)) / (TotalLines - WarmLines)
                                 << " bytes a line";
}
