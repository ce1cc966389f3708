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

TEST_F(WdmLink, WithoutACardEveryOpenFails)
{
    EXPECT_EQ(AbsentQelmBackend().Open(QelmPciDevicePath), nullptr);
    EXPECT_EQ(AbsentQelmBackend().Open(QelmIsaDevicePath), nullptr);
}
