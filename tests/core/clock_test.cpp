/*
 * Tests TTimeNow, a clock that takes its tick count and local time from functions the fixture
 * controls, and the TTimerList and TTimerClient tick list. The fixture changes `tick` and `local`
 * between calls to trace how MsOfDay and Now follow the tick count, wrap at midnight,
 * resynchronise on a tick wrap or an explicit Resync, and keep the tick clock's date when the wall
 * clock drifts. The list tests show clients called last-added first, then the list's own OnTimer,
 * and how adding, removing, disabling or freeing clients or the list during a tick is handled.
 */
#include "core/con_msg.h"
#include "core/time_now.h"
#include "core/timer_list.h"

#include "support/pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 24 x 3600 x 1000 ms.
constexpr uint32_t DayMs = 86400000u;

using Calls = std::vector<std::string>;

} // namespace

// A clock whose tick count and local time the test sets, and a tick list with clients whose
// handlers record their calls and may act during a tick.
class Clock : public ::testing::Test
{
protected:
    // An hour's interval keeps the list running, but the real timer never fires during a test;
    // only the test's Tick() calls drive it.
    void SetUp() override { list->SetInterval(3600 * 1000); }   // running, but only the test ticks it
    void TearDown() override
    {
        // Disowned entries are null, and deleting null does nothing. This runs before the list
        // member is destroyed, so live clients leave a list that still exists.
        for (TTimerClient* c : owned)
            delete c;
    }

    std::unique_ptr<TTimeNow> makeClock()
    {
        // The lambdas read the fixture's fields on every call, so changing `tick` or `local` after
        // creating the clock changes what it sees.
        return std::make_unique<TTimeNow>(nullptr, [this] { return tick; }, [this] { return local; });
    }

    TTimerClient* addClient(const std::string& name, std::function<void()> then = {})
    {
        auto* c = new TTimerClient(nullptr);
        // Records the call and checks that the sender passed in is the client itself, then runs
        // the optional action.
        c->OnTimer = [this, name, then, c](QObject* sender) {
            calls.push_back(name);
            senderOk = senderOk && sender == c;
            if (then)
                then();
            lastDone = name;   // still uses its captures after acting (even after freeing c)
        };
        c->SetTimerList(list.get());
        c->SetEnabled(true);
        owned.emplace_back(c);
        return c;
    }
    // The fixture no longer frees c.
    void disown(TTimerClient* c)
    {
        // Entries are nulled, not erased, so TearDown skips them and never frees a client twice.
        for (auto& p : owned)
            if (p == c)
                p = nullptr;
    }
    void freeClient(TTimerClient* c)
    {
        disown(c);
        delete c;
    }

    uint32_t tick = 1000;
    // Starts at 08:00, so a fresh clock reads 8 x 3,600,000 = 28,800,000 ms.
    QDateTime local{QDate(2024, 3, 10), QTime(8, 0)};

    // Held by pointer so a test can destroy the list while clients still point at it.
    std::unique_ptr<TTimerList> list = std::make_unique<TTimerList>();
    std::vector<TTimerClient*> owned;
    Calls calls;
    std::string lastDone;
    bool senderOk = true;
};

TEST_F(Clock, MsOfDayFollowsTheTickCount)
{
    auto clock = makeClock();
    EXPECT_EQ(clock->MsOfDay(), 8u * 3600000u);
    tick += 1234;
    EXPECT_EQ(clock->MsOfDay(), 8u * 3600000u + 1234u);
    // The tick count, not the local clock, drives it between resynchronisations.
    local = local.addSecs(60);
    // Until resynchronised, the clock keeps the offset taken at creation: 28,800,000 + 1234.
    EXPECT_EQ(clock->MsOfDay(), 8u * 3600000u + 1234u);
    clock->Resync();
    EXPECT_EQ(clock->MsOfDay(), 8u * 3600000u + 60000u);
}

TEST_F(Clock, MsOfDayRestartsAtMidnightAndNeverReachesADay)
{
    local = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 0));
    auto clock = makeClock();
    // 23:59:59.000 is 86,400,000 - 1000. Adding 999 reaches 86,399,999, and one more ms wraps to
    // 0.
    EXPECT_EQ(clock->MsOfDay(), DayMs - 1000u);
    tick += 999;
    EXPECT_EQ(clock->MsOfDay(), DayMs - 1u);
    tick += 1;
    EXPECT_EQ(clock->MsOfDay(), 0u);
    tick += 500;
    EXPECT_EQ(clock->MsOfDay(), 500u);
}

