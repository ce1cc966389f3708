#pragma once

// A control that shows a live camera, captures it to an AVI file and plays AVI files frame by
// frame. It paints the picture itself, so a grab of the control holds the frame on show.

#include "core/avi_file.h"
#include "shell/tools/video_layout.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class TVideoCapture;
class TVideoDevices;
struct TVideoFrame;

class TVideoTool : public QWidget
{
    Q_OBJECT
public:
    // The device event of a camera that went (second parameter 0) or came back (any other).
    static constexpr int EC_DEVICE_LOST = 31;

    // Devices nullptr: the installed ones.
    explicit TVideoTool(QWidget* Parent = nullptr, TVideoDevices* Devices = nullptr);
    ~TVideoTool() override;

    void EnumVideoDevices();
    void EnumCompressors();
    const QStringList& DeviceNames() const { return deviceNames; }
    const QStringList& CompressorNames() const { return compressorNames; }
    int DeviceIndex() const { return deviceIndex; }
    int CompressorIndex() const { return compressorIndex; }

    void SetVideoDevice(int Index);
    void SetCompressor(int Index);
    bool RenderPreview();
    bool StopPreview();
    void SetPreviewSize(int Width, int Height);
    void SetPreviewFormat();
    // What the next capture asks the device for (320 x 240 at 25 frames/s until set); an empty
    // size keeps the last, the rate is held to 1..1000.
    void SetCaptureFormat(const QSize& Size, int FrameRate);
    // False, with a status, when there is no device or the file cannot be written.
    bool StartCapture(const QString& FileName);
    void StopCapture();
    // 0, with a status, when the file is no readable AVI.
    int64_t GetFrameCount(const QString& FileName);
    bool PlayFile(const QString& FileName, bool Rewind);
    void SeekFrame(int64_t Frame);
    void Run();
    void Stop();
    void DeviceEvent(int Code, qintptr Param2);
    // Shows a picture from elsewhere (a pane that captures or plays on its own); a null image
    // blanks the control.
    void ShowImage(const QImage& Image);

    // Cameras offer no dialogs of their own here, nor do our compressors.
    bool HasSourceDialog() const { return false; }
    bool HasFormatDialog() const { return false; }
    bool HasDisplayDialog() const { return false; }
    bool HasCompressorDialog() const { return false; }
    bool ShowSourceDialog() { return false; }
    bool ShowFormatDialog() { return false; }
    bool ShowDisplayDialog() { return false; }
    bool ShowCompressorDialog() { return false; }

    TDisplayMethod VideoDisplay() const { return displayMethod; }
    void SetVideoDisplay(TDisplayMethod Method);
    bool Preview() const { return preview; }
    void SetPreview(bool On) { preview = On; }
    bool Capturing() const { return capturing; }
    bool IsRunning() const { return running; }

    int FrameRate() const { return frameRate; }
    QSize CaptureSize() const { return captureSize; }
    QSize PreviewSize() const { return previewSize; }
    QSize VideoSize() const { return videoSize; }
    QRect VideoRect() const;
    int64_t VideoLength() const { return videoLength; }
    int64_t CurrentFrame() const { return currentFrame; }
    QString Status() const { return status; }

    // Sounds a refused format; QApplication::beep unless replaced.
    std::function<void()> Beep;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    enum class TSource { None, Device, File };

    void inputsChanged();
    void bindCapture(const QByteArray& Id);
    void takeFrame(const TVideoFrame& Frame);
    void writeFrame(const QImage& Image, int64_t TimeUs);
    void finishFile();
    void closeFile();
    void showFrame(int64_t Index);
    void playTick();
    void beeps(int Count);
    void setStatus(const QString& Text);

    TVideoDevices* devices;
    QStringList deviceNames, compressorNames;
    QList<QByteArray> deviceIds;
    int deviceIndex = -1, compressorIndex = -1;
    int frameRate = 25;
    QSize captureSize{320, 240};
    QSize previewSize;
    TDisplayMethod displayMethod = TDisplayMethod::dmActualSize;
    bool preview = true;

    TSource source = TSource::None;
    std::unique_ptr<TVideoCapture> capture;
    QByteArray captureId;     // the bound device's
    QString captureName;
    bool deviceLost = false;
    bool previewRendered = false;
    bool running = false;

    // capturing
    Avi::TWriter writer;
    bool capturing = false;
    QSize fileSize;
    Avi::TCodec fileCodec = Avi::TCodec::Mjpeg;
    int64_t firstTimeUs = -1;
    int64_t nextSlot = 0;
    QByteArray lastPayload;

    // playing
    Avi::TReader reader;
    QString playName;
    int64_t videoLength = 0, currentFrame = 0, stopFrame = 0;
    QTimer playTimer;

    QImage picture;
    QSize videoSize;
    QString status;
};
