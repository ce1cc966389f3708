#pragma once

// The system's default sound output and its sound inputs (the default one or one chosen from the
// list) through Qt Multimedia, for the logger's replay and the recorder. A device that refuses the data's format gets its preferred one and the
// data is converted on the way. Install an instance (TAudioDevices::Install) to replace the
// silent stand-ins; it must outlive every device it made.

#include "log/audio_device.h"

class TQtAudioDevices : public TAudioDevices
{
public:
    std::unique_ptr<TAudioOutput> CreateOutput() override;
    std::unique_ptr<TAudioInput> CreateInput() override;
    // QMediaDevices::audioInputs(), by description.
    QStringList InputNames() const override;
    std::unique_ptr<TAudioInput> CreateInputOn(int Device) override;

    // Whether the system lists a default output, an input.
    static bool HasOutput();
    static bool HasInput();
};
