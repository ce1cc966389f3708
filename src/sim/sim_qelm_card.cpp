#include "sim/sim_qelm_card.h"

#include "core/byte_order.h"
#include "sim/sim_vusk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr size_t MaxQueued = 1000;       // what a semaphore can count
constexpr size_t MaxWrittenLog = 10000;  // written messages kept for tests

// Where the start record keeps each semaphore handle.
namespace Sem {
constexpr int LanRx = 4, LanTx = 8, LanStatus = 12, VuskData = 20, VuskStatus = 24, Aux1Rx = 36,
              Aux1Status = 40, Aux1Activity = 44, Aux2Rx = 52, Aux2Status = 56, Aux2Activity = 60,
              SdlcRx = 68;
}

template <class T>
void pushBounded(std::deque<T>& q, T v)
{
    if (q.size() >= MaxWrittenLog)
        q.pop_front();
    q.push_back(std::move(v));
}

} // namespace

struct TSimQelmCard::Card
{
    // One head on the LAN, on its own node.
    struct HeadSlot
    {
        std::unique_ptr<TSimHead> head;
        bool plugged = true;
    };
    // A data request a head answers when its ping is done.
    struct Request
    {
        Clock::time_point due;
        TSimHead* head;
        TConMsg msg;
    };

    struct AuxChannel
    {
        std::deque<QByteArray> rx;
        std::deque<QByteArray> written;
        uint8_t status = 0;
    };

    mutable std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    bool quit = false;
    Clock::time_point sleepUntil{};   // what the thread waits for, while it waits
    int turns = 0;                    // the thread's wake-ups

    // identity
    uint16_t driverVersion = DefaultDriverVersion;
    uint16_t fpgaVersion = DefaultFpgaVersion;
    uint32_t adc = 0x80001234;
    int tickMs = DefaultTickMs;
    bool tickSet = false;   // a period set by SetTickInterval holds for booting heads too

    // open and started state
    bool open = false;
    bool started = false;
    QByteArray startRecord;
    Clock::time_point nextTick;
    Clock::time_point lastTick;

    // LAN
    std::vector<HeadSlot> heads;   // in the order they were added
    std::deque<QByteArray> lanRx;
    std::deque<Request> dataRequests;   // answered one ping later, earliest first
    std::deque<TConMsg> lanWritten;   // while history is kept
    bool history = true;
    std::deque<std::array<uint8_t, 2>> lanStatus;   // reports not read yet
    std::array<uint8_t, 2> lanStatusNow{};            // the last one read

    // hand controller
    TSimVusk vusk;
    bool vuskPlugged = true;
    bool vuskOutstanding = false;   // an output record not answered yet
    std::optional<Clock::time_point> vuskDue;   // the latest the answer waits
    Clock::time_point vuskEarliest{};            // the soonest it may go, after the gap
    Clock::time_point lastVuskAnswer{};
    std::array<uint8_t, TSimVusk::DataSize> vuskData{};
    std::array<uint8_t, VuskRecordSize> vuskRecord{};
    int vuskWrites = 0;

    AuxChannel aux[2];
    std::deque<QByteArray> sdlc;

    // --- all below run with the lock held ---

    void release(int at, int count = 1) const
    {
        if (started && startRecord.size() >= StartRecordSize && count > 0)
            TSemaphore::ReleaseHandle(LE::get32(reinterpret_cast<const uint8_t*>(startRecord.constData()) + at), count);
    }

    // False when nothing was queued (not started, or the queue is full).
    bool pushLan(QByteArray bytes)
    {
        if (!started)
            return false;
        if (lanRx.size() >= MaxQueued)
            return false;   // a full card loses what it cannot hold
        lanRx.push_back(std::move(bytes));
        return true;
    }

    void queueLan(QByteArray bytes)
    {
        if (pushLan(std::move(bytes)))
            release(Sem::LanRx);
    }

    HeadSlot* slotOf(TNodes node)
    {
        for (HeadSlot& h : heads)
            if (h.head->Node() == node)
                return &h;
        return nullptr;
    }

    void drainHeads()
    {
        // A line's parts are announced together: one release, not one wake-up of the driver's
        // thread a part.
        TConMsg m;
        int queued = 0;
        for (HeadSlot& h : heads)
            while (h.head->TakeOutput(m))
                if (h.plugged)   // off the LAN, what it says is lost
                    queued += pushLan(QByteArray(reinterpret_cast<const char*>(m.data()), m.Length())) ? 1 : 0;
        release(Sem::LanRx, queued);
    }

