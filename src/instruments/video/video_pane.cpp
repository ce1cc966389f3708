/*
 * Runs the Video pane. It opens the chosen camera through TVideoDevices and shows its frames.
 * While a log runs, it writes those frames to an AVI, and optionally sound to a WAV, beside the
 * logger's file. During a replay it shows the AVI frame named by the video control's current mark.
 * AfterFirstPaint subscribes to the logger and loads settings from the registry. SaveSettings and
 * the destructor write them back, and neither touches the registry during a pane replay.
 * ConnectCapture opens the device and reads its formats, RunCapture starts it, and StopCapture and
 * DisconnectCapture undo these steps. LogStateChanged starts and stops recording. The first due
 * frame creates the file, and each written frame logs a mark through the control so that a replay
 * can find it.
 */
#include "instruments/video/video_pane.h"

#include "core/con_video_control.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "log/logger.h"
#include "log/video_devices.h"
#include "shell/pane_logic_kit.h"
#include "shell/tools/video_frames.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Registry section for the shared video settings. The popup position is kept under the pane's own
// key instead.
const QString VideoPaneKey = QStringLiteral("Video");

// The log's name with another extension, beside it.
QString videoPaneCompanion(const QString& LogName, const char* Extension)
{
    // Example: "/logs/run1.dat" with ".avi" gives "/logs/run1.avi"; only the last suffix is
    // replaced.
    const QFileInfo fi(LogName);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(Extension);
}

QStringList videoPaneNames(const QList<TVideoInput>& Inputs)
{
    QStringList names;
    for (const TVideoInput& in : Inputs)
        names.push_back(in.Name);
    return names;
}

} // namespace

// --- VideoPane -------------------------------------------------------------------------------

int VideoPane::EffectiveRate(int FrameRate)
{
    // A rate below 1 (for example 0 from an unset registry value) uses DefaultFrameRate.
    return FrameRate < 1 ? DefaultFrameRate : FrameRate;
}

bool VideoPane::FrameDue(uint32_t Written, int FrameRate, int64_t ElapsedMs)
{
    // Frame n is due once more milliseconds have passed than n frame periods. At 5 fps with 3
    // frames written, the next frame is due when elapsed exceeds 600 ms. The first frame is due
    // from 1 ms onwards.
    return std::nearbyint(double(Written) * 1000.0 / EffectiveRate(FrameRate)) < double(ElapsedMs);
}

QStringList VideoPane::CodecNames()
{
    // Captions parallel to CodecCodes, index for index.
    return {QStringLiteral("None"), Mjpeg};
}

QStringList VideoPane::CodecCodes()
{
    return {Uncompressed, Mjpeg};
}

QString VideoPane::CodecText(const QString& Code)
{
    // Maps the Uncompressed code to the caption "None" and passes other codes through unchanged.
    return Code == Uncompressed ? QStringLiteral("None") : Code;
}

// --- TVideoPane ------------------------------------------------------------------------------

TVideoPane::TVideoPane(TVideoPaneView& View, const TConsoleParts& Parts, TLogger* Logger, TVideoDevices* Devices)
    : view(View), parts(Parts), logger(Logger), devices(Devices ? Devices : &TVideoDevices::Current()),
      control(std::make_unique<TConVideoControl>())
{
    // The control is keyed to the pane's head and attached before it is activated, so the marks it
    // logs and reads belong to this pane.
    control->Key = view.PaneHeadKey();
    AttachToPane(*control, view, parts);
    control->OnNewVideoFrame = [this](TConVideoControl*) { ShowReplayFrame(); };
    control->SetActive(true);
}

TVideoPane::~TVideoPane()
{
    // A pane closed while logging finishes its files as a log stop would.
    StopVideoLog();
    // The callback is cleared before deactivation so the control no longer calls into this pane.
    control->OnNewVideoFrame = nullptr;
    control->SetActive(false);
    // Removes the subscriptions only if AfterFirstPaint added them.
    if (logger && subscribed) {
        logger->LogStateList.Remove(this);
        logger->VideoPosList.Remove(this);
    }
    // Released directly rather than through DisconnectCapture, so no blank picture is pushed to
    // the view.
    capture.reset();
    SaveSettings();
}

