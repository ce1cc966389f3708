#include "shell/console_core.h"

#include "core/con_exchange.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "links/app_comms_server.h"
#include "links/com_port_table.h"
#include "links/con_qelm_group.h"
#include "links/node_sharing.h"
#include "log/logger.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/shell_logger_ui.h"

#include <QCoreApplication>

#include <initializer_list>

TConsoleCore::TConsoleCore(QObject* owner, Registry::RegHive* Hive, const QString& RegPath) : QObject(owner)
{
    AppReg = new TRegistryCtrlV4(this, Hive);
    AppReg->SetRegPath(RegPath);
    AppReg->SetRegRoot(rpCurrentUser);
    // COM numbers of new adapters are kept in the console's settings.
    TComPortTable::Instance().SetRegistry(AppReg);
    TimerList = new TTimerList(this);
    Logger = new TLogger(this);
    TimeNow = new TTimeNow(this);
    MainConnection = new TConExchange(this);
    MainConnection->TimeNow = TimeNow;
    MainConnection->TimerList = TimerList;
    MainConnection->AllowRemoteConnects = true;

    QelmGroup = new TConQelmGroup(this);
    AppCommsServer = new TAppCommsServerSocket(this);
    AppCommsServer->RegCtrl = AppReg;
    ConGlobals1 = new TConGlobals(this);
    for (TConNode* n : std::initializer_list<TConNode*>{QelmGroup, ConGlobals1}) {
        n->SetConnection(MainConnection);
        n->TimeNow = TimeNow;
        n->TimerList = TimerList;
        n->RegCtrl = AppReg;
    }
    QelmGroup->Key = QStringLiteral("System");
    ConGlobals1->Key = QStringLiteral("System");
    ConGenericGPS = AddGeneric(NodeGps, 0);

    loggerUi = std::make_unique<TShellLoggerUi>();
    Logger->Ui = loggerUi.get();
    Logger->UseRegistry = true;
    Logger->SetRegCtrl(AppReg);
    Logger->SetConnection(MainConnection);
    Logger->SetTimerList(TimerList);
}

TConsoleCore::~TConsoleCore()
{
    Logger->Ui = nullptr;
    ConGlobals1->GPSNotify.Remove(this);
    for (TConNode* n : std::initializer_list<TConNode*>{ConGlobals1, QelmGroup, ConGenericGPS})
        n->SetActive(false);
    MainConnection->SetActive(false);
    AppCommsServer->Close();
}

TConGeneric* TConsoleCore::AddGeneric(TNodes Node, TPriority Priority)
{
    auto* g = new TConGeneric(this);
    g->SetConnection(MainConnection);
    g->SetNode(Node);
    g->Priority = Priority;
    g->ForceRemote = false;
    g->ConClass = atGeneric;
    return g;
}

void TConsoleCore::Loaded()
{
    // The exchange meets peer consoles through the links; set before it is first activated.
    TNodeSharingOptions sharing;
    sharing.ServerPort = SharingPort;
    sharing.RemotePort = SharingPort;
    sharing.Settings = AppReg;
    InstallNodeSharing(sharing);

    AppReg->Loaded();
    Logger->Loaded();
    QelmGroup->Loaded();
    connectGps();
    AppCommsServer->OnGetExeName = [](TAppCommsServerSocket*) { return QCoreApplication::applicationFilePath(); };
    AppCommsServer->OnGetApp = [this](TAppCommsServerSocket*) { return AppReg->CurrentApp(); };
}

TConsoleParts TConsoleCore::Parts() const
{
    TConsoleParts p;
    p.Connection = MainConnection;
    p.Clock = TimeNow;
    p.Timers = TimerList;
    p.RegCtrl = AppReg;
    p.Globals = ConGlobals1;
    p.Environment = ConGlobals1;
    p.Navigation = ConGlobals1;
    p.Logger = Logger;
    return p;
}

// A receiver's sentence (generic type 5 from its serial link, or aux text) sets the global fix;
// every sentence the globals take reaches the command clients.
void TConsoleCore::connectGps()
{
    TConGlobals* g = ConGlobals1;
    ConGenericGPS->OnGenericWrite = [g](TConGeneric*, const uint8_t* d, uint16_t n, uint16_t type) {
        if (type == 5)
            g->ProcessGPS(QString::fromLatin1(reinterpret_cast<const char*>(d), n));
    };
    ConGenericGPS->OnAux = [g](TConGeneric*, const QString& s) { g->ProcessGPS(s); };
    TAppCommsServerSocket* s = AppCommsServer;
    g->GPSNotify.Add(this, [g, s](QObject*) { s->NotifyGPSString(g->GPSSentence()); });
}
