#include "sim/sim_vusk.h"

#include "core/byte_order.h"

#include <algorithm>

void TSimVusk::PressKey(int key)
{
    if (key < 0 || key >= KeyCount)
        return;
    const uint16_t bit = uint16_t(1u << key);
    keyStat |= bit;
    keyDn |= bit;
}

void TSimVusk::ReleaseKey(int key)
{
    if (key < 0 || key >= KeyCount)
        return;
    const uint16_t bit = uint16_t(1u << key);
    keyStat &= uint16_t(~bit);
    keyUp |= bit;
}

void TSimVusk::TurnKnob(int knob, int counts)
{
    if (knob >= 0 && knob < KnobCount)
        knobs[size_t(knob)] += counts;
}

std::array<uint8_t, TSimVusk::DataSize> TSimVusk::TakeData()
{
    std::array<uint8_t, DataSize> d{};
    LE::put16(d.data(), Sync);
    LE::put16(d.data() + 2, keyStat);
    LE::put16(d.data() + 4, keyDn);
    LE::put16(d.data() + 6, keyUp);
    for (int k = 0; k < KnobCount; ++k) {
        // A knob turned further than one count word holds reports the rest next time.
        const int sent = std::clamp(knobs[size_t(k)], -32768, 32767);
        LE::put16(d.data() + 8 + 2 * k, uint16_t(int16_t(sent)));
        knobs[size_t(k)] -= sent;
    }
    keyDn = keyUp = 0;
    return d;
}