    void scheduleRequest(HeadSlot& h, const TConMsgView& m)
    {
        Request r{h.head->PingDoneAt(Clock::now()), h.head.get(), TConMsg::copyOf(m)};
        const auto at = std::upper_bound(dataRequests.begin(), dataRequests.end(), r.due,
                                         [](Clock::time_point t, const Request& q) { return t < q.due; });
        dataRequests.insert(at, std::move(r));
    }

    void dropRequests(const TSimHead* head)
    {
        std::erase_if(dataRequests, [head](const Request& r) { return r.head == head; });
    }

    void setPlugged(HeadSlot& h, bool on)
    {
        if (h.plugged == on)
            return;
        h.plugged = on;
        if (!on) {
            dropRequests(h.head.get());
            h.head->DropQueuedPings();
        }
        reportLan(LanRecon, 0);
    }

    void reportLan(uint8_t status, uint8_t extra)
    {
        if (!started)
            return;
        lanStatus.push_back({status, extra});
        release(Sem::LanStatus);
    }

    void scheduleVusk(Clock::time_point now)
    {
        if (!vuskPlugged || !vuskOutstanding || !started)
            return;
        const Clock::time_point earliest = lastVuskAnswer + milliseconds(VuskAnswerGapMs);
        vuskEarliest = std::max(now, earliest);
        vuskDue = earliest > now ? earliest + milliseconds(VuskAnswerSlackMs) : now;
    }

    // Whether the thread must wake to look again: what it waits for came forward.
    bool dueEarlier() const { return nextDue() < sleepUntil; }

    void close()
    {
        open = started = false;
        lanRx.clear();
        dataRequests.clear();
        lanStatus.clear();
        vuskDue.reset();
        vuskOutstanding = false;
        for (AuxChannel& a : aux)
            a.rx.clear();
        sdlc.clear();
    }

    // The next alive: at the boot period while a plugged head boots, else on the period.
    Clock::time_point tickDue() const
    {
        if (!tickSet)
            for (const HeadSlot& h : heads)
                if (h.plugged && h.head->Booting())
                    return std::min(nextTick, lastTick + milliseconds(BootTickMs));
        return nextTick;
    }

    // When the thread next has something to do; max() for nothing.
    Clock::time_point nextDue() const
    {
        Clock::time_point due = Clock::time_point::max();
        if (started) {
            due = tickDue();
            if (vuskDue)
                due = std::min(due, *vuskDue);
            if (!dataRequests.empty())
                due = std::min(due, dataRequests.front().due);
        }
        return due;
    }

    void run()
    {
        std::unique_lock<std::mutex> g(lock);
        while (!quit) {
            sleepUntil = std::min(Clock::now() + std::chrono::hours(1), nextDue());
            wake.wait_until(g, sleepUntil);
            ++turns;
            if (quit || !started)
                continue;
            const Clock::time_point now = Clock::now();
            if (now >= tickDue()) {
                for (HeadSlot& h : heads)
                    if (h.plugged)
                        h.head->tick();
                lastTick = now;
                if (now >= nextTick)
                    nextTick = std::max(nextTick + milliseconds(tickMs), now);
            }
            while (!dataRequests.empty() && dataRequests.front().due <= now) {
                dataRequests.front().head->receive(dataRequests.front().msg);   // unplugging drops them
                dataRequests.pop_front();
            }
            drainHeads();
            if (vuskDue && vuskEarliest <= now) {
                vuskDue.reset();
                vuskOutstanding = false;
                lastVuskAnswer = now;
                vuskData = vusk.TakeData();
                release(Sem::VuskData);
            }
        }
    }
};

namespace {

class SimDriver : public TQelmDriver
{
public:
    explicit SimDriver(std::shared_ptr<TSimQelmCard::Card> c) : card(std::move(c)) {}
    ~SimDriver() override
    {
        std::lock_guard<std::mutex> g(card->lock);
        card->close();
    }

    bool Ioctl(uint32_t Code, std::span<const uint8_t> In, std::span<uint8_t> Out, uint32_t& Returned) override
    {
        wakeAfterCall = false;
        const bool ok = call(Code, In, Out, Returned);
        if (wakeAfterCall)
            card->wake.notify_all();
        return ok;
    }

