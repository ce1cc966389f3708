// Messages for the console's shared values and sensor nodes: global values (speed of sound,
// latitude, barometer, aux and GPS text), attitude records for the attitude node and its
// clients, and lines for the sonar sound. Values the console keeps stay numbers in their range,
// and the sound never sends a MIDI data byte above 7 bits.

#include "sensors/con_attitude.h"
#include "core/con_exchange.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "log/con_sonar_sound.h"
#include "core/registry_ctrl.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "support/recording_midi_out.h"

#include <cmath>

namespace {

struct Rig
{
    std::shared_ptr<TestSupport::MidiLog> midi = std::make_shared<TestSupport::MidiLog>();
    TestSupport::TRecordingMidiOut::Installed installed{midi};
    TBasicConExchange ex;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};

    Rig() { reg.WriteBool("Sound", "Enabled", true); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    rig->midi->messages.clear();

    TConGlobals globals;
    TConAttitude attitude;
    TConAttitudeClient client;
    TConGeneric generic;
    generic.OnGenericWrite = [](TConGeneric*, const uint8_t* d, uint16_t len, uint16_t) {
        volatile uint8_t sum = 0;
        for (uint16_t k = 0; k < len; ++k)   // every byte offered must be readable
            sum = uint8_t(sum + d[k]);
    };
    TConSonarSound sound;
    sound.SetConnection(&rig->ex);
    sound.RegCtrl = &rig->reg;
    sound.SetActive(true);

    Fuzz::Input in(data, size);
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView v(p, held);
        globals.Write(v);
        attitude.Write(v);
        client.Write(v);
        generic.Write(v);
        sound.Write(v);
        FUZZ_CHECK(std::isfinite(globals.VOS()) && globals.VOS() >= 1400 && globals.VOS() <= 1600);
        FUZZ_CHECK(std::isfinite(globals.Latitude()) && std::abs(globals.Latitude()) <= 90);
        FUZZ_CHECK(std::isfinite(globals.Barometer()) && std::isfinite(globals.Density()));
    });
    for (const auto& m : rig->midi->messages)
        FUZZ_CHECK(m[1] <= 127 && m[2] <= 127);
    sound.SetActive(false);
    sound.SetConnection(nullptr);
    return 0;
}
