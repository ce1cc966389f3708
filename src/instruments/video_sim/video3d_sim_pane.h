#pragma once

// TVideo3DSimPane: what a video simulator pane does, apart from its widgets. It keeps the
// capture choices and recording options under "Video", records the video beside each log at
// the size and rate of its resolution table, plays that video back in step with a replay, and
// owns the video control node that switches the pane between camera and simulator world.

#include "instruments/video_sim/video3d_sim_view.h"
#include "shell/console_parts.h"
#include "widgets/popup_holder.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TConVideoControl;
class TLogger;
struct TVidConfig;

namespace Video3DSim {

enum TResolution { vrLow, vrMedium, vrHigh, vrCustom };
constexpr int DefaultFrameRate = 5, MinFrameRate = 1, MaxFrameRate = 30;

struct TCaptureFormat
{
    QSize Size;
    int FrameRate = 0;
};

// The recording size and rate of a resolution: the three presets, else (Custom) the custom
// entry's size at Rate; none for values outside the table.
std::optional<TCaptureFormat> CaptureFormat(int Resolution, int CustomRes, int Rate);
// The popup's texts: the four resolutions and the three custom sizes.
QStringList ResolutionNames();
QStringList CustomResNames();

} // namespace Video3DSim

class TVideo3DSimPane : public QObject
{
    Q_OBJECT
public:
    TVideo3DSimPane(TVideo3DSimView& View, const TConsoleParts& Parts);
    // Closing: the node goes inactive, the video stops, the logger is left, the settings saved.
    ~TVideo3DSimPane() override;

    TConVideoControl& Control() { return *control; }
    TLogger* Logger() const { return parts.Logger; }

    // Reads the settings and activates the node.
    void Start();
    void LoadSettings();
    void SaveSettings();
    // The stored device and compressor (or the replay's video), and the logger's notices.
    void AfterFirstPaint();

    void LogStateChanged();
    void VideoPositionChanged();
    // The recording size and rate of the table; other values change nothing.
    void SetCaptureFormat(int Index, int Rate);
    // The recording's rate (the resolution's, the custom one held to 1..30, else the default):
    // the simulator world is drawn no faster, so the screen shows what a recording holds.
    int SceneFrameRate() const;
    // Hands it to the world; again after the recording options change.
    void ApplySceneFrameRate();

    // --- menu ----------------------------------------------------------------------------------
    bool SourceEnabled() const;       // a device to choose
    bool LogOptionsEnabled() const;   // not while logging
    // "Source": the dialog (ShowConfig), then the choices applied and the video rebuilt.
    void SourceClick();
    std::function<bool(TVidConfig& Config)> ShowConfig;

    // --- the Log Options popup -----------------------------------------------------------------
    TPopupSlot LogOptions;
    bool LogOptionsVisible() const { return LogOptions.Visible(); }
    void ShowLogOptions(bool Show) { LogOptions.Show(Show); }
    void ToggleLogOptions() { ShowLogOptions(!LogOptionsVisible()); }

    // --- settings ------------------------------------------------------------------------------
    QString VideoSource, VideoCompressor;
    bool VideoCompressorEnable = true;
    bool VideoLogEnabled = true;
    int VideoLogResolution = Video3DSim::vrLow;
    int VideoLogCustomRes = 0;
    int VideoLogFrameRate = Video3DSim::DefaultFrameRate;
    bool LogOptionsVisibleAtLoad = false;   // read, never acted on

private:
    bool hasRegistry() const;
    bool replaying() const;

    TVideo3DSimView& view;
    TConsoleParts parts;
    std::unique_ptr<TConVideoControl> control;
    bool subscribed = false;
};
