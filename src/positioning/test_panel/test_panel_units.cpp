/*
 * Holds the test panel's arithmetic and texts, none of which touch a widget. The attitude helpers
 * take the job's corrections off a compass record and bring each angle back by at most one span.
 * TGyroHold keeps state between calls: Ping arms it, and each later Apply either remembers a
 * payload's gyro bytes or writes the remembered ones over them. The chart helpers turn a raw block
 * of 16-bit samples and the modem array into point lists, and the remaining functions format
 * read-outs.
 */
#include "positioning/test_panel/test_panel_units.h"

#include "core/byte_order.h"
#include "positioning/records/nav_job.h"
#include "sensors/mini_att_sen_processor.h"

#include <algorithm>

namespace QuorNavTestPanel {

namespace {

// One step back into [Lo, Hi] by a whole span.
double wrapOnceInto(double Deg, double Lo, double Hi, double Span)
{
    // The bounds are inclusive and only one span is added or taken. For example, a heading of -30
    // becomes 330, and a pitch of 95 becomes -85.
    if (Deg < Lo)
        return Deg + Span;
    if (Deg > Hi)
        return Deg - Span;
    return Deg;
}

} // namespace

double WrapHeading(double Deg)
{
    return wrapOnceInto(Deg, 0, 360, 360);
}

double WrapRoll(double Deg)
{
    return wrapOnceInto(Deg, -180, 180, 360);
}

double WrapPitch(double Deg)
{
    return wrapOnceInto(Deg, -90, 90, 180);
}

TCompassRec CorrectSensorAttitude(TCompassRec Rec, const TAcoNavRec& Aco)
{
    // When AcoAttSensor is zero, the record comes back untouched, wrap included.
    if (Aco.AcoAttSensor == 0)
        return Rec;
    // The correction is subtracted first and then wrapped. For example, a heading of 5 with a yaw
    // correction of 10 gives -5, which wraps to 355.
    Rec.Heading = WrapHeading(Rec.Heading - Aco.AttSensCorrYaw);
    Rec.Roll = WrapRoll(Rec.Roll - Aco.AttSensCorrRoll);
    Rec.Pitch = WrapPitch(Rec.Pitch - Aco.AttSensCorrPitch);
    return Rec;
}

void TGyroHold::Ping(int ID)
{
    // A ping during a hold restarts the count at HoldRecords instead of adding to it.
    if (ID == 0)
        return;
    hold = true;
    count = HoldRecords;
}

void TGyroHold::Apply(std::span<uint8_t> Payload)
{
    // A payload shorter than 23 bytes (17 + 6) is skipped. Neither the kept bytes nor the count
    // change.
    if (Payload.size() < size_t(GyroAt + GyroBytes))
        return;
    uint8_t* gyro = Payload.data() + GyroAt;
    // Outside a hold, the bytes are copied, so the kept rates are those of the last record that
    // was not held.
    if (!hold) {
        std::copy_n(gyro, GyroBytes, kept.begin());
        return;
    }
    std::copy(kept.begin(), kept.end(), gyro);
    // The count goes 3, 2, 1, 0 over the next three Apply calls, and the hold ends on the third.
    if (--count <= 0) {
        count = 0;
        hold = false;
    }
}

TRawChannelPoints RawChannelSeries(const uint8_t* Data, size_t Bytes, uint32_t SampleCount,
                                   const std::array<bool, 4>& Plot, QString* Trace)
{
    TRawChannelPoints out;
    // A null pointer counts as an empty block. Every channel stays empty, and Trace is set
    // whenever SampleCount is above zero.
    if (!Data)
        Bytes = 0;
    // An odd trailing byte is dropped: 9 bytes hold 4 samples.
    const size_t held = Bytes / 2;   // whole samples
    // The product is taken in 64 bits, so a large SampleCount cannot wrap the comparison.
    const uint64_t named = 4ull * SampleCount;
    if (named > held && Trace)
        *Trace = QStringLiteral("raw data names %1 samples a channel, the block holds %2 samples: plotted what it holds")
                     .arg(SampleCount)
                     .arg(held);
    for (size_t c = 0; c < 4; ++c) {
        if (!Plot[c])
            continue;
        // Channel c starts at sample c × SampleCount. For example, with 100 samples and 500 bytes
        // (250 held), channels 0 and 1 get 100 points each, channel 2 gets 50 (from 200), and
        // channel 3 stays empty.
        const uint64_t first = uint64_t(c) * SampleCount;
        if (first >= held)
            continue;
        const size_t n = size_t(std::min<uint64_t>(SampleCount, held - first));
        QList<QPointF>& points = out[c];
        points.reserve(qsizetype(n));
        const uint8_t* p = Data + 2 * first;
        for (size_t k = 0; k < n; ++k)
            points.append(QPointF(double(k), double(LE::getI16(p + 2 * k))));
    }
    return out;
}

QList<QPointF> ModemSeries(const TChan0Reals& Modem)
{
    QList<QPointF> points;
    points.reserve(qsizetype(Modem.size()));
    for (size_t i = 0; i < Modem.size(); ++i)
        points.append(QPointF(double(i), Modem[i] * 32768.0));
    return points;
}

QString RawHsDataText(uint32_t TrigPos, uint32_t WindowLen, uint16_t MatchPeak, int HubThreshold,
                      double HalfPulseSamples)
{
    // A zero half pulse gives 0 rather than a division. For example, a MatchPeak of 300 over 150
    // gives 2.000.
    const double peakDet = HalfPulseSamples != 0 ? MatchPeak / HalfPulseSamples : 0.0;
    return QString::asprintf("SampleOffset %lld WindowLen %lld MatchPeak %d Thr %d PeakDet%1.3f",
                             static_cast<long long>(TrigPos), static_cast<long long>(WindowLen), int(MatchPeak),
                             HubThreshold, peakDet);
}

QString FixReadoutText(const QString& RawText, double CalcThreshold, double Detection, double PeakDetect,
                       bool FixValid)
{
    QString s = RawText
                + QString::asprintf("  CalcThr %1.3f  CalcDet %1.3f PeakDet%1.3f", CalcThreshold, Detection,
                                    PeakDetect != 0 ? Detection / PeakDetect : 0.0);
    if (!FixValid)
        s += QStringLiteral(" No Fix");
    return s;
}

QString FixQualityText(double ErrEst, double Spread, double Quality)
{
    return QString::asprintf("RMS %1.1f Rq%1.2f Aq%1.2f", ErrEst, Spread, Quality);
}

QString SensorChannelsText(const TMiniAttRawRec& Rec)
{
    const auto& c = Rec.Ch;
    return QString::asprintf("Cmd:%d   Grv X=%d Y=%d Z=%d    Mag X=%d Y=%d Z=%d  Gyro X=%d Y=%d Z=%d", int(Rec.Command),
                             int(c[0]), int(c[1]), int(c[2]), int(c[3]), int(c[4]), int(c[5]), int(c[6]), int(c[7]),
                             int(c[8]));
}

bool CalChannels(int Mode, int& First, int& Last)
{
    switch (Mode) {
    // These ranges match SensorChannelsText: gravity is 0..2, magnetometer 3..5 and gyro 6..8.
    case 4: First = 3, Last = 5; return true;
    case 5: First = 0, Last = 2; return true;
    case 6: First = 6, Last = 8; return true;
    default: return false;
    }
}

QString CalLimitsText(int Mode, const TMiniAttSenProcessor& Proc)
{
    // The compass calibration mode is tested first and reports X/Y extremes instead of channel
    // limits.
    if (Mode == TMiniAttSenProcessor::CompassCalMode)
        return QString::asprintf("Compass  X%d  %d Y%d  %d", int(Proc.CompassXMin()), int(Proc.CompassXMax()),
                                 int(Proc.CompassYMin()), int(Proc.CompassYMax()));
    int first = 0, last = 0;
    if (!CalChannels(Mode, first, last))
        return QString();
    const char* prefix = Mode == 4 ? "Mag " : Mode == 5 ? "Gra " : "Gyr ";
    // The three channels read are first, first + 1 and last, one consecutive X, Y, Z triple.
    const auto& a = Proc.Channel(first);
    const auto& b = Proc.Channel(first + 1);
    const auto& z = Proc.Channel(last);
    return QString::asprintf("%s X%d %d Y%d %d Z%d %d", prefix, int(a.Min), int(a.Max), int(b.Min), int(b.Max),
                             int(z.Min), int(z.Max));
}

QString SensorAttitudeText(double PitchDeg, double RollDeg, double YawDeg)
{
    return QString::asprintf("Pitch %1.1f  Roll %1.1f  Yaw %1.1f", PitchDeg, RollDeg, YawDeg);
}

} // namespace QuorNavTestPanel
