#pragma once

// What the channel setup needs to know of the computer's serial port devices, read from sysfs
// (a root of "/sys" unless a test points it at a tree of its own): whether a port is a built-in
// UART or a USB adapter, and for adapters of the hub's kind their serial text and interface.

#include "shell/setup/chan_info.h"

#include <QString>

#include <utility>
#include <vector>

// A COM number and the device node it stands for (from the port table).
using TComPortPath = std::pair<int, QString>;

class TComDeviceIO
{
public:
    explicit TComDeviceIO(QString SysRoot = QStringLiteral("/sys")) : sysRoot(std::move(SysRoot)) {}

    // The devices behind Ports, in their order; a port whose device sysfs does not know is left
    // out.
    std::vector<TComDeviceInfo> List(const std::vector<TComPortPath>& Ports) const;

    // Lowers the adapter's latency timer from 16 ms to 6 ms. True when it was lowered or needed
    // nothing; false with Why when it could not be read or written.
    bool FixLatency(const QString& DevicePath, QString* Why = nullptr) const;

    // The sysfs folder of a tty device (its "device" link resolved); empty when unknown.
    QString DeviceFolder(const QString& DevicePath) const;

private:
    QString sysRoot;
};
