/*
 * Turns raw attitude-sensor records into pitch, roll and heading in radians, and runs the sensor's
 * calibration. LoadCalibrationFile or LoadCalibration must come first: they fill the per-channel
 * offsets, scales and limits, and ProcessSentence refuses hex lines until a file has loaded. Each
 * ProcessRaw call derives angles from the accelerometers and a tilt-compensated magnetometer
 * heading, then smooths them. When the block enables the gyros, it also blends gyro rates in, once
 * a few samples have settled the filter. Calibration runs as StartCal or StartCompassCal, then
 * Track calls on records whose Command matches the mode, then a Finish call. CalibrationBlock
 * writes the limits back into the block.
 */
#include "sensors/mini_att_sen_processor.h"

#include "core/byte_order.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double SmoothFactor = 0.3;
constexpr double BlendGain = 0.05;
// Below this a gyro axis barely sees the turn: dividing by it would give a wild rate.
constexpr double MinGyroWeight = 1e-6;

// Block layout.
constexpr int MinimaAt = 62, MaximaAt = 86, ScalesAt = 110, GyroXScaleAt = 134, DepthScaleAt = 146,
              TempCoeffAt = 158, RefTempAt = 169, CompXMinAt = 170, CompYMinAt = 172, CompXMaxAt = 174,
              CompYMaxAt = 176;
// Only the first nine channels have a stored scale: nine floats from ScalesAt end exactly at
// DepthScaleAt.
constexpr int ScaledChannels = 9;

double wrapPi(double a) { return std::remainder(a, TwoPi); }   // into -pi..pi

double wrapTwoPi(double a)   // into 0..2pi
{
    a = std::fmod(a, TwoPi);
    return a < 0 ? a + TwoPi : a;
}

int clampChannel(int i) { return std::clamp(i, 0, TMiniAttRawRec::ChannelCount - 1); }

// Lowercase only, because ProcessSentence lowercases the text before testing it.
bool isHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

} // namespace

TMiniAttRawRec TMiniAttRawRec::fromChannelBytes(uint8_t Command, const uint8_t* p)
{
    TMiniAttRawRec r;
    r.Command = Command;
    for (int i = 0; i < ChannelCount; ++i)
        r.Ch[size_t(i)] = LE::getI16(p + 2 * i);
    return r;
}

TMiniAttSenProcessor::TMiniAttSenProcessor()
{
    Reset();
}

void TMiniAttSenProcessor::Reset()
{
    gyroCal = false;
    lastTime = prevTime = 0;
    dt = 0;
    pitch = roll = heading = 0;
    smoothPitch = smoothRoll = smoothHeading = 0;
    blendPitch = blendRoll = blendHeading = 0;
    prevPitch = prevRoll = prevHeading = 0;
    measPitch = measRoll = measHeading = 0;
    rollRate = pitchRate = yawRate = 0;
    smoothed.fill(0);
    // warmUp rises by one on each gyro sample, and blending starts once it is above 0. So the
    // seventh sample after a reset is the first blended one; the six before it seed the blend
    // state from the measured angles.
    warmUp = -5;
    upsideDown = prevUpsideDown = flip = false;
}

bool TMiniAttSenProcessor::ProcessSentence(const TMiniAttRawHexDatRec& Rec)
{
    if (!calFileLoaded)
        return false;
    // "$AS", the hex digits, then two characters that are not part of the record.
    const QString hex = Rec.Text.mid(3, Rec.Text.size() - 5).toLower();
    // mid(3, size - 5) drops three leading and two trailing characters. What remains must be
    // exactly two hex digits per channel byte, or the line is refused.
    if (hex.size() != 2 * TMiniAttRawRec::ChannelBytes || !std::all_of(hex.begin(), hex.end(), isHexDigit))
        return false;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // A text line carries uncalibrated magnetometer counts, hence RawMag true; TiltHeading then
    // applies the compass limits.
    ProcessRaw(TMiniAttRawRec::fromChannelBytes(1, reinterpret_cast<const uint8_t*>(bytes.constData())), Inverted(),
               true, Rec.Time);
    return true;
}

