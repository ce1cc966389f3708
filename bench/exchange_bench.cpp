// Send through the exchange to one receiver: the path every node message takes.

#include "core/con_exchange.h"
#include "core/con_node.h"

#include <benchmark/benchmark.h>

namespace {

class Sink : public TConNode
{
public:
    void Write(const TConMsgView& Msg) override
    {
        count += Msg.Length();
        TConNode::Write(Msg);
    }
    uint64_t count = 0;
};

void BM_SendToOneReceiver(benchmark::State& state)
{
    TBasicConExchange ex;
    TConNode sender;
    Sink sink;
    ex.Add(&sender, 20);
    ex.Add(&sink, 20);
    TConMsg msg(19);
    msg.setMsgType(mtHeadData);
    for (auto _ : state)
        ex.Send(&sender, 20, false, msg);
    benchmark::DoNotOptimize(sink.count);
    state.SetItemsProcessed(state.iterations());
    ex.Remove(&sink);
    ex.Remove(&sender);
}
BENCHMARK(BM_SendToOneReceiver);

void BM_SendToFourReceivers(benchmark::State& state)
{
    TBasicConExchange ex;
    TConNode sender;
    Sink sinks[4];
    ex.Add(&sender, 20);
    for (Sink& s : sinks)
        ex.Add(&s, 20);
    TConMsg msg(19);
    for (auto _ : state)
        ex.Send(&sender, 20, false, msg);
    state.SetItemsProcessed(state.iterations());
    for (Sink& s : sinks)
        ex.Remove(&s);
    ex.Remove(&sender);
}
BENCHMARK(BM_SendToFourReceivers);

} // namespace
