// The single-sonar window's video beside its logs: a test camera recorded at the log's frame rate
// into an ".avi" named after the log (and the chosen sound input into a ".wav"), what the panel
// and the logging switches decide, files that cannot be made, stored names turned back into
// indexes, and a real logger's replay naming the frame the panel shows. Then the "Log Options"
// dialog and the panel's menu, offscreen.

#include "core/avi_file.h"
#include "core/con_exchange.h"
#include "core/con_msg.h"
#include "core/registry_ctrl.h"
#include "log/logger.h"
#include "pellix/video/video_log.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/video/video_panel_form.h"
#include "pellix/video/video_setup_form.h"
#include "platform/reg_tree.h"
#include "shell/tools/video_frames.h"
#include "support/test_audio.h"
#include "support/test_video_devices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace PellixVideoLogTest {

using namespace Pellix;

// Gives the number TestSupport::ReadFrameNumber finds in a picture, or -1 for a null image.
// Converting to RGB32 first hands the reader 32-bit pixels with the row stride from bytesPerLine,
// whatever format decoding or the display produced.
int numberOf(const QImage& Image)
{
    if (Image.isNull())
        return -1;
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    return TestSupport::ReadFrameNumber(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine());
}

// The numbers of the pictures an AVI file holds.
std::vector<int> aviNumbers(const QString& File)
{
    std::vector<int> out;
    Avi::TReader r;
    // A file that will not open gives an empty list, which the tests read as "no video recorded";
    // each stored frame is decoded with the file's own format.
    if (!r.Open(File))
        return out;
    for (int64_t i = 0; i < r.FrameCount(); ++i)
        out.push_back(numberOf(VideoFrames::Decode(r.Frame(i), r.Info().Format)));
    return out;
}

// A view that keeps every call the video log makes on it, so a test can check pictures shown, each
// panel visibility asked for, the setup button, status texts and beeps.
struct RecordingPanel : TVideoPanelView
{
    std::vector<QImage> pictures;
    std::vector<bool> panel;     // every visibility asked for
    // Empty until the setup button's visibility is first set, then the latest value, so a test can
    // tell "never touched" from "hidden".
    std::optional<bool> button;
    QStringList statuses;
    int beeps = 0;

    void ShowPicture(const QImage& Image) override { pictures.push_back(Image); }
    void SetPanelVisible(bool Visible) override { panel.push_back(Visible); }
    void SetSetupButtonVisible(bool Visible) override { button = Visible; }
    void VideoStatus(const QString& Text) override { statuses << Text; }
    void Beep() override { ++beeps; }

    // -1 when nothing was shown, which never matches a real frame number.
    int lastNumber() const { return pictures.empty() ? -1 : numberOf(pictures.back()); }
};

const QString Cam = QStringLiteral("Cam");
const QString Small = QStringLiteral("RGB32 160x120");

// Each test gets a fresh hive, a temporary folder, a logger and one test camera, with the video
// log built on them. The field now is the one clock read by the logger, its replay twin and the
// video's FrameClock, so advancing it in feed moves log time and frame time together.
class PellixVideoLog : public ::testing::Test
{
protected:
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex, replayEx;
    QTemporaryDir dir;
    TDateTime now = DateTimeToDouble(QDateTime(QDate(2026, 5, 4), QTime(11, 0, 0)));
    TLogger logger;
    TestSupport::TTestVideoDevices cams;
    TestSupport::TestAudioDevices audio;
    RecordingPanel view;
    std::unique_ptr<TVideoLog> video;

    PellixVideoLog()
    {
        reg.SetRegPath(Pellix::PellixRootPath);
        setUp(logger, ex);
        // The two sizes become the formats "RGB32 160x120" and "RGB32 320x240", indexes 0 and 1 in
        // the format menu.
        cams.Add(Cam, {QSize(160, 120), QSize(320, 240)}, QSize(320, 240));
        // Mic is index 0 and Line index 1, the indexes the sound tests expect.
        audio.inputNames = {QStringLiteral("Mic"), QStringLiteral("Line")};
        video = std::make_unique<TVideoLog>(view, logger, &cams);
        video->FrameClock = [this] { return now; };
    }
    ~PellixVideoLog() override
    {
        // The log is turned off while the video log still exists, so the video log can finish its
        // recording at the log's end before it is destroyed.
        if (logger.IsLogging())
            logger.LogOff();
        video.reset();
    }

