// A card link on a pseudo-terminal fed a head's recorded frames with line noise between them:
// no message the head never sent may reach the console.

#include "qelm_link_fixture.h"
#include "support/head_request.h"

#include "core/sonar_processor.h"
#include "sim/sim_head.h"

#include <QSet>

#include <cstdio>
#include <random>

using namespace QelmLink;
using TestSupport::headRequest;
using TestSupport::pumpUntil;
using TestSupport::TRecordingNode;

namespace {

// What a scanning head on node 7 sends over a while: alives, version replies and lines of a
// seabed scene (some ending in a detections record), in the order it sends them.
std::vector<TConMsg> noiseTestRecording(int lines)
{
    TSimHead head(7);
    head.SetSeabedScene(7u);
    std::vector<TConMsg> out;
    for (int i = 0; i < lines; ++i) {
        if (i % 10 == 0)
            head.tick();
        if (i % 50 == 25)
            head.receive(headRequest(mtSendVersion, 7));
        head.receive(headRequest(mtSendData, 7));
        for (TConMsg& m : head.TakeAllOutput())
            out.push_back(std::move(m));
    }
    return out;
}

// A message as it travels: everything but the time stamp.
QByteArray noiseTestKey(const TConMsgView& m)
{
    return QByteArray(reinterpret_cast<const char*>(m.data()) + ConMsgOffset::Tx, m.Length() - ConMsgOffset::Tx);
}

QByteArray noiseTestFrame(const TConMsg& m)
{
    QByteArray f;
    BuildV4Frame(m, f);
    return f;
}

// One piece of line noise: a few random bytes, a frame cut short, a frame whose header digits
// disagree with its length word, a lone LF, or a burst of random bytes.
QByteArray noiseTestNoise(std::mt19937& rng, const std::vector<QByteArray>& frames)
{
    const auto randomBytes = [&](int n) {
        QByteArray b(n, '\0');
        for (char& c : b)
            c = char(rng());
        return b;
    };
    switch (rng() % 5) {
    case 0:
        return randomBytes(int(1 + rng() % 64));
    case 1: {
        const QByteArray& f = frames[rng() % frames.size()];
        return f.left(qsizetype(1 + rng() % (f.size() - 1)));
    }
    case 2: {
        QByteArray f = frames[rng() % frames.size()];
        const int at = int(1 + rng() % 4);
        f[at] = f[at] == '0' ? '1' : '0';
        return f;
    }
    case 3:
        return "\n";
    default:
        return randomBytes(int(100 + rng() % 1400));
    }
}

} // namespace

class SerialNoise : public ::testing::Test, public QelmLink::Fixture
{
};

TEST_F(SerialNoise, NoSplicedFrameReachesTheConsole)
{
    const std::vector<TConMsg> recorded = noiseTestRecording(1500);
    std::vector<QByteArray> frames;
    QSet<QByteArray> sent;
    for (const TConMsg& m : recorded) {
        frames.push_back(noiseTestFrame(m));
        sent.insert(noiseTestKey(m.view()));
    }
    // Noise before about a third of the frames; the last frames come clean, then a marker.
    std::mt19937 rng(23);
    QByteArray stream;
    int noisy = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i + 20 < frames.size() && rng() % 3 == 0) {
            stream += noiseTestNoise(rng, frames);
            ++noisy;
        }
        stream += frames[i];
    }
    const TConMsg marker = deviceMsg(40, 7, mtVersionData, 7);
    stream += noiseTestFrame(marker);

    TRecordingNode& head = node(7);
    start();
    ASSERT_TRUE(pty.write(stream));
    ASSERT_TRUE(pumpUntil([&] { return !head.Messages().empty() && head.Messages().back().Length() == 40
                                       && head.Messages().back().MsgType() == mtVersionData; }, 20000));

    int spliced = 0, arrived = 0;
    for (const TConMsg& m : head.Messages()) {
        if (sent.contains(noiseTestKey(m.view())))
            ++arrived;
        else if (noiseTestKey(m.view()) != noiseTestKey(marker.view()))
            ++spliced;
    }
    const int delivered = int(head.Messages().size()) - 1;
    std::printf("serial noise: %d frames, %d after noise, %d delivered, %d recorded frames arrived, %d never sent "
                "(%.2f %%), %d dropped as spliced\n",
                int(frames.size()), noisy, delivered, arrived, spliced, 100.0 * spliced / std::max(1, delivered),
                link->SplicedRecordCount());
    EXPECT_EQ(spliced, 0);
    EXPECT_GT(link->SplicedRecordCount(), 0);
    // Noise costs the frames it hides, not the ones around it.
    EXPECT_GE(arrived, int(frames.size()) * 99 / 100);
}

// After lost sync a line must hold together: its N reaching the message end, its sub-record
// chain ending there. On a line in sync, with the next frame behind it, it is not judged.
TEST_F(SerialNoise, ALineThatDoesNotHoldTogetherAfterLostSyncIsRefused)
{
    TConMsg line;
    for (const TConMsg& m : noiseTestRecording(400))
        if (m.MsgType() == mtHeadData && (m.u8(HeadData::Flags) & HeadData::RecordsFollow)) {
            line = m;
            break;
        }
    ASSERT_GT(line.Length(), TSimHead::HeadDataHeaderSize) << "a line with a detections record";
    const int chainAt = TSimHead::HeadDataHeaderSize + line.u16(HeadData::D);
    ASSERT_EQ(line.u8(size_t(chainAt)), 5);

    TConMsg noType = line;
    noType.setU8(size_t(chainAt), 0);
    TConMsg longN = line;
    longN.setU16(HeadData::N, uint16_t(line.u16(HeadData::N) + 1));
    TConMsg shortChain = line;
    shortChain.setU16(HeadData::N, uint16_t(line.u16(HeadData::N) - 2));
    shortChain.setLength(uint16_t(line.Length() - 2));
    TConMsg part = noType;
    part.setSeq(0);
    struct Case
    {
        const char* name;
        const TConMsg& msg;
        bool ok;
    };
    for (const Case& c : {Case{"whole", line, true}, Case{"no such record type", noType, false},
                          Case{"N past the end", longN, false}, Case{"chain past the end", shortChain, false},
                          Case{"one part of a line", part, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeadData::LineChecksOut(c.msg.view()), c.ok);
    }

    TRecordingNode& head = node(7);
    start();
    const TConMsg alive = deviceMsg(23, 7, mtAlive, 7);
    const QByteArray a = noiseTestFrame(alive);
    ASSERT_TRUE(pty.write(a + "junk" + noiseTestFrame(noType) + noiseTestFrame(line) + a + noiseTestFrame(noType) + a));
    ASSERT_TRUE(pumpUntil([&] { return head.Count(mtAlive) == 3; }));
    ASSERT_EQ(head.Count(mtHeadData), 2);
    EXPECT_EQ(noiseTestKey(head.Messages()[1].view()), noiseTestKey(line.view()));
    EXPECT_EQ(noiseTestKey(head.Messages()[3].view()), noiseTestKey(noType.view())) << "not judged in sync";
    EXPECT_EQ(link->SplicedRecordCount(), 1);
}
