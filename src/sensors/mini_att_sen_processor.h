#pragma once

// The MiniAttSen attitude sensor: twelve raw channels (accelerometers, magnetometers, rate gyros,
// depth, temperature) turned into pitch, roll and a tilt-compensated heading, blended with the
// gyros; its calibration block and the calibration steps of the sensor setup.

#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

// A raw sample: a command byte and twelve signed channels.
struct TMiniAttRawRec
{
    static constexpr int ChannelCount = 12;
    static constexpr int ChannelBytes = 2 * ChannelCount;
    enum Channel { AccX, AccY, AccZ, MagX, MagY, MagZ, GyroX, GyroY, GyroZ, Depth, Spare, Temp };

    uint8_t Command = 0;
    std::array<int16_t, ChannelCount> Ch{};

    // The channels from ChannelBytes little-endian bytes.
    static TMiniAttRawRec fromChannelBytes(uint8_t Command, const uint8_t* p);
};

// One line of the sensor as it arrived.
struct TMiniAttRawHexDatRec
{
    TDateTime Time = 0;
    QString Text;
};

class TMiniAttSenProcessor
{
public:
    static constexpr int CalibrationSize = 178;
    static constexpr uint8_t CompassCalMode = 9;
    // Gyro rate per count in degrees per second.
    static constexpr double GyroDegPerCount = 0.09375;

    TMiniAttSenProcessor();

    void Reset();

    // "$AS" + 48 hex digits + 2 more characters: only with a calibration loaded and exactly 24
    // bytes decoded; True when the line was taken.
    bool ProcessSentence(const TMiniAttRawHexDatRec& Rec);
    void ProcessRaw(const TMiniAttRawRec& Raw, bool Inverted, bool RawMag, TDateTime Time);

    // Calibration steps of the sensor setup.
    uint8_t StartCal(uint8_t Mode, int First, int Last);
    void StartCompassCal();
    void TrackMinMax(const TMiniAttRawRec& Raw, int First, int Last);
    void TrackCompassMinMax(const TMiniAttRawRec& Raw);
    void FinishGravityCal();
    void FinishMagCal();
    void FinishGyroCal();
    void FinishCompassCal();
    void FinishAllCal();

    // The calibration block as loaded, with the minima, maxima and compass limits as tracked
    // since: what a finished calibration hands the sensor.
    std::array<uint8_t, CalibrationSize> CalibrationBlock() const;
    void SetCalMode(uint8_t Mode) { calMode = Mode; }

    // Takes a CalibrationSize block; returns whether it holds a gyro calibration.
    bool LoadCalibration(std::span<const uint8_t, CalibrationSize> Block);
    // A file shorter than the block leaves the sensor as it was.
    bool LoadCalibrationFile(const QString& FileName);

    // The last sample; SetRawRec keeps one without processing it (for TempCompensate).
    const TMiniAttRawRec& RawRec() const { return raw; }
    void SetRawRec(const TMiniAttRawRec& Raw) { raw = Raw; }
    // The twelve channels of the last sample, moved by the temperature coefficients.
    std::array<int, TMiniAttRawRec::ChannelCount> TempCompensate(bool Enabled) const;
    void SmoothChannel(int First, int Last, double Factor);

    bool HasDepth() const { return depthScale != 1.0f; }
    double Depth() const { return smoothed[TMiniAttRawRec::Depth] * depthScale; }
    double DepthOffset() const { return depthOffset; }
    void SetDepthOffset(double Value) { depthOffset = Value; }

    bool GyroCal() const { return gyroCal; }
    bool CalFileLoaded() const { return calFileLoaded; }
    bool Inverted() const { return calBlock[InvertedAt] != 0; }
    uint8_t CalMode() const { return calMode; }
    bool UpsideDown() const { return upsideDown; }

    // Angles in radians.
    double Pitch() const { return pitch; }
    double Roll() const { return roll; }
    double Heading() const { return heading; }
    double SmoothPitch() const { return smoothPitch; }
    double SmoothRoll() const { return smoothRoll; }
    double SmoothHeading() const { return smoothHeading; }
    double BlendedPitch() const { return blendPitch; }
    double BlendedRoll() const { return blendRoll; }
    double BlendedHeading() const { return blendHeading; }

    struct TChannelCal
    {
        int16_t Min = 0, Max = 0, Offset = 0;
        float Scale = 1.0f;
    };
    const TChannelCal& Channel(int i) const { return cal[size_t(i)]; }
    // Compass limits as tracked or loaded.
    int16_t CompassXMin() const { return compXMin; }
    int16_t CompassXMax() const { return compXMax; }
    int16_t CompassYMin() const { return compYMin; }
    int16_t CompassYMax() const { return compYMax; }
    // Compass scale and offset found by FinishCompassCal.
    double CompassSx() const { return sx; }
    double CompassSy() const { return sy; }
    double CompassOx() const { return ox; }
    double CompassOy() const { return oy; }

private:
    static constexpr int InvertedAt = 50;

    double TiltHeading(double p, double r) const;
    void BlendPitchRoll(double a, double b);
    void BlendHeading(double x);

    // Calibration.
    std::array<uint8_t, CalibrationSize> calBlock{};
    std::array<TChannelCal, TMiniAttRawRec::ChannelCount> cal{};
    std::array<int8_t, TMiniAttRawRec::ChannelCount> tempCoeff{};
    int8_t refTemp = 0;
    int16_t compXMin = 0, compYMin = 0, compXMax = 0, compYMax = 0;   // as found or loaded
    double sx = 1, sy = 1, ox = 0, oy = 0;
    float depthScale = 1.0f;
    double depthOffset = 0;
    uint8_t calMode = 0;
    bool gyroCal = false;
    bool calFileLoaded = false;

    // Last sample and filters.
    TMiniAttRawRec raw;
    std::array<double, TMiniAttRawRec::ChannelCount> smoothed{};
    double mx = 0, my = 0, mz = 0;
    bool rawMag = false;
    double pitch = 0, roll = 0, heading = 0;
    double smoothPitch = 0, smoothRoll = 0, smoothHeading = 0;
    double blendPitch = 0, blendRoll = 0, blendHeading = 0;
    double prevPitch = 0, prevRoll = 0, prevHeading = 0;
    double measPitch = 0, measRoll = 0, measHeading = 0;
    double rollRate = 0, pitchRate = 0, yawRate = 0;   // rad/s
    TDateTime lastTime = 0, prevTime = 0;
    double dt = 0;
    int warmUp = -5;
    bool upsideDown = false, prevUpsideDown = false, flip = false;
};
