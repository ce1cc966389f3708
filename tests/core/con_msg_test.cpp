/*
 * Pins the console message wire format and its helpers: header building with InitMsgHeader and
 * SetMsgType, the sequence byte, read-only views over raw buffers, and conversion between
 * QDateTime and day-count doubles. Messages are built as TConMsg, read back through a TConMsgView,
 * and checked byte for byte or field by field. Several cases probe the edges: lengths the view
 * must refuse, reads that cross Length, offsets near SIZE_MAX, and doubles outside the accepted
 * range.
 */
#include "core/con_msg.h"
#include "core/date_time.h"

#include <QMetaEnum>

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

TEST(ConMsgDefs, FreshCommandHeader)
{
    TConMsg m(15);
    // InitMsgHeader writes the length and receiver, and SetMsgType adds type and node. The
    // expected bytes read as a little-endian length of 15, an all-zero eight-byte time, sender
    // 0xFF, then receiver, type, sequence 0x80 and node.
    InitMsgHeader(m, 15, 7);
    SetMsgType(m, mtSendVersion, 7);
    const uint8_t expected[15] = {0x0F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x07, mtSendVersion, 0x80, 0x07};
    ASSERT_EQ(m.Length(), 15);
    EXPECT_EQ(0, std::memcmp(m.data(), expected, 15));
    const TConMsgView v = m;
    EXPECT_TRUE(v.valid());
    EXPECT_EQ(v.Length(), 15);
    EXPECT_EQ(v.Time(), 0.0);
    EXPECT_EQ(v.Tx(), NodeConsole);
    EXPECT_EQ(v.Rx(), 7);
    EXPECT_EQ(v.MsgType(), mtSendVersion);
    EXPECT_EQ(v.Seq(), SeqSingle);
    EXPECT_EQ(v.Node(), 7);
    // A message of exactly the 15 header bytes carries no payload: PayloadSize is Length minus 15,
    // as the 19-byte generic message below (4 bytes) confirms.
    EXPECT_EQ(v.PayloadSize(), 0);
}

TEST(ConMsgDefs, InitMsgHeaderClearsAStaleTimeStamp)
{
    TConMsg m(15);
    m.setTime(45000.5);
    m.setTx(9);
    // The time and sender left in the buffer are overwritten, so reusing a message needs no
    // separate clear.
    InitMsgHeader(m, 15, 12);
    EXPECT_EQ(m.Time(), 0.0);
    EXPECT_EQ(m.Tx(), 255);
    EXPECT_EQ(m.Rx(), 12);
}

TEST(ConMsgDefs, SequenceByte)
{
    // Bit 7 marks the last part and the low seven bits give its index, so 0x83 is part 3 and last,
    // and 254 is part 126 and last; 255 is the abort code instead and counts as not last, even
    // with bit 7 set.
    struct Case { uint8_t seq; bool abort; bool last; int index; };
    const Case cases[] = {
        {255, true, false, 127},   // abort, although bit 7 is set
        {128, false, true, 0},     // complete by itself
        {0, false, false, 0},      // first of several
        {5, false, false, 5},
        {0x83, false, true, 3},    // fourth and last
        {254, false, true, 126},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeqIsAbort(c.seq), c.abort) << int(c.seq);
        EXPECT_EQ(SeqIsLast(c.seq), c.last) << int(c.seq);
        EXPECT_EQ(SeqPartIndex(c.seq), c.index) << int(c.seq);
    }
    EXPECT_EQ(SeqSingle, 128);
    EXPECT_EQ(SeqAbort, 255);
}

TEST(ConMsgDefs, GenericMessageWithoutDataIs19Bytes)
{
    // Generic data adds a 16-bit data length at 15 and a 16-bit kind at 17, so the form without
    // data is 15 + 4 = 19 bytes.
    const uint16_t dataLen = 0;
    TConMsg m(19 + dataLen);
    InitMsgHeader(m, 19 + dataLen, 42);
    SetMsgType(m, mtGenericData, 42);
    m.setU16(15, dataLen);
    m.setU16(17, 3);   // generic data kind
    const TConMsgView v = m;
    ASSERT_TRUE(v.valid());
    EXPECT_EQ(v.Length(), 19);
    EXPECT_EQ(v.PayloadSize(), 4);
    EXPECT_EQ(v.u16(15), 0);
    EXPECT_EQ(v.u16(17), 3);
    EXPECT_EQ(v.u8(19), 0);   // nothing past Length
}

