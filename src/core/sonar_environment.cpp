#include "core/sonar_environment.h"

namespace {
class TBuiltInSonarEnvironment final : public TSoundSpeedSource, public TRollHistory
{
public:
    double VOS() const override { return 1475; }
    bool AttitudeFresh() const override { return false; }
    void GetAttitudeAt(uint32_t, uint32_t& Time, float& Roll) const override
    {
        Time = 0;
        Roll = 0;
    }
};

const TBuiltInSonarEnvironment builtInSonarEnvironment;
const TSoundSpeedSource* installedSoundSpeed = nullptr;
const TRollHistory* installedRoll = nullptr;
} // namespace

const TSoundSpeedSource& SoundSpeedSource()
{
    return installedSoundSpeed ? *installedSoundSpeed : builtInSonarEnvironment;
}

const TRollHistory& RollHistory()
{
    return installedRoll ? *installedRoll : builtInSonarEnvironment;
}

void InstallSonarEnvironment(const TSoundSpeedSource* SoundSpeed, const TRollHistory* Roll)
{
    installedSoundSpeed = SoundSpeed;
    installedRoll = Roll;
}

