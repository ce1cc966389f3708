#include "logger_fixture.h"

#include "core/avi_file.h"

using namespace LogTest;
using HiveTest::writeBytes;

namespace {

class VideoTool : public LoggerFixture
{
protected:
    void TearDown() override { logger.ReplayOff(); }

    // A log of records at the given seconds, spanning 0 to 100 s.
    QString writeLogAt(const QString& name, const std::vector<double>& seconds)
    {
        LogImage image;
        for (size_t i = 0; i < seconds.size(); ++i)
            image.records.push_back(bytesOf(makeMsg(20, mtHeadData, timeAt(seconds[i]), 4, uint32_t(i))));
        const QString file = logFile(name);
        EXPECT_TRUE(writeBytes(file, image.bytes()));
        return file;
    }

    // The video frame of each record as the replay reaches it.
    std::vector<int64_t> replayFrames(const QString& log)
    {
        std::vector<int64_t> frames;
        QObject owner;
        logger.VideoPosList.Add(&owner, [&](QObject*) { frames.push_back(logger.VideoFrame()); });
        EXPECT_TRUE(logger.ReplayFromFile(log));
        while (logger.IsReplaying() && logger.CurrentRecord() < logger.RecordCount() - 1)
            logger.HandleReplay();
        logger.VideoPosList.Remove(&owner);
        return frames;
    }
};

} // namespace

// The video beside a log gives the replay its length in frames, and each record the frame of
// its time: Trunc(ms since the start / ms of the log x frames).
TEST_F(VideoTool, LogReplayedBesideItsAviSetsTheFrameCount)
{
    const QString log = writeLogAt(QStringLiteral("dive.V4LOG"), {0, 25, 50, 99.9, 100});
    {
        Avi::TWriter w;
        ASSERT_TRUE(w.Open(logFile(QStringLiteral("dive.avi")), {4, 2, Avi::TCodec::Dib, 25}));
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(w.AddFrame(QByteArray(24, char(i))));
        ASSERT_TRUE(w.Close());
    }
    EXPECT_EQ(replayFrames(log), (std::vector<int64_t>{0, 2, 5, 9, 10}));
    EXPECT_TRUE(logger.HasVideo());
    EXPECT_EQ(logger.VideoFrameCount(), 10);
}

// A file with the video's name that is no video: frame count 0, and a status saying so.
TEST_F(VideoTool, LogBesideABrokenAviCountsNoFrames)
{
    const QString log = writeLogAt(QStringLiteral("odd.V4LOG"), {0, 50, 100});
    ASSERT_TRUE(writeBytes(logFile(QStringLiteral("odd.avi")), QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)));
    EXPECT_EQ(replayFrames(log), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_TRUE(logger.HasVideo());
    EXPECT_EQ(logger.VideoFrameCount(), 0);
    bool said = false;
    for (const QString& s : statuses)
        said = said || s.contains(logFile(QStringLiteral("odd.avi")));
    EXPECT_TRUE(said);
}
