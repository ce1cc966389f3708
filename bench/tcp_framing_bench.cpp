// Frames cut out of a TCP stream by the packet ring, fed as socket reads of 4 KiB.

#include "links/packet_ring.h"
#include "support/tcp_frames.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TcpFraming(benchmark::State& state)
{
    const int frameSize = int(state.range(0));
    const QByteArray one = TestSupport::frame('@', TestSupport::packet(frameSize - PacketRing::HeaderSize, 0x5A));
    // Enough frames that the reads fall at every offset within a frame.
    QByteArray stream;
    while (stream.size() < 1 << 20)
        stream += one;
    const qsizetype frames = stream.size() / one.size();
    constexpr int readSize = 4096;
    PacketRing ring;
    int64_t taken = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size();) {
            const int n = int(std::min<qsizetype>(readSize, stream.size() - at));
            at += ring.Feed(stream.constData() + at, n);
            while (ring.Peek()) {
                const QByteArray p = ring.Take();
                benchmark::DoNotOptimize(p.constData());
                ++taken;
            }
        }
    }
    if (taken != frames * int64_t(state.iterations()))
        state.SkipWithError("frames lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_TcpFraming)->Arg(23)->Arg(265)->Arg(1547);

} // namespace