TEST(ConMsgDefs, LongestAuxTextIs118Bytes)
{
    // 101 characters after the 15-byte header and the 16-bit text length at 15 give 17 + 101 = 118
    // bytes; u8(118) is one past Length and reads 0.
    const std::string text(101, 'x');
    const uint16_t len = uint16_t(17 + text.size());
    TConMsg m(len);
    InitMsgHeader(m, len, NodeAux);
    SetMsgType(m, mtAuxData, NodeAux);
    m.setU16(15, uint16_t(text.size()));
    m.setBytes(17, text.data(), text.size());
    const TConMsgView v = m;
    ASSERT_TRUE(v.valid());
    EXPECT_EQ(v.Length(), 118);
    EXPECT_EQ(v.u16(15), 101);
    EXPECT_EQ(v.u8(117), 'x');
    EXPECT_EQ(v.u8(118), 0);
    EXPECT_EQ(v.MsgType(), mtAuxData);
    EXPECT_EQ(v.Node(), NodeAux);
}

TEST(ConMsgDefs, EnumerationsKeepTheirWireValues)
{
    // Each member's number is fixed here; ConMsgTypeCount is one past the highest type checked, 86
    // + 1 = 87.
    EXPECT_EQ(int(mtAlive), 4);
    EXPECT_EQ(int(mtHeadCommand), 19);
    EXPECT_EQ(int(mtGenericData), 36);
    EXPECT_EQ(int(mtGlobal), 60);
    EXPECT_EQ(int(mtVideoFrameIdx), 86);
    EXPECT_EQ(ConMsgTypeCount, 87);
    EXPECT_EQ(int(atVusk), 21);
    EXPECT_EQ(AppClassCount, 36);
    EXPECT_EQ(int(LanTA), 12);
    // Pane settings store application classes by member name.
    EXPECT_STREQ(QMetaEnum::fromType<TAppClasses>().valueToKey(atSBProfiler), "atSBProfiler");
    EXPECT_STREQ(QMetaEnum::fromType<TConMsgType>().valueToKey(mtGUID_Data), "mtGUID_Data");
    EXPECT_STREQ(RangeUnitNames[3], "Yds");
}

// Days since 30 Dec 1899; before the epoch the fraction still counts forward from midnight.
TEST(ConMsgDefs, DateTimeDoubles)
{
    // Each case is checked both ways: the date-time must give the double, and the double must give
    // back the same date and time. For example, -1.25 is one day back and then a quarter day
    // forward, 29 Dec 06:00, not 28 Dec 18:00.
    struct Case { QDate date; QTime time; double value; };
    const Case cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1899, 12, 31), QTime(0, 0), 1.0},
        {QDate(1900, 1, 1), QTime(18, 0), 2.75},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
        {QDate(1899, 12, 28), QTime(12, 0), -2.5},
        {QDate(1800, 1, 1), QTime(0, 0), -36522.0},
        {QDate(2000, 1, 1), QTime(12, 0), 36526.5},
        {QDate(2024, 2, 29), QTime(23, 59, 59, 999), 45351.0 + 86399999.0 / MsPerDay},
        {QDate(1899, 12, 29), QTime(23, 59, 59, 999), -1.0 - 86399999.0 / MsPerDay},
    };
    for (const Case& c : cases) {
        const QDateTime dt(c.date, c.time);
        EXPECT_DOUBLE_EQ(DateTimeToDouble(dt), c.value) << dt.toString(Qt::ISODateWithMs).toStdString();
        const QDateTime back = DoubleToDateTime(c.value);
        EXPECT_EQ(back.date(), c.date) << c.value;
        EXPECT_EQ(back.time(), c.time) << c.value;
    }
}