    // Sets up a recording logger and a replaying one the same way: registry off, the fixture's
    // registry control and a connection, then Loaded. Its clock reads now, so record times fall on
    // the frames' times.
    void setUp(TLogger& L, TConExchange& Ex)
    {
        L.UseRegistry = false;
        L.SetRegCtrl(&reg);
        L.SetConnection(&Ex);
        L.Loaded();
        L.Now = [this] { return now; };
    }

    // Settings naming the test camera at its smaller format. The other fields keep
    // TVideoSettings's defaults, which the tests show as video logging on at 5 frames a second,
    // with sound off.
    static TVideoSettings stored(bool PanelOn = true)
    {
        TVideoSettings s;
        s.VideoInputOn = PanelOn;
        s.VideoInput = Cam;
        s.VideoFormat = Small;
        return s;
    }

    QString file(const QString& Name, const char* Extension) const
    {
        return dir.filePath(Name + QLatin1String(Extension));
    }
    bool logOn(const QString& Name) { return logger.LogOnFile(dir.filePath(Name)); }

    // A record in the log at the present time, so that a replay walks through the log's span.
    void logRecord(uint32_t Id)
    {
        // A message header plus a 4-byte payload that carries Id at the payload's start.
        TConMsg m(uint16_t(ConMsgHeaderSize + 4));
        m.setTime(now);
        m.setTx(20);
        m.setRx(NodeConsole);
        m.setMsgType(mtHeadData);
        m.setSeq(SeqSingle);
        m.setNode(20);
        m.setU32(ConMsgHeaderSize, Id);
        logger.LogMsg(m.view());
    }

    // Count camera frames 40 ms apart (25 a second) from First, a record logged every fifth.
    void feed(int First, int Count)
    {
        for (int n = First; n < First + Count; ++n) {
            now += 40 / MsPerDay;
            // An ASSERT failing here returns only from feed, so the test carries on and reports
            // it.
            ASSERT_NE(cams.CaptureOf(0), nullptr);
            cams.CaptureOf(0)->Feed(n, int64_t(n) * 40000);
            // One record per fifth frame, only while logging, gives a replay records about 200 ms
            // apart to step through.
            if (logger.IsLogging() && n % 5 == 0)
                logRecord(uint32_t(n));
        }
    }

    // A log of Seconds of camera frames from First; its file.
    QString logFor(const QString& Name, int Seconds, int First = 1)
    {
        EXPECT_TRUE(logOn(Name));
        feed(First, Seconds * 25);
        const QString log = logger.FileName();
        logger.LogOff();
        return log;
    }
};

TEST_F(PellixVideoLog, TwentyFiveFramesASecondAtRateFiveWriteAboutFifty)
{
    video->LoadVideoSettings(stored());
    ASSERT_TRUE(video->Previewing());
    logFor(QStringLiteral("dive"), 10);

    const std::vector<int> frames = aviNumbers(file(QStringLiteral("dive"), ".avi"));
    // The tolerance allows one frame either way around 10 s × 5 a second = 50.
    EXPECT_NEAR(double(frames.size()), 50.0, 1.0);
    ASSERT_GE(frames.size(), 3u);
    // Due at 0, 200, 400 ... ms of the log: camera frames 1, 6, 11 (40, 240, 440 ms).
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 3), (std::vector<int>{1, 6, 11}));
    Avi::TReader r;
    ASSERT_TRUE(r.Open(file(QStringLiteral("dive"), ".avi")));
    EXPECT_EQ(r.Info().Format.Fps, 5u);
    EXPECT_EQ(QSize(int(r.Info().Format.Width), int(r.Info().Format.Height)), QSize(160, 120));
    // "DIB " is the code an empty codec setting reads back as (see StoredNamesComeBackAsIndexes).
    EXPECT_EQ(r.Info().Compression, QByteArray("DIB "));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("dive"), ".wav"))) << "sound is off by default";
    // All 250 fed frames reach the view, though only about one in five is written.
    EXPECT_EQ(view.lastNumber(), 250) << "every frame is shown";
    EXPECT_FALSE(video->AviCapturing);
    EXPECT_TRUE(view.statuses.isEmpty()) << view.statuses.join(QLatin1Char('|')).toStdString();
}

