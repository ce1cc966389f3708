#pragma once

// A connecting TCP component: while wanted it keeps one connection to Host:Port, opening it
// again about two seconds (two retry ticks) after each loss or failed attempt. Each connection
// gets a packet processor; descendants decide what the packets mean.

#include "links/basic_server_socket.h"
#include "links/socket_processor.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class TBasicClientSocket : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint16 Port MEMBER Port)
    Q_PROPERTY(QString Host MEMBER Host)

public:
    using TSocketEvent = std::function<void(TBasicClientSocket* Sender, QTcpSocket* Socket)>;
    using TSocketErrorEvent =
        std::function<void(TBasicClientSocket* Sender, QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent)>;

    static constexpr quint16 DefaultPort = 4000;
    static constexpr int RetryTicks = 2;

    explicit TBasicClientSocket(QObject* owner = nullptr);
    ~TBasicClientSocket() override;

    // True: an empty Host becomes this computer's host name; the connection is opened.
    // False: the connection is closed (what was written goes out first) and no retry follows.
    void SetActive(bool Value);
    bool Active() const { return wanted; }
    // The processor of the open connection; null while not connected.
    TSocketPacketProcessor* Processor() const { return processor; }
    QTcpSocket* Socket() { return &socket; }

    QString Host;
    quint16 Port = DefaultPort;
    int RetryInterval = 1000;   // ms per retry tick

    TSocketEvent OnConnect;
    TSocketEvent OnDisconnect;
    TSocketErrorEvent OnError;

protected:
    virtual void Connect(QTcpSocket* Socket);      // processor, then OnConnect
    virtual void Disconnect(QTcpSocket* Socket);   // processor freed, OnDisconnect, retry delay
    virtual void Error(QTcpSocket* Socket, int& ErrorCode, TErrorEvent ErrorEvent);
    virtual TSocketPacketProcessor* CreateProcessor(QTcpSocket* Socket);
    virtual void FreeProcessor(QTcpSocket* Socket);
    virtual void HandleCommandPacket(TSocketPacketProcessor* Processor, const QByteArray& Packet);
    virtual void HandleMessagePacket(TSocketPacketProcessor* Processor, const QByteArray& Packet);

private:
    void open();
    void retryDelay();
    void retryTick();

    QTcpSocket socket;
    QTimer retryTimer;
    TSocketPacketProcessor* processor = nullptr;
    int retryCount = 0;
    bool wanted = false;
    bool destroying = false;
};
