#include "media/qt_audio_devices.h"

#include "media/pcm_converter.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace {

void fail(QString* Error, const char* Text)
{
    if (Error)
        *Error = QString::fromLatin1(Text);
}

// What the sink pulls from: the bytes queued to play, in order.
class PcmQueue : public QIODevice
{
public:
    PcmQueue() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data.size() - pos + QIODevice::bytesAvailable(); }
    void append(const QByteArray& more)
    {
        data = data.mid(pos) + more;
        pos = 0;
    }
    void clear()
    {
        data.clear();
        pos = 0;
    }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, data.size() - pos);
        if (n > 0) {
            std::memcpy(out, data.constData() + pos, size_t(n));
            pos += n;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
    qsizetype pos = 0;
};

class QtOutput : public TAudioOutput
{
public:
    ~QtOutput() override { Close(); }

    bool Open(const TWaveFormat& Format, QString* Error) override
    {
        Close();
        const QAudioFormat wanted = TPcmConverter::ToQt(Format);
        if (!wanted.isValid()) {
            fail(Error, "Can't play format");
            return false;
        }
        const QAudioDevice dev = QMediaDevices::defaultAudioOutput();
        if (dev.isNull()) {
            fail(Error, "Failed to open output device");
            return false;
        }
        const QAudioFormat used = dev.isFormatSupported(wanted) ? wanted : dev.preferredFormat();
        converter.Configure(wanted, used);
        sink = std::make_unique<QAudioSink>(dev, used);
        return true;
    }
    bool Play(const QByteArray& Data, QString* Error) override
    {
        if (!sink) {
            fail(Error, "Failed to write to device");
            return false;
        }
        queue.append(converter.Convert(Data));
        if (sink->state() != QAudio::ActiveState) {
            sink->stop();
            sink->start(&queue);
        }
        if (sink->error() == QAudio::OpenError || sink->error() == QAudio::FatalError) {
            fail(Error, "Failed to write to device");
            return false;
        }
        return true;
    }
    void Reset() override
    {
        if (sink)
            sink->stop();
        queue.clear();
        converter.Reset();
    }
    void Close() override
    {
        Reset();
        sink.reset();
    }
    bool IsOpen() const override { return sink != nullptr; }

private:
    TPcmConverter converter;
    PcmQueue queue;
    std::unique_ptr<QAudioSink> sink;
};

class QtInput : public TAudioInput
{
public:
    // Device: its index in QMediaDevices::audioInputs(); -1 for the default input.
    explicit QtInput(int Device = -1) : device(Device) {}
    ~QtInput() override { Close(); }

    bool Open(const TWaveFormat& Format, QString* Error) override
    {
        Close();
        const QAudioFormat wanted = TPcmConverter::ToQt(Format);
        // The list is read again: a device unplugged since it was listed is no device.
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        const QAudioDevice dev = device < 0 ? QMediaDevices::defaultAudioInput() : inputs.value(device);
        if (!wanted.isValid() || dev.isNull()) {
            fail(Error, dev.isNull() ? "No sound input device" : "Can't record format");
            return false;
        }
        const QAudioFormat used = dev.isFormatSupported(wanted) ? wanted : dev.preferredFormat();
        converter.Configure(used, wanted);
        source = std::make_unique<QAudioSource>(dev, used);
        return true;
    }
    bool Start() override
    {
        if (!source)
            return false;
        converter.Reset();
        QIODevice* io = source->start();
        if (!io)
            return false;
        QObject::connect(io, &QIODevice::readyRead, io, [this, io = QPointer<QIODevice>(io)] {
            if (!io)
                return;
            const QByteArray data = converter.Convert(io->readAll());
            if (!data.isEmpty() && OnData)
                OnData(data.constData(), data.size());
        });
        return true;
    }
    void Stop() override
    {
        if (source)
            source->stop();
    }
    void Close() override
    {
        Stop();
        source.reset();
    }
    bool IsOpen() const override { return source != nullptr; }

private:
    int device;
    TPcmConverter converter;
    std::unique_ptr<QAudioSource> source;
};

} // namespace

std::unique_ptr<TAudioOutput> TQtAudioDevices::CreateOutput()
{
    return std::make_unique<QtOutput>();
}

std::unique_ptr<TAudioInput> TQtAudioDevices::CreateInput()
{
    return std::make_unique<QtInput>();
}

QStringList TQtAudioDevices::InputNames() const
{
    QStringList names;
    for (const QAudioDevice& d : QMediaDevices::audioInputs())
        names.push_back(d.description());
    return names;
}

std::unique_ptr<TAudioInput> TQtAudioDevices::CreateInputOn(int Device)
{
    if (Device < 0 || Device >= QMediaDevices::audioInputs().size())
        return nullptr;
    return std::make_unique<QtInput>(Device);
}

bool TQtAudioDevices::HasOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool TQtAudioDevices::HasInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}
