#include "shell/sidebar_values.h"

#include "shell/sensor_texts.h"

#include "sensors/mercator.h"
#include "sensors/national_grid.h"
#include "sensors/navigation_values.h"
#include "sensors/sensor_records.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

#include <memory>

namespace SidebarValues {

namespace {

QString sidebarDegrees(double Value)
{
    return SensorTexts::FormatFixed(QStringLiteral("%.1f°"), Value);
}

} // namespace

QStringList CodeNames()
{
    return {QStringLiteral("Lat/Lon"), QStringLiteral("Cog/Sog"),  QStringLiteral("Heading"),
            QStringLiteral("Pitch/Roll"), QStringLiteral("Altitude"), QStringLiteral("Depth"),
            QStringLiteral("Turns")};
}

int CodeOf(int SerInput)
{
    return SerInput >= 0 && SerInput < CodeCount ? SerInput : -1;
}

int RowCountOf(int NumSerInputs)
{
    return std::clamp(NumSerInputs, 0, MaxRows);
}

TNationalGrid DefaultNationalGrid()
{
    return [](double Lat, double Lon, double& Easting, double& Northing) {
        // Built once: the grid files are large.
        static const std::shared_ptr<TOsgbGrid> grid = [] {
            const QString shift = TOsgbGrid::FindGrid(QString::fromLatin1(TOsgbGrid::ShiftGridName));
            const QString geoid = TOsgbGrid::FindGrid(QString::fromLatin1(TOsgbGrid::GeoidGridName));
            if (shift.isEmpty() || geoid.isEmpty())
                return std::shared_ptr<TOsgbGrid>();
            return std::make_shared<TOsgbGrid>(QDir(shift).filePath(QString::fromLatin1(TOsgbGrid::ShiftGridName)),
                                               QDir(geoid).filePath(QString::fromLatin1(TOsgbGrid::GeoidGridName)));
        }();
        if (!grid || !grid->Valid())
            return false;
        TLatLonRec pos;
        pos.Lat = Lat;
        pos.Lon = Lon;
        TGridPosRec g;
        if (!grid->Forward(pos, g))
            return false;
        Easting = g.Easting;
        Northing = g.Northing;
        return true;
    };
}

std::vector<TRowValue> GPSValues(const TNavigationValues& Nav, const TNationalGrid& National)
{
    std::vector<TRowValue> out;
    const TGPSSettings& gps = Nav.GPSSettings();
    if (Nav.GPSPositionItem().Valid) {
        TLatLonRec pos;
        pos.Lat = Nav.GPSLatitude();
        pos.Lon = Nav.GPSLongitude();
        pos.Height = Nav.GPSHeight();
        if (gps.LLtoEN) {
            double e = 0, n = 0;
            bool ok = true;
            if (gps.IsUTM) {
                TGridPosRec g;
                LatLonToUtm(g, pos, uint8_t(gps.Ellipsoid));
                e = g.Easting;
                n = g.Northing;
            } else {
                ok = National && National(pos.Lat, pos.Lon, e, n);
            }
            if (ok)
                out.push_back({vcLatLon, FormatEasting(e) + u' ' + FormatNorthing(n)});
        } else {
            TDmsPosRec dms;
            LatLonToDms(dms, pos);
            out.push_back({vcLatLon, FormatLat(dms) + u' ' + FormatLon(dms)});
        }
    }
    if (Nav.GPSCourseItem().Valid && Nav.GPSSpeedItem().Valid)
        out.push_back({vcCogSog, FormatCourse(Nav.GPSCourse()) + u' ' + FormatKnots(Nav.GPSSpeed())});
    if (Nav.GPSHeadingItem().Valid)
        out.push_back({vcHeading, FormatHeading(Nav.GPSHeading())});
    return out;
}

std::vector<TRowValue> CompassValues(const TCompassRec& Rec)
{
    std::vector<TRowValue> out;
    if (Rec.Flags & TCompassRec::HeadingBit)
        out.push_back({vcHeading, sidebarDegrees(Rec.Heading)});
    const uint8_t both = TCompassRec::RollBit | TCompassRec::PitchBit;
    if ((Rec.Flags & both) == both)
        out.push_back({vcPitchRoll, sidebarDegrees(Rec.Pitch) + u' ' + sidebarDegrees(Rec.Roll)});
    return out;
}

std::vector<TRowValue> AuxDataValues(const TAuxDataRec& Rec, const std::function<double(double Psi)>& Depth)
{
    std::vector<TRowValue> out;
    if (Rec.AltitudeValid)
        out.push_back({vcAltitude, SensorTexts::FormatFixed(QStringLiteral("%.2fm"), Rec.Altitude)});
    if (Rec.HeadingValid)
        out.push_back({vcHeading, sidebarDegrees(Rec.Heading)});
    if (Rec.PressureValid && Depth)
        out.push_back({vcDepth, SensorTexts::FormatFixed(QStringLiteral("%.2fm"), Depth(Rec.Pressure))});
    if (Rec.TurnsValid)
        out.push_back({vcTurns, SensorTexts::FormatFixed(QStringLiteral("%2f"), Rec.Turns)});
    return out;
}

// --- rows ------------------------------------------------------------------------------------------

bool TRows::Add(int Code)
{
    if (Count() >= MaxRows)
        return false;
    TRow r;
    r.Code = CodeOf(Code);
    rows.push_back(r);
    return true;
}

bool TRows::DeleteLast()
{
    if (Count() < 2)
        return false;
    rows.pop_back();
    return true;
}

bool TRows::SetCode(int Index, int Code)
{
    if (Index < 0 || Index >= Count())
        return false;
    rows[size_t(Index)].Code = CodeOf(Code);
    rows[size_t(Index)].Text = QStringLiteral(" ");
    return true;
}

void TRows::SetValue(int Code, const QString& Text)
{
    if (CodeOf(Code) < 0)
        return;
    for (TRow& r : rows)
        if (r.Code == Code) {
            r.Text = Text;
            r.Fresh.Refresh();
        }
}

void TRows::Tick()
{
    for (TRow& r : rows)
        r.Fresh.Tick();
}

// --- aux lines -------------------------------------------------------------------------------------

TAuxTextView ViewOfAuxText(const TCompassRec& Compass, const TAuxDataRec& Aux, bool AuxIsThisLine,
                           const std::function<double(double Psi)>& Depth)
{
    TAuxTextView v;
    if (Compass.Flags != 0) {
        v.Kind = TAuxTextView::Compass;
        v.HasHeading = Compass.Flags & TCompassRec::HeadingBit;
        v.HasPitch = Compass.Flags & TCompassRec::PitchBit;
        v.HasRoll = Compass.Flags & TCompassRec::RollBit;
        v.Heading = Compass.Heading;
        v.Pitch = Compass.Pitch;
        v.Roll = Compass.Roll;
        return v;
    }
    if (AuxIsThisLine) {
        v.Kind = TAuxTextView::AuxLine;
        if (Aux.AltitudeValid)
            v.Data = SensorTexts::FormatFixed(QStringLiteral("%.3fm"), Aux.Altitude);
        else if (Aux.PressureValid && Depth)
            v.Data = SensorTexts::FormatFixed(QStringLiteral("%.2fm"), Depth(Aux.Pressure));
        else if (Aux.TurnsValid)
            v.Data = SensorTexts::FormatFixed(QStringLiteral("%.2f"), Aux.Turns);   // a count of turns has no unit
        else
            v.Kind = TAuxTextView::Unknown;
    }
    return v;
}

void AddMemoLine(QStringList& Lines, QString Line)
{
    if (Line.endsWith(u'\n'))
        Line.chop(1);
    if (Line.endsWith(u'\r'))
        Line.chop(1);
    while (Lines.size() > MemoLines - 1)
        Lines.removeFirst();
    Lines << Line;
}

// --- icons -----------------------------------------------------------------------------------------

int IconCountIn(const QString& File)
{
    if (File.isEmpty() || !QFileInfo(File).isFile())
        return 0;
    QImageReader reader(File);
    if (reader.format() != "ico")
        return 0;
    const int n = reader.imageCount();
    if (n <= 0)
        return 0;
    // A file that says it is an icon file but holds no readable picture counts as none.
    return reader.read().isNull() ? 0 : n;
}

QImage IconFromFile(const QString& File, int Index)
{
    QImageReader reader(File);
    if (reader.format() != "ico" || Index < 0 || Index >= reader.imageCount())
        return QImage();
    if (Index > 0 && !reader.jumpToImage(Index))
        return QImage();
    return reader.read();
}

TIconChoice ChooseIcon(int Count, int StoredIndex)
{
    TIconChoice c;
    if (Count <= 0)
        return c;
    c.UseDefault = false;
    if (StoredIndex < 0 || StoredIndex >= Count) {
        c.Index = 0;
        c.StoreIndex = true;
    } else {
        c.Index = StoredIndex;
    }
    return c;
}

QImage DefaultIcon(int Position)
{
    static const QColor colours[3] = {QColor(0, 96, 160), QColor(0, 128, 64), QColor(160, 64, 0)};
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colours[std::clamp(Position, 0, 2)]);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QFont f = p.font();
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::number(std::clamp(Position, 0, 2) + 1));
    return img;
}

QImage MovieLogo()
{
    QImage img(56, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0, 0, 64));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 200, 255), 2));
    for (int r = 6; r <= 24; r += 9)
        p.drawArc(QRectF(4 - r / 2.0, 16 - r / 2.0, r, r), -60 * 16, 120 * 16);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(14, 0, 42, 32), Qt::AlignCenter, QStringLiteral("Velkor"));
    return img;
}

} // namespace SidebarValues
