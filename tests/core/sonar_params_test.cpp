/*
 * Tests the 67-byte sonar parameter block and the head commands built from it. A table of field
 * cases sets one accessor at a time to a pattern with no zero byte. The table test then checks
 * that the field reads back, sits little-endian at its offset, leaves every other byte zero, and
 * that all the fields together cover each byte exactly once. Further tests cover the range word's
 * value/unit split, control bits, stray channel indices, assign's copy and zero fill, the params
 * (sub-command 29) and gains (30) command layouts and their read-back checks, the cursor report
 * and the key code set.
 */
#include "core/sonar_params.h"

#include "core/con_msg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One field: where it sits, how wide, and how to write it through its accessor.
struct FieldCase
{
    const char* name;
    // Byte index of the field's lowest byte within the block.
    int offset;
    // 1, 2 or 4; the test rebuilds the raw value from exactly this many bytes and expects only
    // these bytes to change.
    int width;
    std::function<void(TSonarParamsRec&)> set;   // writes a value whose bytes are all non-zero
    // Reads the field back widened to 32 bits, so every width compares against the same value
    // type.
    std::function<uint32_t(const TSonarParamsRec&)> get;
    // The value set writes, expected both from get and from the raw bytes.
    uint32_t value;
};

// Builds one case per field. Each helper lambda binds a setter/getter member-pointer pair to a
// fixed pattern: 0xA5, 0xB4C3, 0x5A, 0x9C8D or 0x11223344. None of these has a zero byte, so a
// byte the setter failed to write stays 0 and fails the raw compare.
std::vector<FieldCase> fieldCases()
{
    using R = TSonarParamsRec;
    std::vector<FieldCase> c;
    // The lambdas capture the case vector by reference to append to it, but capture set and get by
    // value, because the stored std::function objects are called after the lambdas return.
    auto u8 = [&c](const char* n, int off, auto set, auto get) {
        c.push_back({n, off, 1, [set](R& r) { (r.*set)(uint8_t(0xA5)); },
                     [get](const R& r) { return uint32_t((r.*get)()); }, 0xA5});
    };
    auto u16 = [&c](const char* n, int off, auto set, auto get) {
        c.push_back({n, off, 2, [set](R& r) { (r.*set)(uint16_t(0xB4C3)); },
                     [get](const R& r) { return uint32_t((r.*get)()); }, 0xB4C3});
    };
    // The channel index is captured in both closures, so one accessor pair yields separate cases
    // for channel 0 and channel 1 at different offsets.
    auto ch8 = [&c](const char* n, int off, int ch, auto set, auto get) {
        c.push_back({n, off, 1, [set, ch](R& r) { (r.*set)(ch, uint8_t(0x5A)); },
                     [get, ch](const R& r) { return uint32_t((r.*get)(ch)); }, 0x5A});
    };
    auto ch16 = [&c](const char* n, int off, int ch, auto set, auto get) {
        c.push_back({n, off, 2, [set, ch](R& r) { (r.*set)(ch, uint16_t(0x9C8D)); },
                     [get, ch](const R& r) { return uint32_t((r.*get)(ch)); }, 0x9C8D});
    };
    auto ch32 = [&c](const char* n, int off, int ch, auto set, auto get) {
        // The 32-bit getter already returns uint32_t, so it needs no cast.
        c.push_back({n, off, 4, [set, ch](R& r) { (r.*set)(ch, 0x11223344u); },
                     [get, ch](const R& r) { return (r.*get)(ch); }, 0x11223344u});
    };

    // The calls run in offset order, each field starting where the previous one ended:
    // HeadControls 0-1, HeadType 2, TxDds0 3-6, TxDds1 7-10. The last one, ChanWord1 at 65-66,
    // closes the block at 67.
    u16("HeadControls", 0, &R::SetHeadControls, &R::HeadControls);
    u8("HeadType", 2, &R::SetHeadType, &R::HeadType);
    ch32("TxDds0", 3, 0, &R::SetTxDds, &R::TxDds);
    ch32("TxDds1", 7, 1, &R::SetTxDds, &R::TxDds);
    ch32("MixDds0", 11, 0, &R::SetMixDds, &R::MixDds);
    ch32("MixDds1", 15, 1, &R::SetMixDds, &R::MixDds);
    u16("TxPulse", 19, &R::SetTxPulse, &R::TxPulse);
    u16("RangeWord", 21, &R::SetRangeWord, &R::RangeWord);
    u16("LeftLimit", 23, &R::SetLeftLimit, &R::LeftLimit);
    u16("RightLimit", 25, &R::SetRightLimit, &R::RightLimit);
    u8("AdSpan", 27, &R::SetAdSpan, &R::AdSpan);
    u8("AdLow", 28, &R::SetAdLow, &R::AdLow);
    ch8("SelGain0", 29, 0, &R::SetSelGain, &R::SelGain);
    ch8("SelGain1", 30, 1, &R::SetSelGain, &R::SelGain);
    ch16("Slope0", 31, 0, &R::SetSlope, &R::Slope);
    ch16("Slope1", 33, 1, &R::SetSlope, &R::Slope);
    u8("Byte35", 35, &R::SetByte35, &R::Byte35);
    u8("Step", 36, &R::SetStep, &R::Step);
    u16("AdInterval", 37, &R::SetAdInterval, &R::AdInterval);
    u16("Bins", 39, &R::SetBins, &R::Bins);
    u16("Word41", 41, &R::SetWord41, &R::Word41);
    u16("Lockout", 43, &R::SetLockout, &R::Lockout);
    u16("Tilt", 45, &R::SetTilt, &R::Tilt);
    u8("NoTilt", 47, &R::SetNoTilt, &R::NoTilt);
    u8("Ctrls2", 48, &R::SetCtrls2, &R::Ctrls2);
    u8("Byte49", 49, &R::SetByte49, &R::Byte49);
    u8("Byte50", 50, &R::SetByte50, &R::Byte50);
    // From byte 51 to the end are the bytes a gains command carries.
    ch8("ChanAdSpan0", 51, 0, &R::SetChanAdSpan, &R::ChanAdSpan);
    ch8("ChanAdSpan1", 52, 1, &R::SetChanAdSpan, &R::ChanAdSpan);
    ch8("ChanAdLow0", 53, 0, &R::SetChanAdLow, &R::ChanAdLow);
    ch8("ChanAdLow1", 54, 1, &R::SetChanAdLow, &R::ChanAdLow);
    ch8("ChanGain0", 55, 0, &R::SetChanGain, &R::ChanGain);
    ch8("ChanGain1", 56, 1, &R::SetChanGain, &R::ChanGain);
    ch8("ChanByte57_0", 57, 0, &R::SetChanByte57, &R::ChanByte57);
    ch8("ChanByte57_1", 58, 1, &R::SetChanByte57, &R::ChanByte57);
    ch16("ChanSlope0", 59, 0, &R::SetChanSlope, &R::ChanSlope);
    ch16("ChanSlope1", 61, 1, &R::SetChanSlope, &R::ChanSlope);
    ch16("ChanWord0", 63, 0, &R::SetChanWord, &R::ChanWord);
    ch16("ChanWord1", 65, 1, &R::SetChanWord, &R::ChanWord);
    return c;
}

} // namespace

