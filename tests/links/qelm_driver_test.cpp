// The card driver layer's waitable objects: what the card link's thread and a driver rely on.

#include "platform/qelm_driver.h"
#include "wdm_link_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

TEST_F(WdmLink, SemaphoreCountsUpToItsMaximum)
{
    TSemaphore s(2);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_TRUE(s.Release(TSemaphore::MaxCount - 2));
    EXPECT_FALSE(s.Release()) << "a full semaphore refuses more";
    EXPECT_EQ(s.Count(), TSemaphore::MaxCount);
    EXPECT_TRUE(s.Wait(0));
    EXPECT_EQ(s.Count(), TSemaphore::MaxCount - 1);

    TSemaphore empty;
    EXPECT_FALSE(empty.Wait(0)) << "nothing to take: the wait times out";
}

TEST_F(WdmLink, ADriverReleasesBySemaphoreHandleOnly)
{
    TWaitHandle stale;
    {
        TSemaphore s;
        EXPECT_NE(s.Handle(), 0u);
        EXPECT_TRUE(TSemaphore::ReleaseHandle(s.Handle(), 3));
        EXPECT_EQ(s.Count(), 3);
        stale = s.Handle();
    }
    TSemaphore newcomer;
    EXPECT_NE(newcomer.Handle(), stale) << "handles are never reused";
    EXPECT_FALSE(TSemaphore::ReleaseHandle(stale)) << "a freed semaphore's handle resolves to nothing";
    TEvent e;
    EXPECT_FALSE(TSemaphore::ReleaseHandle(e.Handle())) << "an event is not a semaphore";
    EXPECT_FALSE(TSemaphore::ReleaseHandle(0));
    EXPECT_EQ(newcomer.Count(), 0);
}

TEST_F(WdmLink, WaitForAnyTakesTheLowestSignalledPosition)
{
    TEvent stop;
    std::array<TSemaphore, 3> sems;
    std::array<TWaitObject*, 4> list = {&stop, &sems[0], &sems[1], &sems[2]};
    sems[2].Release();
    sems[1].Release(2);
    EXPECT_EQ(WaitForAny(list, 0), 2);
    EXPECT_EQ(WaitForAny(list, 0), 2);
    EXPECT_EQ(WaitForAny(list, 0), 3);
    EXPECT_EQ(WaitForAny(list, 0), WaitTimeout);
    stop.Set();
    sems[0].Release();
    EXPECT_EQ(WaitForAny(list, 0), 0) << "the stop event comes first";
    EXPECT_EQ(WaitForAny(list, 0), 1) << "an auto-reset event is taken once";

    std::array<TWaitObject*, 2> withNull = {&stop, nullptr};
    EXPECT_EQ(WaitForAny(withNull, 0), WaitFailed);
    EXPECT_EQ(WaitForAny(std::span<TWaitObject* const>(), 0), WaitFailed);
}

TEST_F(WdmLink, AWaitingThreadWakesOnARelease)
{
    TSemaphore s;
    TEvent stop;
    std::array<TWaitObject*, 2> list = {&stop, &s};
    std::atomic<int> got{-5};
    std::thread waiter([&] { got = WaitForAny(list, WaitInfinite); });
    EXPECT_TRUE(TSemaphore::ReleaseHandle(s.Handle()));
    waiter.join();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(s.Count(), 0);
}

// Threads waiting on different objects each wake for theirs: a release wakes the waits on its
// object (both, when its count lets both take), and leaves the others waiting.
TEST_F(WdmLink, EachWaitingThreadWakesForWhatItWaitsOn)
{
    TSemaphore a, b;
    TEvent stop;
    std::array<TWaitObject*, 2> onA = {&stop, &a}, onB = {&stop, &b};
    std::atomic<int> gotA1{-5}, gotA2{-5}, gotB{-5};
    std::thread waiterA1([&] { gotA1 = WaitForAny(onA, WaitInfinite); });
    std::thread waiterA2([&] { gotA2 = WaitForAny(onA, WaitInfinite); });
    std::thread waiterB([&] { gotB = WaitForAny(onB, 5000); });
    EXPECT_TRUE(TSemaphore::ReleaseHandle(a.Handle(), 2));
    waiterA1.join();
    waiterA2.join();
    EXPECT_EQ(gotA1, 1);
    EXPECT_EQ(gotA2, 1);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(gotB, -5) << "b was not released";
    EXPECT_TRUE(b.Release());
    waiterB.join();
    EXPECT_EQ(gotB, 1);
    EXPECT_EQ(b.Count(), 0);
}

TEST_F(WdmLink, WithoutACardEveryOpenFails)
{
    EXPECT_EQ(AbsentQelmBackend().Open(QelmPciDevicePath), nullptr);
    EXPECT_EQ(AbsentQelmBackend().Open(QelmIsaDevicePath), nullptr);
}
