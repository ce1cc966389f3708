#pragma once

// A console for Video panes: settings in a hive of their own with the pane's head key, an
// exchange with a logger whose clock the test moves, one for replays, test cameras and sound
// devices, and a recording view that keeps every picture shown.

#include "core/con_exchange.h"
#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/video/video_pane.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "shell/console_parts.h"
#include "support/recording_node.h"
#include "support/recording_pane_view.h"
#include "support/test_audio.h"
#include "support/test_video_devices.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace VideoPaneFixture {

constexpr TNodes VideoNode = 241;
inline const QString VideoAppKey = QStringLiteral("Apps\\Video\\Video");
inline const QString VideoHeadKey = QStringLiteral("Heads\\VideoControl");

// The number a test camera's picture carries; -1 for none (or a blank picture).
inline int videoNumberOf(const QImage& Image)
{
    if (Image.isNull())
        return -1;
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    return TestSupport::ReadFrameNumber(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine());
}

struct VideoRecordingView : TestSupport::TRecordingPaneView<TVideoPaneView>
{
    std::vector<QImage> pictures;
    int beeps = 0;

    void ShowPicture(const QImage& Image) override
    {
        Calls << QStringLiteral("ShowPicture");
        pictures.push_back(Image);
    }
    void Beep() override { ++beeps; }

    // The numbers of the pictures shown, blanks left out.
    std::vector<int> numbers() const
    {
        std::vector<int> out;
        for (const QImage& p : pictures)
            if (!p.isNull())
                out.push_back(videoNumberOf(p));
        return out;
    }
};

struct VideoConsole
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TConExchange replayEx;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TTimerList timers;
    QTemporaryDir logDir;
    TDateTime now = DateTimeToDouble(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)));
    TLogger logger;
    TestSupport::TTestVideoDevices cams;
    TestSupport::TestAudioDevices audio;

    VideoConsole()
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        reg.WriteInteger(VideoHeadKey, QStringLiteral("Node"), VideoNode);
        reg.WriteInteger(VideoHeadKey, QStringLiteral("Priority"), 128);
        reg.WriteByte(VideoHeadKey, QStringLiteral("AppClass"), atVideo);
        setUpLogger(logger, ex);
    }
    ~VideoConsole()
    {
        if (logger.IsLogging())
            logger.LogOff();
    }
    VideoConsole(const VideoConsole&) = delete;
    VideoConsole& operator=(const VideoConsole&) = delete;

    void setUpLogger(TLogger& L, TConExchange& Ex)
    {
        L.UseRegistry = false;
        L.SetRegCtrl(&reg);
        L.SetConnection(&Ex);
        L.Loaded();
        L.Now = [this] { return now; };
    }

    TConsoleParts parts(TBasicConExchange& Ex)
    {
        TConsoleParts p;
        p.Connection = &Ex;
        p.Clock = &clock;
        p.Timers = &timers;
        p.RegCtrl = &reg;
        return p;
    }

    void give(VideoRecordingView& V, bool Replaying = false)
    {
        V.Settings = &reg;
        V.Key = VideoAppKey;
        V.HeadKey = VideoHeadKey;
        V.Replaying = Replaying;
    }

    // A camera whose first format is 160 x 120; it delivers 320 x 240.
    int addCamera() { return cams.Add(QStringLiteral("Cam"), {QSize(160, 120), QSize(320, 240)}, QSize(320, 240)); }
    TestSupport::TTestVideoCapture* capture(int Camera = 0) { return cams.CaptureOf(Camera); }

    void advanceMs(double Ms) { now += Ms / MsPerDay; }
    bool logOn(const QString& Name) { return logger.LogOnFile(logDir.filePath(Name)); }
    QString avi(const QString& Name) const { return logDir.filePath(Name + QStringLiteral(".avi")); }

    // The frame marks of a log, in order.
    std::vector<uint32_t> marksOf(const QString& LogFile);
};

// A pane on the console, its settings read as after the first paint.
struct LivePane
{
    VideoRecordingView view;
    std::unique_ptr<TVideoPane> pane;

    LivePane(VideoConsole& C, TBasicConExchange& Ex, TLogger& L, bool Replaying = false)
    {
        C.give(view, Replaying);
        pane = std::make_unique<TVideoPane>(view, C.parts(Ex), &L, &C.cams);
        pane->AfterFirstPaint();
    }
};

// Plays File through Player record by record (the opening plays the first); Each runs after
// every record.
inline bool videoPlay(TLogger& Player, const QString& File, const std::function<void()>& Each = {})
{
    if (!Player.ReplayFromFile(File))
        return false;
    if (Each)
        Each();
    for (int64_t i = 1; i < Player.RecordCount(); ++i) {
        Player.PlayRecord(i);
        if (Each)
            Each();
    }
    Player.CloseReplay();
    return true;
}

inline std::vector<uint32_t> VideoConsole::marksOf(const QString& LogFile)
{
    TConExchange rex;
    TLogger player;
    setUpLogger(player, rex);
    TestSupport::TRecordingNode marks{"marks", VideoNode, 1};
    marks.SetConnection(&rex);
    marks.SetActive(true);
    std::vector<uint32_t> out;
    if (!videoPlay(player, LogFile))
        return out;
    for (const TConMsg& m : marks.Messages())
        if (m.MsgType() == mtVideoFrameIdx)
            out.push_back(m.view().u32(VideoFrameIdx::FrameAt));
    return out;
}

} // namespace VideoPaneFixture
