#include "shell/tools/video_frames.h"
#include "shell/tools/video_layout.h"
#include "shell/tools/video_tool.h"
#include "support/pump.h"
#include "support/test_video_devices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using TestSupport::TTestVideoDevices;

namespace {

int numberShown(TVideoTool& tool)
{
    const QImage img = tool.grab(tool.VideoRect()).toImage().convertToFormat(QImage::Format_RGB32);
    return TestSupport::ReadFrameNumber(img.constBits(), img.width(), img.height(), img.bytesPerLine());
}

QImage numberedImage(int Number, int w = 320, int h = 240)
{
    const TVideoFrame f = TestSupport::NumberedFrame(Number, w, h);
    const auto* bits = reinterpret_cast<const uchar*>(f.Pixels.constData());
    return QImage(bits, w, h, f.BytesPerLine, QImage::Format_RGB32).copy();
}

// A 25 fps capture's frame times from one second on.
int64_t slotTime(int k)
{
    return 1000000 + int64_t(k) * 40000;
}

struct VideoToolRig
{
    explicit VideoToolRig(std::vector<QSize> sizes = {QSize(320, 240)}, std::optional<QSize> initial = QSize(320, 240))
    {
        camera = devices.Add(QStringLiteral("Test Camera"), std::move(sizes), initial);
        tool.resize(320, 240);
        tool.Beep = [this] { ++beeps; };
    }
    TestSupport::TTestVideoCapture* cam() { return devices.CaptureOf(camera); }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TTestVideoDevices devices;
    int camera = 0;
    TVideoTool tool{nullptr, &devices};
    int beeps = 0;
};

} // namespace

