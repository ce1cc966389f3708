#include "links/app_comms_server.h"

TAppCommsServerSocket::TAppCommsServerSocket(QObject* owner) : TBasicServerSocket(owner), processor(*this)
{
    SetPort(DefaultPort);
    AllowedPeersName = QStringLiteral("CommandAllowedPeers");
    MaxConnectionsName = QStringLiteral("CommandMaxConnections");
}

TAppCommsServerSocket::~TAppCommsServerSocket()
{
    Close();
}

TSocketPacketProcessor* TAppCommsServerSocket::CreateProcessor(QTcpSocket* Socket)
{
    TSocketPacketProcessor* p = TBasicServerSocket::CreateProcessor(Socket);
    // Commands only on this port: node messages are dropped whole.
    p->Ring().AcceptMessages = false;
    return p;
}

void TAppCommsServerSocket::HandleCommandPacket(TSocketPacketProcessor* Processor, const QByteArray& Packet)
{
    processor.Execute(Processor, Packet);
}

void TAppCommsServerSocket::Broadcast(uint8_t Op, const TAppCmdValue& Value)
{
    const TAppCmdRow* row = AppCommandRow(Op);
    sendAll(AppCmd::Encode(Op, row ? row->Shape : TAppCmdShape::None, Value));
}

void TAppCommsServerSocket::BroadcastString(const QString& Str, uint8_t Op)
{
    sendAll(AppCmd::Encode(Op, TAppCmdShape::String, Str));
}

void TAppCommsServerSocket::BroadcastByte(uint8_t Value, uint8_t Op)
{
    sendAll(AppCmd::Encode(Op, TAppCmdShape::Byte, Value));
}

void TAppCommsServerSocket::BroadcastCommand(uint8_t Op)
{
    sendAll(AppCmd::Encode(Op, TAppCmdShape::None, {}));
}

void TAppCommsServerSocket::sendAll(const QByteArray& Packet)
{
    for (int i = 0; i < ActiveConnections(); ++i)
        if (TSocketPacketProcessor* p = ProcessorOf(Connections(i)))
            p->SendCommand(Packet);
}
