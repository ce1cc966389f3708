/*
 * Logs each message about a skipped item as a warning, and appends it to Status when one is given.
 */
#include "positioning/files/files_log.h"

Q_LOGGING_CATEGORY(lcNavFiles, "velkor.positioning.files", QtWarningMsg)

void NavFileStatus(QStringList* Status, const QString& Text)
{
    qCWarning(lcNavFiles).noquote() << Text;
    if (Status)
        Status->append(Text);
}