    QString ErrorText() const override { return error; }

private:
    bool call(uint32_t Code, std::span<const uint8_t> In, std::span<uint8_t> Out, uint32_t& Returned)
    {
        Returned = 0;
        std::lock_guard<std::mutex> g(card->lock);
        TSimQelmCard::Card& c = *card;
        auto put = [&](const void* src, size_t n) {
            const size_t k = std::min(n, Out.size());
            if (k)
                std::memcpy(Out.data(), src, k);
            Returned = uint32_t(k);
        };
        auto putU32 = [&](uint32_t v) {
            uint8_t b[4];
            LE::put32(b, v);
            put(b, 4);
        };
        if (Code != QelmIoctl::Start && Code != QelmIoctl::Versions && !c.started)
            return fail("device not started");
        switch (Code) {
        case QelmIoctl::Versions:
            putU32(uint32_t(c.driverVersion) | uint32_t(c.fpgaVersion) << 16);
            return true;
        case QelmIoctl::Start:
            return start(In);
        case QelmIoctl::LanRevision:
            putU32(TSimQelmCard::DefaultLanRevision);
            return true;
        case QelmIoctl::LanRead: {
            if (c.lanRx.empty())
                return fail("no LAN message waiting");
            const QByteArray m = c.lanRx.front();
            c.lanRx.pop_front();
            put(m.constData(), size_t(m.size()));
            Returned = uint32_t(m.size());   // the message's own size, even past the buffer
            return true;
        }
        case QelmIoctl::LanWrite:
            return lanWrite(In);
        case QelmIoctl::LanStatus: {
            if (!c.lanStatus.empty()) {
                c.lanStatusNow = c.lanStatus.front();
                c.lanStatus.pop_front();
            }
            put(c.lanStatusNow.data(), c.lanStatusNow.size());
            return true;
        }
        case QelmIoctl::VuskRead:
            put(c.vuskData.data(), c.vuskData.size());
            return true;
        case QelmIoctl::VuskWrite: {
            if (In.size() != TSimQelmCard::VuskRecordSize)
                return fail("bad hand-controller record");
            std::copy(In.begin(), In.end(), c.vuskRecord.begin());
            ++c.vuskWrites;
            c.vuskOutstanding = true;
            c.scheduleVusk(Clock::now());
            wakeAfterCall = c.dueEarlier();
            return true;
        }
        case QelmIoctl::VuskStatus: {
            const uint8_t s = c.vuskPlugged ? 2 : 1;
            put(&s, 1);
            return true;
        }
        case QelmIoctl::Aux1Length:
        case QelmIoctl::Aux2Length: {
            const auto& q = c.aux[Code == QelmIoctl::Aux1Length ? 0 : 1].rx;
            putU32(q.empty() ? 0 : uint32_t(q.front().size()));
            return true;
        }
        case QelmIoctl::Aux1Read:
        case QelmIoctl::Aux2Read: {
            auto& q = c.aux[Code == QelmIoctl::Aux1Read ? 0 : 1].rx;
            if (q.empty())
                return fail("no Aux message waiting");
            put(q.front().constData(), size_t(q.front().size()));
            q.pop_front();
            return true;
        }
        case QelmIoctl::Aux1Write:
        case QelmIoctl::Aux2Write:
            if (c.history)
                pushBounded(c.aux[Code == QelmIoctl::Aux1Write ? 0 : 1].written,
                            QByteArray(reinterpret_cast<const char*>(In.data()), qsizetype(In.size())));
            return true;
        case QelmIoctl::Aux1Status:
        case QelmIoctl::Aux2Status:
            put(&c.aux[Code == QelmIoctl::Aux1Status ? 0 : 1].status, 1);
            return true;
        case QelmIoctl::AdcRead:
            putU32(c.adc);
            return true;
        case QelmIoctl::SdlcRead: {
            if (c.sdlc.empty())
                return fail("no SDLC frame waiting");
            put(c.sdlc.front().constData(), size_t(c.sdlc.front().size()));
            c.sdlc.pop_front();
            return true;
        }
        default:
            return fail("invalid function");
        }
    }

    bool fail(const char* why)
    {
        error = QString::fromLatin1(why);
        return false;
    }