TEST_F(Clock, TickCountWrapResynchronises)
{
    tick = 0xFFFFFF00u;
    local = QDateTime(QDate(2024, 3, 10), QTime(10, 0));
    auto clock = makeClock();
    EXPECT_EQ(clock->MsOfDay(), 36000000u);
    tick = 100;   // wrapped
    local = QDateTime(QDate(2024, 3, 10), QTime(12, 34, 56, 789));
    // The tick fell from near 2^32 to 100, so the clock resyncs from local time: 12 x 3,600,000 +
    // 34 x 60,000 + 56,789 = 45,296,789.
    EXPECT_EQ(clock->MsOfDay(), 45296789u);
    tick += 11;
    EXPECT_EQ(clock->MsOfDay(), 45296800u);
}

TEST_F(Clock, NoOverflowJustBeforeTheTickCountWraps)
{
    tick = 0xFFFFFFFFu - 999u;   // 2^32 - 1000
    local = QDateTime(QDate(2024, 3, 10), QTime(0, 0, 5));
    auto clock = makeClock();
    // A 32-bit sum of tick and offset wraps and lands far from the time of day.
    EXPECT_EQ(uint32_t(tick + clock->Offset()) % DayMs, 25037704u);
    EXPECT_EQ(clock->MsOfDay(), 5000u);
    tick += 999;
    EXPECT_EQ(clock->MsOfDay(), 5999u);
    // A tick lower than the last one counts as a wrap, so the time comes from the local clock
    // again.
    tick = 1000;   // wrapped: resynchronised from the local clock
    local = QDateTime(QDate(2024, 3, 10), QTime(0, 0, 7));
    EXPECT_EQ(clock->MsOfDay(), 7000u);
}

TEST_F(Clock, NowIsTodaysDatePlusMsOfDay)
{
    auto clock = makeClock();
    tick += 500;
    // Now is the day number of the local date plus the time of day as a fraction of a day: 8 h +
    // 500 ms here.
    EXPECT_DOUBLE_EQ(clock->Now(), EncodeDate(QDate(2024, 3, 10)) + (8.0 * 3600000 + 500) / MsPerDay);

    // Across midnight, with both clocks agreeing.
    local = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 500));
    clock->Resync();
    tick += 1000;
    local = QDateTime(QDate(2024, 3, 11), QTime(0, 0, 0, 500));
    EXPECT_DOUBLE_EQ(clock->Now(), EncodeDate(QDate(2024, 3, 11)) + 500 / MsPerDay);
    EXPECT_EQ(DoubleToDateTime(clock->Now()), QDateTime(QDate(2024, 3, 11), QTime(0, 0, 0, 500)));
}

TEST_F(Clock, NowKeepsTheDayWhenTheClocksDriftAcrossMidnight)
{
    local = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 700));
    auto clock = makeClock();
    tick += 200;   // the tick clock says 23:59:59.900
    local = QDateTime(QDate(2024, 3, 11), QTime(0, 0, 0, 100));   // the wall clock ran ahead
    // The tick clock is 200 ms before midnight while the wall clock is already on the 11th. Now
    // keeps the 10th to match the tick clock's time.
    EXPECT_EQ(DoubleToDateTime(clock->Now()), QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 900)));

    local = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 700));
    clock->Resync();
    tick += 400;   // the tick clock says 00:00:00.100
    local = QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 900));   // the wall clock lags
    // Here the tick clock has crossed midnight and the wall clock has not, so Now moves to the
    // 11th.
    EXPECT_EQ(DoubleToDateTime(clock->Now()), QDateTime(QDate(2024, 3, 11), QTime(0, 0, 0, 100)));
}

TEST_F(Clock, StampTimeUsesTheLinkedClock)
{
    auto clock = makeClock();
    TConMsg m(15);
    InitMsgHeader(m, 15, 7);
    StampTime(m, clock.get());
    EXPECT_DOUBLE_EQ(m.Time(), clock->Now());
    // With no clock, the stamp comes from the system, so only validity and a lower bound are
    // checked.
    StampTime(m, nullptr);   // the system's date-time
    EXPECT_TRUE(DoubleToDateTime(m.Time()).isValid());
    EXPECT_GT(m.Time(), EncodeDate(QDate(2020, 1, 1)));
}

