#pragma once

// The test panel's arithmetic and texts, without widgets: the attitude sensor's corrections and
// gyro hold, the raw channels and the modem array as chart points, and the read-outs.

#include "core/device_defs.h"
#include "sensors/sensor_records.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class TMiniAttSenProcessor;
struct TAcoNavRec;
struct TMiniAttRawRec;

namespace QuorNavTestPanel {

using TRawChannelPoints = std::array<QList<QPointF>, 4>;

// One step each: heading into 0..360 (+-360), roll into -180..180 (+-360), pitch into -90..90
// (+-180).
double WrapHeading(double Deg);
double WrapRoll(double Deg);
double WrapPitch(double Deg);

// The job's attitude sensor corrections taken off a ship compass record (degrees), when the job
// says the attitude comes from the sensor; otherwise the record as it is.
TCompassRec CorrectSensorAttitude(TCompassRec Rec, const TAcoNavRec& Aco);

// The sensor's gyro channels (6..8) held over the records that follow a transponder ping: the
// transponder's reply shakes the gyros, so the last quiet record's rates stand in for them.
class TGyroHold
{
public:
    static constexpr int HoldRecords = 3;
    // Channels 6..8 of a data payload (message bytes 32..37): 4 leading bytes, the command byte,
    // then the channels.
    static constexpr int GyroAt = 5 + 2 * 6;
    static constexpr int GyroBytes = 6;

    void Ping(int ID);   // a transponder's ping (ID other than 0) holds the next records
    // A record's payload of at least GyroAt + GyroBytes bytes: its gyro bytes are kept, or
    // replaced by the kept ones while holding.
    void Apply(std::span<uint8_t> Payload);
    bool Holding() const { return hold; }
    int Count() const { return count; }

private:
    std::array<uint8_t, GyroBytes> kept{};
    bool hold = false;
    int count = 0;
};

// SampleCount signed 16-bit samples of each channel, the channels one after another, from the
// Bytes bytes at Data, as points (sample, value); an unticked channel stays empty. Samples the
// bytes do not hold are left out and Trace says so.
TRawChannelPoints RawChannelSeries(const uint8_t* Data, size_t Bytes, uint32_t SampleCount,
                                   const std::array<bool, 4>& Plot, QString* Trace = nullptr);
// The modem array (scaled to -1..1) as points (index, value x 32768).
QList<QPointF> ModemSeries(const TChan0Reals& Modem);

// "SampleOffset %d WindowLen %d MatchPeak %d Thr %d PeakDet%1.3f".
QString RawHsDataText(uint32_t TrigPos, uint32_t WindowLen, uint16_t MatchPeak, int HubThreshold,
                      double HalfPulseSamples);
// The raw text with the processor's thresholds and detection of a reply.
QString FixReadoutText(const QString& RawText, double CalcThreshold, double Detection, double PeakDetect,
                       bool FixValid);
QString FixQualityText(double ErrEst, double Spread, double Quality);
// The command byte and channels 0..8 of a sensor record.
QString SensorChannelsText(const TMiniAttRawRec& Rec);
// The limits a calibration of Mode (4, 5, 6 or 9) tracks; empty for other modes.
QString CalLimitsText(int Mode, const TMiniAttSenProcessor& Proc);
QString SensorAttitudeText(double PitchDeg, double RollDeg, double YawDeg);

// The channels a calibration mode tracks (First, Last); false for a mode that tracks none.
bool CalChannels(int Mode, int& First, int& Last);

} // namespace QuorNavTestPanel