TEST_F(PellixVideoLog, NothingIsRecordedWithoutThePanelOrVideoLogging)
{
    // Each case turns off one of the two video switches while sound logging stays on. Neither file
    // may appear, and no sound device may open in either case.
    struct Case
    {
        const char* name;
        bool panel, videoLog, audioLog;
    };
    const Case cases[] = {
        {"panel_off", false, true, true},
        {"video_off", true, false, true},
    };
    for (const Case& k : cases) {
        TVideoSettings s = stored(k.panel);
        s.LogVideoEnable = k.videoLog;
        s.LogAudioEnable = k.audioLog;
        video->LoadVideoSettings(s);
        const QString name = QLatin1String(k.name);
        ASSERT_TRUE(logOn(name)) << k.name;
        // With the panel off there may be no capture to feed, so frames are fed only when one
        // exists.
        if (cams.CaptureOf(0))
            feed(1, 25);
        logger.LogOff();
        EXPECT_FALSE(QFileInfo::exists(file(name, ".avi"))) << k.name;
        EXPECT_FALSE(QFileInfo::exists(file(name, ".wav"))) << k.name;
    }
    EXPECT_TRUE(audio.openedDevices.empty());
}

TEST_F(PellixVideoLog, SoundComesFromTheChosenInputBesideTheVideo)
{
    TVideoSettings s = stored();
    s.LogAudioEnable = true;
    s.AudioInput = QStringLiteral("Line");
    video->LoadVideoSettings(s);
    ASSERT_TRUE(logOn(QStringLiteral("sound")));
    feed(1, 5);
    audio.record(QByteArray(300, 'a'));
    logger.LogOff();
    // AudioInput "Line" resolves to index 1 of the fixture's inputs, and only that device is
    // opened.
    EXPECT_EQ(audio.openedDevices, (std::vector<int>{1}));
    // The 300 bytes recorded during the log, on top of a fixed 46.
    EXPECT_EQ(QFileInfo(file(QStringLiteral("sound"), ".wav")).size(), 46 + 300);
    EXPECT_FALSE(aviNumbers(file(QStringLiteral("sound"), ".avi")).empty());
}

// A sound input that does not open, or a file that cannot be made where the log is: a status,
// and the log goes on with what can be recorded.
TEST_F(PellixVideoLog, FilesThatCannotBeMadeAreToldAndTheLogGoesOn)
{
    // Each case expects exactly one status starting with its text, and the log still written. One
    // second of frames gives 5 AVI frames at 5 a second, or none where the .avi name is blocked.
    struct Case
    {
        const char* name;
        const char* blocked;   // made a folder before the log starts
        bool canOpenSound;
        bool video;
        const char* status;
    };
    const Case cases[] = {
        {"nosound", nullptr, false, true, "No sound input"},
        {"wavdir", ".wav", true, true, "Cannot create "},
        {"avidir", ".avi", true, false, "No video is recorded with this log: "},
    };
    TVideoSettings s = stored();
    s.LogAudioEnable = true;
    video->LoadVideoSettings(s);
    for (const Case& k : cases) {
        const QString name = QLatin1String(k.name);
        if (k.blocked) {
            // A folder already holding the file's name makes creating that file fail.
            ASSERT_TRUE(QDir(dir.path()).mkdir(name + QLatin1String(k.blocked)));
        }
        audio.canOpen = k.canOpenSound;
        view.statuses.clear();
        ASSERT_TRUE(logOn(name)) << k.name;
        feed(1, 25);
        logRecord(1);
        EXPECT_TRUE(logger.IsLogging()) << k.name;
        ASSERT_EQ(view.statuses.size(), 1) << k.name << ": " << view.statuses.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(view.statuses[0].startsWith(QLatin1String(k.status))) << view.statuses[0].toStdString();
        const QString log = logger.FileName();
        logger.LogOff();
        EXPECT_GT(QFileInfo(log).size(), 0) << k.name;
        EXPECT_EQ(aviNumbers(file(name, ".avi")).size(), k.video ? 5u : 0u) << k.name;
        // Skipped only where the .wav name is a folder, which isFile would reject anyway. In the
        // other cases no sound file may be left.
        if (!k.blocked || QLatin1String(k.blocked) != QLatin1String(".wav")) {
            EXPECT_FALSE(QFileInfo(file(name, ".wav")).isFile()) << k.name;
        }
    }
}

