// The hub's raw data block as the processor is fed from it: each firmware revision's layout,
// a whole block through to a fix, modem samples, and headers that name more than the block
// holds.

#include "core/byte_order.h"
#include "positioning/usbl/quor_nav_raw_block.h"
#include "positioning/usbl/usbl_nav_fill.h"
#include "positioning/usbl/usbl_processor.h"
#include "positioning/usbl_synth.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using UsblSynth::BlockShape;
using UsblSynth::quantised;
using UsblSynth::rawBlock;

// Parse takes a byte pointer and a length, so the QByteArray's chars are viewed as unsigned bytes
// without copying.
const uint8_t* bytesOf(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

} // namespace

TEST(UsblProcessor, RawBlocksOfEveryRevisionReadAlike)
{
    // Channel 2 cycles through multiples of 1000 and channel 3 starts at -32768, the int16
    // minimum, so both ends of the sample range pass through each revision's layout.
    std::vector<std::array<int16_t, 4>> s(50);
    for (int i = 0; i < 50; ++i)
        s[size_t(i)] = {int16_t(i), int16_t(-i), int16_t(1000 * (i % 7)), int16_t(-32768 + i)};
    for (int rev : {2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(rev);
        BlockShape shape;
        shape.revision = rev;
        shape.trigPos = 12345;
        const QByteArray raw = rawBlock(shape, s);
        TQuorNavRawBlock b;
        ASSERT_EQ(b.Parse(bytesOf(raw), size_t(raw.size()), rev), TQuorNavRawBlock::rbOk) << b.Trace().toStdString();
        EXPECT_TRUE(b.Trace().isEmpty());
        EXPECT_EQ(b.Length(), uint32_t(raw.size()));
        EXPECT_EQ(b.SampleCount(), 50u);
        EXPECT_EQ(b.TrigPos(), 12345u);
        EXPECT_EQ(b.PingID(), 3);
        EXPECT_EQ(b.SampleRate(), 100000u);
        EXPECT_EQ(b.PulseLen(), 50000u);
        // The offsets -10000 + 5000 + 2500 sum to -2500, so RefPos is 12345 - 2500 = 9845, the
        // same TrigPos - 2500 that the whole-block test relies on.
        EXPECT_EQ(b.RefPos(), 12345 - 10000 + 5000 + 2500);
        EXPECT_EQ(b.Sample(2, 13), 1000 * (13 % 7));
        EXPECT_EQ(b.Sample(3, 0), -32768);
        // Sample data starts right after the header, and the header's size depends on the
        // revision.
        EXPECT_EQ(b.SampleData(), bytesOf(raw) + TQuorNavRawBlock::HeaderSize(rev));
        const auto h = b.Header();
        // Header() gives the fields at the current layout's offsets: TrigPos at 99, SampleCount at
        // 103, a 16-bit field at 107 and a 32-bit field at 109 that reads zero before revision 6.
        EXPECT_EQ(LE::get32(h.data() + 99), 12345u) << "the current layout whatever the revision";
        EXPECT_EQ(LE::get32(h.data() + 103), 50u);
        EXPECT_EQ(LE::get16(h.data() + 107), 0xBEEF);
        EXPECT_EQ(LE::get32(h.data() + 109), rev >= 6 ? 0xCAFEF00Du : 0u);

        TUSBLProcessor proc;
        // LoadInto still copies the channel samples; its false result only reports that the block
        // had no modem samples.
        EXPECT_FALSE(b.LoadInto(proc)) << "no modem samples";
        ASSERT_EQ(proc.GetSampleLength(), 50);
        // Samples are indexed [sample][channel] and scaled by 1/32768: sample 7 on channel 1 is
        // -7, and sample 0 on channel 3 is -32768, which becomes exactly -1.0.
        EXPECT_EQ(proc.Samples()[7][1], -7 / 32768.0);
        EXPECT_EQ(proc.Samples()[0][3], -1.0);
    }
    TQuorNavRawBlock b;
    // Revisions 0 and 1 are refused before any data is read, so a null pointer and a zero length
    // are enough here.
    for (int rev : {0, 1}) {
        EXPECT_EQ(b.Parse(nullptr, 0, rev), TQuorNavRawBlock::rbOldRevision);
        EXPECT_FALSE(b.Trace().isEmpty());
    }
}

TEST(UsblProcessor, AWholeRawBlockGivesItsFix)
{
    UsblSynth::Ping p;
    p.Target = {30, -40, -60};
    const TUSBLArrayConfig cfg = DefaultUSBLArrayConfig();
    for (int h = 0; h < 4; ++h)
        p.Elements[size_t(h)] = USBLHydrophone(cfg, h);
    // Travel time at the 1475 m/s set by SetVOS plus 1 ms: the target is sqrt(900 + 1600 + 3600) ≈
    // 78.1 m away, so e ≈ 0.054 s.
    const double e = p.Target.norm() / 1475 + 0.001;
    BlockShape shape;
    shape.pingID = 0;
    // Adding 2500 to TrigPos places RefPos at the ping's start plus e seconds' worth of samples.
    shape.trigPos = uint32_t(std::llround(p.Start + e * p.Fs)) + 2500;   // RefPos = TrigPos - 2500
    const QByteArray raw = rawBlock(shape, quantised(UsblSynth::make(p)));

    TQuorNavRawBlock b;
    ASSERT_EQ(b.Parse(bytesOf(raw), size_t(raw.size()), 6), TQuorNavRawBlock::rbOk);
    TUSBLProcessor proc;
    proc.SetClipMode(true);
    proc.SetBandF1(28000);
    proc.SetBandF2(20000);
    proc.SetVOS(1475);
    b.LoadInto(proc);
    TUSBLResult r;
    ASSERT_TRUE(proc.Process(int(b.SampleRate()), int(b.SampleCount()), b.RefPos(), 45000.5, r));
    EXPECT_NEAR(r.SlantRange, p.Target.norm(), 0.3);
    const TUSBLNavRec rec = NavRecFromResult(r, b.PingID(), 45000.5);
    EXPECT_EQ(rec.FixType, 30);
    // The record swaps the first two axes, so a target at (30, -40, -60) is reported as (-40, 30,
    // -60), within 1% of the range plus 0.3 m.
    EXPECT_NEAR(rec.PosArray[0], -40, 0.01 * p.Target.norm() + 0.3);
    EXPECT_NEAR(rec.PosArray[1], 30, 0.01 * p.Target.norm() + 0.3);
    EXPECT_NEAR(rec.PosArray[2], -60, 0.01 * p.Target.norm() + 0.3);
}

TEST(UsblProcessor, ModemSamplesFollowChannelZero)
{
    std::vector<std::array<int16_t, 4>> s(20);
    for (int i = 0; i < 20; ++i)
        s[size_t(i)] = {int16_t(100 + i), 1, 2, 3};
    // The three modem samples are appended after the 20 channel-0 samples, giving a modem length
    // of 23.
    const std::vector<int16_t> modem = {-5, 6, -7};
    for (int rev : {5, 6}) {
        BlockShape shape;
        shape.revision = rev;
        shape.dataPostTrigLen = 3;
        const QByteArray raw = rawBlock(shape, s, modem);
        TQuorNavRawBlock b;
        ASSERT_EQ(b.Parse(bytesOf(raw), size_t(raw.size()), rev), TQuorNavRawBlock::rbOk);
        EXPECT_EQ(b.DataPostTrigLen(), 3u);
        EXPECT_EQ(b.ModemSample(2), -7);
        TUSBLProcessor proc;
        ASSERT_TRUE(b.LoadInto(proc));
        ASSERT_EQ(proc.GetModemLength(), 23);
        // Index 19 is the last channel-0 sample, 100 + 19, and index 20 is the first modem sample.
        EXPECT_EQ(proc.Modem()[19], 119 / 32768.0);
        EXPECT_EQ(proc.Modem()[20], -5 / 32768.0);
        EXPECT_EQ(proc.Modem()[22], -7 / 32768.0);
    }
}

TEST(UsblProcessor, AHeaderNamingMoreThanTheBlockHoldsIsRefused)
{
    std::vector<std::array<int16_t, 4>> s(100, {1, 2, 3, 4});
    struct Case
    {
        const char* what;
        BlockShape shape;
        int cut;   // bytes taken off the end
        TQuorNavRawBlock::TParse expect;
    };
    // Builds a default BlockShape and lets each case change a single field.
    auto shape = [](auto set) {
        BlockShape b;
        set(b);
        return b;
    };
    // The 0xFFFFFFFF counts must still come out short, so the size check cannot wrap around;
    // cutting 801 bytes removes the 800 bytes of samples (100 × 4 × 2) and one byte of the header.
    const Case cases[] = {
        {"one byte short", shape([](BlockShape&) {}), 1, TQuorNavRawBlock::rbShortBlock},
        {"SampleCount past the data", shape([](BlockShape& b) { b.sampleCount = 101; }), 0, TQuorNavRawBlock::rbShortBlock},
        {"SampleCount at its largest", shape([](BlockShape& b) { b.sampleCount = 0xFFFFFFFF; }), 0, TQuorNavRawBlock::rbShortBlock},
        {"modem samples past the data", shape([](BlockShape& b) { b.dataPostTrigLen = 1; }), 0, TQuorNavRawBlock::rbShortBlock},
        {"modem count at its largest", shape([](BlockShape& b) { b.dataPostTrigLen = 0xFFFFFFFF; }), 0, TQuorNavRawBlock::rbShortBlock},
        {"no samples", shape([](BlockShape& b) { b.sampleCount = 0; }), 0, TQuorNavRawBlock::rbNoSamples},
        {"sample rate 0", shape([](BlockShape& b) { b.sampleRate = 0; }), 0, TQuorNavRawBlock::rbNoSampleRate},
        {"shorter than its header", shape([](BlockShape&) {}), 800 + 1, TQuorNavRawBlock::rbShortHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray raw = rawBlock(c.shape, s);
        raw.chop(c.cut);
        // The bytes held end where the block does: an overrun reads past the heap buffer.
        std::vector<uint8_t> held(raw.begin(), raw.end());
        TQuorNavRawBlock b;
        EXPECT_EQ(b.Parse(held.data(), held.size(), 6), c.expect);
        EXPECT_FALSE(b.Trace().isEmpty());
    }
}
