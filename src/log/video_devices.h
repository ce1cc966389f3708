#pragma once

// Video input devices as the capture tool sees them: a list of inputs that may change while the
// console runs, and per opened input a capture that takes a format and hands over frames. The
// media library installs the system's cameras; until then (and in tests) a stand-in with no
// inputs takes their place. Main thread only.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// One picture: rows of Width 32-bit pixels 0xffRRGGBB (native order), BytesPerLine apart.
struct TVideoFrame
{
    int Width = 0;
    int Height = 0;
    int BytesPerLine = 0;
    QByteArray Pixels;
    int64_t TimeUs = -1;   // when it was taken, on the capture's own clock
};

// One format a device offers: its pixel format's name and its size.
struct TVideoFormatInfo
{
    QString PixelFormat;
    QSize Size;
};

// How a format is named in lists and settings: "<pixel format> <w>x<h>" ("RGB32 640x480").
QString VideoFormatText(const TVideoFormatInfo& Format);

struct TVideoInput
{
    QByteArray Id;   // stays the same while the device is plugged in
    QString Name;    // the device's friendly name
};

class TVideoCapture
{
public:
    virtual ~TVideoCapture() = default;
    // Asks for frames of Size, FrameInterval apart (100 ns units; 0 leaves the rate to the
    // device). False when the device refuses.
    virtual bool SetFormat(const QSize& Size, int64_t FrameInterval) = 0;
    // The size the device delivers now; none when it cannot say.
    virtual std::optional<QSize> CurrentFormat() const = 0;
    // The largest size the device offers.
    virtual QSize LargestSize() const = 0;
    // Every format the device offers, in its own order; none when it cannot say.
    virtual QList<TVideoFormatInfo> Formats() const { return {}; }
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;

    std::function<void(const TVideoFrame& Frame)> OnFrame;
};

class TVideoDevices : public QObject
{
    Q_OBJECT
public:
    virtual QList<TVideoInput> Inputs() const = 0;
    // nullptr when no input has that id (any more).
    virtual std::unique_ptr<TVideoCapture> Open(const QByteArray& Id) = 0;

    // The installed devices, or the stand-in without inputs when none are.
    static TVideoDevices& Current();
    // Not owned; nullptr goes back to the stand-in.
    static void Install(TVideoDevices* Devices);

signals:
    // An input came or went.
    void InputsChanged();
};
