/*
 * Tests the head data line processors and the two-channel splitter. TSonarProcessor and
 * TProfileProcessor are driven through their shared TBasicSonarProcessor interface. Each test
 * builds a line with the SonarLine or ProfileLine helpers, changes one field, and expects Process
 * to accept or reject it. On an accepted line, ParseRecords walks the sub-record chain and Valid
 * reports the outcome; RecordOffset, Record, Chan2Offset and BinSize are read after that call.
 * Further tests cover range and sample-count decoding, bearing clamping, inserting roll values
 * taken from the TConGlobals attitude, CopyTrailer between lines of the same shape, and
 * TDualSonarSplitter's per-channel messages.
 */
#include "sensors/con_globals.h"
#include "core/sonar_processor.h"
#include "support/head_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TestSupport;
namespace HD = HeadData;

namespace {

// Samples are 1, 2, 3 …, so every byte is non-zero. The records are appended raw as the sub-record
// chain.
SonarLine sonarWith(int samples, const Bytes& records = {})
{
    SonarLine l;
    for (int i = 0; i < samples; ++i)
        l.samples.push_back(uint8_t(i + 1));
    l.records = records;
    return l;
}

// 16-bit samples 0, 100, 200 …, two bytes each.
ProfileLine profileWith(int samples, const Bytes& records = {})
{
    ProfileLine l;
    for (int i = 0; i < samples; ++i)
        l.samples.push_back(uint16_t(100 * i));
    l.records = records;
    return l;
}

// With parse false only Process's header checks decide the result. Otherwise the comma operator
// runs ParseRecords and then returns Valid.
bool sonarValid(TConMsg m, bool parse = true)
{
    TSonarProcessor p;
    return p.Process(m) && (!parse || (p.ParseRecords(), p.Valid()));
}

// A type 8 record carries a mode, an offset and a length L. Except in mode 1, L sample bytes 0xA0,
// 0xA1 … follow the record, so a second channel placed behind it can be recognised by its first
// byte, 0xA0.
Bytes type8(int mode, uint16_t offset, uint16_t l)
{
    Bytes r = subRecord(8, HD::Type8Size);
    r[HD::Type8Mode] = uint8_t(mode);
    LE::put16(r.data() + HD::Type8Offset, offset);
    LE::put16(r.data() + HD::Type8Length, l);
    for (int i = 0; i < (mode == 1 ? 0 : l); ++i)
        r.push_back(uint8_t(0xA0 + i));
    return r;
}

// A 91-byte type 5 record with its valid word and sampling interval written at their offsets.
Bytes type5(uint16_t valid, uint32_t interval)
{
    Bytes r = subRecord(5, 91);
    LE::put16(r.data() + HD::Type5Valid, valid);
    LE::put32(r.data() + HD::Type5Interval, interval);
    return r;
}

// A change to a well-formed line and whether the line stays valid.
struct HeaderCase {
    const char* name;
    std::function<void(TConMsg&)> change;
    // Whether Process should still accept the line after the change.
    bool valid;
};

// A 10-byte type 1 record carrying the time base that roll insertion adds to the profile times.
Bytes type1(uint32_t timeBase)
{
    Bytes r = subRecord(1, 10);
    LE::put32(r.data() + HD::Type1TimeBase, timeBase);
    return r;
}

} // namespace

TEST(HeadData, SmallestSonarLine)
{
    // With no samples and no records the line is 46 bytes: a bare header.
    TConMsg m = sonarWith(0).build();
    ASSERT_EQ(m.Length(), 46);
    TSonarProcessor p;
    ASSERT_TRUE(p.Process(m));
    EXPECT_EQ(p.RecordBytes(), 0);
    // The chain would start right after the header, at byte 46; the fixed overhead is 31, matching
    // the N = D + 31 bound in the next test.
    EXPECT_EQ(p.Records(), 46);
    EXPECT_EQ(p.BlockSize(), 31);
    EXPECT_EQ(p.TxNode(), 2);
    p.ParseRecords();
    EXPECT_TRUE(p.Valid());
}