// Where the picture goes, for each display method.
TEST(VideoTool, PlacementTable)
{
    const auto actual = TDisplayMethod::dmActualSize, fit = TDisplayMethod::dmFitToArea,
               aspect = TDisplayMethod::dmMaintainAspect;
    struct Case
    {
        TDisplayMethod method;
        QSize client, video;
        QRect expected;
    } cases[] = {
        {actual, {640, 480}, {320, 240}, {160, 120, 320, 240}},
        {aspect, {640, 480}, {320, 240}, {0, 0, 640, 480}},
        {aspect, {800, 480}, {320, 240}, {80, 0, 640, 480}},
        {aspect, {640, 600}, {320, 240}, {0, 60, 640, 480}},
        {fit, {800, 480}, {320, 240}, {0, 0, 800, 480}},
        {actual, {640, 480}, {}, {0, 0, 640, 480}},   // no size known: the whole client
        {aspect, {640, 480}, {}, {0, 0, 640, 480}},
        {fit, {640, 480}, {}, {0, 0, 640, 480}},
        {actual, {200, 300}, {320, 240}, {0, 30, 320, 240}},   // wider than the client: from 0
        {actual, {400, 100}, {320, 240}, {40, 0, 320, 240}},
        {aspect, {640, 0}, {320, 240}, {320, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoLayout::VideoRect(c.method, c.client, c.video), c.expected)
            << int(c.method) << " client " << c.client.width() << "x" << c.client.height();
}

// What a camera ends up with when asked for a size, and how often it beeps.
TEST(VideoTool, FormatChoiceTable)
{
    struct Case
    {
        const char* what;
        QSize requested, current, largest;
        std::set<std::pair<int, int>> accepted;
        bool currentReadable;
        std::optional<QSize> applied;
        int beeps;
    } cases[] = {
        {"accepted", {320, 240}, {160, 120}, {640, 480}, {{320, 240}}, true, QSize(320, 240), 0},
        {"largest 4:3 between", {640, 480}, {160, 120}, {320, 240}, {{160, 120}, {320, 240}}, true, QSize(320, 240), 1},
        {"largest equals current", {640, 480}, {320, 240}, {320, 240}, {{320, 240}}, true, QSize(320, 240), 1},
        {"largest not 4:3", {640, 480}, {160, 120}, {352, 288}, {{352, 288}}, true, std::nullopt, 1},
        {"current not below on x", {320, 240}, {320, 120}, {320, 240}, {}, true, std::nullopt, 1},
        {"current not below on y", {320, 240}, {160, 240}, {320, 240}, {}, true, std::nullopt, 1},
        {"largest beyond the request", {320, 240}, {160, 120}, {640, 480}, {{640, 480}}, true, std::nullopt, 1},
        {"largest refused too", {640, 480}, {160, 120}, {320, 240}, {}, true, std::nullopt, 2},
        {"current unreadable", {640, 480}, {160, 120}, {320, 240}, {{320, 240}}, false, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        std::vector<QSize> asked;
        const VideoLayout::TFormatChoice got = VideoLayout::ChooseFormat(
            c.requested, c.largest,
            [&](const QSize& s) {
                asked.push_back(s);
                return c.accepted.count({s.width(), s.height()}) > 0;
            },
            [&]() -> std::optional<QSize> {
                if (c.currentReadable)
                    return c.current;
                return std::nullopt;
            });
        EXPECT_EQ(got.Applied, c.applied) << c.what;
        EXPECT_EQ(got.Beeps, c.beeps) << c.what;
        EXPECT_EQ(asked.front(), c.requested) << c.what;
    }
    EXPECT_EQ(VideoLayout::FrameInterval(25), 400000);
}

// The lists, the selections and the dialogs this platform does not have.
TEST(VideoTool, DevicesCompressorsAndDialogs)
{
    VideoToolRig rig;
    TVideoTool& tool = rig.tool;
    EXPECT_EQ(tool.DeviceNames(), QStringList{"Test Camera"});
    EXPECT_EQ(tool.CompressorNames(), (QStringList{"MJPG", "DIB "}));
    EXPECT_EQ(tool.DeviceIndex(), -1);
    EXPECT_EQ(tool.CompressorIndex(), -1);
    EXPECT_TRUE(tool.Preview());
    EXPECT_EQ(tool.FrameRate(), 25);
    EXPECT_EQ(tool.CaptureSize(), QSize(320, 240));

    tool.SetVideoDevice(3);
    EXPECT_EQ(tool.DeviceIndex(), -1);
    EXPECT_FALSE(tool.IsRunning());
    tool.SetVideoDevice(0);
    EXPECT_EQ(tool.DeviceIndex(), 0);
    ASSERT_NE(rig.cam(), nullptr);
    EXPECT_TRUE(rig.cam()->running);   // the preview starts
    EXPECT_TRUE(tool.IsRunning());
    rig.cam()->Feed(7, 0);
    EXPECT_EQ(numberShown(tool), 7);

    tool.SetCompressor(1);
    EXPECT_EQ(tool.CompressorIndex(), 1);
    tool.SetCompressor(2);
    EXPECT_EQ(tool.CompressorIndex(), -1);

    EXPECT_FALSE(tool.HasSourceDialog() || tool.HasFormatDialog() || tool.HasDisplayDialog()
                 || tool.HasCompressorDialog());
    EXPECT_FALSE(tool.ShowSourceDialog() || tool.ShowFormatDialog() || tool.ShowDisplayDialog()
                 || tool.ShowCompressorDialog());

    EXPECT_TRUE(tool.StopPreview());
    EXPECT_FALSE(tool.Preview());
    EXPECT_FALSE(rig.cam()->running);
    EXPECT_FALSE(tool.StopPreview());
}

// N frames captured at 25 fps give a file of N frames; each can be shown on its own, and the
// frame past the end changes nothing.
TEST(VideoTool, CaptureOfNFramesSeeksFrameByFrame)
{
    for (int compressor : {-1, 1}) {   // none (motion JPEG), "DIB "
        SCOPED_TRACE(compressor);
        VideoToolRig rig;
        TVideoTool& tool = rig.tool;
        tool.SetVideoDevice(0);
        tool.SetCompressor(compressor);
        const QString file = rig.file(QStringLiteral("take.avi"));
        ASSERT_TRUE(tool.StartCapture(file)) << qPrintable(tool.Status());
        EXPECT_TRUE(tool.Capturing());
        ASSERT_FALSE(rig.cam()->asked.empty());
        EXPECT_EQ(rig.cam()->asked.back().Size, QSize(320, 240));
        EXPECT_EQ(rig.cam()->asked.back().Interval, 400000);
        EXPECT_EQ(rig.beeps, 0);

        constexpr int N = 6;
        for (int k = 0; k < N; ++k) {
            rig.cam()->Feed(k, slotTime(k));
            if (k == 2)
                rig.cam()->Feed(99, slotTime(k) + 10000);   // early: dropped
        }
        EXPECT_EQ(numberShown(tool), N - 1);   // the preview goes on while capturing
        tool.StopCapture();
        EXPECT_FALSE(tool.Capturing());

        EXPECT_EQ(tool.GetFrameCount(file), N);
        Avi::TReader reader;
        ASSERT_TRUE(reader.Open(file));
        EXPECT_EQ(reader.Info().Format.Codec, compressor == 1 ? Avi::TCodec::Dib : Avi::TCodec::Mjpeg);
        EXPECT_EQ(reader.Info().Format.Fps, 25u);
        EXPECT_TRUE(reader.Info().Indexed);
        reader.Close();

        ASSERT_TRUE(tool.PlayFile(file, true));
        EXPECT_EQ(tool.VideoLength(), N);
        EXPECT_EQ(numberShown(tool), 0);
        for (int k : {3, 1, 5, 0, 4, 2}) {
            tool.SeekFrame(k);
            EXPECT_EQ(numberShown(tool), k);
        }
        tool.SeekFrame(N);
        EXPECT_EQ(tool.CurrentFrame(), 2);
        EXPECT_EQ(numberShown(tool), 2);
        tool.SeekFrame(-1);
        EXPECT_EQ(numberShown(tool), 2);
    }
}

// Frames come where their time puts them: early ones are dropped, and a gap is filled with the
// frame before it, so frame k is always k / 25 s into the file.
TEST(VideoTool, FramesKeepTheirSlots)
{
    VideoToolRig rig;
    TVideoTool& tool = rig.tool;
    tool.SetVideoDevice(0);
    const QString file = rig.file(QStringLiteral("slots.avi"));
    ASSERT_TRUE(tool.StartCapture(file));
    rig.cam()->Feed(0, slotTime(0));
    rig.cam()->Feed(50, slotTime(0) + 15000);   // early
    rig.cam()->Feed(1, slotTime(1) - 3000);     // a little early, still its slot
    rig.cam()->Feed(4, slotTime(4) + 2000);     // slots 2 and 3 missed
    rig.cam()->Feed(5, slotTime(5));
    rig.cam()->Feed(60, slotTime(3));           // late and out of order: dropped
    tool.StopCapture();
    ASSERT_TRUE(tool.PlayFile(file, true));
    std::vector<int> shown;
    for (int64_t k = 0; k < tool.VideoLength(); ++k) {
        tool.SeekFrame(k);
        shown.push_back(numberShown(tool));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 4, 5}));
}

// A camera that refuses every format: one beep, and the file takes what the camera delivers.
TEST(VideoTool, CameraRefusingEveryFormatCapturesWhatItGives)
{
    VideoToolRig rig({}, QSize(176, 144));
    TVideoTool& tool = rig.tool;
    tool.SetVideoDevice(0);
    const QString file = rig.file(QStringLiteral("refused.avi"));
    ASSERT_TRUE(tool.StartCapture(file));
    EXPECT_EQ(rig.beeps, 1);
    for (int k = 0; k < 3; ++k)
        rig.cam()->Feed(k, slotTime(k));
    tool.StopCapture();
    Avi::TReader reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.FrameCount(), 3);
    EXPECT_EQ(reader.Info().Format.Width, 176u);
    EXPECT_EQ(reader.Info().Format.Height, 144u);

    // A preview size the camera refuses, with no readable current size: two beeps, and on it goes.
    VideoToolRig blind({}, std::nullopt);
    blind.tool.SetPreviewSize(640, 480);
    blind.tool.SetVideoDevice(0);
    EXPECT_EQ(blind.beeps, 2);
    EXPECT_TRUE(blind.tool.IsRunning());
}

