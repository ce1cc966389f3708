#include "platform/qelm_driver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace {

// One lock and one condition for every waitable object: waits are few and short, and a single
// lock makes a wait over many objects atomic without any ordering between them.
struct WaitTable
{
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_map<TWaitHandle, TSemaphore*> semaphores;   // what a driver may release by handle
    TWaitHandle next = 0x100;
};

// Never destroyed: a driver thread may still wait on it while exit() runs the static destructors,
// and destroying a condition variable with a waiter blocks for ever.
WaitTable& table()
{
    static WaitTable* t = new WaitTable;
    return *t;
}

class AbsentBackend : public TQelmDriverBackend
{
public:
    std::unique_ptr<TQelmDriver> Open(const QString&) override { return nullptr; }
};

} // namespace

TWaitObject::TWaitObject()
{
    WaitTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    handle = t.next;
    t.next += 4;
    if (t.next == 0)
        t.next = 0x100;
}

TWaitObject::~TWaitObject() = default;

TSemaphore::TSemaphore(int InitialCount) : count(std::clamp(InitialCount, 0, MaxCount))
{
    WaitTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    t.semaphores[Handle()] = this;
}

TSemaphore::~TSemaphore()
{
    WaitTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    t.semaphores.erase(Handle());
}

bool TSemaphore::Release(int Count)
{
    WaitTable& t = table();
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (Count <= 0 || count > MaxCount - Count)
            return false;
        count += Count;
    }
    t.changed.notify_all();
    return true;
}

bool TSemaphore::Wait(int TimeoutMs)
{
    TWaitObject* self = this;
    return WaitForAny(std::span<TWaitObject* const>(&self, 1), TimeoutMs) == 0;
}

int TSemaphore::Count() const
{
    std::lock_guard<std::mutex> g(table().lock);
    return count;
}

bool TSemaphore::ReleaseHandle(TWaitHandle Handle, int Count)
{
    WaitTable& t = table();
    {
        std::lock_guard<std::mutex> g(t.lock);
        const auto it = t.semaphores.find(Handle);
        TSemaphore* sem = it == t.semaphores.end() ? nullptr : it->second;
        if (!sem || Count <= 0 || sem->count > MaxCount - Count)
            return false;
        sem->count += Count;
    }
    t.changed.notify_all();
    return true;
}

bool TSemaphore::tryTake()
{
    if (count == 0)
        return false;
    --count;
    return true;
}

void TEvent::Set()
{
    WaitTable& t = table();
    {
        std::lock_guard<std::mutex> g(t.lock);
        signalled = true;
    }
    t.changed.notify_all();
}

void TEvent::Reset()
{
    std::lock_guard<std::mutex> g(table().lock);
    signalled = false;
}

bool TEvent::tryTake()
{
    const bool was = signalled;
    signalled = false;
    return was;
}

int WaitForAny(std::span<TWaitObject* const> Objects, int TimeoutMs)
{
    if (Objects.empty())
        return WaitFailed;
    for (TWaitObject* o : Objects)
        if (!o)
            return WaitFailed;
    WaitTable& t = table();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs < 0 ? 0 : TimeoutMs);
    std::unique_lock<std::mutex> g(t.lock);
    for (;;) {
        for (size_t i = 0; i < Objects.size(); ++i)
            if (Objects[i]->tryTake())
                return int(i);
        if (TimeoutMs < 0)
            t.changed.wait(g);
        else if (t.changed.wait_until(g, deadline) == std::cv_status::timeout) {
            for (size_t i = 0; i < Objects.size(); ++i)
                if (Objects[i]->tryTake())
                    return int(i);
            return WaitTimeout;
        }
    }
}

TQelmDriverBackend& AbsentQelmBackend()
{
    static AbsentBackend absent;
    return absent;
}