// Header checks: every length field is held against the bytes really there.
TEST(HeadData, SonarHeaderChecks)
{
    // Each case is built with D = 10 and a 5-byte record. N must be at least D + 31 = 41 (40
    // fails) and must not reach past the message. D may not exceed 4096 or the message. Head types
    // 0, 5 and 7 are refused, while 6 and 17 pass.
    const std::vector<HeaderCase> cases = {
        {"as built", [](TConMsg&) {}, true},
        {"N one short of D + 31", [](TConMsg& m) { m.setU16(HD::N, 40); }, false},
        {"N one past the message", [](TConMsg& m) { m.setU16(HD::N, uint16_t(m.u16(HD::N) + 1)); }, false},
        {"N far past the message", [](TConMsg& m) { m.setU16(HD::N, 0xFFFF); }, false},
        {"D past the message", [](TConMsg& m) { m.setU16(HD::D, 200); }, false},
        {"D above 4096", [](TConMsg& m) { m.setU16(HD::D, 4097); }, false},
        {"45 bytes", [](TConMsg& m) { m.setLength(45); }, false},
        {"not head data", [](TConMsg& m) { m.setMsgType(mtScanData); }, false},
        {"head type 0", [](TConMsg& m) { m.setU8(HD::HeadType, 0); }, false},
        {"head type 5 (profiler)", [](TConMsg& m) { m.setU8(HD::HeadType, 5); }, false},
        {"head type 7", [](TConMsg& m) { m.setU8(HD::HeadType, 7); }, false},
        {"head type 6", [](TConMsg& m) { m.setU8(HD::HeadType, 6); }, true},
        {"head type 17", [](TConMsg& m) { m.setU8(HD::HeadType, 17); }, true},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConMsg m = sonarWith(10, subRecord(2, 5)).build();
        c.change(m);
        EXPECT_EQ(sonarValid(m, false), c.valid);
    }

    TConMsg whole = sonarWith(10).build();
    TSonarProcessor held;
    // The buffer-length overload refuses a message whose Length field claims more bytes than the
    // buffer passed in.
    EXPECT_FALSE(held.Process(whole.data(), whole.Length() - 1u));   // Length past the bytes held
    EXPECT_TRUE(held.Process(whole.data(), whole.Length()));

    // Without LimitData a long line is read.
    SonarLine big = sonarWith(5000);
    TConMsg m = big.build();
    TSonarProcessor p;
    EXPECT_FALSE(p.Process(m));
    p.LimitData = false;
    EXPECT_TRUE(p.Process(m));
    EXPECT_EQ(p.Samples(), 5000);
}

TEST(HeadData, RangeAndSampleCount)
{
    struct Range {
        uint16_t word;
        double metres;
    };
    // The top two bits are the unit and the low 14 the value. Each unit turns value/10 into metres
    // by its own factor: unit 0 gives 500 → 50 m, and unit 2 gives 100 / 0.5468067 / 10 ≈ 18.29 m.
    for (const Range& r : std::vector<Range>{{500, 50.0},
                                             {uint16_t((1 << 14) | 3281), 100.005},
                                             {uint16_t((2 << 14) | 100), 100 / 0.5468067 / 10},
                                             {uint16_t((3 << 14) | 16383), 16383 / 1.0936130 / 10}}) {
        SonarLine l = sonarWith(4);
        l.range = r.word;
        TConMsg m = l.build();
        TSonarProcessor p;
        ASSERT_TRUE(p.Process(m));
        EXPECT_EQ(p.RangeUnit(), r.word >> 14);
        EXPECT_EQ(p.RangeValue(), r.word & 0x3FFF);
        EXPECT_NEAR(p.Range(), r.metres, 1e-3) << r.word;
    }

    struct Count {
        uint16_t control;
        int samples;
    };
    // Samples counts per channel. With 10 data bytes: 8-bit gives 10, 4-bit gives 20, 8-bit
    // two-channel gives 5, and 4-bit two-channel gives 10.
    for (const Count& c : std::vector<Count>{{HD::CtlEightBit, 10},
                                             {0, 20},
                                             {HD::CtlEightBit | HD::CtlTwoChannels, 5},
                                             {HD::CtlTwoChannels, 10}}) {
        SonarLine l = sonarWith(10);
        l.control = c.control;
        TConMsg m = l.build();
        TSonarProcessor p;
        ASSERT_TRUE(p.Process(m));
        EXPECT_EQ(p.Samples(), c.samples) << c.control;
        EXPECT_EQ(p.EightBit(), bool(c.control & HD::CtlEightBit));
    }
}