bool TVideoPane::hasRegistry() const
{
    // The registry is used only when the view has settings with a non-empty path.
    const TRegistryCtrl* reg = view.PaneSettings();
    return reg && !reg->RegPath().isEmpty();
}

bool TVideoPane::replaying() const
{
    // A replay is detected either by the view or by the logger.
    return view.PaneReplaying() || (logger && logger->IsReplaying());
}

void TVideoPane::message(const QString& Text)
{
    view.PaneMessage(Text);
}

void TVideoPane::AfterFirstPaint()
{
    // The subscribed flag keeps repeated calls from subscribing twice.
    if (logger && !subscribed) {
        subscribed = true;
        logger->LogStateList.Add(this, [this](QObject*) { LogStateChanged(); });
        logger->VideoPosList.Add(this, [this](QObject*) { ShowReplayFrame(); });
    }
    LoadSettings();
}

void TVideoPane::LoadSettings()
{
    // VideoInputOn is set true on every load; the saved value is not read back.
    VideoInputOn = true;
    // Without a registry, or during a pane replay, the current field values stay as they are.
    if (!hasRegistry() || view.PaneReplaying())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    LogOptionsPosn = reg.ReadPoint(view.PaneKey(), QStringLiteral("VideoLogFormPosn"), QPoint(0, 0));
    VideoInput = reg.ReadString(VideoPaneKey, QStringLiteral("VideoInput"), QString());
    VideoSource = reg.ReadString(VideoPaneKey, QStringLiteral("VideoSource"), QString());
    VideoFormat = reg.ReadString(VideoPaneKey, QStringLiteral("VideoFormat"), QString());
    // Defaults: compression on, video logging on, audio off, DefaultFrameRate, and empty strings
    // for the device names and codec.
    CompressorEnable = reg.ReadBool(VideoPaneKey, QStringLiteral("VideoCompressorEnable"), true);
    FrameRate = reg.ReadInteger(VideoPaneKey, QStringLiteral("VideoLogFrameRate"), VideoPane::DefaultFrameRate);
    VideoLogEnabled = reg.ReadBool(VideoPaneKey, QStringLiteral("VideoLogEnabled"), true);
    AudioLogEnabled = reg.ReadBool(VideoPaneKey, QStringLiteral("AudioLogEnabled"), false);
    VideoCodec = reg.ReadString(VideoPaneKey, QStringLiteral("VideoCodec"), QString());
    ApplyVideoSettings();
}

void TVideoPane::SaveSettings() const
{
    if (!hasRegistry() || view.PaneReplaying())
        return;
    TRegistryCtrl& reg = *view.PaneSettings();
    reg.WritePoint(view.PaneKey(), QStringLiteral("VideoLogFormPosn"), LogOptionsPosn);
    reg.WriteBool(view.PaneKey(), QStringLiteral("VideoLogFormVisible"), LogOptionsVisible);
    reg.WriteString(VideoPaneKey, QStringLiteral("VideoInput"), VideoInput);
    reg.WriteString(VideoPaneKey, QStringLiteral("VideoSource"), VideoSource);
    reg.WriteString(VideoPaneKey, QStringLiteral("VideoFormat"), VideoFormat);
    reg.WriteBool(VideoPaneKey, QStringLiteral("VideoCompressorEnable"), CompressorEnable);
    reg.WriteInteger(VideoPaneKey, QStringLiteral("VideoLogFrameRate"), FrameRate);
    reg.WriteBool(VideoPaneKey, QStringLiteral("VideoLogEnabled"), VideoLogEnabled);
    reg.WriteBool(VideoPaneKey, QStringLiteral("AudioLogEnabled"), AudioLogEnabled);
    reg.WriteString(VideoPaneKey, QStringLiteral("VideoCodec"), VideoCodec);
    reg.WriteBool(VideoPaneKey, QStringLiteral("VideoInputOn"), VideoInputOn);
}