TEST(SonarParams, EveryFieldSitsAtItsOffsetAndTouchesNothingElse)
{
    // Checked at compile time, so a changed block size fails the build before any offset is
    // compared.
    static_assert(TSonarParamsRec::size() == 67);
    const auto cases = fieldCases();
    // Counts, for each byte, how many fields claim it; the test expects exactly 1 at every byte.
    std::vector<int> covered(SonarParamsSize, 0);
    for (const FieldCase& f : cases) {
        // A fresh record per case, so any non-zero byte outside the field can only have come from
        // this one setter.
        TSonarParamsRec r;
        f.set(r);
        EXPECT_EQ(f.get(r), f.value) << f.name;
        // Little-endian reassembly: byte offset+i is shifted by 8*i. For example, 0xB4C3 at offset
        // 0 must be stored as 0xC3 then 0xB4.
        uint32_t raw = 0;
        for (int i = 0; i < f.width; ++i)
            raw |= uint32_t(r.data()[f.offset + i]) << (8 * i);
        EXPECT_EQ(raw, f.value) << f.name << ": little-endian at " << f.offset;
        for (int i = 0; i < SonarParamsSize; ++i) {
            if (i < f.offset || i >= f.offset + f.width)
                EXPECT_EQ(r.data()[i], 0) << f.name << " wrote byte " << i;
            else
                ++covered[i];
        }
    }
    // Together the accessors cover every byte exactly once.
    for (int i = 0; i < SonarParamsSize; ++i)
        EXPECT_EQ(covered[i], 1) << "byte " << i;
}

