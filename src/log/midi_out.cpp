#include "log/midi_out.h"

namespace {
MidiOut::Factory& factory()
{
    static MidiOut::Factory f;
    return f;
}
} // namespace

std::unique_ptr<MidiOut> MidiOut::Create()
{
    if (factory())
        if (std::unique_ptr<MidiOut> out = factory()())
            return out;
    return std::make_unique<SilentMidiOut>();
}

void MidiOut::InstallFactory(Factory F)
{
    factory() = std::move(F);
}
