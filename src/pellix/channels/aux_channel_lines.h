#pragma once

// Received lines of the aux serial channels: the ':' start and the end character stripped.

#include <QString>

#include <optional>

namespace Pellix {

// Compared without regard to letter case: Prefix comes off the start of S; then Suffix comes
// off when its first occurrence in S ends at S's last character.
void StripFrame(QString& S, const QString& Prefix, const QString& Suffix);

// A line as the port delivers it (end character included). With Strip, a line that does not
// start with Prefix exactly is dropped (nothing returned), the rest lose their framing.
std::optional<QString> AuxChannelLine(const QString& Line, QChar Prefix, QChar EventChar, bool Strip = true);

} // namespace Pellix