// Switching the panel off in the middle of a log stops the frames, never the file: the log's end
// still finishes it, and the next log gets a video of its own.
TEST_F(PellixVideoLog, PanelSwitchedOffDuringALogStillFinishesItsVideo)
{
    video->LoadVideoSettings(stored());
    ASSERT_TRUE(logOn(QStringLiteral("first")));
    feed(1, 25);
    // Switching the panel off mid-log drops the camera connection and asks for the panel hidden.
    video->VideoPanelClick(false);
    EXPECT_FALSE(video->Connected());
    EXPECT_EQ(view.panel.back(), false);
    logger.LogOff();
    EXPECT_FALSE(video->AviCapturing);
    Avi::TReader r;
    ASSERT_TRUE(r.Open(file(QStringLiteral("first"), ".avi")));
    EXPECT_TRUE(r.Info().Indexed) << "the file was closed with its index";
    // 25 frames over one second at 5 a second.
    EXPECT_EQ(r.FrameCount(), 5);
    r.Close();

    // Switching back on reconnects the camera, so the next log records again.
    video->VideoPanelClick(true);
    ASSERT_TRUE(video->Previewing());
    logFor(QStringLiteral("second"), 1, 100);
    // Frames 100 to 124 at 5 a second: every fifth, from the first.
    EXPECT_EQ(aviNumbers(file(QStringLiteral("second"), ".avi")), (std::vector<int>{100, 105, 110, 115, 120}));
}

TEST_F(PellixVideoLog, StoredNamesComeBackAsIndexes)
{
    // With "Mic" listed twice, a stored audio name resolves to its last occurrence, index 2.
    audio.inputNames = {QStringLiteral("Mic"), QStringLiteral("Line"), QStringLiteral("Mic")};
    cams.Add(QStringLiteral("Other"), {QSize(64, 48)}, QSize(64, 48));
    struct Case
    {
        QString input, format, audioName, codec;
        int inputIdx, formatIdx, audioIdx;
        QString codecBack;
    };
    // An unknown format falls back to index 0, and so does an unknown or empty sound name. An
    // unknown or empty camera gives -1 and no preview, and "Other" is index 1 as the second camera
    // added.
    const Case cases[] = {
        {Cam, QStringLiteral("RGB32 320x240"), QStringLiteral("Mic"), QString(), 0, 1, 2, QStringLiteral("DIB ")},
        {QStringLiteral("Other"), QStringLiteral("RGB32 1x1"), QStringLiteral("Gone"), QStringLiteral("MJPG"), 1, 0, 0,
         QStringLiteral("MJPG")},
        {QString(), QString(), QString(), QString(), -1, 0, 0, QStringLiteral("DIB ")},
    };
    for (const Case& k : cases) {
        TVideoSettings s = stored();
        s.VideoInput = k.input;
        s.VideoFormat = k.format;
        s.AudioInput = k.audioName;
        s.VideoCodec = k.codec;
        video->LoadVideoSettings(s);
        EXPECT_EQ(video->VideoInputIdx, k.inputIdx) << k.input.toStdString();
        EXPECT_EQ(video->VideoFormatIdx, k.formatIdx) << k.format.toStdString();
        EXPECT_EQ(video->AudioInputIdx, k.audioIdx) << k.audioName.toStdString();
        EXPECT_EQ(video->AudioRecorder().Device(), k.audioIdx);
        EXPECT_EQ(video->VideoSourceIdx, 0);
        EXPECT_EQ(video->Values.VideoCodec, k.codecBack);
        EXPECT_EQ(video->Settings().VideoCodec, k.codecBack) << "an empty codec is saved as uncompressed";
        EXPECT_EQ(video->Previewing(), k.inputIdx >= 0);
    }
}

// A stored camera that is no longer there: nothing selected, no preview, the panel on but
// black, and a log without video.
TEST_F(PellixVideoLog, AnAbsentDeviceSelectsNothingAndPreviewsNothing)
{
    TVideoSettings s = stored();
    s.VideoInput = QStringLiteral("Unplugged");
    video->LoadVideoSettings(s);
    EXPECT_EQ(video->VideoInputIdx, -1);
    EXPECT_TRUE(video->Values.VideoInputOn);
    EXPECT_FALSE(video->Connected());
    EXPECT_FALSE(video->Previewing());
    // The menu lists the camera that is present but checks none, and formats are disabled with no
    // input selected.
    const TVideoMenu m = video->VideoMenuPopup();
    EXPECT_EQ(m.Inputs, QStringList{Cam});
    EXPECT_EQ(m.InputChecked, -1);
    EXPECT_FALSE(m.FormatsEnabled);
    ASSERT_TRUE(logOn(QStringLiteral("blind")));
    logger.LogOff();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("blind"), ".avi")));
    // A log with no camera writes no video and reports no status.
    EXPECT_TRUE(view.statuses.isEmpty());

    // Choosing the camera in the menu brings the preview.
    video->InputItemClick(0);
    EXPECT_EQ(video->Values.VideoInput, Cam);
    EXPECT_TRUE(video->Previewing());
}

