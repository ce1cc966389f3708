#pragma once

// Reads NMEA 0183 GPS sentences (GLL, RMC, GGA, ZDA, VTG, HDT from any talker) into one fixed
// record; the global values decide which sentence feeds which item.

#include "core/date_time.h"
#include "sensors/sensor_records.h"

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
