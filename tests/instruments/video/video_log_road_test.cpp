// Video beside a log: a test camera at 25 frames a second recorded at the log's frame rate into
// an AVI file with a frame mark per frame, the log replayed into a new pane showing at each mark
// the frame recorded there; what logging options, closing the pane and a full disk do to it.

#include "video_pane_fixture.h"

#include "core/avi_file.h"
#include "core/byte_order.h"
#include "shell/tools/video_frames.h"
#include "support/file_size_cap.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <numeric>

namespace VideoLogRoadTest {

using namespace VideoPaneFixture;

class VideoLogRoad : public ::testing::Test
{
protected:
    VideoConsole c;

    VideoLogRoad() { c.addCamera(); }

    // Frames Count camera frames, 40 ms apart, numbered from First.
    void feed(int First, int Count, int Camera = 0)
    {
        for (int n = First; n < First + Count; ++n) {
            c.advanceMs(40);
            ASSERT_NE(c.capture(Camera), nullptr);
            c.capture(Camera)->Feed(n, int64_t(n) * 40000);
        }
    }

    // A log of a second of camera frames from First; its file.
    QString logSecond(const QString& Name, int First)
    {
        EXPECT_TRUE(c.logOn(Name));
        feed(First, 25);
        const QString file = c.logger.FileName();
        c.logger.LogOff();
        return file;
    }

    // The numbers of the pictures an AVI file holds.
    static std::vector<int> aviNumbers(const QString& File)
    {
        std::vector<int> out;
        Avi::TReader r;
        if (!r.Open(File))
            return out;
        for (int64_t i = 0; i < r.FrameCount(); ++i)
            out.push_back(videoNumberOf(VideoFrames::Decode(r.Frame(i), r.Info().Format)));
        return out;
    }

