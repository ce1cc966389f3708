#pragma once

#include <QLoggingCategory>

// Traces of the instrument controllers and pictures; debug lines are off unless enabled
// through QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcInstruments)