TEST(ConMsgDefs, DateTimeDoubleRoundsToTheMillisecond)
{
    // Half a millisecond before midnight belongs to the next day.
    const double almost = 45351.0 + (MsPerDay - 0.4) / MsPerDay;
    // 45351 is 29 Feb 2024; adding MsPerDay - 0.4 ms falls 0.4 ms short of the next whole day,
    // which rounds to 1 Mar 00:00 rather than staying at 29 Feb 23:59:59.999.
    EXPECT_EQ(DoubleToDateTime(almost), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    const double almostBefore = -1.0 - (MsPerDay - 0.4) / MsPerDay;
    // The same rounding on the negative side: a value 0.4 ms from -2.0 gives 28 Dec at midnight.
    EXPECT_EQ(DoubleToDateTime(almostBefore), QDateTime(QDate(1899, 12, 28), QTime(0, 0)));
    // Between -1 and 0 the day is still the epoch's.
    EXPECT_EQ(DoubleToDateTime(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
}

TEST(ConMsgDefs, GarbageTimeStampsDecodeAsInvalid)
{
    // NaN, infinities and values beyond the accepted span all decode to an invalid QDateTime
    // rather than a clamped or wrapped date, while the two checks below show values near each end
    // still decode: 31 Dec 9999 and 1 Jan of year 1.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300, 3e6, -7e5};
    for (double v : bad)
        EXPECT_FALSE(DoubleToDateTime(v).isValid()) << v;
    EXPECT_TRUE(DoubleToDateTime(2958465.5).isValid());   // 31 Dec 9999 noon
    EXPECT_EQ(DoubleToDateTime(-693593.0).date(), QDate(1, 1, 1));
}

TEST(ConMsgDefs, ViewRefusesBadLengthBeforeReadingFields)
{
    struct Case { uint16_t length; size_t held; bool valid; };
    // The view is valid only when the length word is at least the 15-byte header and no larger
    // than the bytes held: 14 and 0 are too short, 20 with 19 held overruns, and 19 with 40 held
    // is fine. An invalid view answers 0 for its fields.
    const Case cases[] = {{15, 15, true}, {14, 15, false}, {0, 15, false}, {20, 19, false}, {19, 40, true}};
    for (const Case& c : cases) {
        // At least two bytes, so put16 always has room; the 0xAA filler would show up if an
        // invalid view read its fields.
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

TEST(ConMsgDefs, ShortPayloadReadsAsZeros)
{
    // The constructor size alone sets Length to 17, leaving two payload bytes at offset 15.
    TConMsg m(17);
    m.setU16(15, 0x1234);
    const TConMsgView v = m;
    uint8_t rec[8];
    // copyOut copies only what lies below Length, returns that count and zero-fills the rest of
    // the destination; the little-endian 0x1234 arrives as 0x34, 0x12.
    EXPECT_EQ(v.copyOut(15, rec, sizeof rec), 2u);
    EXPECT_EQ(rec[0], 0x34);
    EXPECT_EQ(rec[1], 0x12);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(rec[i], 0);
    EXPECT_EQ(v.u32(15), 0u);   // would cross Length
}

TEST(ConMsgDefs, HugeOffsetsNeverWrapAround)
{
    TConMsg m(20);
    const TConMsgView v = m;
    // These offsets make offset plus field size overflow size_t, so a bounds check that adds them
    // would wrap to a small address.
    const size_t huge[] = {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 3, SIZE_MAX - 7, size_t(-15)};
    for (size_t off : huge) {
        EXPECT_EQ(v.u8(off), 0);
        EXPECT_EQ(v.u16(off), 0);
        EXPECT_EQ(v.u32(off), 0u);
        EXPECT_EQ(v.f64(off), 0.0);
        EXPECT_EQ(m.u16(off), 0);
        EXPECT_EQ(m.u32(off), 0u);
        uint8_t out[4] = {1, 2, 3, 4};
        EXPECT_EQ(v.copyOut(off, out, sizeof out), 0u);
        // copyOut zero-fills the destination even when it copies nothing, so the 4 placed there is
        // gone.
        EXPECT_EQ(out[3], 0);
        // Writes that far are dropped rather than wrapping to the front of the buffer.
        m.setU8(off, 0xEE);
        m.setU16(off, 0xEEEE);
        m.setU32(off, 0xEEEEEEEE);
        m.setBytes(off, out, sizeof out);
    }
    EXPECT_EQ(m.capacity(), 20u);
    EXPECT_EQ(m.Length(), 20);
    // Writes past capacity grow the buffer up to 65535 bytes: a 16-bit field at 65533 ends on the
    // last byte, while one at 65534 would need byte 65535, so it is dropped and capacity stays
    // put.
    m.setU16(65533, 0x1234);   // the last field a message can hold
    EXPECT_EQ(m.capacity(), 65535u);
    m.setU16(65534, 0x1234);
    EXPECT_EQ(m.capacity(), 65535u);
}