// A camera unplugged while capturing ends the capture with a finished file; plugged in again,
// the tool runs its preview (the file is not reopened, so nothing recorded is lost).
TEST(VideoTool, LostDeviceFinishesTheFileAndRunsOnReturn)
{
    VideoToolRig rig;
    TVideoTool& tool = rig.tool;
    tool.SetVideoDevice(0);
    const QString file = rig.file(QStringLiteral("lost.avi"));
    ASSERT_TRUE(tool.StartCapture(file));
    for (int k = 0; k < 3; ++k)
        rig.cam()->Feed(k, slotTime(k));

    rig.devices.Drop(rig.camera);
    EXPECT_FALSE(tool.Capturing());
    EXPECT_FALSE(tool.IsRunning());
    EXPECT_TRUE(tool.Status().contains("removed")) << qPrintable(tool.Status());
    {
        Avi::TReader reader;
        ASSERT_TRUE(reader.Open(file)) << qPrintable(reader.Error());
        EXPECT_TRUE(reader.Info().Indexed);   // finished, not only walked
        EXPECT_EQ(reader.FrameCount(), 3);
    }

    rig.devices.Restore(rig.camera);
    EXPECT_TRUE(tool.IsRunning());
    EXPECT_FALSE(tool.Capturing());
    ASSERT_NE(rig.cam(), nullptr);
    EXPECT_TRUE(rig.cam()->running);
    rig.cam()->Feed(9, slotTime(9));
    EXPECT_EQ(numberShown(tool), 9);
    EXPECT_EQ(tool.GetFrameCount(file), 3);

    // The device events by themselves: removed stops, back runs.
    tool.DeviceEvent(TVideoTool::EC_DEVICE_LOST, 0);
    EXPECT_FALSE(tool.IsRunning());
    tool.DeviceEvent(TVideoTool::EC_DEVICE_LOST, 1);
    EXPECT_TRUE(tool.IsRunning());
    tool.DeviceEvent(30, 0);   // any other event changes nothing
    EXPECT_TRUE(tool.IsRunning());
}