// The cached offset gives the wall clock the system gives, field for field.
TEST_F(Clock, LocalNowIsTheSystemsLocalTime)
{
    for (int i = 0; i < 3; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = LocalNow();
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_LE(before.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
        EXPECT_LE(now.toMSecsSinceEpoch(), after.toMSecsSinceEpoch());
        // Field-level checks run only when the UTC offset held steady across the reads, since a
        // zone change in between would make them disagree.
        if (before.offsetFromUtc() == after.offsetFromUtc()) {
            EXPECT_EQ(now.offsetFromUtc(), after.offsetFromUtc());
            EXPECT_LE(DateTimeToDouble(before), DateTimeToDouble(now));
            EXPECT_LE(DateTimeToDouble(now), DateTimeToDouble(after));
        }
    }
}

// Local milliseconds since 1970 give the value a date-time with those wall-clock fields has,
// on either side of 1970 and of the epoch.
TEST_F(Clock, LocalMillisecondsAsADateTimeValue)
{
    constexpr int64_t day = 86400000;
    // 1899-12-30 in ms since 1970: the zero day of the date-time value. The cases straddle it and
    // 1970 by a ms, a day and a quarter day.
    const int64_t epoch = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const int64_t ms : {int64_t(0), int64_t(1), day - 1, day, int64_t(-1), -day, -day - 1,
                             int64_t(1710057600123), epoch, epoch - 1, epoch - day / 4, epoch + day / 4}) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(LocalMsToDateTime(ms), DateTimeToDouble(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)));
    }
}

// A clock on the system's clocks stamps the local wall-clock time.
TEST_F(Clock, TheSystemsClockStampsTheLocalTime)
{
    TTimeNow clock;
    // One second in day units, the tolerance for the system clock advancing between reads.
    const double second = 1000 / MsPerDay;
    const TDateTime before = DateTimeToDouble(LocalNow());
    const TDateTime now = clock.Now();
    const TDateTime after = DateTimeToDouble(LocalNow());
    EXPECT_GE(now, before - second);
    EXPECT_LE(now, after + second);
}

// ---- the tick list

TEST_F(Clock, EveryClientOnceLastToFirstThenTheListsOwnEvent)
{
    addClient("a");
    addClient("b");
    addClient("c");
    list->OnTimer = [this](QObject* sender) { calls.push_back(sender == list.get() ? "list" : "?"); };
    // Expected order: c, b, a, then the list's own handler with the list as sender.
    list->Tick();
    EXPECT_EQ(calls, (Calls{"c", "b", "a", "list"}));
    EXPECT_TRUE(senderOk);
}

TEST_F(Clock, ClientsAddedDuringATickWaitForTheNext)
{
    addClient("a");
    // b's action adds a client mid-tick; it is called only from the next tick on.
    addClient("b", [this] { addClient("late"); });
    list->Tick();
    EXPECT_EQ(calls, (Calls{"b", "a"}));
    calls.clear();
    list->Tick();
    EXPECT_EQ(calls, (Calls{"late", "b", "a"}));
}

TEST_F(Clock, ClientsRemovedDuringATickAreNotCalled)
{
    TTimerClient* a = addClient("a");
    TTimerClient* b = addClient("b");
    // c runs first. It disables b and removes a, so neither is called, and only c stays listed.
    addClient("c", [&] {
        b->SetEnabled(false);
        list->RemoveClient(a);
    });
    list->Tick();
    EXPECT_EQ(calls, (Calls{"c"}));
    EXPECT_EQ(list->ClientCount(), 1);
}

TEST_F(Clock, ClientThatFreesItselfOrAnother)
{
    TTimerClient* a = addClient("a");
    TTimerClient* b = nullptr;
    // FreeTimerClient nulls the reference passed in; b's handler goes on to set lastDone after its
    // object is gone.
    b = addClient("b", [&] {
        TTimerList* l = list.get();
        disown(b);
        FreeTimerClient(l, b);   // frees itself from inside its own call
    });
    addClient("c");
    // d runs first and frees a before a's turn, so a is never called. c and d remain.
    TTimerClient* d = addClient("d", [&] { freeClient(a); });   // frees one not yet called
    list->Tick();
    EXPECT_EQ(calls, (Calls{"d", "c", "b"}));
    EXPECT_EQ(lastDone, "b");
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(list->ClientCount(), 2);
    EXPECT_TRUE(list->HasClient(d));
    calls.clear();
    d->OnTimer = nullptr;   // a client without a handler is skipped
    list->Tick();
    EXPECT_EQ(calls, (Calls{"c"}));
}

