/*
 * Holds the video simulator's settings and behaviour, reaching widgets only through
 * TVideo3DSimView. Video3DSim turns a resolution choice (three presets or custom) into a capture
 * size and frame rate. Start loads the settings, applies the scene frame rate and activates the
 * control node. AfterFirstPaint either plays the log's video on replay or selects the stored
 * device and compressor, then subscribes once to the logger's state and video-position lists.
 * While a log records, video is captured to an .avi beside it; on replay the shown frame follows
 * the logger's frame.
 */
#include "instruments/video_sim/video3d_sim_pane.h"

#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/capture_source/video_config.h"
#include "log/logger.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString Video3DSimKey = QStringLiteral("Video");

// Presets index both tables; the custom choice takes only a size from this table and supplies its
// own rate.
const QSize video3DSimSizes[] = {{320, 240}, {640, 480}, {800, 600}};
constexpr int video3DSimRates[] = {5, 15, 30};

} // namespace

// --- Video3DSim --------------------------------------------------------------------------------

std::optional<Video3DSim::TCaptureFormat> Video3DSim::CaptureFormat(int Resolution, int CustomRes, int Rate)
{
    // Example: Resolution 1 gives 640x480 at 15; custom with CustomRes 2 gives 800x600 with Rate
    // clamped into MinFrameRate..MaxFrameRate; anything else, such as CustomRes 3, gives nullopt.
    if (Resolution >= vrLow && Resolution < vrCustom)
        return TCaptureFormat{video3DSimSizes[Resolution], video3DSimRates[Resolution]};
    if (Resolution == vrCustom && CustomRes >= 0 && CustomRes < int(std::size(video3DSimSizes)))
        return TCaptureFormat{video3DSimSizes[CustomRes], std::clamp(Rate, MinFrameRate, MaxFrameRate)};
    return std::nullopt;
}

QStringList Video3DSim::ResolutionNames()
{
    return {QStringLiteral("Low (320x240 5fps)"), QStringLiteral("Med (640x480 15fps)"),
            QStringLiteral("High (800x600 30fps)"), QStringLiteral("Custom")};
}

QStringList Video3DSim::CustomResNames()
{
    return {QStringLiteral("320x240"), QStringLiteral("640x480"), QStringLiteral("800x600")};
}

// --- TVideo3DSimPane ---------------------------------------------------------------------------

TVideo3DSimPane::TVideo3DSimPane(TVideo3DSimView& View, const TConsoleParts& Parts)
    : view(View), parts(Parts), control(std::make_unique<TConVideoControl>())
{
    // The view must answer PaneHeadKey and PaneSettings already, so the form builds the pane after
    // its widgets.
    control->Key = view.PaneHeadKey();
    control->RegCtrl = view.PaneSettings();
    control->TimeNow = parts.Clock;
    control->TimerList = parts.Timers;
    control->SetConnection(parts.Connection);
    // These names match the values LoadSettings and SaveSettings use under the pane key.
    LogOptions.SetNames(QStringLiteral("VideoLogFormPosn"), QStringLiteral("VideoLogFormVisible"), QString());
}

TVideo3DSimPane::~TVideo3DSimPane()
{
    // Teardown order: deactivate the node, stop video, leave the logger's lists if joined, save,
    // then free the popup.
    control->SetActive(false);
    view.StopVideo();
    if (parts.Logger && subscribed) {
        parts.Logger->LogStateList.Remove(this);
        parts.Logger->VideoPosList.Remove(this);
    }
    SaveSettings();
    // The popup edits this pane: it goes first.
    LogOptions.Free();
}

bool TVideo3DSimPane::hasRegistry() const
{
    const TRegistryCtrl* reg = view.PaneSettings();
    // A registry with an empty path counts as none.
    return reg && !reg->RegPath().isEmpty();
}

bool TVideo3DSimPane::replaying() const
{
    return view.PaneReplaying() || (parts.Logger && parts.Logger->IsReplaying());
}

void TVideo3DSimPane::Start()
{
    LoadSettings();
    ApplySceneFrameRate();
    control->SetActive(true);
}

