/*
 * Reads and writes point files: comma-text files with star-prefixed header lines and one point on
 * each other line. ReadPointFile resets the set, applies header lines as they come, and hands each
 * other line to readPoint. readPoint converts degree-minute or grid coordinates, an optional
 * fixed-digit date and time, the depth and the line flag. PointFileLine writes a point in
 * degree-minutes. AppendPointToFile adds a header only when it creates the file.
 */
#include "positioning/files/point_file.h"

#include "core/date_time.h"
#include "core/sys_utils.h"
#include "core/text_fields.h"
#include "positioning/files/text_line.h"
#include "positioning/records/nav_job.h"
#include "sensors/merc_defs.h"
#include "sensors/mercator.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace {

int intItem(const QStringList& items, qsizetype i)
{
    int v = 0;
    // Missing or unreadable items read as 0.
    return i < items.size() && TextFields::ReadInt(items[i], v) ? v : 0;
}

// "DDMM.MMMMMM" (latitude) or "DDDMM.MMMMMM" (longitude) with its hemisphere item. Minutes are
// the two digits before the point and what follows it; what stands before them is degrees.
double coordItem(const QString& item, const QString& hemisphere, double limit, QLatin1Char plus, QLatin1Char minus)
{
    const qsizetype dot = item.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    // Minutes start two characters before the point: "5130.5000" gives 51 degrees and 30.5
    // minutes, which is 51.508333.
    const qsizetype from = std::max<qsizetype>(0, dot - 2);
    double minutes = 0;
    if (!TextFields::ReadFloat(QStringView(item).mid(from), minutes))
        return 0;
    int degrees = 0;
    // With nothing before the minutes, as in "30.5", degrees are 0.
    if (!TextFields::ReadInt(QStringView(item).left(from), degrees))
        degrees = 0;
    double v = degrees + minutes / 60.0;
    // An exact zero becomes 0.000001 before the hemisphere is applied, so a point on the equator
    // or the meridian keeps a non-zero value.
    if (std::fabs(v) < 0.000001)
        v = 0.000001;
    // A value out of range gives 0, and so does a hemisphere other than the two letters given.
    if (v < 0 || v > limit)
        v = 0;
    if (hemisphere == QString(minus))
        return -v;
    return hemisphere == QString(plus) ? v : 0;
}

bool fixedDigits(QStringView s, int& v)
{
    v = 0;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    // v is built from the digits left to right; an empty view is refused.
    return !s.isEmpty();
}

// "ddmmyyyy" and "hhmm..." as fixed digits, whatever the system's date format; 0 when either
// is no date or time. Seconds are read when two digits in 00..59 follow the minutes
// ("hhmmssZ", as written); anything else after the minutes leaves whole minutes, as older files
// ("hhmmZ") and other writers have them.
TDateTime dateTimeItems(const QString& date, const QString& time)
{
    int d = 0, m = 0, y = 0, hh = 0, mm = 0, ss = 0;
    if (date.size() != 8 || !fixedDigits(QStringView(date).mid(0, 2), d) || !fixedDigits(QStringView(date).mid(2, 2), m)
        || !fixedDigits(QStringView(date).mid(4, 4), y))
        return 0;
    if (time.size() < 4 || !fixedDigits(QStringView(time).mid(0, 2), hh) || !fixedDigits(QStringView(time).mid(2, 2), mm))
        return 0;
    const QDate day(y, m, d);
    if (!day.isValid() || hh > 23 || mm > 59)
        return 0;
    // Seconds are optional: "1230Z" and "123075Z" both give 12:30:00, while "123045Z" gives
    // 12:30:45.
    if (time.size() < 6 || !fixedDigits(QStringView(time).mid(4, 2), ss) || ss > 59)
        ss = 0;
    const double days = EncodeDate(day);
    const double frac = ((hh * 60 + mm) * 60 + ss) / 86400.0;
    // When EncodeDate gives a negative day number, the time fraction is subtracted, so its size
    // still measures the time of day.
    return days >= 0 ? days + frac : days - frac;
}

