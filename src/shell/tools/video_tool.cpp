#include "shell/tools/video_tool.h"

#include "log/video_devices.h"
#include "shell/tools/video_frames.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A frame that arrives after a gap is preceded by copies of the one before, so the file keeps
// its rate; a long stall is made up a second at a time, frame by frame.
constexpr int64_t VideoToolMaxFillSeconds = 1;
// A stored rate is taken within what a file header and the fill above can hold.
constexpr int VideoToolMaxFrameRate = 1000;

} // namespace

TVideoTool::TVideoTool(QWidget* Parent, TVideoDevices* Devices)
    : QWidget(Parent), devices(Devices ? Devices : &TVideoDevices::Current())
{
    Beep = [] { QApplication::beep(); };
    playTimer.setTimerType(Qt::PreciseTimer);
    connect(&playTimer, &QTimer::timeout, this, &TVideoTool::playTick);
    connect(devices, &TVideoDevices::InputsChanged, this, &TVideoTool::inputsChanged);
    EnumVideoDevices();
    EnumCompressors();
}

TVideoTool::~TVideoTool()
{
    Stop();
    capture.reset();
}

void TVideoTool::EnumVideoDevices()
{
    deviceNames.clear();
    deviceIds.clear();
    for (const TVideoInput& in : devices->Inputs()) {
        deviceNames.push_back(in.Name);
        deviceIds.push_back(in.Id);
    }
}

void TVideoTool::EnumCompressors()
{
    compressorNames = VideoLayout::CompressorNames();
}

void TVideoTool::bindCapture(const QByteArray& Id)
{
    capture = devices->Open(Id);
    previewRendered = false;
    if (!capture) {
        setStatus(QStringLiteral("The video device cannot be opened"));
        return;
    }
    capture->OnFrame = [this](const TVideoFrame& Frame) { takeFrame(Frame); };
}

void TVideoTool::SetVideoDevice(int Index)
{
    if (Index >= 0 && Index < deviceIds.size()) {
        Stop();
        closeFile();
        source = TSource::Device;
        captureId = deviceIds[Index];
        captureName = deviceNames[Index];
        deviceLost = false;
        bindCapture(captureId);
        deviceIndex = Index;
    }
    if (capture)
        if (const std::optional<QSize> now = capture->CurrentFormat())
            videoSize = *now;
    update();
    SetPreviewFormat();
    if (preview && RenderPreview())
        Run();
}

void TVideoTool::SetCompressor(int Index)
{
    compressorIndex = Index >= 0 && Index < compressorNames.size() ? Index : -1;
}

bool TVideoTool::RenderPreview()
{
    if (!capture || source != TSource::Device)
        return false;
    previewRendered = true;
    return true;
}

bool TVideoTool::StopPreview()
{
    if (!preview)
        return false;
    Stop();
    previewRendered = false;
    update();
    preview = false;
    return true;
}

void TVideoTool::SetPreviewSize(int Width, int Height)
{
    previewSize = QSize(Width, Height);
}

void TVideoTool::SetCaptureFormat(const QSize& Size, int FrameRate)
{
    if (!Size.isEmpty())
        captureSize = Size;
    frameRate = std::clamp(FrameRate, 1, VideoToolMaxFrameRate);
}

void TVideoTool::SetPreviewFormat()
{
    // Nothing was asked for yet: the device keeps its own size.
    if (!capture || previewSize.isEmpty())
        return;
    TVideoCapture* c = capture.get();
    const VideoLayout::TFormatChoice choice = VideoLayout::ChooseFormat(
        previewSize, c->LargestSize(), [c](const QSize& s) { return c->SetFormat(s, 0); },
        [c] { return c->CurrentFormat(); });
    beeps(choice.Beeps);
    if (const std::optional<QSize> now = c->CurrentFormat())
        videoSize = *now;
    update();
}

