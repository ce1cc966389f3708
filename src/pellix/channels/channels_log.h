#pragma once

// Traces of the aux serial channels. Warnings (texts dropped) show; the rest is off by default:
// QT_LOGGING_RULES="velkor.pellix.channels.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPellixChannels)
