/*
 * Reassembly checks for TLanProcessor. AddPart takes the parts of one message in order and returns
 * true only when a part carrying the last-part flag completes the message. GetMsg then views the
 * joined message under the first part's header with its sequence set to SeqSingle. Sequence
 * faults, a part that cannot be read, aborts and joins past 65535 bytes drop the message in
 * progress; all but the unreadable part report through OnMessage. AppendData adds raw bytes to a
 * completed message under the same length limit.
 */
#include "core/lan_processor.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <numeric>

namespace {

TConMsg makePart(uint8_t seq, int payload, uint8_t fill, uint8_t type = mtHeadData)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    m.setTime(1.5);
    m.setTx(20);
    m.setRx(255);
    m.setMsgType(type);
    m.setSeq(seq);
    m.setNode(20);
    for (int i = 0; i < payload; ++i)
        m.setU8(size_t(ConMsgHeaderSize + i), uint8_t(fill + i));
    return m;
}

struct Reassembly : ::testing::Test {
    TLanProcessor lan;
    QStringList texts;
    void SetUp() override
    {
        // Every report text is recorded, and each call must come from this fixture's processor.
        lan.OnMessage = [this](TLanProcessor* sender, const QString& s) {
            EXPECT_EQ(sender, &lan);
            texts << s;
        };
    }
};

} // namespace

