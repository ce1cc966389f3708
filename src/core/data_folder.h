#pragma once

// The program's data folder: where files that lay beside the program live (coefficient and
// calibration files), since the program's own folder is read-only here.

#include <QString>

namespace DataFolder {

QString Path();                          // the application's writable data location
QString Resolve(const QString& Name);    // a relative name inside Path(); absolute names as given

} // namespace DataFolder