TEST(HeadData, BearingsAreLimitedInTheLine)
{
    // Process clamps the bearings in the message itself: 6400 and 65535 both become 6399, and 6399
    // stays.
    TConMsg m = sonarWith(4).build();
    m.setU16(HD::LeftLimit, 6400);
    m.setU16(HD::RightLimit, 65535);
    m.setU16(HD::Bearing, 6399);
    TSonarProcessor p;
    ASSERT_TRUE(p.Process(m));
    EXPECT_EQ(m.u16(HD::LeftLimit), 6399);
    EXPECT_EQ(m.u16(HD::RightLimit), 6399);
    EXPECT_EQ(m.u16(HD::Bearing), 6399);

    // N = 10 fails the header check, so the clamp never runs and the bearing of 7000 survives.
    TConMsg bad = sonarWith(4).build();   // a line that fails is left as it is
    bad.setU16(HD::Bearing, 7000);
    bad.setU16(HD::N, 10);
    EXPECT_FALSE(p.Process(bad));
    EXPECT_EQ(bad.u16(HD::Bearing), 7000);
}

// Each sub-record type: a whole line with it is valid and the record is found; the same line
// one byte shorter is not valid.
TEST(HeadData, EachSubRecordType)
{
    // Every type at its RecordSize, type 8 in modes 0 and 1, and types 7 and 13 in profile lines
    // only, sized one byte plus a 16-bit word for each of the 3 samples.
    struct Case {
        int type;
        bool profile;
        Bytes record;
    };
    std::vector<Case> cases;
    for (int t : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15})
        cases.push_back({t, false, subRecord(t, HD::RecordSize(t))});
    cases.push_back({8, false, type8(0, 0, 6)});
    cases.push_back({8, false, type8(1, 4, 0)});
    cases.push_back({7, true, subRecord(7, 1 + 2 * 3)});
    cases.push_back({13, true, subRecord(13, 1 + 2 * 3)});

    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " size " + std::to_string(c.record.size()));
        // A 5-byte type 2 record leads the chain, so the record under test sits at Records() + 5.
        Bytes chain = subRecord(2, 5);   // a record before it, so the walk has to step to it
        append(chain, c.record);
        const TConMsg whole = c.profile ? profileWith(3, chain).build() : sonarWith(8, chain).build();
        // Cut 1 drops one byte. Process still accepts the line, but ParseRecords must then mark it
        // invalid.
        for (int cut : {0, 1}) {
            TConMsg m = cutBy(whole, cut);
            TSonarProcessor sonar;
            TProfileProcessor profile;
            // Both processors are built, and the reference picks one so the same checks run
            // through the base class.
            TBasicSonarProcessor& p = c.profile ? static_cast<TBasicSonarProcessor&>(profile) : sonar;
            ASSERT_TRUE(p.Process(m));
            p.ParseRecords();
            EXPECT_EQ(p.Valid(), cut == 0) << "cut " << cut;
            if (cut == 0) {
                const int at = p.Records() + 5;
                EXPECT_EQ(p.RecordOffset(c.type), at);
                EXPECT_EQ(p.Record(c.type), m.data() + at);
                // For the other types the leading type 2 must also be found at the start of the
                // chain.
                if (c.type != 2) {
                    EXPECT_EQ(p.RecordOffset(2), p.Records());
                }
            }
        }
    }
}

