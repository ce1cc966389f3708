#pragma once

// A simulated hand controller: twelve keys and five knobs that a test or a demo presses and
// turns, and the 24-byte data block the controller answers each request with (sync word 0x5678,
// key state, keys pressed and released since the last answer, knob counts since the last answer).

#include <array>
#include <cstdint>

class TSimVusk
{
public:
    static constexpr int DataSize = 24;
    static constexpr uint16_t Sync = 0x5678;
    static constexpr int KeyCount = 12;
    static constexpr int KnobCount = 5;

    // Keys 0..11 and knobs 0..4; others are ignored.
    void PressKey(int key);
    void ReleaseKey(int key);
    void TurnKnob(int knob, int counts);

    // The answer to one request; what it reports as changed is then cleared.
    std::array<uint8_t, DataSize> TakeData();

private:
    uint16_t keyStat = 0;
    uint16_t keyDn = 0;
    uint16_t keyUp = 0;
    std::array<int, KnobCount> knobs{};
};