// With a second camera in the list, a lost one is not confused with it.
TEST(VideoTool, LostDeviceIsNotTakenForAnother)
{
    VideoToolRig rig;
    const int other = rig.devices.Add(QStringLiteral("Other Camera"), {QSize(320, 240)}, QSize(320, 240));
    TVideoTool& tool = rig.tool;
    tool.SetVideoDevice(0);
    ASSERT_TRUE(tool.StartCapture(rig.file(QStringLiteral("first.avi"))));
    rig.devices.Drop(rig.camera);
    EXPECT_EQ(tool.DeviceNames(), QStringList{"Other Camera"});
    EXPECT_EQ(tool.DeviceIndex(), -1);
    EXPECT_TRUE(tool.Status().contains("Test Camera")) << qPrintable(tool.Status());
    tool.StopCapture();
    EXPECT_EQ(rig.devices.CaptureOf(other), nullptr);
    EXPECT_FALSE(tool.IsRunning());

    rig.devices.Restore(rig.camera);
    EXPECT_EQ(tool.DeviceIndex(), 0);
    EXPECT_TRUE(tool.IsRunning());
    ASSERT_NE(rig.cam(), nullptr);
    EXPECT_TRUE(rig.cam()->running);
}

// Files that are no video, or frames that do not decode: 0, False or the frame skipped, with a
// status saying why; never a crash.
TEST(VideoTool, BadFilesGiveZeroFalseOrASkippedFrame)
{
    VideoToolRig rig;
    TVideoTool& tool = rig.tool;
    const QString log = rig.file(QStringLiteral("run.V4LOG"));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("VelkorV4 Log File V1           \x1A") + QByteArray(200, '\x07'));
    }
    EXPECT_EQ(tool.GetFrameCount(log), 0);
    EXPECT_TRUE(tool.Status().contains(log)) << qPrintable(tool.Status());
    EXPECT_FALSE(tool.PlayFile(log, true));
    EXPECT_EQ(tool.GetFrameCount(rig.file(QStringLiteral("missing.avi"))), 0);
    tool.SeekFrame(0);   // nothing open: nothing happens

    // One good file, then the same cut short inside its last frame.
    const QString good = rig.file(QStringLiteral("bad-frame.avi"));
    {
        Avi::TWriter w;
        ASSERT_TRUE(w.Open(good, {320, 240, Avi::TCodec::Mjpeg, 25}));
        ASSERT_TRUE(w.AddFrame(VideoFrames::EncodeJpeg(numberedImage(0))));
        ASSERT_TRUE(w.AddFrame("not a picture"));
        ASSERT_TRUE(w.AddFrame(VideoFrames::EncodeJpeg(numberedImage(2))));
        ASSERT_TRUE(w.Close());
    }
    ASSERT_TRUE(tool.PlayFile(good, true));
    EXPECT_EQ(numberShown(tool), 0);
    tool.SeekFrame(1);
    EXPECT_EQ(numberShown(tool), 0);   // skipped: the last good frame stays
    EXPECT_TRUE(tool.Status().contains("Frame 1")) << qPrintable(tool.Status());
    tool.SeekFrame(2);
    EXPECT_EQ(numberShown(tool), 2);

    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    for (qsizetype cut : {qsizetype(10), qsizetype(100), bytes.size() / 2}) {
        const QString part = rig.file(QStringLiteral("cut%1.avi").arg(cut));
        QFile g(part);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(bytes.left(cut));
        g.close();
        const int64_t n = tool.GetFrameCount(part);
        EXPECT_LT(n, 3) << cut;
        Avi::TReader reader;
        const bool readable = reader.Open(part);
        EXPECT_EQ(tool.PlayFile(part, true), readable) << cut;
        if (!readable) {
            EXPECT_TRUE(tool.Status().contains(part)) << qPrintable(tool.Status());
        }
        for (int64_t k = 0; k <= n; ++k)
            tool.SeekFrame(k);
    }
}

