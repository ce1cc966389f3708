#pragma once

// Records a sound input (the default one unless a device is chosen) into a RIFF WAVE file, 8-bit mono at 11025 samples per second
// unless told otherwise. The file is written as the sound comes: its header first (both sizes
// 0xFFFFFFFF until the recording stops), then the samples, so a crash keeps what was recorded
// and the chunk reader still plays it.

#include "log/audio_device.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class TAudioRecorder
{
public:
    TAudioRecorder();
    ~TAudioRecorder();   // stops a recording (finishing its file) and closes the input
    TAudioRecorder(const TAudioRecorder&) = delete;
    TAudioRecorder& operator=(const TAudioRecorder&) = delete;

    TWaveFormat Format;   // before Open; UpdateFormat keeps it consistent

    // The sound inputs of the installed devices. A device chosen by its index in that list is
    // opened from then on; -1 (the start) is the system's default input.
    int DeviceCount() const;
    QString DeviceName(int Index) const;   // empty outside the list
    void SetDevice(int Index);
    int Device() const { return device; }

    // Opens the input, creates FileName (replacing it) and starts. False, with the reason, when
    // the input cannot be opened or the file cannot be created; nothing is left behind then.
    bool StartRecording(const QString& FileName, QString* Error = nullptr);
    // Only while recording: stops and finishes the file (the sizes written in).
    void StopRecording();
    bool Recording() const { return recording; }

    bool Open(QString* Error);
    void Close();
    void Start();
    void Stop();

    // Every buffer recorded, after it went to the file.
    std::function<void(const char* Data, qint64 Size)> OnData;

private:
    void AppendData(const char* Data, qint64 Size);

    std::unique_ptr<TAudioInput> input;
    int device = -1;
    int inputDevice = -1;   // the device input was opened on
    QFile file;
    qint64 dataSize = 0;
    bool recording = false;
    QString error;
};
