/*
 * Records the current devices' sound input into a WAVE file. StartRecording opens the input,
 * writes a header carrying the Unfinished size, and starts the input. Each buffer the input
 * delivers goes through AppendData, first to the file and then to OnData. StopRecording writes the
 * header again with the real data size and closes the file. The recording flag links these steps:
 * AppendData and StopRecording act only while it is set.
 */
#include "log/audio_recorder.h"

#include "log/wave_file.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioRecorder, "velkor.audio", QtInfoMsg)

TAudioRecorder::TAudioRecorder()
{
    Format.UpdateFormat();
}

TAudioRecorder::~TAudioRecorder()
{
    // The file is finished while the input still exists; only then is the input released.
    StopRecording();
    Close();
}

int TAudioRecorder::DeviceCount() const
{
    return int(TAudioDevices::Current().InputNames().size());
}

QString TAudioRecorder::DeviceName(int Index) const
{
    return TAudioDevices::Current().InputNames().value(Index);
}

void TAudioRecorder::SetDevice(int Index)
{
    // A recording keeps its input; the next opening takes the new device.
    device = Index;
}

bool TAudioRecorder::Open(QString* Error)
{
    // An open input is reused while it records, or when it was opened on the device now chosen.
    if (input && input->IsOpen() && (recording || inputDevice == device))
        return true;
    Close();
    TAudioDevices& devices = TAudioDevices::Current();
    input = device < 0 ? devices.CreateInput() : devices.CreateInputOn(device);
    if (!input) {
        if (Error)
            *Error = QStringLiteral("No sound input device %1").arg(device);
        return false;
    }
    if (!input->Open(Format, Error)) {
        input.reset();
        return false;
    }
    inputDevice = device;
    // The callback captures this; Close and the destructor reset input, so it cannot outlive the
    // recorder.
    input->OnData = [this](const char* Data, qint64 Size) { AppendData(Data, Size); };
    return true;
}

void TAudioRecorder::Close()
{
    if (!input)
        return;
    Stop();
    input->Close();
    input.reset();
}

void TAudioRecorder::Start()
{
    if (!input)
        return;
    Stop();
    // If Start fails, recording stays false and AppendData drops every buffer.
    recording = input->Start();
}

void TAudioRecorder::Stop()
{
    if (!input)
        return;
    input->Stop();
    recording = false;
}

bool TAudioRecorder::StartRecording(const QString& FileName, QString* Error)
{
    StopRecording();
    if (!Open(Error))
        return false;
    file.setFileName(FileName);
    const auto header = WaveFile::Header(Format, WaveFile::Unfinished);
    // Unbuffered writes put each buffer into the file as it arrives.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || file.write(reinterpret_cast<const char*>(header.data()), header.size()) != qint64(header.size())) {
        if (Error)
            *Error = QStringLiteral("Cannot create %1: %2").arg(FileName, file.errorString());
        // On failure the partial file is removed and the input closed, so nothing is left behind.
        file.close();
        QFile::remove(FileName);
        Close();
        return false;
    }
    dataSize = 0;
    Start();
    return true;
}

void TAudioRecorder::AppendData(const char* Data, qint64 Size)
{
    // Buffers that arrive after the stop are not part of the recording.
    if (!recording || !file.isOpen() || Size <= 0)
        return;
    // The sizes are 32-bit: a recording stops before they would wrap.
    if (dataSize + Size > qint64(WaveFile::Unfinished) - 39) {
        StopRecording();
        return;
    }
    if (file.write(Data, Size) != Size) {
        qCWarning(lcAudioRecorder).noquote() << "Recording to" << file.fileName() << "failed:" << file.errorString();
        StopRecording();
        return;
    }
    dataSize += Size;
    if (OnData)
        OnData(Data, Size);
}

void TAudioRecorder::StopRecording()
{
    if (!recording)
        return;
    Stop();
    // AppendData keeps dataSize below the Unfinished size, so it fits in 32 bits.
    const auto header = WaveFile::Header(Format, uint32_t(dataSize));
    // The header is rewritten in place over the one with the placeholder sizes.
    if (!file.seek(0) || file.write(reinterpret_cast<const char*>(header.data()), header.size()) != qint64(header.size()))
        qCWarning(lcAudioRecorder).noquote() << "Cannot finish" << file.fileName() << file.errorString();
    file.close();
}
