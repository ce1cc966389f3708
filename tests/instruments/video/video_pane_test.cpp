// The Video pane's logic: when a frame is due, the stored device and format choices, the menus'
// states and beeps, and what replay does with missing, foreign, cut or damaged video.

#include "video_pane_fixture.h"

#include "core/avi_file.h"
#include "core/byte_order.h"
#include "shell/tools/video_frames.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace VideoPaneTest {

using namespace VideoPaneFixture;

// The cases expect a frame to be due once the elapsed milliseconds exceed written × 1000 / rate,
// rounded half to even. For example, at rate 30 frame 2 falls at 66.7, which rounds to 67, so 67
// is not due and 68 is. Rates of 0 and −3 give the same answers as rate 5, one frame per 200 ms.
TEST(VideoPane, FrameDueAtTheRateFromTheLogStart)
{
    struct Case
    {
        int rate;
        uint32_t written;
        int64_t elapsed;
        bool due;
    };
    const std::vector<Case> cases = {
        {5, 0, 0, false},   {5, 0, 1, true},    {5, 1, 200, false}, {5, 1, 201, true},
        {0, 1, 200, false}, {0, 1, 201, true},  {-3, 2, 401, true}, {30, 1, 33, false},
        {30, 1, 34, true},  {30, 2, 67, false}, {30, 2, 68, true},
        // 62.5 rounds to the even 62.
        {16, 1, 62, false}, {16, 1, 63, true},  {16, 3, 188, false}, {16, 3, 189, true},
    };
    // The message names rate, frame count and time, so a failing case can be found among the
    // others in the table.
    for (const Case& k : cases)
        EXPECT_EQ(VideoPane::FrameDue(k.written, k.rate, k.elapsed), k.due)
            << "rate " << k.rate << ", frame " << k.written << ", " << k.elapsed << " ms";

    // A camera at 25 frames a second: the frames recorded are those at 40, 240, 440 ... ms.
    std::vector<int> kept;
    // Only frames that are due raise the count. At 40 ms, 0 frames need more than 0 ms, so the
    // frame is kept. The next threshold is 200, first passed at 240, then 400 is passed at 440,
    // giving exactly five frames in the first second.
    uint32_t written = 0;
    for (int t = 40; t <= 1000; t += 40)
        if (VideoPane::FrameDue(written, 5, t)) {
            kept.push_back(t);
            ++written;
        }
    EXPECT_EQ(kept, (std::vector<int>{40, 240, 440, 640, 840}));
}

TEST(VideoPane, StoredChoicesFindTheirDeviceAndFormatOrFallBack)
{
    struct Case
    {
        const char* input;
        const char* format;
        int inputIndex;
        int formatIndex;
        bool connected;
    };
    // A camera from addCamera offers 160x120 and 320x240. A stored format it lacks falls back to
    // index 0. An unknown input gives index −1 and no connection. Empty choices take the first
    // device and format.
    const std::vector<Case> cases = {
        {"", "", 0, 0, true},
        {"Cam", "RGB32 320x240", 0, 1, true},
        {"Cam", "YUYV 640x480", 0, 0, true},
        {"Gone", "RGB32 320x240", -1, 0, false},
    };
    for (const Case& k : cases) {
        // Each case gets its own console, so one case's stored input and format can't leak into
        // the next case's hive.
        VideoConsole c;
        c.addCamera();
        c.reg.WriteString(QStringLiteral("Video"), QStringLiteral("VideoInput"), QLatin1String(k.input));
        c.reg.WriteString(QStringLiteral("Video"), QStringLiteral("VideoFormat"), QLatin1String(k.format));
        LivePane p(c, c.ex, c.logger);
        EXPECT_EQ(p.pane->InputIndex, k.inputIndex) << k.input;
        EXPECT_EQ(p.pane->FormatIndex, k.formatIndex) << k.format;
        EXPECT_EQ(p.pane->Connected(), k.connected) << k.input;
        EXPECT_EQ(p.pane->SourceIndex, 0);
        // The codec is a four-character code, so the expected value keeps its trailing space.
        EXPECT_EQ(p.pane->VideoCodec, QStringLiteral("DIB ")) << "an empty codec is uncompressed";
    }

    // What a pane chooses is what the next one finds.
    VideoConsole c;
    c.addCamera();
    // The second device offers a single format, so format 0 of input 1 must be 64x48, as checked
    // below.
    c.cams.Add(QStringLiteral("Second"), {QSize(64, 48)}, QSize(64, 48));
    {
        LivePane p(c, c.ex, c.logger);
        // Formats are listed for the selected input (camera 0 at first) and are named as pixel
        // format plus width x height.
        EXPECT_EQ(p.pane->FillFormats(), (QStringList{QStringLiteral("RGB32 160x120"), QStringLiteral("RGB32 320x240")}));
        p.pane->SelectInput(1);
        EXPECT_EQ(p.pane->VideoInput, QStringLiteral("Second"));
        ASSERT_NE(c.capture(1), nullptr);
        // Selecting an input starts capture on that device straight away, not only at the next
        // paint.
        EXPECT_TRUE(c.capture(1)->running);
        p.pane->SelectFormat(0);
        p.pane->FrameRate = 12;
        p.pane->AudioLogEnabled = true;
    }
    LivePane again(c, c.ex, c.logger);
    EXPECT_EQ(again.pane->InputIndex, 1);
    EXPECT_EQ(again.pane->VideoFormat, QStringLiteral("RGB32 64x48"));
    EXPECT_EQ(again.pane->FrameRate, 12);
    EXPECT_TRUE(again.pane->AudioLogEnabled);
}

