#pragma once

// Sound devices as the logger and the recorder see them: a PCM output that plays what it is
// given, and a PCM input that hands over what it records. The media library installs the real
// devices; until then (and in tests) silent stand-ins take their place, so nothing here needs
// a sound card. Main thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// The PCM format block of a wave file (18 bytes, little-endian).
struct TWaveFormat
{
    static constexpr int Size = 18;
    static constexpr uint16_t PcmTag = 1;

    uint16_t FormatTag = PcmTag;
    uint16_t Channels = 1;
    uint32_t SamplesPerSec = 11025;
    uint32_t AvgBytesPerSec = 11025;
    uint16_t BlockAlign = 1;
    uint16_t BitsPerSample = 8;
    uint16_t ExtraSize = 0;

    // PCM with block align and byte rate derived from channels, bits and rate.
    void UpdateFormat();
    void encode(uint8_t* p) const;                    // Size bytes
    static TWaveFormat decode(const uint8_t* p, int n);   // fields beyond n bytes read as 0
    bool operator==(const TWaveFormat&) const = default;
};

class TAudioOutput
{
public:
    virtual ~TAudioOutput() = default;
    // False, with the reason, when the device cannot play Format or cannot be opened.
    virtual bool Open(const TWaveFormat& Format, QString* Error) = 0;
    // Queues Data behind whatever still plays; the output keeps its own copy.
    virtual bool Play(const QByteArray& Data, QString* Error) = 0;
    virtual void Reset() = 0;   // stops playing and drops what is queued
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

class TAudioInput
{
public:
    virtual ~TAudioInput() = default;
    virtual bool Open(const TWaveFormat& Format, QString* Error) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Recorded bytes in the opened format, on the main thread.
    std::function<void(const char* Data, qint64 Size)> OnData;
};

class TAudioDevices
{
public:
    virtual ~TAudioDevices() = default;
    virtual std::unique_ptr<TAudioOutput> CreateOutput() = 0;
    // An input on the system's default device.
    virtual std::unique_ptr<TAudioInput> CreateInput() = 0;
    // The sound inputs by name, in the system's order (a chosen device's index counts in it);
    // the stand-ins list none.
    virtual QStringList InputNames() const { return {}; }
    // An input on the device at Device of InputNames; nullptr when the list has no such device.
    virtual std::unique_ptr<TAudioInput> CreateInputOn(int Device);

    // The installed devices, or the silent stand-ins when none are.
    static TAudioDevices& Current();
    // Not owned; nullptr goes back to the stand-ins.
    static void Install(TAudioDevices* Devices);
};