void TMiniAttSenProcessor::ProcessRaw(const TMiniAttRawRec& Raw, bool Inverted, bool RawMag, TDateTime Time)
{
    using C = TMiniAttRawRec;
    raw = Raw;
    rawMag = RawMag;
    auto ch = [&](int i) { return double(Raw.Ch[size_t(i)]); };
    auto off = [&](int i) { return double(cal[size_t(i)].Offset); };
    auto scale = [&](int i) { return double(cal[size_t(i)].Scale); };

    if (prevTime > lastTime)   // the sample times went backwards: settle again
        warmUp = -5;
    prevTime = lastTime;
    lastTime = Time;
    // ready is read before warmUp moves, so the sample that lifts warmUp to 1 is still handled as
    // a settling one.
    const bool ready = warmUp > 0;

    if (gyroCal) {
        const double k = GyroDegPerCount * Pi / 180.0;
        rollRate = (ch(C::GyroY) + off(C::GyroY)) * k;
        pitchRate = (ch(C::GyroX) + off(C::GyroX)) * k;
        yawRate = -(ch(C::GyroZ) + off(C::GyroZ)) * k;
        if (Inverted) {
            pitchRate = -pitchRate;
            yawRate = -yawRate;
        }
        if (!ready)
            ++warmUp;
        else
            dt = (lastTime - prevTime) * MsPerDay / 1000.0;
    }

    // The clamp keeps asin defined beyond the calibrated limits. Example: with limits -1000 and
    // 1000, FinishGravityCal gives offset 0 and scale 0.001, so a reading of 1000 is 1 and asin
    // gives pi/2.
    const double g1 = std::clamp((ch(C::AccY) - off(C::AccY)) * scale(C::AccY), -1.0, 1.0);
    const double g0 = std::clamp((ch(C::AccX) - off(C::AccX)) * scale(C::AccX), -1.0, 1.0);
    const double g2 = std::clamp((off(C::AccZ) - ch(C::AccZ)) * scale(C::AccZ), -1.0, 1.0);

    pitch = -std::asin(g1);
    // The sensor counts as upside down when the Z part of gravity is negative. An inverted
    // mounting reverses this test.
    upsideDown = (g2 < 0) != Inverted;
    roll = std::asin(g0);
    if (Inverted)
        roll = upsideDown ? roll - Pi : -roll;
    else if (upsideDown)
        roll = -roll - Pi;
    roll = wrapPi(roll);

    // Each sample moves the smoothed value 30% of the way toward the new one.
    smoothPitch += (pitch - smoothPitch) * SmoothFactor;
    smoothRoll += (roll - smoothRoll) * SmoothFactor;

    if (gyroCal) {
        if (ready) {
            flip = upsideDown != prevUpsideDown;
            BlendPitchRoll(smoothPitch, smoothRoll);
        } else {
            // While settling, the measured, blended and previous angles all follow the raw
            // measurement, so blending starts from the current attitude.
            measRoll = blendRoll = prevRoll = roll;
            measPitch = blendPitch = prevPitch = pitch;
        }
    }

    if (RawMag) {
        mx = ch(C::MagX);
        my = ch(C::MagY);
        mz = -ch(C::MagZ);
    } else {
        mx = (ch(C::MagX) - off(C::MagX)) * scale(C::MagX);
        my = (ch(C::MagY) - off(C::MagY)) * scale(C::MagY);
        mz = (off(C::MagZ) - ch(C::MagZ)) * scale(C::MagZ);
    }
    if (Inverted) {
        my = -my;
        mz = -mz;
    }

    heading = TiltHeading(pitch, roll);
    // The step goes through wrapPi, so smoothing crosses north the short way. Example: smoothed
    // 6.2 and heading 0.1 differ by 0.183, not -6.1, and the result is 6.255.
    smoothHeading = wrapTwoPi(smoothHeading + wrapPi(heading - smoothHeading) * SmoothFactor);

    if (gyroCal) {
        if (ready) {
            BlendHeading(TiltHeading(blendPitch, blendRoll));
            // prevUpsideDown changes only after both blends, so BlendPitchRoll sees this sample's
            // flip; flip then stays false until the next ready sample.
            prevUpsideDown = upsideDown;
            flip = false;
        } else {
            measHeading = blendHeading = prevHeading = heading;
        }
    }
}

