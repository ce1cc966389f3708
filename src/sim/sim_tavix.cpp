/*
 * Gives the bytes a simulated Tavix pod holds and sends. The calibration struct copies its doubles
 * to and from fixed configuration offsets. The count and step helpers run the console's scaling
 * backwards, and SimTavixRecord combines them with a state and a sample index into one data
 * record. Nothing is kept between calls, so the same inputs give the same record.
 */
#include "sim/sim_tavix.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cmath>

namespace {

// Bytes the console does not read carry a pattern, so a field read one byte off shows.
constexpr uint8_t SimTavixReserved = 0xA5, SimTavixSpare = 0x5A;
constexpr int SimTavixSpareAt = 24;

// Rounds to the nearest count and clamps to 0..65535, so NaN and any negative value give 0.
uint16_t simTavixCounts(double v)
{
    if (std::isnan(v))
        return 0;
    return uint16_t(std::clamp(std::nearbyint(v), 0.0, 65535.0));
}

} // namespace

TSimTavixCal TSimTavixCal::Default()
{
    TSimTavixCal c;
    c.PsiScale = 100;
    c.PsiOffset = 0.5;
    c.RollOffset = 1.5;
    c.PitchOffset = -2.5;
    c.HeadingOffset = 10;
    c.CO2Vref = 4.096;
    c.PTVref = 4.096;
    c.CPVref = 1.6384;
    c.CPGain = 2;
    c.TGain = 100;
    c.TZero = 0.5;
    c.ScaleV55 = {1, 0.1, 0.5, 2};
    c.OffsetV55 = {0, 0.5, -10, 1};
    return c;
}

void TSimTavixCal::Store(TUserCfg& Cfg) const
{
    using At = SimTavix::CfgAt;
    uint8_t* b = Cfg.Bytes.data();
    LE::putF64(b + At::PsiScale, PsiScale);
    LE::putF64(b + At::PsiOffset, PsiOffset);
    LE::putF64(b + At::RollOffset, RollOffset);
    LE::putF64(b + At::PitchOffset, PitchOffset);
    LE::putF64(b + At::HeadingOffset, HeadingOffset);
    LE::putF64(b + At::CO2Vref, CO2Vref);
    LE::putF64(b + At::PTVref, PTVref);
    LE::putF64(b + At::CPVref, CPVref);
    LE::putF64(b + At::CPGain, CPGain);
    LE::putF64(b + At::TGain, TGain);
    LE::putF64(b + At::TZero, TZero);
    // Each array takes four doubles in a row, so ScaleV55 fills 134..165 and OffsetV55 fills
    // 166..197.
    for (size_t i = 0; i < 4; ++i) {
        LE::putF64(b + At::ScaleV55 + 8 * i, ScaleV55[i]);
        LE::putF64(b + At::OffsetV55 + 8 * i, OffsetV55[i]);
    }
}

void TSimTavixCal::Load(const TUserCfg& Cfg)
{
    using At = SimTavix::CfgAt;
    const uint8_t* b = Cfg.Bytes.data();
    PsiScale = LE::getF64(b + At::PsiScale);
    PsiOffset = LE::getF64(b + At::PsiOffset);
    RollOffset = LE::getF64(b + At::RollOffset);
    PitchOffset = LE::getF64(b + At::PitchOffset);
    HeadingOffset = LE::getF64(b + At::HeadingOffset);
    CO2Vref = LE::getF64(b + At::CO2Vref);
    PTVref = LE::getF64(b + At::PTVref);
    CPVref = LE::getF64(b + At::CPVref);
    CPGain = LE::getF64(b + At::CPGain);
    TGain = LE::getF64(b + At::TGain);
    TZero = LE::getF64(b + At::TZero);
    for (size_t i = 0; i < 4; ++i) {
        ScaleV55[i] = LE::getF64(b + At::ScaleV55 + 8 * i);
        OffsetV55[i] = LE::getF64(b + At::OffsetV55 + 8 * i);
    }
}

