/*
 * Removes the start and end framing from lines received on the aux channels.
 */
#include "pellix/channels/aux_channel_lines.h"

namespace Pellix {

void StripFrame(QString& S, const QString& Prefix, const QString& Suffix)
{
    if (!Prefix.isEmpty() && S.startsWith(Prefix, Qt::CaseInsensitive))
        S.remove(0, Prefix.size());
    if (Suffix.isEmpty())
        return;
    const qsizetype at = S.indexOf(Suffix, 0, Qt::CaseInsensitive);
    // Example: ":ABC\n" with ":" and "\n" becomes "ABC". In "A\nB\n" the first "\n" does not end
    // the text, so the text is left as it is.
    if (at >= 0 && at + Suffix.size() == S.size())
        S.chop(Suffix.size());
}

std::optional<QString> AuxChannelLine(const QString& Line, QChar Prefix, QChar EventChar, bool Strip)
{
    if (!Strip)
        return Line;
    if (!Line.startsWith(Prefix))
        return std::nullopt;
    QString s = Line;
    StripFrame(s, QString(Prefix), QString(EventChar));
    return s;
}

} // namespace Pellix