TEST(SonarParams, RangeWordSplitsIntoValueAndUnit)
{
    TSonarParamsRec r;
    // Unit 1 goes into the top two bits: 0x4000 | 500 = 0x41F4.
    r.SetRange(500, 1);
    EXPECT_EQ(r.RangeWord(), 0x4000 | 500);
    EXPECT_EQ(r.RangeValue(), 500);
    EXPECT_EQ(r.RangeUnit(), 1);
    r.SetRange(0xFFFF, 7);   // value kept to 14 bits, unit to 2
    EXPECT_EQ(r.RangeValue(), 0x3FFF);
    EXPECT_EQ(r.RangeUnit(), 3);
    // 0x8000 is unit 2 with the value bits 60.
    r.SetRangeWord(0x8000 | 60);
    EXPECT_EQ(r.RangeValue(), 60);
    EXPECT_EQ(r.RangeUnit(), 2);
}

TEST(SonarParams, ControlBitsAndOutOfRangeChannelsStayInsideTheBlock)
{
    TSonarParamsRec r;
    // 0x2303 already has bit 9 (0x0200) set; setting bit 7 adds 0x80 to give 0x2383, and clearing
    // bit 0 then gives 0x2382.
    r.SetHeadControls(0x2303);
    r.SetHeadControlBit(7, true);
    EXPECT_EQ(r.HeadControls(), 0x2383);
    EXPECT_TRUE(r.HeadControlBit(9));
    r.SetHeadControlBit(0, false);
    EXPECT_EQ(r.HeadControls(), 0x2382);
    EXPECT_EQ(r.data()[0], 0x82);   // byte 0 holds the low byte
    r.SetCtrls2Bit(4, true);
    EXPECT_EQ(r.Ctrls2(), 0x10);
    EXPECT_TRUE(r.Ctrls2Bit(4));

    // A stray channel index never writes outside the two channel slots.
    TSonarParamsRec s;
    // Index 3 lands on channel 1's slot, bytes 65-66, as the next two checks show.
    s.SetChanWord(3, 0xABCD);
    EXPECT_EQ(s.ChanWord(1), 0xABCD);
    EXPECT_EQ(LE::get16(s.data() + 65), 0xABCD);
}

TEST(SonarParams, AssignCopiesAndZeroFills)
{
    uint8_t src[80];
    // src[i] = i + 1, so each byte shows which source index it came from.
    for (int i = 0; i < 80; ++i)
        src[i] = uint8_t(i + 1);
    TSonarParamsRec r;
    r.assign(src, sizeof src);   // only 67 taken
    EXPECT_EQ(r.data()[66], 67);
    // A shorter copy zero-fills the rest of the block, wiping bytes left by the previous 67-byte
    // assign.
    r.assign(src, 10);
    EXPECT_EQ(r.data()[9], 10);
    EXPECT_EQ(r.data()[10], 0);
    EXPECT_EQ(r.data()[66], 0);
    // A null source leaves the block all zero, equal to a default record.
    r.assign(nullptr, 67);
    EXPECT_EQ(r, TSonarParamsRec());
}

namespace {

// Bytes 0x40+i are distinct and non-zero, so a copy shifted by even one byte fails at the first
// compare.
TSonarParamsRec patternedBlock()
{
    TSonarParamsRec r;
    for (int i = 0; i < SonarParamsSize; ++i)
        r.data()[i] = uint8_t(0x40 + i);
    return r;
}

// The fixed header of a head command: time 0, Tx 255, type 19, sequence 0x80, Rx and Node both the
// target, and the sub-command at byte 15. The payload starts at byte 16.
void expectHeadCommandHeader(const TConMsgView& v, uint16_t len, uint8_t sub, TNodes node)
{
    ASSERT_TRUE(v.valid());
    EXPECT_EQ(v.Length(), len);
    EXPECT_EQ(v.Time(), 0.0);
    EXPECT_EQ(v.Tx(), 255);
    EXPECT_EQ(v.Rx(), node);
    EXPECT_EQ(v.MsgType(), mtHeadCommand);
    EXPECT_EQ(v.MsgType(), 19);
    EXPECT_EQ(v.Seq(), 0x80);
    EXPECT_EQ(v.Node(), node);
    EXPECT_EQ(v.u8(15), sub);
}

} // namespace

