/*
 * Checks device definitions: how SelectChannelParams rewrites a parameter block in place according
 * to its head type and channel bit, the checksum that closes a hand controller record, the bit
 * layout of the control flag sets, and the names that Qt reflection and the option lists give to
 * flags, enumerations and options.
 */
#include "core/byte_order.h"
#include "core/device_defs.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using Block = std::array<uint8_t, 67>;

// A parameter block whose every byte differs, so each copy shows where it came from.
Block makeBlock(uint8_t headType, bool chan2)
{
    Block b{};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(0x40 + i);
    b[0] = chan2 ? 0x82 : 0x02;   // cont, and chan2 on request
    b[1] = 0xFF;                  // the high byte of the control word plays no part
    b[2] = headType;
    return b;
}

} // namespace

TEST(DeviceDefs, SelectChannelParamsByHeadType)
{
    struct Case { uint8_t type; bool chan2; };
    const Case cases[] = {
        {1, false}, {1, true}, {2, true}, {3, false}, {4, true}, {6, true}, {17, true},
        {5, false}, {5, true}, {0, true}, {7, true}, {15, true}, {255, false},
    };
    // Bytes 59..62 always move to 31..34. Head type 5 fills 27..30 from the byte pairs at 51, 53,
    // 55 and 57, taking the second byte of each pair for chan2. Types 1-4, 6 and 17 do the same
    // for 27 and 28 but copy 55 and 56 whole. Any other type changes nothing else; for example,
    // type 1 on chan2 sets b[27] = b[52].
    for (const Case& c : cases) {
        Block b = makeBlock(c.type, c.chan2);
        Block expected = b;
        const int ch = c.chan2 ? 1 : 0;
        std::memcpy(&expected[31], &b[59], 4);
        if (c.type == 5) {
            expected[27] = b[51 + ch];
            expected[28] = b[53 + ch];
            expected[29] = b[55 + ch];
            expected[30] = b[57 + ch];
        } else if ((c.type >= 1 && c.type <= 4) || c.type == 6 || c.type == 17) {
            expected[27] = b[51 + ch];
            expected[28] = b[53 + ch];
            expected[29] = b[55];   // one 16-bit value for both channels
            expected[30] = b[56];
        }
        SelectChannelParams(b.data());
        EXPECT_EQ(b, expected) << "type " << int(c.type) << " chan2 " << c.chan2;
    }
}

TEST(DeviceDefs, SelectChannelParamsType1Chan2)
{
    Block b = makeBlock(1, true);
    // Distinct values at 55 and 59 show that the 16-bit and 32-bit copies arrive intact, byte
    // order included.
    LE::put16(&b[55], 0xBEEF);
    LE::put32(&b[59], 0x12345678);
    SelectChannelParams(b.data());
    // makeBlock stores 0x40 + i at index i, so 0x40 + 52 is the chan2 byte of the first pair.
    EXPECT_EQ(b[27], 0x40 + 52);
    EXPECT_EQ(b[28], 0x40 + 54);
    EXPECT_EQ(LE::get16(&b[29]), 0xBEEF);
    EXPECT_EQ(LE::get32(&b[31]), 0x12345678u);
    SelectChannelParams(nullptr);   // nothing to do, no fault
}

TEST(DeviceDefs, VuskChecksum)
{
    // The checksum at index 21 makes the sum of all 22 bytes a multiple of 256: all zeros give 0,
    // and a lone 1 gives 255.
    TVuskRec rec{};
    rec[21] = 0x77;   // an old checksum is replaced
    SetVuskChecksum(rec);
    EXPECT_EQ(rec[21], 0);

    rec = {};
    rec[0] = 1;
    SetVuskChecksum(rec);
    EXPECT_EQ(rec[21], 255);

    for (size_t i = 0; i < 21; ++i)
        rec[i] = uint8_t(37 * i + 11);
    SetVuskChecksum(rec);
    unsigned sum = 0;
    for (uint8_t v : rec)
        sum += v;
    EXPECT_EQ(sum % 256, 0u);
}

