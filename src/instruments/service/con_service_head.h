#pragma once

// TConServiceHead: the common part of the engineering-mode controllers (test and spectrum). Such
// a controller takes over every head: it registers on node lists 1..240 at priority 255, so it
// hears every head and is the one that may send to the selected one. It keeps one prebuilt
// command, queued by SendParams and sent by SendPending; choosing a node reboots that head so it
// asks for the command.
//
// Heads other than the selected one only get listed (OnAlive) or rebooted: their alives, version
// and configuration never drive the selected head's protocol. A head that sends data of a kind
// the controller does not want is rebooted, that head alone: the reboot is addressed to the
// sender (1..240), never to 0 or 255.

#include "core/con_head.h"

class TConServiceHead : public TConHead
{
    Q_OBJECT
public:
    static constexpr TNodes FirstHeadList = 1, LastHeadList = 240;
    // The image type whose DDS clock a scanning head's frequency words count in.
    static constexpr int ScanImageType = 1;
    // The receiver mixes down by this much: receive = transmit + 455 kHz.
    static constexpr uint32_t RxOffsetHz = 455000;

    explicit TConServiceHead(QObject* owner = nullptr);
    ~TConServiceHead() override;

    void SetActive(bool Value) override;
    void SetNode(TNodes Value) override;   // then the new head is rebooted
    void Write(const TConMsgView& Msg) override;
    void HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive) override;
    void SendParams() override;            // queues the command
    void SendPending() override;           // sends a queued command to the head and the peers
    void RequestData() override;           // nothing while no head is chosen

    bool CommandPending() const { return pending; }
    TConMsgView Command() const { return cmd.view(); }

protected:
    // The node the controller sits at once it has taken the lists (test 1, spectrum 0).
    virtual TNodes StartNode() const = 0;
    // Data types that make their sender be rebooted.
    virtual bool Unwanted(uint8_t MsgType) const = 0;
    // An alive from a head other than the selected one; the base lists it.
    virtual void OtherAlive(const TConMsgView& Msg, const TAliveRec& Alive);
    // Reboots head nd alone when it is a head's node (1..240); traced otherwise.
    void RebootSender(TNodes nd);
    // The command, for the descendant's fields.
    TConMsg cmd;

private:
    bool pending = false;
};
