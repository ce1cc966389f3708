#pragma once

// The single-sonar window's video: the camera shown in the "Video Input" panel, its picture
// written into an ".avi" beside every log (and the chosen sound input into a ".wav" when asked),
// and on replay the recorded frame the logger names for each record. No frame marks: the logger
// maps a replayed record's time onto the video's frames. Whatever shows goes through
// TVideoPanelView; the window hands in the stored values and takes them back to save.

#include "core/avi_file.h"
#include "core/date_time.h"
#include "log/audio_recorder.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TLogger;
class TVideoCapture;
class TVideoDevices;

namespace Pellix {

// What the video panel shows.
class TVideoPanelView
{
public:
    virtual ~TVideoPanelView() = default;
    // The picture; a null image clears it.
    virtual void ShowPicture(const QImage& Image) = 0;
    virtual void SetPanelVisible(bool Visible) = 0;
    // The "Change Settings" button.
    virtual void SetSetupButtonVisible(bool Visible) = 0;
    // A file that cannot be made, a sound input that does not open.
    virtual void VideoStatus(const QString& Text) = 0;
    virtual void Beep() = 0;
};

// The video's values the window keeps ("VideoInputOn" with the window's values, the rest under
// "Video"): the names kept for the chosen devices and format, and the log video's options.
struct TVideoSettings
{
    bool VideoInputOn = false;
    QString VideoInput, VideoFormat, VideoSource, AudioInput;
    bool VideoCompressorEnable = true;
    int VideoLogFrameRate = 5;
    bool LogVideoEnable = true;
    bool LogAudioEnable = false;
    // "DIB ": uncompressed. A cancelled codec choice leaves it empty, which loads as "DIB ".
    QString VideoCodec = QStringLiteral("DIB ");
};

// The video menu as it opens: its sub-menus' entries, the checked one (-1: none) and whether
// each is enabled.
struct TVideoMenu
{
    QStringList Inputs;
    int InputChecked = -1;
    QStringList Audio;
    int AudioChecked = -1;
    QStringList Formats;   // the hidden "Video Format" sub-menu
    int FormatChecked = -1;
    bool FormatsEnabled = false;
    QStringList Sources;
    int SourceChecked = -1;
    bool SourcesEnabled = false;
};

class TVideoLog : public QObject
{
    Q_OBJECT
public:
    // Logger: the window's; its log state and replayed video positions are followed from here
    // on. Devices: the cameras (the installed ones when none).
    TVideoLog(TVideoPanelView& View, TLogger& Logger, TVideoDevices* Devices = nullptr);
    // Finishes a log's video and sound, leaves the logger's lists.
    ~TVideoLog() override;

    TAudioRecorder& AudioRecorder() { return recorder; }
    // When a frame is taken, on the logger's clock (the logger's Now when unset).
    std::function<TDateTime()> FrameClock;

    // --- settings ------------------------------------------------------------------------------
    // Names back to indexes in today's lists, the device tried once for its formats, the preview
    // as "VideoInputOn" says.
    void LoadVideoSettings(const TVideoSettings& Stored);
    TVideoSettings Settings() const;

    // --- capture -------------------------------------------------------------------------------
    void Connect();
    void Disconnect();
    void StartPreview();
    void StopPreview();
    void SetVideo(bool On);
    bool Connected() const { return capture != nullptr; }
    bool Previewing() const { return running; }
    // A frame from the camera.
    void NewFrame(const QImage& Frame);

    // --- panel and menus -----------------------------------------------------------------------
    // "&Video Panel" (Ctrl+O): Down is the entry's new state.
    void VideoPanelClick(bool Down);
    // The panel's close button.
    void PanelClosed();
    // The video menu opens: every sub-menu rebuilt.
    TVideoMenu VideoMenuPopup();
    void InputItemClick(int Index);
    void AudioItemClick(int Index);
    void FormatItemClick(int Index);
    void SourceItemClick(int Index);
    // Cameras here show no property pages: each page beeps and the preview starts again.
    void VideoConfigureClick();
    void VideoDisplayClick();
    void UpdateVideoFormatName();

    // --- logging -------------------------------------------------------------------------------
    void LogStateChanged();
    bool StartAVICapture();
    void StopAVICapture();

    // --- replay --------------------------------------------------------------------------------
    // The logger moved to another record of a log with video.
    void ReplayFrame();
    // The replay closed: its video closed, the panel as before.
    void ReplayClosed();
    // The frame of the replayed video on show; -1 when none.
    int64_t ShownFrame() const { return shownFrame; }

    // --- the window's fields -------------------------------------------------------------------
    // The stored values, as the video runs on them now.
    TVideoSettings Values;
    int VideoInputIdx = -1, VideoFormatIdx = 0, VideoSourceIdx = 0, AudioInputIdx = 0;
    QStringList VideoFormats;
    // Cameras here have no input sources (crossbar inputs).
    QStringList VideoSources() const { return {}; }
    bool AviCapturing = false;
    QString AviFileName;
    uint32_t FramesWritten = 0;

private:
    QStringList inputNames() const;
    void fillFormats();
    void selectSource();
    int64_t msSinceLogStart() const;
    void writeFrame(const QImage& Frame);
    void closeReader();

    TVideoPanelView& view;
    TLogger& logger;
    TVideoDevices* devices;
    TAudioRecorder recorder;
    std::unique_ptr<TVideoCapture> capture;
    QList<QSize> formatSizes;
    bool running = false;

    Avi::TWriter writer;
    Avi::TCodec aviCodec = Avi::TCodec::Dib;
    QSize aviSize;
    bool writeFailed = false;

    Avi::TReader reader;
    QString readerName;   // the replayed video tried, opened or not
    bool readerOpen = false;
    int64_t shownFrame = -1;
};

// The log file's name with another extension, beside it.
QString VideoCompanion(const QString& LogName, const char* Extension);

} // namespace Pellix
