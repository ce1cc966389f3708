#include "core/service_mode.h"

namespace {
bool (*installedServiceModeQuery)() = nullptr;
} // namespace

bool ServiceModeOn()
{
    return installedServiceModeQuery && installedServiceModeQuery();
}

void InstallServiceModeQuery(bool (*Query)())
{
    installedServiceModeQuery = Query;
}