uint16_t SimTavixPsiCounts(const TSimTavixCal& Cal, double Psi)
{
    // With the default calibration, 14.7 psi gives (0.147 + 0.5) * 4096 / 4.096 = 647 counts.
    return simTavixCounts((Psi / Cal.PsiScale + Cal.PsiOffset) * SimTavix::AdcFullScale / Cal.PTVref);
}

uint16_t SimTavixTempCounts(const TSimTavixCal& Cal, double DegC)
{
    // With the default calibration, 20 degC gives (0.2 + 0.5) * 1000 = 700 counts.
    return simTavixCounts((DegC / Cal.TGain + Cal.TZero) * SimTavix::AdcFullScale / Cal.PTVref);
}

int16_t SimTavixSteps(double Degrees)
{
    if (!std::isfinite(Degrees))
        return 0;
    // fmod keeps the sign of Degrees, so the two corrections below turn -200 into 160 and 342 into
    // -18.
    double d = std::fmod(Degrees, 360.0);
    if (d >= 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    // One step is 360/6400 deg, so the default pitch of 2.25 deg becomes 40 steps and the roll of
    // -1.125 deg becomes -20.
    const double steps = std::nearbyint(d / 360.0 * SimTavix::AttSteps);
    // 179.99.. rounds up to a half turn: the same bearing as -180.
    return int16_t(steps >= SimTavix::AttSteps / 2 ? steps - SimTavix::AttSteps : steps);
}

double SimTavixHeadingAt(const TSimTavixState& State, int Sample)
{
    // Not wrapped here; SimTavixSteps folds the sum, so sample 2 of the default state, 342 + 2 * 9
    // = 360, is sent as 0.
    return State.Heading + Sample * State.HeadingRate;
}

std::array<uint8_t, SimTavix::RecordSize> SimTavixRecord(const TSimTavixCal& Cal, const TSimTavixState& State,
                                                         int Sample)
{
    using At = SimTavix::DataAt;
    std::array<uint8_t, SimTavix::RecordSize> r{};
    uint8_t* b = r.data();
    // Bytes 0..3 before the first channel carry the reserved pattern. Byte 24, between heading and
    // CP, carries the spare one.
    std::fill_n(b, At::Adc0, SimTavixReserved);
    b[SimTavixSpareAt] = SimTavixSpare;
    LE::put16(b + At::Adc0, SimTavixPsiCounts(Cal, State.Psi));
    LE::put16(b + At::Adc1, SimTavixTempCounts(Cal, State.Temperature));
    LE::put16(b + At::Adc2, State.Adc2);
    LE::put16(b + At::Adc3, State.Adc3);
    std::copy(State.V55.begin(), State.V55.end(), b + At::V55);
    b[At::AttValid] = State.AttValid ? 1 : 0;
    b[At::CpValid] = State.CpValid ? 1 : 0;
    // Attitude and CP go out whether valid or not: the flags alone say what may be read.
    LE::put16(b + At::Pitch, uint16_t(SimTavixSteps(State.Pitch)));
    LE::put16(b + At::Roll, uint16_t(SimTavixSteps(State.Roll)));
    LE::put16(b + At::Heading, uint16_t(SimTavixSteps(SimTavixHeadingAt(State, Sample))));
    // CpAdc is signed, so the default -9000 goes out as its two's-complement word, as the attitude
    // steps do.
    LE::put16(b + At::CpAdc, uint16_t(State.CpAdc));
    b[At::CygnusValid] = State.GaugeValid ? 1 : 0;
    b[At::CygnusStatus] = State.GaugeStatus;
    LE::put16(b + At::WallThickness, State.WallThickness);
    b[At::EchoValid] = State.EchoValid ? 1 : 0;
    LE::put32(b + At::EchoCount, State.EchoCount);
    return r;
}