// Played without rewinding, the file runs to its last frame and stops there.
TEST(VideoTool, PlayFileRunsToTheEnd)
{
    VideoToolRig rig;
    TVideoTool& tool = rig.tool;
    tool.resize(640, 480);
    const QString file = rig.file(QStringLiteral("play.avi"));
    {
        Avi::TWriter w;
        ASSERT_TRUE(w.Open(file, {320, 240, Avi::TCodec::Mjpeg, 25}));
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(w.AddFrame(VideoFrames::EncodeJpeg(numberedImage(k))));
        ASSERT_TRUE(w.Close());
    }
    ASSERT_TRUE(tool.PlayFile(file, false));
    EXPECT_EQ(tool.VideoSize(), QSize(320, 240));
    EXPECT_EQ(tool.VideoRect(), QRect(160, 120, 320, 240));
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return tool.CurrentFrame() == 3; }));
    EXPECT_EQ(numberShown(tool), 3);
    // Outside the picture the control stays black.
    const QImage whole = tool.grab().toImage();
    EXPECT_EQ(qGray(whole.pixel(10, 10)), 0);

    tool.SetVideoDisplay(TDisplayMethod::dmMaintainAspect);
    EXPECT_EQ(tool.VideoRect(), QRect(0, 0, 640, 480));
    EXPECT_EQ(numberShown(tool), 3);
}
