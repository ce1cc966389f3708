#pragma once

// The system's cameras through Qt Multimedia, for the capture tool.

#include "log/video_devices.h"

#include <QMediaDevices>
#include <QPointer>

class TQtVideoDevices : public TVideoDevices
{
public:
    QList<TVideoInput> Inputs() const override;
    std::unique_ptr<TVideoCapture> Open(const QByteArray& Id) override;

protected:
    // The system's device watch starts with the first listener, not at start-up.
    void connectNotify(const QMetaMethod& Signal) override;

private:
    QPointer<QMediaDevices> watch;   // owned by the application object
};
