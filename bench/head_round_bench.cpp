// One exchange round of the head protocol: a single-part 62-byte line from the head through
// Write -> OnData -> the next mtSendData request down to the links.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/time_now.h"

#include <benchmark/benchmark.h>

namespace {

class BenchHead : public TConHead
{
public:
    BenchHead() : TConHead(nullptr) {}
    ~BenchHead() override { SetActive(false); }
    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
};

class CountingLink : public TConNode
{
public:
    CountingLink() : TConNode(nullptr) { SetNode(NodeConsole); Priority = 128; }
    ~CountingLink() override { SetActive(false); }
    void SetActive(bool Value) override
    {
        Ready = true;
        TConNode::SetActive(Value);
    }
    void Write(const TConMsgView& Msg) override
    {
        requests += Msg.MsgType() == mtSendData;
        TConNode::Write(Msg);
    }
    int64_t requests = 0;
};

TConMsg fromHead(uint8_t type, int payload, uint8_t flags = 0)
{
    TConMsg m(uint16_t(15 + payload));
    m.setTx(20);
    m.setRx(255);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(20);
    if (type == mtAlive)
        m.setU8(22, flags);
    if (type == mtVersionData)
        m.setU32(15, 0x0105);
    return m;
}

void BM_HeadDataRound(benchmark::State& state)
{
    TBasicConExchange ex;
    TTimeNow clock;
    CountingLink link;
    BenchHead head;
    link.SetConnection(&ex);
    link.SetActive(true);
    head.SetConnection(&ex);
    head.TimeNow = &clock;
    head.SetNode(20);
    head.Priority = 100;
    int64_t lines = 0;
    head.OnData = [&](TConHead*, TNodes, const TConMsgView& m) { lines += m.Length(); };
    head.SetActive(true);
    ex.Send(&link, 20, false, fromHead(mtVersionData, 11));
    ex.Send(&link, 20, false, fromHead(mtBBUserData, 250));
    ex.Send(&link, 20, false, fromHead(mtAlive, 8, 0x80));

    const TConMsg line = fromHead(mtHeadData, 47);
    for (auto _ : state)
        ex.Send(&link, 20, false, line);
    if (link.requests < state.iterations())
        state.SkipWithError("a line went unanswered");
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadDataRound);

} // namespace
