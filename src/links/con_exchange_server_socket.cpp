#include "links/con_exchange_server_socket.h"

#include "core/con_exchange.h"
#include "links/con_client_sockets.h"
#include "links/node_sharing.h"

TConExchangeServerSocket::TConExchangeServerSocket(QObject* Owner, TConExchange* Exchange)
    : TBasicServerSocket(Owner), exchange(Exchange)
{
    Q_ASSERT_X(Exchange, "TConExchangeServerSocket", "TServerSoc Con must be a TConExchange");
    SetPort(DefaultPort);
    AllowedPeersName = QStringLiteral("ShareAllowedPeers");
    MaxConnectionsName = QStringLiteral("ShareMaxConnections");
}

TConExchangeServerSocket::~TConExchangeServerSocket()
{
    Close();
}

TSocketPacketProcessor* TConExchangeServerSocket::CreateProcessor(QTcpSocket* Socket)
{
    auto* p = new TConSocketProcessor(this, Socket);
    p->OnConCommand = [this](TSocketPacketProcessor* s, const QByteArray& packet) { HandleControl(s, packet); };
    return p;
}

void TConExchangeServerSocket::HandleControl(TSocketPacketProcessor* Processor, const QByteArray& Packet)
{
    if (!ControlHolds(Processor, Packet, ControlMinSize))
        return;
    const uint8_t cmd = uint8_t(Packet[ControlOffset::Command]);
    switch (cmd) {
    case AttachToNode:
        if (ControlHolds(Processor, Packet, ControlFixedSize))
            attach(static_cast<TConSocketProcessor*>(Processor), Packet);
        return;
    case QueryNode: {
        const TNodes nd = uint8_t(Packet[ControlOffset::Node]);
        QByteArray p = TConSocketProcessor::MakeControl(nd, QueryNode);
        p[ControlOffset::Value] = char(exchange ? exchange->NodeClass(nd) : 0);
        static_cast<TConSocketProcessor*>(Processor)->SendControl(p);
        return;
    }
    default:
        qCDebug(lcTcp) << "Bad/Unexpected Command" << cmd;
        return;
    }
}

void TConExchangeServerSocket::attach(TConSocketProcessor* Processor, const QByteArray& Packet)
{
    const TNodes nd = uint8_t(Packet[ControlOffset::Node]);
    qCDebug(lcTcp, "Server Command AttachToNode %d, Pri %d", nd, uint8_t(Packet[ControlOffset::Value]));
    const uint8_t sentClass = uint8_t(Packet[ControlOffset::Class]);
    const uint8_t sentKind = uint8_t(Packet[ControlOffset::Kind]);
    TAppClasses cls = sentClass < AppClassCount ? TAppClasses(sentClass) : atNull;
    TRemoteConnectTypes kind = sentKind <= rctQuorNav ? sentKind : TRemoteConnectTypes(rctBasic);
    if (exchange && exchange->OnRemoteConnect)
        exchange->OnRemoteConnect(exchange, nd, cls, kind);
    if (!exchange) {
        Processor->CloseWithReason(QStringLiteral("attach to node %1 with no exchange to serve it").arg(nd));
        return;
    }
    if (cls != atNull && exchange->GetMaster(nd) && exchange->NodeClass(nd) != cls) {
        Processor->CloseWithReason(QStringLiteral("attach to node %1 refused: class %2, the node serves class %3")
                                       .arg(nd)
                                       .arg(int(cls))
                                       .arg(int(exchange->NodeClass(nd))));
        return;
    }
    // An attached peer may listen without a word for as long as it likes.
    Processor->SetIdleTimeout(0);
    TConBasicClientSocket* client = MakeClientSocket(kind, this, Processor, exchange, Packet);
    client->SendAttachAck();
    client->SetActive(true);
}
