// Head-data lines as a sonar picture takes them: one line of 1000 one-byte samples with a few
// sub-records, located and walked; and a two-channel line split in two. Nothing allocates per
// line, so the figures are the parsing itself.

#include "core/sonar_processor.h"
#include "support/head_line.h"

#include <benchmark/benchmark.h>

namespace {

using namespace TestSupport;

TConMsg benchLine(uint16_t control)
{
    SonarLine l;
    l.control = control;
    l.samples.assign(1000, 0x42);
    for (int t : {1, 3, 5, 9, 14})
        append(l.records, subRecord(t, HeadData::RecordSize(t)));
    return l.build();
}

void BM_HeadDataParse(benchmark::State& state)
{
    TConMsg line = benchLine(HeadData::CtlEightBit);
    TSonarProcessor p;
    for (auto _ : state) {
        p.Process(line);
        p.ParseRecords();
        benchmark::DoNotOptimize(p.Valid());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadDataParse);

void BM_DualSonarSplit(benchmark::State& state)
{
    TConMsg line = benchLine(HeadData::CtlEightBit | HeadData::CtlTwoChannels);
    TDualSonarSplitter s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Split(line));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DualSonarSplit);

} // namespace