TEST(SonarParams, ParamsAndGainsCommandLayouts)
{
    const TSonarParamsRec r = patternedBlock();

    // 83 = 16 header bytes + the 67-byte block.
    const TConMsg p = MakeParamsCommand(r, 12);
    expectHeadCommandHeader(p, 83, 29, 12);
    for (int i = 0; i < SonarParamsSize; ++i)
        EXPECT_EQ(p.view().u8(16 + i), r.data()[i]) << i;

    // 32 = 16 header bytes + SonarGainsSize (16) bytes taken from block offset 51.
    const TConMsg g = MakeGainsCommand(r, 40);
    expectHeadCommandHeader(g, 32, 30, 40);
    for (int i = 0; i < SonarGainsSize; ++i)
        EXPECT_EQ(g.view().u8(16 + i), r.data()[51 + i]) << i;
}

TEST(SonarParams, ReadingCommandsBackChecksTypeSubCommandAndLength)
{
    const TSonarParamsRec r = patternedBlock();
    TSonarParamsRec got;
    EXPECT_TRUE(ReadParamsCommand(MakeParamsCommand(r, 3), got));
    EXPECT_EQ(got, r);

    // Gains replace bytes 51..66 only.
    TSonarParamsRec other;
    // A head type outside the gains bytes, to show that a gains read leaves byte 2 alone.
    other.SetHeadType(2);
    EXPECT_TRUE(ReadGainsCommand(MakeGainsCommand(r, 3), other));
    EXPECT_EQ(other.HeadType(), 2);
    for (int i = 0; i < SonarGainsSize; ++i)
        EXPECT_EQ(other.data()[51 + i], r.data()[51 + i]);

    // Each case spoils one property of a valid params command. The read must then fail and leave
    // the destination exactly as it was.
    struct Case { const char* what; std::function<void(TConMsg&)> spoil; };
    const Case bad[] = {
        {"short by one byte", [](TConMsg& m) { m.setLength(82); }},
        {"other type", [](TConMsg& m) { m.setMsgType(mtHeadData); }},
        {"other sub-command", [](TConMsg& m) { m.setU8(15, 30); }},
        {"header only", [](TConMsg& m) { m.setLength(15); }},
        {"length below a header", [](TConMsg& m) { m.setLength(10); }},
    };
    for (const Case& c : bad) {
        TConMsg m = MakeParamsCommand(r, 3);
        c.spoil(m);
        TSonarParamsRec untouched;
        // A non-zero field, so a read that zeroed the record before failing would not go
        // unnoticed.
        untouched.SetBins(77);
        const TSonarParamsRec before = untouched;
        EXPECT_FALSE(ReadParamsCommand(m, untouched)) << c.what;
        EXPECT_EQ(untouched, before) << c.what;
    }
    TConMsg shortGains = MakeGainsCommand(r, 3);
    // One byte short of the 32 a gains command needs.
    shortGains.setLength(31);
    EXPECT_FALSE(ReadGainsCommand(shortGains, got));
}

TEST(SonarParams, CursorReportIsFourLittleEndianDoubles)
{
    // All four values are exact in binary, so EXPECT_EQ can compare the doubles directly.
    TCursorReport rpt{123.5, -45.25, 300.0, 359.75};
    uint8_t buf[TCursorReport::Size];
    rpt.toBytes(buf);
    EXPECT_EQ(LE::getF64(buf), 123.5);
    EXPECT_EQ(LE::getF64(buf + 8), -45.25);
    EXPECT_EQ(LE::getF64(buf + 16), 300.0);
    EXPECT_EQ(LE::getF64(buf + 24), 359.75);
    EXPECT_EQ(TCursorReport::fromBytes(buf), rpt);
}

TEST(SonarParams, KeyCodeSetsHoldKeysZeroToEleven)
{
    // 0xF801 is masked to the low 12 bits, 0x0801, which is keys 0 and 11.
    const TButCodeSet s = TButCodeSet::fromWord(0xF801);   // bits above 11 are not keys
    EXPECT_EQ(s.word(), 0x0801);
    EXPECT_TRUE(s.contains(But0));
    EXPECT_TRUE(s.contains(But11));
    EXPECT_FALSE(s.contains(But1));
    TButCodeSet t;
    EXPECT_TRUE(t.empty());
    t.insert(But11);
    t.insert(But0);
    EXPECT_EQ(t, s);
    t.erase(But0);
    EXPECT_EQ(t.word(), 0x0800);
    // Code 12 lies outside the 12 key bits and leaves the set unchanged.
    t.insert(TButCodes(12));   // not a key
    EXPECT_EQ(t.word(), 0x0800);
    // Pot4 is the last pot code.
    EXPECT_EQ(int(Pot4), PotCodeCount - 1);
}
