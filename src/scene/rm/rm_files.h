#pragma once

// File names as scene files give them: "\" and "/" both separate, a relative name counts from a
// base folder, and a name whose exact spelling is missing matches one of another case in its
// folder (scenes are often authored where names ignore case).

#include <QString>

namespace RmFiles {

// "\" turned into "/".
QString Slashes(const QString& Name);
// Name under Folder (Name itself when absolute), each part that does not exist as spelled
// replaced by the first entry of its folder that matches without regard to case. The exact
// spelling when nothing matches.
QString Resolve(const QString& Folder, const QString& Name);
// True when Name ends with Ext exactly (case sensitive, as the scene files' rule is). A name
// that ends with Ext in another case is logged as a near miss.
bool HasExtension(const QString& Name, const QString& Ext);
// Name with its extension (from the last "." after the last separator) replaced by Ext.
QString ChangeExtension(const QString& Name, const QString& Ext);

} // namespace RmFiles
