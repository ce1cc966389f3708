#pragma once

// Reads NMEA 0183 GPS sentences (GLL, RMC, GGA, ZDA, VTG, HDT from any talker) into one fixed
// record; the global values decide which sentence feeds which item.

#include "core/date_time.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace GPSDefs {
enum TGPSSentence { gsGLL, gsRMC, gsGGA, gsZDA, gsVTG, gsHDT };
constexpr int SentenceCount = 6;
extern const std::array<const char*, SentenceCount> SentenceIds;   // "$GPGLL" ...
} // namespace GPSDefs

// The record a sentence fills. The source codes are those of the "LatLonMsg", "CogSogMsg",
// "HeadingMsg" and "SetTimeMsg" settings.
struct TGPSRec
{
    enum TPosSource : uint8_t { psNone, psGLL, psRMC, psGGA };
    enum TCourseSource : uint8_t { csNone, csRMC, csVTG };
    enum THeadingSource : uint8_t { hsNone, hsHDT };
    enum TTimeSource : uint8_t { tsNone, tsGLL, tsRMC, tsGGA, tsZDA };
    static constexpr uint8_t LatFlag = 0x01, LonFlag = 0x02, CourseFlag = 0x04, SpeedFlag = 0x08,
                             HeadingFlag = 0x10, TimeFlag = 0x20, HeightFlag = 0x40;

    uint8_t PosSource = psNone;
    uint8_t CourseSource = csNone;
    uint8_t HeadingSource = hsNone;
    uint8_t TimeSource = tsNone;
    double Latitude = 0;    // degrees, south negative
    double Longitude = 0;   // degrees, west negative
    double Height = 0;      // metres, antenna altitude of GGA
    double Course = 0;      // degrees over ground
    double Speed = 0;       // knots over ground
    double Heading = 0;     // degrees true
    TDateTime Time = 0;     // UTC
    uint8_t Flags = 0;
};

class TGPSProcessor
{
public:
    using TUtcClock = std::function<QDateTime()>;

    // Clock: the present UTC date and time (the system's when none is given).
    explicit TGPSProcessor(TUtcClock Clock = {});

    void ProcessSentence(const QString& S);
    // The same over raw line bytes (a NUL ends the line).
    void ProcessSentence(const uint8_t* Data, size_t Len);
    bool HasData() const { return Rec.Flags != 0; }

    // ddmm.mmmm (or dddmm.mmmm) and its hemisphere: degrees, negative for "S" and "W".
    static double ReadAngle(const QString& Value, const QString& Hemisphere);

    TGPSRec Rec;

private:
    void position(const QStringList& f, int first);
    // hhmmss[.ss] on the date that Date gives; an invalid date: the day that puts the time
    // nearest the present.
    void time(const QString& Field, const QDate& Date);
    QDateTime utcNow() const;

    TUtcClock clock;
};