bool TVideoTool::StartCapture(const QString& FileName)
{
    Stop();
    if (!capture || source != TSource::Device) {
        setStatus(QStringLiteral("No video device to capture %1 from").arg(FileName));
        return false;
    }
    TVideoCapture* c = capture.get();
    const int64_t interval = VideoLayout::FrameInterval(frameRate);
    const VideoLayout::TFormatChoice choice = VideoLayout::ChooseFormat(
        captureSize, c->LargestSize(), [c, interval](const QSize& s) { return c->SetFormat(s, interval); },
        [c] { return c->CurrentFormat(); });
    beeps(choice.Beeps);
    // The file takes the size the device delivers; frames of another size are scaled to it.
    const QSize size = c->CurrentFormat().value_or(choice.Applied.value_or(captureSize));
    fileCodec = compressorIndex == 1 ? Avi::TCodec::Dib : Avi::TCodec::Mjpeg;
    if (!writer.Open(FileName, {uint32_t(size.width()), uint32_t(size.height()), fileCodec, uint32_t(frameRate)})) {
        setStatus(QStringLiteral("Video capture to %1 failed: %2").arg(FileName, writer.Error()));
        return false;
    }
    fileSize = size;
    videoSize = size;
    firstTimeUs = -1;
    nextSlot = 0;
    lastPayload.clear();
    capturing = true;
    Run();
    return true;
}

void TVideoTool::StopCapture()
{
    Stop();
    // A fresh start for the next use, with the same choices.
    if (deviceIndex >= 0 && source == TSource::Device)
        SetVideoDevice(deviceIndex);
    if (compressorIndex >= 0)
        SetCompressor(compressorIndex);
    capturing = false;
}

int64_t TVideoTool::GetFrameCount(const QString& FileName)
{
    Avi::TReader r;
    if (!r.Open(FileName)) {
        setStatus(QStringLiteral("No readable video: %1").arg(r.Error()));
        return 0;
    }
    return r.FrameCount();
}

bool TVideoTool::PlayFile(const QString& FileName, bool Rewind)
{
    Stop();
    closeFile();
    source = TSource::File;
    previewRendered = false;
    if (!reader.Open(FileName)) {
        setStatus(QStringLiteral("No readable video: %1").arg(reader.Error()));
        reader.Close();
        picture = QImage();
        videoSize = QSize();
        update();
        return false;
    }
    playName = FileName;
    videoLength = reader.FrameCount();
    const Avi::TFormat& f = reader.Info().Format;
    videoSize = QSize(int(f.Width), int(f.Height));
    currentFrame = 0;
    stopFrame = Rewind ? 0 : std::max<int64_t>(videoLength - 1, 0);
    picture = QImage();
    if (videoLength > 0)
        showFrame(0);
    update();
    Run();
    return true;
}

void TVideoTool::SeekFrame(int64_t Frame)
{
    if (source != TSource::File || Frame < 0 || Frame >= videoLength)
        return;
    currentFrame = stopFrame = Frame;
    playTimer.stop();
    showFrame(Frame);
}

void TVideoTool::Run()
{
    if (source == TSource::File) {
        running = true;
        if (currentFrame < stopFrame) {
            const uint32_t fps = reader.Info().Format.Fps;
            playTimer.start(1000 / int(fps > 0 && fps <= 1000 ? fps : 25));
        }
        return;
    }
    if (source != TSource::Device || !capture)
        return;
    running = capture->Start();
    if (!running)
        setStatus(QStringLiteral("The video device does not start"));
}

void TVideoTool::Stop()
{
    running = false;
    playTimer.stop();
    if (capture)
        capture->Stop();
    finishFile();
    capturing = false;
}

void TVideoTool::DeviceEvent(int Code, qintptr Param2)
{
    if (Code != EC_DEVICE_LOST)
        return;
    const QString& name = captureName;
    if (Param2 == 0) {
        const bool wasCapturing = capturing;
        Stop();
        setStatus(wasCapturing ? QStringLiteral("Video device %1 was removed; the capture is saved").arg(name)
                               : QStringLiteral("Video device %1 was removed").arg(name));
    } else {
        Run();
        setStatus(QStringLiteral("Video device %1 is back").arg(name));
    }
}

