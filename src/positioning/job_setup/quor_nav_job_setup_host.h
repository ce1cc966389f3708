#pragma once

// What the job setup popup needs of the positioning window that opens it.

#include <QString>

class TRegistryCtrl;

struct TQuorNavJobSetupHost
{
    virtual ~TQuorNavJobSetupHost() = default;
    // The console's settings store; the jobs, "NavV4" and the chart lists live below its path.
    virtual TRegistryCtrl* JobSettings() = 0;
    // The console runs in service mode (the hub's band and addressing boxes may be changed).
    virtual bool JobServiceMode() = 0;
    // The popup has closed: the window reads the current job again.
    virtual void JobSetupClosed() = 0;
};
