#include "core/con_msg.h"

#include <gtest/gtest.h>

TEST(ConMsg, FreshCommandHeader)
{
    TConMsg m(15);
    InitMsgHeader(m, 15, 7);
    SetMsgType(m, mtSendVersion, 7);
    const uint8_t expected[15] = {0x0F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x07, mtSendVersion, 0x80, 0x07};
    ASSERT_EQ(m.Length(), 15);
    EXPECT_EQ(0, std::memcmp(m.data(), expected, 15));
    const TConMsgView v = m;
    EXPECT_TRUE(v.valid());
    EXPECT_EQ(v.Rx(), 7);
    EXPECT_EQ(v.Seq(), SeqSingle);
}

TEST(ConMsg, ViewRefusesBadLengthBeforeReadingFields)
{
    struct Case { uint16_t length; size_t held; bool valid; };
    const Case cases[] = {{15, 15, true}, {14, 15, false}, {0, 15, false}, {20, 19, false}, {19, 40, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(std::max<size_t>(c.held, 2), 0xAA);
        LE::put16(buf.data(), c.length);
        TConMsgView v(buf.data(), c.held);
        EXPECT_EQ(v.valid(), c.valid) << c.length << "/" << c.held;
        if (!v.valid()) {
            EXPECT_EQ(v.Length(), 0);
            EXPECT_EQ(v.MsgType(), 0);
        }
    }
}

TEST(ConMsg, ShortPayloadReadsAsZeros)
{
    TConMsg m(17);
    m.setU16(15, 0x1234);
    const TConMsgView v = m;
    uint8_t rec[8];
    EXPECT_EQ(v.copyOut(15, rec, sizeof rec), 2u);
    EXPECT_EQ(rec[0], 0x34);
    EXPECT_EQ(rec[1], 0x12);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(rec[i], 0);
    EXPECT_EQ(v.u32(15), 0u);   // would cross Length
}
