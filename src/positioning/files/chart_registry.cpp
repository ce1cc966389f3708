/*
 * Reads and writes a job's chart list in a registry-style tree: the list values sit on one key,
 * and each chart is a sub-key named after it. Small typed readers accept a value only when its
 * type and size match, so a value of the wrong type counts as absent and the record keeps its
 * default. ReadChartRegistry collects charts through readChart. WriteChartRegistry writes all
 * values and then deletes the sub-keys no longer listed. Both use the given hive, or the default
 * one when none is given.
 */
#include "positioning/files/chart_registry.h"

#include "core/byte_order.h"
#include "platform/reg_tree.h"
#include "positioning/files/files_log.h"
#include "positioning/records/nav_job.h"

#include <algorithm>

#include <QSet>

using Registry::RegKey;
using Registry::RegValue;

namespace {

RegKey* openKey(HKEY Root, const QString& Key, bool create, Registry::RegHive* hive)
{
    // A key of separators alone is the root itself, whose sub-keys are no chart list.
    Registry::Root r;
    // A key of only separators and blanks, or a root that HiveRootOf does not map, yields no key.
    if (QString(Key).remove(QLatin1Char('\\')).trimmed().isEmpty() || !HiveRootOf(Root, &r))
        return nullptr;
    // Without a given hive, Registry::hive() supplies the one used.
    Registry::RegHive& h = hive ? *hive : Registry::hive();
    return h.openKey(r, Key, create);
}

const RegValue* text(const RegKey& k, const char* name)
{
    const RegValue* v = k.value(QLatin1String(name));
    // Both plain and expandable strings count as text; any other type reads as absent.
    return v && (v->type == Registry::REG_SZ || v->type == Registry::REG_EXPAND_SZ) ? v : nullptr;
}

const RegValue* dword(const RegKey& k, const char* name)
{
    const RegValue* v = k.value(QLatin1String(name));
    // A DWORD of any size other than four bytes is treated as absent.
    return v && v->type == Registry::REG_DWORD && v->data.size() == 4 ? v : nullptr;
}

bool readDouble(const RegKey& k, const char* name, double& out)
{
    const RegValue* v = k.value(QLatin1String(name));
    if (!v || v->type != Registry::REG_BINARY || v->data.size() != 8)
        return false;
    // The eight bytes are read as a little-endian double, the form putDouble writes.
    out = LE::getF64(reinterpret_cast<const uint8_t*>(v->data.constData()));
    return true;
}

const RegValue* byteValue(const RegKey& k, const char* name)
{
    const RegValue* v = k.value(QLatin1String(name));
    // Switches may be stored as binary or untyped bytes. Only the first byte matters, and an empty
    // value reads as absent.
    return v && (v->type == Registry::REG_BINARY || v->type == Registry::REG_NONE) && !v->data.isEmpty() ? v : nullptr;
}

void putText(RegKey& k, const char* name, const QString& s)
{
    k.setValue(QLatin1String(name), Registry::REG_SZ, RegValue::textData(s));
}

void putDword(RegKey& k, const char* name, uint32_t v)
{
    k.setValue(QLatin1String(name), Registry::REG_DWORD, RegValue::dwordData(v));
}

void putDouble(RegKey& k, const char* name, double v)
{
    QByteArray d(8, '\0');
    LE::putF64(reinterpret_cast<uint8_t*>(d.data()), v);
    k.setValue(QLatin1String(name), Registry::REG_BINARY, d);
}

void putFlag(RegKey& k, const char* name, bool v)
{
    k.setValue(QLatin1String(name), Registry::REG_BINARY, QByteArray(1, v ? '\1' : '\0'));
}

// False, with the name of the value missing, when a size or origin is not there.
bool readChart(const RegKey& k, TRegChartRec& c, QString& missing)
{
    c.Name = k.name();
    if (const RegValue* v = text(k, "BmpPath"))
        c.BmpPath = v->toText();
    const std::pair<const char*, double*> needed[] = {
        {"SizeX", &c.SizeX}, {"SizeY", &c.SizeY}, {"OriginX", &c.Origin.Easting}, {"OriginY", &c.Origin.Northing}};
    for (const auto& [name, field] : needed) {
        if (!readDouble(k, name, *field)) {
            missing = QLatin1String(name);
            return false;
        }
    }
    if (const RegValue* v = text(k, "ZoneP")) {
        const QString band = v->toText();
        // A band string of other than one character gives 0, which is not above a blank, so it
        // becomes 'C'. A blank or control character becomes 'C' too.
        const char b = band.size() == 1 ? band[0].toLatin1() : 0;
        c.Origin.Band = b > ' ' ? b : 'C';
    }
    if (const RegValue* v = dword(k, "ZoneM"))
        c.Origin.Zone = int32_t(v->toDword());
    if (const RegValue* v = dword(k, "Ellipsoid")) {
        // Capping at 255 keeps the value positive and within a byte when it is converted to int.
        c.Ellipsoid = NavEllipsoid(int(std::min<uint32_t>(v->toDword(), 255)));
    }
    // Latitude and longitude are optional; a failed read leaves the record's defaults.
    readDouble(k, "LatDeg", c.Geog.Lat);
    readDouble(k, "LonDeg", c.Geog.Lon);
    if (const RegValue* v = dword(k, "HaveGeogs"))
        c.HaveGeogs = v->toDword() != 0;
    return true;
}

void writeChart(RegKey& k, const TRegChartRec& c)
{
    putText(k, "BmpPath", c.BmpPath);
    putDouble(k, "SizeX", c.SizeX);
    putDouble(k, "SizeY", c.SizeY);
    putDouble(k, "OriginX", c.Origin.Easting);
    putDouble(k, "OriginY", c.Origin.Northing);
    // A band at or below a blank is written as an empty string, which readChart turns back into
    // 'C'.
    putText(k, "ZoneP", c.Origin.Band > ' ' ? QString(QLatin1Char(c.Origin.Band)) : QString());
    // A negative zone is stored as its 32-bit pattern and restored by the int32_t cast in
    // readChart.
    putDword(k, "ZoneM", uint32_t(c.Origin.Zone));
    putDword(k, "Ellipsoid", c.Ellipsoid);
    putDouble(k, "LatDeg", c.Geog.Lat);
    putDouble(k, "LonDeg", c.Geog.Lon);
    putDword(k, "HaveGeogs", c.HaveGeogs ? 1 : 0);
}

} // namespace

