#pragma once

// A MIDI output for tests: keeps every message, reset, open and close in a shared log that
// outlives the output (its owner frees the output when it closes it).

#include "log/midi_out.h"

#include <array>
#include <memory>
#include <vector>

namespace TestSupport {

struct MidiLog {
    std::vector<std::array<int, 3>> messages;   // status, data 1, data 2
    int opens = 0, resets = 0, closes = 0;
    bool refuseOpen = false;                    // as a machine without a device
};

class TRecordingMidiOut : public MidiOut
{
public:
    explicit TRecordingMidiOut(std::shared_ptr<MidiLog> log) : log(std::move(log)) {}

    bool Open() override
    {
        ++log->opens;
        open = !log->refuseOpen;
        return open;
    }
    bool IsOpen() const override { return open; }
    void ShortMsg(uint8_t Status, uint8_t Data1, uint8_t Data2) override
    {
        log->messages.push_back({Status, Data1, Data2});
    }
    void Reset() override { ++log->resets; }
    void Close() override
    {
        ++log->closes;
        open = false;
    }

    // Installs a factory whose outputs write to log, for as long as the returned guard lives.
    struct Installed {
        explicit Installed(std::shared_ptr<MidiLog> log)
        {
            MidiOut::InstallFactory([log] { return std::make_unique<TRecordingMidiOut>(log); });
        }
        ~Installed() { MidiOut::InstallFactory({}); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };

private:
    std::shared_ptr<MidiLog> log;
    bool open = false;
};

} // namespace TestSupport
