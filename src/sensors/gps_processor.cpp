/*
 * Parses one NMEA line per call into Rec. ProcessSentence clears the sources and flags, drops a
 * line whose checksum fails, splits it at commas, and picks the sentence kind from the last three
 * letters of the first field. Helpers then fill position, time, course, speed, height or heading.
 * A helper sets a value's bit only when that value's field is present, so after each call the
 * caller reads HasData and the bits to see what the line brought. Times are resolved against
 * utcNow, which uses the injected clock when there is one.
 */
#include "sensors/gps_processor.h"

#include "core/text_fields.h"
#include "sensors/nmea_checksum.h"

#include <cmath>
#include <cstdlib>

using namespace TextFields;

namespace GPSDefs {
// Kept in TGPSSentence order. ProcessSentence matches against its own suffix list in that same
// order, so a line from any talker is recognised, not only the prefixes listed here.
const std::array<const char*, SentenceCount> SentenceIds = {"$GPGLL", "$GPRMC", "$GPGGA", "$GPZDA", "$GPVTG", "$GPHDT"};
} // namespace GPSDefs

namespace {

// Exactly Count decimal digits from character From (counted from 1), else -1.
int digits(QStringView s, qsizetype From, qsizetype Count)
{
    const QStringView part = Cut(s, From, Count);
    // A part shorter than Count, because the text ends early, fails this test. Example:
    // digits("123456", 3, 2) is 34, while digits("1234", 3, 4) is -1.
    if (part.size() != Count)
        return -1;
    int v = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// A field without the checksum that may hang on it when it ends the sentence.
QStringView beforeChecksum(QStringView s)
{
    // Everything from the first '*' on is dropped. A field without a '*' comes back whole.
    const qsizetype star = s.indexOf(u'*');
    return star < 0 ? s : s.first(star);
}

// An empty field is no value (a receiver without a fix sends "$GPHDT,,T"); one that is there
// reads as a number, 0 when it is none.
bool empty(const QStringList& f, int i)
{
    // An index past the end counts as empty, so a sentence cut short reads as fields without
    // values instead of going out of range.
    return i >= f.size() || beforeChecksum(f[i]).trimmed().isEmpty();
}

bool field(const QStringList& f, int i, double& v)
{
    if (empty(f, i))
        return false;
    v = ReadFloatDef(f[i], 0);
    return true;
}

// A two-digit year in the century that brings it nearest the present year.
int fullYear(int yy, int nowYear)
{
    // y starts in the present century C. If the present year is C+24, yy 99 first gives C+99,
    // which is more than 50 ahead, so it becomes C-1. yy 10 gives C+10 and stays.
    int y = nowYear - nowYear % 100 + yy;
    if (y > nowYear + 50)
        y -= 100;
    else if (y < nowYear - 50)
        y += 100;
    return y;
}

} // namespace

TGPSProcessor::TGPSProcessor(TUtcClock Clock) : clock(std::move(Clock)) {}

QDateTime TGPSProcessor::utcNow() const
{
    // An injected clock may answer in any time zone; toUTC makes both branches UTC.
    return clock ? clock().toUTC() : QDateTime::currentDateTimeUtc();
}

void TGPSProcessor::ProcessSentence(const uint8_t* Data, size_t Len)
{
    ProcessSentence(FromBytes(Data, Len));
}

double TGPSProcessor::ReadAngle(const QString& Value, const QString& Hemisphere)
{
    // The two digits in front of the point start the minutes; ddmm without a point reads as if
    // the point followed it.
    qsizetype point = Value.indexOf(u'.');
    if (point < 0)
        point = Value.size();
    // Example: "4916.45" has its point at index 4, so split is 2, giving 49 degrees and 16.45
    // minutes, 49.274 degrees. "12311.12" splits at 3 into 123 and 11.12. With fewer than two
    // digits before the point, split is 0 and the whole value reads as minutes.
    const qsizetype split = std::max<qsizetype>(point - 2, 0);
    int degrees = 0;
    if (!ReadInt(QStringView(Value).first(split), degrees))
        degrees = 0;
    const double minutes = ReadFloatDef(QStringView(Value).sliced(split), 0);
    const double angle = degrees + minutes / 60.0;
    return Hemisphere == u"S" || Hemisphere == u"W" ? -angle : angle;
}

bool TGPSProcessor::position(const QStringList& f, int first)
{
    // All four fields must be present before either coordinate is written, so Rec never holds one
    // new and one old coordinate.
    for (int i = first; i < first + 4; ++i)
        if (empty(f, i))
            return false;
    Rec.Latitude = ReadAngle(f[first], f[first + 1]);
    Rec.Longitude = ReadAngle(f[first + 2], f[first + 3]);
    // Every position sentence resets Height to 0; only GGA sets it again afterwards, together with
    // HeightBit.
    Rec.Height = 0;
    Rec.Flags |= TGPSRec::LatitudeBit | TGPSRec::LongitudeBit;
    return true;
}

bool TGPSProcessor::time(const QString& Field, const QDate& Date)
{
    if (beforeChecksum(Field).trimmed().isEmpty())
        return false;
    const QDateTime now = utcNow();
    QDateTime t = now;
    const int hh = digits(Field, 1, 2), mm = digits(Field, 3, 2), ss = digits(Field, 5, 2);
    int ms = 0;
    // A non-digit, too few characters, an hour of 24 or a minute of 60 leaves valid false.
    bool valid = Field.size() >= 6 && hh >= 0 && hh <= 23 && mm >= 0 && mm <= 59 && ss >= 0 && ss <= 59;
    if (valid && Field.size() > 6 && Field[6] == u'.') {
        // Up to two decimals of the second; a shorter fraction is still a fraction (".5" is 500 ms).
        const QStringView frac = Cut(Field, 8, 2);
        // Cut(Field, 8, 2) takes at most two characters after the point, and a third decimal is
        // ignored. Examples: ".5" gives 500 ms and ".25" gives 250 ms. A non-digit makes f -1 and
        // the whole time invalid.
        const int f = frac.isEmpty() ? 0 : digits(frac, 1, frac.size());
        valid = f >= 0;
        ms = frac.size() == 1 ? f * 100 : f * 10;
    }
    // A field that is present but unreadable leaves t at the present time, and the bit is still
    // set.
    if (valid) {
        const QTime tod(hh, mm, ss, ms);
        if (Date.isValid()) {
            t = QDateTime(Date, tod, Qt::UTC);
        } else {
            // A line from just before midnight read just after it belongs to yesterday.
            t = QDateTime(now.date(), tod, Qt::UTC);
            // Example: read at 00:00:30, the time 235950 lies 40 seconds back on yesterday's date
            // but almost a day ahead on today's, so yesterday wins.
            for (int d : {-1, 1}) {
                const QDateTime c(now.date().addDays(d), tod, Qt::UTC);
                if (std::llabs(c.msecsTo(now)) < std::llabs(t.msecsTo(now)))
                    t = c;
            }
        }
    }
    Rec.Time = DateTimeToDouble(t);
    Rec.Flags |= TGPSRec::TimeBit;
    return true;
}

void TGPSProcessor::courseAndSpeed(const QStringList& f, int course, int speed, uint8_t Source)
{
    if (field(f, course, Rec.Course))
        Rec.Flags |= TGPSRec::CourseBit;
    if (field(f, speed, Rec.Speed))
        Rec.Flags |= TGPSRec::SpeedBit;
    // ProcessSentence clears Flags first, so these bits can only come from the present sentence.
    if (Rec.Flags & (TGPSRec::CourseBit | TGPSRec::SpeedBit))
        Rec.CourseSource = Source;
}

void TGPSProcessor::ProcessSentence(const QString& S)
{
    // Only sources and flags are cleared; the values stay. A field missing from this line
    // therefore keeps the previous value in Rec, with its bit clear.
    Rec.PosSource = 0;
    Rec.CourseSource = 0;
    Rec.HeadingSource = 0;
    Rec.TimeSource = 0;
    Rec.Flags = 0;

    if (NmeaChecksumWrong(S))
        return;
    const QStringList f = SplitCommaText(S);
    const int n = int(f.size());
    // A line with fewer than three fields, or a first field of three characters or fewer, cannot
    // name a kind and is dropped.
    if (n < 3 || f[0].size() <= 3 || !f[0].startsWith(u'$'))
        return;
    static const char* const kinds[] = {"GLL", "RMC", "GGA", "ZDA", "VTG", "HDT"};
    int kind = -1;
    // Matching the suffix without case ignores the talker, so "$GNRMC" and "$GPRMC" both read as
    // RMC.
    for (int i = 0; i < GPSDefs::SentenceCount && kind < 0; ++i)
        if (f[0].endsWith(QLatin1StringView(kinds[i]), Qt::CaseInsensitive))
            kind = i;

    const QDate noDate;
    switch (kind) {
    case GPSDefs::gsGLL:
        if (n > 4) {
            // A GLL carrying a status field is kept only for status A. A shorter GLL has no status
            // to check and brings no time.
            const bool withStatus = n > 6;
            if (withStatus && !f[6].startsWith(u'A'))
                break;
            if (position(f, 1))
                Rec.PosSource = TGPSRec::PosGLL;
            if (withStatus && time(f[5], noDate))
                Rec.TimeSource = TGPSRec::TimeGLL;
        }
        break;
    case GPSDefs::gsRMC:
        // RMC needs status A in field 2. Its course is field 8 and its speed field 7.
        if (n > 8 && f[2] == u"A") {
            if (position(f, 3))
                Rec.PosSource = TGPSRec::PosRMC;
            courseAndSpeed(f, 8, 7, TGPSRec::CourseRMC);
            QDate date;
            if (n > 9) {
                const QStringView ddmmyy = beforeChecksum(f[9]);
                const int dd = digits(ddmmyy, 1, 2), mo = digits(ddmmyy, 3, 2), yy = digits(ddmmyy, 5, 2);
                // The date must be exactly six digits, ddmmyy. A day or month out of range makes
                // QDate invalid, and time then falls back to the nearest day.
                if (ddmmyy.size() == 6 && dd >= 0 && mo >= 0 && yy >= 0)
                    date = QDate(fullYear(yy, utcNow().date().year()), mo, dd);
            }
            if (time(f[1], date))
                Rec.TimeSource = TGPSRec::TimeRMC;
        }
        break;
    case GPSDefs::gsGGA: {
        // Quality 0, or no satellite in use, is no fix: nothing of the sentence is taken.
        int satellites = -1;
        // The quality field must start with 1 to 5. The satellite test rejects only when field 7
        // reads as a whole number equal to 0, so an empty count passes.
        if (n <= 6 || f[6].isEmpty() || f[6][0] < u'1' || f[6][0] > u'5'
            || (n > 7 && ReadInt(f[7], satellites) && satellites == 0))
            break;
        if (position(f, 2)) {
            Rec.PosSource = TGPSRec::PosGGA;
            if (field(f, 9, Rec.Height))
                Rec.Flags |= TGPSRec::HeightBit;
        }
        if (time(f[1], noDate))
            Rec.TimeSource = TGPSRec::TimeGGA;
        break;
    }
    case GPSDefs::gsZDA: {
        QDate date;
        int dd = 0, mo = 0, yyyy = 0;
        // All three date parts must parse as integers; the year may end the sentence, hence
        // beforeChecksum. Any failure leaves the date invalid.
        if (n > 4 && ReadInt(f[2], dd) && ReadInt(f[3], mo) && ReadInt(beforeChecksum(f[4]), yyyy))
            date = QDate(yyyy, mo, dd);
        if (time(f[1], date))
            Rec.TimeSource = TGPSRec::TimeZDA;
        break;
    }
    case GPSDefs::gsVTG:
        // VTG carries course in field 1 and speed in field 5, the knots field in NMEA.
        if (n > 5)
            courseAndSpeed(f, 1, 5, TGPSRec::CourseVTG);
        break;
    case GPSDefs::gsHDT:
        if (field(f, 1, Rec.Heading)) {
            Rec.Flags |= TGPSRec::HeadingBit;
            Rec.HeadingSource = TGPSRec::HeadingHDT;
        }
        break;
    default:
        break;
    }
}