// Each property page beeps on the test devices, and the capture must survive the pages. Logging
// locks the log options but not the input menus.
TEST(VideoPane, PropertyPagesBeepAndMenusFollowTheLogger)
{
    VideoConsole c;
    c.addCamera();
    LivePane p(c, c.ex, c.logger);
    ASSERT_NE(c.capture(), nullptr);
    p.pane->ShowConfigure();
    p.pane->ShowDisplay();
    EXPECT_EQ(p.view.beeps, 2);
    ASSERT_NE(c.capture(), nullptr);
    EXPECT_TRUE(c.capture()->running) << "the capture runs again after the display pages";

    EXPECT_TRUE(p.pane->InputMenusEnabled());
    EXPECT_TRUE(p.pane->LogOptionsEnabled());
    ASSERT_TRUE(c.logOn(QStringLiteral("menus")));
    EXPECT_TRUE(p.pane->InputMenusEnabled());
    EXPECT_FALSE(p.pane->LogOptionsEnabled());
    EXPECT_TRUE(p.pane->VideoLogging());
    c.logger.LogOff();
    EXPECT_FALSE(p.pane->VideoLogging());
    EXPECT_TRUE(p.pane->LogOptionsEnabled());
}

// Without a frame there is no size to write: no AVI at all, and the status says why. The log
// itself is recorded as ever.
TEST(VideoPane, NoFrameLeavesNoVideoFileAndSaysWhy)
{
    struct Case
    {
        const char* what;
        bool camera;
    };
    const std::vector<Case> cases = {{"no camera", false}, {"a camera that never gives a frame", true}};
    for (const Case& k : cases) {
        VideoConsole c;
        if (k.camera)
            c.addCamera();
        LivePane p(c, c.ex, c.logger);
        EXPECT_EQ(p.pane->Connected(), k.camera) << k.what;
        ASSERT_TRUE(c.logOn(QStringLiteral("noframe"))) << k.what;
        EXPECT_TRUE(p.pane->VideoLogging()) << k.what;
        // Three seconds pass with no frame. A camera that never delivers one therefore gives no
        // size for the AVI, just like no camera at all.
        c.advanceMs(3000);
        const QString log = c.logger.FileName();
        c.logger.LogOff();
        EXPECT_FALSE(p.pane->VideoLogging()) << k.what;
        EXPECT_FALSE(QFileInfo::exists(c.avi(QStringLiteral("noframe")))) << k.what;
        EXPECT_GT(QFileInfo(log).size(), 0) << k.what;
        // The log holds no frame marks, so a replay of it asks for no frames.
        EXPECT_TRUE(c.marksOf(log).empty()) << k.what;
        const QStringList said = p.view.Messages.filter(QStringLiteral("No video is recorded with this log: "));
        ASSERT_EQ(said.size(), 1) << k.what << ": " << p.view.Messages.join(QLatin1Char('|')).toStdString();
        // The message must carry a reason after its prefix, not just the bare prefix.
        EXPECT_GT(said[0].size(), QStringLiteral("No video is recorded with this log: ").size()) << k.what;
    }
}

// Replays of one log whose video the test prepares: the pane's pictures and messages.
class VideoPaneReplay : public ::testing::Test
{
public:
    // One console and one log file are shared by every replay in a test, and each replay uses its
    // own player and exchange.
    VideoConsole c;
    QString log;

    // A log of marks 0..4 and 9 from a video control on the pane's node.
    void makeLog()
    {
        TConVideoControl marker;
        marker.RegCtrl = &c.reg;
        marker.Key = VideoHeadKey;
        marker.SetConnection(&c.ex);
        marker.SetActive(true);
        ASSERT_TRUE(c.logOn(QStringLiteral("replay")));
        // The clock moves 200 ms before each mark, one frame time at rate 5. Mark 9 lies well past
        // the three frames the AVI holds.
        for (uint32_t m : {0u, 1u, 2u, 3u, 4u, 9u}) {
            c.advanceMs(200);
            c.ex.LogMsg(VideoFrameIdx::Build(VideoNode, m, c.now).view());
        }
        log = c.logger.FileName();
        c.logger.LogOff();
        marker.SetActive(false);
    }

