#include "links/node_sharing.h"

#include "core/con_exchange.h"
#include "links/con_exchange_server_socket.h"
#include "links/remote_con_exchange.h"
#include "links/socket_processor.h"

namespace {

TNodeSharingOptions& options()
{
    static TNodeSharingOptions o;
    return o;
}

} // namespace

bool ControlHolds(TSocketPacketProcessor* Processor, const QByteArray& Packet, int Need)
{
    if (Packet.size() >= Need)
        return true;
    const int cmd = Packet.size() > ControlOffset::Command ? uint8_t(Packet[ControlOffset::Command]) : -1;
    Processor->CloseWithReason(
        QStringLiteral("control packet of %1 bytes, command %2 needs %3").arg(Packet.size()).arg(cmd).arg(Need));
    return false;
}

void InstallNodeSharing(const TNodeSharingOptions& Options)
{
    options() = Options;
    TConExchange::InstallRemoteHooks(
        [](TConExchange* Self, TNodes nd, TConNode* Node) -> TBasicConExchange* {
            return new TRemoteConExchange(Self, nd, Node);
        },
        [](TConExchange* Self) -> QObject* {
            auto* server = new TConExchangeServerSocket(Self, Self);
            server->SetPort(options().ServerPort);
            server->RegCtrl = options().Settings;
            if (server->Open())
                return server;
            delete server;
            return nullptr;
        });
}

const TNodeSharingOptions& NodeSharingOptions()
{
    return options();
}