    bool start(std::span<const uint8_t> In)
    {
        TSimQelmCard::Card& c = *card;
        if (In.size() < size_t(TSimQelmCard::StartRecordSize) || In[0] != 0xFF)
            return fail("bad start record");
        c.startRecord = QByteArray(reinterpret_cast<const char*>(In.data()), qsizetype(In.size()));
        c.started = true;
        c.lastTick = Clock::now();
        c.nextTick = c.lastTick + milliseconds(c.tickMs);
        c.lanStatus.push_back({1, 0});
        c.release(Sem::LanStatus);
        c.release(Sem::LanTx);   // the transmitter is free
        c.wake.notify_all();
        return true;
    }

    bool lanWrite(std::span<const uint8_t> In)
    {
        TSimQelmCard::Card& c = *card;
        const TConMsgView m(In.data(), In.size());
        if (!m.valid() || m.Length() != In.size() || In.size() > size_t(TSimQelmCard::MaxLanMessage))
            return fail("bad LAN message");
        if (c.history)
            pushBounded(c.lanWritten, TConMsg::copyOf(m));
        // Every head on the LAN hears every message; a data request waits for its head's ping.
        for (TSimQelmCard::Card::HeadSlot& h : c.heads) {
            if (!h.plugged)
                continue;   // off the LAN: it hears nothing
            if (m.Rx() == h.head->Node() && m.MsgType() == mtSendData)
                c.scheduleRequest(h, m);
            else
                h.head->receive(m);
        }
        c.drainHeads();
        c.release(Sem::LanTx);   // ready for the next one
        // The card's thread wakes only when this brought its next deed forward, and only once
        // the lock is free, so it does not wake to block on it.
        wakeAfterCall = c.dueEarlier();
        return true;
    }

    std::shared_ptr<TSimQelmCard::Card> card;
    QString error;
    bool wakeAfterCall = false;
};

} // namespace

// --- TSimQelmCard ----------------------------------------------------------------------------

TSimQelmCard::TSimQelmCard(TNodes sonarNode, std::optional<uint32_t> sceneSeed)
    : card(std::make_shared<Card>())
{
    if (sonarNode != 0)
        AddHead(MakeSonarHead(sonarNode, sceneSeed));
    card->thread = std::thread([c = card.get()] { c->run(); });
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeSonarHead(TNodes Node, std::optional<uint32_t> SceneSeed)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetSeabedScene(SceneSeed);
    return h;
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeProfilerHead(TNodes Node, double XMm, uint32_t SceneSeed)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetProfiler(true);
    h->SetProfilerScene(TProfilerScene::Seeded(SceneSeed));
    h->SetProfilerOffset(XMm, 0);
    return h;
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeSidescanHead(TNodes Node, uint32_t SceneSeed)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetSidescan(TSimHead::TSideKind::Sidescan, SceneSeed);
    return h;
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeSBProfilerHead(TNodes Node, uint32_t SceneSeed)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetSidescan(TSimHead::TSideKind::SubBottom, SceneSeed);
    return h;
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeBathyHead(TNodes Node, int ImageType)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetBathy(ImageType);
    return h;
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeTavixPod(TNodes Node)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetTavixPod();
    // The card's pod yaws slowly, a turn in a minute and a bit, as a vehicle at work would.
    TSimTavixState state;
    state.HeadingRate = 0.5;
    h->SetTavixState(state);
    return h;
}

std::unique_ptr<TSimHead> TSimQelmCard::MakeDopplerHead(TNodes Node)
{
    auto h = std::make_unique<TSimHead>(Node);
    h->SetDoppler(true);
    return h;
}

const std::vector<TSimQelmCard::HeadKind>& TSimQelmCard::HeadKinds()
{
    static const std::vector<HeadKind> kinds = {
        {"SimSonarNode", 2, [](TNodes n) { return MakeSonarHead(n); }},
        {"SimProfilerNode", 0, [](TNodes n) { return MakeProfilerHead(n, ProfilerMasterX); }},
        {"SimProfilerSlaveNode", 0, [](TNodes n) { return MakeProfilerHead(n, ProfilerSlaveX); }},
        {"SimSidescanNode", 0, [](TNodes n) { return MakeSidescanHead(n); }},
        {"SimSBProfilerNode", 0, [](TNodes n) { return MakeSBProfilerHead(n); }},
        {"SimBathyNode", 40, [](TNodes n) { return MakeBathyHead(n); }},
        {"SimTavixNode", 0, [](TNodes n) { return MakeTavixPod(n); }},
        {"SimDopplerNode", 0, [](TNodes n) { return MakeDopplerHead(n); }},
    };
    return kinds;
}