void readPoint(const QStringList& items, TNAVPointRec& set)
{
    TNAVPoint pt;
    pt.Grid.Band = 0;
    pt.Grid.Zone = 0;
    // With fewer than five items, name and position keep their defaults, but the point is still
    // added with the rest of its items read.
    if (items.size() > 4) {
        pt.Name = items[0];
        if (set.CoordType == 0) {
            pt.Geog.Lat = coordItem(items[1], items[2], 90, QLatin1Char('N'), QLatin1Char('S'));
            pt.Geog.Lon = coordItem(items[3], items[4], 180, QLatin1Char('E'), QLatin1Char('W'));
            LatLonToUtm(pt.Grid, pt.Geog, set.Ellipsoid);
        } else if (set.CoordType == 1) {
            pt.Grid.Easting = intItem(items, 1);
            // Grid lines put the easting at item 1 and the northing at item 3, the slots that
            // latitude and longitude use.
            pt.Grid.Northing = intItem(items, 3);
            UtmToLatLon(pt.Geog, pt.Grid, set.Ellipsoid);
        }
    }
    // Without a sixth item, the set's default id code applies.
    pt.IdCode = items.size() < 6 ? set.DefaultId : intItem(items, 5);
    if (items.size() > 7)
        pt.Time = items[6].isEmpty() ? 0 : dateTimeItems(items[6], items[7]);
    double depth = 0;
    pt.Geog.Height = items.size() >= 9 && TextFields::ReadFloat(items[8], depth) ? depth : 0;
    if (items.size() > 9)
        pt.Line = intItem(items, 9) == 1;
    set.Points.push_back(pt);
}

// Text the line-based file can carry: control characters become blanks, the rest Latin-1.
QString lineSafe(QString s)
{
    for (QChar& c : s) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return s;
}

QString degMin(double v, int degreeWidth)
{
    // Beyond any latitude or longitude the reader refuses the value anyway.
    const double a = std::isfinite(v) ? std::min(std::fabs(v), 999.0) : 0.0;
    double d = std::trunc(a), m = (a - d) * 60.0;
    RoundDegMin(d, m, 6);
    // The sign goes into the hemisphere letter: 51.5 prints as "5130.000000", and -1.25 with width
    // 3 prints as "00115.000000".
    return QString::asprintf("%0*d", degreeWidth, int(d)) + QString::asprintf("%09.6f", m);
}

QByteArray headerLines(uint8_t ellipsoid, const TNAVPointRec& set)
{
    QStringList lines;
    lines << QStringLiteral(";*HeaderID,Type,Title")
          << QStringLiteral("*POINTFILEA,%1,%2").arg(set.DefaultId).arg(JoinCommaText({lineSafe(set.Title)}))
          << QStringLiteral(";Rectypes 0=Null, 1=Snail, 2=Marker, 3=Vectors, 4=Polygon")
          << QStringLiteral("*RECTYPE,%1").arg(set.RecType)
          << QStringLiteral(";Coordinate types 0=Geog, 1=Grid") << QStringLiteral("*COORDTYPE,0");
    if (set.Pen) {
        lines << QStringLiteral(";LinePen Colour, Mode, Style, Width")
              << QStringLiteral("*PENCOLOR,%1,%2,%3,%4")
                     .arg(set.Pen->Color)
                     .arg(set.Pen->Mode)
                     .arg(set.Pen->Style)
                     .arg(set.Pen->Width);
    }
    lines << QStringLiteral(";TextID, Lat DDMM.MMMM, N/S, Lon DDDMM.MMMM, E/W[, IDCode][,ddmmyyyy][,hhmmssZ]"
                            "[,DepthMetres][,Line]   ; Comment Line")
          << QStringLiteral(";NOTE: TextID must have no spaces e.g. Feature_1 = ok, Feature 1 = Error")
          << QStringLiteral(";Ellipsoid Index, Ellipsoid Name") << QStringLiteral("*ELLIPSOID,%1").arg(ellipsoid)
          << QStringLiteral("*ELLIPSOID_ID,%1").arg(QLatin1String(MercDefs::EllipsoidNames[ellipsoid]));
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

} // namespace

