#pragma once

// MIDI output through the ALSA sequencer: a client of its own with one output port, connected
// to a chosen destination or, by default, to the first writable synthesizer or MIDI port other
// than the through port. Opening fails, with Status saying why, where the machine has no
// sequencer or no such port.

#include "log/midi_out.h"

#include <QString>

struct _snd_seq;

class AlsaMidiOut : public MidiOut
{
public:
    static constexpr const char* SequencerDevice = "/dev/snd/seq";

    // DestClient < 0: the first suitable port.
    explicit AlsaMidiOut(int DestClient = -1, int DestPort = 0);
    ~AlsaMidiOut() override;

    bool Open() override;
    bool IsOpen() const override { return seq != nullptr; }
    void ShortMsg(uint8_t Status, uint8_t Data1, uint8_t Data2) override;
    void Reset() override;
    void Close() override;

    const QString& Status() const { return status; }
    // Makes this the output that MidiOut::Create hands out.
    static void Install();

private:
    bool findDestination();
    bool fail(const QString& Why);

    _snd_seq* seq = nullptr;
    int port = -1;
    int destClient;
    int destPort;
    QString status;
};