double TMiniAttSenProcessor::TiltHeading(double p, double r) const
{
    // Projects the magnetic vector onto the horizontal plane using pitch p and roll r. With raw
    // counts, the scale and offset from FinishCompassCal are applied after the projection.
    double xh = std::cos(p) * mx - std::sin(r) * my * std::sin(p) + std::cos(r) * mz * std::sin(p);
    double yh = std::cos(r) * my - std::sin(r) * mz;
    if (rawMag) {
        xh = xh * sx + ox;
        yh = yh * sy + oy;
    }
    // These branches map the horizontal vector to a heading in 0..2pi. xh and yh both 0, or a NaN,
    // fall through to 0.
    if (xh == 0 && yh < 0)
        return Pi / 2;
    if (xh == 0 && yh > 0)
        return 3 * Pi / 2;
    if (xh > 0 && yh < 0)
        return -std::atan(yh / xh);
    if (xh > 0 && yh > 0)
        return TwoPi - std::atan(yh / xh);
    if (xh < 0)
        return Pi - std::atan(yh / xh);
    return 0;
}

void TMiniAttSenProcessor::BlendPitchRoll(double a, double b)
{
    // After a turn-over, the previous and blended roll are mirrored about ±pi/2 (0.2 becomes pi -
    // 0.2). The blend then continues on the matching side instead of jumping.
    auto mirror = [](double x) { return x >= 0 ? Pi - x : -(x + Pi); };
    double diff;
    if (flip) {
        prevRoll = mirror(prevRoll);
        blendRoll = mirror(blendRoll);
        diff = b - prevRoll;
    } else {
        diff = wrapPi(b - prevRoll);
    }
    // The gyro rate integrated over dt, plus 5% of the gap between the smoothed measurement and
    // the last blended value.
    double r = rollRate * dt + blendRoll + diff * BlendGain;
    if (r > Pi)
        r -= TwoPi;
    else if (r < -Pi)
        r += TwoPi;
    blendRoll = (r >= -Pi && r <= Pi) ? r : 0;

    const double rate = upsideDown ? -pitchRate : pitchRate;
    double p = rate * dt + blendPitch + (a - prevPitch) * BlendGain;
    // Pitch past ±pi/2 folds back, so 1.7 becomes pi - 1.7. A value still out of range, such as
    // NaN, resets to 0.
    if (p > Pi / 2)
        p = Pi - p;
    else if (p < -Pi / 2)
        p = -(p + Pi);
    blendPitch = (p >= -Pi / 2 && p <= Pi / 2) ? p : 0;

    measRoll = b;
    measPitch = a;
    prevRoll = blendRoll;
    prevPitch = blendPitch;
}

void TMiniAttSenProcessor::BlendHeading(double x)
{
    const double wx = -std::sin(blendPitch);
    const double wy = std::sin(blendHeading) * std::cos(blendPitch);
    const double wz = std::cos(blendPitch) * std::cos(blendRoll);
    double rate, weight;
    // The gyro axis with the largest weight carries the turn; on a tie, x yields to y and y yields
    // to z. When level, wz is 1 and the yaw rate turns the heading directly.
    if (std::fabs(wx) > std::fabs(wy) && std::fabs(wx) > std::fabs(wz)) {
        rate = rollRate;
        weight = wx;
    } else if (std::fabs(wy) >= std::fabs(wx) && std::fabs(wy) > std::fabs(wz)) {
        rate = pitchRate;
        weight = wy;
    } else {
        rate = yawRate;
        weight = wz;
    }
    const double turn = std::fabs(weight) < MinGyroWeight ? 0.0 : dt * rate / weight;
    const double diff = wrapPi(x - prevHeading);
    // The turn plus 5% of the wrapped gap to the measured tilt heading x, kept within 0..2pi.
    blendHeading = wrapTwoPi(blendHeading + turn + diff * BlendGain);
    prevHeading = blendHeading;
    measHeading = x;
}

uint8_t TMiniAttSenProcessor::StartCal(uint8_t Mode, int First, int Last)
{
    for (int i = clampChannel(First); i <= clampChannel(Last); ++i) {
        // Min starts at the highest int16 and Max at the lowest, so the first tracked sample sets
        // both. If First lies past Last after clamping, nothing is reset.
        cal[size_t(i)].Min = 32767;
        cal[size_t(i)].Max = -32768;
    }
    calMode = Mode;
    return Mode;
}