bool TSimQelmCard::AddHead(std::unique_ptr<TSimHead> Head)
{
    if (!Head || Head->Node() == 0)
        return false;
    {
        std::lock_guard<std::mutex> g(card->lock);
        if (card->slotOf(Head->Node()))
            return false;
        // Lines go out in LAN-sized parts.
        Head->SetMaxPartPayload(MaxLanMessage - ConMsgHeaderSize);
        if (!card->history)
            Head->SetLogLimit(0);
        card->heads.push_back({std::move(Head), true});
    }
    card->wake.notify_all();
    return true;
}

std::vector<TNodes> TSimQelmCard::HeadNodes() const
{
    std::lock_guard<std::mutex> g(card->lock);
    std::vector<TNodes> out;
    for (const Card::HeadSlot& h : card->heads)
        out.push_back(h.head->Node());
    return out;
}

void TSimQelmCard::SetHistory(bool On)
{
    std::lock_guard<std::mutex> g(card->lock);
    if (card->history == On)
        return;
    card->history = On;
    for (Card::HeadSlot& h : card->heads)
        h.head->SetLogLimit(On ? TSimHead::DefaultLogLimit : 0);
    if (!On) {
        card->lanWritten = {};
        for (Card::AuxChannel& a : card->aux)
            a.written = {};
    }
}

TSimQelmCard::~TSimQelmCard()
{
    {
        std::lock_guard<std::mutex> g(card->lock);
        card->quit = true;
    }
    card->wake.notify_all();
    card->thread.join();
}

std::unique_ptr<TQelmDriver> TSimQelmCard::Open(const QString& Path)
{
    if (Path != QelmPciDevicePath)
        return nullptr;
    std::lock_guard<std::mutex> g(card->lock);
    if (card->open)
        return nullptr;
    card->open = true;
    return std::make_unique<SimDriver>(card);
}

void TSimQelmCard::SetVersions(uint16_t Driver, uint16_t Fpga)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->driverVersion = Driver;
    card->fpgaVersion = Fpga;
}

void TSimQelmCard::SetAdc(uint32_t Value)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->adc = Value;
}

void TSimQelmCard::SetTickInterval(int Ms)
{
    {
        std::lock_guard<std::mutex> g(card->lock);
        card->tickMs = std::max(1, Ms);
        card->tickSet = true;
        card->nextTick = std::min(card->nextTick, Clock::now() + milliseconds(card->tickMs));
    }
    card->wake.notify_all();
}

bool TSimQelmCard::Started() const
{
    std::lock_guard<std::mutex> g(card->lock);
    return card->started;
}

int TSimQelmCard::ThreadTurns() const
{
    std::lock_guard<std::mutex> g(card->lock);
    return card->turns;
}

QByteArray TSimQelmCard::StartRecord() const
{
    std::lock_guard<std::mutex> g(card->lock);
    return card->startRecord;
}

void TSimQelmCard::WithHead(const std::function<void(TSimHead&)>& f)
{
    std::lock_guard<std::mutex> g(card->lock);
    if (card->heads.empty())
        return;
    f(*card->heads.front().head);
    card->drainHeads();
}

bool TSimQelmCard::WithHead(TNodes Node, const std::function<void(TSimHead&)>& f)
{
    std::lock_guard<std::mutex> g(card->lock);
    Card::HeadSlot* h = card->slotOf(Node);
    if (!h)
        return false;
    f(*h->head);
    card->drainHeads();
    return true;
}

void TSimQelmCard::InjectLan(const TConMsgView& Msg)
{
    if (Msg.valid())
        InjectLanRaw(QByteArray(reinterpret_cast<const char*>(Msg.data()), Msg.Length()));
}

void TSimQelmCard::InjectLanRaw(const QByteArray& Bytes)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->queueLan(Bytes);
}

std::vector<TConMsg> TSimQelmCard::TakeLanWritten()
{
    std::lock_guard<std::mutex> g(card->lock);
    std::vector<TConMsg> out(std::make_move_iterator(card->lanWritten.begin()),
                             std::make_move_iterator(card->lanWritten.end()));
    card->lanWritten.clear();
    return out;
}

