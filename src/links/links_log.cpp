#include "links/links_log.h"

Q_LOGGING_CATEGORY(lcLinks, "velkor.links", QtInfoMsg)