void TMiniAttSenProcessor::StartCompassCal()
{
    compXMin = compYMin = 32767;
    compXMax = compYMax = -32768;
    calMode = CompassCalMode;
}

void TMiniAttSenProcessor::TrackMinMax(const TMiniAttRawRec& Raw, int First, int Last)
{
    // Only records taken in the mode StartCal set are counted, so samples from another mode cannot
    // widen the limits.
    if (Raw.Command != calMode)
        return;
    for (int i = clampChannel(First); i <= clampChannel(Last); ++i) {
        TChannelCal& c = cal[size_t(i)];
        c.Min = std::min(c.Min, Raw.Ch[size_t(i)]);
        c.Max = std::max(c.Max, Raw.Ch[size_t(i)]);
    }
}

// Widens the limits FinishCompassCal works from, so that a tracked turn is what it uses.
void TMiniAttSenProcessor::TrackCompassMinMax(const TMiniAttRawRec& Raw)
{
    if (Raw.Command != calMode)
        return;
    const int16_t x = Raw.Ch[TMiniAttRawRec::MagX];
    const int16_t y = Raw.Ch[TMiniAttRawRec::MagY];
    compXMin = std::min(compXMin, x);
    compXMax = std::max(compXMax, x);
    compYMin = std::min(compYMin, y);
    compYMax = std::max(compYMax, y);
}

void TMiniAttSenProcessor::FinishGravityCal()
{
    for (int i = TMiniAttRawRec::AccX; i <= TMiniAttRawRec::AccZ; ++i) {
        TChannelCal& c = cal[size_t(i)];
        // The offset is the midpoint, and the scale maps Min..Max onto -1..1. A span of 0 keeps
        // the scale at 1 instead of dividing by zero.
        const int span = std::abs(int(c.Max) - int(c.Min));
        c.Offset = int16_t((int(c.Min) + int(c.Max)) / 2);
        c.Scale = span == 0 ? 1.0f : float(2.0 / span);
    }
}

void TMiniAttSenProcessor::FinishMagCal()
{
    for (int i = TMiniAttRawRec::MagX; i <= TMiniAttRawRec::MagZ; ++i) {
        TChannelCal& c = cal[size_t(i)];
        const int span = std::abs(int(c.Max) - int(c.Min));
        c.Offset = int16_t((int(c.Min) + int(c.Max)) / 2);
        // The same midpoint offset, but a reading at Max comes out as 49.2471 and one at Min as
        // its negative.
        c.Scale = span == 0 ? 1.0f : float(49.2471 / (span / 2.0));
    }
}

void TMiniAttSenProcessor::FinishGyroCal()
{
    for (int i = TMiniAttRawRec::GyroX; i <= TMiniAttRawRec::GyroZ; ++i) {
        // The offset takes the tracked minimum and the scale stays 1; ProcessRaw adds this offset
        // to the gyro counts.
        cal[size_t(i)].Offset = cal[size_t(i)].Min;
        cal[size_t(i)].Scale = 1.0f;
    }
}

void TMiniAttSenProcessor::FinishCompassCal()
{
    const double xMin = compXMin, xMax = compXMax;
    double yMin = compYMin, yMax = compYMax;
    // ProcessRaw negates my for an inverted mounting, so the Y limits are negated and swapped to
    // match.
    if (Inverted()) {
        yMin = -double(compYMax);
        yMax = -double(compYMin);
    }
    const double rx = xMax - xMin;
    const double ry = yMax - yMin;
    sx = rx > 0 ? std::max(1.0, ry / rx) : 1.0;
    sy = ry > 0 ? std::max(1.0, rx / ry) : 1.0;
    // Stretches the shorter axis to match the longer one and centres both. Example: X from 100 to
    // 300 gives ox = -200 * sx, so TiltHeading's xh * sx + ox becomes (xh - 200) * sx.
    ox = (rx / 2 - xMax) * sx;
    oy = (ry / 2 - yMax) * sy;
}

void TMiniAttSenProcessor::FinishAllCal()
{
    FinishGravityCal();
    FinishMagCal();
    FinishGyroCal();
    FinishCompassCal();
}

