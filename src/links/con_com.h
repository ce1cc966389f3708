#pragma once

// TConCom: the node object of a serial instrument (GPS, compass, pipe tracker, barometer, aux
// device). What the instrument sends goes to OnRxStr, one event per line ending in EventChar or,
// with EventChar 0, one per receive event; with PostMsg it also goes to the exchange as
// mtStreamData. Stream and generic messages written to the node go to the instrument.
//
// What an instrument sends is bytes, not text: every value 0x00-0xFF reaches the events, the
// posted message and the log unchanged.
//
// Its port raises EComPort exceptions to direct callers (SendStr, EditPortSettings); deliveries
// through Write never let one escape (it goes to the message hook).

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "links/dc_com_port.h"

#include <QByteArray>

class TConCom : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(bool PostMsg MEMBER PostMsg)
    Q_PROPERTY(int OverLongLines READ OverLongLines)

public:
    explicit TConCom(QObject* owner = nullptr);
    ~TConCom() override;

    void SetActive(bool Value) override;
    void Write(const TConMsgView& Msg) override;

    virtual void DoRxStr(const QByteArray& S);     // fires OnRxStr
    virtual void RemoteStr(const QByteArray& S);   // to the instrument, then OnRxRemoteStr
    virtual void SendStr(const QByteArray& S);     // to the instrument, or posted when the port is shut
    virtual void PostStr(const QByteArray& S);     // to the exchange as mtStreamData
    // False without RegCtrl or Key.
    virtual bool ReadRegistry();
    virtual bool WriteRegistry();

    // The port's settings dialog; on OK the settings are stored. The node is inactive meanwhile.
    void EditPortSettings();

    TDcComPort* ComPort() const { return port; }
    bool Enabled() const { return enabled; }
    int OverLongLines() const { return port->OverLongLines(); }

    bool PostMsg = true;
    TRxMsgEvent OnRxStr;
    TRxErrEvent OnError;
    TRxMsgEvent OnRxRemoteStr;

private:
    void OpenPort();
    void received(const QByteArray& S);
    void post(const QByteArray& S);

    TDcComPort* port;
    bool enabled = false;
};
