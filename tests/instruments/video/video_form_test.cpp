// The Video pane's form offscreen: the system's cameras (none in CI) leave the menus empty and a
// log gets no video file, with the reason in the status; a test camera's frames reach the
// picture; the Log Options popup edits the pane's choices.

#include "video_pane_fixture.h"

#include "instruments/video/video_form.h"
#include "media/qt_video_devices.h"
#include "shell/tools/video_tool.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace VideoFormTest {

using namespace VideoPaneFixture;

// Owns a video form built on a console rig with a given device list, and counts each OnBeep call.
struct VideoFormOnConsole
{
    std::unique_ptr<TbaVideoForm> form;
    int beeps = 0;

    VideoFormOnConsole(VideoConsole& C, TVideoDevices* Devices)
    {
        form = std::make_unique<TbaVideoForm>(TAppFormArgs{nullptr, &C.reg, VideoAppKey, QStringLiteral("Video"), false},
                                              C.parts(C.ex), &C.logger, Devices);
        form->OnBeep = [this] { ++beeps; };
        form->resize(400, 300);
        form->show();
        // A real first paint, so a later grab of a child is not taken for it.
        (void)form->grab();
    }
};

// Skipped where the machine has a camera. With no inputs, the input and source menus are disabled
// and both property-page items beep. Logging makes no video file and reports the reason exactly
// once, and Log Options is disabled only while a log runs.
TEST(VideoPane, FormWithoutCamerasHasEmptyMenusAndSaysWhyALogHasNoVideo)
{
    TQtVideoDevices system;
    if (!system.Inputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    VideoConsole c;
    VideoFormOnConsole f(c, &system);
    f.form->PrepareMenu();
    EXPECT_TRUE(f.form->InputMenu()->isEmpty());
    EXPECT_FALSE(f.form->InputMenu()->isEnabled());
    EXPECT_FALSE(f.form->SourceMenu()->isEnabled());
    EXPECT_TRUE(f.form->LogOptionsItem()->isEnabled());
    f.form->ConfigureItem()->trigger();
    f.form->DisplayItem()->trigger();
    EXPECT_EQ(f.beeps, 2) << "no property pages: both beep";

    QStringList said;
    // OnAppMessage is hooked before logging starts so that no message from the log's start or end
    // is missed.
    f.form->OnAppMessage = [&said](TBasicAppForm*, const QString& Text) { said << Text; };
    ASSERT_TRUE(c.logOn(QStringLiteral("nocam")));
    f.form->PrepareMenu();
    EXPECT_FALSE(f.form->LogOptionsItem()->isEnabled()) << "not while logging";
    c.logger.LogOff();
    EXPECT_FALSE(QFileInfo::exists(c.avi(QStringLiteral("nocam"))));
    EXPECT_EQ(said.filter(QStringLiteral("No video is recorded with this log: ")).size(), 1) << said.join('|').toStdString();
}

// With the test camera, frame 77 fed to the capture shows in the picture.
TEST(VideoPane, FormShowsTheCameraAndItsLogOptionsEditThePane)
{
    VideoConsole c;
    c.addCamera();
    VideoFormOnConsole f(c, &c.cams);
    f.form->PrepareMenu();
    ASSERT_EQ(f.form->InputMenu()->actions().size(), 1);
    EXPECT_TRUE(f.form->InputMenu()->actions()[0]->isChecked());
    ASSERT_NE(c.capture(), nullptr);
    c.capture()->Feed(77, 0);
    EXPECT_EQ(videoNumberOf(f.form->Picture()->grab().toImage()), 77);

    // Each Log Options control writes straight into the pane: the second format, the second codec
    // item and the two checkboxes, which also disable the controls that depend on them.
    f.form->ToggleLogOptions();
    TfrmPopupVideoSetup* p = f.form->LogOptionsForm();
    ASSERT_NE(p, nullptr);
    TVideoPane& pane = f.form->Pane();
    EXPECT_EQ(p->edComp->text(), QStringLiteral("None"));
    EXPECT_EQ(p->cmbLogRes->count(), 2);
    p->cmbLogRes->setCurrentIndex(1);
    EXPECT_EQ(pane.VideoFormat, QStringLiteral("RGB32 320x240"));
    p->codecMenu->actions().at(1)->trigger();
    EXPECT_EQ(pane.VideoCodec, QStringLiteral("MJPG"));
    EXPECT_EQ(p->edComp->text(), QStringLiteral("MJPG"));
    p->ckbCompression->setChecked(false);
    EXPECT_FALSE(pane.CompressorEnable);
    EXPECT_FALSE(p->butSetComp->isEnabled());
    p->ckbVidLogEnabled->setChecked(false);
    EXPECT_FALSE(pane.VideoLogEnabled);
    EXPECT_FALSE(p->cmbLogRes->isEnabled());
    f.form->ToggleLogOptions();
}

// RegisterVideoApp fills the atVideo slot of AppFormClasses with a factory, and calling that
// factory must yield a TbaVideoForm.
TEST(VideoPane, RegisteredAsTheFormOfVideoPanes)
{
    RegisterVideoApp();
    ASSERT_TRUE(AppFormClasses()[atVideo]);
    VideoConsole c;
    std::unique_ptr<TBasicAppForm> form(
        AppFormClasses()[atVideo](TAppFormArgs{nullptr, &c.reg, VideoAppKey, QStringLiteral("Video"), false}));
    EXPECT_NE(qobject_cast<TbaVideoForm*>(form.get()), nullptr);
}

} // namespace VideoFormTest
