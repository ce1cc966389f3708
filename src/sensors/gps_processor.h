#pragma once

// Reads NMEA 0183 GPS sentences (GLL, RMC, GGA, ZDA, VTG, HDT from any talker) into one fixed
// record; the global values decide which sentence feeds which item. An empty field brings no
// value: its bit stays clear and the record keeps the number it had. A sentence whose checksum
// is there and wrong brings nothing.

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
    // Latitude, hemisphere, longitude, hemisphere from field first on; false when one is empty.
    bool position(const QStringList& f, int first);
    // hhmmss[.ss] on the date that Date gives; an invalid date: the day that puts the time
    // nearest the present. False for an empty field.
    bool time(const QString& Field, const QDate& Date);
    // Each of course and speed that its field brings; the source when either came.
    void courseAndSpeed(const QStringList& f, int course, int speed, uint8_t Source);
    QDateTime utcNow() const;

    TUtcClock clock;
};