TEST_F(Clock, ListFreedDuringATick)
{
    addClient("a");
    // Destroying the list mid-tick stops the tick after b, so a is never called, and every
    // client's list pointer is cleared.
    addClient("b", [this] { list.reset(); });
    addClient("c");
    list->Tick();
    EXPECT_EQ(calls, (Calls{"c", "b"}));
    for (TTimerClient* c : owned)
        EXPECT_EQ(c->TimerList(), nullptr);
}

TEST_F(Clock, ListDestroyedBeforeItsClients)
{
    TTimerClient* a = addClient("a");
    // The list's destructor clears its clients' list pointer. Enabling afterwards still records
    // the flag with no list to join.
    list.reset();
    EXPECT_EQ(a->TimerList(), nullptr);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_TRUE(a->Enabled());
}

TEST_F(Clock, DisabledListTicksNobody)
{
    addClient("a");
    list->SetEnabled(false);
    list->Tick();
    EXPECT_TRUE(calls.empty());
    list->SetEnabled(true);
    list->Tick();
    EXPECT_EQ(calls, (Calls{"a"}));
}

TEST_F(Clock, EnablingRegistersAndFreeingUnregisters)
{
    TTimerClient* a = addClient("a");
    EXPECT_TRUE(list->HasClient(a));
    a->SetEnabled(true);
    // A client already listed is not added twice.
    list->AddClient(a);
    EXPECT_EQ(list->ClientCount(), 1);   // listed once
    a->SetEnabled(false);
    EXPECT_FALSE(list->HasClient(a));

    // Made with a handler and not enabled: the owner attaches it.
    auto* b = new TTimerClient(nullptr, [this](QObject*) { calls.push_back("b"); });
    owned.push_back(b);
    EXPECT_FALSE(b->Enabled());
    TTimerList::AttachClient(list.get(), b);
    // Attaching to a null list leaves b listed; the tick still calls it. a was disabled above and
    // stays out.
    TTimerList::AttachClient(nullptr, b);
    list->Tick();
    EXPECT_EQ(calls, (Calls{"b"}));

    freeClient(b);
    a->SetEnabled(true);
    // a is enabled and listed again, so freeing it must empty the list through its destructor.
    freeClient(a);   // its destructor leaves the list
    EXPECT_EQ(list->ClientCount(), 0);
}

TEST_F(Clock, DetachAndFreeTimerClient)
{
    TTimerClient* a = addClient("a");
    TTimerList* ref = list.get();
    // Removes the client and nulls the caller's list reference.
    DetachTimerClient(ref, a);
    EXPECT_EQ(ref, nullptr);
    EXPECT_FALSE(list->HasClient(a));
    list->Tick();
    EXPECT_TRUE(calls.empty());

    TTimerClient* b = addClient("b");
    disown(b);
    ref = list.get();
    FreeTimerClient(ref, b);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(list->ClientCount(), 0);

    TTimerList* none = nullptr;
    TTimerClient* nobody = nullptr;
    // Null list and null client together are accepted and do nothing.
    FreeTimerClient(none, nobody);
}

TEST_F(Clock, MovingToAnotherListLeavesTheFirst)
{
    TTimerClient* a = addClient("a");
    TTimerList second;
    second.SetInterval(3600 * 1000);
    // Joining a second list removes the client from the first, and freeing it then empties the
    // second.
    a->SetTimerList(&second);
    EXPECT_FALSE(list->HasClient(a));
    EXPECT_TRUE(second.HasClient(a));
    freeClient(a);
    EXPECT_EQ(second.ClientCount(), 0);
    list->Tick();
    second.Tick();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Clock, TheTimerDrivesTicksWithoutAnEventOfItsOwn)
{
    int ticks = 0;
    TTimerClient client(nullptr, [&](QObject*) { ++ticks; });
    client.SetTimerList(list.get());
    client.SetEnabled(true);
    // A 1 ms interval lets the real timer tick. The list has no OnTimer of its own, and pumpUntil
    // processes events until the client has run twice.
    list->SetInterval(1);
    EXPECT_EQ(list->Interval(), 1);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return ticks >= 2; }));
}