    // The numbers a new pane shows while the log plays, one per mark.
    std::vector<int> replayed(const QString& LogFile)
    {
        TLogger player;
        c.setUpLogger(player, c.replayEx);
        LivePane replay(c, c.replayEx, player, true);
        EXPECT_TRUE(videoPlay(player, LogFile));
        return replay.view.numbers();
    }
};

TEST_F(VideoLogRoad, FramesAtTheLogRateEachMarkedAndReplayedAtItsMark)
{
    LivePane live(c, c.ex, c.logger);
    ASSERT_TRUE(live.pane->Connected());

    // Frames at 40, 240, 440 ... ms into the log: camera frames 1, 6, 11, 16, 21.
    const QString first = logSecond(QStringLiteral("first"), 1);
    const std::vector<int> recorded{1, 6, 11, 16, 21};
    EXPECT_EQ(aviNumbers(c.avi(QStringLiteral("first"))), recorded);
    EXPECT_EQ(c.marksOf(first), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    Avi::TReader r;
    ASSERT_TRUE(r.Open(c.avi(QStringLiteral("first"))));
    EXPECT_EQ(r.Info().Compression, QByteArray("DIB "));
    EXPECT_EQ(QSize(int(r.Info().Format.Width), int(r.Info().Format.Height)), QSize(160, 120))
        << "frames take the size of the chosen format";
    EXPECT_EQ(r.Info().Format.Fps, 5u);
    r.Close();
    EXPECT_EQ(replayed(first), recorded);

    // A second log in the same pane starts its marks at 1 again, in a file of its own.
    const QString second = logSecond(QStringLiteral("second"), 100);
    const std::vector<int> again{100, 105, 110, 115, 120};
    EXPECT_EQ(aviNumbers(c.avi(QStringLiteral("second"))), again);
    EXPECT_EQ(c.marksOf(second), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(replayed(second), again);
}

// A camera that is slow to give its first frame: no file until that frame, then the header holds
// the size of the frames (the chosen format's, or the frame's own when the camera lists none), and
// mark n still names the file's frame n - 1.
TEST_F(VideoLogRoad, TheFirstFrameOpensTheFileWithItsSize)
{
    c.cams.Add(QStringLiteral("Plain"), {}, QSize(200, 150));
    struct Case
    {
        const char* camera;
        int index;
        QSize size;
    };
    const std::vector<Case> cases = {{"Cam", 0, QSize(160, 120)}, {"Plain", 1, QSize(200, 150)}};
    for (const Case& k : cases) {
        c.reg.WriteString(QStringLiteral("Video"), QStringLiteral("VideoInput"), QLatin1String(k.camera));
        LivePane live(c, c.ex, c.logger);
        ASSERT_TRUE(live.pane->Connected()) << k.camera;
        const QString name = QStringLiteral("late_%1").arg(QLatin1String(k.camera));
        ASSERT_TRUE(c.logOn(name));
        c.advanceMs(600);
        EXPECT_FALSE(QFileInfo::exists(c.avi(name))) << k.camera << ": no frame yet";
        feed(1, 25, k.index);
        EXPECT_TRUE(QFileInfo::exists(c.avi(name))) << k.camera;
        const QString log = c.logger.FileName();
        c.logger.LogOff();
        EXPECT_TRUE(live.view.Messages.isEmpty()) << live.view.Messages.join(QLatin1Char('|')).toStdString();

        QFile f(c.avi(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k.camera;
        const QByteArray b = f.readAll();
        ASSERT_GT(b.size(), 200);
        const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
        ASSERT_EQ(QByteArray(b.constData() + 24, 4), "avih");
        EXPECT_EQ(QSize(int(LE::get32(p + 64)), int(LE::get32(p + 68))), k.size) << k.camera << ": avih";
        const qsizetype strf = b.indexOf("strf");
        ASSERT_GT(strf, 0);
        EXPECT_EQ(QSize(LE::getI32(p + strf + 12), LE::getI32(p + strf + 16)), k.size) << k.camera << ": strf";

        const std::vector<int> frames = aviNumbers(c.avi(name));
        ASSERT_FALSE(frames.empty()) << k.camera;
        EXPECT_EQ(frames.front(), 1) << k.camera << ": the first frame written is frame 0";
        std::vector<uint32_t> marks(frames.size());
        std::iota(marks.begin(), marks.end(), 1u);
        EXPECT_EQ(c.marksOf(log), marks) << k.camera;
        EXPECT_EQ(replayed(log), frames) << k.camera;
    }
}

TEST_F(VideoLogRoad, CodecFollowsCompressionAndWhatCanBeWritten)
{
    struct Case
    {
        bool compression;
        QString codec;
        QByteArray written;
        bool status;
    };
    const std::vector<Case> cases = {
        {false, QStringLiteral("MJPG"), "DIB ", false},
        {true, QStringLiteral("MJPG"), "MJPG", false},
        {true, QStringLiteral("DIB "), "DIB ", false},
        {true, QStringLiteral("XVID"), "DIB ", true},
    };
    LivePane live(c, c.ex, c.logger);
    int n = 0;
    for (const Case& k : cases) {
        live.pane->CompressorEnable = k.compression;
        live.pane->VideoCodec = k.codec;
        live.view.Messages.clear();
        const QString name = QStringLiteral("codec%1").arg(++n);
        const QString log = logSecond(name, 1);
        Avi::TReader r;
        ASSERT_TRUE(r.Open(c.avi(name))) << k.codec.toStdString();
        EXPECT_EQ(r.Info().Compression, k.written) << k.codec.toStdString();
        r.Close();
        EXPECT_EQ(aviNumbers(c.avi(name)), (std::vector<int>{1, 6, 11, 16, 21})) << k.codec.toStdString();
        EXPECT_EQ(!live.view.Messages.isEmpty(), k.status) << k.codec.toStdString();
    }
}

TEST_F(VideoLogRoad, LoggingSwitchedOnDuringALogWaitsForTheNext)
{
    LivePane live(c, c.ex, c.logger);
    live.pane->VideoLogEnabled = false;
    ASSERT_TRUE(c.logOn(QStringLiteral("off")));
    feed(1, 5);
    live.pane->VideoLogEnabled = true;
    feed(6, 10);
    const QString off = c.logger.FileName();
    c.logger.LogOff();
    EXPECT_FALSE(QFileInfo::exists(c.avi(QStringLiteral("off"))));
    EXPECT_TRUE(c.marksOf(off).empty());

    logSecond(QStringLiteral("on"), 1);
    EXPECT_EQ(aviNumbers(c.avi(QStringLiteral("on"))).size(), 5u);
}

TEST_F(VideoLogRoad, PaneClosedWhileLoggingFinishesItsVideoAndSound)
{
    auto live = std::make_unique<LivePane>(c, c.ex, c.logger);
    live->pane->AudioLogEnabled = true;
    ASSERT_TRUE(c.logOn(QStringLiteral("closed")));
    ASSERT_TRUE(live->pane->Recorder().Recording());
    c.audio.record(QByteArray(1000, char(0x80)));
    feed(1, 10);
    live.reset();
    EXPECT_TRUE(c.logger.IsLogging()) << "the log goes on without the pane";
    c.logger.LogOff();

    Avi::TReader r;
    ASSERT_TRUE(r.Open(c.avi(QStringLiteral("closed"))));
    EXPECT_TRUE(r.Info().Indexed) << "the file was finished, its index written";
    EXPECT_EQ(r.FrameCount(), 2);
    QFile wav(c.logDir.filePath(QStringLiteral("closed.wav")));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(LE::get32(reinterpret_cast<const uint8_t*>(bytes.constData()) + 4), uint32_t(bytes.size() - 8))
        << "the sound's sizes were written in";
    const qsizetype data = bytes.indexOf("data");
    ASSERT_GT(data, 0);
    EXPECT_EQ(LE::get32(reinterpret_cast<const uint8_t*>(bytes.constData()) + data + 4), 1000u);
}

TEST_F(VideoLogRoad, FailedFrameWriteStopsFramesAndMarksTogether)
{
    LivePane live(c, c.ex, c.logger);
    ASSERT_TRUE(c.logOn(QStringLiteral("full")));
    feed(1, 15);   // three frames
    const qint64 written = QFileInfo(c.avi(QStringLiteral("full"))).size();
    const qint64 logSize = QFileInfo(c.logger.FileName()).size();
    ASSERT_LT(logSize + 4096, written) << "the cap must leave the log room";
    {
        // Room for half a frame more.
        TestSupport::FileSizeCap cap(rlim_t(written + 160 * 120 * 3 / 2));
        feed(16, 20);
    }
    EXPECT_FALSE(live.view.Messages.isEmpty());
    feed(36, 20);   // room again: the log's video stays stopped
    const QString log = c.logger.FileName();
    c.logger.LogOff();

    EXPECT_EQ(aviNumbers(c.avi(QStringLiteral("full"))), (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(c.marksOf(log), (std::vector<uint32_t>{1, 2, 3}));

    // The next log records again.
    logSecond(QStringLiteral("after"), 1);
    EXPECT_EQ(aviNumbers(c.avi(QStringLiteral("after"))).size(), 5u);
}

} // namespace VideoLogRoadTest
