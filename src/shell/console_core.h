#pragma once

// TConsoleCore: what every console program builds alike below its windows: the settings store
// (also the serial port table's), the exchange that meets peer consoles, clock, tick list, the
// logger with the shell's dialogs, the card group, the application command server, the global
// values and the GPS node whose lines reach them. A program makes one, adds its own nodes on
// the same exchange, calls Loaded, then activates what it needs in its own order.

#include "core/con_defs.h"
#include "shell/console_parts.h"

#include <QObject>
#include <QString>

#include <memory>

class TAppCommsServerSocket;
class TConExchange;
class TConGeneric;
class TConGlobals;
class TConQelmGroup;
class TLogger;
class TRegistryCtrlV4;
class TShellLoggerUi;
class TTimeNow;
class TTimerList;
namespace Registry {
class RegHive;
}

class TConsoleCore : public QObject
{
    Q_OBJECT
public:
    // Hive: the registry to keep the settings in (the process's when none); RegPath: the
    // program's settings root ("\SOFTWARE\Brantel\<program>").
    TConsoleCore(QObject* owner, Registry::RegHive* Hive, const QString& RegPath);
    // The GPS node, global values and card group off, the exchange off, the command server
    // closed; the rest goes by ownership.
    ~TConsoleCore() override;

    // Where this console serves its nodes to peer consoles, and where it reaches theirs (tests
    // use 0: any free port). Taken by Loaded.
    quint16 SharingPort = 4000;

    // Node sharing installed (before the exchange is first activated, its allow-list from the
    // store's "System"), then the store, logger and card group complete their loading (the store
    // installs its defaults when its root is missing), then the GPS road and the command
    // server's shared answers are wired. Nothing is active after.
    void Loaded();

    // A generic serial-instrument node on this console's exchange.
    TConGeneric* AddGeneric(TNodes Node, TPriority Priority);

    // --- parts, in creation order -----------------------------------------------------------
    TRegistryCtrlV4* AppReg = nullptr;
    TTimerList* TimerList = nullptr;
    TLogger* Logger = nullptr;
    TTimeNow* TimeNow = nullptr;
    TConExchange* MainConnection = nullptr;
    TConQelmGroup* QelmGroup = nullptr;
    TAppCommsServerSocket* AppCommsServer = nullptr;
    TConGlobals* ConGlobals1 = nullptr;
    TConGeneric* ConGenericGPS = nullptr;   // node 245; generic type 5 and aux text are sentences

    // The exchange, clock, tick list, settings store, logger and global values (also as the
    // environment and navigation groups).
    TConsoleParts Parts() const;

private:
    void connectGps();

    std::unique_ptr<TShellLoggerUi> loggerUi;
};
