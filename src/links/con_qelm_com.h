#pragma once

// TConQelmCom: the card (or a head) over a serial port. Registered on node 255 of its own
// exchange; messages the console writes go out as frames, frames that come in go to the
// exchange time-stamped.
//
// V4 mode: "@" frames both ways. A frame whose originating node differs from its tx came
// through another node; the link remembers that node and sends writes for the originator to
// it. V3 mode: the older heads' protocol. Console messages become "*" command lines, one
// outstanding at a time (others wait as pending flags, sent in a fixed order after each reply);
// "%" replies become node messages. A command without a reply is given up after 1000 ms, and
// the next timer tick polls the head. With DynamicV3V4, command 32 switches the link to V4.
//
// The caller's message is never changed: a write for a node reached through another node has
// its rx rewritten in the frame, not in the message.
//
// V4 frames written in one event-loop pass leave together, in order, at its end (or once 4 KiB
// wait): a write to the port costs a system call.

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "links/v4_com_port.h"

#include <QByteArray>
#include <QTimer>

#include <array>
#include <functional>

class TConQelmCom;

using TComQelmErrorEvent = std::function<void(TConQelmCom* Sender, TV4SerError err)>;
using TComQelmNotifyEvent = std::function<void(TConQelmCom* Sender)>;
using TComQelmActivityEvent = std::function<void(TConQelmCom* Sender, TNodes nd)>;

class TConQelmCom : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(bool V3Mode READ V3Mode WRITE SetV3Mode)
    Q_PROPERTY(bool DynamicV3V4 MEMBER DynamicV3V4)
    Q_PROPERTY(int V3Txf MEMBER V3Txf)
    Q_PROPERTY(int V3Slope MEMBER V3Slope)
    Q_PROPERTY(bool ProxyQelm MEMBER ProxyQelm)
    Q_PROPERTY(bool ProxyHead MEMBER ProxyHead)
    Q_PROPERTY(int ShortRecordCount READ ShortRecordCount)
    Q_PROPERTY(int RefusedV3Count READ RefusedV3Count)

public:
    static constexpr int V3TimeoutMs = 1000;
    static constexpr int SwitchDelayMs = 200;

    // ticks: the frame cutter's millisecond clock (tests drive their own).
    explicit TConQelmCom(QObject* owner = nullptr, TV4FrameCutter::TickSource ticks = {});
    ~TConQelmCom() override;

    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void Write(const TConMsgView& Msg) override;

    void ReadRegistry();
    void WriteRegistry();

    bool V3Mode() const { return v3; }
    // Acts only with DynamicV3V4: after 200 ms the port reopens in the other mode.
    void SetV3Mode(bool Value);
    bool DynamicV3V4 = false;
    int V3Txf = 585;
    int V3Slope = 140;
    bool ProxyQelm = false;
    bool ProxyHead = false;

    // Read-only state for the card group and its status texts.
    uint8_t LanStatus() const { return lanStatus; }
    uint8_t VuskState() const { return vuskState; }   // 0 not known, 1 absent, 2 present
    uint32_t ComPortNumber() const { return comPort->Port(); }
    TV4ComPort* ComPort() const { return comPort; }
    bool Enabled() const { return enabled; }

    // Records dropped: shorter than a message header or not matching their length; V3 replies
    // longer than the protocol allows; aux texts longer than a V3 aux command holds.
    int ShortRecordCount() const { return shortRecords; }
    int RefusedV3Count() const { return refusedV3; }
    int RefusedAuxCount() const { return refusedAux; }
    // Frames dropped as spliced from a cut frame and the next (see TV4FrameCutter).
    int SplicedRecordCount() const { return comPort->SplicedCount(); }

    // V3 commands (V3 mode only; not while a reply is awaited).
    void SendCommandV3(uint8_t Code);
    void SendGetDataV3(uint32_t Value);
    void SendHeadCommandV3(const QByteArray& Bytes);

    TComQelmErrorEvent OnComError;         // frame status; 0 also once the port is open
    TComQelmNotifyEvent OnVuskStatus;
    TComQelmNotifyEvent OnLanStatus;
    TComQelmActivityEvent OnComActivity;

private:
    enum Pending { pdParams, pdGain, pdAux, pdGetData, pdCode15, pdCode32, PendingCount };

    void OpenPort();
    void ClosePort();
    void ReceiveV4Message(QByteArrayView Rec);
    void ReceiveV4Message(QByteArrayView Rec, TConMsg& m);   // rebuilt into m
    void ReceiveV3Reply(QByteArrayView Rec);
    void WriteV4Frame(const TConMsgView& Msg, TNodes Rx);
    void flushFrames();
    void TranslateToV3(const TConMsgView& Msg);
    bool mayWrite() const;
    bool v3Allowed(const char* routine) const;
    void V3Send(const QByteArray& Block, uint8_t Code);
    void V3Timeout();
    void sendOrPend(Pending p);
    void sendPending(Pending p);
    void SendNextPending();
    void post(TConMsg& Msg);
    void PostAlive(uint8_t Addr);

    TV4ComPort* comPort;
    bool enabled = false;
    int portSetting = 0;                // "Port"; 0 keeps the link inactive
    bool v3 = false;
    std::array<TNodes, 256> nodeTable{};
    TNodes lastTx = 0;
    uint8_t lanStatus = 0;
    uint8_t vuskState = 0;
    int shortRecords = 0;
    int refusedV3 = 0;
    int refusedAux = 0;
    TConMsg received;                   // reused for every record rebuilt
    bool receiving = false;             // received is being delivered
    QByteArray outFrames;               // frames of this pass not yet written
    bool flushPosted = false;

    // V3 state
    QTimer v3Timer;
    bool v3Started = false;             // the V3 state was set up for this activation
    QTimer switchTimer;
    bool switchTo = false;
    bool v3Waiting = false;
    uint8_t lastCode = 0;
    bool tickFlag = false;
    uint8_t v3Addr = 0;
    uint8_t aliveFlags = 0x40;
    QByteArray paramsRecord;
    QByteArray gainBlock;
    QByteArray auxBlock;
    int auxSize = 0;
    uint8_t getDataValue = 0;
    std::array<bool, PendingCount> pending{};
};
