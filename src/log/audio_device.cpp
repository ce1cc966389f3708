/*
 * Supplies the silent audio devices used while none are installed, the little-endian codec for the
 * wave format block, and the slot that holds the installed devices. SilentOutput opens only for
 * the PCM tag and fails Play until it is open. SilentInput always opens but never produces data.
 * Current hands out the installed devices, or one static SilentDevices when the slot is null.
 */
#include "log/audio_device.h"

#include "core/byte_order.h"

namespace {

// Plays nothing, accepts every PCM format.
class SilentOutput : public TAudioOutput
{
public:
    bool Open(const TWaveFormat& Format, QString* Error) override
    {
        // Only the PCM tag opens; the Error text is set only when a pointer is given.
        open = Format.FormatTag == TWaveFormat::PcmTag;
        if (!open && Error)
            *Error = QStringLiteral("Can't play format");
        return open;
    }
    bool Play(const QByteArray&, QString* Error) override
    {
        // An unopened output fails each Play; an open one discards the data.
        if (!open && Error)
            *Error = QStringLiteral("Failed to write to device");
        return open;
    }
    void Reset() override {}
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }

private:
    bool open = false;
};

// Records nothing.
class SilentInput : public TAudioInput
{
public:
    // The assignment's value is returned, so opening always succeeds.
    bool Open(const TWaveFormat&, QString*) override { return open = true; }
    bool Start() override { return open; }
    void Stop() override {}
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }

private:
    bool open = false;
};

class SilentDevices : public TAudioDevices
{
public:
    std::unique_ptr<TAudioOutput> CreateOutput() override { return std::make_unique<SilentOutput>(); }
    std::unique_ptr<TAudioInput> CreateInput() override { return std::make_unique<SilentInput>(); }
};

// The one slot shared by Current and Install; it holds a pointer only, never ownership.
TAudioDevices*& installed()
{
    static TAudioDevices* devices = nullptr;
    return devices;
}

} // namespace

void TWaveFormat::UpdateFormat()
{
    FormatTag = PcmTag;
    // For example, 2 channels of 16 bits give a BlockAlign of 4, and at 11025 samples per second a
    // byte rate of 44100.
    BlockAlign = uint16_t(Channels * BitsPerSample / 8);
    AvgBytesPerSec = uint32_t(BlockAlign) * SamplesPerSec;
    ExtraSize = 0;
}

void TWaveFormat::encode(uint8_t* p) const
{
    LE::put16(p, FormatTag);
    LE::put16(p + 2, Channels);
    LE::put32(p + 4, SamplesPerSec);
    LE::put32(p + 8, AvgBytesPerSec);
    LE::put16(p + 12, BlockAlign);
    LE::put16(p + 14, BitsPerSample);
    LE::put16(p + 16, ExtraSize);
}

TWaveFormat TWaveFormat::decode(const uint8_t* p, int n)
{
    // The zeroed buffer and the copy capped at both n and Size mean that a short block, say n =
    // 16, leaves ExtraSize 0. A zero or negative n gives all fields 0.
    uint8_t b[Size] = {};
    for (int i = 0; i < n && i < Size; ++i)
        b[i] = p[i];
    TWaveFormat f;
    f.FormatTag = LE::get16(b);
    f.Channels = LE::get16(b + 2);
    f.SamplesPerSec = LE::get32(b + 4);
    f.AvgBytesPerSec = LE::get32(b + 8);
    f.BlockAlign = LE::get16(b + 12);
    f.BitsPerSample = LE::get16(b + 14);
    f.ExtraSize = LE::get16(b + 16);
    return f;
}

std::unique_ptr<TAudioInput> TAudioDevices::CreateInputOn(int Device)
{
    // Devices that cannot tell their inputs apart open the default one for any listed input.
    if (Device < 0 || Device >= InputNames().size())
        return nullptr;
    return CreateInput();
}

TAudioDevices& TAudioDevices::Current()
{
    static SilentDevices silent;
    return installed() ? *installed() : silent;
}

void TAudioDevices::Install(TAudioDevices* Devices)
{
    installed() = Devices;
}
