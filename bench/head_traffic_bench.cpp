// Head traffic through the exchange to a master head object that holds its configuration:
// the messages a scanning head sends most, taken from the simulated head so their layout is
// the real one. Target: at least 1,000,000 small messages per second on one core.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/sonar_params.h"
#include "core/time_now.h"
#include "sim/sim_head.h"
#include "support/head_request.h"

#include <benchmark/benchmark.h>

namespace {

using TestSupport::headRequest;

constexpr TNodes TrafficHeadNode = 20;

// A node object on node nd with priority prio, fit to register whenever it is activated.
template <class Base>
class ReadyNode : public Base
{
public:
    ReadyNode(TNodes nd, TPriority prio) : Base(nullptr)
    {
        this->SetNode(nd);
        this->Priority = prio;
    }
    ~ReadyNode() override { this->SetActive(false); }
    void SetActive(bool Value) override
    {
        this->Ready = true;
        Base::SetActive(Value);
    }
};

// Stands where the links listen and counts the requests that reach it.
class CountingLink : public ReadyNode<TConNode>
{
public:
    CountingLink() : ReadyNode(NodeConsole, 128) {}
    void Write(const TConMsgView& Msg) override
    {
        requests += Msg.MsgType() == mtSendData;
        ++received;
        TConNode::Write(Msg);
    }
    int64_t requests = 0;
    int64_t received = 0;
};

// A master that has walked through start-up with a simulated head: it holds version and
// configuration, and the head has its parameters.
struct Rig
{
    TBasicConExchange ex;
    TTimeNow clock;   // requests carry the time of day, as a console's do
    CountingLink link;
    ReadyNode<TConHead> head{TrafficHeadNode, 100};
    TSimHead sim{TrafficHeadNode};
    int64_t lines = 0;
    int64_t alives = 0;

    Rig()
    {
        link.SetConnection(&ex);
        link.SetActive(true);
        head.SetConnection(&ex);
        head.TimeNow = &clock;
        head.OnData = [this](TConHead*, TNodes, const TConMsgView&) { ++lines; };
        head.OnAlive = [this](TConHead*, TNodes, const TAliveRec&) { ++alives; };
        head.SetActive(true);

        TSonarParamsRec p;
        p.SetHeadControls(0x0003);
        p.SetHeadType(1);
        p.SetRange(300, 0);
        p.SetRightLimit(6399);
        p.SetStep(16);
        p.SetBins(16);   // a 62-byte line
        sim.receive(headRequest(mtSendVersion, TrafficHeadNode));
        sim.receive(headRequest(mtSendBBUser, TrafficHeadNode));
        sim.receive(MakeParamsCommand(p, TrafficHeadNode));
        for (TConMsg& m : sim.TakeAllOutput())
            fromHead(m);
        sim.tick();   // an alive with parameters present: the first request
        for (TConMsg& m : sim.TakeAllOutput())
            fromHead(m);
    }

    void fromHead(const TConMsgView& m) { ex.Send(&link, TrafficHeadNode, false, m); }

    TConMsg line()
    {
        sim.receive(headRequest(mtSendData, TrafficHeadNode));
        TConMsg m;
        sim.TakeOutput(m);
        return m;
    }
    TConMsg alive(uint8_t willSend)
    {
        sim.SetLinesPerTick(0);
        for (int i = 0; i < willSend; ++i)
            sim.receive(headRequest(mtSendData, TrafficHeadNode));
        sim.tick();
        TConMsg m;
        sim.TakeOutput(m);
        sim.TakeAllOutput();
        return m;
    }
};

// One exchange round of the protocol: a 62-byte single-part line through Write -> OnData ->
// the next mtSendData request down to the link.
void BM_HeadLineToMaster(benchmark::State& state)
{
    Rig rig;
    const TConMsg line = rig.line();
    if (line.Length() != 62 || !rig.head.HasUserCfg) {
        state.SkipWithError("rig not ready");
        return;
    }
    const int64_t requests0 = rig.link.requests;
    for (auto _ : state)
        rig.fromHead(line);
    if (rig.lines != state.iterations() || rig.link.requests - requests0 != state.iterations())
        state.SkipWithError("a line went unanswered");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * line.Length());
}
BENCHMARK(BM_HeadLineToMaster);

// A 23-byte alive of a head with one request outstanding: pending messages only.
void BM_HeadAliveToMaster(benchmark::State& state)
{
    Rig rig;
    const TConMsg alive = rig.alive(1);
    if (alive.Length() != 23 || alive.view().u8(15) != 1) {
        state.SkipWithError("rig not ready");
        return;
    }
    for (auto _ : state)
        rig.fromHead(alive);
    if (rig.alives < state.iterations())
        state.SkipWithError("an alive was not handled");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadAliveToMaster);

// A 23-byte alive of a head with nothing queued: each one sends a data request.
void BM_HeadAliveRequestingData(benchmark::State& state)
{
    Rig rig;
    const TConMsg alive = rig.alive(0);
    const int64_t requests0 = rig.link.requests;
    for (auto _ : state)
        rig.fromHead(alive);
    if (rig.link.requests - requests0 != state.iterations())
        state.SkipWithError("an alive did not request data");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadAliveRequestingData);

} // namespace
