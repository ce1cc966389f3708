#pragma once

// Cameras for tests: a device list whose devices can be dropped and restored, and captures that
// accept a given set of sizes and deliver, when a test feeds them, frames that carry their number
// in big black and white blocks (which survive JPEG and scaling). Nothing runs by itself.

#include "log/video_devices.h"

#include <QSize>

#include <optional>
#include <vector>

namespace TestSupport {

// A 4 x 4 grid of blocks over the whole picture: the top row reads white, black, white, black;
// the other twelve carry Number (0..4095), most significant first, white for 1.
TVideoFrame NumberedFrame(int Number, int Width, int Height, int64_t TimeUs = 0);
// The number of such a picture (32-bit pixels 0xffRRGGBB); -1 when it is none.
int ReadFrameNumber(const uchar* Bits, int Width, int Height, qsizetype BytesPerLine);

class TTestVideoDevices;

class TTestVideoCapture : public TVideoCapture
{
public:
    struct TAsk
    {
        QSize Size;
        int64_t Interval = 0;
    };

    TTestVideoCapture(TTestVideoDevices* Owner, QByteArray Id, std::vector<QSize> Sizes, std::optional<QSize> Initial);
    ~TTestVideoCapture() override;

    bool SetFormat(const QSize& Size, int64_t FrameInterval) override;
    std::optional<QSize> CurrentFormat() const override { return currentReadable ? current : std::nullopt; }
    QSize LargestSize() const override;
    // "RGB32" in each accepted size.
    QList<TVideoFormatInfo> Formats() const override;
    bool Start() override;
    void Stop() override { running = false; }
    bool IsRunning() const override { return running; }

    // Hands over frame Number, taken at TimeUs, in the current size (or 320 x 240).
    void Feed(int Number, int64_t TimeUs);

    QByteArray Id;
    std::vector<QSize> Sizes;   // what it accepts
    std::optional<QSize> current;
    bool currentReadable = true;
    std::vector<TAsk> asked;
    bool running = false;
    int starts = 0;

private:
    TTestVideoDevices* owner;
};

class TTestVideoDevices : public TVideoDevices
{
public:
    struct TDevice
    {
        TVideoInput Input;
        std::vector<QSize> Sizes;
        std::optional<QSize> Initial;
        bool Present = true;
    };

    // Its index in the list of every device added.
    int Add(const QString& Name, std::vector<QSize> Sizes, std::optional<QSize> Initial);
    void Drop(int Device);      // unplugged: the list changes
    void Restore(int Device);   // plugged in again

    QList<TVideoInput> Inputs() const override;
    std::unique_ptr<TVideoCapture> Open(const QByteArray& Id) override;

    // The live capture of a device, opened last; nullptr when none lives.
    TTestVideoCapture* CaptureOf(int Device) const;

    std::vector<TDevice> devices;
    std::vector<TTestVideoCapture*> captures;   // not owned
};

} // namespace TestSupport