TEST_F(Reassembly, SinglePartComesBackWhole)
{
    const TConMsg part = makePart(SeqSingle, 10, 0x40);
    ASSERT_TRUE(lan.AddPart(part));
    const TConMsgView joined = lan.GetMsg();
    ASSERT_TRUE(joined.valid());
    ASSERT_EQ(joined.Length(), part.Length());
    EXPECT_EQ(0, std::memcmp(joined.data(), part.data(), part.Length()));
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(Reassembly, PartsJoinUnderFirstHeader)
{
    EXPECT_FALSE(lan.AddPart(makePart(0, 4, 0x10)));
    TConMsg p1 = makePart(1, 3, 0x20);
    p1.setTx(99);   // later headers are not taken
    EXPECT_FALSE(lan.AddPart(p1));
    // 0x82 is the last-part flag with index 2. The join is 15 header bytes plus 4 + 3 + 2 payload
    // bytes, giving 24, and part 1's tx of 99 is not copied.
    ASSERT_TRUE(lan.AddPart(makePart(0x82, 2, 0x30)));
    const TConMsgView m = lan.GetMsg();
    ASSERT_EQ(m.Length(), 15 + 9);
    EXPECT_EQ(m.Seq(), SeqSingle);
    EXPECT_EQ(m.Tx(), 20);
    EXPECT_EQ(m.Time(), 1.5);
    const uint8_t expected[9] = {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x30, 0x31};
    EXPECT_EQ(0, std::memcmp(m.data() + 15, expected, 9));
    EXPECT_EQ(lan.PayloadCount(), 9);
}

// Sequence faults: each row feeds parts in order and checks the outcome.
TEST_F(Reassembly, SequenceFaultTable)
{
    // results holds AddPart's return for each part in turn, texts holds every report and
    // expectedAfter holds ExpectedPart once all parts are fed.
    struct Case {
        const char* name;
        std::vector<uint8_t> seqs;
        std::vector<bool> results;
        QStringList texts;
        int expectedAfter;
    };
    // A part 0 arriving out of turn reports the fault and then begins a new message, so in the
    // last row the following part 1 is accepted and index 2 is expected. Seq 255 is read as index
    // 127, so it is out of sequence while part 1 is expected.
    const Case cases[] = {
        {"gap drops message", {0, 1, 3}, {false, false, false},
         {"Not in SEQ,  ABORTED Expect=2, Got=3"}, 0},
        {"gap then fresh part 0", {0, 1, 3, 0x80}, {false, false, false, true},
         {"Not in SEQ,  ABORTED Expect=2, Got=3"}, 0},
        {"part 0 out of turn restarts", {0, 1, 0x80}, {false, false, true},
         {"Not in SEQ,  ABORTED Expect=2, Got=0"}, 0},
        {"abort while part 1 expected", {0, 255}, {false, false},
         {"Not in SEQ,  ABORTED Expect=1, Got=127"}, 0},
        {"part 0 out of turn keeps going", {0, 1, 0, 1}, {false, false, false, false},
         {"Not in SEQ,  ABORTED Expect=2, Got=0"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lan.Reset();
        texts.clear();
        for (size_t i = 0; i < c.seqs.size(); ++i)
            EXPECT_EQ(lan.AddPart(makePart(c.seqs[i], 2, uint8_t(i * 16))), c.results[i]) << i;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(lan.ExpectedPart(), c.expectedAfter);
    }
}

// After the restart by 0x80 (last flag, index 0), only the new part's payload remains: length 15 +
// 3, starting with 0x50.
TEST_F(Reassembly, RestartedMessageHoldsOnlyNewParts)
{
    lan.AddPart(makePart(0, 2, 0x10));
    lan.AddPart(makePart(1, 2, 0x20));
    ASSERT_TRUE(lan.AddPart(makePart(0x80, 3, 0x50)));
    const TConMsgView m = lan.GetMsg();
    ASSERT_EQ(m.Length(), 18);
    EXPECT_EQ(m.u8(15), 0x50);
    EXPECT_EQ(m.u8(17), 0x52);
}

// The abort value gets its own text only when it arrives where index 127 is due, after parts 0 to
// 126. It then clears the message and the expected index.
TEST_F(Reassembly, AbortTextOnlyAtPart127)
{
    EXPECT_FALSE(lan.AddPart(makePart(0, 1, 0)));
    for (int i = 1; i < 127; ++i)
        ASSERT_FALSE(lan.AddPart(makePart(uint8_t(i), 1, 0)));
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_FALSE(lan.AddPart(makePart(SeqAbort, 1, 0)));
    EXPECT_EQ(texts, QStringList{"SEQ ABORTED Cur=127"});
    EXPECT_EQ(lan.ExpectedPart(), 0);
    EXPECT_EQ(lan.GetMsg().Length(), 0);
}

TEST_F(Reassembly, AtMost128Parts)
{
    // Indexes 0 to 127 fill every slot a 7-bit index can name. The next part would need index 128,
    // so any sequence value is a fault reporting Expect=128.
    for (int i = 0; i < 128; ++i)
        ASSERT_FALSE(lan.AddPart(makePart(uint8_t(i), 1, 0)));
    EXPECT_TRUE(texts.isEmpty());
    // the 129th part cannot carry index 128: whatever it says, it is out of sequence
    EXPECT_FALSE(lan.AddPart(makePart(0xFF & (128 | 127), 1, 0)));
    EXPECT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("Not in SEQ,  ABORTED Expect=128"));
}

TEST_F(Reassembly, ShortPartResets)
{
    lan.AddPart(makePart(0, 2, 0));
    uint8_t bad[15] = {14, 0};
    // A malformed part ends the message in progress without any report: the expected index returns
    // to 0 and GetMsg is empty.
    EXPECT_FALSE(lan.AddPart(TConMsgView(bad, sizeof bad)));
    EXPECT_EQ(lan.ExpectedPart(), 0);
    EXPECT_EQ(lan.GetMsg().Length(), 0);
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(Reassembly, JoinPastSixteenBitsIsRefused)
{
    // 0: 15 + 40000, 1: + 25520 = 65535 exactly, 2: + 1 is one too many
    EXPECT_FALSE(lan.AddPart(makePart(0, 40000, 0)));
    EXPECT_FALSE(lan.AddPart(makePart(1, 25520, 0)));
    EXPECT_EQ(lan.GetMsg().Length(), 65535);
    // 65535 + 1 exceeds the 16-bit length, so the whole message is dropped, the report gives the
    // length it would have reached, and the payload count and expected index reset.
    EXPECT_FALSE(lan.AddPart(makePart(0x82, 1, 0)));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], "Message too long, ABORTED Len=65536");
    EXPECT_EQ(lan.GetMsg().Length(), 0);
    EXPECT_EQ(lan.PayloadCount(), 0);
    EXPECT_EQ(lan.ExpectedPart(), 0);
    // the next message joins normally
    ASSERT_TRUE(lan.AddPart(makePart(SeqSingle, 5, 7)));
    EXPECT_EQ(lan.GetMsg().Length(), 20);
}

TEST_F(Reassembly, JoinOfExactly65535Completes)
{
    // 15 + 40000 + 25520 is exactly 65535 and completes the message. The last byte is fill 3 plus
    // 25519, cut to 8 bits.
    EXPECT_FALSE(lan.AddPart(makePart(0, 40000, 0)));
    ASSERT_TRUE(lan.AddPart(makePart(0x81, 25520, 3)));
    const TConMsgView m = lan.GetMsg();
    ASSERT_TRUE(m.valid());
    EXPECT_EQ(m.Length(), 65535);
    EXPECT_EQ(m.u8(65534), uint8_t(3 + 25519));
}

// AppendData appends after the completed payload, giving 15 + 2 + 3 = 20 bytes and a payload count
// of 5.
TEST_F(Reassembly, AppendDataGrowsAndRefusesOverflow)
{
    ASSERT_TRUE(lan.AddPart(makePart(SeqSingle, 2, 1)));
    const uint8_t extra[3] = {9, 8, 7};
    ASSERT_TRUE(lan.AppendData(extra, 3));
    TConMsgView m = lan.GetMsg();
    ASSERT_EQ(m.Length(), 20);
    EXPECT_EQ(m.u8(16), 2);
    EXPECT_EQ(m.u8(17), 9);
    EXPECT_EQ(m.u8(19), 7);
    EXPECT_EQ(lan.PayloadCount(), 5);

    // 65515 more bytes reach exactly 65535. One more byte exceeds the limit, so the message is
    // cleared with the same too-long report used by AddPart.
    std::vector<uint8_t> big(65535 - 20, 0x11);
    ASSERT_TRUE(lan.AppendData(big.data(), int(big.size())));
    EXPECT_EQ(lan.GetMsg().Length(), 65535);
    EXPECT_FALSE(lan.AppendData(extra, 1));
    EXPECT_EQ(texts, QStringList{"Message too long, ABORTED Len=65536"});
    EXPECT_EQ(lan.GetMsg().Length(), 0);
}