TEST(DeviceDefs, ControlFlagWords)
{
    // chan2 is bit 7 (0x80), so cont and hasmot together supply the remaining 0x0202.
    const TCtrlSet ctl{cont, chan2, hasmot};
    EXPECT_EQ(ctl.word(), 0x0282);
    EXPECT_TRUE(ctl.test(chan2));
    EXPECT_FALSE(ctl.test(raw));
    // 0x8001 has bits 0 and 15, which the checks tie to adc8on and IgnoreSensor. reset and set
    // chain, and scanright proves to be bit 2: 0x0001 + 0x0004 = 0x0005.
    TCtrlSet w(uint16_t(0x8001));
    EXPECT_TRUE(w.test(adc8on));
    EXPECT_TRUE(w.test(IgnoreSensor));
    w.reset(IgnoreSensor).set(scanright);
    EXPECT_EQ(w.word(), 0x0005);

    TCtrl2Set c2;
    c2.set(CTL2_ForceCh2Detects);
    EXPECT_EQ(c2.word(), 0x80);
    // The second control set is one byte wide, so its word has the size of a single byte.
    EXPECT_EQ(sizeof(c2.word()), 1u);
    EXPECT_EQ(TPrfCtrlSet{p_Mirror}.word(), 0x4000);
    EXPECT_EQ((TPrfCtrl2Set{PRF_SP15, PRF_MaxReturn}.word()), 0x8001);
}

TEST(DeviceDefs, FlagAndEnumerationNames)
{
    // Controls bind to flags by these names.
    struct Case { QMetaEnum e; int count; int value; const char* name; };
    // Each case pins a flag enumeration's member count and the name reflection gives to one value;
    // for example, value 7 of THdCtrls is chan2.
    const Case cases[] = {
        {QMetaEnum::fromType<THdCtrls>(), 16, 7, "chan2"},
        {QMetaEnum::fromType<THdCtrls>(), 16, 15, "IgnoreSensor"},
        {QMetaEnum::fromType<TPrfHdCtrls>(), 16, 13, "p_Master"},
        {QMetaEnum::fromType<TCtrls2>(), 8, 6, "CTL2_Flyback"},
        {QMetaEnum::fromType<TPrfCtrls2>(), 16, 3, "PRF_SP3"},
        {QMetaEnum::fromType<TPrfCtrls2>(), 16, 15, "PRF_SP15"},
        {QMetaEnum::fromType<TBathyMode>(), 4, 3, "bmMeasured"},
        {QMetaEnum::fromType<TPLTypes>(), 27, 26, "plAngOfP3"},
        {QMetaEnum::fromType<TPLTypes>(), 27, 21, "plRngScl"},
        {QMetaEnum::fromType<TQuorNavModes>(), 4, 2, "nmLBLCal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.e.keyCount(), c.count) << c.name;
        EXPECT_STREQ(c.e.valueToKey(c.value), c.name);
    }
    EXPECT_EQ(PLTypeCount, 27);
}

TEST(DeviceDefs, OptionNames)
{
    // Stored settings refer to these lists by index, so each checked index must keep its text.
    EXPECT_STREQ(LinkTypeNames[2], "ARCNET");
    EXPECT_STREQ(ModemBandNamesShort[4], "2428");
    EXPECT_STREQ(ModemBandNamesLong[5], "0804");
    EXPECT_STREQ(ModemBandNamesLong[15], "2820");
    EXPECT_STREQ(IdMaskNamesShort[0], "IdM0");
    EXPECT_STREQ(IdMaskNamesShort[8], "IdM 1-255");
    EXPECT_STREQ(IdMaskNamesLong[10], "IdM 1-1023");
    // The long lists begin with the short ones: a stored index means the same in both.
    for (size_t i = 0; i < ModemBandNamesShort.size(); ++i)
        EXPECT_STREQ(ModemBandNamesShort[i], ModemBandNamesLong[i]);
    for (size_t i = 0; i < IdMaskNamesShort.size(); ++i)
        EXPECT_STREQ(IdMaskNamesShort[i], IdMaskNamesLong[i]);
}
