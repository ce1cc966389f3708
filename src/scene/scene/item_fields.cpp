/*
 * Reads typed fields from a comma-split scene value. Any bad field becomes EReadModelError with
 * the CouldNotRead message, so a failure names its section and key.
 */
#include "scene/scene/item_fields.h"

#include "core/ini_file.h"
#include "core/sys_utils.h"
#include "scene/rm/rm_files.h"
#include "scene/scene/model_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace ItemFields {

QString CouldNotRead(const QString& Section, const QString& Key)
{
    return QStringLiteral("Invalid .ini file. Could not read: %1 : %2").arg(Section, Key);
}

QStringList Split(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    // A missing key reads as "0", so the list always has at least one field.
    return SplitCommaText(Ini.ReadString(Section, Key, QStringLiteral("0")));
}

float Float(const QStringList& Fields, int I, const QString& Section, const QString& Key)
{
    bool ok = false;
    // The C locale makes "." the decimal point whatever the system locale is. An index outside the
    // list counts as a failure.
    const double v = I >= 0 && I < Fields.size() ? QLocale::c().toDouble(Fields[I], &ok) : 0.0;
    // The limit lies below the float maximum, so narrowing to float cannot overflow to infinity.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        throw EReadModelError(CouldNotRead(Section, Key));
    return float(v);
}

int Integer(const QStringList& Fields, int I, const QString& Section, const QString& Key)
{
    bool ok = false;
    // Only whole numbers pass: "1.5" or an empty field fails.
    const int v = I >= 0 && I < Fields.size() ? QLocale::c().toInt(Fields[I], &ok) : 0;
    if (!ok)
        throw EReadModelError(CouldNotRead(Section, Key));
    return v;
}

uint8_t Node(const QStringList& Fields, int I, const QString& Section, const QString& Key)
{
    // A node number beyond one byte is a typo, not another instrument's number.
    const int v = Integer(Fields, I, Section, Key);
    if (v < 0 || v > 255)
        throw EReadModelError(CouldNotRead(Section, Key));
    return uint8_t(v);
}

QString MediaPath(const TIniFile& Ini)
{
    const QString raw = RmFiles::Slashes(Ini.ReadString(QStringLiteral("MODEL"), QStringLiteral("MEDIAFILEPATH"), QString()));
    const QString sceneFolder = QFileInfo(Ini.FileName()).absolutePath();
    // With no MEDIAFILEPATH, the media folder is the scene file's own folder.
    QString folder = RmFiles::Resolve(sceneFolder, raw.isEmpty() ? QStringLiteral(".") : raw);
    // The trailing slash lets callers append file names directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace ItemFields
