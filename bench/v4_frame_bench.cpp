// Cutting serial frames out of received bursts, and rebuilding the messages they carry, on the
// three kinds of traffic a card link sees: sonar lines, a burst of alives, and a line with
// noise on it. Bytes per second and frames per second, for bursts of 4 KB to 256 KB.

#include "links/v4_frame.h"
#include "support/test_msg.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

enum Stream { SonarLines, Alives, Noisy };

// Whole frames until the burst holds at least bytes; the noisy stream has about 10 % garbage
// (no sync characters in it) between its frames.
QByteArray burst(Stream kind, qsizetype bytes)
{
    const TConMsg m = kind == Alives ? TestSupport::countingMsg(23, 2, 255, mtAlive, 2)
                                     : TestSupport::countingMsg(165 + 2, 2, 255, mtHeadData, 2);
    QByteArray frame;
    BuildV4Frame(m, frame);
    const QByteArray noise(frame.size() / 9, '\x55');
    QByteArray out;
    while (out.size() < bytes) {
        out += frame;
        if (kind == Noisy)
            out += noise;
    }
    return out;
}

void setCounters(benchmark::State& state, qsizetype bytes, int frames)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["frames"] = benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}

void BM_V4FrameCut(benchmark::State& state)
{
    const QByteArray in = burst(Stream(state.range(0)), state.range(1));
    TV4FrameCutter cutter(V4Sync, [] { return 0u; });
    int frames = 0;
    for (auto _ : state) {
        cutter.Append(in);   // one receive event
        QByteArrayView rec;
        frames = 0;
        while (cutter.Next(rec))
            ++frames;
        cutter.Compact();
        benchmark::DoNotOptimize(frames);
    }
    setCounters(state, in.size(), frames);
}

void BM_V4FrameRebuild(benchmark::State& state)
{
    const QByteArray in = burst(Stream(state.range(0)), state.range(1));
    TV4FrameCutter cutter(V4Sync, [] { return 0u; });
    cutter.Append(in);
    std::vector<QByteArray> records;
    QByteArrayView rec;
    while (cutter.Next(rec))
        records.push_back(rec.toByteArray());
    TConMsg m;
    for (auto _ : state) {
        for (const QByteArray& r : records)
            benchmark::DoNotOptimize(RebuildV4Message(r, m));
    }
    setCounters(state, in.size(), int(records.size()));
}

const std::vector<int64_t> Streams = {SonarLines, Alives, Noisy};
const std::vector<int64_t> Bursts = {4 << 10, 32 << 10, 256 << 10};

} // namespace

BENCHMARK(BM_V4FrameCut)->ArgsProduct({Streams, Bursts})->ArgNames({"stream", "bytes"});
BENCHMARK(BM_V4FrameRebuild)->ArgsProduct({Streams, Bursts})->ArgNames({"stream", "bytes"});