// The menu: no input sources here, so "Video Source" is disabled; a camera's property pages
// cannot be shown: each beeps and the preview starts again.
TEST_F(PellixVideoLog, MenuSourcesAndPropertyPages)
{
    video->LoadVideoSettings(stored());
    const TVideoMenu m = video->VideoMenuPopup();
    EXPECT_EQ(m.Formats, (QStringList{Small, QStringLiteral("RGB32 320x240")}));
    EXPECT_TRUE(m.FormatsEnabled);
    EXPECT_EQ(m.FormatChecked, 0);
    EXPECT_TRUE(m.Sources.isEmpty());
    EXPECT_FALSE(m.SourcesEnabled);
    EXPECT_EQ(m.Audio, (QStringList{QStringLiteral("Mic"), QStringLiteral("Line")}));
    EXPECT_EQ(m.AudioChecked, 0);

    video->VideoConfigureClick();
    // Configure gives two beeps, and Display adds one, three in all. The capture is running again
    // after each.
    EXPECT_EQ(view.beeps, 2);
    EXPECT_TRUE(video->Previewing());
    ASSERT_NE(cams.CaptureOf(0), nullptr);
    EXPECT_TRUE(cams.CaptureOf(0)->running);
    video->VideoDisplayClick();
    EXPECT_EQ(view.beeps, 3);
    EXPECT_TRUE(video->Previewing());

    // Menu choices take effect at once, in Values and in the recorder's device.
    video->AudioItemClick(1);
    EXPECT_EQ(video->Values.AudioInput, QStringLiteral("Line"));
    EXPECT_EQ(video->AudioRecorder().Device(), 1);
    video->FormatItemClick(1);
    EXPECT_EQ(video->Values.VideoFormat, QStringLiteral("RGB32 320x240"));
    EXPECT_TRUE(video->Previewing());
}

// A log recorded by the video, replayed through a real logger: the panel shows, the button hides,
// each record shows the frame the logger names; the end of the replay puts the panel back.
TEST_F(PellixVideoLog, ReplayShowsTheFrameTheLoggerNames)
{
    video->LoadVideoSettings(stored());
    const QString log = logFor(QStringLiteral("replayed"), 4);
    const std::vector<int> frames = aviNumbers(file(QStringLiteral("replayed"), ".avi"));
    // 4 s at 5 a second.
    ASSERT_NEAR(double(frames.size()), 20.0, 1.0);

    TLogger player;
    setUp(player, replayEx);
    RecordingPanel shown;
    // A second video log on the replaying logger, with its panel switch stored off, so showing the
    // panel can only come from the replay.
    TVideoLog replay(shown, player, &cams);
    replay.LoadVideoSettings(stored(false));
    // The logger's close hook reaches the video log, which puts the panel and button back.
    player.OnReplayClose = [&](TLogger*) { replay.ReplayClosed(); };
    // Calls made while loading settings are cleared, so only the replay's calls are counted.
    shown.panel.clear();
    shown.pictures.clear();

    ASSERT_TRUE(player.ReplayFromFile(log));
    ASSERT_TRUE(player.HasVideo());
    EXPECT_EQ(shown.panel, std::vector<bool>{true});
    EXPECT_EQ(shown.button, std::optional<bool>(false));
    std::set<int> seen;
    // Record 0 is left as the replay opens it, and later records are played by hand. A frame index
    // past the AVI's end is skipped, as the file holds no picture there.
    for (int64_t i = 0; i < player.RecordCount(); ++i) {
        if (i > 0)
            player.PlayRecord(i);
        const int64_t f = player.VideoFrame();
        if (f < int64_t(frames.size())) {
            EXPECT_EQ(replay.ShownFrame(), f) << "record " << i;
            EXPECT_EQ(shown.lastNumber(), frames[size_t(f)]) << "record " << i;
            seen.insert(shown.lastNumber());
        }
    }
    // More than 10 distinct numbers out of about 20 frames shows the picture changing as records
    // advance.
    EXPECT_GT(seen.size(), 10u) << "the pictures follow the replay";
    EXPECT_EQ(shown.panel.size(), 1u) << "the video is opened once";

    player.CloseReplay();
    EXPECT_EQ(shown.button, std::optional<bool>(true));
    EXPECT_EQ(shown.panel.back(), false) << "the panel goes back to the video switch";
    // -1 means no frame is shown after the replay closes.
    EXPECT_EQ(replay.ShownFrame(), -1);
}

