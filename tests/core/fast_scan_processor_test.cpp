/*
 * Tests that TFastScanProcessor turns a scan-data message into one head-data line. The line is
 * built from three parts in order: a 46-byte head part, a run of zero samples whose count sits in
 * the stored header at offset 33, and then the data's own samples. SetHeader has to be called
 * before Build. If Build has no accepted header, or is given an input it refuses, it returns
 * false, traces a reason and leaves the last good line from GetMsg as it was. The helpers below
 * fill every byte with a known value, so each byte of the output can be traced back to its source.
 */
#include "core/fast_scan_processor.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// mtScanHeader: the settings part at 18..45, zero-sample count at 33, a bearing at 42 that the
// rebuilt line must not keep.
TConMsg makeHeader(uint16_t zeroSamples, uint16_t length = 46)
{
    // Filling bytes 18..45 with 0xA0 + offset lets a test tell every kept header byte by where it
    // sits. A length under 46 gives a header that SetHeader refuses, so the writes stop at the
    // message's end.
    TConMsg m(length);
    m.setMsgType(mtScanHeader);
    m.setSeq(SeqSingle);
    for (int i = 18; i < std::min<int>(length, 46); ++i)
        m.setU8(size_t(i), uint8_t(0xA0 + i));
    if (length >= 35)
        m.setU16(33, zeroSamples);
    if (length >= 46) {
        m.setU16(42, 1111);
        m.setU16(44, 2222);
    }
    return m;
}

// mtScanData with `samples` sample bytes: N' = samples + 9.
TConMsg makeData(int samples, uint16_t bearing, uint16_t count)
{
    // N' counts the 9 bytes from offset 15 to 23 plus the samples, which start at 24. For 10
    // samples, N' is 19 and Length is 34.
    const int n = samples + 9;
    TConMsg m(uint16_t(15 + n));
    m.setTime(42.25);
    m.setTx(30);
    m.setRx(255);
    m.setMsgType(mtScanData);
    m.setSeq(SeqSingle);
    m.setNode(30);
    m.setU16(15, uint16_t(n));
    m.setU8(17, 15);
    m.setU8(18, 0x5A);
    m.setU8(19, 0x5B);
    m.setU16(20, bearing);
    m.setU16(22, count);
    for (int i = 0; i < samples; ++i)
        m.setU8(size_t(24 + i), uint8_t(1 + i));
    return m;
}

} // namespace

TEST(FastScan, NoHeaderNoLine)
{
    TFastScanProcessor fs;
    TestSupport::LogCapture trace("velkor.core.fastscan");
    // With no header set, Build fails and traces why, and GetMsg stays empty with length 0.
    EXPECT_FALSE(fs.Build(makeData(10, 100, 10)));
    EXPECT_FALSE(fs.BuildOk());
    EXPECT_TRUE(trace.has(QStringLiteral("Scan data without header")));
    EXPECT_EQ(fs.GetMsg().Length(), 0);
}

TEST(FastScan, ZeroSamplesPrependedAndLengthIsTotal)
{
    TFastScanProcessor fs;
    fs.SetHeader(makeHeader(3));
    const TConMsg data = makeData(10, 3200, 10);
    ASSERT_TRUE(fs.Build(data));
    const TConMsgView line = fs.GetMsg();
    // 59 = 19 for N' + 3 zero samples + 37. The 37 is the 46-byte head part less the 9 bytes
    // already counted in N', so the length word at 15 holds 59 - 15 = 44.
    const int total = (10 + 9) + 3 + 37;
    ASSERT_TRUE(line.valid());
    EXPECT_EQ(line.Length(), total);
    EXPECT_EQ(line.u16(15), total - 15);
    EXPECT_EQ(line.MsgType(), mtHeadData);
    EXPECT_EQ(line.Seq(), SeqSingle);
    EXPECT_EQ(line.Tx(), 30);
    EXPECT_EQ(line.Node(), 30);
    EXPECT_EQ(line.Time(), 42.25);
    EXPECT_EQ(line.u8(17), 15);
    EXPECT_EQ(line.u8(18), 0x5A);   // taken from the data message
    EXPECT_EQ(line.u8(19), 0x5B);
    EXPECT_EQ(line.u8(20), 0xA0 + 20);   // kept header
    EXPECT_EQ(line.u8(41), 0xA0 + 41);
    EXPECT_EQ(line.u16(33), 3);
    EXPECT_EQ(line.u16(42), 3200);   // the data's bearing, not the header's
    // 13 is the header's 3 zero samples plus the data's count of 10.
    EXPECT_EQ(line.u16(44), 13);
    // The zero samples fill 46..48, just after the head part, and the data's samples follow from
    // 49.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(line.u8(size_t(46 + i)), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(line.u8(size_t(49 + i)), 1 + i);
    // N >= D + 31, the rule every head-data reader checks
    EXPECT_GE(line.u16(15), line.u16(44) + 31);
}