void TVideo3DSimPane::LoadSettings()
{
    // Without a registry path, or during replay, nothing is read and the fields keep their initial
    // values.
    if (!hasRegistry() || replaying())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    // The popup's position and visibility are stored under the pane's own key; the video settings
    // go under the shared "Video" key.
    LogOptions.Posn = reg.ReadPoint(view.PaneKey(), QStringLiteral("VideoLogFormPosn"), QPoint(0, 0));
    LogOptionsVisibleAtLoad = reg.ReadBool(view.PaneKey(), QStringLiteral("VideoLogFormVisible"), true);
    VideoCompressor = reg.ReadString(Video3DSimKey, QStringLiteral("VideoCompressor"), QString());
    VideoSource = reg.ReadString(Video3DSimKey, QStringLiteral("VideoSource"), QString());
    VideoCompressorEnable = reg.ReadBool(Video3DSimKey, QStringLiteral("VideoCompressorEnable"), true);
    VideoLogEnabled = reg.ReadBool(Video3DSimKey, QStringLiteral("VideoLogEnabled"), true);
    VideoLogResolution = reg.ReadInteger(Video3DSimKey, QStringLiteral("VideoLogResolution"), Video3DSim::vrLow);
    VideoLogCustomRes = reg.ReadInteger(Video3DSimKey, QStringLiteral("VideoLogCustomRes"), 0);
    VideoLogFrameRate = reg.ReadInteger(Video3DSimKey, QStringLiteral("VideoLogFrameRate"), Video3DSim::DefaultFrameRate);
    const int w = reg.ReadInteger(Video3DSimKey, QStringLiteral("VideoPreviewWidth"), 320);
    const int h = reg.ReadInteger(Video3DSimKey, QStringLiteral("VideoPreviewHeight"), 240);
    view.SetVideoPreviewSize(QSize(w, h));
}

void TVideo3DSimPane::SaveSettings()
{
    if (!hasRegistry() || replaying())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    reg.WriteBool(view.PaneKey(), QStringLiteral("VideoLogFormVisible"), LogOptionsVisible());
    reg.WritePoint(view.PaneKey(), QStringLiteral("VideoLogFormPosn"), LogOptions.Posn);
    reg.WriteString(Video3DSimKey, QStringLiteral("VideoCompressor"), VideoCompressor);
    reg.WriteString(Video3DSimKey, QStringLiteral("VideoSource"), VideoSource);
    reg.WriteBool(Video3DSimKey, QStringLiteral("VideoCompressorEnable"), VideoCompressorEnable);
    reg.WriteBool(Video3DSimKey, QStringLiteral("VideoLogEnabled"), VideoLogEnabled);
    reg.WriteInteger(Video3DSimKey, QStringLiteral("VideoLogResolution"), VideoLogResolution);
    reg.WriteInteger(Video3DSimKey, QStringLiteral("VideoLogCustomRes"), VideoLogCustomRes);
    reg.WriteInteger(Video3DSimKey, QStringLiteral("VideoLogFrameRate"), VideoLogFrameRate);
    const QSize preview = view.VideoPreviewSize();
    // An empty preview size is not written, so the stored one is kept.
    if (!preview.isEmpty()) {
        reg.WriteInteger(Video3DSimKey, QStringLiteral("VideoPreviewWidth"), preview.width());
        reg.WriteInteger(Video3DSimKey, QStringLiteral("VideoPreviewHeight"), preview.height());
    }
}

void TVideo3DSimPane::AfterFirstPaint()
{
    TLogger* logger = parts.Logger;
    if (logger && logger->IsReplaying()) {
        // Nothing plays when the log names no video file.
        if (!logger->VideoFileName().isEmpty())
            view.PlayVideoFile(logger->VideoFileName());
    } else {
        // Shown and stored as the source dialog lists them: twins numbered.
        const QStringList devices = VideoConfig::DisplayNames(view.VideoDeviceNames());
        if (!devices.isEmpty())
            view.SelectVideoDevice(std::max<int>(int(devices.indexOf(VideoSource)), 0));
        const QStringList compressors = view.VideoCompressorNames();
        if (!compressors.isEmpty())
            view.SelectVideoCompressor(VideoCompressorEnable ? int(compressors.indexOf(VideoCompressor)) : -1);
    }
    // subscribed keeps a second call from adding twice and tells the destructor whether to remove.
    if (logger && !subscribed) {
        subscribed = true;
        logger->LogStateList.Add(this, [this](QObject*) { LogStateChanged(); });
        logger->VideoPosList.Add(this, [this](QObject*) { VideoPositionChanged(); });
    }
}

