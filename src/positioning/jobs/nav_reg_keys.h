#pragma once

// Key lists and deletion on a root key and an absolute path (the job list "NavV4\NavJobs", a
// job's chart list), on the process's registry unless a hive is given.

#include "core/reg_keys.h"

#include <QString>
#include <QStringList>

namespace Registry {
class RegHive;
}

// Clears Names; when root and key are given and the key opens, fills it with its sub-keys' names.
void ListRegKeys(HKEY Root, const QString& Key, QStringList& Names, Registry::RegHive* hive = nullptr);
// Deletes the key with its sub-keys when it exists. A blank key is refused: it would name the
// whole root.
void DeleteRegKey(HKEY Root, const QString& Key, Registry::RegHive* hive = nullptr);
