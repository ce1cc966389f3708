#pragma once

// TPellixController: the single-sonar program's parts below its window, without a data module.
// On one TConsoleCore (settings root "\SOFTWARE\Brantel\Pellix", which the serial port table uses
// too) it owns the exchange that takes remote connects, clock, ticks, card group, global values,
// logger and command server, and adds the GPS node (245, priority 128), the aux device node
// (248, priority 0: never master, never sends) and the four aux serial channels. The sonar head
// controller is the window's; it is handed in before Start and brought up in its place among
// the rest.
//
// The root carries no shipped defaults: when it is missing, "<program>.reg" from the data folder
// is imported only when it is there.

#include "core/con_defs.h"
#include "core/con_node.h"
#include "shell/console_parts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class TAppCommsServerSocket;
class TConExchange;
class TConGeneric;
class TConGlobals;
class TConQelmGroup;
class TConsoleCore;
class TLogger;
class TRegistryCtrlV4;
class TTimeNow;
class TTimerList;
namespace Pellix {
class TChannelManager;
}
namespace Registry {
class RegHive;
}

namespace Pellix {

// What the controller brings up, in the order it brings them up.
enum class TPellixPart { MainConn, CardGroup, Head, Globals, GenericGPS, GenericAuxDevice, CommandServer };

class TPellixController : public QObject
{
    Q_OBJECT
public:
    static constexpr TNodes GpsNode = NodeGps;        // 245
    static constexpr TNodes AuxDeviceNode = NodeAux;  // 248
    static constexpr TPriority GpsPriority = 128;

    // Hive: the registry to keep the settings in (the process's when none).
    explicit TPellixController(Registry::RegHive* Hive = nullptr, QObject* owner = nullptr);
    // Stops first when still running.
    ~TPellixController() override;

    // Where this console serves its nodes to peers (and reaches theirs), and where command
    // clients connect; tests use 0 (any free port). Taken by Start.
    quint16 SharingPort = 4000;
    quint16 CommandPort = 4001;

    // The sonar head controller, on this controller's exchange; activated after the card group.
    void SetHead(TConNode* Head);
    TConNode* Head() const { return head.data(); }

    // The store, logger and card group load (a missing root imports the data folder's settings
    // file when there is one) and the aux channels load and open as stored. Once; Start does it
    // when the window has not.
    void Load();
    bool IsLoaded() const { return loaded; }
    // Load, then exchange, card group, head, global values, GPS node and aux device node go
    // active in that order and the command server opens. A port another program holds is a
    // warning (OnStatus, Warnings); the rest runs on. Once.
    void Start();
    // A replay closed and a log stopped, then exchange, head, card group, global values, GPS node
    // and aux device node go inactive in that order, the command server closes and the aux
    // channels are saved and closed. Once.
    void Stop();
    bool Running() const { return running; }

    // The warnings of the start (a held port, a settings file refused), for the window to show
    // once it stands.
    QStringList Warnings() const { return warnings; }
    std::function<void(const QString& Text)> OnStatus;
    // Each part as it goes active or inactive.
    std::function<void(TPellixPart Part, bool Active)> OnPartActive;

    TConsoleCore& Core() const { return *core; }
    TRegistryCtrlV4* Store() const;
    TConExchange* MainConn() const;
    TConQelmGroup* CardGroup() const;
    TConGlobals* Globals() const;
    TLogger* Logger() const;
    TTimerList* Ticks() const;
    TTimeNow* Clock() const;
    TAppCommsServerSocket* CommandServer() const;
    TConGeneric* ConGenericGPS() const;
    TConGeneric* ConGenericAuxDevice() const { return auxDevice; }
    // Framing stripped from received lines (':' to the end character); saved under the store.
    TChannelManager* Channels() const { return channels; }

    // What the window's pieces run on; the global values also as environment and navigation.
    TConsoleParts Parts() const;

private:
    void setActive(TPellixPart Part, bool Active);
    void warn(const QString& Text);

    TConsoleCore* core = nullptr;
    TConGeneric* auxDevice = nullptr;
    TChannelManager* channels = nullptr;
    QPointer<TConNode> head;
    QStringList warnings;
    bool loaded = false;
    bool started = false;
    bool running = false;
};

} // namespace Pellix
