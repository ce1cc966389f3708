/*
 * Defines the aux channel trace category. Info messages and above show unless logging rules change
 * it.
 */
#include "pellix/channels/channels_log.h"

Q_LOGGING_CATEGORY(lcPellixChannels, "velkor.pellix.channels", QtInfoMsg)