// A replay without video, or with a file beside it that is no video: the panel stays as it was.
TEST_F(PellixVideoLog, ReplayWithoutReadableVideoLeavesThePanel)
{
    TVideoSettings s = stored();
    s.LogVideoEnable = false;
    video->LoadVideoSettings(s);
    // With video logging off, neither log gets an AVI. "broken" then gets 300 bytes of junk under
    // its AVI name.
    const QString plain = logFor(QStringLiteral("plain"), 1);
    const QString broken = logFor(QStringLiteral("broken"), 1);
    {
        QFile f(file(QStringLiteral("broken"), ".avi"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, 'x'));
    }
    TLogger player;
    setUp(player, replayEx);
    RecordingPanel shown;
    TVideoLog replay(shown, player, &cams);
    // One player and one view replay both logs in turn, and neither replay may touch the panel,
    // the button or the pictures.
    for (const QString& log : {plain, broken}) {
        ASSERT_TRUE(player.ReplayFromFile(log));
        for (int64_t i = 1; i < player.RecordCount(); ++i)
            player.PlayRecord(i);
        EXPECT_TRUE(shown.panel.empty()) << log.toStdString();
        EXPECT_FALSE(shown.button.has_value()) << log.toStdString();
        EXPECT_TRUE(shown.pictures.empty()) << log.toStdString();
        player.CloseReplay();
    }
}

// --- the panel and the "Log Options" dialog, offscreen ----------------------------------------

TEST_F(PellixVideoLog, LogOptionsShowAndApplyAtOnce)
{
    video->LoadVideoSettings(stored());
    // "DIB " is set directly so the compression field shows it as "None".
    video->Values.VideoCodec = QStringLiteral("DIB ");
    TfrmVideoSetup dlg(nullptr, *video, false);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Log Options"));
    EXPECT_TRUE(dlg.ckbVideoLogEnabled->isChecked());
    EXPECT_FALSE(dlg.ckbAudioLogEnabled->isChecked());
    EXPECT_EQ(dlg.seFrameRate->value(), 5);
    EXPECT_EQ(dlg.seFrameRate->minimum(), 1);
    EXPECT_EQ(dlg.seFrameRate->maximum(), 30);
    EXPECT_EQ(dlg.edComp->text(), QStringLiteral("None"));
    EXPECT_TRUE(dlg.butSetComp->isEnabled());
    EXPECT_EQ(dlg.cmbLogRes->count(), 2);
    EXPECT_EQ(dlg.cmbLogRes->currentIndex(), 0);

    // Each control writes to the video log's values at once, with no OK step.
    dlg.seFrameRate->setValue(12);
    EXPECT_EQ(video->Values.VideoLogFrameRate, 12);
    // The resolution list is the format list, so index 1 selects "RGB32 320x240".
    dlg.cmbLogRes->setCurrentIndex(1);
    EXPECT_EQ(video->VideoFormatIdx, 1);
    EXPECT_EQ(video->Values.VideoFormat, QStringLiteral("RGB32 320x240"));
    dlg.ckbAudioLogEnabled->click();
    EXPECT_TRUE(video->Values.LogAudioEnable);

    // Unticking compression disables both codec controls.
    dlg.ckbCompression->click();
    EXPECT_FALSE(video->Values.VideoCompressorEnable);
    EXPECT_FALSE(dlg.butSetComp->isEnabled());
    EXPECT_FALSE(dlg.edComp->isEnabled());

    // Turning video logging off disables every control that only concerns video.
    dlg.ckbVideoLogEnabled->click();
    EXPECT_FALSE(video->Values.LogVideoEnable);
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.seFrameRate, dlg.ckbCompression, dlg.butSetComp, dlg.cmbLogRes})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
}