bool TSimQelmCard::LanIdle() const
{
    std::lock_guard<std::mutex> g(card->lock);
    return card->dataRequests.empty() && card->lanRx.empty();
}

void TSimQelmCard::SetLanStatus(uint8_t Status, uint8_t Extra)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->reportLan(Status, Extra);
}

void TSimQelmCard::UnplugHead()
{
    std::lock_guard<std::mutex> g(card->lock);
    if (!card->heads.empty())
        card->setPlugged(card->heads.front(), false);
}

void TSimQelmCard::PlugHead()
{
    {
        std::lock_guard<std::mutex> g(card->lock);
        if (!card->heads.empty())
            card->setPlugged(card->heads.front(), true);
    }
    card->wake.notify_all();
}

bool TSimQelmCard::UnplugHead(TNodes Node)
{
    std::lock_guard<std::mutex> g(card->lock);
    Card::HeadSlot* h = card->slotOf(Node);
    if (h)
        card->setPlugged(*h, false);
    return h != nullptr;
}

bool TSimQelmCard::PlugHead(TNodes Node)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> g(card->lock);
        if (Card::HeadSlot* h = card->slotOf(Node)) {
            card->setPlugged(*h, true);
            found = true;
        }
    }
    card->wake.notify_all();
    return found;
}

void TSimQelmCard::PressKey(int Key)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->vusk.PressKey(Key);
}

void TSimQelmCard::ReleaseKey(int Key)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->vusk.ReleaseKey(Key);
}

void TSimQelmCard::TurnKnob(int Knob, int Counts)
{
    std::lock_guard<std::mutex> g(card->lock);
    card->vusk.TurnKnob(Knob, Counts);
}

void TSimQelmCard::UnplugVusk()
{
    std::lock_guard<std::mutex> g(card->lock);
    if (!card->vuskPlugged)
        return;
    card->vuskPlugged = false;
    card->vuskDue.reset();
    card->release(Sem::VuskStatus);
}

void TSimQelmCard::PlugVusk()
{
    std::lock_guard<std::mutex> g(card->lock);
    if (card->vuskPlugged)
        return;
    card->vuskPlugged = true;
    card->scheduleVusk(Clock::now());
    card->wake.notify_all();
}

int TSimQelmCard::VuskWrites() const
{
    std::lock_guard<std::mutex> g(card->lock);
    return card->vuskWrites;
}

std::array<uint8_t, TSimQelmCard::VuskRecordSize> TSimQelmCard::LastVuskRecord() const
{
    std::lock_guard<std::mutex> g(card->lock);
    return card->vuskRecord;
}

void TSimQelmCard::PushAux(int Channel, const QByteArray& Bytes)
{
    if (Channel != 1 && Channel != 2)
        return;
    std::lock_guard<std::mutex> g(card->lock);
    if (!card->started || card->aux[Channel - 1].rx.size() >= MaxQueued)
        return;
    card->aux[Channel - 1].rx.push_back(Bytes);
    card->release(Channel == 1 ? Sem::Aux1Rx : Sem::Aux2Rx);
}

std::vector<QByteArray> TSimQelmCard::TakeAuxWritten(int Channel)
{
    if (Channel != 1 && Channel != 2)
        return {};
    std::lock_guard<std::mutex> g(card->lock);
    auto& w = card->aux[Channel - 1].written;
    std::vector<QByteArray> out(w.begin(), w.end());
    w.clear();
    return out;
}

void TSimQelmCard::SetAuxStatus(int Channel, uint8_t Status)
{
    if (Channel != 1 && Channel != 2)
        return;
    std::lock_guard<std::mutex> g(card->lock);
    card->aux[Channel - 1].status = Status;
    card->release(Channel == 1 ? Sem::Aux1Status : Sem::Aux2Status);
}

void TSimQelmCard::SignalAuxActivity(int Channel)
{
    if (Channel != 1 && Channel != 2)
        return;
    std::lock_guard<std::mutex> g(card->lock);
    card->release(Channel == 1 ? Sem::Aux1Activity : Sem::Aux2Activity);
}

void TSimQelmCard::PushSdlc(const QByteArray& Frame)
{
    std::lock_guard<std::mutex> g(card->lock);
    if (!card->started || card->sdlc.size() >= MaxQueued)
        return;
    card->sdlc.push_back(Frame.left(MaxSdlcFrame));
    card->release(Sem::SdlcRx);
}
