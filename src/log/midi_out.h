#pragma once

// A MIDI output: open, short messages, all notes off, close. The media library supplies the
// system's sequencer; where none is installed, or the system has no MIDI device, the silent
// stand-in is used and opening it fails.

#include <cstdint>
#include <functional>
#include <memory>

class MidiOut
{
public:
    virtual ~MidiOut() = default;

    virtual bool Open() = 0;
    virtual bool IsOpen() const = 0;
    // One channel message: status byte and up to two data bytes (7 bits each).
    virtual void ShortMsg(uint8_t Status, uint8_t Data1, uint8_t Data2) = 0;
    virtual void Reset() = 0;   // every note off on every channel
    virtual void Close() = 0;

    using Factory = std::function<std::unique_ptr<MidiOut>()>;
    // The output new users get: the installed factory's, else a SilentMidiOut.
    static std::unique_ptr<MidiOut> Create();
    static void InstallFactory(Factory F);
};

class SilentMidiOut : public MidiOut
{
public:
    bool Open() override { return false; }
    bool IsOpen() const override { return false; }
    void ShortMsg(uint8_t, uint8_t, uint8_t) override {}
    void Reset() override {}
    void Close() override {}
};
