#pragma once

// What the sonar line readers and the unit conversions need of the environment: the speed of
// sound and the vehicle's roll history. Core only reads them; the environment node that keeps
// them installs itself. Until one does, the built-in values hold: 1475 m/s and no attitude.
// Main thread only.

#include <cstdint>

class TSoundSpeedSource
{
public:
    virtual ~TSoundSpeedSource() = default;
    virtual double VOS() const = 0;   // m/s
};

class TRollHistory
{
public:
    virtual ~TRollHistory() = default;
    virtual bool AttitudeFresh() const = 0;
    // Roll at TimeMs (ms of the day) and the time of the entry it came from.
    virtual void GetAttitudeAt(uint32_t TimeMs, uint32_t& Time, float& Roll) const = 0;
};

const TSoundSpeedSource& SoundSpeedSource();
const TRollHistory& RollHistory();
// Either may be nullptr: the built-in values. The objects must outlive their installation.
void InstallSonarEnvironment(const TSoundSpeedSource* SoundSpeed, const TRollHistory* Roll);

