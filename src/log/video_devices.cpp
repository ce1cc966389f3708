#include "log/video_devices.h"

QString VideoFormatText(const TVideoFormatInfo& Format)
{
    return QStringLiteral("%1 %2x%3").arg(Format.PixelFormat).arg(Format.Size.width()).arg(Format.Size.height());
}

namespace {

class TNoVideoDevices : public TVideoDevices
{
public:
    QList<TVideoInput> Inputs() const override { return {}; }
    std::unique_ptr<TVideoCapture> Open(const QByteArray&) override { return nullptr; }
};

TVideoDevices* installedVideoDevices = nullptr;

} // namespace

TVideoDevices& TVideoDevices::Current()
{
    static TNoVideoDevices none;
    return installedVideoDevices ? *installedVideoDevices : none;
}

void TVideoDevices::Install(TVideoDevices* Devices)
{
    installedVideoDevices = Devices;
}
