/*
 * Builds and runs the program's parts below the window on one TConsoleCore and hands out the
 * core's members through accessors. The constructor wires the store's errors to warn, adds the aux
 * device node and creates the channel manager. Load runs the core's load and loads the channels,
 * once. Start loads if needed and activates each part through setActive in a fixed order; Stop
 * takes them down in its own order. warn logs a text, keeps it for Warnings and passes it to
 * OnStatus, and OnPartActive lets the window follow each part.
 */
#include "pellix/controller/pellix_controller.h"

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "links/app_comms_server.h"
#include "links/con_qelm_group.h"
#include "log/logger.h"
#include "pellix/channels/channel_manager.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "shell/console_core.h"
#include "pellix/settings/pellix_settings.h"
#include "shell/registry_ctrl_v4.h"

#include <QLoggingCategory>

// Only warnings and worse show by default.
Q_LOGGING_CATEGORY(lcPellixController, "velkor.pellix.controller", QtWarningMsg)

namespace Pellix {

TPellixController::TPellixController(Registry::RegHive* Hive, QObject* owner) : QObject(owner)
{
    // Everything below reads the core's members, so the core is created first.
    core = new TConsoleCore(this, Hive, PellixRootPath);
    // The program carries no defaults: only a settings file the operator placed is imported.
    core->AppReg->DefaultsImportOnly = true;
    // A settings file that is refused leaves every value at its default, and says why.
    core->AppReg->OnError = [this](TRegistryCtrlV4*, const QString& Text) { warn(Text); };
    core->ConGenericGPS->Priority = GpsPriority;
    // The aux device node is added with priority 0.
    auxDevice = core->AddGeneric(AuxDeviceNode, 0);
    // Created after the core, on the core's store.
    channels = new TChannelManager(core->AppReg, this);
    channels->PrefixChar = QLatin1Char(':');
    channels->StripFraming = true;
    // An empty handler: channel state changes need no action here.
    channels->OnStateChange = [](TChannelManager*, int, bool, bool) {};
}

TPellixController::~TPellixController()
{
    // Stop runs first because it closes each aux channel through the channel manager, which must
    // still exist. The pointer is cleared after the delete.
    Stop();
    // Saved while the store is still there.
    delete channels;
    channels = nullptr;
}

void TPellixController::SetHead(TConNode* Head)
{
    head = Head;
}

TRegistryCtrlV4* TPellixController::Store() const
{
    return core->AppReg;
}

TConExchange* TPellixController::MainConn() const
{
    return core->MainConnection;
}

TConQelmGroup* TPellixController::CardGroup() const
{
    return core->QelmGroup;
}

TConGlobals* TPellixController::Globals() const
{
    return core->ConGlobals1;
}

TLogger* TPellixController::Logger() const
{
    return core->Logger;
}

TTimerList* TPellixController::Ticks() const
{
    return core->TimerList;
}

TTimeNow* TPellixController::Clock() const
{
    return core->TimeNow;
}

TAppCommsServerSocket* TPellixController::CommandServer() const
{
    return core->AppCommsServer;
}

TConGeneric* TPellixController::ConGenericGPS() const
{
    return core->ConGenericGPS;
}

TConsoleParts TPellixController::Parts() const
{
    return core->Parts();
}

// The text is logged, kept for Warnings, and then passed to OnStatus when that is set.
void TPellixController::warn(const QString& Text)
{
    qCWarning(lcPellixController).noquote() << Text;
    warnings.append(Text);
    if (OnStatus)
        OnStatus(Text);
}

void TPellixController::setActive(TPellixPart Part, bool Active)
{
    switch (Part) {
    case TPellixPart::MainConn: core->MainConnection->SetActive(Active); break;
    case TPellixPart::CardGroup: core->QelmGroup->SetActive(Active); break;
    // With no head handed in, or one already destroyed (the QPointer clears itself), nothing
    // happens and OnPartActive is not called for it.
    case TPellixPart::Head:
        if (!head)
            return;
        head->SetActive(Active);
        break;
    case TPellixPart::Globals: core->ConGlobals1->SetActive(Active); break;
    case TPellixPart::GenericGPS: core->ConGenericGPS->SetActive(Active); break;
    case TPellixPart::GenericAuxDevice: auxDevice->SetActive(Active); break;
    case TPellixPart::CommandServer:
        if (Active) {
            // The port is set on each activation, so a CommandPort changed before Start is the one
            // opened.
            core->AppCommsServer->SetPort(CommandPort);
            // A failed open is only a warning; the remaining parts still come up.
            if (!core->AppCommsServer->Open())
                warn(QStringLiteral("Port %1 is held by another program: command clients cannot connect")
                         .arg(CommandPort));
        } else {
            core->AppCommsServer->Close();
        }
        break;
    }
    if (OnPartActive)
        OnPartActive(Part, Active);
}

void TPellixController::Load()
{
    // loaded is never cleared, so a second call does nothing, even after Stop.
    if (loaded)
        return;
    loaded = true;
    core->SharingPort = SharingPort;
    core->Loaded();
    // Set after the core's load, so nothing that load sets can override it.
    core->Logger->AutoLogUseBase = false;   // automatic logs are named by date and time
    channels->LoadAllChannels();
}

void TPellixController::Start()
{
    if (started)
        return;
    // started is never cleared, so Start after Stop brings nothing up again.
    started = true;
    Load();

    // The exchange goes first and alone, so its server can be checked before the rest come up.
    setActive(TPellixPart::MainConn, true);
    // The exchange serves peer consoles from its first activation; without its port the
    // console runs alone.
    if (core->MainConnection->AllowRemoteConnects && !core->MainConnection->Server())
        warn(QStringLiteral("Port %1 is held by another program: peer consoles cannot connect").arg(SharingPort));
    for (TPellixPart p : {TPellixPart::CardGroup, TPellixPart::Head, TPellixPart::Globals, TPellixPart::GenericGPS,
                          TPellixPart::GenericAuxDevice, TPellixPart::CommandServer})
        setActive(p, true);
    // Set only once every part has had its turn; Stop checks this flag.
    running = true;
}

void TPellixController::Stop()
{
    // A controller that never ran does nothing here, which covers the destructor's call.
    if (!running)
        return;
    running = false;
    // The replay and the log end before the parts go inactive.
    if (core->Logger->IsReplaying())
        core->Logger->CloseReplay();
    if (core->Logger->IsLogging())
        core->Logger->LogOff();
    // The head goes down right after the exchange and before the card group, unlike the start
    // order.
    for (TPellixPart p : {TPellixPart::MainConn, TPellixPart::Head, TPellixPart::CardGroup, TPellixPart::Globals,
                          TPellixPart::GenericGPS, TPellixPart::GenericAuxDevice, TPellixPart::CommandServer})
        setActive(p, false);
    // Channel numbers run from 1 to AuxChannelCount inclusive.
    for (int n = 1; n <= AuxChannelCount; ++n)
        channels->CloseChannel(n);
}

} // namespace Pellix
