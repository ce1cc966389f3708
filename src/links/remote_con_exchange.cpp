#include "links/remote_con_exchange.h"

#include "core/con_node.h"
#include "links/con_remote_client_socket.h"
#include "links/node_sharing.h"

TRemoteConExchange::TRemoteConExchange(TConExchange* Owner, TNodes nd, TConNode* Node)
    : TBasicConExchange(Owner), served(Node), previous(Node->Connection())
{
    SetLocal(false);
    SetLogger(Owner->Logger(), Owner->LoggerGuard());
    TimeNow = Owner->TimeNow;
    TimerList = Owner->TimerList;

    Node->SetConnection(this);
    TBasicConExchange::Add(Node, nd);

    client = new TConBasicRemoteClientSocket(this);
    client->SetIP_Addr(Node->IP_Addr());
    client->RemoteNode = Node->Node();
    client->RemotePriority = Node->Priority;
    client->ConClass = Node->ConClass;
    client->RemoteConnectType = Node->RemoteConnectType;
    client->Socket().Port = NodeSharingOptions().RemotePort;
    client->TimeNow = TimeNow;
    client->TimerList = TimerList;
    client->SetConnection(this);
    client->SetActive(true);

    SetActive(true);
}

TRemoteConExchange::~TRemoteConExchange()
{
    destroying = true;
    if (client) {
        client->SetActive(false);
        delete client;
        client = nullptr;
    }
    if (TConNode* n = served.data()) {
        Remove(n);
        n->SetConnection(previous.data());
    }
}

bool TRemoteConExchange::IsMaster(const TConNode*) const
{
    return client && client->RemoteMaster();
}

void TRemoteConExchange::Remove(TConNode* Node)
{
    TBasicConExchange::Remove(Node);
    if (!Node || Node != served.data() || destroying)
        return;
    Node->SetConnection(previous.data());
    served = nullptr;
    deleteLater();
}