void TVideoPane::ApplyVideoSettings()
{
    // Indices restart at 0 on every apply, so a stored name that is not found does not leave an
    // older index behind.
    InputIndex = SourceIndex = FormatIndex = 0;
    const QList<TVideoInput> inputs = devices->Inputs();
    if (!VideoInput.isEmpty())
        InputIndex = int(videoPaneNames(inputs).indexOf(VideoInput));
    selectDevice(inputs, InputIndex);
    // The device is opened only to read its format list. The stored format's last match selects
    // it, and no match selects 0.
    ConnectCapture();
    if (!VideoFormat.isEmpty()) {
        const int at = int(formatTexts.lastIndexOf(VideoFormat));
        FormatIndex = at < 0 ? 0 : at;
    }
    // The cameras here have no input sources: the stored one selects source 0.
    DisconnectCapture();
    if (VideoCodec.isEmpty())
        VideoCodec = VideoPane::Uncompressed;
    SetCapture(VideoInputOn);
}

// --- capture ---------------------------------------------------------------------------------

QStringList TVideoPane::InputNames() const
{
    return videoPaneNames(devices->Inputs());
}

void TVideoPane::selectDevice(const QList<TVideoInput>& Inputs, int Index)
{
    // An index outside the list gives an empty id. A different id drops the current capture before
    // it is recorded.
    const QByteArray id = Index >= 0 && Index < Inputs.size() ? Inputs[Index].Id : QByteArray();
    if (id != captureId)
        DisconnectCapture();
    captureId = id;
}

void TVideoPane::SetCapture(bool On)
{
    if (On) {
        // Turning capture on both connects and starts the device.
        RunCapture();
        return;
    }
    StopCapture();
    if (Connected())
        DisconnectCapture();
}

void TVideoPane::RunCapture()
{
    // Connects first if needed. With no device opened, capture stays off.
    if (!Connected())
        ConnectCapture();
    if (!capture || running)
        return;
    // running records whether the start succeeded, and RunCapture does not retry while it is set.
    running = capture->Start();
    if (!running)
        message(QStringLiteral("The video device does not start"));
}

void TVideoPane::StopCapture()
{
    // Stop is called only on a started capture; running is cleared either way.
    if (capture && running)
        capture->Stop();
    running = false;
}

void TVideoPane::ConnectCapture()
{
    if (Connected())
        return;
    // grabbing is set even when no device opens, and LogStateChanged relies on it.
    grabbing = true;
    // The format lists are cleared on each connect and refilled from the device, so they stay
    // empty when nothing opens.
    formatSizes.clear();
    formatTexts.clear();
    if (captureId.isEmpty())
        return;
    capture = devices->Open(captureId);
    if (!capture) {
        message(QStringLiteral("The video device cannot be opened"));
        return;
    }
    for (const TVideoFormatInfo& f : capture->Formats()) {
        formatSizes.push_back(f.Size);
        formatTexts.push_back(VideoFormatText(f));
    }
    // A frame that converts to a null image is reported and dropped; the rest go to NewFrame.
    capture->OnFrame = [this](const TVideoFrame& Frame) {
        const QImage img = VideoFrames::FromCapture(Frame);
        if (img.isNull())
            message(QStringLiteral("An incomplete video frame was skipped"));
        else
            NewFrame(img);
    };
}

void TVideoPane::DisconnectCapture()
{
    StopCapture();
    capture.reset();
    // During a replay the view keeps the replayed frame instead of being blanked.
    if (!replaying())
        view.ShowPicture(QImage());
}

QStringList TVideoPane::FillFormats()
{
    // Opens the device only for this call when it was closed, leaving the capture as it was found.
    // If the device was already connected, the list comes from that earlier connect.
    const bool wasConnected = Connected();
    if (!wasConnected)
        ConnectCapture();
    const QStringList texts = formatTexts;
    if (!wasConnected)
        DisconnectCapture();
    formatTexts = texts;
    return texts;
}

QSize TVideoPane::formatSize(int Index) const
{
    // An out-of-range index gives an empty size, which makes writeFrame use the frame's own size.
    return Index >= 0 && Index < formatSizes.size() ? formatSizes[Index] : QSize();
}

void TVideoPane::SelectInput(int Index)
{
    // The old device is stopped and closed before switching. An out-of-range index leaves
    // VideoInput unchanged and selects no device.
    SetCapture(false);
    InputIndex = Index;
    const QList<TVideoInput> inputs = devices->Inputs();
    selectDevice(inputs, Index);
    if (Index >= 0 && Index < inputs.size())
        VideoInput = inputs[Index].Name;
    FillFormats();
    SetCapture(VideoInputOn);
}

