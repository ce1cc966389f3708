#pragma once

// Sound devices for tests: an output that keeps what it is asked to play and an input the test
// feeds by hand. Installing them replaces the silent stand-ins until the object goes.

#include "log/audio_device.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace TestSupport {

class TestAudioDevices : public TAudioDevices
{
public:
    struct Output : TAudioOutput
    {
        explicit Output(TestAudioDevices& d) : devices(d) {}
        bool Open(const TWaveFormat& Format, QString* Error) override
        {
            return open = devices.open(Format, Error, "Failed to open output device");
        }
        bool Play(const QByteArray& Data, QString*) override
        {
            devices.played.push_back(Data);
            return open;
        }
        void Reset() override { ++devices.resets; }
        void Close() override { open = false; }
        bool IsOpen() const override { return open; }

        TestAudioDevices& devices;
        bool open = false;
    };

    struct Input : TAudioInput
    {
        explicit Input(TestAudioDevices& d, int Device = -1) : devices(d), device(Device) { devices.input = this; }
        ~Input() override
        {
            if (devices.input == this)
                devices.input = nullptr;
        }
        bool Open(const TWaveFormat& Format, QString* Error) override
        {
            open = devices.open(Format, Error, "No sound input");
            if (open)
                devices.openedDevices.push_back(device);
            return open;
        }
        bool Start() override { return running = open; }
        void Stop() override { running = false; }
        void Close() override { open = running = false; }
        bool IsOpen() const override { return open; }

        TestAudioDevices& devices;
        int device;   // -1: the default input
        bool open = false;
        bool running = false;
    };

    TestAudioDevices() { TAudioDevices::Install(this); }
    ~TestAudioDevices() override { TAudioDevices::Install(nullptr); }

    std::unique_ptr<TAudioOutput> CreateOutput() override { return std::make_unique<Output>(*this); }
    std::unique_ptr<TAudioInput> CreateInput() override { return std::make_unique<Input>(*this); }
    QStringList InputNames() const override { return inputNames; }
    std::unique_ptr<TAudioInput> CreateInputOn(int Device) override
    {
        if (Device < 0 || Device >= inputNames.size())
            return nullptr;
        return std::make_unique<Input>(*this, Device);
    }

    // Hands data to the input as the device would (nothing unless it runs).
    void record(const QByteArray& data)
    {
        if (input && input->running && input->OnData)
            input->OnData(data.constData(), data.size());
    }

    // Either device opens when canOpen says so, noting the format; else Refusal is the error.
    bool open(const TWaveFormat& Format, QString* Error, const char* Refusal)
    {
        if (!canOpen) {
            if (Error)
                *Error = QString::fromLatin1(Refusal);
            return false;
        }
        opened.push_back(Format);
        return true;
    }

    bool canOpen = true;
    QStringList inputNames;            // the inputs listed; none unless a test names them
    std::vector<int> openedDevices;    // per input opened, its device (-1: the default)
    std::vector<TWaveFormat> opened;
    std::vector<QByteArray> played;
    int resets = 0;
    Input* input = nullptr;
};

} // namespace TestSupport