std::array<uint8_t, TMiniAttSenProcessor::CalibrationSize> TMiniAttSenProcessor::CalibrationBlock() const
{
    // Starting from the loaded block keeps every byte except the limits exactly as it was loaded.
    std::array<uint8_t, CalibrationSize> b = calBlock;
    for (int i = 0; i < TMiniAttRawRec::ChannelCount; ++i) {
        LE::put16(b.data() + MinimaAt + 2 * i, uint16_t(cal[size_t(i)].Min));
        LE::put16(b.data() + MaximaAt + 2 * i, uint16_t(cal[size_t(i)].Max));
    }
    LE::put16(b.data() + CompXMinAt, uint16_t(compXMin));
    LE::put16(b.data() + CompYMinAt, uint16_t(compYMin));
    LE::put16(b.data() + CompXMaxAt, uint16_t(compXMax));
    LE::put16(b.data() + CompYMaxAt, uint16_t(compYMax));
    return b;
}

bool TMiniAttSenProcessor::LoadCalibration(std::span<const uint8_t, CalibrationSize> Block)
{
    // The block is kept whole so that CalibrationBlock can return it with new limits.
    std::copy(Block.begin(), Block.end(), calBlock.begin());
    const uint8_t* b = calBlock.data();
    for (int i = 0; i < TMiniAttRawRec::ChannelCount; ++i) {
        cal[size_t(i)].Min = LE::getI16(b + MinimaAt + 2 * i);
        cal[size_t(i)].Max = LE::getI16(b + MaximaAt + 2 * i);
        if (i < ScaledChannels)
            cal[size_t(i)].Scale = LE::getF32(b + ScalesAt + 4 * i);
    }
    depthScale = LE::getF32(b + DepthScaleAt);
    if (!std::isfinite(depthScale))   // a damaged block: no depth rather than a depth of NaN
        depthScale = 1.0f;
    // One signed byte per channel below Temp; Temp's own slot holds the reference temperature.
    for (int i = 0; i < TMiniAttRawRec::Temp; ++i)
        tempCoeff[size_t(i)] = int8_t(b[TempCoeffAt + i]);
    refTemp = int8_t(b[RefTempAt]);
    tempCoeff[TMiniAttRawRec::Temp] = refTemp;
    compXMin = LE::getI16(b + CompXMinAt);
    compYMin = LE::getI16(b + CompYMinAt);
    compXMax = LE::getI16(b + CompXMaxAt);
    compYMax = LE::getI16(b + CompYMaxAt);
    // Derives offsets and scales from the loaded limits. This replaces the stored scales of the
    // accelerometer, magnetometer and gyro channels.
    FinishAllCal();
    // A zero float at GyroXScaleAt means no gyro calibration, and ProcessRaw then skips the gyro
    // blend.
    gyroCal = LE::getF32(b + GyroXScaleAt) != 0.0f;
    return gyroCal;
}

bool TMiniAttSenProcessor::LoadCalibrationFile(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.read(CalibrationSize);
    // A short or unreadable file leaves the current calibration and calFileLoaded unchanged.
    if (data.size() < CalibrationSize)
        return false;
    LoadCalibration(std::span<const uint8_t, CalibrationSize>(reinterpret_cast<const uint8_t*>(data.constData()),
                                                              CalibrationSize));
    // Set whatever LoadCalibration returns, so hex lines are still processed, without gyro
    // blending, when the block has no gyro calibration.
    calFileLoaded = true;
    return true;
}

std::array<int, TMiniAttRawRec::ChannelCount> TMiniAttSenProcessor::TempCompensate(bool Enabled) const
{
    std::array<int, TMiniAttRawRec::ChannelCount> out{};
    const double t = raw.Ch[TMiniAttRawRec::Temp];
    for (int i = 0; i < TMiniAttRawRec::ChannelCount; ++i) {
        const int c = tempCoeff[size_t(i)];
        out[size_t(i)] = raw.Ch[size_t(i)];
        // Each unit of temperature away from refTemp shifts the channel by c hundredths of a
        // count, rounded. Example: refTemp 25, temperature 35 and c 20 give -2.
        if (Enabled && c != 0)
            out[size_t(i)] += int(std::nearbyint((refTemp - t) * c / 100.0));
    }
    return out;
}

void TMiniAttSenProcessor::SmoothChannel(int First, int Last, double Factor)
{
    for (int i = clampChannel(First); i <= clampChannel(Last); ++i)
        smoothed[size_t(i)] += (raw.Ch[size_t(i)] - smoothed[size_t(i)]) * Factor;
}
