#include "links/con_remote_client_socket.h"

#include "core/con_exchange.h"
#include "links/node_sharing.h"

TRemoteSocketProcessor::TRemoteSocketProcessor(TConBasicRemoteClientSocket* Owner)
    : TBasicClientSocket(Owner), client(Owner)
{
}

TSocketPacketProcessor* TRemoteSocketProcessor::CreateProcessor(QTcpSocket* Socket)
{
    return client->CreateConProcessor(Socket);
}

TConBasicRemoteClientSocket::TConBasicRemoteClientSocket(QObject* owner) : TConNode(owner), socket(this)
{
    SetNode(NodeConsole);
    Priority = 128;
    ForceLocal = true;
    socket.OnConnect = [this](TBasicClientSocket*, QTcpSocket*) { SendAttach(); };
    socket.OnDisconnect = [this](TBasicClientSocket*, QTcpSocket*) { lost(); };
}

TConBasicRemoteClientSocket::~TConBasicRemoteClientSocket()
{
    socket.OnConnect = nullptr;
    socket.OnDisconnect = nullptr;
    SetActive(false);
}

void TConBasicRemoteClientSocket::SetActive(bool Value)
{
    if (Value) {
        if (Active())
            return;
        socket.Host = IP_Addr();
        Ready = !IP_Addr().isEmpty() && Node() != 0 && RemoteNode != 0;
        TConNode::SetActive(true);
        if (Active())
            socket.SetActive(true);
        return;
    }
    if (!Active())
        return;
    SendDetach();
    TConNode::SetActive(false);
    socket.SetActive(false);
}

TConSocketProcessor* TConBasicRemoteClientSocket::Processor() const
{
    return static_cast<TConSocketProcessor*>(socket.Processor());
}

void TConBasicRemoteClientSocket::Write(const TConMsgView& Msg)
{
    if (TConSocketProcessor* p = Processor(); p && Msg.valid())
        p->SendMessage(QByteArray::fromRawData(reinterpret_cast<const char*>(Msg.data()), Msg.Length()));
    TConNode::Write(Msg);
}

void TConBasicRemoteClientSocket::SendAttach()
{
    QByteArray p = TConSocketProcessor::MakeControl(RemoteNode, AttachToNode);
    p[ControlOffset::Value] = char(RemotePriority);
    p[ControlOffset::Class] = char(ConClass);
    p[ControlOffset::Kind] = char(RemoteConnectType);
    if (TConSocketProcessor* proc = Processor())
        proc->SendControl(p);
}

void TConBasicRemoteClientSocket::SendDetach()
{
    QByteArray p = TConSocketProcessor::MakeControl(RemoteNode, Detach);
    if (TConSocketProcessor* proc = Processor())
        proc->SendControl(p);
}

TConSocketProcessor* TConBasicRemoteClientSocket::CreateConProcessor(QTcpSocket* Socket)
{
    auto* p = new TConSocketProcessor(&socket, Socket);
    p->OnMessage = [this](TSocketPacketProcessor* s, const QByteArray& packet) { MessageReceived(s, packet); };
    p->OnConCommand = [this](TSocketPacketProcessor* s, const QByteArray& packet) { ServerCommand(s, packet); };
    return p;
}

void TConBasicRemoteClientSocket::MessageReceived(TSocketPacketProcessor* Sender, const QByteArray& Packet)
{
    const TConMsgView msg(reinterpret_cast<const uint8_t*>(Packet.constData()), size_t(Packet.size()));
    if (OnMessageReceived)
        OnMessageReceived(this, Sender, msg, RemoteNode);
    if (TBasicConExchange* ex = Connection())
        ex->Send(this, RemoteNode, false, msg);
}

void TConBasicRemoteClientSocket::ServerCommand(TSocketPacketProcessor* Sender, const QByteArray& Packet)
{
    if (!ControlHolds(Sender, Packet, ControlMinSize))
        return;
    const uint8_t cmd = uint8_t(Packet[ControlOffset::Command]);
    const TNodes nd = uint8_t(Packet[ControlOffset::Node]);
    if ((cmd == QueryNode || cmd == AttachAck || cmd == MasterState) && !ControlHolds(Sender, Packet, ControlValueSize))
        return;
    TBasicConExchange* ex = Connection();
    switch (cmd) {
    case QueryNode:
        if (OnQueryAnswer)
            OnQueryAnswer(this, Sender, uint8_t(Packet[ControlOffset::Value]), nd);
        return;
    case AttachAck:
        if (ex)
            ex->ConNodeConnected(true);
        return;
    case MasterState:
        remoteMaster = Packet[ControlOffset::Value] != 0;
        if (ex)
            ex->ConNodeListChanged(RemoteNode);
        return;
    case PropertyNames:
    case PropertyInfo: {
        const QString text = TConSocketProcessor::ControlText(Packet);
        const TTextHook hook = cmd == PropertyNames ? OnPropertyNames : OnPropertyInfo;
        if (hook)
            hook(this, Sender, text, nd);
        if (TConNode* master = ex ? ex->GetMaster(nd) : nullptr) {
            const TConNodeStringEvent ev =
                cmd == PropertyNames ? master->OnRemotePropertyNames : master->OnRemotePropertyInfo;
            if (ev)
                ev(master, nd, text);
        }
        return;
    }
    default:
        DebugOut("Bad Command %d", cmd);
        return;
    }
}

void TConBasicRemoteClientSocket::lost()
{
    remoteMaster = false;
    QPointer<TConBasicRemoteClientSocket> self(this);
    if (TBasicConExchange* ex = Connection())
        ex->ConNodeListChanged(RemoteNode);
    if (!self)
        return;
    if (TBasicConExchange* ex = Connection())
        ex->ConNodeConnected(false);
}