    // Frames numbered 10, 11, 12 (then more when asked), uncompressed 64 x 48, not finished when
    // Finish is false (a writer that died).
    QByteArray writeAvi(bool Finish = true, Avi::TCodec Codec = Avi::TCodec::Dib)
    {
        Avi::TWriter w;
        EXPECT_TRUE(w.Open(c.avi(QStringLiteral("replay")), {64, 48, Codec, 5}));
        for (int n = 10; n < 13; ++n) {
            const TVideoFrame f = TestSupport::NumberedFrame(n, 64, 48);
            EXPECT_TRUE(w.AddFrame(VideoFrames::Encode(VideoFrames::FromCapture(f), Codec)));
        }
        // The file is read before Close, so the returned bytes are what a writer leaves mid-way,
        // with no finishing done.
        QFile f(c.avi(QStringLiteral("replay")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray unfinished = f.readAll();
        if (Finish)
            w.Close();
        return unfinished;
    }

    void overwrite(const QByteArray& Bytes)
    {
        QFile f(c.avi(QStringLiteral("replay")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
    }

    QByteArray aviBytes()
    {
        QFile f(c.avi(QStringLiteral("replay")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Shown
    {
        std::vector<int> numbers;
        QStringList messages;
    };
    // The player gets its own exchange (replayEx) and a pane built for replay, so c.logger and
    // c.ex play no part in the replay.
    Shown play()
    {
        TLogger player;
        c.setUpLogger(player, c.replayEx);
        LivePane replay(c, c.replayEx, player, true);
        EXPECT_TRUE(videoPlay(player, log));
        return {replay.view.numbers(), replay.view.Messages};
    }
};

// Mark N shows frame N−1. Mark 1 shows frame 0 (number 10), marks 2 and 3 show 11 and 12, mark 4
// would need a fourth frame, and mark 0 would need frame −1.
TEST_F(VideoPaneReplay, MarkNShowsFrameNMinusOneAndNothingOutsideTheFile)
{
    makeLog();
    writeAvi();
    const Shown s = play();
    // Marks 0 and 9 show nothing; 1, 2, 3 the file's frames; 4 lies past its three.
    EXPECT_EQ(s.numbers, (std::vector<int>{10, 11, 12}));
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(VideoPaneReplay, CutFileReplaysItsWholeFrames)
{
    makeLog();
    const QByteArray cut = writeAvi(false);
    // Dropping the last 100 bytes of the unfinished file cuts the third frame short. Only the two
    // complete frames, 10 and 11, can be shown.
    overwrite(cut.left(cut.size() - 100));   // the last frame cut short, no index
    EXPECT_EQ(play().numbers, (std::vector<int>{10, 11}));
}

TEST_F(VideoPaneReplay, MissingForeignOrDamagedVideoShowsNothingButSaysSo)
{
    makeLog();
    struct Case
    {
        const char* what;
        std::function<void(VideoPaneReplay&)> arrange;
        std::vector<int> numbers;
        bool message;
    };
    const std::vector<Case> cases = {
        {"no video", [](VideoPaneReplay& t) { QFile::remove(t.c.avi(QStringLiteral("replay"))); }, {}, true},
        {"not an AVI", [](VideoPaneReplay& t) { t.overwrite("RIFF\x04\0\0\0WAVE"); }, {}, true},
        {"another codec",
         [](VideoPaneReplay& t) {
             t.writeAvi();
             QByteArray b = t.aviBytes();
             // Plus 8 skips the strf chunk's id and size. Plus 16 passes the bitmap header's size,
             // width, height, planes and bit count to reach its compression code, which is then
             // replaced.
             const qsizetype at = b.indexOf("strf") + 8 + 16;
             b.replace(at, 4, "XVID");
             t.overwrite(b);
         },
         {}, true},
        {"a damaged frame is skipped",
         [](VideoPaneReplay& t) {
             t.writeAvi(true, Avi::TCodec::Mjpeg);
             QByteArray b = t.aviBytes();
             // Plus 8 skips the first 00dc chunk's id and size. Its first 64 bytes are then
             // overwritten so that this MJPEG frame fails to decode while frames 11 and 12 stay
             // intact.
             const qsizetype at = b.indexOf("00dc", b.indexOf("movi")) + 8;   // the first frame
             for (int i = 0; i < 64; ++i)
                 b[at + i] = char(0x5a);
             t.overwrite(b);
         },
         {11, 12}, false},
    };
    // Every arrange replaces or removes the whole AVI before play, so one case's file doesn't
    // carry into the next. The log from makeLog is reused throughout.
    for (const Case& k : cases) {
        k.arrange(*this);
        const Shown s = play();
        EXPECT_EQ(s.numbers, k.numbers) << k.what;
        // Only whether a message appears is checked. A skipped frame is expected to pass silently,
        // while a missing or unreadable file is not.
        EXPECT_EQ(!s.messages.isEmpty(), k.message) << k.what;
    }
}

} // namespace VideoPaneTest
