#pragma once

// TVideoPane: what a Video pane does, apart from its widgets. It runs the camera, shows its
// frames, records them into an AVI file beside every log (a frame mark per recorded frame through
// the video control node, the sound into a WAVE file when asked) and, on replay, shows for each
// mark the frame recorded there. The AVI file is made by the log's first recorded frame: a log
// without one has none, and the status says why. Whatever shows goes through TVideoPaneView.

#include "core/avi_file.h"
#include "log/audio_recorder.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TConVideoControl;
class TLogger;
class TRegistryCtrl;
class TVideoCapture;
class TVideoDevices;
struct TVideoInput;

namespace VideoPane {

constexpr int DefaultFrameRate = 5, MinFrameRate = 1, MaxFrameRate = 30;
// The rate frames are recorded at: below 1 counts as the default.
int EffectiveRate(int FrameRate);
// Whether the frame after Written recorded ones is due ElapsedMs after the log began.
bool FrameDue(uint32_t Written, int FrameRate, int64_t ElapsedMs);

inline const QString Uncompressed = QStringLiteral("DIB ");
inline const QString Mjpeg = QStringLiteral("MJPG");
// The codecs "Set Codec" offers, as shown and as stored.
QStringList CodecNames();     // "None", "MJPG"
QStringList CodecCodes();     // "DIB ", "MJPG"
// What the codec box shows for a stored code.
QString CodecText(const QString& Code);

} // namespace VideoPane

// Its messages say what went wrong with the camera, a file or a frame.
class TVideoPaneView : public TAppPaneView
{
public:
    // The picture; a null image blanks it.
    virtual void ShowPicture(const QImage& Image) = 0;
    virtual void Beep() = 0;
};

class TVideoPane : public QObject
{
    Q_OBJECT
public:
    // Logger: the console's (none: the pane follows no log); Devices: the cameras (the installed
    // ones when none).
    TVideoPane(TVideoPaneView& View, const TConsoleParts& Parts, TLogger* Logger, TVideoDevices* Devices = nullptr);
    // What closing the pane does: a log's video and sound are finished first, then the lists are
    // left, the settings saved and the node deactivated.
    ~TVideoPane() override;

    TConVideoControl& Control() { return *control; }
    TAudioRecorder& Recorder() { return recorder; }

    // After the first paint: the logger's lists, the settings, the capture.
    void AfterFirstPaint();
    void LoadSettings();
    void SaveSettings() const;
    void ApplyVideoSettings();

    // --- capture -------------------------------------------------------------------------------
    void SetCapture(bool On);
    void RunCapture();
    void StopCapture();
    void ConnectCapture();
    void DisconnectCapture();
    bool Connected() const { return capture != nullptr; }
    bool Grabbing() const { return grabbing; }
    QStringList InputNames() const;
    // The format texts of the selected device ("<pixel format> <w>x<h>"), connecting for them
    // when not connected.
    QStringList FillFormats();
    const QStringList& FormatTexts() const { return formatTexts; }
    void SelectInput(int Index);
    void SelectFormat(int Index);
    void UpdateFormatText();
    // Cameras here offer no property pages: both beep.
    void ShowConfigure();
    void ShowDisplay();
    // A frame from the camera.
    void NewFrame(const QImage& Frame);

    // --- menus ---------------------------------------------------------------------------------
    bool InputMenusEnabled() const;   // no replay
    bool LogOptionsEnabled() const;   // neither a replay nor a log

    // --- logging -------------------------------------------------------------------------------
    void LogStateChanged();
    bool StartVideoLog();
    void StopVideoLog();
    bool VideoLogging() const { return videoLogging; }
    QString AviFileName() const { return aviFileName; }
    uint32_t FramesWritten() const { return framesWritten; }
    QSize AviSize() const { return aviSize; }

    // --- replay --------------------------------------------------------------------------------
    void ShowReplayFrame();
    // The frame of the replayed file on show; -1 when none.
    int64_t ShownFrame() const { return shownFrame; }

    // --- settings ------------------------------------------------------------------------------
    bool VideoInputOn = true;
    int InputIndex = -1, SourceIndex = 0, FormatIndex = 0;
    QString VideoInput, VideoSource, VideoFormat;
    QString VideoCodec = VideoPane::Uncompressed;
    bool CompressorEnable = true;
    int FrameRate = VideoPane::DefaultFrameRate;
    bool VideoLogEnabled = true, AudioLogEnabled = false;
    QPoint LogOptionsPosn;
    bool LogOptionsVisible = false;   // written at save

private:
    bool hasRegistry() const;
    bool replaying() const;
    void selectDevice(const QList<TVideoInput>& Inputs, int Index);
    QSize formatSize(int Index) const;
    void writeFrame(const QImage& Frame);
    void closeReplayFile();
    void message(const QString& Text);

    TVideoPaneView& view;
    TConsoleParts parts;
    TLogger* logger;
    TVideoDevices* devices;
    std::unique_ptr<TConVideoControl> control;
    TAudioRecorder recorder;
    std::unique_ptr<TVideoCapture> capture;
    QByteArray captureId;
    QList<QSize> formatSizes;
    QStringList formatTexts;
    bool grabbing = false;
    bool running = false;
    bool subscribed = false;

    // writing
    Avi::TWriter writer;
    Avi::TCodec aviCodec = Avi::TCodec::Dib;
    bool videoLogging = false;
    bool writeFailed = false;
    uint32_t aviRate = VideoPane::DefaultFrameRate;
    QString aviFileName;
    uint32_t framesWritten = 0;
    QSize aviSize;

    // replay
    Avi::TReader reader;
    QString readerName;     // the file tried, opened or not
    bool readerOpen = false;
    int64_t shownFrame = -1;
};
