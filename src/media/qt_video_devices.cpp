/*
 * Wraps each Qt camera as a TVideoCapture. The camera feeds a capture session, and the session's
 * video sink hands each new frame to deliver, which converts it to 32-bit RGB and passes a copy to
 * OnFrame. SetFormat picks from the device's listed formats by size and frame rate, and Formats
 * and LargestSize read that same list. TQtVideoDevices lists cameras by id and description, opens
 * one by id, and creates its device watch only when something first connects to InputsChanged.
 */
#include "media/qt_video_devices.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMetaMethod>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace {

class TQtVideoCapture : public TVideoCapture
{
public:
    // The session is given the addresses of the camera and sink members. The frame connection uses
    // the sink as its context, so it is dropped when the sink is destroyed and deliver is never
    // reached through a destroyed capture.
    explicit TQtVideoCapture(const QCameraDevice& Device) : device(Device), camera(Device)
    {
        session.setCamera(&camera);
        session.setVideoSink(&sink);
        clock.start();
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink,
                         [this](const QVideoFrame& Frame) { deliver(Frame); });
    }

    bool SetFormat(const QSize& Size, int64_t FrameInterval) override
    {
        // FrameInterval is in 100-nanosecond units, so 333333 gives 1e7 / 333333 ≈ 30.0 fps. A
        // value of 0 or less means any rate fits.
        const double fps = FrameInterval > 0 ? 1e7 / double(FrameInterval) : 0.0;
        QCameraFormat chosen;
        for (const QCameraFormat& f : device.videoFormats()) {
            if (f.resolution() != Size)
                continue;
            // The 1e-3 tolerance keeps a rate that differs from a format's limit only by rounding,
            // such as 30.0003 against a maximum of 30.
            const bool rateFits = fps <= 0.0
                || (f.minFrameRate() <= fps + 1e-3 && fps <= f.maxFrameRate() + 1e-3);
            // The first format of the right size is kept as a fallback, and a later one replaces
            // it only if its rate fits. The first fitting format ends the search. For a 30 fps
            // request with matches at 15 and then 30 fps, the 15 fps entry is held until the 30
            // fps one is found.
            if (chosen.isNull() || rateFits) {
                chosen = f;
                if (rateFits)
                    break;
            }
        }
        if (chosen.isNull())
            return false;
        camera.setCameraFormat(chosen);
        // Reports success only if the camera reports the chosen format back as its current one.
        return camera.cameraFormat() == chosen;
    }

    std::optional<QSize> CurrentFormat() const override
    {
        const QCameraFormat f = camera.cameraFormat();
        if (f.isNull() || f.resolution().isEmpty())
            return std::nullopt;
        return f.resolution();
    }

    QSize LargestSize() const override
    {
        QSize best;
        for (const QCameraFormat& f : device.videoFormats()) {
            const QSize s = f.resolution();
            // The 64-bit products keep large resolutions from overflowing int. best starts as the
            // invalid QSize(-1, -1), whose product is 1, so a device listing no formats returns an
            // invalid size.
            if (int64_t(s.width()) * s.height() > int64_t(best.width()) * best.height())
                best = s;
        }
        return best;
    }

    QList<TVideoFormatInfo> Formats() const override
    {
        QList<TVideoFormatInfo> out;
        for (const QCameraFormat& f : device.videoFormats()) {
            QString name = QVideoFrameFormat::pixelFormatToString(f.pixelFormat());
            // Strips the 7-character "Format_" prefix that Qt's pixel format names carry.
            if (name.startsWith(QLatin1String("Format_")))
                name.remove(0, 7);
            out.push_back({name, f.resolution()});
        }
        return out;
    }

    bool Start() override
    {
        camera.start();
        // Success means no error had been recorded by the time start returned.
        return camera.error() == QCamera::NoError;
    }
    void Stop() override { camera.stop(); }
    bool IsRunning() const override { return camera.isActive(); }

private:
    void deliver(const QVideoFrame& Frame)
    {
        // Frames arriving with no listener, and invalid frames, are dropped.
        if (!OnFrame || !Frame.isValid())
            return;
        const QImage img = Frame.toImage().convertToFormat(QImage::Format_RGB32);
        if (img.isNull())
            return;
        TVideoFrame out;
        out.Width = img.width();
        out.Height = img.height();
        out.BytesPerLine = int(img.bytesPerLine());
        // Copies the whole image buffer. Rows may be padded, so readers must step by BytesPerLine,
        // not Width * 4.
        out.Pixels = QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        // Not every backend stamps its frames; the arrival time stands in.
        out.TimeUs = Frame.startTime() >= 0 ? Frame.startTime() : clock.nsecsElapsed() / 1000;
        OnFrame(out);
    }

    QCameraDevice device;
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;
    QElapsedTimer clock;
};

} // namespace

void TQtVideoDevices::connectNotify(const QMetaMethod& Signal)
{
    // Only the first connection to InputsChanged, and only once an application object exists,
    // creates the watch. Later connections and other signals change nothing.
    if (watch || Signal != QMetaMethod::fromSignal(&TVideoDevices::InputsChanged) || !QCoreApplication::instance())
        return;
    // The watch is parented to the application object, which deletes it; the QPointer then reads
    // null.
    watch = new QMediaDevices(QCoreApplication::instance());
    connect(watch, &QMediaDevices::videoInputsChanged, this, &TVideoDevices::InputsChanged);
}

QList<TVideoInput> TQtVideoDevices::Inputs() const
{
    QList<TVideoInput> out;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        out.push_back({d.id(), d.description()});
    return out;
}

std::unique_ptr<TVideoCapture> TQtVideoDevices::Open(const QByteArray& Id)
{
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (d.id() == Id)
            return std::make_unique<TQtVideoCapture>(d);
    // No listed camera has that id.
    return nullptr;
}
