#include "links/v4_frame.h"
#include "support/log_capture.h"
#include "support/test_msg.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::bytesOf;
using TestSupport::countingMsg;

namespace {


QByteArray frame(const TConMsg& m)
{
    QByteArray f;
    BuildV4Frame(m, f);
    return f;
}

// A cutter on a hand-driven clock that records what it reports.
struct Cutter
{
    uint32_t now = 5000;
    TV4FrameCutter cut{V4Sync, [this] { return now; }};
    std::vector<int> statuses;
    int activity = 0;
    std::vector<QByteArray> records;

    Cutter()
    {
        cut.OnStatus = [this](TV4SerError e) { statuses.push_back(e); };
        cut.OnActivity = [this] { ++activity; };
    }
    // One receive event.
    void feed(const QByteArray& b)
    {
        cut.Append(b);
        QByteArrayView r;
        while (cut.Next(r))
            records.emplace_back(r.toByteArray());
        cut.Compact();
    }
};

QByteArray record(const TConMsg& m)
{
    return frame(m).mid(V4HeadSize);
}

} // namespace

TEST(V4Frame, WriterMatchesTheWireLayout)
{
    struct Case
    {
        const char* name;
        TConMsg msg;
        QByteArray head;   // the frame up to and including the count byte
        int size;
    };
    const std::vector<Case> cases = {
        {"20-byte message", countingMsg(20, 3, 9, mtHeadData, 3), QByteArray("@000D") + bytesOf({0x0D, 0x00, 3, 9, 8}), 18},
        {"version request", countingMsg(15, 255, 7, mtSendVersion, 7),
         bytesOf({0x40, 0x30, 0x30, 0x30, 0x38, 0x08, 0x00, 0xFF, 0x07, 0x03, 0x17, 0x80, 0x07}), 13},
        {"alive", countingMsg(23, 2, 255, mtAlive, 2), QByteArray("@0010") + bytesOf({0x10, 0x00, 0x02, 0xFF, 0x0B, 0x04, 0x80, 0x02}), 21},
        {"count limit", countingMsg(265, 1, 2, mtBBUserData, 1), QByteArray("@0102") + bytesOf({0x02, 0x01, 1, 2, 253}), 263},
        {"300 bytes", countingMsg(300, 1, 2, mtHeadData, 1), QByteArray("@0125") + bytesOf({0x25, 0x01, 1, 2, 0}), 298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray f = frame(c.msg);
        ASSERT_EQ(f.size(), c.size);
        EXPECT_EQ(f.left(c.head.size()), c.head);
        // The message follows from its type byte on; the time stamp never travels.
        EXPECT_EQ(f.mid(10), QByteArray(reinterpret_cast<const char*>(c.msg.data()) + 12, c.msg.Length() - 12));
    }
    QByteArray f = "junk";
    BuildV4Frame(TConMsgView(), f);
    EXPECT_TRUE(f.isEmpty());
}

// Frames appended where others lie already come out as each built alone; nothing for no
// message.
TEST(V4Frame, AppendedFramesFollowWhatWasThere)
{
    const TConMsg a = countingMsg(15, 4, 255, mtHeadData, 31), b = countingMsg(300, 2, 7, mtSendData, 9);
    QByteArray out = "xy";
    EXPECT_EQ(AppendV4Frame(a, out), 2);
    EXPECT_EQ(AppendV4Frame(b, out), 2 + frame(a).size());
    EXPECT_EQ(out, "xy" + frame(a) + frame(b));
    EXPECT_EQ(AppendV4Frame(TConMsgView(), out), -1);
    EXPECT_EQ(out, "xy" + frame(a) + frame(b));
}

TEST(V4Frame, FramesSurviveTheRoundTrip)
{
    Cutter c;
    std::vector<TConMsg> sent;
    QByteArray stream;
    for (uint16_t len : {15, 16, 23, 265, 300, 4000, 65535}) {
        sent.push_back(countingMsg(len, 4, 255, mtHeadData, 31));
        sent.back().setTime(12345.5);
        stream += frame(sent.back());
    }
    // Delivered in uneven pieces, as a serial driver hands them over.
    for (qsizetype at = 0; at < stream.size(); at += 997)
        c.feed(stream.mid(at, 997));

    ASSERT_EQ(c.records.size(), sent.size());
    EXPECT_TRUE(c.statuses.empty());
    EXPECT_EQ(c.cut.Pending(), 0);
    for (size_t i = 0; i < sent.size(); ++i) {
        TConMsg m;
        ASSERT_TRUE(RebuildV4Message(c.records[i], m));
        ASSERT_EQ(m.Length(), sent[i].Length());
        EXPECT_EQ(m.Time(), 0.0);
        EXPECT_EQ(m.Tx(), 4);
        EXPECT_EQ(m.Node(), 31);
        EXPECT_EQ(std::memcmp(m.data() + 10, sent[i].data() + 10, m.Length() - 10), 0);
    }
}

TEST(V4Frame, BadInputIsDroppedCountedAndTrafficAroundItArrives)
{
    const QByteArray a = frame(countingMsg(23, 2, 255, mtAlive, 2));
    const QByteArray b = frame(countingMsg(40, 2, 255, mtHeadData, 2));
    QByteArray badDigits = a;
    badDigits[4] = 'E';   // "@000E" before the binary 0x0D
    QByteArray lowerCase = frame(countingMsg(26, 2, 255, mtVersionData, 2));
    lowerCase[4] = 'b';   // "@000b": the digits must be upper case
    const QByteArray tooLong = QByteArray("@FFFF") + bytesOf({0xFF, 0xFF, 1, 2});   // N + 7 would wrap

    struct Case
    {
        const char* name;
        QByteArray input;
        std::vector<int> statuses;
        int records;
        int badSync, badHdr;
        QByteArray last;   // the last record delivered
    };
    const std::vector<Case> cases = {
        {"one LF before the sync", "\n" + a + b, {}, 2, 0, 0, b},
        {"two bytes of garbage", "xy" + a + b, {serBadSync}, 2, 1, 0, b},
        {"garbage between frames", a + "\r\n\r\n" + b, {serBadSync}, 2, 1, 0, b},
        {"header digits disagree", badDigits + b, {serBadHdr, serBadSync}, 1, 1, 1, b},
        {"lower-case digits", lowerCase + a, {serBadHdr, serBadSync}, 1, 1, 1, a},
        {"length that wraps", tooLong + a, {serBadHdr, serBadSync}, 1, 1, 1, a},
        {"no sync at all", "garbage without a sync", {}, 0, 1, 0, {}},
        {"a lone LF", "\n", {}, 0, 0, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Cutter c;
        c.feed(k.input);
        EXPECT_EQ(c.statuses, k.statuses);
        EXPECT_EQ(int(c.records.size()), k.records);
        EXPECT_EQ(c.cut.BadSyncCount, k.badSync);
        EXPECT_EQ(c.cut.BadHdrCount, k.badHdr);
        EXPECT_EQ(c.cut.Pending(), 0);
        if (k.records > 0) {
            EXPECT_EQ(c.records.back(), k.last.mid(V4HeadSize));
        }
    }
}

TEST(V4Frame, BadMatchTraceNamesThePosition)
{
    TestSupport::LogCapture log("velkor.links");
    Cutter c;
    c.feed("xy" + frame(countingMsg(23, 2, 255, mtAlive, 2)));
    EXPECT_TRUE(log.has(QStringLiteral("V4SerialComms : Bad Match, Match Found at 3")));
}

TEST(V4Frame, AFrameStalledForMoreThanASecondIsAbandoned)
{
    const QByteArray a = frame(countingMsg(100, 2, 255, mtHeadData, 2));
    const QByteArray b = frame(countingMsg(23, 2, 255, mtAlive, 2));

    // Pieces within the second: activity, then the frame.
    Cutter c;
    c.feed(a.left(30));
    c.now += 1000;
    c.feed(a.mid(30, 30));
    EXPECT_EQ(c.activity, 2);
    c.now += 1000;
    c.feed(a.mid(60) + b);
    EXPECT_EQ(c.records, (std::vector<QByteArray>{a.mid(5), b.mid(5)}));
    EXPECT_TRUE(c.statuses.empty());

    // A gap of 1200 ms inside a frame: status 3, the frame goes, and a complete frame behind it
    // in the same event still arrives.
    Cutter d;
    d.feed(a.left(30));
    d.now += 1200;
    d.feed(a.mid(30, 30) + b);
    EXPECT_EQ(d.statuses, (std::vector<int>{serTMO, serBadSync}));
    EXPECT_EQ(d.records, (std::vector<QByteArray>{b.mid(5)}));
    EXPECT_EQ(d.cut.TmoCount, 1);

    // Only more of the stalled frame: status 3 and nothing left.
    Cutter e;
    e.feed(a.left(30));
    e.now += 1200;
    e.feed(a.mid(30, 30));
    EXPECT_EQ(e.statuses, (std::vector<int>{serTMO}));
    EXPECT_EQ(e.cut.Pending(), 0);

    // The tick count wraps without a false time-out.
    Cutter w;
    w.now = 0xFFFFFF00u;
    w.feed(a.left(30));
    w.now += 0x200;
    w.feed(a.mid(30));
    EXPECT_EQ(w.records.size(), 1u);
    EXPECT_TRUE(w.statuses.empty());
}

TEST(V4Frame, SilenceDropsAPartialFrame)
{
    Cutter c;
    const QByteArray a = frame(countingMsg(100, 2, 255, mtHeadData, 2));
    c.cut.Silence();
    EXPECT_EQ(c.cut.TmoCount, 0);   // an idle line is no fault
    c.feed(a.left(40));
    c.cut.Silence();
    EXPECT_EQ(c.cut.TmoCount, 1);
    EXPECT_EQ(c.cut.Pending(), 0);
    c.feed(a);
    EXPECT_EQ(c.records.size(), 1u);
}

TEST(V4Frame, EventCharModeTakesTheByteAfterEachFrame)
{
    Cutter c;
    c.cut.UseEventChar = true;
    const QByteArray a = frame(countingMsg(23, 2, 255, mtAlive, 2));
    c.feed(a + "\n" + a + "\n");
    EXPECT_EQ(c.records.size(), 2u);
    EXPECT_TRUE(c.statuses.empty());
    c.feed(a);
    EXPECT_EQ(c.records.size(), 2u);   // waits for its event character
    c.feed("\n");
    EXPECT_EQ(c.records.size(), 3u);
}

// A message rebuilt into one that held a longer one is the message a fresh buffer gets: its
// time is 0 and nothing of the old one shows beyond its length.
TEST(V4Frame, RebuildIntoAUsedMessageLeavesNothingOfTheOld)
{
    TConMsg m = countingMsg(600, 4, 5, mtHeadData, 4);
    m.setTime(12345.5);
    for (const TConMsg& sent : {countingMsg(40, 2, 255, mtHeadData, 2), countingMsg(15, 9, 255, mtAlive, 9)}) {
        SCOPED_TRACE(sent.Length());
        ASSERT_TRUE(RebuildV4Message(record(sent), m));
        TConMsg fresh;
        ASSERT_TRUE(RebuildV4Message(record(sent), fresh));
        const auto bytes = [](const TConMsg& x) {
            return QByteArray(reinterpret_cast<const char*>(x.data()), qsizetype(x.Length()));
        };
        EXPECT_EQ(bytes(m), bytes(fresh));
        EXPECT_EQ(m.Time(), 0.0);
        for (size_t at = m.Length(); at < m.capacity(); ++at)
            ASSERT_EQ(m.u8(at), 0) << at;
    }
}

TEST(V4Frame, RebuildRefusesRecordsNoMessageCanHave)
{
    const QByteArray good = record(countingMsg(15, 9, 255, mtAlive, 9));
    ASSERT_EQ(good.size(), V4MinRecord);
    TConMsg m;
    ASSERT_TRUE(RebuildV4Message(good, m));
    EXPECT_EQ(m.Length(), 15);
    EXPECT_EQ(m.Tx(), 9);
    EXPECT_EQ(m.Rx(), 255);
    EXPECT_EQ(m.MsgType(), mtAlive);

    struct Case
    {
        const char* name;
        QByteArray rec;
    };
    const std::vector<Case> bad = {
        {"empty", {}},
        {"5 bytes", bytesOf({5, 0, 1, 2, 0})},
        {"6 bytes", bytesOf({6, 0, 1, 2, 1, 4})},   // would be a 13-byte message
        {"7 bytes", bytesOf({7, 0, 1, 2, 2, 4, 128})},
        {"head is not the length", bytesOf({9, 0, 1, 2, 3, 4, 128, 1})},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        TConMsg out = countingMsg(20, 1, 1, mtAlive, 1);
        EXPECT_FALSE(RebuildV4Message(c.rec, out));
        EXPECT_EQ(out.Length(), 20);
    }
}

// A frame cut short and followed at once by a whole one: its header checks out and its length
// takes the next frame's bytes. The cutter drops it and goes on at the frame inside it.
TEST(V4Frame, ACutFrameFollowedByAWholeOneIsDroppedAndTheWholeOneArrives)
{
    const QByteArray a = frame(countingMsg(23, 2, 255, mtAlive, 2));
    const QByteArray big = frame(countingMsg(120, 2, 255, mtHeadData, 2));
    const QByteArray c = frame(countingMsg(40, 2, 255, mtVersionData, 2));
    struct Case
    {
        const char* name;
        QByteArray input;
        std::vector<QByteArray> records;
    };
    const std::vector<Case> cases = {
        {"on a line in sync", a + big.left(50) + c + a, {a, c, a}},
        {"after garbage", "xy" + big.left(50) + c + a, {c, a}},
        {"the next header across the cut frame's end", a + big.left(big.size() - 3) + c + a, {a, c, a}},
        {"the next frame inside, then more", a + big.left(20) + c + c + c + big, {a, c, c, c, big}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Enough frames behind for the cut frame's length to be reached.
        const QByteArray input = k.input + a + a + a + a + a + a;
        std::vector<QByteArray> want;
        for (const QByteArray& f : k.records)
            want.push_back(f.mid(V4HeadSize));
        want.insert(want.end(), 6, a.mid(V4HeadSize));
        // Whole, and in pieces as a serial driver hands them over.
        for (int piece : {int(input.size()), 7, 1}) {
            SCOPED_TRACE(piece);
            Cutter cut;
            for (qsizetype at = 0; at < input.size(); at += piece)
                cut.feed(input.mid(at, piece));
            EXPECT_EQ(cut.records, want);
            EXPECT_EQ(cut.cut.SplicedCount, 1);
            EXPECT_NE(std::find(cut.statuses.begin(), cut.statuses.end(), serBadHdr), cut.statuses.end());
        }
    }
}

// The scan is for records in doubt only: a frame that legitimately carries a frame in its body
// goes through on a line in sync when the next frame follows it.
TEST(V4Frame, RecordsAreInDoubtUntilOneEndsAtAWholeHeader)
{
    const QByteArray a = frame(countingMsg(23, 2, 255, mtAlive, 2));
    TConMsg carrier = countingMsg(60, 2, 255, mtGenericData, 2);
    carrier.setBytes(20, a.constData(), size_t(a.size()));
    const QByteArray holdsAFrame = frame(carrier);

    Cutter c;
    std::vector<bool> doubts;
    const auto feed = [&](const QByteArray& bytes) {
        c.cut.Append(bytes);
        QByteArrayView r;
        while (c.cut.Next(r)) {
            c.records.emplace_back(r.toByteArray());
            doubts.push_back(c.cut.RecordInDoubt());
        }
        c.cut.Compact();
    };
    // The first is in doubt (nothing seen before it), the last too (nothing seen after it).
    feed(a + a + holdsAFrame + a);
    EXPECT_EQ(doubts, (std::vector<bool>{true, false, false, true}));
    ASSERT_EQ(c.records.size(), 4u);
    EXPECT_EQ(c.records[2], holdsAFrame.mid(V4HeadSize));
    EXPECT_EQ(c.cut.SplicedCount, 0);
    feed("\n" + a + a);   // a lead-in LF, then a frame start: trusted again
    EXPECT_EQ(doubts, (std::vector<bool>{true, false, false, true, false, true}));

    // After garbage the same frame is taken for a splice.
    feed("junk" + holdsAFrame + a);
    EXPECT_EQ(c.cut.SplicedCount, 1);
    EXPECT_EQ(c.records.back(), a.mid(V4HeadSize));

    // A record the caller refuses: counted, status 2, the next one in doubt.
    feed(a + a);
    c.statuses.clear();
    c.cut.RefuseRecord();
    EXPECT_EQ(c.cut.SplicedCount, 2);
    EXPECT_EQ(c.statuses, std::vector<int>{serBadHdr});
    doubts.clear();
    feed(a + a);
    EXPECT_EQ(doubts, (std::vector<bool>{true, true}));
}