// "Set Codec": the code chosen, or none when the choice is cancelled (read back as uncompressed
// at the next start); on a window that stays on top the button also closes the dialog.
TEST_F(PellixVideoLog, SetCodecTakesTheChoiceOrNothing)
{
    video->LoadVideoSettings(stored());
    struct Case
    {
        QString chosen, text;
    };
    const Case cases[] = {{QStringLiteral("MJPG"), QStringLiteral("MJPG")},
                          {QStringLiteral("DIB "), QStringLiteral("None")},
                          {QString(), QString()}};
    TfrmVideoSetup dlg(nullptr, *video, false);
    dlg.show();
    for (const Case& k : cases) {
        // The codec choice comes from the OnChooseCodec hook, and an empty result is a cancelled
        // choice. Cancelling leaves the codec empty and the field blank.
        dlg.OnChooseCodec = [&] { return k.chosen; };
        dlg.butSetComp->click();
        EXPECT_EQ(video->Values.VideoCodec, k.chosen);
        EXPECT_EQ(dlg.edComp->text(), k.text);
        EXPECT_TRUE(dlg.isVisible());
    }
    TVideoSettings again = video->Settings();
    EXPECT_TRUE(again.VideoCodec.isEmpty());
    video->LoadVideoSettings(again);
    EXPECT_EQ(video->Values.VideoCodec, QStringLiteral("DIB "));

    // The third argument makes the dialog act as on a stay-on-top window, where Set Codec accepts
    // and hides it.
    TfrmVideoSetup onTop(nullptr, *video, true);
    onTop.OnChooseCodec = [] { return QStringLiteral("MJPG"); };
    onTop.show();
    onTop.butSetComp->click();
    EXPECT_EQ(onTop.result(), int(QDialog::Accepted));
    EXPECT_FALSE(onTop.isVisible());
}

TEST_F(PellixVideoLog, PanelMenuAndLogOptions)
{
    TVideoPanelForm panel(nullptr, logger, &cams);
    panel.Video().LoadVideoSettings(stored());
    panel.show();
    ASSERT_TRUE(panel.Video().Previewing());
    // Frame 7 fed with timestamp 0 shows on the panel's display at once.
    cams.CaptureOf(0)->Feed(7, 0);
    EXPECT_EQ(numberOf(panel.Display()->Image()), 7);
    EXPECT_EQ(panel.SetupButton()->toolTip(), QStringLiteral("Change Settings"));

    // The menu is filled before its entries are read. Only visible entries are compared, and
    // submenus are found by caption.
    panel.PrepareVideoMenu();
    QStringList shownEntries;
    QMenu* source = nullptr;
    QMenu* input = nullptr;
    for (QAction* a : panel.VideoMenu()->actions()) {
        if (a->isVisible())
            shownEntries << a->text();
        if (a->text() == QLatin1String("Video Source"))
            source = a->menu();
        if (a->text() == QLatin1String("Video Input"))
            input = a->menu();
    }
    EXPECT_EQ(shownEntries, (QStringList{QStringLiteral("Video Input"), QStringLiteral("Audio Input"),
                                         QStringLiteral("Video Source"), QStringLiteral("Video Configure"),
                                         QStringLiteral("Video Display"), QStringLiteral("Log Options")}));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->isEnabled());
    ASSERT_NE(input, nullptr);
    // One camera gives one input entry, and it is checked.
    ASSERT_EQ(input->actions().size(), 1);
    EXPECT_TRUE(input->actions()[0]->isChecked());

    bool opened = false;
    panel.OnLogOptions = [&](QDialog& d) {
        opened = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Log Options"));
    };
    // Log Options is the last action, and the OnLogOptions hook receives the dialog it opens.
    panel.VideoMenu()->actions().last()->trigger();
    EXPECT_TRUE(opened);

    // The panel's switch goes to the window's dock through the hook.
    std::vector<bool> dock;
    panel.OnPanelVisible = [&](bool v) { dock.push_back(v); };
    panel.Video().VideoPanelClick(false);
    EXPECT_EQ(dock, std::vector<bool>{false});
    // Losing the camera also clears the picture on the display.
    EXPECT_TRUE(panel.Display()->Image().isNull()) << "the display is cleared when the camera goes";
}

} // namespace PellixVideoLogTest