QString ChartsKeyOf(const QString& RegPath, const QString& JobKey)
{
    return StripTrailingBackslash(RegPath) + QLatin1Char('\\') + StripTrailingBackslash(JobKey)
           + QLatin1String("\\Charts");
}

bool IsChartKeyName(const QString& Name)
{
    // A backslash would turn the name into a path of nested keys.
    if (Name.isEmpty() || Name.size() > 255 || Name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : Name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool ReadChartRegistry(HKEY Root, const QString& Key, TRegCharts& Charts, QStringList& Names, QStringList* Status,
                       Registry::RegHive* hive)
{
    if (Root == HKEY_NONE || IsBlank(Key))
        return false;
    Names.clear();
    Charts.Charts.clear();
    const RegKey* key = openKey(Root, Key, false, hive);
    if (!key)
        return false;

    if (const RegValue* v = text(*key, "ChartPath"))
        Charts.ChartPath = v->toText();
    if (const RegValue* v = text(*key, "ChartIni"))
        Charts.ChartIni = v->toText();
    if (const RegValue* v = text(*key, "CurrentChart")) {
        const QString current = v->toText();
        // CurrentChart is taken only when a sub-key of that name exists; otherwise the record
        // keeps what it held.
        if (!current.isEmpty() && key->subKey(current))
            Charts.CurrentChart = current;
    }
    if (const RegValue* v = byteValue(*key, "ShowChart"))
        Charts.ShowChart = v->data[0] != 0;
    if (const RegValue* v = byteValue(*key, "ShowGrid"))
        Charts.ShowGrid = v->data[0] != 0;

    // Names follow the order subKeys returns. A refused chart is left out of both Names and
    // Charts, so the two stay aligned.
    for (const RegKey* sub : key->subKeys()) {
        TRegChartRec c;
        QString missing;
        if (!readChart(*sub, c, missing)) {
            NavFileStatus(Status, QStringLiteral("Chart \"%1\" has no %2: not listed").arg(sub->name(), missing));
            continue;
        }
        Names.append(c.Name);
        Charts.Charts.push_back(c);
    }
    return true;
}

bool WriteChartRegistry(HKEY Root, const QString& Key, const TRegCharts& Charts, QStringList* Status,
                        Registry::RegHive* hive)
{
    RegKey* key = openKey(Root, Key, true, hive);
    if (!key) {
        NavFileStatus(Status, QStringLiteral("Chart list key %1 cannot be written").arg(Key));
        return false;
    }
    putText(*key, "ChartPath", Charts.ChartPath);
    putText(*key, "ChartIni", Charts.ChartIni);
    putText(*key, "CurrentChart", Charts.CurrentChart);
    putFlag(*key, "ShowChart", Charts.ShowChart);
    putFlag(*key, "ShowGrid", Charts.ShowGrid);

    bool ok = true;
    QSet<QString> listed;
    for (const TRegChartRec& c : Charts.Charts) {
        if (!IsChartKeyName(c.Name)) {
            NavFileStatus(Status, QStringLiteral("Chart name \"%1\" cannot be kept in the settings: not written").arg(c.Name.left(80)));
            ok = false;
            continue;
        }
        // Names are compared case-folded, so a sub-key that differs from a listed chart only in
        // case is kept, not deleted.
        listed.insert(c.Name.toCaseFolded());
        writeChart(*key->createSubKey(c.Name), c);
    }
    // Stale sub-keys are removed only after every listed chart is written; values on the key
    // itself are left alone.
    for (const QString& name : key->subKeyNames()) {
        if (!listed.contains(name.toCaseFolded()))
            key->deleteSubKey(name);
    }
    return ok;
}
