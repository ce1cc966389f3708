/*
 * Defines the instruments' logging category; info and above is on by default.
 */
#include "instruments/common/instruments_log.h"

Q_LOGGING_CATEGORY(lcInstruments, "velkor.instruments", QtInfoMsg)
