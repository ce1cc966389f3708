#pragma once

// Server-side node objects of the sharing port: one per attached connection, standing for the
// remote party inside the serving exchange. Node, priority, class and connect kind come from
// the attach packet; the object registers on its node number like any node object, hands on
// what the client sends (each variant by its own rule) and sends the client, as "@", what the
// exchange delivers to it. It frees itself when its connection ends.

#include "core/con_node.h"
#include "links/socket_processor.h"

#include <QByteArray>
#include <QPointer>

class QTcpSocket;
class TConExchange;

class TConBasicClientSocket : public TConNode
{
    Q_OBJECT
public:
    // Owner: the server socket. The processor's packets and end come here from now on.
    TConBasicClientSocket(QObject* Owner, TConSocketProcessor* Processor, TConExchange* Exchange,
                          const QByteArray& AttachPacket);
    ~TConBasicClientSocket() override;

    void SetActive(bool Value) override;
    // Tells the client whether it may send (MasterState), then the base.
    void ConNodeListChanged(TNodes nd) override;
    // To the client as "@" while active, then the base.
    void Write(const TConMsgView& Msg) override;
    bool IsClientSocket() const override { return true; }

    // A message from the client.
    virtual void ProcessMessage(const TConMsgView& Msg);
    // The connection ended: leave the exchange, free this object (later).
    virtual void SocketClosed(TSocketPacketProcessor* Sender, QTcpSocket* Socket);
    // Control packets after the attach.
    void CommandReceived(TSocketPacketProcessor* Sender, const QByteArray& Packet);
    void SendAttachAck();

    TConSocketProcessor* Processor() const { return processor.data(); }
    QByteArray AttachKey() const { return key; }
    // The object property commands work on: the last object on this node's list that is not
    // a client socket; null when none.
    TConNode* Target() const;

protected:
    bool SendToClient(const TConMsgView& Msg);

private:
    void answerPropertyNames();
    void answerPropertyInfo(const QString& Name);
    void setProperty(const QString& Text);

    QPointer<TConSocketProcessor> processor;
    QByteArray key;
};

// Passes the client's messages to the lists of their transmitting and receiving nodes.
class TConHeadClientSocket : public TConBasicClientSocket
{
    Q_OBJECT
public:
    using TConBasicClientSocket::TConBasicClientSocket;
    void ProcessMessage(const TConMsgView& Msg) override;
};

// A head client that keeps the positioning hub's raw blocks to itself.
class TConQuorNavClientSocket : public TConHeadClientSocket
{
    Q_OBJECT
public:
    using TConHeadClientSocket::TConHeadClientSocket;
    void Write(const TConMsgView& Msg) override;
};

// Passes the client's messages on whether master or not.
class TConStreamClientSocket : public TConBasicClientSocket
{
    Q_OBJECT
public:
    using TConBasicClientSocket::TConBasicClientSocket;
    void ProcessMessage(const TConMsgView& Msg) override;
};

// Passes the client's messages to the first object of their transmitting node only.
class TConQelmClientSocket : public TConBasicClientSocket
{
    Q_OBJECT
public:
    using TConBasicClientSocket::TConBasicClientSocket;
    void ProcessMessage(const TConMsgView& Msg) override;
};

// Logs what the client sends; sends it only messages that begin with the attach key.
class TConLogClientSocket : public TConBasicClientSocket
{
    Q_OBJECT
public:
    using TConBasicClientSocket::TConBasicClientSocket;
    void ProcessMessage(const TConMsgView& Msg) override;
    void Write(const TConMsgView& Msg) override;
    // Empty records of this node, so the logger's node table names it.
    void GetParamsRec(TNodeParamsRec& Rec) override;
    void GetVersionRec(TNodeVersionRec& Rec) override;
};

// Base of the ghosts: registered with priority 0, may always send, ignores what the client
// sends unless a descendant handles it.
class TServerGhostClient : public TConBasicClientSocket
{
    Q_OBJECT
public:
    TServerGhostClient(QObject* Owner, TConSocketProcessor* Processor, TConExchange* Exchange,
                       const QByteArray& AttachPacket);
    bool CanSend() const override { return true; }
    void ProcessMessage(const TConMsgView& Msg) override;
};

// The object the attach's connect kind asks for (a kind above 7 gets the basic one).
TConBasicClientSocket* MakeClientSocket(TRemoteConnectTypes Kind, QObject* Owner, TConSocketProcessor* Processor,
                                        TConExchange* Exchange, const QByteArray& AttachPacket);
