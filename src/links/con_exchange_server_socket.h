#pragma once

// The listener of a console's exchange: peer consoles and outside programs connect, attach to
// one node number and become a server-side node object of the kind they asked for (or are
// refused when the node serves another application class). Before the attach only the attach
// itself and the node-class query mean anything.

#include "core/con_exchange.h"
#include "links/basic_server_socket.h"

#include <QPointer>

class TConExchangeServerSocket : public TBasicServerSocket
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 4000;

    TConExchangeServerSocket(QObject* Owner, TConExchange* Exchange);
    ~TConExchangeServerSocket() override;

    TConExchange* Exchange() const { return exchange.data(); }

protected:
    TSocketPacketProcessor* CreateProcessor(QTcpSocket* Socket) override;

private:
    void HandleControl(TSocketPacketProcessor* Processor, const QByteArray& Packet);
    void attach(TConSocketProcessor* Processor, const QByteArray& Packet);

    QPointer<TConExchange> exchange;
};
