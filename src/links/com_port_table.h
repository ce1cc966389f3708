#pragma once

// COM numbers and the devices behind them. Settings, status texts and the port dialogs name a
// serial port by its COM number; this table says which device file serves each number.
//
// Stored form: string values "COM<n>" = device path, on the settings key "Comms" itself (its
// sub-keys are the channels, which the card group and the channel setup enumerate). A number
// with no value is /dev/ttyS<n-1>, so a console without a table still finds its plain ports.
//
// EnumPorts lists the numbers whose device is present: the table's entries whose path exists,
// plus every tty under the sys folder that has a driver (ttyS<k> as COM k+1). A link under the
// by-id folder (a USB adapter's stable name), or another tty with a driver, that no entry names
// yet gets the first free number, and that number is stored, so an adapter keeps its number
// across re-plugs. Without a settings store nothing is stored and such devices are not listed.
//
// Main thread only. One process-wide table (Instance) serves every TDcComPort; the shell gives
// it the settings store, tests give it a temporary one and their own scan folders.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class TRegistryCtrl;

class TComPortTable
{
public:
    static constexpr int MaxPort = 255;

    explicit TComPortTable(TRegistryCtrl* reg = nullptr);

    TRegistryCtrl* Registry() const;
    void SetRegistry(TRegistryCtrl* r);

    // The device file of COM<port>: the stored entry, else /dev/ttyS<port-1>; empty for a
    // number outside 1..MaxPort.
    QString DevicePath(int port) const;
    // Stores (or, for an empty path, removes) the entry of COM<port>; false without a store or
    // for a number outside 1..MaxPort.
    bool SetDevicePath(int port, const QString& path);
    // The present ports, ascending (may store new numbers, see above).
    QList<int> EnumPorts();

    // Scan folders; tests point them at temporary folders.
    QString ByIdDir = QStringLiteral("/dev/serial/by-id");
    QString SysTtyDir = QStringLiteral("/sys/class/tty");
    QString DevDir = QStringLiteral("/dev");

    static TComPortTable& Instance();

private:
    QPointer<TRegistryCtrl> reg;
};

// The present ports of the process-wide table as "COM<n>" texts, or with NumbersOnly as "<n>".
void EnumComPorts(QStringList& List, bool NumbersOnly);