TEST(HeadData, RecordWalkRejects)
{
    struct Case {
        const char* name;
        Bytes chain;
    };
    // Types 0, 16 and 255 are unknown. Types 7 and 13 belong to profile lines only. Mode 1 with
    // offset 8 points past D = 8. A type 15 record cut to 3 bytes is shorter than its size.
    const std::vector<Case> cases = {
        {"type 0", subRecord(0, 5)},
        {"type 16", subRecord(16, 5)},
        {"type 255", subRecord(255, 5)},
        {"type 7 in a sonar line", subRecord(7, 1)},
        {"type 13 in a sonar line", subRecord(13, 1)},
        {"type 8 whose L runs past the chain", type8(0, 0, 6)},
        {"type 8 mode 1 offset past D", type8(1, 8, 0)},
        {"type 15 cut to 3 bytes", subRecord(15, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConMsg m = sonarWith(8, c.chain).build();
        // Only the runs-past case is cut, since type8(0, 0, 6) is valid when whole.
        if (std::string(c.name).find("runs past") != std::string::npos)
            m = cutBy(m, 1);
        EXPECT_FALSE(sonarValid(m));
    }
    // A profile line takes no second channel.
    TConMsg m = profileWith(2, type8(0, 0, 2)).build();
    TProfileProcessor p;
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    EXPECT_FALSE(p.Valid());
}

TEST(HeadData, SecondChannel)
{
    // Inside the main block: a byte offset, halved for 4-bit samples.
    SonarLine l = sonarWith(8, type8(1, 6, 0));
    TConMsg m = l.build();
    TSonarProcessor p;
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(p.Chan2Offset(), HD::Samples + 6);
    // Control 0 means 4-bit samples: offset 15 halves to byte 7 of the samples.
    l.control = 0;
    l.records = type8(1, 15, 0);   // 4-bit: sample 15 lies in byte 7
    m = l.build();
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(p.Chan2Offset(), HD::Samples + 7);

    // Behind the record: L samples of its own, then the chain goes on.
    l.records = type8(2, 0, 4);
    append(l.records, subRecord(3, 13));
    m = l.build();
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(p.Chan2Offset(), p.Records() + HD::Type8Size);
    EXPECT_EQ(m.u8(size_t(p.Chan2Offset())), 0xA0);
    EXPECT_EQ(p.RecordOffset(3), p.Records() + HD::Type8Size + 4);
}

TEST(HeadData, RecordDetails)
{
    // Both words of type 15 zero: the record counts as absent.
    Bytes absent(5, 0);
    absent[0] = 15;
    TConMsg m = sonarWith(4, absent).build();
    TSonarProcessor p;
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    EXPECT_TRUE(p.Valid());
    EXPECT_EQ(p.Record(15), nullptr);

    // The last record of a type is the one kept.
    Bytes chain = subRecord(2, 5, 1);
    append(chain, subRecord(2, 5, 2));
    m = sonarWith(4, chain).build();
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    EXPECT_EQ(p.RecordOffset(2), p.Records() + 5);

    // Bin size from the sampling interval of type 5, through the speed of sound.
    TConGlobals globals;
    // With speed of sound 1500 and an interval of 100, the bin size is 0.048. A valid word of 0
    // gives 0.
    globals.SetVOS(1500);
    m = sonarWith(4, type5(1, 100)).build();
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    EXPECT_DOUBLE_EQ(p.BinSize(), 0.048);
    m = sonarWith(4, type5(0, 100)).build();
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    EXPECT_DOUBLE_EQ(p.BinSize(), 0);
}

TEST(HeadData, ProfileHeaderChecks)
{
    // Profile lines need S ≤ 800, a non-zero mark, N ≥ 2S + 27 and within the message, and a
    // profiler head type.
    const std::vector<HeaderCase> cases = {
        {"as built", [](TConMsg&) {}, true},
        {"S above 800", [](TConMsg& m) { m.setU16(HD::ProfileCount, 801); }, false},
        {"zero mark", [](TConMsg& m) { m.setU8(HD::ProfileMark, 0); }, false},
        {"N short of 2S + 27", [](TConMsg& m) { m.setU16(HD::N, uint16_t(m.u16(HD::N) - 6)); }, false},
        {"N past the message", [](TConMsg& m) { m.setU16(HD::N, uint16_t(m.u16(HD::N) + 1)); }, false},
        {"sonar head type", [](TConMsg& m) { m.setU8(HD::HeadType, 1); }, false},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConMsg m = profileWith(3, subRecord(2, 5)).build();
        c.change(m);
        TProfileProcessor p;
        EXPECT_EQ(p.Process(m), c.valid);
    }
    TConMsg m = profileWith(3, subRecord(2, 5)).build();
    TProfileProcessor p;
    ASSERT_TRUE(p.Process(m));
    EXPECT_EQ(p.SampleCount(), 3);
    // Three 16-bit samples put the chain 6 bytes past ProfileSamples.
    EXPECT_EQ(p.Records(), HD::ProfileSamples + 6);
    EXPECT_EQ(p.RecordBytes(), 5);
    EXPECT_DOUBLE_EQ(p.Range(), 50.0);
}

// The profile's sample times become the vehicle roll at those times.
TEST(HeadData, RollInsertion)
{
    // Two attitudes: roll 1000 at 1000 ms and roll 3000 at 2000 ms.
    TConGlobals globals;
    TAttData a;
    a.MsOfDay = 1000;
    a.Roll1000 = 1000;
    globals.SetAttitude(a);
    a.MsOfDay = 2000;
    a.Roll1000 = 3000;
    globals.SetAttitude(a);

    auto line = [](bool withTimeBase) {
        Bytes chain = withTimeBase ? type1(900) : Bytes{};
        // A type 7 record: the type byte, then three little-endian 16-bit times.
        Bytes times = {7};
        for (uint16_t t : {100, 600, 1100})
            times.insert(times.end(), {uint8_t(t), uint8_t(t >> 8)});
        append(chain, times);
        return profileWith(3, chain).build();
    };
    // Reads the record's type byte and three signed words. Any type other than 13 is reported as
    // 7, so one vector compare checks both the type and the values.
    auto rolls = [](const TConMsg& m, int at) {
        return std::vector<int>{m.data()[at] == 13 ? 13 : 7, int16_t(m.u16(size_t(at + 1))),
                                int16_t(m.u16(size_t(at + 3))), int16_t(m.u16(size_t(at + 5)))};
    };

    TProfileProcessor p;
    p.AddRoll = true;
    TConMsg m = line(true);
    ASSERT_TRUE(p.Process(m));
    p.ParseRecords();
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(p.Record(7), nullptr);
    ASSERT_NE(p.Record(13), nullptr);
    // With the time base 900, times 100, 600 and 1100 match 1000, 1500 and 2000 against the two
    // attitudes. The values 100, 200 and 300 are written in place and the record becomes type 13.
    EXPECT_EQ(rolls(m, p.RecordOffset(13)), (std::vector<int>{13, 100, 200, 300}));

    // Without a time base, without AddRoll or with a stale attitude the times stay.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        TConMsg n = line(variant != 0);
        p.AddRoll = variant != 1;
        if (variant == 2)
            for (int i = 0; i < TConGlobals::FreshTicks; ++i)
                globals.TimerTick(nullptr);
        ASSERT_TRUE(p.Process(n));
        p.ParseRecords();
        ASSERT_NE(p.Record(7), nullptr);
        EXPECT_EQ(rolls(n, p.RecordOffset(7)), (std::vector<int>{7, 100, 600, 1100}));
    }
}

TEST(HeadData, CopyTrailer)
{
    TConMsg src = sonarWith(6, subRecord(3, 13, 0x10)).build();
    TConMsg dst = sonarWith(6, subRecord(3, 13, 0x70)).build();
    // Both lines have 6 samples, so the 13-byte record sits at bytes 52-64 in each and is copied
    // across.
    ASSERT_TRUE(TSonarProcessor::CopyTrailer(src.data(), src.capacity(), dst.data(), dst.capacity()));
    EXPECT_TRUE(std::equal(src.data() + 52, src.data() + 65, dst.data() + 52));

    // A line of a different shape, with 8 samples and another record, is refused.
    TConMsg other = sonarWith(8, subRecord(2, 5)).build();   // another shape
    EXPECT_FALSE(TSonarProcessor::CopyTrailer(src.data(), src.capacity(), other.data(), other.capacity()));
    TConMsg bare = sonarWith(6).build();   // no sub-records to copy
    TConMsg bare2 = sonarWith(6).build();
    EXPECT_FALSE(TSonarProcessor::CopyTrailer(bare.data(), bare.capacity(), bare2.data(), bare2.capacity()));
    TConMsg lying = sonarWith(6, subRecord(3, 13, 0x70)).build();
    // Length 50 cuts into the record that N says is there.
    lying.setLength(50);   // N claims more than the message holds
    EXPECT_FALSE(TSonarProcessor::CopyTrailer(src.data(), src.capacity(), lying.data(), lying.capacity()));
}

TEST(HeadData, SplitterSamples)
{
    struct Case {
        const char* name;
        uint16_t control;
        Bytes samples;
        bool split;
        Bytes ch1, ch2;
    };
    const uint16_t two = HD::CtlTwoChannels;
    const uint16_t eight = HD::CtlEightBit | two;
    // In 8-bit mode the bytes alternate between channels, and an odd D is refused. In 4-bit mode
    // each output byte takes nibbles from two input bytes: 0x12, 0x34 give 0x31 to channel 1 and
    // 0x42 to channel 2. With an odd D the last byte, 0xDE, is dropped.
    const std::vector<Case> cases = {
        {"one byte, even D", eight, {1, 2, 3, 4, 5, 6}, true, {1, 3, 5}, {2, 4, 6}},
        {"one byte, odd D", eight, {1, 2, 3, 4, 5, 6, 7}, false, {}, {}},
        {"one byte, one channel", HD::CtlEightBit, {1, 2, 3, 4}, false, {}, {}},
        {"4-bit, even D", two, {0x12, 0x34, 0x56, 0x78}, true, {0x31, 0x75}, {0x42, 0x86}},
        {"4-bit, odd D", two, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}, true, {0x31, 0x75, 0xB9}, {0x42, 0x86, 0xCA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SonarLine l;
        l.control = c.control;
        l.samples = c.samples;
        TConMsg m = l.build();
        TDualSonarSplitter s;
        ASSERT_EQ(s.Split(m), c.split);
        if (!c.split) {
            EXPECT_FALSE(s.GetChannel(0).valid());
            continue;
        }
        for (int ch = 0; ch < 2; ++ch) {
            const TConMsgView v = s.GetChannel(ch);
            const Bytes& want = ch == 0 ? c.ch1 : c.ch2;
            // Each channel is a full line of its own: Length = Samples + count, D = count, N =
            // SonarOverhead + count.
            ASSERT_EQ(v.Length(), HD::Samples + int(want.size()));
            EXPECT_EQ(v.u16(HD::D), want.size());
            EXPECT_EQ(v.u16(HD::N), HD::SonarOverhead + want.size());
            EXPECT_EQ(Bytes(v.data() + HD::Samples, v.data() + v.Length()), want);
        }
    }
}

TEST(HeadData, SplitterHeadersAndRecords)
{
    SonarLine l;
    // 0x0100 is an unrelated control bit that both channels must keep.
    l.control = HD::CtlEightBit | HD::CtlTwoChannels | 0x0100;
    l.samples = {1, 2, 3, 4};
    l.bearing = 3000;
    l.records = subRecord(3, 13);
    const TConMsg line = l.build();

    TDualSonarSplitter s;
    s.AdSpan = {50, 70};
    s.AdLow = {5, 7};
    TConMsg m = line;
    ASSERT_TRUE(s.Split(m));
    const TConMsgView c1 = s.GetChannel(0), c2 = s.GetChannel(1);
    // Records go with the channel the line came on: the first, bit 7 being clear.
    EXPECT_EQ(c1.Length(), 46 + 2 + 13);
    EXPECT_EQ(c1.u16(HD::N), 31 + 2 + 13);
    EXPECT_EQ(c1.u8(HD::Flags) & HD::RecordsFollow, HD::RecordsFollow);
    EXPECT_EQ(c1.u8(HD::Samples + 2), 3);
    EXPECT_EQ(c2.Length(), 46 + 2);
    EXPECT_EQ(c2.u8(HD::Flags) & HD::RecordsFollow, 0);
    // The two-channel bit is dropped and CtlSplit set; channel 2 also gets CtlSecondChannel.
    EXPECT_EQ(c1.u16(HD::Control), HD::CtlEightBit | 0x0100 | HD::CtlSplit);
    EXPECT_EQ(c2.u16(HD::Control), HD::CtlEightBit | 0x0100 | HD::CtlSplit | HD::CtlSecondChannel);
    // AdSpan and AdLow come per channel from the splitter's settings, not from the line.
    EXPECT_EQ(c1.u8(HD::AdSpan), 50);
    EXPECT_EQ(c2.u8(HD::AdLow), 7);
    EXPECT_EQ(c2.u16(HD::Bearing), 3000);
    // Indices other than 0 and 1 give an invalid view.
    EXPECT_FALSE(s.GetChannel(2).valid());
    EXPECT_FALSE(s.GetChannel(-1).valid());

    TConMsg second = line;   // from the second channel: records to channel 2
    second.setU16(HD::Control, uint16_t(l.control | HD::CtlSecondChannel));
    ASSERT_TRUE(s.Split(second));
    EXPECT_EQ(s.GetChannel(0).Length(), 48);
    EXPECT_EQ(s.GetChannel(1).Length(), 61);

    // These switches put the records in both channels, leave CtlSplit clear, and replace the
    // bearing with 1600 and 4800 whatever the line held.
    s.CopyRecordsToBoth = true;
    s.KeepBit11Clear = true;
    s.FixedBearings = true;
    m = line;
    ASSERT_TRUE(s.Split(m));
    EXPECT_EQ(s.GetChannel(0).Length(), 61);
    EXPECT_EQ(s.GetChannel(1).Length(), 61);
    EXPECT_EQ(s.GetChannel(0).u16(HD::Control) & HD::CtlSplit, 0);
    EXPECT_EQ(s.GetChannel(0).u16(HD::Bearing), 1600);
    EXPECT_EQ(s.GetChannel(1).u16(HD::Bearing), 4800);

    TConMsg bad = line;
    bad.setU16(HD::N, 500);
    // A failed split also clears the channels of the previous successful split.
    EXPECT_FALSE(s.Split(bad));
    EXPECT_FALSE(s.GetChannel(0).valid());
}
