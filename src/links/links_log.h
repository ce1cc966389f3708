#pragma once

// Traces of the serial ports and links. Off by default; enable with
// QT_LOGGING_RULES="velkor.links.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLinks)