void TVideoTool::inputsChanged()
{
    EnumVideoDevices();
    if (captureId.isEmpty())
        return;
    const int at = int(deviceIds.indexOf(captureId));
    if (at >= 0)
        deviceIndex = at;
    if (!deviceLost && at < 0) {
        deviceLost = true;
        deviceIndex = -1;   // the list has moved on; the device is chosen again when it returns
        if (source == TSource::Device)
            DeviceEvent(EC_DEVICE_LOST, 0);
    } else if (deviceLost && at >= 0) {
        deviceLost = false;
        if (source != TSource::Device) {
            capture.reset();   // bound again when it is chosen
            return;
        }
        const bool wasRendered = previewRendered;
        bindCapture(captureId);
        previewRendered = wasRendered && capture;
        SetPreviewFormat();
        DeviceEvent(EC_DEVICE_LOST, 1);
    }
}

void TVideoTool::takeFrame(const TVideoFrame& Frame)
{
    if (!running)
        return;
    const QImage img = VideoFrames::FromCapture(Frame);
    if (img.isNull()) {
        setStatus(QStringLiteral("A video frame of %1 x %2 was incomplete and is skipped")
                      .arg(Frame.Width)
                      .arg(Frame.Height));
        return;
    }
    if (capturing)
        writeFrame(img, Frame.TimeUs);
    if (previewRendered) {
        picture = img;
        videoSize = img.size();
        update();
    }
}

void TVideoTool::writeFrame(const QImage& Image, int64_t TimeUs)
{
    const int64_t interval = VideoLayout::FrameInterval(frameRate);
    if (firstTimeUs < 0)
        firstTimeUs = TimeUs;
    // Frames are due every interval from the first; one whose slot is taken came early.
    const int64_t slot = std::llround(double(TimeUs - firstTimeUs) * 10.0 / double(interval));
    if (slot < nextSlot)
        return;
    const QImage sized = Image.size() == fileSize
        ? Image
        : Image.scaled(fileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray payload = VideoFrames::Encode(sized, fileCodec);
    if (payload.isEmpty()) {
        setStatus(QStringLiteral("A video frame could not be coded and is skipped"));
        return;
    }
    int64_t fill = std::min<int64_t>(slot - nextSlot, VideoToolMaxFillSeconds * frameRate);
    if (lastPayload.isEmpty())
        fill = 0;
    bool ok = true;
    for (int64_t i = 0; ok && i < fill; ++i)
        ok = writer.AddFrame(lastPayload);
    ok = ok && writer.AddFrame(payload);
    if (!ok) {
        const QString why = writer.Error();
        Stop();
        setStatus(QStringLiteral("Video capture stopped: %1").arg(why));
        return;
    }
    nextSlot += fill + 1;
    lastPayload = payload;
}

void TVideoTool::finishFile()
{
    if (writer.IsOpen() && !writer.Close())
        setStatus(QStringLiteral("The video file could not be finished: %1").arg(writer.Error()));
}

void TVideoTool::closeFile()
{
    reader.Close();
    playName.clear();
    videoLength = currentFrame = stopFrame = 0;
}

void TVideoTool::showFrame(int64_t Index)
{
    const QImage img = VideoFrames::Decode(reader.Frame(Index), reader.Info().Format);
    if (img.isNull()) {
        setStatus(QStringLiteral("Frame %1 of %2 does not decode and is skipped").arg(Index).arg(playName));
        return;
    }
    picture = img;
    update();
}

void TVideoTool::playTick()
{
    if (currentFrame >= stopFrame) {
        playTimer.stop();
        return;
    }
    showFrame(++currentFrame);
    if (currentFrame >= stopFrame)
        playTimer.stop();
}

void TVideoTool::ShowImage(const QImage& Image)
{
    picture = Image;
    if (!Image.isNull())
        videoSize = Image.size();
    update();
}

void TVideoTool::SetVideoDisplay(TDisplayMethod Method)
{
    if (displayMethod == Method)
        return;
    displayMethod = Method;
    update();
}

QRect TVideoTool::VideoRect() const
{
    return VideoLayout::VideoRect(displayMethod, size(), videoSize);
}

void TVideoTool::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!picture.isNull())
        p.drawImage(VideoRect(), picture);
}

void TVideoTool::beeps(int Count)
{
    for (int i = 0; i < Count; ++i)
        if (Beep)
            Beep();
}

void TVideoTool::setStatus(const QString& Text)
{
    status = Text;
}
