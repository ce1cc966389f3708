/*
 * Drives one camera through a TVideoCapture that is opened on demand, and shows its frames through
 * the view. While the logger logs, it writes frames at the set rate into an AVI beside the log
 * file, and optionally a WAV from the audio recorder. The logger's two notification lists call
 * back into this class: a log-state change starts or stops the AVI, and a video-position change
 * decodes the named frame of the replayed AVI. Connected means a capture object exists, and
 * running means it has been started. AviCapturing gates writing, and writeFailed stops it after
 * the first error until the next log starts.
 */
#include "pellix/video/video_log.h"

#include "instruments/video/video_pane.h"
#include "log/logger.h"
#include "log/video_devices.h"
#include "shell/tools/video_frames.h"

#include <QFileInfo>

#include <cmath>

namespace Pellix {

// For example, "/data/run1.log" with ".avi" gives "/data/run1.avi". completeBaseName keeps inner
// dots, so "a.b.log" gives "a.b.avi".
QString VideoCompanion(const QString& LogName, const char* Extension)
{
    const QFileInfo fi(LogName);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(Extension);
}

TVideoLog::TVideoLog(TVideoPanelView& View, TLogger& Logger, TVideoDevices* Devices)
    : view(View), logger(Logger), devices(Devices ? Devices : &TVideoDevices::Current())
{
    // The registrations are keyed by this, and the destructor removes them with the same key.
    logger.LogStateList.Add(this, [this](QObject*) { LogStateChanged(); });
    logger.VideoPosList.Add(this, [this](QObject*) { ReplayFrame(); });
}

TVideoLog::~TVideoLog()
{
    // The AVI and WAV are finished first, while the writer and recorder are still alive. Next the
    // object leaves the logger's lists, so no callback reaches a half-destroyed object. Only then
    // is the camera stopped and released.
    StopAVICapture();
    logger.LogStateList.Remove(this);
    logger.VideoPosList.Remove(this);
    StopPreview();
    capture.reset();
}

// --- settings ----------------------------------------------------------------------------------

void TVideoLog::LoadVideoSettings(const TVideoSettings& Stored)
{
    Values = Stored;
    // A device no longer present is none (-1); a sound input not found is the first.
    SetVideo(false);
    // indexOf gives -1 for a name not in today's list, which means no device.
    VideoInputIdx = int(inputNames().indexOf(Values.VideoInput));
    AudioInputIdx = 0;
    // Because the scan runs from the end, a name listed twice picks the later device. A name not
    // found leaves device 0.
    for (int i = recorder.DeviceCount() - 1; i >= 0; --i)
        if (recorder.DeviceName(i) == Values.AudioInput) {
            AudioInputIdx = i;
            break;
        }
    recorder.SetDevice(AudioInputIdx);
    // The device is opened only to read its formats into VideoFormats, so the stored format name
    // can be turned back into an index. If the open fails the list is empty and the index becomes
    // 0.
    Connect();
    const int format = int(VideoFormats.lastIndexOf(Values.VideoFormat));
    VideoFormatIdx = format < 0 ? 0 : format;
    // VideoSources is always empty, so this always resolves to 0.
    const int source = int(VideoSources().indexOf(Values.VideoSource));
    VideoSourceIdx = source < 0 ? 0 : source;
    Disconnect();
    if (Values.VideoCodec.isEmpty())
        Values.VideoCodec = VideoPane::Uncompressed;
    SetVideo(Values.VideoInputOn);
}

TVideoSettings TVideoLog::Settings() const
{
    return Values;
}

// --- capture -----------------------------------------------------------------------------------

QStringList TVideoLog::inputNames() const
{
    QStringList names;
    for (const TVideoInput& in : devices->Inputs())
        names.push_back(in.Name);
    return names;
}

void TVideoLog::Connect()
{
    // If the device is already open, this returns at once and keeps the format it was opened with.
    if (Connected())
        return;
    recorder.SetDevice(AudioInputIdx);
    const QList<TVideoInput> inputs = devices->Inputs();
    // With no device chosen (-1), only the sound input is set and nothing is opened.
    if (VideoInputIdx < 0 || VideoInputIdx >= inputs.size())
        return;
    capture = devices->Open(inputs[VideoInputIdx].Id);
    // On failure the status is reported and Connected stays false.
    if (!capture) {
        view.VideoStatus(QStringLiteral("The video device cannot be opened"));
        return;
    }
    fillFormats();
    if (VideoFormatIdx >= 0 && VideoFormatIdx < formatSizes.size())
        capture->SetFormat(formatSizes[VideoFormatIdx], 0);
    // Each frame is converted to a QImage, and frames that convert to a null image are dropped.
    capture->OnFrame = [this](const TVideoFrame& Frame) {
        const QImage img = VideoFrames::FromCapture(Frame);
        if (!img.isNull())
            NewFrame(img);
    };
}

void TVideoLog::fillFormats()
{
    // Both lists are cleared and filled together, so a format's index is the same in each.
    VideoFormats.clear();
    formatSizes.clear();
    if (!capture)
        return;
    for (const TVideoFormatInfo& f : capture->Formats()) {
        VideoFormats.push_back(VideoFormatText(f));
        formatSizes.push_back(f.Size);
    }
}

void TVideoLog::Disconnect()
{
    StopPreview();
    capture.reset();
    // A replay's frame stays on show.
    if (!logger.IsReplaying())
        view.ShowPicture(QImage());
}

void TVideoLog::StartPreview()
{
    if (!Connected())
        Connect();
    // This guards against starting twice. running then takes Start's own result.
    if (!capture || running)
        return;
    running = capture->Start();
    if (!running)
        view.VideoStatus(QStringLiteral("The video device does not start"));
}

void TVideoLog::StopPreview()
{
    if (capture && running)
        capture->Stop();
    running = false;
}

void TVideoLog::SetVideo(bool On)
{
    if (On) {
        if (!Connected())
            Connect();
        StartPreview();
        return;
    }
    StopPreview();
    if (Connected())
        Disconnect();
}

int64_t TVideoLog::msSinceLogStart() const
{
    // The clock is FrameClock if set, else the logger's Now, else 0.
    const TDateTime now = FrameClock ? FrameClock() : (logger.Now ? logger.Now() : 0);
    // The span since log start is scaled by MsPerDay. The extra 1e-3 lets a value a hair below a
    // whole millisecond, from floating-point error, still floor to that millisecond.
    return int64_t(std::floor((now - logger.LogStartTime()) * MsPerDay + 1e-3));
}

void TVideoLog::NewFrame(const QImage& Frame)
{
    // The live picture is held back during replay so the replayed frame stays on show.
    if (!logger.IsReplaying())
        view.ShowPicture(Frame);
    // FrameDue decides from the count written, the chosen rate and the elapsed time, so frames
    // beyond that rate are not written.
    if (AviCapturing && !writeFailed && VideoPane::FrameDue(FramesWritten, Values.VideoLogFrameRate, msSinceLogStart()))
        writeFrame(Frame);
}

void TVideoLog::writeFrame(const QImage& Frame)
{
    // A device that lists no formats gives the file the size of its first frame.
    if (aviSize.isEmpty()) {
        aviSize = Frame.size();
        if (!writer.SetFrameSize(uint32_t(aviSize.width()), uint32_t(aviSize.height()))) {
            writeFailed = true;
            view.VideoStatus(QStringLiteral("Video recording stopped: %1").arg(writer.Error()));
            return;
        }
    }
    // Frames of any other size are stretched to the file's size, ignoring aspect ratio.
    const QImage sized = Frame.size() == aviSize
        ? Frame
        : Frame.scaled(aviSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray payload = VideoFrames::Encode(sized, aviCodec);
    // A frame that fails to encode is skipped without counting it or stopping the recording.
    if (payload.isEmpty())
        return;
    if (!writer.AddFrame(payload)) {
        // After this, no frame is written until StartAVICapture clears writeFailed for the next
        // log.
        writeFailed = true;
        view.VideoStatus(QStringLiteral("Video recording stopped: %1").arg(writer.Error()));
        return;
    }
    // Only frames actually written are counted, and FrameDue paces later frames on this count.
    ++FramesWritten;
}

// --- panel and menus ---------------------------------------------------------------------------

void TVideoLog::VideoPanelClick(bool Down)
{
    // The panel's state is stored, so it is saved and restored with the settings.
    Values.VideoInputOn = Down;
    SetVideo(Values.VideoInputOn);
    view.SetPanelVisible(Values.VideoInputOn);
}

void TVideoLog::PanelClosed()
{
    Values.VideoInputOn = false;
    SetVideo(false);
}

TVideoMenu TVideoLog::VideoMenuPopup()
{
    TVideoMenu m;
    m.Inputs = inputNames();
    m.InputChecked = VideoInputIdx;

    // A closed device is opened only long enough to list its formats, then closed again. An open
    // device just has its list refreshed.
    const bool wasConnected = Connected();
    if (!wasConnected)
        Connect();
    fillFormats();
    m.Formats = VideoFormats;
    m.FormatsEnabled = !VideoFormats.isEmpty();
    m.FormatChecked = VideoFormatIdx;
    if (!wasConnected && Connected()) {
        // The lists outlive the connection made for them.
        const QStringList formats = VideoFormats;
        const QList<QSize> sizes = formatSizes;
        Disconnect();
        VideoFormats = formats;
        formatSizes = sizes;
    }

    m.Sources = VideoSources();
    m.SourcesEnabled = !m.Sources.isEmpty();
    // The checked source is -1 for an out-of-range index, which is every case while there are no
    // sources.
    m.SourceChecked = VideoSourceIdx >= 0 && VideoSourceIdx < m.Sources.size() ? VideoSourceIdx : -1;

    for (int i = 0; i < recorder.DeviceCount(); ++i)
        m.Audio.push_back(recorder.DeviceName(i));
    m.AudioChecked = AudioInputIdx;
    return m;
}

void TVideoLog::InputItemClick(int Index)
{
    // The old device is stopped and released, and the new one is opened only to read its formats.
    // The preview then returns if the panel is on.
    SetVideo(false);
    VideoInputIdx = Index;
    const QStringList names = inputNames();
    // The name kept for saving changes only for an index in today's list.
    if (Index >= 0 && Index < names.size())
        Values.VideoInput = names[Index];
    Connect();
    const QStringList formats = VideoFormats;
    const QList<QSize> sizes = formatSizes;
    Disconnect();
    VideoFormats = formats;
    formatSizes = sizes;
    SetVideo(Values.VideoInputOn);
}

void TVideoLog::AudioItemClick(int Index)
{
    AudioInputIdx = Index;
    recorder.SetDevice(AudioInputIdx);
    Values.AudioInput = recorder.DeviceName(AudioInputIdx);
}

void TVideoLog::FormatItemClick(int Index)
{
    VideoFormatIdx = Index;
    // Formats are applied only in Connect, so an open device is closed and reopened. StartPreview
    // reopens it and starts it.
    if (Connected()) {
        Disconnect();
        StartPreview();
    }
    // Stores the chosen format's name for saving, if the index is in range.
    UpdateVideoFormatName();
}

void TVideoLog::SourceItemClick(int Index)
{
    VideoSourceIdx = Index;
    const QStringList sources = VideoSources();
    if (Index >= 0 && Index < sources.size())
        Values.VideoSource = sources[Index];
}

void TVideoLog::VideoConfigureClick()
{
    // The device is released around the beeps and started again afterwards.
    Disconnect();
    view.Beep();   // page 0
    view.Beep();   // page 2
    StartPreview();
}

void TVideoLog::VideoDisplayClick()
{
    Disconnect();
    view.Beep();
    StartPreview();
}

void TVideoLog::UpdateVideoFormatName()
{
    if (VideoFormatIdx >= 0 && VideoFormatIdx < VideoFormats.size())
        Values.VideoFormat = VideoFormats[VideoFormatIdx];
}

// --- logging -----------------------------------------------------------------------------------

void TVideoLog::LogStateChanged()
{
    if (logger.IsLogging()) {
        // The AVI starts only if the panel is on, a device is open and log video is enabled.
        if (Values.VideoInputOn && Connected() && Values.LogVideoEnable)
            StartAVICapture();
    } else {
        // Whatever the panel does now, a log's video ends with the log: a file left open would
        // lose its index and keep the next log from getting a video of its own.
        StopAVICapture();
    }
}

bool TVideoLog::StartAVICapture()
{
    // Returns false if an AVI is already being written or the logger has no file name.
    if (AviCapturing || logger.FileName().isEmpty())
        return false;
    // value() gives an empty QSize when the index is out of range, and writeFrame then takes the
    // first frame's size.
    aviSize = formatSizes.value(VideoFormatIdx);
    const QString code = Values.VideoCompressorEnable ? Values.VideoCodec : VideoPane::Uncompressed;
    // Only Mjpeg stays Mjpeg. Any other codec is written as Dib, with a status note unless it was
    // already uncompressed.
    aviCodec = code == VideoPane::Mjpeg ? Avi::TCodec::Mjpeg : Avi::TCodec::Dib;
    if (code != VideoPane::Mjpeg && code != VideoPane::Uncompressed)
        view.VideoStatus(QStringLiteral("Video codec \"%1\" cannot be written; the video is recorded uncompressed").arg(code));
    FramesWritten = 0;
    writeFailed = false;
    AviFileName = VideoCompanion(logger.FileName(), ".avi");
    const Avi::TFormat format{uint32_t(aviSize.width()), uint32_t(aviSize.height()), aviCodec,
                              uint32_t(VideoPane::EffectiveRate(Values.VideoLogFrameRate))};
    // On failure the name is cleared and AviCapturing stays false, so NewFrame writes nothing.
    if (!writer.Open(AviFileName, format)) {
        view.VideoStatus(QStringLiteral("No video is recorded with this log: %1").arg(writer.Error()));
        writer.Close();
        AviFileName.clear();
        return false;
    }
    if (Values.LogAudioEnable) {
        QString why;
        // A WAV that fails to start is only reported, and the video still records.
        if (!recorder.StartRecording(VideoCompanion(logger.FileName(), ".wav"), &why))
            view.VideoStatus(why);
    }
    // This is set only once the writer is open, so frames never reach a closed file.
    AviCapturing = true;
    return true;
}

void TVideoLog::StopAVICapture()
{
    if (!AviCapturing)
        return;
    // Cleared first, so any frame arriving while the files close is not written.
    AviCapturing = false;
    if (recorder.Recording())
        recorder.StopRecording();
    if (!writer.Close())
        view.VideoStatus(QStringLiteral("The video file could not be finished: %1").arg(writer.Error()));
    AviFileName.clear();
    FramesWritten = 0;
}

// --- replay ------------------------------------------------------------------------------------

void TVideoLog::closeReader()
{
    reader.Close();
    readerOpen = false;
    // Resetting shownFrame makes the next replayed frame show even if it has the same number.
    shownFrame = -1;
}

void TVideoLog::ReplayFrame()
{
    if (!logger.IsReplaying())
        return;
    const QString name = logger.VideoFileName();
    // The name is remembered even when opening fails, so a bad file is tried once per name rather
    // than on every record.
    if (name != readerName) {
        // Each replayed video is opened once; one that cannot be shown leaves the panel alone.
        closeReader();
        readerName = name;
        if (!reader.Open(name)) {
            view.VideoStatus(QStringLiteral("No video shown for this replay: %1").arg(reader.Error()));
        } else if (reader.Info().Compression != VideoPane::Uncompressed.toLatin1()
                   && reader.Info().Compression != VideoPane::Mjpeg.toLatin1()) {
            view.VideoStatus(QStringLiteral("%1 is coded as \"%2\", which cannot be shown")
                                 .arg(name, QString::fromLatin1(reader.Info().Compression)));
            reader.Close();
        } else {
            readerOpen = true;
            // While a replay video is open, the panel is shown and the setup button hidden.
            view.SetPanelVisible(true);
            view.SetSetupButtonVisible(false);
        }
    }
    const int64_t frame = logger.VideoFrame();
    // Frames out of range, or the one already on show, are not decoded again.
    if (!readerOpen || frame < 0 || frame >= reader.FrameCount() || frame == shownFrame)
        return;
    const QImage img = VideoFrames::Decode(reader.Frame(frame), reader.Info().Format);
    // A frame that fails to decode leaves the previous picture and shownFrame as they were.
    if (img.isNull())
        return;
    shownFrame = frame;
    view.ShowPicture(img);
}

void TVideoLog::ReplayClosed()
{
    closeReader();
    readerName.clear();
    view.SetSetupButtonVisible(true);
    // The panel returns to whatever the stored live setting says.
    view.SetPanelVisible(Values.VideoInputOn);
}

} // namespace Pellix