void TVideo3DSimPane::SetCaptureFormat(int Index, int Rate)
{
    // The custom size always comes from VideoLogCustomRes; a nullopt format sends nothing to the
    // view.
    if (const auto f = Video3DSim::CaptureFormat(Index, VideoLogCustomRes, Rate))
        view.SetVideoCaptureFormat(f->Size, f->FrameRate);
}

int TVideo3DSimPane::SceneFrameRate() const
{
    // Example: a custom VideoLogFrameRate of 0 becomes MinFrameRate; a preset takes its table
    // rate, and an unknown resolution takes DefaultFrameRate.
    if (VideoLogResolution == Video3DSim::vrCustom)
        return std::clamp(VideoLogFrameRate, Video3DSim::MinFrameRate, Video3DSim::MaxFrameRate);
    if (const auto f = Video3DSim::CaptureFormat(VideoLogResolution, VideoLogCustomRes, VideoLogFrameRate))
        return f->FrameRate;
    return Video3DSim::DefaultFrameRate;
}

void TVideo3DSimPane::ApplySceneFrameRate()
{
    view.SetSceneFrameRate(SceneFrameRate());
}

void TVideo3DSimPane::LogStateChanged()
{
    TLogger* logger = parts.Logger;
    if (!logger)
        return;
    if (logger->IsLogging()) {
        // No capture when video logging is off, the log has no file name, or a capture is already
        // running.
        if (!VideoLogEnabled || logger->FileName().isEmpty() || view.VideoCapturing())
            return;
        // The format is set before capture starts. A log at /data/run1.log records to
        // /data/run1.avi.
        SetCaptureFormat(VideoLogResolution, VideoLogFrameRate);
        const QFileInfo log(logger->FileName());
        // A file that cannot be made is reported by the tool; the log goes on without video.
        view.StartVideoCapture(log.absolutePath() + QLatin1Char('/') + log.completeBaseName() + QStringLiteral(".avi"));
    } else if (view.VideoCapturing()) {
        // When logging stops, only a running capture is stopped.
        view.StopVideoCapture();
    }
}

void TVideo3DSimPane::VideoPositionChanged()
{
    if (!parts.Logger)
        return;
    // Past the end of a shorter file the last frame stays.
    const int64_t last = view.VideoLength() - 1;
    // Example: a 100-frame file and logger frame 250 seek to 99; an empty file seeks nothing.
    if (last >= 0)
        view.SeekVideoFrame(std::clamp<int64_t>(parts.Logger->VideoFrame(), 0, last));
}

bool TVideo3DSimPane::SourceEnabled() const
{
    return !view.VideoDeviceNames().isEmpty();
}

bool TVideo3DSimPane::LogOptionsEnabled() const
{
    // Log options stay disabled for as long as the logger is logging.
    return !(parts.Logger && parts.Logger->IsLogging());
}

void TVideo3DSimPane::SourceClick()
{
    TVidConfig config;
    config.SourceName = VideoSource;
    config.CompressorName = VideoCompressor;
    config.CompressorEnabled = VideoCompressorEnable;
    // With no dialog hooked, or a cancelled one, nothing changes.
    if (!ShowConfig || !ShowConfig(config))
        return;
    const int d = int(VideoConfig::DisplayNames(view.VideoDeviceNames()).indexOf(config.SourceName));
    const int c = int(view.VideoCompressorNames().indexOf(config.CompressorName));
    VideoCompressorEnable = config.CompressorEnabled;
    // A source name not in the device list leaves the device and VideoSource as they were.
    if (d >= 0) {
        view.SelectVideoDevice(d);
        VideoSource = config.SourceName;
    }
    // An unlisted or disabled compressor selects -1 and leaves VideoCompressor unchanged.
    if (c >= 0 && VideoCompressorEnable) {
        view.SelectVideoCompressor(c);
        VideoCompressor = config.CompressorName;
    } else {
        view.SelectVideoCompressor(-1);
    }
    // Any running capture is stopped after the change.
    view.StopVideoCapture();
}
