/*
 * Imports a chart list from an INI file. ImportChartIni reads the top section, finds the set
 * section it names, and passes each numbered key's comma text to chartOfLine, which either fills a
 * TChart or returns why the line is refused. Missing and refused lines are reported through
 * NavFileStatus and skipped, so the list kept can be shorter than the file's count, and CurChart
 * points into what was kept.
 */
#include "positioning/files/chart_ini.h"

#include "core/ini_file.h"
#include "core/sys_utils.h"
#include "core/text_fields.h"
#include "positioning/files/files_log.h"
#include "positioning/records/nav_job.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The chart of one line, or the reason it is none.
bool chartOfLine(const QStringList& items, TChart& c, QString& why)
{
    // Eight items are needed: the name, the file and six reals at indexes 2..7.
    if (items.size() <= 7) {
        why = QStringLiteral("has %1 items, fewer than 8").arg(items.size());
        return false;
    }
    auto real = [&](qsizetype i, double& out) {
        if (TextFields::ReadFloat(items[i], out))
            return true;
        why = QStringLiteral("item %1 \"%2\" is no number").arg(i + 1).arg(items[i].left(40));
        return false;
    };
    auto whole = [&](qsizetype i, int& out) {
        if (TextFields::ReadInt(items[i], out))
            return true;
        why = QStringLiteral("item %1 \"%2\" is no whole number").arg(i + 1).arg(items[i].left(40));
        return false;
    };
    c.Name = items[0];
    c.FileName = items[1];
    if (!real(2, c.SizeX) || !real(3, c.SizeY) || !real(4, c.Origin.Easting) || !real(5, c.Origin.Northing)
        || !real(6, c.Extra1) || !real(7, c.Extra2))
        return false;
    c.HaveGeogs = false;
    // The geographic items at indexes 8..10 are read only when all three are present; with nine or
    // ten items they are ignored.
    if (items.size() > 10) {
        int e = 0;
        if (!whole(8, e) || !real(9, c.Geog.Lat) || !real(10, c.Geog.Lon))
            return false;
        c.Ellipsoid = NavEllipsoid(e);
        TGridPosRec g;
        LatLonToUtm(g, c.Geog, c.Ellipsoid);
        // An origin of exactly 0, 0 counts as unset and is replaced by the converted position;
        // otherwise only band and zone come from the conversion.
        if (c.Origin.Easting == 0 && c.Origin.Northing == 0) {
            c.Origin = g;
        } else {
            c.Origin.Band = g.Band;
            c.Origin.Zone = g.Zone;
        }
        c.HaveGeogs = true;
    }
    // A twelfth item overrides the zone, even one derived from latitude and longitude.
    if (items.size() > 11) {
        int zone = 0;
        if (!whole(11, zone))
            return false;
        c.Origin.Zone = zone;
    }
    return true;
}

} // namespace

void ImportChartIni(const QString& FileName, QStringList& Names, TCharts& Charts, QStringList* Status)
{
    if (!QFileInfo(FileName).isFile())
        return;
    const TIniFile ini(FileName);
    if (!ini.Loaded()) {
        NavFileStatus(Status, QStringLiteral("Chart file %1 cannot be read").arg(FileName));
        return;
    }
    const QString top = QStringLiteral("BMPCHART");
    // Clearing comes only after the file has loaded, so a missing or unreadable file leaves the
    // caller's list as it was, while an empty CHARTSET leaves it emptied.
    Names.clear();
    Charts.Charts.clear();
    Charts.Count = 0;
    Charts.CurChart = 0;
    Charts.IniFile = FileName;
    Charts.ChartPath = ini.ReadString(top, QStringLiteral("CHARTPATH"), QString());
    Charts.ChartSets = ini.ReadString(top, QStringLiteral("CHARTSETS"), QString());
    Charts.ChartSet = ini.ReadString(top, QStringLiteral("CHARTSET"), QString());
    if (Charts.ChartSet.isEmpty())
        return;

    const QString& set = Charts.ChartSet;
    // A count beyond what the section holds would only read empty lines.
    const int count = std::min<qsizetype>(ini.ReadInteger(set, QStringLiteral("CHARTS"), 0), ini.ReadSection(set).size());
    const int current = ini.ReadInteger(set, QStringLiteral("CURCHART"), 0);
    for (int k = 1; k <= count; ++k) {
        const QString key = QStringLiteral("CHART%1").arg(k);
        TChart c;
        QString why;
        if (!ini.ValueExists(set, key)) {
            NavFileStatus(Status, QStringLiteral("Chart file %1: %2 is missing").arg(FileName, key));
            continue;
        }
        if (!chartOfLine(SplitCommaText(ini.ReadString(set, key, QString())), c, why)) {
            NavFileStatus(Status, QStringLiteral("Chart file %1: %2 %3: not imported").arg(FileName, key, why));
            continue;
        }
        Charts.Charts.push_back(c);
        Names.append(c.Name);
        // k is the file's 1-based key number, but CurChart becomes the 1-based position among the
        // imported charts. For example, with CHART1 refused and CURCHART 3, CurChart is 2.
        if (k == current)
            Charts.CurChart = int(Charts.Charts.size());
    }
    Charts.Count = int(Charts.Charts.size());
}
