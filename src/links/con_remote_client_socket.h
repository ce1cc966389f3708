#pragma once

// The attach client of a remote exchange: a node object on list 255 of the private exchange
// that keeps a connection to the console serving the node, attaches there to the node number,
// forwards as "@" what it is handed and hands what comes back to the node's list. It follows
// the serving console's word on whether the node object may send.

#include "core/con_node.h"
#include "links/basic_client_socket.h"

#include <functional>

class TConBasicRemoteClientSocket;

// Its connections' processors are made by the attach client.
class TRemoteSocketProcessor : public TBasicClientSocket
{
    Q_OBJECT
public:
    explicit TRemoteSocketProcessor(TConBasicRemoteClientSocket* Owner);

protected:
    TSocketPacketProcessor* CreateProcessor(QTcpSocket* Socket) override;

private:
    TConBasicRemoteClientSocket* client;
};

class TConBasicRemoteClientSocket : public TConNode
{
    Q_OBJECT
public:
    using TMessageHook = std::function<void(TConBasicRemoteClientSocket* Sender, TSocketPacketProcessor* Socket,
                                            const TConMsgView& Msg, TNodes RemoteNode)>;
    using TClassHook = std::function<void(TConBasicRemoteClientSocket* Sender, TSocketPacketProcessor* Socket,
                                          uint8_t Class, TNodes nd)>;
    using TTextHook = std::function<void(TConBasicRemoteClientSocket* Sender, TSocketPacketProcessor* Socket,
                                         const QString& Text, TNodes nd)>;

    explicit TConBasicRemoteClientSocket(QObject* owner = nullptr);
    ~TConBasicRemoteClientSocket() override;

    // True: ready with a location, a node and a remote node; registers, then connects.
    // False: detaches (when connected), leaves, closes.
    void SetActive(bool Value) override;
    // To the serving console as "@" while connected, then the base.
    void Write(const TConMsgView& Msg) override;

    void SendAttach();
    void SendDetach();
    void MessageReceived(TSocketPacketProcessor* Sender, const QByteArray& Packet);
    void ServerCommand(TSocketPacketProcessor* Sender, const QByteArray& Packet);
    TConSocketProcessor* CreateConProcessor(QTcpSocket* Socket);

    TRemoteSocketProcessor& Socket() { return socket; }
    TConSocketProcessor* Processor() const;
    bool RemoteMaster() const { return remoteMaster; }

    TNodes RemoteNode = 0;
    TPriority RemotePriority = 128;

    // For outside programs; the console leaves them empty. Each runs besides what the client
    // does itself, the text hooks before the node's own events.
    TMessageHook OnMessageReceived;
    TClassHook OnQueryAnswer;
    TTextHook OnPropertyNames;
    TTextHook OnPropertyInfo;

private:
    void lost();

    TRemoteSocketProcessor socket;
    bool remoteMaster = false;
};