void TVideoPane::SelectFormat(int Index)
{
    // The index is stored unchecked; UpdateFormatText sets VideoFormat only when the index is in
    // range.
    FormatIndex = Index;
    UpdateFormatText();
}

void TVideoPane::UpdateFormatText()
{
    if (FormatIndex >= 0 && FormatIndex < formatTexts.size())
        VideoFormat = formatTexts[FormatIndex];
}

void TVideoPane::ShowConfigure()
{
    // Configure only beeps.
    view.Beep();
}

void TVideoPane::ShowDisplay()
{
    // Closes and reopens the device around the beep, then starts it regardless of VideoInputOn.
    DisconnectCapture();
    view.Beep();
    RunCapture();
}

void TVideoPane::NewFrame(const QImage& Frame)
{
    // Live frames are not shown during a replay, because replay frames come from the AVI.
    if (!replaying())
        view.ShowPicture(Frame);
    // Nothing is written once a write has failed, until StartVideoLog clears the flag.
    if (!videoLogging || writeFailed || !logger)
        return;
    // Without a Now function the time is 0. The log's elapsed time in days is converted to
    // milliseconds, and the 1e-3 keeps a value such as 1499.9999 from flooring to 1499.
    const TDateTime now = logger->Now ? logger->Now() : 0;
    const int64_t elapsed = int64_t(std::floor((now - logger->LogStartTime()) * MsPerDay + 1e-3));
    if (VideoPane::FrameDue(framesWritten, FrameRate, elapsed))
        writeFrame(Frame);
}