TEST(FastScan, RefusedInputsBuildNothing)
{
    struct Case {
        const char* name;
        uint16_t headerLength;
        uint16_t zeroSamples;
        std::function<TConMsg()> data;
    };
    // Worked limits. "N' past Length" puts 14 on a 28-byte message that has room for only 13.
    // "total past 65535" gives 13 + 65486 + 37 = 65536. In the last case the total of 60050 fits,
    // but 60000 zero samples plus the data's count of 6000 make 66000, which does not fit in 16
    // bits.
    const Case cases[] = {
        {"short header message", 45, 0, [] { return makeData(4, 0, 4); }},
        {"N' below 9", 46, 0, [] { TConMsg m = makeData(4, 0, 4); m.setU16(15, 8); return m; }},
        {"N' past Length", 46, 0, [] { TConMsg m = makeData(4, 0, 4); m.setU16(15, 14); return m; }},
        {"data too short for N'", 46, 0, [] { TConMsg m(16); m.setMsgType(mtScanData); return m; }},
        {"not scan data", 46, 0, [] { TConMsg m = makeData(4, 0, 4); m.setMsgType(mtHeadData); return m; }},
        {"total past 65535", 46, 65535 - 37 - 13 + 1, [] { return makeData(4, 0, 4); }},
        {"sample count past 65535", 46, 60000, [] { return makeData(4, 0, 6000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFastScanProcessor fs;
        fs.SetHeader(makeHeader(3));
        // A good line of 2 + 9 + 3 + 37 = 51 bytes comes first, which the refused Build must leave
        // in place.
        ASSERT_TRUE(fs.Build(makeData(2, 5, 2)));
        const uint16_t before = fs.GetMsg().Length();
        // The capture starts after the good build, so any traced line comes from the refused
        // header or data.
        TestSupport::LogCapture trace("velkor.core.fastscan");
        fs.SetHeader(makeHeader(c.zeroSamples, c.headerLength));
        EXPECT_FALSE(fs.Build(c.data()));
        EXPECT_FALSE(fs.BuildOk());
        EXPECT_FALSE(trace.lines().isEmpty()) << "a refusal is traced";
        // A 45-byte header is refused by SetHeader itself, which leaves the processor without a
        // header.
        if (c.headerLength < 46) {
            EXPECT_FALSE(fs.HasHeader());
        }
        EXPECT_EQ(fs.GetMsg().Length(), before);   // last good line untouched
    }
}

TEST(FastScan, LargestLineFits)
{
    TFastScanProcessor fs;
    const int samples = 1000;
    // p = 65535 - 37 - 1009 = 64489 zero samples, the most that keeps the total at exactly 65535.
    const uint16_t p = uint16_t(65535 - 37 - (samples + 9));
    fs.SetHeader(makeHeader(p));
    ASSERT_TRUE(fs.Build(makeData(samples, 1, samples)));
    const TConMsgView line = fs.GetMsg();
    EXPECT_EQ(line.Length(), 65535);
    EXPECT_EQ(line.u16(44), samples + p);
    EXPECT_EQ(line.u8(size_t(46 + p)), 1);
    // The last byte, 65534, holds the 1000th sample, whose value 1000 is cut to 8 bits.
    EXPECT_EQ(line.u8(65534), uint8_t(samples));
}

TEST(FastScan, ShorterLineAfterLongerReadsOnlyItsOwnBytes)
{
    TFastScanProcessor fs;
    fs.SetHeader(makeHeader(0));
    // A 246-byte line (209 + 0 + 37) comes first, so bytes 46..52 held samples before the 53-byte
    // line is built. Byte 50 held the value 5 there.
    ASSERT_TRUE(fs.Build(makeData(200, 1, 200)));
    fs.SetHeader(makeHeader(5));
    ASSERT_TRUE(fs.Build(makeData(2, 2, 2)));
    const TConMsgView line = fs.GetMsg();
    EXPECT_EQ(line.Length(), 11 + 5 + 37);
    EXPECT_EQ(line.u8(46 + 4), 0);   // zero samples even where the old line had data
    EXPECT_EQ(line.u8(46 + 5), 1);
    EXPECT_EQ(line.u8(46 + 6), 2);
}
