/*
 * Tests that record types decode from a message's payload, which starts at byte 15. Multi-byte
 * fields are little endian, and fields missing from a short payload read as zero. Bytes beyond the
 * message's Length are ignored, and generic data never reaches past the message. TVersionInfo also
 * encodes back to the same 11 bytes.
 */
#include "core/head_records.h"

#include <gtest/gtest.h>

namespace {
// Allocates 15 header bytes plus the payload and writes the payload from byte 15.
TConMsg withPayload(std::initializer_list<uint8_t> bytes)
{
    TConMsg m(uint16_t(15 + bytes.size()));
    size_t i = 15;
    for (uint8_t b : bytes)
        m.setU8(i++, b);
    return m;
}
} // namespace

TEST(HeadRecords, FullRecordsDecodeLittleEndian)
{
    // Version 4 bytes, Second 4, Checksum 2, Node 1: 11 bytes in all.
    const TConMsg ver = withPayload({0x07, 0x01, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40, 0xCD, 0xAB, 42});
    const TVersionInfo v = TVersionInfo::decode(ver);
    EXPECT_EQ(v.Version, 0x0107u);
    EXPECT_EQ(v.HeadType(), 1);
    EXPECT_EQ(v.FirmwareVersion(), 7);
    EXPECT_EQ(v.Second, 0x40302010u);
    EXPECT_EQ(v.Checksum, 0xABCD);
    EXPECT_EQ(v.Node, 42);
    uint8_t back[11];
    v.encode(back);
    EXPECT_EQ(0, std::memcmp(back, ver.data() + 15, 11));

    // After 6 skipped bytes, 0xFFFFFC18 reads as signed -1000 and 0x07D0 as 2000.
    const TConMsg att = withPayload({1, 2, 3, 4, 9, 9, 9, 9, 9, 9, 0x18, 0xFC, 0xFF, 0xFF, 0xD0, 0x07, 0, 0});
    const TAttData a = TAttData::decode(att);
    EXPECT_EQ(a.MsOfDay, 0x04030201u);
    EXPECT_EQ(a.Roll1000, -1000);
    EXPECT_EQ(a.Pitch1000, 2000);

    const TConMsg ack = withPayload({2, 0x34, 0x12});
    EXPECT_EQ(TPrgReplyRec::decode(ack).Code, 2);
    EXPECT_EQ(TPrgReplyRec::decode(ack).Value, 0x1234);
}

TEST(HeadRecords, ShortPayloadsReadAsZeros)
{
    const TConMsg alive = withPayload({0x83, 1, 2});
    const TAliveRec r = TAliveRec::decode(alive);
    EXPECT_EQ(r.WillSend(), 3);
    EXPECT_EQ(r.Flags(), 0);
    EXPECT_FALSE(r.SentCfg());

    // Only three bytes are present, so the Version becomes 0xEE0F05 and the later fields are 0.
    const TVersionInfo v = TVersionInfo::decode(withPayload({0x05, 0x0F, 0xEE}));
    EXPECT_EQ(v.Version, 0xEE0F05u);
    EXPECT_EQ(v.Second, 0u);
    EXPECT_EQ(v.Node, 0);

    const TConMsg ack = withPayload({7, 0x34});
    EXPECT_EQ(TPrgReplyRec::decode(ack).Value, 0x34);   // the missing high byte reads as 0

    const TUserCfg cfg = TUserCfg::decode(withPayload({1, 2, 3, 4, 5}));
    EXPECT_EQ(cfg.Bytes[4], 5);
    EXPECT_EQ(cfg.CfgLength(), 5);
    for (size_t i = 5; i < cfg.Bytes.size(); ++i)
        ASSERT_EQ(cfg.Bytes[i], 0) << i;

    // bytes beyond Length in the buffer are never taken
    TConMsg longBuf(40);
    for (int i = 15; i < 40; ++i)
        longBuf.setU8(size_t(i), 0xEE);
    // The length is cut to 17, so only payload bytes 15 and 16 count, although the buffer holds
    // 0xEE up to byte 39.
    longBuf.setLength(17);
    const TFpgaVersionInfo fv = TFpgaVersionInfo::decode(longBuf);
    EXPECT_EQ(fv.Bytes[1], 0xEE);
    EXPECT_EQ(fv.Bytes[2], 0);
}

TEST(HeadRecords, GenericDataNeverPastMessage)
{
    // length field says 10, message holds 3
    const TConMsg msg = withPayload({10, 0, 5, 0, 0xA, 0xB, 0xC});
    const TGenericDataRec g = TGenericDataRec::decode(msg);   // Data points into msg
    EXPECT_EQ(g.DataLength, 10);
    EXPECT_EQ(g.Kind, 5);
    ASSERT_EQ(g.Data.size(), 3u);
    EXPECT_EQ(g.Data[2], 0xC);
    // length field says 1, message holds 3
    EXPECT_EQ(TGenericDataRec::decode(withPayload({1, 0, 5, 0, 0xA, 0xB, 0xC})).Data.size(), 1u);
    // header only
    EXPECT_TRUE(TGenericDataRec::decode(withPayload({0, 0, 5, 0})).Data.empty());
    EXPECT_TRUE(TGenericDataRec::decode(TConMsgView()).Data.empty());
}