QByteArray PointFileLine(const TNAVPoint& Point)
{
    QString name = lineSafe(Point.Name);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));   // a quote inside is doubled
    QString date, time;
    QDate day;
    int ms = 0;
    // A zero time writes empty date and time items, which the reader turns back into 0.
    if (Point.Time != 0 && DecodeDateTime(Point.Time, day, ms)) {
        date = QString::asprintf("%02d%02d%04d", day.day(), day.month(), day.year());
        const int s = ms / 1000;
        // ms counts milliseconds into the day, so 45296000 gives "123456Z".
        time = QString::asprintf("%02d%02d%02dZ", s / 3600, s / 60 % 60, s % 60);
    }
    // The name is quoted, with inner quotes doubled; the depth has one decimal, and the line flag
    // is 1 or 0.
    const QString line = QLatin1Char('"') + name + QLatin1String("\",") + degMin(Point.Geog.Lat, 2)
                         + (Point.Geog.Lat >= 0 ? QLatin1String(",N,") : QLatin1String(",S,"))
                         + degMin(Point.Geog.Lon, 3)
                         + (Point.Geog.Lon >= 0 ? QLatin1String(",E,") : QLatin1String(",W,"))
                         + QString::asprintf("%d,", Point.IdCode) + date + QLatin1Char(',') + time + QLatin1Char(',')
                         + QString::asprintf("%3.1f,", Point.Geog.Height) + (Point.Line ? QLatin1Char('1') : QLatin1Char('0'));
    return line.toLatin1();
}

bool ReadPointFile(const QString& FileName, uint8_t Ellipsoid, TNAVPointRec& Set)
{
    Set.Points.clear();
    // Points, pen and brush are reset, but the title, the id code and the type fields keep their
    // earlier values until header lines replace them.
    Set.Pen = TPen{};
    Set.Brush = TBrush{};
    Set.FileName = FileName;
    const uint8_t ellipsoid = NavEllipsoid(Ellipsoid);
    bool pointFile = false;
    for (const QStringList& items : TCommaTextFile(FileName)) {
        const QString& kind = items[0];
        if (kind == QLatin1String("*POINTFILEA")) {
            pointFile = true;
            if (items.size() > 1)
                Set.DefaultId = intItem(items, 1);
            if (items.size() > 2)
                Set.Title = items[2];
        } else if (kind == QLatin1String("*RECTYPE")) {
            if (items.size() > 1)
                Set.RecType = uint8_t(intItem(items, 1));
        } else if (kind == QLatin1String("*COORDTYPE")) {
            if (items.size() > 1)
                Set.CoordType = uint8_t(intItem(items, 1));
        } else if (kind == QLatin1String("*ELLIPSOID")) {
            if (items.size() > 1)
                Set.Ellipsoid = uint8_t(intItem(items, 1));
        } else if (kind == QLatin1String("*PENCOLOR")) {
            if (items.size() > 1)
                Set.Pen->Color = intItem(items, 1);
            if (items.size() > 2)
                Set.Pen->Mode = intItem(items, 2);
            if (items.size() > 3)
                Set.Pen->Style = intItem(items, 3);
            if (items.size() > 4)
                Set.Pen->Width = intItem(items, 4);
        } else if (kind == QLatin1String("*ELLIPSOID_ID") || kind.contains(QLatin1Char(';'))) {
            continue;
        } else {
            // The points are the caller's ellipsoid's, whatever the header said.
            Set.Ellipsoid = ellipsoid;
            // Lines are read as points even before *POINTFILEA appears; the return value only
            // reports whether it appeared.
            readPoint(items, Set);
        }
    }
    return pointFile;
}

bool AppendPointToFile(const QString& FileName, uint8_t Ellipsoid, const TNAVPointRec& Set, const TNAVPoint& Point)
{
    QFile f(FileName);
    QByteArray out;
    if (QFileInfo::exists(FileName)) {
        if (!f.open(QIODevice::ReadWrite))
            return false;
        const qint64 size = f.size();
        char last = '\n';
        // The last byte is checked so that a file not ending in a newline gets CR LF first and the
        // new point starts its own line. An empty file counts as ending in one.
        if (size > 0 && (!f.seek(size - 1) || !f.getChar(&last)))
            return false;
        if (last != '\n')
            out = "\r\n";
        // Seeking to the end makes the write append after the existing bytes.
        if (!f.seek(size))
            return false;
    } else {
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // A new file starts with a header built from Set, which declares coordinate type 0 because
        // points are written in degree-minutes.
        out = headerLines(NavEllipsoid(Ellipsoid), Set);
    }
    out += PointFileLine(Point) + "\r\n";
    // A short write or a failed flush returns false.
    return f.write(out) == out.size() && f.flush();
}
