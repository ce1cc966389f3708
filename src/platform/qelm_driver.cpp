#include "platform/qelm_driver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

// A thread in WaitForAny: what it waits on, and its own condition.
struct Waiter
{
    // Spelled out: clang 14 has no parenthesised aggregate initialisation for make_shared.
    explicit Waiter(std::span<TWaitObject* const> Objects) : objects(Objects) {}
    std::span<TWaitObject* const> objects;
    std::condition_variable changed;
};
using TWaiters = std::vector<std::shared_ptr<Waiter>>;

// One lock for every waitable object: waits are few and short, and a single lock makes a wait
// over many objects atomic without any ordering between them. A release wakes only the waits on
// its object, so a driver's thread is not woken by the transmitter the console waits on; and it
// wakes them once the lock is free, so they do not wake only to wait for it.
struct WaitTable
{
    std::mutex lock;
    TWaiters waiters;
    std::unordered_map<TWaitHandle, TSemaphore*> semaphores;   // what a driver may release by handle
    TWaitHandle next = 0x100;

    // With the lock held: the waits on Object, to wake after it is let go.
    TWaiters waitersOf(const TWaitObject* Object) const
    {
        TWaiters out;
        for (const std::shared_ptr<Waiter>& w : waiters)
            if (std::find(w->objects.begin(), w->objects.end(), Object) != w->objects.end())
                out.push_back(w);
        return out;
    }
};

void wakeAll(const TWaiters& Waiters)
{
    for (const std::shared_ptr<Waiter>& w : Waiters)
        w->changed.notify_one();
}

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
    TWaiters woken;
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (Count <= 0 || count > MaxCount - Count)
            return false;
        count += Count;
        woken = t.waitersOf(this);
    }
    wakeAll(woken);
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
    TWaiters woken;
    {
        std::lock_guard<std::mutex> g(t.lock);
        const auto it = t.semaphores.find(Handle);
        TSemaphore* sem = it == t.semaphores.end() ? nullptr : it->second;
        if (!sem || Count <= 0 || sem->count > MaxCount - Count)
            return false;
        sem->count += Count;
        woken = t.waitersOf(sem);
    }
    wakeAll(woken);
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
    TWaiters woken;
    {
        std::lock_guard<std::mutex> g(t.lock);
        signalled = true;
        woken = t.waitersOf(this);
    }
    wakeAll(woken);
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
    const auto take = [&] {
        for (size_t i = 0; i < Objects.size(); ++i)
            if (Objects[i]->tryTake())
                return int(i);
        return -1;
    };
    std::unique_lock<std::mutex> g(t.lock);
    if (const int i = take(); i >= 0 || TimeoutMs == 0)
        return i >= 0 ? i : WaitTimeout;
    const auto self = std::make_shared<Waiter>(Objects);
    t.waiters.push_back(self);
    int got = -1;
    for (;;) {
        if (TimeoutMs < 0) {
            self->changed.wait(g);
        } else if (self->changed.wait_until(g, deadline) == std::cv_status::timeout) {
            got = take();
            break;
        }
        if ((got = take()) >= 0)
            break;
    }
    t.waiters.erase(std::find(t.waiters.begin(), t.waiters.end(), self));
    return got >= 0 ? got : WaitTimeout;
}

TQelmDriverBackend& AbsentQelmBackend()
{
    static AbsentBackend absent;
    return absent;
}