void TVideoPane::writeFrame(const QImage& Frame)
{
    if (!writer.IsOpen()) {
        // The file is made by its first frame, so its header always holds a real size: the
        // chosen format's, else the frame's own.
        if (aviSize.isEmpty())
            aviSize = Frame.size();
        // If the file fails to open, writeFailed is set, so NewFrame skips every later frame of
        // this log.
        if (!writer.Open(aviFileName, {uint32_t(aviSize.width()), uint32_t(aviSize.height()), aviCodec, aviRate})) {
            writeFailed = true;
            message(QStringLiteral("No video is recorded with this log: %1").arg(writer.Error()));
            writer.Close();
            return;
        }
    }
    // Frames of another size are stretched to the file's size, ignoring aspect ratio.
    const QImage sized = Frame.size() == aviSize
        ? Frame
        : Frame.scaled(aviSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray payload = VideoFrames::Encode(sized, aviCodec);
    // A frame that cannot be encoded is skipped without stopping the recording.
    if (payload.isEmpty()) {
        message(QStringLiteral("A video frame could not be coded and is skipped"));
        return;
    }
    if (!writer.AddFrame(payload)) {
        // No mark may name a frame the file lacks: frames and marks stop together.
        writeFailed = true;
        message(QStringLiteral("Video recording stopped: %1").arg(writer.Error()));
        return;
    }
    // The mark is logged only after the frame is in the file, and framesWritten feeds FrameDue for
    // the next frame.
    control->LogVideoFrameIdx();
    ++framesWritten;
}

// --- menus -----------------------------------------------------------------------------------

bool TVideoPane::InputMenusEnabled() const
{
    // Input selection is locked while the logger replays.
    return !(logger && logger->IsReplaying());
}

bool TVideoPane::LogOptionsEnabled() const
{
    return !(logger && (logger->IsReplaying() || logger->IsLogging()));
}

// --- logging ---------------------------------------------------------------------------------

void TVideoPane::LogStateChanged()
{
    // Recording starts only with input on, a connect attempted and video logging enabled. It stops
    // when logging ends, under the same input conditions.
    if (!logger)
        return;
    if (logger->IsLogging()) {
        if (VideoInputOn && grabbing && VideoLogEnabled)
            StartVideoLog();
    } else if (VideoInputOn && grabbing) {
        StopVideoLog();
    }
}

bool TVideoPane::StartVideoLog()
{
    // Does nothing when already recording, with no logger, or when the log has no file name.
    if (videoLogging || !logger || logger->FileName().isEmpty())
        return false;
    // May be empty when no format is known; the first frame's size then decides.
    aviSize = formatSize(FormatIndex);
    aviCodec = Avi::TCodec::Dib;
    // Only Mjpeg compresses. Any other non-Uncompressed code with compression on falls back to Dib
    // with a message, and compression off always uses Dib.
    if (CompressorEnable && VideoCodec == VideoPane::Mjpeg)
        aviCodec = Avi::TCodec::Mjpeg;
    else if (CompressorEnable && VideoCodec != VideoPane::Uncompressed)
        message(QStringLiteral("Video codec \"%1\" cannot be written; the video is recorded uncompressed").arg(VideoCodec));
    framesWritten = 0;
    writeFailed = false;
    aviFileName = videoPaneCompanion(logger->FileName(), ".avi");
    // The file's frame rate matches the one FrameDue uses, so a rate below 1 becomes
    // DefaultFrameRate in both.
    aviRate = uint32_t(VideoPane::EffectiveRate(FrameRate));
    // No file yet: the first frame makes it (writeFrame). Marks count the frames of this file.
    control->RestartFrameCount();
    // A failed sound recording is only reported; video recording still starts.
    if (AudioLogEnabled) {
        QString why;
        if (!recorder.StartRecording(videoPaneCompanion(logger->FileName(), ".wav"), &why))
            message(QStringLiteral("No sound is recorded with this log: %1").arg(why));
    }
    videoLogging = true;
    return true;
}

void TVideoPane::StopVideoLog()
{
    if (!videoLogging)
        return;
    // Cleared first, so NewFrame stops writing before the files are finished.
    videoLogging = false;
    if (recorder.Recording())
        recorder.StopRecording();
    // An open file is finished and its close errors reported. With no file and no earlier failure,
    // the message explains why no frame arrived.
    if (writer.IsOpen()) {
        if (!writer.Close())
            message(QStringLiteral("The video file could not be finished: %1").arg(writer.Error()));
    } else if (!writeFailed) {
        message(QStringLiteral("No video is recorded with this log: %1")
                    .arg(Connected() ? QStringLiteral("the video device gave no frame")
                                     : QStringLiteral("no video device is connected")));
    }
    aviFileName.clear();
    framesWritten = 0;
}

// --- replay ----------------------------------------------------------------------------------

void TVideoPane::closeReplayFile()
{
    // shownFrame is reset to -1 so the first mark of the next file is always drawn.
    reader.Close();
    readerOpen = false;
    readerName.clear();
    shownFrame = -1;
}

void TVideoPane::ShowReplayFrame()
{
    if (!logger || !logger->IsReplaying())
        return;
    // The AVI beside the replayed log is reopened only when the replay file name changes.
    const QString name = videoPaneCompanion(logger->ReplayFileName(), ".avi");
    if (name != readerName) {
        closeReplayFile();
        // The name is recorded before the checks, so a missing, unreadable or unsupported file is
        // reported once and not retried until the replay file changes.
        readerName = name;
        if (!QFileInfo(name).isFile()) {
            message(QStringLiteral("No video beside %1").arg(logger->ReplayFileName()));
        } else if (!reader.Open(name)) {
            message(QStringLiteral("No readable video: %1").arg(reader.Error()));
        } else if (reader.Info().Compression != VideoPane::Uncompressed.toLatin1()
                   && reader.Info().Compression != VideoPane::Mjpeg.toLatin1()) {
            message(QStringLiteral("%1 is coded as \"%2\", which cannot be shown")
                        .arg(name, QString::fromLatin1(reader.Info().Compression)));
            reader.Close();
        } else {
            readerOpen = true;
        }
    }
    // Marks count from 1: mark n names frame n - 1 of the file.
    const uint32_t mark = control->CurAVIFrame();
    // Skips when no file is open, when the mark is 0 (no frame yet), when the mark is past the
    // file's frames, or when that frame is already shown. For example, mark 1 shows frame 0.
    if (!readerOpen || mark == 0 || int64_t(mark) > reader.FrameCount() || int64_t(mark) - 1 == shownFrame)
        return;
    const QImage img = VideoFrames::Decode(reader.Frame(int64_t(mark) - 1), reader.Info().Format);
    // An undecodable frame only goes to debug output. shownFrame is unchanged, so the next call
    // tries that frame again.
    if (img.isNull()) {
        control->DebugOut("Video frame %u of %s does not decode; skipped", mark - 1, qPrintable(name));
        return;
    }
    shownFrame = int64_t(mark) - 1;
    view.ShowPicture(img);
}
