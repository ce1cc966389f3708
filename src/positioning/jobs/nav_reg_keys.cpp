#include "positioning/jobs/nav_reg_keys.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"

void ListRegKeys(HKEY Root, const QString& Key, QStringList& Names, Registry::RegHive* hive)
{
    Names.clear();
    Registry::Root r;
    if (IsBlank(Key) || !HiveRootOf(Root, &r))
        return;
    Registry::RegHive& h = hive ? *hive : Registry::hive();
    if (const Registry::RegKey* k = h.openKey(r, Key, false))
        Names = k->subKeyNames();
}

void DeleteRegKey(HKEY Root, const QString& Key, Registry::RegHive* hive)
{
    // Empty parts of a path are skipped, so "\" alone would be the root itself.
    if (QString(Key).remove(QLatin1Char('\\')).trimmed().isEmpty())
        return;
    DeleteRegKeyTree(Root, Key, hive);
}
