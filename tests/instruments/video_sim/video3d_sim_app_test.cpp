// The video simulator pane: the video recorded beside each log at the size and rate of its
// resolution table (read back from the file), the stored device and compressor, the menu and the
// Log Options popup, and the replayed video following the logger's frame.

#include "video3d_sim_fixture.h"

#include "core/avi_file.h"
#include "core/con_video_control.h"
#include "scene/simulator/d3d_world_widget.h"
#include "shell/tools/video_frames.h"
#include "shell/tools/video_tool.h"

#include "scene/world_fixture.h"
#include "support/video_control_msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <set>

namespace Video3DSimTest {

using namespace Video3DSimFixture;

// Records a log named Name: a few camera frames 100 ms apart, then the log stops.
void recordLog(SimConsole& c, const QString& Name, int Frames = 4)
{
    // A fatal assertion in this void helper only returns from the helper, so a failed start leaves
    // the calling test running and its later checks report what follows.
    ASSERT_TRUE(c.logger.LogOnFile(c.file(Name)));
    TestSupport::TTestVideoCapture* cap = c.cams.CaptureOf(0);
    ASSERT_NE(cap, nullptr);
    for (int i = 0; i < Frames; ++i)
        cap->Feed(i, int64_t(i) * 100000);
    c.logger.LogOff();
}

// Resolutions 0 to 2 fix both size and rate (320 x 240 at 5, 640 x 480 at 15, 800 x 600 at 30) and
// ignore the custom fields. Resolution 3 takes its size from customRes as an index into those
// three sizes and its rate from the setting, capped at 30. For example, {3, 1, 99} records 640 x
// 480 at 30.
TEST(Video3DSimApp, LogRecordsItsVideoAtTheResolutionsSizeAndRate)
{
    struct Case
    {
        int resolution, customRes, rate;
        QSize size;
        uint32_t fps;
    };
    const std::vector<Case> cases = {
        {0, 0, 5, {320, 240}, 5},     {1, 0, 5, {640, 480}, 15},   {2, 1, 5, {800, 600}, 30},
        {3, 2, 12, {800, 600}, 12},   {3, 0, 30, {320, 240}, 30},  {3, 1, 99, {640, 480}, 30},
    };
    // Each case builds a fresh console so stored settings and the AVI of one case cannot reach the
    // next.
    for (const Case& k : cases) {
        SimConsole c;
        c.addCamera();
        // Settings are written before form() because the pane reads them when it is made.
        c.video(QStringLiteral("VideoLogResolution"), k.resolution);
        c.video(QStringLiteral("VideoLogCustomRes"), k.customRes);
        c.video(QStringLiteral("VideoLogFrameRate"), k.rate);
        auto f = c.form();
        recordLog(c, QStringLiteral("Dive1"));
        EXPECT_FALSE(f->VideoTool()->Capturing()) << "stopping the log stops the recording";

        Avi::TReader r;
        ASSERT_TRUE(r.Open(c.file(QStringLiteral("Dive1.avi")))) << r.Error().toStdString();
        EXPECT_EQ(QSize(int(r.Info().Format.Width), int(r.Info().Format.Height)), k.size) << k.resolution;
        EXPECT_EQ(r.Info().Format.Fps, k.fps) << k.resolution;
        EXPECT_GT(r.FrameCount(), 0);
        // A non-empty asked list shows the pane asked the camera for a size rather than keeping
        // the 320 x 240 it delivers until asked.
        EXPECT_EQ(c.cams.CaptureOf(0)->asked.empty(), false);
    }
}

// The world's frame rate follows the recording rate. Fixed resolutions give their table rate, and
// the unknown resolution 7 gives 5 like resolution 0. A custom rate is kept between 1 and 30: rate
// 0 gives 1 and rate 99 gives 30.
TEST(Video3DSimApp, TheWorldIsDrawnNoFasterThanTheRecordingsRate)
{
    const struct
    {
        int resolution, rate, fps;
    } cases[] = {{0, 20, 5}, {1, 20, 15}, {2, 20, 30}, {3, 12, 12}, {3, 99, 30}, {3, 0, 1}, {7, 20, 5}};
    for (const auto& k : cases) {
        SimConsole c;
        c.video(QStringLiteral("VideoLogResolution"), k.resolution);
        c.video(QStringLiteral("VideoLogFrameRate"), k.rate);
        auto f = c.form();
        EXPECT_EQ(f->D3DWorld()->World().FrameRate(), k.fps) << k.resolution << " at " << k.rate;
    }
    // Log Options take effect at once.
    SimConsole c;
    auto f = c.form();
    f->LogOptionsItem()->trigger();
    auto* pop = qobject_cast<TfrmPopupVideo3DSimSetup*>(f->Pane().LogOptions.Form());
    ASSERT_NE(pop, nullptr);
    // Choosing resolution 1 changes the world's rate to 15 at once, with no save or reopen.
    pop->rbResolution[1]->click();
    EXPECT_EQ(f->D3DWorld()->World().FrameRate(), 15);
    // Resolution 3 comes first so the spin box value of 8 is the rate that applies.
    pop->rbResolution[3]->click();
    pop->seFrameRate->setValue(8);
    EXPECT_EQ(f->D3DWorld()->World().FrameRate(), 8);
}

TEST(Video3DSimApp, NoVideoWithoutLoggingEnabledAndAStopWithoutRecordingDoesNothing)
{
    SimConsole c;
    c.addCamera();
    c.video(QStringLiteral("VideoLogEnabled"), false);
    auto f = c.form();
    // The capture pointer is kept so the test can tell whether the video was rebuilt; a rebuilt
    // capture would be a different object.
    TestSupport::TTestVideoCapture* before = c.cams.CaptureOf(0);
    recordLog(c, QStringLiteral("Dive2"));
    EXPECT_FALSE(QFileInfo::exists(c.file(QStringLiteral("Dive2.avi"))));
    EXPECT_TRUE(QFileInfo::exists(c.file(QStringLiteral("Dive2.V4LOG"))));
    // The video was not rebuilt: the same capture runs on.
    EXPECT_EQ(c.cams.CaptureOf(0), before);
    EXPECT_TRUE(before->running);
}

TEST(Video3DSimApp, AnAviThatCannotBeMadeIsReportedAndTheLogGoesOn)
{
    SimConsole c;
    c.addCamera();
    // A folder named like the AVI blocks creating the file while leaving the log folder writable.
    ASSERT_TRUE(QDir(c.logDir.path()).mkdir(QStringLiteral("Dive3.avi")));   // a folder in the file's place
    auto f = c.form();
    ASSERT_TRUE(c.logger.LogOnFile(c.file(QStringLiteral("Dive3"))));
    EXPECT_TRUE(c.logger.IsLogging());
    EXPECT_FALSE(f->VideoTool()->Capturing());
    // The failure reaches the pane's message handler, which the fixture collects in messages; the
    // last message must name the blocked file.
    ASSERT_FALSE(c.messages.isEmpty());
    EXPECT_TRUE(c.messages.last().contains(QStringLiteral("Dive3.avi"))) << c.messages.last().toStdString();
    c.logger.LogOff();
    // The log itself kept recording despite the video failure.
    EXPECT_TRUE(QFileInfo(c.file(QStringLiteral("Dive3.V4LOG"))).size() > 0);
}

// The cameras are Bow (0) and Side (1). An empty or unknown source falls back to device 0, and a
// stored name selects its device. The compressor index is -1 when the stored name is not offered
// ("XVID") or when compression is disabled, even for a known name such as "DIB ".
TEST(Video3DSimApp, StoredSourceAndCompressorAreChosenAtTheFirstPaint)
{
    struct Case
    {
        const char* source;
        const char* compressor;
        bool enable;
        int device, codec;
    };
    const std::vector<Case> cases = {
        {"", "", true, 0, -1},           {"Gone", "MJPG", true, 0, 0},   {"Side", "DIB ", true, 1, 1},
        {"Side", "DIB ", false, 1, -1},  {"Bow", "XVID", true, 0, -1},
    };
    for (const Case& k : cases) {
        SimConsole c;
        c.addCamera(QStringLiteral("Bow"));
        c.addCamera(QStringLiteral("Side"));
        c.video(QStringLiteral("VideoSource"), QString::fromLatin1(k.source));
        c.video(QStringLiteral("VideoCompressor"), QString::fromLatin1(k.compressor));
        c.video(QStringLiteral("VideoCompressorEnable"), k.enable);
        auto f = c.form();
        EXPECT_EQ(f->VideoTool()->DeviceIndex(), k.device) << k.source;
        EXPECT_EQ(f->VideoTool()->CompressorIndex(), k.codec) << k.compressor;
    }

    // No device: nothing is chosen and "Source" stays off.
    SimConsole c;
    auto f = c.form();
    EXPECT_EQ(f->VideoTool()->DeviceIndex(), -1);
    f->PrepareMenu();
    EXPECT_FALSE(f->SourceItem()->isEnabled());
}

TEST(Video3DSimApp, MenuPopupAndSettings)
{
    SimConsole c;
    c.addCamera();
    // The popup position is stored under the pane key, while the log settings live under the Video
    // key.
    c.reg.WritePoint(SimPaneKey, QStringLiteral("VideoLogFormPosn"), QPoint(30, 40));
    auto f = c.form();
    EXPECT_TRUE(f->VideoTool()->isVisible());
    EXPECT_FALSE(f->D3DWorld()->isVisible()) << "the world is hidden until a scene is loaded";

    f->PrepareMenu();
    EXPECT_TRUE(f->SourceItem()->isEnabled());
    EXPECT_FALSE(f->ConfigItem()->isEnabled());
    EXPECT_FALSE(f->DisplayItem()->isEnabled());
    EXPECT_FALSE(f->CompressionItem()->isEnabled());
    EXPECT_TRUE(f->LogOptionsItem()->isEnabled());
    // Log Options are disabled while a log runs, so its size and rate cannot change during a
    // recording.
    ASSERT_TRUE(c.logger.LogOnFile(c.file(QStringLiteral("Busy"))));
    f->PrepareMenu();
    EXPECT_FALSE(f->LogOptionsItem()->isEnabled()) << "not while logging";
    c.logger.LogOff();
    f->PrepareMenu();

    // The popup edits the pane's fields and enables its custom controls with "Custom".
    f->LogOptionsItem()->trigger();
    auto* pop = qobject_cast<TfrmPopupVideo3DSimSetup*>(f->Pane().LogOptions.Form());
    ASSERT_NE(pop, nullptr);
    // The stored position (30, 40) is applied to the popup when it opens.
    EXPECT_EQ(pop->geometry().topLeft(), QPoint(30, 40));
    EXPECT_TRUE(pop->rbResolution[0]->isChecked());
    EXPECT_FALSE(pop->cbResolution->isEnabled());
    pop->rbResolution[3]->click();
    EXPECT_EQ(f->Pane().VideoLogResolution, 3);
    EXPECT_TRUE(pop->cbResolution->isEnabled());
    EXPECT_TRUE(pop->seFrameRate->isEnabled());
    pop->cbResolution->setCurrentIndex(2);
    pop->seFrameRate->setValue(12);
    EXPECT_EQ(f->Pane().VideoLogCustomRes, 2);
    EXPECT_EQ(f->Pane().VideoLogFrameRate, 12);
    // Unchecking logging disables the resolution group and the rate box together.
    pop->ckbLogEnabled->click();
    EXPECT_FALSE(f->Pane().VideoLogEnabled);
    EXPECT_FALSE(pop->rgResolution->isEnabled());
    EXPECT_FALSE(pop->seFrameRate->isEnabled());

    // VideoLogFormVisible is saved as true because the popup is open at this point. A preview
    // width of 320 is the camera's starting size.
    f->SaveSettings();
    EXPECT_TRUE(c.reg.ReadBool(SimPaneKey, QStringLiteral("VideoLogFormVisible"), false));
    EXPECT_EQ(c.reg.ReadInteger(SimVideoKey, QStringLiteral("VideoLogResolution"), 0), 3);
    EXPECT_EQ(c.reg.ReadInteger(SimVideoKey, QStringLiteral("VideoLogCustomRes"), 0), 2);
    EXPECT_EQ(c.reg.ReadInteger(SimVideoKey, QStringLiteral("VideoLogFrameRate"), 0), 12);
    EXPECT_FALSE(c.reg.ReadBool(SimVideoKey, QStringLiteral("VideoLogEnabled"), true));
    EXPECT_EQ(c.reg.ReadInteger(SimVideoKey, QStringLiteral("VideoPreviewWidth"), 0), 320);

    // The stored visibility is read but does not reopen the popup.
    f->LogOptionsItem()->trigger();
    EXPECT_FALSE(f->Pane().LogOptionsVisible());
    // The stored visibility is still true from the save above, but the rebuilt pane leaves the
    // popup closed and keeps only the values.
    f.reset();
    auto again = c.form();
    EXPECT_EQ(again->Pane().LogOptions.Form(), nullptr);
    EXPECT_EQ(again->Pane().VideoLogCustomRes, 2);
}

TEST(Video3DSimApp, EachReplayStepSeeksToTheLoggersFrame)
{
    SimConsole c;
    // A log of twelve records over 1.1 s and an AVI of eight frames beside it.
    ASSERT_TRUE(c.logger.LogOnFile(c.file(QStringLiteral("Replay"))));
    // Each record carries video frame index i for node 243 at the current clock, and the clock
    // then moves 100 ms, so twelve records span 1.1 s.
    for (uint32_t i = 1; i <= 12; ++i) {
        c.logger.LogMsg(VideoFrameIdx::Build(243, i, c.now).view());
        c.advanceMs(100);
    }
    c.logger.LogOff();
    {
        Avi::TWriter w;
        // The AVI is 64 x 48 at 5 fps with eight frames, fewer than the log's frame indices, so
        // later records point past its end.
        ASSERT_TRUE(w.Open(c.file(QStringLiteral("Replay.avi")), {64, 48, Avi::TCodec::Dib, 5}));
        QImage img(64, 48, QImage::Format_RGB32);
        for (int i = 0; i < 8; ++i) {
            // Each frame gets its own red level (0 to 210 in steps of 30), so the frames differ.
            img.fill(qRgb(i * 30, 0, 0));
            ASSERT_TRUE(w.AddFrame(VideoFrames::Encode(img, Avi::TCodec::Dib)));
        }
        ASSERT_TRUE(w.Close());
    }

    ASSERT_TRUE(c.logger.ReplayFromFile(c.file(QStringLiteral("Replay.V4LOG"))));
    // The pane is made in replay mode, after the replay is open, so it loads the AVI beside the
    // log.
    auto f = c.form(true);
    TVideoTool* tool = f->VideoTool();
    EXPECT_EQ(tool->VideoLength(), 8);
    std::set<int64_t> seen;
    for (int64_t i = 1; i < c.logger.RecordCount(); ++i) {
        c.logger.PlayRecord(i);
        // The shown frame is the logger's frame index clamped to the last AVI frame, 7. For
        // example, a record with index 10 shows frame 7.
        EXPECT_EQ(tool->CurrentFrame(), std::min<int64_t>(c.logger.VideoFrame(), 7)) << "record " << i;
        seen.insert(tool->CurrentFrame());
    }
    // At least six distinct frames must appear, so the video is not stuck on one frame.
    EXPECT_GE(seen.size(), 6u) << "the video moves with the replay";
    c.logger.CloseReplay();
}

TEST(Video3DSimApp, VideoControlMessagesShowTheWorldAndBringTheVideoBack)
{
    // The rig must outlive the console, so it is declared first and destroyed last.
    WorldTest::TWorldRig rig;   // a data folder of its own for the shipped scene
    SimConsole c;
    c.addCamera();
    auto f = c.form();
    ASSERT_TRUE(f->Pane().Control().Active());
    // Messages go to node 243, the node the fixture stores for this pane's head.
    const auto deliver = [&](const TConMsg& M) { c.ex.Send(nullptr, 243, false, M); };

    // Loading a scene shows the 3D world and hides and stops the live video.
    deliver(TestSupport::loadSimulationMsg(243, "SimV4_3.ini"));
    EXPECT_TRUE(f->D3DWorld()->World().Initialized()) << qPrintable(f->Pane().Control().SimulationStatus());
    EXPECT_TRUE(f->D3DWorld()->isVisible());
    EXPECT_FALSE(f->VideoTool()->isVisible());
    EXPECT_FALSE(f->VideoTool()->IsRunning());

    // Loading video tears the world down and brings back the running video. No prompt was raised
    // along the way.
    deliver(TestSupport::loadVideoMsg(243));
    EXPECT_FALSE(f->D3DWorld()->World().Initialized());
    EXPECT_FALSE(f->D3DWorld()->isVisible());
    EXPECT_TRUE(f->VideoTool()->isVisible());
    EXPECT_TRUE(f->VideoTool()->IsRunning());
    EXPECT_TRUE(rig.prompts.told.isEmpty());
}

} // namespace Video3DSimTest
